#include "Game/Sample/NovelDirector.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Scenario/AdvControlCommands.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/Debug.h"

#include <string>

using namespace ri2var;

namespace Sample
{
namespace NovelDirectorDetail
{
using CommandCallback = RovedEngine::EventCallbackN<Zurad::AdvCommand*>;
using PlayerCallback = RovedEngine::EventCallbackN<Zurad::AdvScenarioPlayer*>;

void Log(const std::string& text)
{
    RovedEngine::Debug::Log(StringNew(text.c_str()));
}
} // namespace NovelDirectorDetail

// The message windows join the save parts before the game starts (the start
// resets them through the save parts): the boot takes frames.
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
    Zurad::AdvScenarioPlayer* player = m_Engine->get_ScenarioPlayer();
    player->get_OnBeginCommand()->AddListener(
        MakeDelegate<NovelDirectorDetail::CommandCallback, &NovelDirector::OnBeginCommand>(this));
    player->get_OnEndScenario()->AddListener(
        MakeDelegate<NovelDirectorDetail::PlayerCallback, &NovelDirector::OnEndScenario>(this));
}

void NovelDirector::OnBeginCommand(Zurad::AdvCommand* command)
{
    if (ri2var::As<Zurad::AdvCommandWaitUiSignal>(command) == nullptr)
        return;
    // The signal of an earlier wait must not end this one.
    m_Engine->get_UiManager()->set_IsResumeSignaled(false);
    m_IsSignalPending = true;
}

// Saving and loading wait for the update after the command began: loading
// replaces the scenario the command is running in.
void NovelDirector::Update()
{
    if (!m_IsSignalPending)
        return;
    m_IsSignalPending = false;
    if (!m_HasSaved)
        SaveSlot();
    else if (!m_HasLoaded)
        LoadSlotOnce();
    m_Engine->get_UiManager()->set_IsResumeSignaled(true);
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
    m_HasSaved = true;
    Zurad::AdvSaveData* slot = m_Engine->get_SaveManager()->get_SaveDataList()->get_Item(kSlotNumber - 1);
    m_Engine->WriteSaveData(slot);
    if (!slot->get_IsSaved())
    {
        RovedEngine::Debug::LogError(StringNew("NovelDirector: slot 1 was not saved."));
        return;
    }
    NovelDirectorDetail::Log("saved " + DescribeSlot());
}

void NovelDirector::LoadSlotOnce()
{
    m_HasLoaded = true;
    Zurad::AdvSaveData* slot = m_Engine->get_SaveManager()->get_SaveDataList()->get_Item(kSlotNumber - 1);
    if (!slot->get_IsSaved())
    {
        RovedEngine::Debug::LogError(StringNew("NovelDirector: slot 1 holds no save to load."));
        return;
    }
    // The parameters are back at once; play resumes once the engine has cleared.
    m_Engine->OpenLoadGame(slot);
    NovelDirectorDetail::Log("loaded " + DescribeSlot());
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
        .RI2VAR_FIELD(m_HasSaved, kFieldPrivate)
        .RI2VAR_FIELD(m_HasLoaded, kFieldPrivate)
        .RI2VAR_FIELD(m_IsSignalPending, kFieldPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginCommand)
        .RI2VAR_METHOD(OnEndScenario);
}
} // namespace Sample
