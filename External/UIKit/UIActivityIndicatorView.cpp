/*
 * Keeps the state of a busy spinner, whose size is fixed at construction and which starts out
 * hidden. Starting records the display clock's time, and the leading spoke is worked out from the
 * time passed since then.
 */
#include "External/UIKit/UIActivityIndicatorView.h"

#include "External/UIKit/CADisplayLink.h"

#include <algorithm>
#include <cmath>

namespace
{
CGFloat SideForStyle(int32_t style)
{
    return style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20;
}
} // namespace

UIActivityIndicatorView::UIActivityIndicatorView(int32_t style)
    : UIView(CGRect{{0, 0}, {SideForStyle(style), SideForStyle(style)}}), m_Style(style)
{
    SetHidden(true);
}

void UIActivityIndicatorView::StartAnimating()
{
    // A second start while running leaves the start time alone, so the wheel does not jump back to
    // spoke 0.
    if (m_Animating)
        return;
    m_Animating = true;
    m_StartTime = CACurrentMediaTime();
    SetHidden(false);
}

void UIActivityIndicatorView::StopAnimating()
{
    m_Animating = false;
    SetHidden(true);
}

int32_t UIActivityIndicatorView::LeadingSpoke(double mediaTime) const
{
    // Times before the start count as 0, so the index is not negative. 1.25 seconds after the
    // start gives floor(15) % 12 = spoke 3.
    const double turns = std::max(0.0, mediaTime - m_StartTime);
    return int32_t(std::floor(turns * kSpokeCount)) % kSpokeCount;
}

void UIActivityIndicatorView::SpokeColour(float rgb[3]) const
{
    const float level = m_Style == UIActivityIndicatorViewStyleGray ? 0.5f : 1.0f;
    rgb[0] = rgb[1] = rgb[2] = level;
}
