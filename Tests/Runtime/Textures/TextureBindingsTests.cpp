// RovedEngine.Texture2D made from script: its engine texture, image bytes loaded
// into it, refused sizes and the argument checks.

#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace
{
namespace RE = RovedEngine;

// Encodes a picture whose bytes are all 0x40 as PNG and returns it as a script byte array. The
// encoder writes into a temporary buffer that is gone on return, so the bytes are copied into the
// array. Rows are tightly packed, width * 4 bytes each.
ri2var::Array<uint8_t>* PngBytes(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x40);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    EncodePNG(pixels.data(), width, height, width * 4, kTexFormatRGBA32, png);
    auto* bytes = ri2var::NewArray<uint8_t>(int32_t(png.size()));
    std::copy(png.begin(), png.end(), bytes->Data());
    return bytes;
}

// Runs the action and gives the bare class name of the script exception it raised, without a
// namespace, or "" when none came. Only the script exception wrapper is caught; any other C++
// exception passes through to the test framework.
std::string ManagedExceptionName(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        return ri2var::ObjectGetClass(reinterpret_cast<const System::Object*>(wrapper.GetException()))->name;
    }
    return "";
}

class TextureBindingsTest : public ScriptTest
{
protected:
    // Collects log messages, so that a test can count a complaint that raises no exception.
    LogCapture m_Log;
};

TEST_F(TextureBindingsTest, ATextureMadeFromScriptTakesTheSizeOfTheImageLoadedIntoIt)
{
    auto* texture = ri2var::New<RE::Texture2D>(4, 2);
    // The implicit bool conversion is true only while an engine texture stands behind the script
    // object, so a failed constructor ends the test here.
    ASSERT_TRUE(RE::Object::op_Implicit(texture));
    EXPECT_EQ(texture->get_width(), 4);
    EXPECT_EQ(texture->get_height(), 2);
    EXPECT_TRUE(texture->LoadImage(PngBytes(20, 10)));
    EXPECT_EQ(texture->get_width(), 20);
    EXPECT_EQ(texture->get_height(), 10);
    RE::Object::DestroyImmediate(texture);
    // The script object outlives its engine texture: the pointer is still usable, but a getter on
    // it now raises.
    EXPECT_EQ(ManagedExceptionName([&] { texture->get_width(); }), "NullReferenceException");
}

TEST_F(TextureBindingsTest, RefusedSizesLeaveTheObjectUnboundAndMissingArgumentsRaise)
{
    EXPECT_EQ(ManagedExceptionName([&] { ri2var::New<RE::Texture2D>(-1, 5); }), "RovedException");

    // A valid 1 × 1 texture, so that the null array is the only thing LoadImage can object to.
    auto* texture = ri2var::New<RE::Texture2D>(1, 1, RE::TextureFormat::RGB24, false);
    EXPECT_EQ(ManagedExceptionName([&] { texture->LoadImage(nullptr); }), "ArgumentNullException");
    // Calls the binding directly with a null object; this raises ArgumentNullException, whereas
    // the getter of a destroyed texture raises NullReferenceException.
    EXPECT_EQ(ManagedExceptionName([&] { RE::TextureCalls::Internal_GetWidth(nullptr); }), "ArgumentNullException");
    RE::Object::DestroyImmediate(texture);
}

