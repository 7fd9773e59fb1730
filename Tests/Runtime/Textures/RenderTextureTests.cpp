/*
 * Tests the life of a render texture: creation and its refusals, activation, resolving, release,
 * memory accounting and serialization, and the map from surfaces to their owners. The fixture sets
 * the global capabilities to a known device and hands out textures that are configured first and
 * created later, either by Create or by the first activation. SetActive passes the surfaces to the
 * device, whose last recorded setup the tests inspect, and GetActive finds the texture again.
 * Refusals are checked through the captured log. The map tests work on the process-wide map
 * directly, with made-up owner pointers.
 */
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A device with render textures, a 4096 limit and mipmapped targets; every colour
// format renderable and single sampling only, unless a test says otherwise.
class RenderTextureTest : public TextureTest
{
protected:
    // The capabilities are saved before anything is changed, and each format gets an explicit
    // value, so no test depends on the machine or on the test before it.
    void SetUp() override
    {
        TextureTest::SetUp();
        m_SavedCaps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.supportsRenderTextures = true;
        caps.maxRenderBufferSize = 4096;
        caps.hasRenderTextureMips = true;
        caps.npotRenderTextureSupport = 2;
        caps.hasDepthTexture = true;
        caps.hasMultisampledRenderBuffers = true;
        caps.hasAutoResolveMultisample = false;
        for (int32_t format = 0; format < kRTFormatCount; ++format)
        {
            // ARGBFloat is the one format switched off, which gives the creation test an
            // unsupported format to ask for.
            caps.supportsRenderTextureFormat[format] = format != kRTFormatARGBFloat;
            // Bit n of a mask allows n samples, so 0x2 stands for single sampling.
            caps.renderTextureSampleMasks[format] = 0x2;
        }
        // 0x116 has bits 1, 2, 4 and 8 set, so depth allows each of these counts and the colour
        // mask decides the outcome.
        for (uint32_t& mask : caps.depthSampleMasks)
            mask = 0x116;
    }
    void TearDown() override
    {
        // The back buffer is bound first because releasing a texture that is still active logs an
        // error. The capabilities are restored after the textures are gone.
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_RenderTextures)
            DeleteObject(texture);
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps = m_SavedCaps;
        TextureTest::TearDown();
    }

    // Returns a texture that is set up but not yet created, as most properties can no longer be
    // changed afterwards. The fixture owns it and deletes it in TearDown, so the reference is good
    // for the whole test.
    RenderTexture& NewRenderTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->ResetToDefaults();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_RenderTextures.push_back(texture);
        return *texture;
    }

    // There must have been a binding before this is called, as it takes the last element of the
    // recorded list.
    const RenderTargetSetup& LastSetup() const { return device.boundSetups.back(); }

private:
    std::vector<RenderTexture*> m_RenderTextures;
    GraphicsCaps m_SavedCaps;
};

