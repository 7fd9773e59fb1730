// The hit test of a screen point against an element's rectangle and the pixel
// snapping of points and rectangles on screen-space canvases.

#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class RectTransformUtilityTest : public CanvasTest
{
protected:
    // An element of the size with its pivot at its lower-left corner, placed at the
    // local position under the parent (anchored to its middle, so that resizing the
    // parent leaves it in place).
    UI::RectTransform& MakeElement(const char* name, Transform* parent, const Vector2f& position, const Vector2f& size)
    {
        UI::RectTransform& rect = R(MakeObject(name, parent, true));
        rect.SetAnchorMin(Vector2f{0.5f, 0.5f});
        rect.SetAnchorMax(Vector2f{0.5f, 0.5f});
        rect.SetPivot(Vector2f{0.0f, 0.0f});
        rect.SetSizeDelta(size);
        rect.SetLocalPosition(Vector3f{position.x, position.y, 0.0f});
        return rect;
    }
};
} // namespace

TEST_F(RectTransformUtilityTest, OverlayElementContainsItsBorderAndNothingOutside)
{
    // Without a parent the element's world space is screen pixels: x 100..300, y 100..200.
    UI::RectTransform& rect = MakeElement("Button", nullptr, Vector2f{100, 100}, Vector2f{200, 100});
    const struct
    {
        Vector2f point;
        bool inside;
    } cases[] = {
        {{150, 150}, true},   {{100, 150}, true},     {{300, 200}, true},   {{200, 100}, true},
        {{99.9f, 150}, false}, {{300.1f, 150}, false}, {{200, 200.1f}, false}, {{50, 50}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI::RectangleContainsScreenPoint(c.point, &rect, nullptr), c.inside) << c.point.x << ", " << c.point.y;
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(Vector2f{150, 150}, nullptr, nullptr));

    // Turned a quarter about z around its corner: x 0..100, y 100..300.
    rect.SetLocalRotation(Quaternionf{0.0f, 0.0f, 0.70710677f, 0.70710677f});
    EXPECT_TRUE(UI::RectangleContainsScreenPoint(Vector2f{50, 250}, &rect, nullptr));
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(Vector2f{150, 150}, &rect, nullptr));
}

TEST_F(RectTransformUtilityTest, WithACameraOnlyItsRayDecides)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetFieldOfView(60.0f);
    // Ten units in front of the camera, reaching over the screen's middle.
    UI::RectTransform& rect = MakeElement("Panel", nullptr, Vector2f{-2, -2}, Vector2f{4, 4});
    rect.SetLocalPosition(Vector3f{-2, -2, 10});
    EXPECT_TRUE(UI::RectangleContainsScreenPoint(Vector2f{500, 250}, &rect, &camera));
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(Vector2f{10, 10}, &rect, &camera));
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(Vector2f{500, 250}, &rect, nullptr))
        << "without the camera the world coordinates are compared with the point";

    // Edge-on: the turn of a third about (1, 1, 1), exact in floats, lays the
    // rectangle's x along world y and its y along world z, in the plane of the ray.
    rect.SetLocalPosition(Vector3f{0, -2, 5});
    rect.SetLocalRotation(Quaternionf{0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(Vector2f{500, 250}, &rect, &camera));

    // Behind the camera.
    rect.SetLocalRotation(Quaternionf{});
    rect.SetLocalPosition(Vector3f{-2, -2, -10});
    EXPECT_FALSE(UI::RectangleContainsScreenPoint(Vector2f{500, 250}, &rect, &camera));
}

TEST_F(RectTransformUtilityTest, PointsSnapToWholeUnitsAtScaleOneAndHalvesAtScaleTwo)
{
    // The overlay canvas of the 1000 x 500 screen: its rectangle starts at whole numbers.
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    UI::RectTransform& element = MakeElement("Text", &T(G(canvas)), Vector2f{0, 0}, Vector2f{10, 10});
    const struct
    {
        float scale;
        Vector2f point;
        Vector2f snapped;
    } cases[] = {
        {1.0f, {10.3f, 7.7f}, {10.0f, 8.0f}},
        {1.0f, {10.5f, -2.5f}, {11.0f, -2.0f}}, // halves go up
        {2.0f, {10.3f, 7.8f}, {10.5f, 8.0f}},
        {2.0f, {-0.2f, 0.26f}, {0.0f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        canvas.SetScaleFactor(c.scale);
        canvas.UpdateCanvasRectTransform(true);
        const Vector2f snapped = UI::PixelAdjustPoint(c.point, &element, &canvas);
        EXPECT_NEAR(snapped.x, c.snapped.x, 1e-4f) << c.scale << ": " << c.point.x;
        EXPECT_NEAR(snapped.y, c.snapped.y, 1e-4f) << c.scale << ": " << c.point.y;
    }

    // The rectangle's edges land on halves too.
    element.SetSizeDelta(Vector2f{10.3f, 4.1f});
    element.SetLocalPosition(Vector3f{0.2f, 0.2f, 0.0f});
    const Rectf snapped = UI::PixelAdjustRect(&element, &canvas);
    EXPECT_NEAR(snapped.x + 0.2f, 0.0f, 1e-4f);
    EXPECT_NEAR(snapped.y + 0.2f, 0.0f, 1e-4f);
    EXPECT_NEAR(snapped.width, 10.5f, 1e-4f);
    EXPECT_NEAR(snapped.height, 4.5f, 1e-4f);
}

TEST_F(RectTransformUtilityTest, WorldCanvasesAndMissingPartsLeaveEverythingUnchanged)
{
    UI::Canvas& world = MakeCanvas("World", UI::Canvas::kWorld);
    UI::RectTransform& element = MakeElement("Text", &T(G(world)), Vector2f{0.25f, 0}, Vector2f{10.3f, 4.1f});
    const Vector2f point{10.3f, 7.7f};
    for (UI::Canvas* canvas : {&world, static_cast<UI::Canvas*>(nullptr)})
    {
        EXPECT_EQ(UI::PixelAdjustPoint(point, &element, canvas).x, point.x);
        EXPECT_EQ(UI::PixelAdjustPoint(point, &element, canvas).y, point.y);
        const Rectf rect = UI::PixelAdjustRect(&element, canvas);
        EXPECT_EQ(rect.width, 10.3f);
        EXPECT_EQ(rect.height, 4.1f);
    }
    EXPECT_EQ(UI::PixelAdjustPoint(point, nullptr, &world).x, point.x);
    const Rectf none = UI::PixelAdjustRect(nullptr, &world);
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
}

TEST_F(RectTransformUtilityTest, ParentOffsetIsAddedBeforeSnappingAndKeptAfterwards)
{
    UI::Canvas& canvas = MakeCanvas("Canvas", UI::Canvas::kScreenOverlay);
    UI::RectTransform& parent = MakeElement("Panel", &T(G(canvas)), Vector2f{0.3f, 0.0f}, Vector2f{50, 50});
    UI::RectTransform& element = MakeElement("Text", &parent, Vector2f{0, 0}, Vector2f{10, 10});

    // 10.2 less the parent's residual 0.3 is 9.9; at 10.2 in canvas space it snaps to
    // 10, which is 9.7 in the element's space.
    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f{10.2f, 0.0f}, &element, &canvas);
    EXPECT_NEAR(snapped.x, 9.7f, 1e-4f);
    EXPECT_NEAR(snapped.y, 0.0f, 1e-4f);
}
