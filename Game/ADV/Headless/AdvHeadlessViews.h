#pragma once

// The screens of a player without a screen: the UI manager turns scripted
// touches into taps, the message window prints each text it is given, the
// selection view prints the choices with the band of the screen each one covers
// and takes the one whose band a tap hits. What they print goes to the log, so a
// headless run reads as the story's transcript.

#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"

namespace Zurad
{
// Taps wait in order until something waits for one: the page's wait for input
// takes it here, the choices take it in the selection view. Kept taps make
// scripted input independent of how many frames loading takes. With an event
// system in the scene the taps are the clicks its UI hands over (AddTap);
// without one, the touches that lift.
struct AdvHeadlessUiManager : AdvUiManager
{
    // Heights of the taps kept, in points from the top of the screen.
    System::Collections::Generic::List<float>* _pendingTaps;
    // The screen's pixels per point (the player's default screen has 2).
    float _pixelsPerPoint;

    static constexpr float kDefaultPixelsPerPoint = 2.0f;

    void Ctor();
    void Update();
    float get_PixelsPerPoint() { return _pixelsPerPoint; }
    // The screen's height in points.
    float get_ScreenHeight();
    // The oldest kept tap's height; false when none is kept.
    bool TryTakeTap(float& y);
    // Keeps a tap at the height, in points from the top of the screen.
    void AddTap(float y) { _pendingTaps->Add(y); }
    static void Describe(ri2var::ClassBuilder<AdvHeadlessUiManager>& c);

private:
    void KeepLiftedTouches();
    void GiveTapToPage();
};

// Prints "[<label> <page>] <speaker>: <text>" once for each text a page shows.
struct AdvHeadlessMessageWindow : RovedEngine::MonoBehaviour
{
    AdvMessageWindowManager* _manager;
    String* _lastLine;

    RovedEngine::GameObject* get_gameObject() { return RovedEngine::Component::get_gameObject(); }
    void OnInit(AdvMessageWindowManager* manager) { _manager = manager; }
    void OnReset() { _lastLine = nullptr; }
    void OnChangeCurrent(bool) {}
    void OnChangeActive(bool) {}
    void OnTextChanged(AdvMessageWindow* window);
    static void Describe(ri2var::ClassBuilder<AdvHeadlessMessageWindow>& c);
};

// Splits the screen's height evenly among the choices, top to bottom, and prints
//   choices (10 s): 1 "Yes" [y 0-187] | 2 "No" [y 188-375]
// when the story starts waiting (the time limit shown when the scene has one),
// then "chosen <n> (tap) -> *<label>" or "chosen <n> (time limit) -> *<label>".
struct AdvHeadlessSelectionView : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    // Set while this view takes a tapped choice: any other taking is the time limit's.
    bool _isTakingTap;

    AdvEngine* get_Engine();
    void Start();
    void Update();
    void OnBeginWaitInput(AdvSelectionManager* manager);
    void OnSelected(AdvSelectionManager* manager);
    // Takes the choice (0 for the first) as tapped, while the story waits for one.
    void TakeTappedChoice(int32_t index);
    // The last point row (from the top) of the band of choice index among count.
    static int32_t BandEnd(int32_t index, int32_t count, float screenHeight);
    // The choice whose band holds the height.
    static int32_t ChoiceAt(float y, int32_t count, float screenHeight);
    static void Describe(ri2var::ClassBuilder<AdvHeadlessSelectionView>& c);

private:
    AdvHeadlessUiManager* FindUi();
};
} // namespace Zurad