TEST_F(RenderTextureTest, CreationRefusalsLogOneErrorAndLeaveTheTextureUncreated)
{
    struct Case
    {
        int32_t width, height, dimension, colorFormat;
        const char* message;
    };
    // The cases reach different checks: 256 × 128 is a power of two in both directions but not
    // square, and 6000 is above the limit without being a power of two, so it is refused and not
    // halved. The number in the format message is the value of the rejected format.
    const Case cases[] = {
        {0, 256, kTexDim2D, kRTFormatARGB32, "RenderTexture.Create failed: width & height must be larger than 0"},
        {256, -1, kTexDim2D, kRTFormatARGB32, "RenderTexture.Create failed: width & height must be larger than 0"},
        {256, 128, kTexDimCube, kRTFormatARGB32,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {256, 256, kTexDimCube, kRTFormatDepth, "RenderTexture.Create failed: cubemap not supported."},
        {6000, 6000, kTexDim2D, kRTFormatARGB32, "RenderTexture.Create failed: requested size is too large."},
        {64, 64, kTexDim2D, kRTFormatARGBFloat, "RenderTexture.Create failed: format unsupported - 11."},
        {64, 64, kTexDim3D, kRTFormatARGB32, "RenderTexture.Create failed: volume texture not supported."},
        {64, 64, kTexDim2DArray, kRTFormatARGB32, "RenderTexture.Create failed: 2DArray textures are not supported."},
    };
    for (const Case& c : cases)
    {
        RenderTexture& texture = NewRenderTexture(c.width, c.height);
        texture.SetDimension(c.dimension);
        texture.SetColorFormat(c.colorFormat);
        // The capture starts after the setters, so the count of one covers Create alone.
        LogCapture log;
        EXPECT_FALSE(texture.Create()) << c.message;
        EXPECT_EQ(log.Count(), 1u) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_FALSE(texture.IsCreated()) << c.message;
    }
}

TEST_F(RenderTextureTest, TooLargePowerOfTwoSizesAreHalvedUntilTheDeviceTakesThem)
{
    // One halving takes 8192 to the limit of 4096. This happens without a message, and the
    // texture's own size changes along with that of its surface.
    RenderTexture& texture = NewRenderTexture(8192, 8192);
    LogCapture log;
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(texture.GetDataWidth(), 4096);
    EXPECT_EQ(texture.GetDataHeight(), 4096);
    EXPECT_EQ(texture.GetColorSurface()->width, 4096);

    // A device that refuses even the smallest size is reported, not looped on.
    device.SetMaxRenderTargetSize(2);
    RenderTexture& tiny = NewRenderTexture(64, 64);
    EXPECT_FALSE(tiny.Create());
    // The message quotes the limit from the capabilities, 4096, and not the size of 2 at which the
    // device really gives up.
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed: maxRenderTextureSize(4096) is too small"));
    device.SetMaxRenderTargetSize(0);
}

TEST_F(RenderTextureTest, SampleCountIsTheLargestBothMasksAllow)
{
    struct Case
    {
        int32_t antiAliasing;
        uint32_t colorMask;
        int32_t dimension;
        int32_t samples;
    };
    // The mask 0x16 has bits 1, 2 and 4 set. A request for 8 finds bit 8 in the depth mask but not
    // in the colour mask, and so drops to 4.
    const Case cases[] = {
        {8, 0x16, kTexDim2D, 4},   // 1, 2 and 4 samples allowed: 8 falls to 4
        {8, 0x2, kTexDim2D, 1},    // single sampling only
        {2, 0x6, kTexDim2D, 2},    // exactly what was asked
        {4, 0x16, kTexDimCube, 1}, // only 2D targets are multisampled
    };
    for (const Case& c : cases)
    {
        GetGraphicsCapabilities().renderTextureSampleMasks[kRTFormatARGB32] = c.colorMask;
        RenderTexture& texture = NewRenderTexture(64, 64);
        texture.SetDimension(c.dimension);
        texture.SetAntiAliasing(c.antiAliasing);
        ASSERT_TRUE(texture.Create());
        EXPECT_EQ(texture.GetColorSurface()->samples, c.samples) << c.antiAliasing << " " << c.colorMask;
        // Colour and depth must have the same sample count, although the depth mask alone would
        // permit more.
        EXPECT_EQ(texture.GetDepthSurface()->samples, c.samples);
        // A multisampled colour buffer resolves into a single-sample one holding the texture's ID.
        ASSERT_EQ(texture.GetResolvedSurface() != nullptr, c.samples > 1);
        if (c.samples > 1)
        {
            EXPECT_EQ(texture.GetResolvedSurface()->textureID.id, texture.GetTextureID().id);
            // The multisampled buffer cannot be sampled as the texture, so it has no ID of its own
            // and the resolved buffer takes the texture's.
            EXPECT_EQ(texture.GetColorSurface()->textureID.id, 0u);
        }
    }
}

TEST_F(RenderTextureTest, MemoryIsCountedWhileCreatedAndReturnedOnRelease)
{
    // 8 × 8 pixels of four bytes are 256 bytes. The mip chain adds a third, 85, and the depth
    // buffer another 256, which makes 597.
    EXPECT_EQ(GetRenderTextureMemorySize(8, 8, 1, kRTFormatARGB32, kDepthFormat24, kTexDim2D, true), 597u);
    // A cube has six colour faces of 256 bytes and a single depth buffer of 256.
    EXPECT_EQ(GetRenderTextureMemorySize(8, 8, 1, kRTFormatARGB32, kDepthFormat24, kTexDimCube, false), 6u * 256 + 256);
    // RHalf and 16-bit depth both take two bytes a pixel, so each of the three slices needs 128
    // bytes and the shared depth buffer 128 more.
    EXPECT_EQ(GetRenderTextureMemorySize(8, 8, 3, kRTFormatRHalf, kDepthFormat16, kTexDim2DArray, false), 3u * 128 + 128);
    // A depth-only texture has no colour bytes.
    EXPECT_EQ(GetRenderTextureMemorySize(8, 8, 1, kRTFormatDepth, kDepthFormat24, kTexDim2D, false), 256u);

    // The tests compare with a starting value because the device's counter need not begin at zero.
    const int64_t before = device.GetRenderTextureBytes();
    RenderTexture& texture = NewRenderTexture(8, 8);
    texture.SetMipMap(true);
    texture.SetAntiAliasing(2);
    // Two samples double the whole sum, colour with its mips as well as depth: 2 * 597 = 1194.
    EXPECT_EQ(texture.GetMemorySize(), 2 * 597);
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(device.GetRenderTextureBytes() - before, 2 * 597);
    // The levels are 8, 4, 2 and 1 pixels wide.
    EXPECT_EQ(texture.GetMipmapCount(), 4);
    texture.Release();
    EXPECT_EQ(device.GetRenderTextureBytes(), before);
    EXPECT_FALSE(texture.IsCreated());
}

TEST_F(RenderTextureTest, ActivatingBindsTheSurfacesAndGetActiveFindsTheTexture)
{
    RenderTexture& texture = NewRenderTexture(16, 16);
    texture.SetMipMap(true);
    // A width of 16 gives five levels, 16, 8, 4, 2 and 1, numbered from 0. Level 5 is one too many
    // and becomes 4, and the viewport shrinks to that level's single pixel.
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 5));
    EXPECT_TRUE(texture.IsCreated()) << "activation creates";
    EXPECT_EQ(RenderTexture::GetActive(0), &texture);
    EXPECT_EQ(LastSetup().color[0], texture.GetColorSurface());
    EXPECT_EQ(LastSetup().depth, texture.GetDepthSurface());
    EXPECT_EQ(LastSetup().mipLevel, 4) << "level 5 of a 5-level chain is clamped";
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 1, 1}));

    // A negative level is raised to 0, so the viewport is the full size again.
    RenderTexture::SetActive(&texture, -1);
    EXPECT_EQ(LastSetup().mipLevel, 0);
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 16, 16}));

    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    // No active texture still means a real binding: the colour surface is the one marked as back
    // buffer, not a null pointer.
    EXPECT_TRUE(LastSetup().color[0]->isBackBuffer);

    // A texture that cannot be created leaves the back buffer bound.
    RenderTexture& broken = NewRenderTexture(0, 16);
    // The refused creation logs an error, which is caught here.
    LogCapture log;
    RenderTexture::SetActive(&broken);
    EXPECT_TRUE(LastSetup().color[0]->isBackBuffer);
}