TEST_F(TextureBindingsTest, WholeLevelSetPixelsDerivesItsBlockFromTheShiftedSize)
{
    // The block is observable through the array-size check: a shorter array than
    // the block raises ArgumentException.
    struct Case
    {
        int32_t level;
        int32_t blockPixels;
    };
    // For the 16 × 4 texture, level 3 gives 16 >> 3 = 2 by 4 >> 3 = 0, raised to 1. Level 5 shifts
    // both sides to 0, so the block is 1 × 1. Level 32 expects the full 16 × 4 again, as a shift
    // count taken modulo 32 gives. Levels 5 and 32 lie past the mip chain and still raise nothing
    // when the array is long enough.
    const Case cases[] = {{3, 2 * 1}, {5, 1 * 1}, {32, 16 * 4}};
    auto* texture = ri2var::New<RE::Texture2D>(16, 4);
    for (const Case& c : cases)
    {
        EXPECT_EQ(ManagedExceptionName([&] { texture->SetPixels(ri2var::NewArray<RE::Color>(c.blockPixels), c.level); }),
                  "")
            << "level " << c.level;
        // A one-pixel block is left out, since one colour fewer would be an empty array.
        if (c.blockPixels > 1)
            EXPECT_EQ(ManagedExceptionName(
                          [&] { texture->SetPixels(ri2var::NewArray<RE::Color>(c.blockPixels - 1), c.level); }),
                      "ArgumentException")
                << "level " << c.level;
    }
    RE::Object::DestroyImmediate(texture);
}

// A block lands where it is placed and leaves the rest; a shorter array than
// the block raises.
TEST_F(TextureBindingsTest, ABlockOfPixelsIsSetAtItsPlace)
{
    auto* texture = ri2var::New<RE::Texture2D>(4, 4);
    auto* black = ri2var::NewArray<RE::Color>(16);
    for (RE::Color& color : std::span(black->Data(), black->Length()))
        color = RE::Color{0.0f, 0.0f, 0.0f, 1.0f};
    texture->SetPixels(black);
    auto* white = ri2var::NewArray<RE::Color>(4);
    for (RE::Color& color : std::span(white->Data(), white->Length()))
        color = RE::Color{1.0f, 1.0f, 1.0f, 1.0f};
    // Places a 2 × 2 block with its first pixel at x 2, y 1, so it covers columns 2 and 3 of rows
    // 1 and 2.
    texture->SetPixels(2, 1, 2, 2, white, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // No upper bound on x is needed, because the block reaches the right edge of the
            // 4-pixel row.
            const bool inBlock = x >= 2 && y >= 1 && y <= 2;
            // Sampling at x / 4 is expected to hit pixel x exactly, without blending: 3 / 4 gives
            // column 3. A half-pixel shift in the sampler would give values between 0 and 1 at the
            // block's border.
            EXPECT_FLOAT_EQ(texture->GetPixelBilinear(float(x) / 4.0f, float(y) / 4.0f).r,
                            inBlock ? 1.0f : 0.0f)
                << x << ", " << y;
        }
    // The 2 × 3 block needs 6 colours and the array holds 4.
    EXPECT_EQ(ManagedExceptionName([&] { texture->SetPixels(0, 0, 2, 3, white, 0); }), "ArgumentException");
    RE::Object::DestroyImmediate(texture);
}

TEST_F(TextureBindingsTest, SizeIsReadOnlyAndFormatDefaultsToFourBytesPerPixel)
{
    auto* texture = ri2var::New<RE::Texture2D>(8, 2);
    // The setters exist but raise the plain Exception class, and the size read afterwards is
    // unchanged.
    EXPECT_EQ(ManagedExceptionName([&] { texture->set_width(3); }), "Exception");
    EXPECT_EQ(ManagedExceptionName([&] { texture->set_height(3); }), "Exception");
    EXPECT_EQ(texture->get_width(), 8);
    EXPECT_EQ(texture->get_height(), 2);
    texture->set_wrapMode(RE::TextureWrapMode::Clamp);
    EXPECT_EQ(texture->get_wrapMode(), RE::TextureWrapMode::Clamp);
    EXPECT_FLOAT_EQ(texture->get_texelSize().x, 1.0f / 8.0f);
    // The two-argument constructor makes a full mip chain: 8 × 2, 4 × 1, 2 × 1 and 1 × 1.
    EXPECT_EQ(texture->get_mipmapCount(), 4);
    RE::Object::DestroyImmediate(texture);

    // An engine texture without storage keeps the format -1, which reads as 5.
    auto* bare = static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject,
                                                                 kCreateObjectDefault));
    bare->ResetToDefaults();
    // This texture starts on the engine side, so its script object is made on request, and the
    // engine object is deleted directly at the end.
    auto* wrapper = reinterpret_cast<RE::Texture2D*>(GetOrCreateScriptingWrapper(bare));
    EXPECT_EQ(wrapper->get_format(), RE::TextureFormat::ARGB32);
    DeleteObject(bare);
}

