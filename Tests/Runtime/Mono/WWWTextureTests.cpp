// A download read as a texture through RovedEngine.WWW: the body decoded into a
// new engine texture, readable by scripts unless asked otherwise.

#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/WebRequest/WWW.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace
{
namespace RE = RovedEngine;

class WWWTextureTest : public ScriptTest
{
protected:
    // A 3×2 PNG whose first pixel (bottom left) is red 200 on the file's URL.
    std::string WritePicture()
    {
        std::vector<uint8_t> pixels(3 * 2 * 4, 0);
        pixels[0] = 200;
        pixels[3] = 255;
        dynamic_array<uint8_t> png(kMemTempAlloc);
        EXPECT_TRUE(EncodePNG(pixels.data(), 3, 2, 3 * 4, kTexFormatRGBA32, png));
        const std::string path = m_Folder.Path() + "/picture.png";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        return "file://" + path;
    }
    static void WaitUntilDone(RE::WWW* download)
    {
        for (int i = 0; i < 10000 && !download->get_isDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(download->get_isDone());
    }
    static Texture2D& Native(RE::Texture2D* texture)
    {
        return *static_cast<Texture2D*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(texture)));
    }

    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(WWWTextureTest, TheBodyIsDecodedIntoANewTextureOnEveryRead)
{
    const std::string url = WritePicture();
    auto* download = ri2var::New<RE::WWW>(ri2var::StringNew(url.c_str()));
    WaitUntilDone(download);
    ASSERT_EQ(download->get_error(), nullptr);

    RE::Texture2D* readable = download->get_texture();
    RE::Texture2D* sealed = download->GetTexture(true);
    ASSERT_NE(readable, nullptr);
    ASSERT_NE(sealed, nullptr);
    EXPECT_NE(&Native(readable), &Native(sealed));
    EXPECT_EQ(readable->get_width(), 3);
    EXPECT_EQ(readable->get_height(), 2);
    EXPECT_TRUE(Native(readable).IsReadable());
    EXPECT_TRUE(Native(readable).GetReadAllowed()) << "a local file may be read back";
    ColorRGBA8 colors[6] = {};
    ASSERT_TRUE(Native(readable).GetPixels32(0, colors, 6));
    EXPECT_EQ(colors[0].r, 200);
    EXPECT_EQ(colors[1].r, 0);
    EXPECT_FALSE(Native(sealed).IsReadable());
    download->Dispose();
}

TEST_F(WWWTextureTest, BytesThatAreNoImageGiveThePlaceholder)
{
    const std::string path = m_Folder.Path() + "/notes.txt";
    std::ofstream(path) << "not a picture";
    auto* download = ri2var::New<RE::WWW>(ri2var::StringNew(("file://" + path).c_str()));
    WaitUntilDone(download);
    RE::Texture2D* placeholder = download->get_texture();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->get_width(), 8);
    EXPECT_EQ(placeholder->get_height(), 8);
    download->Dispose();
}
