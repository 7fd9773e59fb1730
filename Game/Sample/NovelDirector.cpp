/*
 * Start finds the novel engine, adds the story hooks' save parts and subscribes to the end of the
 * scenario and the start of a page's text. OnDoCommand turns the story's named messages into a
 * save, a load or a camera shake, and raises a command's wait flag to hold the story meanwhile. A
 * save runs in a coroutine, a load waits in m_PendingLoad for the next Update, and a shake keeps
 * its command in m_PendingShake until the tween ends. Beside this, Update follows one voiced
 * Marot2D character at a time and logs how far voice and mouth went.
 */
#include "Game/Sample/NovelDirector.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Commands/AdvGuiCommands.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/Marot2DAdv/Marot2DObject.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Core/Debug.h"

#include <algorithm>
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

// The Marot2D character the graphic object of the label shows, or null.
Marot2D::Marot2DObject* Marot2DCharacterOf(Zurad::AdvEngine* engine, System::String* label)
{
    // A character counts only once its model is there, so callers can go on to get_Model() without
    // a further check.
    Zurad::AdvGraphicObject* object = engine->get_GraphicManager()->FindObject(label);
    auto* marot2D = ri2var::As<Marot2D::AdvGraphicObjectMarot2D>(object);
    Marot2D::Marot2DObject* character = marot2D != nullptr ? marot2D->get_Marot2D() : nullptr;
    return character != nullptr && character->get_Model() != nullptr ? character : nullptr;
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
    // The message window manager is made on the engine's object before the save
    // manager gathers the save parts among its children (with the backlog's and
    // the UI manager's, which keeps the message window's and menu buttons' show
    // flags); the story's hooks live elsewhere in the scene and join by hand.
    m_Engine->get_MessageWindowManager();
    // Without the hooks object the list is empty and nothing is added.
    for (Zurad::IAdvSaveData* part : StoryHookParts())
        m_Engine->get_SaveManager()->get_CustomSaveDataList()->Add(part);
    auto player = m_Engine->get_ScenarioPlayer();
    // Send-message commands are directed at this object, where OnDoCommand takes them.
    player->set_SendMessageTarget(get_gameObject());
    player->get_OnEndScenario()->AddListener(
        MakeDelegate<NovelDirectorDetail::PlayerCallback, &NovelDirector::OnEndScenario>(this));
    m_Engine->get_PageController()->get_OnBeginText()->AddListener(
        MakeDelegate<RovedEngine::EventCallback1<Zurad::AdvPageController*>, &NovelDirector::OnBeginPageText>(this));
}

void NovelDirector::OnDoCommand(Zurad::AdvCommandSendMessage* command)
{
    const std::string name = Zurad::Utf8(command->get_Name());
    if (name == kSaveMessage)
    {
        // The wait is raised before the coroutine starts; CoSaveSlot lowers it when the save has
        // been tried.
        command->set_IsWait(true);
        StartCoroutine(CoSaveSlot(command));
    }
    else if (name == kShakeMessage)
    {
        // The story waits for the punch: its end comes before the next line.
        command->set_IsWait(true);
        // Stored before the call, because Shake releases the story through this field when there
        // is nothing to shake.
        m_PendingShake = command;
        Shake();
    }
    else if (name == kLoadMessage && !m_HasLoaded)
    {
        // Loading replaces the scenario this command runs in: it waits for the update.
        command->set_IsWait(true);
        // m_HasLoaded lets one load through. A later load message matches no branch, so it neither
        // waits nor warns, and a story that meets the message again after loading doesn't load in
        // a loop.
        m_PendingLoad = command;
    }
    else if (name != kLoadMessage)
        RovedEngine::Debug::LogWarning(StringNew(("NovelDirector: no message is named \"" + name + "\".").c_str()));
}

void NovelDirector::Update()
{
    if (m_PendingLoad != nullptr)
        LoadSlot();
    if (m_Engine != nullptr)
        WatchLipSync();
}

// ---- Lip-sync ----

