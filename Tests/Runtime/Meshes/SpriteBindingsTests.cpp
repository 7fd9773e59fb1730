// RovedEngine.Sprite and RovedEngine.Sprites.DataUtility over the engine's
// sprites: creation from script with its checks, the geometry getters and the
// rectangles for sliced images.

#include "Managed/Engine/Sprites/Sprite.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Sprite.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace RE = RovedEngine;

// Runs script-side sprite calls against a RecordingGfxDevice instead of whatever device was
// current. The device is a member of the fixture, so it must be uninstalled before the fixture is
// destroyed.
class SpriteBindingsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // The class registry outlives a single test, so the class is registered only when an
        // earlier test or fixture has not done so already.
        if (Object::GetRTTIByClassID(ClassID::Sprite) == nullptr)
            Sprite::RegisterClass();
        m_Previous = FindGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. Leaving m_Device installed would keep a pointer to a
        // destroyed object as the current device once the test ends.
        SetGfxDevice(m_Previous);
        ScriptTest::TearDown();
    }

    // Goes through the short script overload with a centred pivot and 100 pixels per unit, which
    // the expected bounds in the tests are worked out from.
    RE::Sprite* Create(RE::Texture2D* texture, RE::Rect rect)
    {
        return RE::Sprite::Create(texture, rect, RE::Vector2{0.5f, 0.5f}, 100.0f);
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

// Two kinds of bad input are told apart: a null or destroyed texture gives a null sprite without
// an exception, while a rectangle that leaves the texture throws an ArgumentException.
TEST_F(SpriteBindingsTest, CreateChecksTheTextureAndTheRectangle)
{
    EXPECT_EQ(Create(nullptr, RE::Rect{0, 0, 64, 64}), nullptr);
    auto* texture = ri2var::New<RE::Texture2D>(64, 64);
    EXPECT_EQ(ManagedExceptionOf([&] { Create(texture, RE::Rect{0, 0, 65, 64}); }),
              "System.ArgumentException: Could not create sprite (0.000000, 0.000000, 65.000000, 64.000000) from a "
              "64x64 texture.");
    // The size fits, but the right edge is at 1 + 64 = 65. Searching backwards from position 0
    // makes rfind a prefix test, so the rest of the message is not compared.
    EXPECT_EQ(ManagedExceptionOf([&] { Create(texture, RE::Rect{1, 0, 64, 64}); }).rfind("System.ArgumentException", 0),
              0u);

    RE::Sprite* sprite = Create(texture, RE::Rect{0, 0, 64, 64});
    ASSERT_TRUE(RE::Object::op_Implicit(sprite));
    const RE::Vector4 border = sprite->get_border();
    EXPECT_EQ(border.x + border.y + border.z + border.w, 0.0f);
    EXPECT_EQ(sprite->get_texture(), texture);
    EXPECT_EQ(sprite->get_associatedAlphaSplitTexture(), nullptr);
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 100.0f);
    const RE::Bounds bounds = sprite->get_bounds();
    // Half of 64 pixels at 100 pixels per unit is 0.32. The depth extent of 0.1 does not come from
    // the rectangle.
    EXPECT_FLOAT_EQ(bounds.extents.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.extents.z, 0.1f);
    // Script-made sprites ask for the tight mesh type.
    auto* native = static_cast<Sprite*>(sprite->GetNativePtr());
    EXPECT_NE(native->GetRenderData().settingsRaw & kSpriteMeshTypeTight, 0u);

    RE::Object::DestroyImmediate(texture);
    // The managed texture object still exists here, but its native side is gone. An 8 x 8
    // rectangle would have fitted, so the null result comes from the destroyed texture.
    EXPECT_EQ(Create(texture, RE::Rect{0, 0, 8, 8}), nullptr);
    RE::Object::DestroyImmediate(sprite);
    // The managed wrapper outlives its native sprite in the same way, and a getter called on it
    // must throw rather than read freed memory.
    EXPECT_EQ(ManagedExceptionOf([&] { sprite->get_rect(); }).rfind("System.NullReferenceException", 0), 0u);
}

