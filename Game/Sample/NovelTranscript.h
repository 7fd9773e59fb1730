#pragma once

// Sample.NovelTranscript: prints what the story's views show, so that a headless
// run reads as the story's transcript:
//   [Start 0] Student: Good morning. Courage is 0. (revealed over 38 frames)
//     once a page's text has been revealed in the message window;
//   choices (10 s): 1 "Wait for my friend" [y 0-187] | 2 "Go alone" [y 188-375]
//     when the story waits for a choice, each with the band of the screen its
//     button covers (points from the top), then "chosen <n> (tap) -> *<label>"
//     ("(tap, countdown at 7 s)" when the choice's countdown showed 7 s at the
//     tap) or "(time limit)";
//   backlog: <n> entries: "…" | "…"   newest first, when the backlog opens,
//     and "backlog closed" when it closes;
//   screen <Name> opened   when one of the scene's screens opens (its object's name);
//   sound room: <n> tracks: "…" | "…"   when the sound room has listed its tracks;
//   saved slot <n> (thumbnail W x H): "<text>"   when the save screen has
//     written slot n (the number its item shows), with the size of the slot's
//     thumbnail and the text it shows;
//   config: <setting> <old> -> <new>   when a reading preference has changed
//     since the last frame (volumes and speeds with two decimals, flags on/off);
//   config screen: <setting> <value>, ...; <settings> hidden   what the
//     configuration screen's controls show once it has put the values on them;
//   cg gallery: <n> entries: "1/2" | locked   the CG gallery's entries once
//     listed, each with its count of seen pictures, or locked when none was seen;
//   cg viewer: <label> (<i> of <n>)   each picture the CG viewer has shown;
//   scene gallery: <n> scenes: "<title>" | locked   the scene gallery's entries;
//   quit dialog: "<question>" [<yes> | <no>]   when the quit dialog opens;
//   (skipped) in place of "(revealed over N frames)" for a page skip mode passed.

#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <string>

namespace Zurad
{
struct AdvEngine;
struct AdvMessageWindowView;
struct AdvSelectionManager;
struct AdvSelectionView;
struct AdvBacklogView;
struct LetterBoxCamera;
struct AdvConfigData;
struct UiCgGallery;
struct UiCgGalleryViewer;
struct UiConfig;
struct UiSaveLoad;
struct UiSceneGallery;
struct UiSoundRoom;
struct UiView;
struct SystemUi;
} // namespace Zurad

namespace Sample
{
struct ChoiceCountdown;

struct NovelTranscript : RovedEngine::MonoBehaviour
{
    // Stored with the scene.
    Zurad::AdvMessageWindowView* m_Window;
    Zurad::AdvSelectionView* m_Selection;
    // The choice's countdown (none in a damaged scene).
    ri2var::Ref<ChoiceCountdown> m_Countdown;
    // The system UI, whose quit dialog's openings are printed (none in a damaged scene).
    ri2var::Ref<Zurad::SystemUi> m_SystemUi;
    bool m_QuitDialogShown;
    // Found in the scene when the director starts: it may be missing from damaged data.
    ri2var::Ref<Zurad::AdvBacklogView> m_Backlog;
    Zurad::LetterBoxCamera* m_Camera;
    // The screens whose openings are printed.
    ri2var::Array<Zurad::UiView*>* m_Screens;
    // The save screen whose writes are printed, and when each of its slots was
    // saved as last seen (null while the screen is not ready).
    Zurad::UiSaveLoad* m_SaveLoad;
    ri2var::Array<int64_t>* m_SlotTicks;
    // The sound room whose list is printed once it is built.
    Zurad::UiSoundRoom* m_SoundRoom;
    bool m_SoundRoomListed;
    // The configuration screen whose controls are printed once they show the values.
    Zurad::UiConfig* m_Config;
    bool m_ConfigShown;
    // The galleries whose entries are printed once listed, and the CG viewer's
    // picture shown last (its entry and index; -1 while none is).
    Zurad::UiCgGallery* m_CgGallery;
    bool m_CgGalleryListed;
    Zurad::UiCgGalleryViewer* m_CgViewer;
    int32_t m_CgViewerShown;
    Zurad::UiSceneGallery* m_SceneGallery;
    bool m_SceneGalleryListed;
    // The page being revealed.
    System::String* m_Source;
    System::String* m_Line;
    int32_t m_RevealFrames;
    bool m_Printed;
    bool m_BacklogShown;
    // The preferences as the last frame left them.
    Zurad::AdvConfigData* m_SeenConfig;

    // The player's default screen has two pixels to a point.
    static constexpr float kPixelsPerPoint = 2.0f;

    void Start();
    void Update();
    void OnBeginWaitInput(Zurad::AdvSelectionManager* manager);
    void OnSelected(Zurad::AdvSelectionManager* manager);
    static void Describe(ri2var::ClassBuilder<NovelTranscript>& c);

private:
    Zurad::AdvEngine* Engine();
    void FollowText();
    void FollowBacklog();
    void FollowConfig();
    void FollowSaves();
    void FollowSoundRoom();
    void FollowConfigScreen();
    void FollowCgGallery();
    void FollowCgViewer();
    void FollowSceneGallery();
    void FollowQuitDialog();
    bool HasItsViews();
    // The rect's top and bottom on the screen, in points from the top.
    void ScreenBand(RovedEngine::GameObject* item, int32_t& top, int32_t& bottom);
};

// Prints the opening of one screen.
struct ScreenOpenedLine : System::Object
{
    Zurad::UiView* m_Screen;

    void Ctor(Zurad::UiView* screen) { m_Screen = screen; }
    void OnOpen();
    static void Describe(ri2var::ClassBuilder<ScreenOpenedLine>& c);
};

constexpr const char kNovelTranscriptClassName[] = "NovelTranscript";
constexpr const char kScreenOpenedLineClassName[] = "ScreenOpenedLine";
} // namespace Sample