void NovelDirector::WatchLipSync()
{
    // The watch has two states, told apart by m_LipSyncLabel. While it is null, each frame looks
    // for a playing voice whose speaker is shown as a Marot2D character; once set, the peaks are
    // gathered until the voice has ended and the mouth has closed.
    Zurad::SoundManager* sound = Zurad::SoundManager::GetInstance();
    if (sound == nullptr)
        return;
    if (m_LipSyncLabel == nullptr)
    {
        System::String* speaker = sound->get_VoiceCharacterLabel();
        if (System::String::IsNullOrEmpty(speaker) || !sound->IsPlayingVoice(speaker) ||
            NovelDirectorDetail::Marot2DCharacterOf(m_Engine, speaker) == nullptr)
            return;
        m_LipSyncLabel = speaker;
        m_VoicePeak = 0.0f;
        m_MouthPeak = 0.0f;
        m_VoiceEnded = false;
    }
    // Looked up afresh each frame, since the character can leave during the watch; the watch is
    // then dropped without a log line.
    Marot2D::Marot2DObject* character = NovelDirectorDetail::Marot2DCharacterOf(m_Engine, m_LipSyncLabel);
    if (character == nullptr)
    {
        m_LipSyncLabel = nullptr;
        return;
    }
    // m_VoiceEnded latches: after the first frame without the voice, a new voice of the same
    // speaker no longer raises this watch's peak.
    if (!m_VoiceEnded && sound->IsPlayingVoice(m_LipSyncLabel))
        m_VoicePeak = std::max(m_VoicePeak, sound->GetVoiceSamplesVolume());
    else
        m_VoiceEnded = true;
    m_MouthPeak = std::max(m_MouthPeak, character->get_LipSync()->GetMouth(character->get_Model()->get_Model()));
    // Both conditions are needed, because the mouth can also be closed in a pause while the voice
    // still plays.
    if (m_VoiceEnded && character->get_LipSync()->IsClosed())
        EndLipSyncWatch(true);
}

void NovelDirector::OnBeginPageText(Zurad::AdvPageController*)
{
    // The next page's text began before the mouth was seen to close after the voice, so the watch
    // is logged as "open".
    if (m_LipSyncLabel != nullptr)
        EndLipSyncWatch(false);
}

// Callers make sure that m_LipSyncLabel is set. Clearing it at the end is what lets WatchLipSync
// pick up the next voice.
void NovelDirector::EndLipSyncWatch(bool closed)
{
    char text[160];
    // The size limit cuts a line made too long by its label instead of writing past the buffer.
    std::snprintf(text, sizeof text, "lip-sync %s: voice peak %.2f, mouth peak %.2f, %s",
                  Zurad::Utf8(m_LipSyncLabel).c_str(), double(m_VoicePeak), double(m_MouthPeak),
                  closed ? "closed" : "open");
    NovelDirectorDetail::Log(text);
    m_LipSyncLabel = nullptr;
}

std::vector<Zurad::IAdvSaveData*> NovelDirector::StoryHookParts()
{
    std::vector<Zurad::IAdvSaveData*> parts;
    RovedEngine::GameObject* hooks = RovedEngine::GameObject::Find(StringNew(kStoryHooksObject));
    if (hooks == nullptr)
        return parts;
    for (RovedEngine::Component* component : *hooks->GetComponents(RovedEngine::TypeOf<Zurad::IAdvSaveData>()))
        parts.push_back(ri2var::As<Zurad::IAdvSaveData>(component));
    return parts;
}

// The slot's place and courage (App.StoryTranscript prints the story hooks' record it keeps).
std::string NovelDirector::DescribeSlot()
{
    // Slots are numbered from 1 and the list from 0, so slot 1 is item 0. The label and page come
    // from the slot but courage from the engine's current parameters; the callers therefore ask
    // right after writing or loading, when the two belong together.
    Zurad::AdvSaveData* slot = m_Engine->get_SaveManager()->get_SaveDataList()->get_Item(kSlotNumber - 1);
    return "slot " + std::to_string(kSlotNumber) + " at *" + Zurad::Utf8(slot->get_ScenarioLabel()) + " " +
           std::to_string(slot->get_PageNo()) + ": courage " +
           Zurad::Utf8(m_Engine->get_Param()->GetParameter(Zurad::Str("courage")).ToText());
}

std::string NovelDirector::DescribeSlotLook(Zurad::AdvSaveData* slot)
{
    // With a picture the result reads like (thumbnail 256 x 144): "title"; the picture is
    // optional, so its absence is reported, not treated as an error.
    RovedEngine::Texture2D* thumbnail = slot->get_Texture();
    const std::string look = thumbnail != nullptr ? "thumbnail " + std::to_string(thumbnail->get_width()) + " x " +
                                                        std::to_string(thumbnail->get_height())
                                                  : "no thumbnail";
    return "(" + look + "): \"" + Zurad::Utf8(slot->get_Title()) + "\"";
}

Coroutine NovelDirector::CoSaveSlot(Zurad::AdvCommandSendMessage* command)
{
    // The capture has to wait until the frame is drawn.
    co_yield New<RovedEngine::WaitForEndOfFrame>();
    Zurad::AdvSaveManager* saves = m_Engine->get_SaveManager();
    // Without its camera (damaged data) the slot is saved without a thumbnail.
    if (RovedEngine::Object::op_Implicit(m_Camera))
        saves->SetCaptureTexture(m_Camera->CaptureScreen());
    SaveSlot();
    // The picture is held for this one save, so it is dropped as soon as SaveSlot returns.
    saves->ClearCaptureTexture();
    // Reached after a failed write too, as SaveSlot only logs the failure and returns; the story
    // goes on either way.
    command->set_IsWait(false);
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
    NovelDirectorDetail::Log("saved " + DescribeSlot() + " " + DescribeSlotLook(slot));
}