TEST_F(RenderTextureTest, TheBackBufferGetsTheRenderingCamerasRectangleElseTheWholeTarget)
{
    device.SetFramebufferSize(40, 30);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 40, 30}));

    // The third hook fills in the rectangle and returns true to say that it did. Without a hook
    // the viewport covers the whole 40 × 30 target.
    RenderTexture::SetPipelineHooks(nullptr, nullptr, [](RectInt& viewport) {
        viewport = RectInt{5, 6, 20, 10};
        return true;
    });
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(device.GetViewport(), (RectInt{5, 6, 20, 10}));
    RenderTexture::SetActive(nullptr, 0, -1, 0, kRTActivateKeepViewport);
    EXPECT_EQ(device.GetViewport(), (RectInt{5, 6, 20, 10}));
    // The hooks are static and would outlive this test, and later back buffer bindings would then
    // get this test's rectangle.
    RenderTexture::SetPipelineHooks(nullptr, nullptr, nullptr);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureLogsAndBindsTheBackBuffer)
{
    RenderTexture& texture = NewRenderTexture(32, 32);
    RenderTexture::SetActive(&texture);
    LogCapture log;
    texture.Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_TRUE(LastSetup().color[0]->isBackBuffer);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    // The surface's address still works as a key after the release, but it must no longer lead to
    // the texture.
    EXPECT_EQ(RenderSurfaceMap::Find(texture.GetColorSurface()), nullptr);
    // One call is for the colour surface and one for depth. Without multisampling there is no
    // resolved surface to destroy.
    EXPECT_EQ(device.CallsStartingWith("DestroyRenderSurfacePlatform").size(), 2u);
}

