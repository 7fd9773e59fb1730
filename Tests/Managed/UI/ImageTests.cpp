// Images: simple, sliced, tiled and filled meshes down to their vertices, the
// property rules, native size and the alpha hit test.

#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/UI/Graphics/Image.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Meshes/Sprite.h"
#include "Tests/Managed/UI/UITestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;

namespace
{
class UIImageTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::Sprite) == nullptr)
            Sprite::RegisterClass();
        m_Canvas = &MakeCanvasObject("Canvas");
        m_Helper = ri2var::New<VertexHelper>();
    }
    // A sprite of the whole texture with the border (left, bottom, right, top).
    static RE::Sprite* MakeSprite(int32_t width, int32_t height, RE::Vector4 border, float pixelsPerUnit = 100)
    {
        auto* texture = ri2var::New<RE::Texture2D>(width, height);
        RE::Rect rect{0, 0, float(width), float(height)};
        RE::Vector2 pivot{0.5f, 0.5f};
        return RE::Sprite::INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, 0, 0, &border);
    }
    Image* MakeImage(float width, float height, RE::Sprite* sprite, Image::Type type)
    {
        auto* image = Add<Image>(MakeRectObject("Image", *m_Canvas, 0, 0, width, height));
        image->set_sprite(sprite);
        image->set_type(type);
        return image;
    }
    VertexHelper* Populate(Image* image)
    {
        image->OnPopulateMesh(m_Helper);
        return m_Helper;
    }
    RE::Vector3 Position(int32_t i) { return m_Helper->m_Positions->get_Item(i); }
    RE::Vector2 Uv(int32_t i) { return m_Helper->m_Uv0S->get_Item(i); }

    GameObject* m_Canvas = nullptr;
    VertexHelper* m_Helper = nullptr;
};

TEST_F(UIImageTest, SlicedBordersShrinkToANarrowRectAndTheCentreCanBeLeftOut)
{
    // Borders of 8 px at 100 px per unit and a canvas reference of 100: 8 units each.
    Image* image = MakeImage(10, 40, MakeSprite(32, 32, RE::Vector4{8, 8, 8, 8}), Image::Type::Sliced);
    Populate(image);
    ASSERT_EQ(m_Helper->get_currentVertCount(), 36);
    // Left and right borders together are 16 wide in a 10-wide rect: each is 10 * 8 / 16.
    EXPECT_FLOAT_EQ(Position(2).x, 5); // upper-right of the first (lower-left) cell
    EXPECT_FLOAT_EQ(Position(2).y, 8); // the height is wide enough: borders unscaled

    image->set_fillCenter(false);
    Populate(image);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 32);
}

TEST_F(UIImageTest, TiledRowsCutTheirLastTileWithAnInterpolatedUV)
{
    // No border: one tile is the sprite, 32 px = 0.32 units... use 1 px per unit for whole units.
    Image* image = MakeImage(50, 32, MakeSprite(32, 32, RE::Vector4{0, 0, 0, 0}, 100), Image::Type::Tiled);
    image->get_canvas()->set_referencePixelsPerUnit(100);
    Populate(image);
    // The tile is 32 wide in a 50-wide rect: two tiles, the second cut at 50.
    ASSERT_EQ(m_Helper->get_currentVertCount(), 8);
    EXPECT_FLOAT_EQ(Position(6).x, 50);
    EXPECT_NEAR(Uv(6).x, 18.0f / 32.0f, 1e-6);

    image->set_fillCenter(false);
    Populate(image);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 0); // no border and no centre
}

TEST_F(UIImageTest, ATinyTileStopsBelowTheVertexLimitAndWarnsOnce)
{
    // Tiles of a millionth of a unit: the centre, or without it the border strips, would
    // never end; the corners still come after the cut.
    for (bool fillCenter : {true, false})
    {
        Image* image = MakeImage(100000, 100000, MakeSprite(4, 4, RE::Vector4{1, 1, 1, 1}, 1000000),
                                 Image::Type::Tiled);
        image->set_fillCenter(fillCenter);
        LogCapture log;
        Populate(image);
        Populate(image);
        EXPECT_LT(m_Helper->get_currentVertCount(), VertexHelper::kVertexLimit) << "centre " << fillCenter;
        EXPECT_EQ(log.CountContaining("too small"), 1u);
    }
}

TEST_F(UIImageTest, PropertyRulesAndNativeSize)
{
    Image* image = MakeImage(10, 10, MakeSprite(200, 100, RE::Vector4{0, 0, 0, 0}), Image::Type::Simple);
    image->set_fillAmount(1.7f);
    EXPECT_EQ(image->get_fillAmount(), 1);
    image->set_fillAmount(-0.2f);
    EXPECT_EQ(image->get_fillAmount(), 0);

    image->set_fillMethod(Image::FillMethod::Radial90);
    image->set_fillOrigin(2);
    image->set_fillMethod(Image::FillMethod::Radial90);
    EXPECT_EQ(image->get_fillOrigin(), 2) << "the same method keeps the origin";
    image->set_fillMethod(Image::FillMethod::Horizontal);
    EXPECT_EQ(image->get_fillOrigin(), 0);

    image->SetNativeSize();
    RE::RectTransform* rect = image->get_rectTransform();
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 200);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 100);
    EXPECT_TRUE(RE::Vector2::op_Equality(rect->get_anchorMax(), rect->get_anchorMin()));
}

