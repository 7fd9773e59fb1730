// RovedEngine.Texture2D made from script: its engine texture, image bytes loaded
// into it, refused sizes and the argument checks.

#include "Managed/Engine/Texture2D.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
namespace RE = RovedEngine;

ri2var::Array<uint8_t>* PngBytes(int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x40);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    EncodePNG(pixels.data(), width, height, width * 4, kTexFormatRGBA32, png);
    auto* bytes = ri2var::NewArray<uint8_t>(int32_t(png.size()));
    std::copy(png.begin(), png.end(), bytes->Data());
    return bytes;
}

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
    LogCapture m_Log;
};

TEST_F(TextureBindingsTest, ATextureMadeFromScriptTakesTheSizeOfTheImageLoadedIntoIt)
{
    auto* texture = ri2var::New<RE::Texture2D>(4, 2);
    ASSERT_TRUE(RE::Object::op_Implicit(texture));
    EXPECT_EQ(texture->get_width(), 4);
    EXPECT_EQ(texture->get_height(), 2);
    EXPECT_TRUE(texture->LoadImage(PngBytes(20, 10)));
    EXPECT_EQ(texture->get_width(), 20);
    EXPECT_EQ(texture->get_height(), 10);
    RE::Object::DestroyImmediate(texture);
    EXPECT_EQ(ManagedExceptionName([&] { texture->get_width(); }), "NullReferenceException");
}

TEST_F(TextureBindingsTest, RefusedSizesLeaveTheObjectUnboundAndMissingArgumentsRaise)
{
    auto* refused = ri2var::New<RE::Texture2D>(-1, 5);
    EXPECT_FALSE(RE::Object::op_Implicit(refused));
    EXPECT_EQ(m_Log.CountContaining("Failed to create texture because of invalid parameters."), 1u);

    auto* texture = ri2var::New<RE::Texture2D>(1, 1, RE::TextureFormat::RGB24, false);
    EXPECT_EQ(ManagedExceptionName([&] { texture->LoadImage(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(ManagedExceptionName([&] { RE::TextureCalls::Internal_GetWidth(nullptr); }), "ArgumentNullException");
    RE::Object::DestroyImmediate(texture);
}
} // namespace
