#pragma once

#include "External/UIKit/CGGeometry.h"
#include "External/UIKit/UITouch.h"

#include <cstdint>

class UIView;

// One finger as the engine reports it to scripts: exactly the layout of the
// managed RovedEngine.Touch (68 bytes), which is filled from it in one block.
struct ReportedTouch
{
    int32_t fingerId;
    float position[2];    // engine screen pixels, origin bottom-left
    float rawPosition[2]; // points in the coordinate view, origin top-left
    float deltaPosition[2];
    float deltaTime;
    int32_t tapCount;
    int32_t phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t type;  // 0 direct, 1 indirect, 2 stylus
    float force;
    float maximumPossibleForce;
    float radius;
    float radiusTolerance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(ReportedTouch) == 68);

inline constexpr int32_t kMaxTouchSlots = 128;

// The touches of the root view, folded into a fixed table of 128 slots keyed by
// the platform touch and turned once per frame into the frame's reported list.
// A slot's index is the finger's identifier for scripts. Main thread only; no
// allocation per touch or per frame.

// The view whose coordinates touches are measured in (the game view).
void SetRovedView(UIView* view);
UIView* GetRovedView();

// The game view's touch callbacks, with the changed touches and the event.
void HandleTouchesBegan(const UITouchSet& touches, const UIEvent& event);
void HandleTouchesMoved(const UITouchSet& touches, const UIEvent& event);
void HandleTouchesEnded(const UITouchSet& touches, const UIEvent& event);
void HandleTouchesCancelled(const UITouchSet& touches, const UIEvent& event);

// Engine start: input frame 1, every slot free and no queued acceleration.
void InitTouchInput();
void ResetTouchSlots();
void ShutdownInput();
// The frame's touch step: fills the reported list, then emulates the mouse.
void UpdateTouchesForFrame();

uint32_t GetReportedTouchCount();
// False for an index at or past the count.
bool GetReportedTouch(uint32_t index, ReportedTouch& touch);
// Reported touches still down that are not indirect.
int32_t CountActiveDirectTouches();
bool IsMultipleTouchEnabled();
// A mouse beside the touch screen: the backend's (the window's), whose other
// buttons and wheel reach the game as a mouse's. Touches alone answer false.
bool IsMousePresent();
// Whether touches report real force: the root view's screen senses force, or the
// device takes a stylus (DetectStylusDevice). Asked once, then kept.
bool IsTouchPressureSupported();
// A stylus-capable model on a system from 9.1 on.
bool DetectStylusDevice();
// Ends the device-orientation notifications when the device is generating them.
void StopOrientationNotifications();

// Touches on a registered view are ignored (mode 0) or measured in that view's
// own coordinates (mode 1).
enum TouchViewMode : int32_t
{
    kTouchViewIgnored = 0,
    kTouchViewOwnCoordinates = 1,
};
void RegisterTouchView(UIView* view, TouchViewMode mode);
void UnregisterTouchView(UIView* view);

// A point of the view to engine screen pixels with y up.
void ViewPointToScreen(CGPoint point, const UIView& view, float out[2]);