TEST_F(RenderTextureTest, LeavingAMultisampledTargetResolvesIt)
{
    // Bits 1 and 2 allow two samples. With the fixture's mask of 0x2 the texture would fall back
    // to one and have nothing to resolve.
    GetGraphicsCapabilities().renderTextureSampleMasks[kRTFormatARGB32] = 0x6;
    RenderTexture& texture = NewRenderTexture(32, 32);
    texture.SetAntiAliasing(2);
    RenderTexture::SetActive(&texture);
    EXPECT_TRUE(device.CallsStartingWith("ResolveColorSurface").empty());
    // Resolving happens on the way out, once drawing is finished. Activating the texture has not
    // caused any.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(device.CallsStartingWith("ResolveColorSurface").size(), 1u);

    // Flag 32 leaves the target unresolved.
    RenderTexture::SetActive(&texture);
    RenderTexture::SetActive(nullptr, 0, -1, 0, kRTActivateNoResolve);
    // The count is still the one from the first round, so the second departure added nothing.
    EXPECT_EQ(device.CallsStartingWith("ResolveColorSurface").size(), 1u);
}

TEST_F(RenderTextureTest, DiscardedContentsReachTheNextBindingOnce)
{
    RenderTexture& texture = NewRenderTexture(32, 32);
    ASSERT_TRUE(texture.Create());
    // The arguments stand for colour and depth in this order, so depth keeps the load action 0.
    texture.DiscardContents(true, false);
    RenderTexture::SetActive(&texture);
    EXPECT_EQ(LastSetup().colorLoadAction[0], kSurfaceLoadActionDontCare);
    EXPECT_EQ(LastSetup().depthLoadAction, 0);
    EXPECT_EQ(texture.GetColorSurface()->loadAction, 0) << "the pending action is consumed";

    // The flag affects depth for this binding, while colour is back at 0 because the earlier
    // discard has been used up.
    RenderTexture::SetActive(&texture, 0, -1, 0, kRTActivateDepthNotNeeded);
    EXPECT_EQ(LastSetup().colorLoadAction[0], 0);
    EXPECT_EQ(LastSetup().depthLoadAction, kSurfaceLoadActionDontCare);
    EXPECT_EQ(LastSetup().flags, 2u);
}

