/*
 * Converts a touch's stored window locations into view coordinates and builds or advances touches
 * for code that plays the system.
 */
#include "External/UIKit/UITouch.h"

#include "External/UIKit/UIView.h"

UIWindow* UITouch::Window() const
{
    return m_View ? m_View->Window() : nullptr;
}

CGPoint UITouch::LocationInView(const UIView* view) const
{
    // The null source view tells the conversion that the point is already in window coordinates.
    return view ? view->ConvertPointFromView(m_Location, nullptr) : m_Location;
}

CGPoint UITouch::PreviousLocationInView(const UIView* view) const
{
    return view ? view->ConvertPointFromView(m_PreviousLocation, nullptr) : m_PreviousLocation;
}

std::shared_ptr<UITouch> UITouch::Synthesize(std::shared_ptr<UIView> view, CGPoint location, double timestamp,
                                             UITouchType type)
{
    auto touch = std::make_shared<UITouch>();
    touch->m_View = std::move(view);
    // Equal locations mean that a new touch shows no movement.
    touch->m_Location = touch->m_PreviousLocation = location;
    touch->m_Timestamp = timestamp;
    touch->m_Type = type;
    return touch;
}

void UITouch::SynthesizeChange(UITouchPhase phase, CGPoint location, double timestamp)
{
    m_Phase = phase;
    // Must come before the new location is stored, or the movement would be lost.
    m_PreviousLocation = m_Location;
    m_Location = location;
    m_Timestamp = timestamp;
}