// The getter depends on two flags together: an unpacked sprite answers, a packed one answers only
// when its packing mode is rectangle. The flags are written straight into the native render data,
// so no atlas has to be built.
TEST_F(SpriteBindingsTest, TextureRectIsRefusedForTightPackedSprites)
{
    auto* texture = ri2var::New<RE::Texture2D>(32, 32);
    RE::Sprite* sprite = Create(texture, RE::Rect{4, 4, 16, 8});
    const RE::Rect rect = sprite->get_textureRect();
    EXPECT_EQ(rect.width, 16.0f);
    auto* native = static_cast<Sprite*>(sprite->GetNativePtr());
    native->GetRenderData().settingsRaw |= kSpritePacked;
    EXPECT_EQ(ManagedExceptionOf([&] { sprite->get_textureRect(); }),
              "RovedEngine.RovedException: Sprite is not rectangle-packed. TextureRect is invalid.");
    native->GetRenderData().settingsRaw |= kSpritePackingModeRectangle;
    EXPECT_EQ(sprite->get_textureRect().height, 8.0f);
    RE::Object::DestroyImmediate(sprite);
    RE::Object::DestroyImmediate(texture);
}

TEST_F(SpriteBindingsTest, DataUtilityAnswersForSlicedImages)
{
    auto* texture = ri2var::New<RE::Texture2D>(128, 64);
    RE::Rect rect{10, 20, 30, 40};
    RE::Vector2 pivot{0.5f, 0.5f};
    RE::Vector4 border{2, 3, 4, 5};
    // The entry point behind the script overloads is called directly, because it takes a border.
    // Structs are passed by address, so they need to be named locals.
    RE::Sprite* sprite = RE::Sprite::INTERNAL_CALL_Create(texture, &rect, &pivot, 100, 0, 0, &border);
    const RE::Vector4 outer = RE::Sprites::DataUtility::GetOuterUV(sprite);
    // Outer coordinates are the rectangle's edges divided by the texture size: the left edge is 10
    // / 128, and the top is (20 + 40) / 64.
    EXPECT_FLOAT_EQ(outer.x, 10.0f / 128);
    EXPECT_FLOAT_EQ(outer.w, 60.0f / 64);
    const RE::Vector4 inner = RE::Sprites::DataUtility::GetInnerUV(sprite);
    // The inner rectangle is moved in by the border: the right edge is 10 + 30 - 4 = 36 pixels,
    // divided by the width of 128.
    EXPECT_FLOAT_EQ(inner.z, 36.0f / 128);
    const RE::Vector4 padding = RE::Sprites::DataUtility::GetPadding(sprite);
    EXPECT_EQ(padding.x + padding.y + padding.z + padding.w, 0.0f);
    const RE::Vector2 minSize = RE::Sprites::DataUtility::GetMinSize(sprite);
    // The smallest size at which the borders still fit is left plus right, 2 + 4 = 6, by bottom
    // plus top, 3 + 5 = 8.
    EXPECT_EQ(minSize.x, 6.0f);
    EXPECT_EQ(minSize.y, 8.0f);
    const std::string missing = ManagedExceptionOf([] { RE::Sprites::DataUtility::GetMinSize(nullptr); });
    EXPECT_EQ(missing.rfind("System.ArgumentNullException", 0), 0u);
    // The parameter name is searched for separately, because the text between it and the exception
    // type is not fixed by this test.
    EXPECT_NE(missing.find("Parameter name: sprite"), std::string::npos);
    EXPECT_EQ(RE::SortingLayer::GetLayerValueFromID(0), 0);
    RE::Object::DestroyImmediate(sprite);
    RE::Object::DestroyImmediate(texture);
}
} // namespace
