#pragma once

// Sample.NovelTranscript: prints what the story's views show, so that a headless
// run reads as the story's transcript:
//   [Start 0] Student: Good morning. Courage is 0. (revealed over 38 frames)
//     once a page's text has been revealed in the message window;
//   choices (10 s): 1 "Wait for my friend" [y 0-187] | 2 "Go alone" [y 188-375]
//     when the story waits for a choice, each with the band of the screen its
//     button covers (points from the top), then "chosen <n> (tap) -> *<label>"
//     or "(time limit)";
//   backlog: <n> entries: "…" | "…"   newest first, when the backlog opens,
//     and "backlog closed" when it closes.

#include "Managed/Engine/MonoBehaviour.h"

#include <string>

namespace Zurad
{
struct AdvEngine;
struct AdvMessageWindowView;
struct AdvSelectionManager;
struct AdvSelectionView;
struct AdvBacklogView;
struct LetterBoxCamera;
} // namespace Zurad

namespace Sample
{
struct NovelTranscript : RovedEngine::MonoBehaviour
{
    // Stored with the scene.
    Zurad::AdvMessageWindowView* m_Window;
    Zurad::AdvSelectionView* m_Selection;
    // Found in the scene when the director starts: it may be missing from damaged data.
    ri2var::Ref<Zurad::AdvBacklogView> m_Backlog;
    Zurad::LetterBoxCamera* m_Camera;
    // The page being revealed.
    System::String* m_Source;
    System::String* m_Line;
    int32_t m_RevealFrames;
    bool m_Printed;
    bool m_BacklogShown;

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
    bool HasItsViews();
    // The rect's top and bottom on the screen, in points from the top.
    void ScreenBand(RovedEngine::GameObject* item, int32_t& top, int32_t& bottom);
};

constexpr const char kNovelTranscriptClassName[] = "NovelTranscript";
} // namespace Sample
