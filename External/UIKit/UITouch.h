#pragma once

#include "External/UIKit/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class UIView;
class UIWindow;

enum UITouchPhase : int32_t
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

enum UITouchType : int32_t
{
    UITouchTypeDirect = 0,
    UITouchTypeIndirect = 1,
    UITouchTypeStylus = 2,
};

// One finger on the screen, from its first contact to its end. The same object
// is handed to the views for every change of that finger, so its address
// identifies the touch. Locations are kept in the coordinates of its window.
class UITouch
{
public:
    UITouchPhase Phase() const { return m_Phase; }
    double Timestamp() const { return m_Timestamp; }
    int32_t TapCount() const { return m_TapCount; }
    UITouchType Type() const { return m_Type; }
    CGFloat Force() const { return m_Force; }
    CGFloat MaximumPossibleForce() const { return m_MaximumPossibleForce; }
    CGFloat MajorRadius() const { return m_MajorRadius; }
    CGFloat MajorRadiusTolerance() const { return m_MajorRadiusTolerance; }
    // The view the touch began in (it stays the touch's view as the finger moves).
    UIView* View() const { return m_View.get(); }
    UIWindow* Window() const;

    // The location in the view's coordinates; null gives window coordinates.
    CGPoint LocationInView(const UIView* view) const;
    CGPoint PreviousLocationInView(const UIView* view) const;

    // A touch as the system reports it, for code that stands in for the system
    // (tests, tools). Locations are in window coordinates.
    static std::shared_ptr<UITouch> Synthesize(std::shared_ptr<UIView> view, CGPoint location, double timestamp,
                                               UITouchType type = UITouchTypeDirect);
    // The finger's next change: the current location becomes the previous one.
    void SynthesizeChange(UITouchPhase phase, CGPoint location, double timestamp);

private:
    friend class UIApplication;

    UITouchPhase m_Phase = UITouchPhaseBegan;
    double m_Timestamp = 0;
    int32_t m_TapCount = 1;
    UITouchType m_Type = UITouchTypeDirect;
    CGFloat m_Force = 0;
    CGFloat m_MaximumPossibleForce = 0;
    CGFloat m_MajorRadius = 0;
    CGFloat m_MajorRadiusTolerance = 0;
    CGPoint m_Location;
    CGPoint m_PreviousLocation;
    std::shared_ptr<UIView> m_View;
};

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

// One touch event: every touch on the screen at that moment (the changed ones
// with their new phase, the others stationary).
class UIEvent
{
public:
    UIEvent(double timestamp, UITouchSet allTouches) : m_Timestamp(timestamp), m_AllTouches(std::move(allTouches)) {}
    double Timestamp() const { return m_Timestamp; }
    const UITouchSet& AllTouches() const { return m_AllTouches; }

private:
    double m_Timestamp;
    UITouchSet m_AllTouches;
};
