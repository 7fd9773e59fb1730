#pragma once

// The sample novel's director, Sample.NovelDirector: the game's side of the
// story and the target of its SendMessage rows. "Save" holds the story until the
// frame is drawn and saves slot 1 with that screen as its thumbnail, as the
// menu's save does; "Load" holds the story until the next update, which loads
// slot 1 (once; a later "Load" goes on at once). When the scenario ends it says
// so. "Shake" punches the story's camera up and back (the whole picture jolts),
// holding the story until it ends; the punch's begin and end say so. It also makes the message windows part of the save slots, as a
// scene does. After each voice of a Marot2D character (a page's, or one the
// backlog replays) it tells how far the voice and the mouth went: "lip-sync
// <label>: voice peak V, mouth peak M, closed" (or "open" when the next page began
// before the mouth had closed).

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <string>
#include <vector>

namespace Zurad
{
struct AdvCommandSendMessage;
struct AdvEngine;
struct AdvPageController;
struct AdvScenarioPlayer;
struct AdvSaveData;
struct IAdvSaveData;
struct LetterBoxCamera;
} // namespace Zurad

namespace Sample
{
struct NovelDirector : RovedEngine::MonoBehaviour
{
    Zurad::AdvEngine* m_Engine;
    // Stored with the scene: the camera whose screen a save keeps as its thumbnail.
    Zurad::LetterBoxCamera* m_Camera;
    bool m_HasLoaded;
    // The "Load" message waiting for the next update.
    Zurad::AdvCommandSendMessage* m_PendingLoad;
    // The "Shake" message waiting for the punch to end.
    Zurad::AdvCommandSendMessage* m_PendingShake;
    // The voiced page being watched: the speaking character, the highest voice
    // level and mouth opening seen, and whether the voice has ended.
    System::String* m_LipSyncLabel;
    float m_VoicePeak;
    float m_MouthPeak;
    bool m_VoiceEnded;

    static constexpr int32_t kSlotNumber = 1;
    static constexpr const char* kSaveMessage = "Save";
    static constexpr const char* kLoadMessage = "Load";
    static constexpr const char* kShakeMessage = "Shake";
    // The object of the story's hooks into the app: its save parts join the slots.
    static constexpr const char* kStoryHooksObject = "Story";
    // The object the shake moves (the story's camera), and how.
    static constexpr const char* kShakenObject = "StoryCamera";
    static constexpr float kShakeHeight = 0.3f;
    static constexpr float kShakeSeconds = 0.5f;

    void Start();
    void Update();
    // The scenario's SendMessage rows.
    void OnDoCommand(Zurad::AdvCommandSendMessage* command);
    void OnEndScenario(Zurad::AdvScenarioPlayer* player);
    // The shake's callbacks.
    void OnJoltBegin();
    void OnJoltEnd();

    static void Describe(ri2var::ClassBuilder<NovelDirector>& c);

private:
    // Once the frame is drawn: its screen becomes the slot's thumbnail, as the
    // menu's save takes it; the story goes on after the save.
    ri2var::Coroutine CoSaveSlot(Zurad::AdvCommandSendMessage* command);
    void SaveSlot();
    void LoadSlot();
    void Shake();
    // "slot 1 at *<label> <page>: courage <n>".
    std::string DescribeSlot();
    // What the save screens show of the slot: "(thumbnail W x H): "<text>"".
    static std::string DescribeSlotLook(Zurad::AdvSaveData* slot);
    // The save parts on the story hooks' object (none without it).
    static std::vector<Zurad::IAdvSaveData*> StoryHookParts();
    // Each frame: the voice's level and the speaker's mouth while her voice
    // plays, then until her mouth has closed; the page's end ends the watch.
    void WatchLipSync();
    void OnBeginPageText(Zurad::AdvPageController* page);
    void EndLipSyncWatch(bool closed);
};

constexpr const char kNovelDirectorClassName[] = "NovelDirector";
} // namespace Sample
