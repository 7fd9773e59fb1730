#include "External/UIKit/UITouch.h"

#include "External/UIKit/UIView.h"

UIWindow* UITouch::Window() const
{
    return m_View ? m_View->Window() : nullptr;
}

CGPoint UITouch::LocationInView(const UIView* view) const
{
    return view ? view->ConvertPointFromView(m_Location, nullptr) : m_Location;
}

CGPoint UITouch::PreviousLocationInView(const UIView* view) const
{
    return view ? view->ConvertPointFromView(m_PreviousLocation, nullptr) : m_PreviousLocation;
}
