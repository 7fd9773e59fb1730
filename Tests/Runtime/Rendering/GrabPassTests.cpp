// Grab passes as a camera renders: textures from the pool named "GrabPass Temp"
// in the camera's size (HDR cameras get the HDR default format), a named grab
// copied once per frame, the default name anew at each plain application and
// once through a camera's cache, and everything back in the pool at the end of
// the frame.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Applies grab passes on a recording device and checks how many copies are made, into which pooled
// textures, and under which global names. A pass runs either plainly or through a GrabPassCache,
// which Prepare fills beforehand for a camera. The fixture makes a camera current and points the
// pass context at m_Global, where the grabbed textures are then looked up. Copies are counted from
// the device's log.
struct PassReleaser
{
    // The pass is given up through Release instead of delete, which is why unique_ptr needs its
    // own deleter.
    void operator()(Shading::Pass* pass) const { pass->Release(); }
};
using PassPtr = std::unique_ptr<Shading::Pass, PassReleaser>;

// Without a name, grabTexture keeps its default, and the texture then appears under
// "_GrabTexture".
PassPtr GrabPass(const char* name = nullptr)
{
    PassPtr pass(new Shading::Pass(Shading::kPassGrab));
    if (name != nullptr)
        pass->grabTexture = FastPropertyName::GetID(name);
    return pass;
}

class GrabPassTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        m_SavedCaps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.supportsRenderTextures = true;
        // The camera's 500 x 500 is not a power of two, so the capabilities have to report support
        // for such render textures.
        caps.npotRenderTextureSupport = 2;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        m_Saved = FindGfxDevice();
        SetGfxDevice(&m_Device);
        InstallCameraRenderTargetHooks();
        m_Camera = &MakeCamera("Main");
        // Only half the screen's width, so a grab that took the screen's size instead of the
        // camera's would show.
        m_Camera->SetNormalizedViewportRect(Rectf{0.0f, 0.0f, 0.5f, 1.0f}); // 500 x 500 of the screen
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Context.globalProperties = &m_Global;
    }
    void TearDown() override
    {
        // The grab textures are given up first, then the pool is emptied, and only then is the
        // saved device put back, so the recording device is still current while its textures are
        // released.
        Shading::ResetGrabTextures();
        GetRenderManager().SetCurrentCamera(nullptr);
        GetRenderTexturePool().ReleaseAll();
        RemoveCameraRenderTargetHooks();
        SetGfxDevice(m_Saved);
        GetGraphicsCapabilities() = m_SavedCaps;
        RenderingTest::TearDown();
    }

    int32_t Grabs() const
    {
        return int32_t(std::count_if(m_Device.calls.begin(), m_Device.calls.end(), [](const std::string& call)
                                     { return call.rfind("GrabIntoRenderTexture", 0) == 0; }));
    }
    // A negative offset means the property was never set and a texture ID of 0 that nothing is
    // bound; both count as absent.
    bool GlobalHasTexture(const char* name)
    {
        const int32_t offset = m_Global.FindTextureOffset(FastPropertyName::GetID(name));
        return offset >= 0 && m_Global.TextureEntryAt(offset).textureID != 0;
    }
    // The colour surfaces made so far, as "width x height format".
    std::vector<std::string> ColorSurfaces() const
    {
        std::vector<std::string> made;
        for (const std::string& call : m_Device.calls)
            if (call.rfind("CreateColorSurfacePlatform", 0) == 0)
                made.push_back(call);
        return made;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Saved = nullptr;
    GraphicsCaps m_SavedCaps;
    Camera* m_Camera = nullptr;
    ShaderPropertySheet m_Global{kMemShader};
    ShaderPassContext m_Context;
};
} // namespace

