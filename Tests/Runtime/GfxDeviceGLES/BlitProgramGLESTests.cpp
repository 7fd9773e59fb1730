/*
 * Draws with the copy program on a real GL context and checks the pixels it leaves, as well as the
 * viewport and scissor state around it. The fixture layers a DeviceStateGLES cache over the GL
 * table, and its helpers make render targets, enter textures in the ID map and read single pixels
 * back. A test clears a source texture to a known colour, registers it, makes a destination, blits
 * and samples a few points. Raw GL calls bypass the cache, so the cache has to be reset after them
 * and before it is used again.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BlitProgramGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

// The built-in copy program on Mesa's software rasteriser, without a window.
namespace
{
class BlitProgramGLESTest : public MesaGLTableTest
{
protected:
    void SetUp() override
    {
        MesaGLTableTest::SetUp();
        if (!Ready())
            return;
        // The cache is built from *gl, so it can exist only once Ready() has confirmed a context.
        state.emplace(*gl);
        state->ResetToDefaults();
        state->InitSpecialStates();
    }
    void TearDown() override
    {
        // The cache was built on the base fixture's GL table, so it goes before the base teardown
        // runs.
        state.reset();
        MesaGLTableTest::TearDown();
    }

    // An RGBA8 texture of the size with a framebuffer drawing into it.
    uint32_t MakeTarget(int32_t width, int32_t height, uint32_t& texture)
    {
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        // A null pointer allocates storage with undefined contents, so a test must clear the
        // target before it reads pixels from it.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and would not sample as its contents.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const uint32_t framebuffer = gl->CreateFramebuffer();
        gl->BindFramebuffer(0, framebuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        state->ResetToDefaults(); // the test bound behind the caches' back
        return framebuffer;
    }
    TextureID Register(uint32_t glTexture)
    {
        // The counter is raised before use, so the first texture gets ID 101, the next 102.
        TextureRecordGLES* record = FindOrCreateTextureRecordGLES(textures, TextureID{++lastID});
        record->glName = glTexture;
        return TextureID{lastID};
    }
    std::array<uint8_t, 4> PixelAt(int32_t x, int32_t y)
    {
        std::array<uint8_t, 4> pixel{};
        // glReadPixels reads from the read binding, so the framebuffer being drawn into is bound
        // there first. The pixel therefore comes from the current draw target.
        gl->BindFramebuffer(1, gl->GetFramebufferBinding(0));
        gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    ConsoleCapture console;
    std::optional<DeviceStateGLES> state;
    TextureIdMap textures;
    uint32_t lastID = 100;
};

// Allows one step of difference per channel, because converting between floats and 8-bit values
// may round either way.
void ExpectNear(const std::array<uint8_t, 4>& pixel, std::array<int, 4> expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int(pixel[i]) - expected[i]), 1) << "channel " << i;
}
} // namespace

TEST_F(BlitProgramGLESTest, EveryVariantBuildsForTheContextLevel)
{
    struct Case
    {
        int32_t alphaMode;
        bool srgb;
    };
    for (Case c : {Case{0, false}, Case{1, false}, Case{0, true}, Case{1, true}})
    {
        BlitProgramGLES program;
        EXPECT_TRUE(program.Create(*gl, *state, c.alphaMode, c.srgb)) << c.alphaMode << " " << c.srgb;
        program.Destroy(*gl);
        EXPECT_FALSE(program.IsCreated());
    }
    // A variant that returns true but logs a failure on the way is caught here.
    EXPECT_EQ(console.Text().find("failed"), std::string::npos) << console.Text();
}

TEST_F(BlitProgramGLESTest, ES2TextHasNoVersionLineAndWritesFragColor)
{
    const std::string text = BlitProgramGLES::FragmentSource(kGfxLevelES2, 0, false);
    // A search from the end limited to position 0 can match only at the start, so a result of 0
    // means the text begins with this.
    EXPECT_EQ(text.rfind("\n#define ATTRIBUTE_IN attribute", 0), 0u);
    EXPECT_NE(text.find("#define FRAG_COLOR gl_FragColor"), std::string::npos);
    EXPECT_EQ(BlitProgramGLES::VertexSource(kGfxLevelES3).rfind("#version 300 es\n", 0), 0u);
}

TEST_F(BlitProgramGLESTest, CopiesAClearedTextureAndKeepsViewportAndScissor)
{
    uint32_t sourceTexture = 0, destinationTexture = 0;
    const uint32_t sourceFramebuffer = MakeTarget(16, 16, sourceTexture);
    gl->BindFramebuffer(0, sourceFramebuffer);
    // Multiples of 1/255 land on exact 8-bit values, so the clear stores 64, 128, 192 and 255.
    const float colour[4] = {64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 1.0f};
    gl->Clear(GL_COLOR_BUFFER_BIT, colour, false, 0, 1.0f);
    const TextureID source = Register(sourceTexture);
    const uint32_t destinationFramebuffer = MakeTarget(32, 32, destinationTexture);
    gl->BindFramebuffer(0, destinationFramebuffer);
    const float black[4] = {0, 0, 0, 1};
    gl->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);

    BlitProgramGLES program;
    ASSERT_TRUE(program.Create(*gl, *state, 1, false));
    // A second call with other arguments keeps the program it has.
    ASSERT_TRUE(program.Create(*gl, *state, 0, true));
    BlitProgramGLES::Target target{*gl, *state, textures};
    state->SetViewport(RectInt{0, 0, 32, 32});
    program.Blit(target, source);
    // Opposite corners show that the 16 x 16 source was stretched over the whole 32 x 32 target.
    ExpectNear(PixelAt(0, 0), {64, 128, 192, 255});
    ExpectNear(PixelAt(31, 31), {64, 128, 192, 255});

    // Into the upper-right quarter only, with the scissor first on, then off.
    for (bool scissorOn : {true, false})
    {
        gl->Clear(GL_COLOR_BUFFER_BIT, black, false, 0, 1.0f);
        // Neither rectangle matches the destination quarter, which starts at (16, 16). The scissor
        // ends before x = 6, so a blit that left it on would write nothing there, and a blit that
        // forgot to restore either one would show in the checks below.
        const RectInt viewport{2, 3, 20, 21};
        const RectInt scissor{1, 1, 5, 5};
        state->SetViewport(viewport);
        if (scissorOn)
            state->SetScissor(scissor);
        else
            state->DisableScissor();
        program.BlitRect(target, 16, 16, source, 0, 0, 16, 16, 16, 16, 16, 16);
        EXPECT_EQ(state->viewport, viewport);
        EXPECT_EQ(state->scissorEnabled, scissorOn);
        if (scissorOn)
        {
            EXPECT_EQ(state->scissor, scissor);
        }
        // The cache and GL itself are both asked: a cache that says one thing while GL holds
        // another would make later state changes be skipped wrongly.
        EXPECT_EQ(gl->glIsEnabled(GL_SCISSOR_TEST), scissorOn ? GL_TRUE : GL_FALSE);
        int32_t glViewport[4] = {};
        gl->glGetIntegerv(GL_VIEWPORT, glViewport);
        EXPECT_EQ((RectInt{glViewport[0], glViewport[1], glViewport[2], glViewport[3]}), viewport);
        gl->Disable(kCapScissorTest);
        // (20, 20) lies inside the quarter that was drawn, (10, 10) outside it, where the clear
        // colour must survive.
        ExpectNear(PixelAt(20, 20), {64, 128, 192, 255});
        ExpectNear(PixelAt(10, 10), {0, 0, 0, 255});
        // A clear is cut by the scissor, so it has to be off before the next pass clears the
        // target.
        state->DisableScissor();
    }
    program.Destroy(*gl);
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
}
