#include "Game/Sample/NovelDirector.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Scenario/AdvGuiCommands.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/Debug.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace ri2var;

namespace Sample
{
namespace NovelDirectorDetail
{
using PlayerCallback = RovedEngine::EventCallbackN<Zurad::AdvScenarioPlayer*>;

void Log(const std::string& text)
{
    RovedEngine::Debug::Log(StringNew(text.c_str()));
}
} // namespace NovelDirectorDetail

// The message windows and the UI manager join the save parts before the game
// starts (the start resets them through the save parts): the boot takes frames.
void NovelDirector::Start()
{
    m_Engine = RovedEngine::Object::FindObjectOfType<Zurad::AdvEngine>();
    if (m_Engine == nullptr)
    {
        RovedEngine::Debug::LogError(StringNew("NovelDirector: the scene has no novel engine to direct."));
        return;
    }
    m_Engine->get_SaveManager()->get_CustomSaveDataList()->Add(
        ri2var::As<Zurad::IAdvSaveData>(m_Engine->get_MessageWindowManager()));
    // The UI manager's record keeps the message window's and menu buttons' show flags.
    if (auto ui = m_Engine->get_UiManager(); RovedEngine::Object::op_Implicit(ui))
        m_Engine->get_SaveManager()->get_CustomSaveDataList()->Add(ri2var::As<Zurad::IAdvSaveData>(ui.Get()));
    auto player = m_Engine->get_ScenarioPlayer();
    player->set_SendMessageTarget(get_gameObject());
    player->get_OnEndScenario()->AddListener(
        MakeDelegate<NovelDirectorDetail::PlayerCallback, &NovelDirector::OnEndScenario>(this));
}

void NovelDirector::OnDoCommand(Zurad::AdvCommandSendMessage* command)
{
    const std::string name = Zurad::Utf8(command->get_Name());
    if (name == kSaveMessage)
        SaveSlot();
    else if (name == kShakeMessage)
    {
        // The story waits for the punch: its end comes before the next line.
        command->set_IsWait(true);
        m_PendingShake = command;
        Shake();
    }
    else if (name == kLoadMessage && !m_HasLoaded)
    {
        // Loading replaces the scenario this command runs in: it waits for the update.
        command->set_IsWait(true);
        m_PendingLoad = command;
    }
    else if (name != kLoadMessage)
        RovedEngine::Debug::LogWarning(StringNew(("NovelDirector: no message is named \"" + name + "\".").c_str()));
}

void NovelDirector::Update()
{
    if (m_PendingLoad != nullptr)
        LoadSlot();
}

std::string NovelDirector::DescribeSlot()
{
    Zurad::AdvSaveData* slot = m_Engine->get_SaveManager()->get_SaveDataList()->get_Item(kSlotNumber - 1);
    return "slot " + std::to_string(kSlotNumber) + " at *" + Zurad::Utf8(slot->get_ScenarioLabel()) + " " +
           std::to_string(slot->get_PageNo()) + ": courage " +
           Zurad::Utf8(m_Engine->get_Param()->GetParameter(Zurad::Str("courage")).ToText());
}

void NovelDirector::SaveSlot()
{
    Zurad::AdvSaveData* slot = m_Engine->get_SaveManager()->get_SaveDataList()->get_Item(kSlotNumber - 1);
    m_Engine->WriteSaveData(slot);
    if (!slot->get_IsSaved())
    {
        RovedEngine::Debug::LogError(StringNew("NovelDirector: slot 1 was not saved."));
        return;
    }
    NovelDirectorDetail::Log("saved " + DescribeSlot());
}

void NovelDirector::LoadSlot()
{
    Zurad::AdvCommandSendMessage* command = m_PendingLoad;
    m_PendingLoad = nullptr;
    m_HasLoaded = true;
    Zurad::AdvSaveData* slot = m_Engine->get_SaveManager()->get_SaveDataList()->get_Item(kSlotNumber - 1);
    if (!slot->get_IsSaved())
    {
        RovedEngine::Debug::LogError(StringNew("NovelDirector: slot 1 holds no save to load."));
        command->set_IsWait(false);
        return;
    }
    // The parameters are back at once; play resumes at the slot's page.
    m_Engine->OpenLoadGame(slot);
    NovelDirectorDetail::Log("loaded " + DescribeSlot());
}

void NovelDirector::Shake()
{
    using namespace Zurad::TweenKeys;
    RovedEngine::GameObject* quad = RovedEngine::GameObject::Find(StringNew(kShakenObject));
    if (quad == nullptr)
    {
        RovedEngine::Debug::LogWarning(StringNew("NovelDirector: there is no quad to shake."));
        m_PendingShake->set_IsWait(false);
        m_PendingShake = nullptr;
        return;
    }
    RovedEngine::GameObject* self = get_gameObject().Get();
    Zurad::Tweener::JoltLocation(quad, Zurad::Tweener::Hash(kYPart, kShakeHeight, kSeconds, kShakeSeconds, kOnBegin,
                                                            "OnJoltBegin", kOnBeginSubject, self, kOnEnd, "OnJoltEnd",
                                                            kOnEndSubject, self));
}

void NovelDirector::OnJoltBegin()
{
    NovelDirectorDetail::Log(std::string("jolt ") + kShakenObject + ": begin");
}

void NovelDirector::OnJoltEnd()
{
    RovedEngine::GameObject* quad = RovedEngine::GameObject::Find(StringNew(kShakenObject));
    RovedEngine::Vector3 at = quad != nullptr ? quad->get_transform()->get_position() : RovedEngine::Vector3{};
    // Rounded to hundredths, so a rest a rounding error below zero reads as zero.
    auto hundredths = [](float value) { return std::round(double(value) * 100.0) / 100.0 + 0.0; };
    char text[96];
    std::snprintf(text, sizeof text, "jolt %s: end at (%.2f, %.2f, %.2f)", kShakenObject, hundredths(at.x),
                  hundredths(at.y), hundredths(at.z));
    NovelDirectorDetail::Log(text);
    if (m_PendingShake != nullptr)
        m_PendingShake->set_IsWait(false);
    m_PendingShake = nullptr;
}

// The speed stays in the novel's settings; the launcher, told not to start the
// game by itself, starts it once the engine has booted.
void NovelDirector::BeginStory(System::String* name, float textSpeed)
{
    char text[160];
    std::snprintf(text, sizeof text, "title: name \"%s\", text speed %.2f", Zurad::Utf8(name).c_str(), textSpeed);
    NovelDirectorDetail::Log(text);
    if (auto config = RovedEngine::Object::FindObjectOfType<Zurad::AdvConfig>(); config.Get() != nullptr)
        config->set_MessageSpeed(textSpeed);
    if (auto launcher = RovedEngine::Object::FindObjectOfType<Zurad::AdvEngineLauncher>(); launcher.Get() != nullptr)
        launcher->StartWaitBootAndGame();
}

void NovelDirector::OnEndScenario(Zurad::AdvScenarioPlayer*)
{
    NovelDirectorDetail::Log("end of scenario");
    RovedEngine::Application::Quit();
}

void NovelDirector::Describe(ClassBuilder<NovelDirector>& c)
{
    using Self = NovelDirector;
    c.Name("Sample", kNovelDirectorClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Engine, kFieldPrivate)
        .RI2VAR_FIELD(m_HasLoaded, kFieldPrivate)
        .RI2VAR_FIELD(m_PendingLoad, kFieldPrivate)
        .RI2VAR_FIELD(m_PendingShake, kFieldPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnDoCommand)
        .RI2VAR_METHOD(OnEndScenario)
        .RI2VAR_METHOD(OnJoltBegin)
        .RI2VAR_METHOD(OnJoltEnd)
        .RI2VAR_METHOD(BeginStory);
}
} // namespace Sample
