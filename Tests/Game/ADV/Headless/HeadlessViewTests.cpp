// The headless selection view's bands: the screen's height split evenly among the
// choices, top to bottom, and the choice a tap's height falls in.

#include "Game/ADV/Headless/AdvHeadlessViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zurad;

namespace
{
// Builds the whole layout as one string of inclusive ranges. Each band starts one point after the
// previous BandEnd, so the bands neither overlap nor leave out a whole point.
std::string Bands(int32_t count, float height)
{
    std::string text;
    int32_t top = 0;
    for (int32_t index = 0; index < count; ++index)
    {
        const int32_t bottom = AdvHeadlessSelectionView::BandEnd(index, count, height);
        text += (index > 0 ? " " : "") + std::to_string(top) + "-" + std::to_string(bottom);
        top = bottom + 1;
    }
    return text;
}

// The expected ends are (index + 1) * height / count rounded down: 667 over four choices gives
// 166, 333, 500 and 667. The last band therefore ends exactly at the screen's height.
TEST(HeadlessSelectionView, TheScreenIsSplitEvenlyAmongTheChoicesDownToItsLastPoint)
{
    struct Case
    {
        int32_t count;
        float height;
        const char* bands;
    };
    const Case cases[] = {
        {1, 375, "0-375"},
        {2, 375, "0-187 188-375"},
        {3, 375, "0-125 126-250 251-375"},
        {4, 667, "0-166 167-333 334-500 501-667"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bands(c.count, c.height), c.bands) << c.count << " choices on " << c.height;
}

// A fractional height belongs to the band of its whole part: 250.9 counts as 250 and stays in
// 126-250. Heights off either end go to the nearest choice, so -5 gives choice 0.
TEST(HeadlessSelectionView, ATapTakesTheChoiceWhoseBandHoldsIt)
{
    struct Case
    {
        float y;
        int32_t count;
        int32_t choice;
    };
    const Case cases[] = {
        {0, 2, 0},   {187, 2, 0}, {187.5f, 2, 0}, {188, 2, 1}, {300, 2, 1},
        {375, 2, 1}, {400, 2, 1}, // below the screen: the last band
        {-5, 3, 0},  {126, 3, 1}, {250.9f, 3, 1}, {251, 3, 2}, {10, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdvHeadlessSelectionView::ChoiceAt(c.y, c.count, 375), c.choice)
            << "y " << c.y << " among " << c.count;
}
} // namespace