TEST_F(RenderTextureTest, SettersRefuseChangesWhileCreated)
{
    RenderTexture& texture = NewRenderTexture(32, 32);
    LogCapture log;
    // 3 lies within the range but is not a permitted count, and 16 is beyond the largest. Both
    // must give the same message.
    texture.SetAntiAliasing(3);
    texture.SetAntiAliasing(16);
    EXPECT_EQ(log.CountContaining("Invalid antiAliasing value (must be 1, 2, 4 or 8)"), 2u);
    texture.SetColorFormat(23);
    EXPECT_TRUE(log.Contains("Invalid RenderTextureFormat!"));
    texture.SetDepthFormat(3);
    EXPECT_TRUE(log.Contains("Invalid DepthBufferFormat!"));
    texture.SetDimension(1);
    EXPECT_TRUE(log.Contains("Setting unsupported RenderTexture dimension 1"));
    // The default is replaced when it is set, so reading the format back gives a concrete one.
    texture.SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture.GetColorFormat(), device.GetDefaultRTFormat()) << "the device's default is stored";
    texture.SetMipMap(true);
    // The texture has a depth buffer and mipmaps at this point, a combination that rules out
    // manual generation. The setter logs and keeps the old value.
    texture.SetGenerateMips(false);
    EXPECT_TRUE(log.Contains("Mipmapped RenderTextures with manual mip generation can't have depth buffer"));
    EXPECT_TRUE(texture.GetGenerateMips());
    // Mipmaps are turned off again so that SetMipMap(true) in the list below is a real change. An
    // unchanged value would pass silently and break the count.
    texture.SetMipMap(false);
    ASSERT_TRUE(texture.Create());
    log.Clear();

    // Equality is tested before the created state, so setting the current value again is not an
    // error.
    texture.SetAntiAliasing(1); // unchanged values are silent
    texture.SetDepthFormat(kDepthFormat24);
    texture.SetDimension(kTexDim2D);
    EXPECT_EQ(log.Count(), 0u);

    struct Refusal
    {
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*change)(RenderTexture&);
        const char* message;
    };
    const Refusal refusals[] = {
        {[](RenderTexture& t) { t.SetWidth(64); }, "Setting width of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetHeight(64); },
         "Setting height of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(2); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetDepthFormat(0); },
         "Setting depth format of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetColorFormat(2); },
         "Setting color format of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetDimension(kTexDimCube); },
         "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetMipMap(true); },
         "Setting mipmap mode of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetVRUsage(1); },
         "Setting VR usage of already created render texture is not supported!"},
    };
    for (const Refusal& refusal : refusals)
    {
        // Clearing before each change ties the count of one to that change.
        log.Clear();
        refusal.change(texture);
        EXPECT_EQ(log.Count(), 1u) << refusal.message;
        EXPECT_TRUE(log.Contains(refusal.message)) << refusal.message;
    }
    // Logging is not enough: the refused values must not have been stored either.
    EXPECT_EQ(texture.GetDataWidth(), 32);
    EXPECT_EQ(texture.GetAntiAliasing(), 1);
    EXPECT_EQ(texture.GetDepthFormat(), kDepthFormat24);
}

TEST_F(RenderTextureTest, DepthTextureWithoutDepthBufferGetsSixteenBitsAndNoColourBuffer)
{
    RenderTexture& texture = NewRenderTexture(64, 64);
    texture.SetColorFormat(kRTFormatDepth);
    texture.SetDepthFormat(kDepthFormatNone);
    LogCapture log;
    // A depth texture without depth bits is corrected and still created, not refused. The new
    // format is stored, as the check below shows.
    ASSERT_TRUE(texture.Create());
    EXPECT_TRUE(log.Contains("Changing to a 16 bit depth buffer."));
    EXPECT_EQ(texture.GetDepthFormat(), kDepthFormat16);
    // Bit 64 marks a surface without a buffer behind it. The colour surface object still exists,
    // so it can be queried and bound.
    EXPECT_NE(texture.GetColorSurface()->flags & 64u, 0u) << "no colour buffer";
    EXPECT_EQ(texture.GetDepthSurface()->textureID.id, texture.GetTextureID().id) << "the depth buffer is the texture";
}

TEST_F(RenderTextureTest, GrabClipsItsRectangleToTheTexture)
{
    struct Case
    {
        int32_t x, y, width, height;
        std::string copied;
    };
    // From -10 and -20, a size of 100 reaches to 90 and 80. Both ends are cut to the range 0 to
    // 64, which leaves the whole texture. The second rectangle lies inside and passes through
    // unchanged.
    const Case cases[] = {
        {-10, -20, 100, 100, "GrabIntoRenderTexture(0, 0, 64, 64)"},
        {10, 10, 30, 30, "GrabIntoRenderTexture(10, 10, 30, 30)"},
    };
    RenderTexture& texture = NewRenderTexture(64, 64);
    for (const Case& c : cases)
    {
        device.calls.clear();
        texture.GrabFromActiveTarget(c.x, c.y, c.width, c.height);
        ASSERT_EQ(device.CallsStartingWith("GrabIntoRenderTexture").size(), 1u);
        EXPECT_EQ(device.CallsStartingWith("GrabIntoRenderTexture")[0], c.copied);
    }
}