// Four-byte colours go into a texture without alpha and come back with alpha
// 255, row 0 first; a mip level has its own size, a level the texture lacks
// gives none, and a count that is not the level's changes nothing.
TEST_F(TextureBindingsTest, Pixels32ComeBackAsTheyWereSetLevelByLevel)
{
    auto* texture = ri2var::New<RE::Texture2D>(4, 2, RE::TextureFormat::RGB24, true);
    auto* colors = ri2var::NewArray<RE::Color32>(8);
    // The largest red is 7 * 30 = 210, so no value wraps, and each pixel differs from its
    // neighbours. The alpha i is there to be lost.
    for (int32_t i = 0; i < 8; ++i)
        colors->Data()[i] = RE::Color32{uint8_t(i * 30), uint8_t(255 - i), 7, uint8_t(i)};
    texture->SetPixels32(colors);
    ri2var::Array<RE::Color32>* back = texture->GetPixels32();
    ASSERT_EQ(back->Length(), 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(back->Data()[i].r, i * 30) << i;
        EXPECT_EQ(back->Data()[i].g, 255 - i) << i;
        EXPECT_EQ(back->Data()[i].b, 7) << i;
        EXPECT_EQ(back->Data()[i].a, 255) << i;
    }
    EXPECT_EQ(texture->GetPixels32(1)->Length(), 2);
    // The chain of a 4 × 2 texture ends at level 2, so level 5 yields an empty array, not null,
    // and logs a single message.
    EXPECT_EQ(texture->GetPixels32(5)->Length(), 0);
    EXPECT_EQ(m_Log.CountContaining("Invalid mip level"), 1u);

    // Three colours do not match the eight of level 0; pixel 1 keeping its red of 30 shows that
    // not even a part was written.
    texture->SetPixels32(ri2var::NewArray<RE::Color32>(3));
    EXPECT_EQ(texture->GetPixels32()->Data()[1].r, 30);
    EXPECT_EQ(ManagedExceptionName([&] { texture->SetPixels32(nullptr); }), "ArgumentNullException");
    RE::Object::DestroyImmediate(texture);
}

TEST_F(TextureBindingsTest, PixelCallsNeedAReadableTextureAndPngBytesComeBack)
{
    auto* texture = ri2var::New<RE::Texture2D>(1, 1);
    ri2var::Array<uint8_t>* png = texture->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is checked first, so that the comparison below cannot read past the array.
    ASSERT_GE(png->Length(), 8);
    EXPECT_TRUE(std::equal(signature, signature + 8, png->Data()));

    // The second argument gives up the readable pixels, after which each call in the list raises,
    // a second Apply included.
    texture->Apply(false, true);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { texture->EncodeToPNG(); },
             [&] { texture->SetPixels(ri2var::NewArray<RE::Color>(1)); },
             [&] { texture->Apply(); },
             [&] { texture->GetPixelBilinear(0.5f, 0.5f); },
             [&] { texture->GetPixels32(); },
             [&] { texture->SetPixels32(ri2var::NewArray<RE::Color32>(1)); },
         })
        EXPECT_EQ(ManagedExceptionName(call), "RovedException");
    RE::Object::DestroyImmediate(texture);
    // Without an engine texture EncodeToPNG returns null, unlike get_width, which raises.
    EXPECT_EQ(texture->EncodeToPNG(), nullptr);
}
} // namespace