void NovelDirector::LoadSlot()
{
    Zurad::AdvCommandSendMessage* command = m_PendingLoad;
    // Cleared first, so the next Update doesn't load again. m_HasLoaded is set even if the slot
    // turns out to be empty, which makes this the only attempt.
    m_PendingLoad = nullptr;
    m_HasLoaded = true;
    Zurad::AdvSaveData* slot = m_Engine->get_SaveManager()->get_SaveDataList()->get_Item(kSlotNumber - 1);
    if (!slot->get_IsSaved())
    {
        RovedEngine::Debug::LogError(StringNew("NovelDirector: slot 1 holds no save to load."));
        // No other scenario takes over here, so the waiting command has to be released for the
        // story to continue.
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
    // Expects m_PendingShake to be set, as OnDoCommand does just before the call.
    RovedEngine::GameObject* shaken = RovedEngine::GameObject::Find(StringNew(kShakenObject));
    if (shaken == nullptr)
    {
        RovedEngine::Debug::LogWarning(StringNew("NovelDirector: there is no camera to shake."));
        m_PendingShake->set_IsWait(false);
        m_PendingShake = nullptr;
        return;
    }
    RovedEngine::GameObject* self = get_gameObject().Get();
    // The hash takes keys and values in turn. Both callbacks are given by name with this object as
    // their subject, and the story stays held until OnJoltEnd runs.
    Zurad::Tweener::JoltLocation(shaken, Zurad::Tweener::Hash(kYPart, kShakeHeight, kSeconds, kShakeSeconds, kOnBegin,
                                                            "OnJoltBegin", kOnBeginSubject, self, kOnEnd, "OnJoltEnd",
                                                            kOnEndSubject, self));
}

void NovelDirector::OnJoltBegin()
{
    NovelDirectorDetail::Log(std::string("jolt ") + kShakenObject + ": begin");
}

void NovelDirector::OnJoltEnd()
{
    RovedEngine::GameObject* shaken = RovedEngine::GameObject::Find(StringNew(kShakenObject));
    // If the object is gone by now, the origin is logged in its place.
    RovedEngine::Vector3 at = shaken != nullptr ? shaken->get_transform()->get_position() : RovedEngine::Vector3{};
    // Rounded to hundredths, so a rest a rounding error below zero reads as zero.
    auto hundredths = [](float value) { return std::round(double(value) * 100.0) / 100.0 + 0.0; };
    char text[96];
    // The added 0.0 in the rounding turns negative zero into zero: -0.003 becomes -0.3, rounds to
    // -0, and would print as "-0.00" without it.
    std::snprintf(text, sizeof text, "jolt %s: end at (%.2f, %.2f, %.2f)", kShakenObject, hundredths(at.x),
                  hundredths(at.y), hundredths(at.z));
    NovelDirectorDetail::Log(text);
    // The position is logged before the story is released, so this line precedes whatever the next
    // command logs.
    if (m_PendingShake != nullptr)
        m_PendingShake->set_IsWait(false);
    m_PendingShake = nullptr;
}

void NovelDirector::OnEndScenario(Zurad::AdvScenarioPlayer*)
{
    NovelDirectorDetail::Log("end of scenario");
}

void NovelDirector::Describe(ClassBuilder<NovelDirector>& c)
{
    using Self = NovelDirector;
    // Shake passes "OnJoltBegin" and "OnJoltEnd" as strings, which the compiler can't check
    // against the methods registered here; a rename has to change both.
    c.Name("Sample", kNovelDirectorClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Engine, kFieldPrivate)
        .RI2VAR_FIELD(m_Camera)
        .RI2VAR_FIELD(m_HasLoaded, kFieldPrivate)
        .RI2VAR_FIELD(m_PendingLoad, kFieldPrivate)
        .RI2VAR_FIELD(m_PendingShake, kFieldPrivate)
        .RI2VAR_FIELD(m_LipSyncLabel, kFieldPrivate)
        .RI2VAR_FIELD(m_VoicePeak, kFieldPrivate)
        .RI2VAR_FIELD(m_MouthPeak, kFieldPrivate)
        .RI2VAR_FIELD(m_VoiceEnded, kFieldPrivate)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(CoSaveSlot, kMethodPrivate)
        .RI2VAR_METHOD(OnDoCommand)
        .RI2VAR_METHOD(OnEndScenario)
        .RI2VAR_METHOD(OnBeginPageText)
        .RI2VAR_METHOD(OnJoltBegin)
        .RI2VAR_METHOD(OnJoltEnd);
}
} // namespace Sample