TEST_F(UIImageTest, LinearFillsCutPositionsAndTextureSpan)
{
    Image* image = MakeImage(100, 50, MakeSprite(64, 64, RE::Vector4{0, 0, 0, 0}), Image::Type::Filled);
    image->set_fillMethod(Image::FillMethod::Horizontal);
    image->set_fillOrigin(1);
    image->set_fillAmount(0.25f);
    Populate(image);
    ASSERT_EQ(m_Helper->get_currentVertCount(), 4);
    EXPECT_FLOAT_EQ(Position(0).x, 75);
    EXPECT_FLOAT_EQ(Position(2).x, 100);
    EXPECT_FLOAT_EQ(Uv(0).x, 0.75f);
    EXPECT_FLOAT_EQ(Uv(2).x, 1);

    image->set_fillAmount(0.0009f);
    Populate(image);
    EXPECT_EQ(m_Helper->get_currentVertCount(), 0);
}

TEST_F(UIImageTest, RadialFillsCutAroundTheirOrigin)
{
    Image* image = MakeImage(100, 100, MakeSprite(64, 64, RE::Vector4{0, 0, 0, 0}), Image::Type::Filled);
    image->set_fillMethod(Image::FillMethod::Radial90);
    image->set_fillAmount(0.5f);
    Populate(image);
    ASSERT_EQ(m_Helper->get_currentVertCount(), 4);
    // Corner 3 moves onto corner 2: the triangle 0, 1, 2 remains.
    EXPECT_FLOAT_EQ(Position(3).x, Position(2).x);
    EXPECT_FLOAT_EQ(Position(3).y, Position(2).y);
    EXPECT_FLOAT_EQ(Uv(3).y, Uv(2).y);

    struct Case
    {
        Image::FillMethod method;
        float amount;
        int32_t origin;
        int32_t vertices;
        bool raises = false;
        bool clockwise = true;
    };
    const Case cases[] = {
        {Image::FillMethod::Radial360, 0.25f, 0, 4}, // one quadrant in full, the others empty
        {Image::FillMethod::Radial360, 1, 0, 4},     // amount 1: the whole quad once
        {Image::FillMethod::Radial180, 1, 0, 4},
        {Image::FillMethod(7), 0.5f, 0, 0}, // unknown method below 1: nothing
        {Image::FillMethod(7), 1, 0, 4},
        // Origins outside 0-3: a corner index outside the four raises; the
        // remainders keep the dividend's sign.
        {Image::FillMethod::Radial90, 0.5f, 6, 0, true},
        {Image::FillMethod::Radial90, 0.5f, -1, 0, true},
        {Image::FillMethod::Radial90, 0.0005f, 6, 0}, // too little to cut: no corner is read
        {Image::FillMethod::Radial180, 0.3f, -4, 0, true},
        {Image::FillMethod::Radial180, 0.5f, -4, 4}, // the first half whole, the second empty: no corner read
        {Image::FillMethod::Radial180, 0.9998f, -5, 4, true, false}, // the first half went in
        {Image::FillMethod::Radial180, 0.5f, -3, 4},
        {Image::FillMethod::Radial180, 0.5f, 5, 4},
        {Image::FillMethod::Radial360, 0.6f, 9, 12}, // as origin 1
        {Image::FillMethod::Radial360, 0.6f, 3, 12},
        {Image::FillMethod::Radial360, 0.6f, -1, 16}, // not as origin 3
    };
    for (const Case& c : cases)
    {
        image->set_fillMethod(c.method);
        image->set_fillAmount(c.amount);
        image->set_fillOrigin(c.origin);
        image->set_fillClockwise(c.clockwise);
        const std::string error = ManagedExceptionOf([&] { Populate(image); });
        EXPECT_EQ(error.rfind("System.IndexOutOfRangeException", 0) == 0, c.raises) << error;
        EXPECT_EQ(m_Helper->get_currentVertCount(), c.vertices)
            << "method " << int(c.method) << " amount " << c.amount << " origin " << c.origin;
    }
    EXPECT_EQ(image->get_fillOrigin(), -1) << "the setter stores the origin unchanged";
}

TEST_F(UIImageTest, AlphaHitTestThresholdsAndUnreadableTextures)
{
    Image* image = MakeImage(64, 64, MakeSprite(64, 64, RE::Vector4{0, 0, 0, 0}), Image::Type::Simple);
    const RE::Vector2 inside{10, 10};
    image->set_alphaHitTestMinimumThreshold(0);
    EXPECT_TRUE(image->IsRaycastLocationValid(inside, nullptr));
    image->set_alphaHitTestMinimumThreshold(1.01f);
    EXPECT_FALSE(image->IsRaycastLocationValid(inside, nullptr));

    image->set_alphaHitTestMinimumThreshold(0.5f);
    LogCapture log;
    RE::Texture2D* texture = image->get_sprite()->get_texture();
    texture->Apply(false, true); // drops the pixels scripts could read
    EXPECT_TRUE(image->IsRaycastLocationValid(inside, nullptr));
    EXPECT_TRUE(log.Contains("not readable")) << "the unreadable texture is reported";
}
} // namespace