TEST_F(RenderTextureTest, ReleaseAllReleasesEveryAwokenTexture)
{
    RenderTexture& first = NewRenderTexture(16, 16);
    RenderTexture& second = NewRenderTexture(32, 32);
    RenderTexture& third = NewRenderTexture(64, 64);
    for (RenderTexture* texture : {&first, &second, &third})
        ASSERT_TRUE(texture->Create());
    // Releasing the active texture by itself would log an error. Making one of the three active
    // shows that ReleaseAll unbinds it beforehand.
    RenderTexture::SetActive(&second);
    LogCapture log;
    RenderTexture::ReleaseAll();
    EXPECT_EQ(log.Count(), 0u) << "the back buffer is bound first";
    for (RenderTexture* texture : {&first, &second, &third})
        EXPECT_FALSE(texture->IsCreated());
    // Deleting one unlinks it; the others are still walked.
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(third.Create());
    // The second texture is still released here, so the walk must also pass over one that has
    // nothing to release.
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(first.IsCreated());
    EXPECT_FALSE(third.IsCreated());
}

TEST_F(RenderTextureTest, StoresTheDepthFormatBeforeTheColourFormat)
{
    EnsureSerializeTestSetup();
    RenderTexture& texture = NewRenderTexture(128, 64);
    texture.SetAntiAliasing(4);
    texture.SetDepthFormat(kDepthFormat16);
    texture.SetColorFormat(kRTFormatRHalf);
    texture.SetSRGBReadWrite(false);
    texture.SetMipMap(true);
    const std::vector<uint8_t> bytes = WriteStructBytes(texture);
    // The size and the offsets are fixed by the stored layout, so adding or moving a field makes
    // this test fail.
    ASSERT_EQ(bytes.size(), 44u);
    int32_t fields[5];
    // Five 32-bit values start at byte 4: width, height, anti-aliasing, depth format and colour
    // format. They end at 4 + 5 * 4 = 24, where the mipmap flag follows. Swapping the two formats
    // would still give valid bytes, but with the wrong meaning.
    std::memcpy(fields, bytes.data() + 4, sizeof(fields));
    EXPECT_EQ(fields[0], 128);
    EXPECT_EQ(fields[1], 64);
    EXPECT_EQ(fields[2], 4);
    EXPECT_EQ(fields[3], kDepthFormat16);
    EXPECT_EQ(fields[4], kRTFormatRHalf);
    EXPECT_EQ(bytes[24], 1) << "m_MipMap";

    // This texture starts as 1 × 1 with default formats, so matching values must have come from
    // the bytes.
    RenderTexture& read = NewRenderTexture(1, 1);
    ASSERT_TRUE(ReadStructBytes<BinaryReadTransfer>(bytes, read));
    EXPECT_EQ(read.GetDataWidth(), 128);
    EXPECT_EQ(read.GetDepthFormat(), kDepthFormat16);
    EXPECT_EQ(read.GetColorFormat(), kRTFormatRHalf);
    EXPECT_TRUE(read.GetMipMap());
}

