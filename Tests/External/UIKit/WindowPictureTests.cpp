// The window backend's picture of the screen: letterboxed into the window at
// any size, and the window's pixels mapped back to the screen's points through
// the same picture.

#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/SDLWindowBackend.h"

#include <gtest/gtest.h>

// The layer is scaled by the smaller of the two window-to-layer ratios. The other side is rounded
// to the nearest pixel and the margin is halved downwards: for 800x600 and a 750x1334 layer the
// width is 600 * 750 / 1334 = 337.3, so 337, and the left margin (800 - 337) / 2 = 231.
TEST(WindowPicture, IsTheLargestRectangleOfTheLayersShapeInTheMiddleOfTheWindow)
{
    const struct
    {
        const char* name;
        int32_t window[2];
        int32_t layer[2];
        EAGLWindowRect picture;
    } cases[] = {
        {"the layer's own size", {1334, 750}, {1334, 750}, {0, 0, 1334, 750}},
        {"taller: bars above and below", {1334, 1000}, {1334, 750}, {0, 125, 1334, 750}},
        {"wider: bars left and right", {1600, 750}, {1334, 750}, {133, 0, 1334, 750}},
        {"smaller and taller, scaled down", {1000, 750}, {1334, 750}, {0, 94, 1000, 562}},
        {"a desktop smaller than the layer", {1024, 768}, {1334, 750}, {0, 96, 1024, 576}},
        {"larger, scaled up", {2668, 1500}, {1334, 750}, {0, 0, 2668, 1500}},
        {"a portrait layer in a landscape window", {800, 600}, {750, 1334}, {231, 0, 337, 600}},
        {"one pixel high", {1334, 1}, {1334, 750}, {666, 0, 2, 1}},
        {"a window without pixels", {0, 600}, {1334, 750}, {0, 0, 0, 0}},
        {"a layer without pixels", {800, 600}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.picture, EAGLLetterboxedPicture(c.window[0], c.window[1], c.layer[0], c.layer[1])) << c.name;
}

TEST(WindowPicture, WindowPixelsMapToThePointsOfThePictureAndBarsToItsEdge)
{
    // A 667 x 375 point screen at scale 2 in windows of three sizes.
    EAGLWindow exact, letterboxed, scaled;
    // The first window matches the layer, the second has bars of 125 pixels above and below, and
    // the third is filled by a picture at about 3/4 size.
    for (auto [window, width, height] :
         {std::tuple{&exact, 1334, 750}, std::tuple{&letterboxed, 1334, 1000}, std::tuple{&scaled, 1000, 562}})
    {
        window->width = width;
        window->height = height;
        window->layerWidth = 1334;
        window->layerHeight = 750;
        window->picture = EAGLLetterboxedPicture(width, height, 1334, 750);
    }
    // A pixel loses the picture's origin, is scaled from picture to layer and divided by the
    // screen scale: (666, 439) in the letterboxed window gives row 439 - 125 = 314 and y = 157.
    // Outside the picture the result is false, but the point is still set, held to the nearest
    // picture pixel: row 990 becomes 749, so y is 374.5 and not 375.
    const struct
    {
        const char* name;
        const EAGLWindow* window;
        int32_t pixel[2];
        bool inside;
        CGPoint point;
    } cases[] = {
        {"the origin", &exact, {0, 0}, true, {0, 0}},
        {"New Game's pixel", &exact, {666, 314}, true, {333, 157}},
        {"the last pixel", &exact, {1333, 749}, true, {666.5, 374.5}},
        {"New Game below the top bar", &letterboxed, {666, 439}, true, {333, 157}},
        {"in the top bar: the top edge", &letterboxed, {666, 10}, false, {333, 0}},
        {"in the bottom bar: the last row", &letterboxed, {666, 990}, false, {333, 374.5}},
        {"scaled by 3/4", &scaled, {500, 300}, true, {1334.0 * 500 / 1000 / 2, 750.0 * 300 / 562 / 2}},
        {"left of the window", &scaled, {-5, 300}, false, {0, 750.0 * 300 / 562 / 2}},
    };
    for (const auto& c : cases)
    {
        CGPoint point;
        EXPECT_EQ(c.inside, WindowPixelToPoint(c.pixel[0], c.pixel[1], *c.window, 2, point)) << c.name;
        EXPECT_DOUBLE_EQ(c.point.x, point.x) << c.name;
        EXPECT_DOUBLE_EQ(c.point.y, point.y) << c.name;
    }

    // Before the first present there is no picture to touch.
    CGPoint point{1, 1};
    // The point starts at (1, 1) to show that a refused call overwrites it with zero.
    EXPECT_FALSE(WindowPixelToPoint(10, 10, EAGLWindow{}, 2, point));
    EXPECT_EQ((CGPoint{0, 0}), point);
}
