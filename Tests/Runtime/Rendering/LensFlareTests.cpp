// Lens flares: how a camera's brightness fades, what counts as seen, each camera's
// brightness per slot, and the element cells of the texture layouts.
#include "Runtime/Camera/HaloAndFlareRecords.h"
#include "Runtime/Rendering/LensFlares.h"

#include <gtest/gtest.h>

TEST(LensFlares, WithFadeSpeedThreeAFlareIsFullAfterAThirdAndGoneAfterTwoThirdsOfASecond)
{
    float brightness = 0.0f;
    for (int32_t step = 0; step < 10; ++step)
        brightness = FadeFlareBrightness(brightness, 1.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_NEAR(brightness, 1.0f, 1e-5f);
    brightness = FadeFlareBrightness(brightness, 1.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_EQ(brightness, 1.0f) << "never above 1";
    for (int32_t step = 0; step < 19; ++step)
        brightness = FadeFlareBrightness(brightness, 0.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_GT(brightness, 0.0f) << "fading out takes twice as long";
    brightness = FadeFlareBrightness(brightness, 0.0f, 3.0f, 1.0f / 30.0f);
    EXPECT_NEAR(brightness, 0.0f, 1e-5f);
}

TEST(LensFlares, OnlyFlaresInsideTheViewportAndBeforeTheFarPlaneAreSeen)
{
    EXPECT_TRUE(IsFlareInView(Vector3f{0.5f, 0.5f, 10.0f}, false, 100.0f));
    for (const Vector3f& border : {Vector3f{0.0f, 0.5f, 10.0f}, Vector3f{1.0f, 0.5f, 10.0f},
                                   Vector3f{0.5f, 0.0f, 10.0f}, Vector3f{0.5f, 1.0f, 10.0f}})
        EXPECT_FALSE(IsFlareInView(border, false, 100.0f)) << border.x << ", " << border.y;
    EXPECT_FALSE(IsFlareInView(Vector3f{0.5f, 0.5f, 200.0f}, false, 100.0f)) << "beyond the far plane";
    EXPECT_TRUE(IsFlareInView(Vector3f{0.5f, 0.5f, 200.0f}, true, 100.0f)) << "directional flares have no distance";
}

TEST(LensFlares, EveryCameraHasItsOwnBrightnessAndAReusedSlotStartsDark)
{
    FlareManager manager;
    const int32_t first = manager.AddFlare();
    manager.AddCamera(7);
    ASSERT_NE(manager.GetBrightness(7), nullptr);
    EXPECT_EQ(manager.GetBrightness(8), nullptr) << "a camera without a flare layer";
    EXPECT_EQ(manager.GetBrightness(7)[first], 0.0f) << "a camera added after the flare starts dark";
    manager.GetBrightness(7)[first] = 0.75f;
    manager.RemoveFlare(first);
    EXPECT_EQ(manager.AddFlare(), first) << "the slot is reused";
    EXPECT_EQ(manager.GetBrightness(7)[first], 0.0f);
    const int32_t second = manager.AddFlare();
    EXPECT_EQ(manager.GetBrightness(7)[second], 0.0f);
    manager.RemoveCamera(7);
    EXPECT_EQ(manager.GetBrightness(7), nullptr);
}

TEST(LensFlares, ElementCellsOfEachLayout)
{
    struct Case
    {
        int32_t layout, image;
        FlareUVRect expected;
    };
    const Case cases[] = {
        {0, 0, {0.0f, 1.0f, 0.0f, 0.5f}},    {0, 1, {0.0f, 0.5f, 0.5f, 0.75f}}, {0, 2, {0.5f, 1.0f, 0.5f, 0.75f}},
        {0, 3, {0.0f, 0.5f, 0.75f, 1.0f}},   {1, 2, {0.0f, 0.5f, 0.75f, 1.0f}}, {1, 4, {0.75f, 1.0f, 0.5f, 0.625f}},
        {3, 3, {0.5f, 1.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        const FlareUVRect r = FlareElementRect(c.layout, c.image, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.layout << "/" << c.image;
    }
}