TEST(RenderSurfaceMapTest, FindsEveryEntryThroughGrowthAndShrinkage)
{
    RenderSurfaceMap::Create();
    // The map is shared by the process and may already hold entries, so the final count is
    // compared with this one.
    const size_t startCount = RenderSurfaceMap::GetCount();
    // The addresses of the elements are the keys, so the vector must not grow or move while they
    // are in the map.
    std::vector<RenderSurfaceBase> surfaces(200);
    // Made-up owners: (i + 1) * 16 is distinct and not null for each index, 16 for the first. The
    // map merely stores and returns them, so nothing is read through these pointers.
    auto owner = [](size_t i) { return reinterpret_cast<RenderTexture*>(uintptr_t(i + 1) * 16); };
    const size_t startBuckets = RenderSurfaceMap::GetBucketCount();
    EXPECT_GE(startBuckets, 32u);
    for (size_t i = 0; i < surfaces.size(); ++i)
        RenderSurfaceMap::Insert(&surfaces[i], owner(i));
    // 200 entries need at least 400 buckets, so the map must have grown if it started out small.
    EXPECT_GE(RenderSurfaceMap::GetBucketCount(), 2 * surfaces.size()) << "never more than half full";
    for (size_t i = 0; i < surfaces.size(); ++i)
        ASSERT_EQ(RenderSurfaceMap::Find(&surfaces[i]), owner(i)) << i;

    for (size_t i = 0; i < surfaces.size(); i += 2)
        RenderSurfaceMap::Erase(&surfaces[i]);
    // Erasing every second key must leave the other hundred reachable, even where keys collided on
    // insertion.
    for (size_t i = 0; i < surfaces.size(); ++i)
        ASSERT_EQ(RenderSurfaceMap::Find(&surfaces[i]), i % 2 == 0 ? nullptr : owner(i)) << i;

    for (size_t i = 1; i < surfaces.size(); i += 2)
        RenderSurfaceMap::Erase(&surfaces[i]);
    // Measured after the erasures and before the next insertion, so the drop below is the work of
    // Insert.
    const size_t grown = RenderSurfaceMap::GetBucketCount();
    RenderSurfaceBase extra;
    RenderSurfaceMap::Insert(&extra, owner(7));
    EXPECT_LT(RenderSurfaceMap::GetBucketCount(), grown) << "an insertion after erasures shrinks";
    EXPECT_EQ(RenderSurfaceMap::Find(&extra), owner(7));
    // A null surface is a valid question with a null answer.
    EXPECT_EQ(RenderSurfaceMap::Find(nullptr), nullptr);
    // The local surface is about to go out of scope, and its address must not stay behind as a
    // key.
    RenderSurfaceMap::Erase(&extra);
    EXPECT_EQ(RenderSurfaceMap::GetCount(), startCount);
}

// The answer to a repeated query is kept: each change to that very key must be seen
// by the next query.
TEST(RenderSurfaceMapTest, RepeatedQuerySeesEveryChangeToItsSurface)
{
    RenderSurfaceMap::Create();
    RenderSurfaceBase surface, other;
    auto* first = reinterpret_cast<RenderTexture*>(uintptr_t(16));
    auto* second = reinterpret_cast<RenderTexture*>(uintptr_t(32));
    RenderSurfaceMap::Insert(&surface, first);
    RenderSurfaceMap::Insert(&other, second);
    // This first query puts an answer into the cache, and the changes below then have to
    // invalidate it.
    ASSERT_EQ(RenderSurfaceMap::Find(&surface), first);

    // Inserting a key that is present replaces its owner instead of adding a second entry.
    RenderSurfaceMap::Insert(&surface, second);
    EXPECT_EQ(RenderSurfaceMap::Find(&surface), second) << "replaced owner";
    RenderSurfaceMap::Erase(&surface);
    EXPECT_EQ(RenderSurfaceMap::Find(&surface), nullptr) << "erased";
    // Asking for the other key moves the kept answer away from the erased one, and shows that the
    // erasure did not touch its neighbour.
    EXPECT_EQ(RenderSurfaceMap::Find(&other), second);
    RenderSurfaceMap::Insert(&surface, first);
    // After the erasure the kept answer could still be null, and the new entry must win over it.
    EXPECT_EQ(RenderSurfaceMap::Find(&surface), first) << "inserted again";
    EXPECT_EQ(RenderSurfaceMap::Find(&other), second);
    RenderSurfaceMap::Erase(&other);
    EXPECT_EQ(RenderSurfaceMap::Find(&other), nullptr);
    // Both keys are addresses of local variables, so they have to leave the shared map before the
    // test ends.
    RenderSurfaceMap::Erase(&surface);
}
} // namespace