TEST_F(GrabPassTest, GrabTexturesComeFromThePoolInTheCamerasSizeAndFormat)
{
    PassPtr pass = GrabPass();
    Shading::GrabPassCache cache;
    // Prepare takes the texture from the pool and notes it in the cache; the copy waits until the
    // pass is applied.
    Shading::GrabPassCache::Prepare(cache, *pass, *m_Camera);
    ASSERT_EQ(cache.entries.size(), 1u);
    const RenderTexture* texture = PPtr<RenderTexture>::Dereference(cache.entries[0].texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "GrabPass Temp");
    EXPECT_EQ(texture->GetDataWidth(), 500);
    EXPECT_EQ(texture->GetDataHeight(), 500);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(cache.rectangle, (RectInt{0, 0, 500, 500}));

    // Forgets the surface made for the cache, so that only the one made by the next application is
    // counted.
    m_Device.calls.clear();
    m_Camera->SetHDR(true);
    // Applied without the cache. The cache's texture is still taken and was made before HDR was
    // turned on, so exactly one new surface is needed.
    pass->ApplyPass(0, nullptr, m_Context, nullptr);
    EXPECT_TRUE(GlobalHasTexture("_GrabTexture"));
    const std::vector<std::string> made = ColorSurfaces();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], "CreateColorSurfacePlatform(500, 500, " + std::to_string(m_Device.GetDefaultHDRRTFormat()) + ")");
}

TEST_F(GrabPassTest, ANamedGrabCopiesOncePerFrameAndTheDefaultNameEveryTime)
{
    PassPtr named = GrabPass("_Background");
    PassPtr unnamed = GrabPass();
    EXPECT_EQ(named->ApplyPass(0, nullptr, m_Context, nullptr), nullptr);
    named->ApplyPass(0, nullptr, m_Context, nullptr);
    // Two applications, one copy: the second finds the name already grabbed in this frame.
    EXPECT_EQ(Grabs(), 1);
    EXPECT_TRUE(GlobalHasTexture("_Background"));

    unnamed->ApplyPass(0, nullptr, m_Context, nullptr);
    unnamed->ApplyPass(0, nullptr, m_Context, nullptr);
    // One named copy plus two unnamed ones, since the default name is copied at each application.
    EXPECT_EQ(Grabs(), 3);
    // Three copies went into two textures, because the second unnamed grab reuses the temporary of
    // the first.
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 2); // the named one and one default temporary

    // The end of the frame gives every grab texture back; the next frame grabs anew.
    Shading::ReleaseGrabTextures();
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
    named->ApplyPass(0, nullptr, m_Context, nullptr);
    // The release also forgets that "_Background" was grabbed, so the count goes from 3 to 4.
    EXPECT_EQ(Grabs(), 4);
}

TEST_F(GrabPassTest, ThroughACamerasCacheEachNameIsGrabbedOnceWhenFirstApplied)
{
    PassPtr unnamed = GrabPass();
    PassPtr named = GrabPass("_Background");
    Shading::GrabPassCache cache;
    Shading::GrabPassCache::Prepare(cache, *unnamed, *m_Camera);
    Shading::GrabPassCache::Prepare(cache, *named, *m_Camera);
    // Names are kept once, in the order they were first prepared, so entry 0 is the default name
    // and entry 1 "_Background".
    Shading::GrabPassCache::Prepare(cache, *unnamed, *m_Camera); // already there
    ASSERT_EQ(cache.entries.size(), 2u);
    EXPECT_TRUE(cache.entries[0].isDefaultName);
    EXPECT_FALSE(cache.entries[1].isDefaultName);
    EXPECT_EQ(Grabs(), 0); // preparing copies nothing

    for (int i = 0; i < 3; ++i)
    {
        unnamed->ApplyPass(0, nullptr, m_Context, nullptr, &cache);
        named->ApplyPass(0, nullptr, m_Context, nullptr, &cache);
    }
    // Six applications make two copies. Through the cache even the default name is copied once,
    // where plain applications would have copied it three times.
    EXPECT_EQ(Grabs(), 2);
    EXPECT_TRUE(cache.entries[0].alreadyGrabbed && cache.entries[1].alreadyGrabbed);
    EXPECT_TRUE(GlobalHasTexture("_GrabTexture"));
    EXPECT_TRUE(GlobalHasTexture("_Background"));
}
