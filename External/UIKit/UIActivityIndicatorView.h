#pragma once

#include "External/UIKit/UIView.h"

#include <cstdint>

// The platform's indicator styles, by their platform numbers.
enum UIActivityIndicatorViewStyle : int32_t
{
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

// The spinning wheel of twelve spokes that says "busy". It shows only while
// animating (the platform hides a stopped indicator). Its size follows the
// style: 37 points for the large style, 20 for the others. Main thread only.
class UIActivityIndicatorView : public UIView
{
public:
    explicit UIActivityIndicatorView(int32_t style);

    int32_t ActivityIndicatorViewStyle() const { return m_Style; }
    void StartAnimating();
    void StopAnimating();
    bool IsAnimating() const { return m_Animating; }

    // The spokes, brightest first from the one at `LeadingSpoke`: one turn a
    // second on the display clock.
    static constexpr int32_t kSpokeCount = 12;
    int32_t LeadingSpoke(double mediaTime) const;
    // The spokes' colour by the style (white or gray), RGB 0-1.
    void SpokeColour(float rgb[3]) const;

private:
    int32_t m_Style;
    bool m_Animating = false;
    double m_StartTime = 0;
};
