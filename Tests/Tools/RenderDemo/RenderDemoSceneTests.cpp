// The render demo's scene drawn in this process on Mesa's OpenGL ES: what the
// camera's shadow-map cache saves a stereo camera's second eye, the map of
// casters that have no shadow-caster pass, the deferred loops' events and
// targets, the collect pass's screen-space shadows, cubemap filtering and the
// heap of a steady deferred frame, and what the build's dynamic batching setting
// changes.

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/CubemapFilter.h"
#include "Runtime/Rendering/DeferredLights.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/DynamicBatchingSetting.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/ProcessOfItsOwn.h"
#include "Tests/Support/TestRequirements.h"
#include "Tools/Benchmarks/Support/HeapFigures.h"
#include "Tools/RenderDemo/RenderDemoScene.h"
#include "Tools/UI/UIDemoDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The casters the last demo frame drew into shadow maps, as the device counted them.
int32_t ShadowCastersDrawn()
{
    return GetGfxDevice().GetFrameStats().draws.further[GfxDeviceStats::kShadowCasters];
}

// One engine and device for the process: the scenes come and go.
bool StartEngineOnce()
{
    static const bool started = [] {
        PrepareRenderDemoEngine();
        static UIDemoGLESDevice device;
        std::string error;
        if (!device.Start(error))
            return false;
        StartRenderDemoGraphics();
        return true;
    }();
    return started;
}

class RenderDemoSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!StartEngineOnce())
            ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES 3 context here";
    }

    std::unique_ptr<RenderDemoScene> Build(const RenderDemoOptions& options)
    {
        auto scene = std::make_unique<RenderDemoScene>();
        std::string error;
        EXPECT_TRUE(scene->Build(options, error)) << error;
        return scene;
    }
};

RenderDemoOptions TwoShadowedLights()
{
    RenderDemoOptions options;
    options.width = 160;
    options.height = 120;
    options.lights = {RenderDemoLight{1, 2}, RenderDemoLight{0, 1}};
    return options;
}
} // namespace

TEST_F(RenderDemoSceneTest, DeferredLightsLeaveTheirMapsForTheForwardObjectsThatReceiveThem)
{
    RenderDemoOptions options = TwoShadowedLights();
    options.renderingPath = 3;
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    // The shader has no deferred pass: every object is handed to the forward loop
    // after the lights, and receives their shadows there.
    std::string error;
    ASSERT_TRUE(scene->UseShader(RenderDemoFlatColorShaderText(), error)) << error;
    scene->RenderOnly();
    EXPECT_EQ(GetLastShadowMapStats().size(), 2u) << "each light's map is drawn once, by the light";
    EXPECT_TRUE(GetCameraRenderLoopHolder(scene->GetCamera()).shadowMaps->entries.empty())
        << "the cache empties when the camera render ends";
}

TEST_F(RenderDemoSceneTest, ACachedLightStartsNoJobForTheSecondEye)
{
    std::unique_ptr<RenderDemoScene> scene = Build(TwoShadowedLights());
    Camera& camera = scene->GetCamera();
    camera.SetStereoRendering(true);
    RenderDemoFrame left, right;
    std::string error;
    ASSERT_TRUE(scene->RenderStereo(left, right, error)) << error;
    // The second eye found both lights in the cache: it drew no map and no caster,
    // and sees the same shadows.
    EXPECT_TRUE(GetLastShadowMapStats().empty());
    EXPECT_EQ(ShadowCastersDrawn(), 0);
    const PictureComparison eyes = ComparePictures(left.colour, right.colour);
    EXPECT_EQ(eyes.darker + eyes.lighter, 0) << eyes.darker << " darker, " << eyes.lighter << " lighter";
    // Both entries, and the directional light's map, stay until the stereo render ends.
    EXPECT_EQ(GetCameraRenderLoopHolder(camera).shadowMaps->entries.size(), 3u);

    // A mono frame gives everything back when it ends and draws its own maps.
    camera.SetStereoRendering(false);
    scene->RenderOnly();
    EXPECT_EQ(GetCameraRenderLoopHolder(camera).shadowMaps->entries.size(), 0u);
    scene->RenderOnly();
    EXPECT_EQ(GetLastShadowMapStats().size(), 2u);
    EXPECT_GT(ShadowCastersDrawn(), 0);
}

namespace
{
// Between the cull and the render the camera takes an eye's view and lens: half a
// unit to the side of the one it was culled with, ten degrees wider.
Matrix4x4f gCulledView, gCulledProjection;
Matrix4x4f gEyeView, gEyeProjection;
void MoveToTheEye(Camera& camera)
{
    gCulledView = camera.GetWorldToCameraMatrix();
    gCulledProjection = camera.GetProjectionMatrix();
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f{0.5f, 0.0f, 0.0f});
    MultiplyMatrices4x4(shift, gCulledView, gEyeView);
    gEyeProjection =
        camera.CalculateProjection(camera.GetNear(), camera.GetFar(), camera.GetFieldOfView() + 10.0f, camera.GetAspect());
    camera.SetWorldToCameraMatrix(gEyeView);
    camera.SetProjectionMatrix(gEyeProjection);
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}
} // namespace

TEST_F(RenderDemoSceneTest, AStereoCameraDrawsDeferredShadowMapsWithTheViewItWasCulledWith)
{
    for (const bool stereo : {false, true})
    {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        RenderDemoOptions options = TwoShadowedLights();
        options.renderingPath = 3;
        std::unique_ptr<RenderDemoScene> scene = Build(options);
        Camera& camera = scene->GetCamera();
        const Camera::MatricesState initial = camera.GetMatricesState();
        camera.SetStereoRendering(stereo);
        GetGlobalCallbacks().beforeCameraRender.Register(&MoveToTheEye);
        scene->RenderOnly();
        GetGlobalCallbacks().beforeCameraRender.Unregister(&MoveToTheEye);

        const std::vector<ShadowMapStats> maps = GetLastShadowMapStats();
        ASSERT_EQ(maps.size(), 2u);
        ASSERT_FALSE(SameMatrix(gCulledView, gEyeView));
        ASSERT_FALSE(SameMatrix(gCulledProjection, gEyeProjection));
        for (const ShadowMapStats& map : maps)
        {
            EXPECT_TRUE(SameMatrix(map.cameraView, stereo ? gCulledView : gEyeView))
                << "light " << map.lightInstanceID << " drew its map with the wrong view";
            EXPECT_TRUE(SameMatrix(map.cameraProjection, stereo ? gCulledProjection : gEyeProjection))
                << "light " << map.lightInstanceID << " drew its map with the wrong projection";
        }
        EXPECT_TRUE(SameMatrix(camera.GetWorldToCameraMatrix(), gEyeView)) << "the eye's view is back after the maps";
        EXPECT_TRUE(SameMatrix(camera.GetProjectionMatrix(), gEyeProjection));
        EXPECT_FALSE(camera.IsWorldToCameraImplicit());
        camera.SetStereoRendering(false);
        camera.SetMatricesState(initial);
    }
}

namespace
{
// What the renderer types' visible callbacks were handed: the matrix and the count.
std::vector<std::pair<Matrix4x4f, int32_t>> gVisibleCalls;
void RecordVisibleRenderers(BaseRenderer* const*, int32_t count, Camera&, const Matrix4x4f& matrix)
{
    gVisibleCalls.emplace_back(matrix, count);
}
} // namespace

// Before its map is drawn, each shadowed light hands its casters to their types'
// visible callbacks with its own world-to-local matrix (the camera's cull hands
// the camera's visible renderers with the camera's matrix).
TEST_F(RenderDemoSceneTest, EachShadowedLightHandsItsCastersToTheirTypesCallbacks)
{
    std::unique_ptr<RenderDemoScene> scene = Build(TwoShadowedLights());
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (auto& list : callbacks.rendererTypeVisible)
        list.Register(&RecordVisibleRenderers);
    gVisibleCalls.clear();
    scene->RenderOnly();
    for (auto& list : callbacks.rendererTypeVisible)
        list.Unregister(&RecordVisibleRenderers);

    auto castersHandedWith = [](const Matrix4x4f& matrix) {
        int32_t renderers = 0;
        for (const auto& [handed, count] : gVisibleCalls)
            if (std::memcmp(&handed, &matrix, sizeof(Matrix4x4f)) == 0)
                renderers += count;
        return renderers;
    };
    EXPECT_GT(castersHandedWith(scene->GetCamera().GetWorldToCameraMatrix()), 0);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(scene->GetLight(i), nullptr);
        EXPECT_GT(castersHandedWith(scene->GetLight(i)->GetLightData().m_WorldToLocal), 0);
    }
}

namespace
{
// The collect pass's screen-space shadow term, read back while its target is
// still active (the light's event after the mask).
std::string gMaskTarget;
std::vector<ColorRGBA8> gMask;
Texture2D* gMaskReadBack = nullptr;
void ReadCollectedMask(int32_t)
{
    RenderTexture* active = RenderTexture::GetActive(0);
    gMaskTarget = active != nullptr ? active->GetName() : "";
    if (active == nullptr || gMaskReadBack == nullptr)
        return;
    const int32_t width = gMaskReadBack->GetDataWidth(), height = gMaskReadBack->GetDataHeight();
    gMaskReadBack->ReadPixels(0, 0, 0, width, height, 0, 0, false, false);
    gMask.resize(size_t(width) * size_t(height));
    if (!gMaskReadBack->GetPixels32(0, gMask.data(), gMask.size()))
        gMask.clear();
}
} // namespace

// A forward frame with a hard directional shadow: the collect pass writes the
// shadow term of every pixel into "Screenspace ShadowMap", and the lit passes
// read it: pixels it marks as shadowed come out darker than without shadows,
// pixels it marks as lit exactly as without.
TEST_F(RenderDemoSceneTest, TheCollectPassShadowsThePixelsItMarksAndLeavesTheOthers)
{
    RenderDemoOptions options = TwoShadowedLights();
    options.lights = {RenderDemoLight{1, 1}};
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    Light* light = scene->GetLight(0);
    ASSERT_NE(light, nullptr);
    auto* buffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Mask");
    RenderingCommandBufferWriter(*buffer).IssuePluginEvent(&ReadCollectedMask, 0);
    GetOrCreateLightCommandBuffers(light->GetWritableLightData()).Add(kLightEventAfterScreenspaceMask, *buffer);
    buffer->Release(kMemRenderer);
    gMaskReadBack =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    gMaskReadBack->AwakeAfterLoad(kAwakeFromCode);
    ASSERT_TRUE(gMaskReadBack->InitTexture(options.width, options.height, kTexFormatARGB32, 0, 1, 1));

    RenderDemoFrame shadowed;
    std::string error;
    ASSERT_TRUE(scene->Render(shadowed, error)) << error;
    DeleteObject(gMaskReadBack);
    gMaskReadBack = nullptr;
    EXPECT_EQ(gMaskTarget, "Screenspace ShadowMap");
    ASSERT_EQ(gMask.size(), size_t(options.width) * size_t(options.height));

    scene.reset(); // its light would light the next scene too
    options.lights = {RenderDemoLight{1, 0}};
    std::unique_ptr<RenderDemoScene> unshadowed = Build(options);
    RenderDemoFrame off;
    ASSERT_TRUE(unshadowed->Render(off, error)) << error;
    int32_t inShadow = 0, inShadowDarker = 0, lit = 0, litAsWithout = 0;
    for (size_t i = 0; i < gMask.size(); ++i)
    {
        int32_t darkening = 0, largestStep = 0;
        for (size_t c = 0; c < 3; ++c)
        {
            const int32_t step = int32_t(off.colour.rgb[i * 3 + c]) - int32_t(shadowed.colour.rgb[i * 3 + c]);
            darkening += step;
            largestStep = std::max(largestStep, std::abs(step));
        }
        if (gMask[i].r < 64)
        {
            ++inShadow;
            inShadowDarker += darkening >= 6 ? 1 : 0;
        }
        else if (gMask[i].r == 255)
        {
            ++lit;
            litAsWithout += largestStep <= 1 ? 1 : 0;
        }
    }
    // The cubes' and the sphere's shadows (the faces turned from the light are
    // dark either way); everything else is lit.
    EXPECT_GT(inShadow, 100);
    EXPECT_GT(lit, int32_t(gMask.size()) * 9 / 10);
    EXPECT_GE(inShadowDarker, inShadow * 6 / 10) << inShadowDarker << " of " << inShadow;
    EXPECT_EQ(litAsWithout, lit);
}

TEST_F(RenderDemoSceneTest, CastersWithoutAShadowCasterPassGiveAClearedMap)
{
    RenderDemoOptions options = TwoShadowedLights();
    // The unlit shader takes no light of an object's list, but keeps the scene's
    // main light: a directional one still has receivers.
    options.lights = {RenderDemoLight{1, 1}};
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    std::string error;
    // Casters drawn with a shader that has no shadow-caster pass.
    ASSERT_TRUE(scene->UseShader(RenderDemoFlatColorShaderText(), error)) << error;
    RenderDemoFrame frame;
    ASSERT_TRUE(scene->Render(frame, error)) << error;
    const std::vector<ShadowMapStats> stats = GetLastShadowMapStats();
    ASSERT_EQ(stats.size(), 1u) << "the map is still made";
    EXPECT_EQ(stats[0].casters, 0);
    EXPECT_EQ(ShadowCastersDrawn(), 0);
    EXPECT_NE(scene->DescribeShadows().find("0 casters"), std::string::npos) << scene->DescribeShadows();
}

namespace
{
std::vector<int32_t> gCameraEvents;
void RecordCameraEvent(int32_t event)
{
    gCameraEvents.push_back(event);
}
} // namespace

TEST_F(RenderDemoSceneTest, CameraEventsRunAroundTheDepthTexturesAndAfterEverything)
{
    RenderDemoOptions options = TwoShadowedLights();
    options.depth = true;
    options.depthNormals = true;
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    CommandBufferLists& lists = GetCameraRenderLoopHolder(scene->GetCamera()).commandBuffers;
    for (int32_t event : {kCameraEventBeforeDepthTexture, kCameraEventAfterDepthTexture,
                          kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture,
                          kCameraEventBeforeForwardOpaque, kCameraEventAfterForwardAlpha, kCameraEventAfterEverything})
    {
        auto* buffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Events");
        RenderingCommandBufferWriter(*buffer).IssuePluginEvent(&RecordCameraEvent, uint32_t(event));
        lists.Add(event, *buffer);
        buffer->Release(kMemRenderer);
    }
    gCameraEvents.clear();
    scene->RenderOnly();
    EXPECT_EQ(gCameraEvents, (std::vector<int32_t>{0, 1, 2, 3, 10, 17, 20}));

    // A camera that clears with the skybox runs the skybox's events once each,
    // after the opaque objects and before the transparent ones.
    scene->GetCamera().SetClearFlags(Camera::kClearSkybox);
    for (int32_t event : {kCameraEventBeforeSkybox, kCameraEventAfterSkybox})
    {
        auto* buffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Events");
        RenderingCommandBufferWriter(*buffer).IssuePluginEvent(&RecordCameraEvent, uint32_t(event));
        lists.Add(event, *buffer);
        buffer->Release(kMemRenderer);
    }
    // Without a skybox material there is no skybox step at all.
    gCameraEvents.clear();
    scene->RenderOnly();
    EXPECT_EQ(gCameraEvents, (std::vector<int32_t>{0, 1, 2, 3, 10, 17, 20}));
    RenderSettings* settings = GetRenderSettings();
    ASSERT_NE(settings, nullptr);
    auto* skyShader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    skyShader->SetScriptTextDefault(RenderDemoFlatColorShaderText());
    Material* sky = Material::CreateMaterial(skyShader, 0);
    settings->m_SkyboxMaterial = sky;
    gCameraEvents.clear();
    scene->RenderOnly();
    settings->m_SkyboxMaterial = nullptr;
    DeleteObject(sky);
    DeleteObject(skyShader);
    EXPECT_EQ(gCameraEvents, (std::vector<int32_t>{0, 1, 2, 3, 10, 14, 15, 17, 20}));
}

namespace
{
// What the deferred loops hold in the camera's holder when an event's buffer runs.
struct LoopSlots
{
    int32_t event = 0;
    std::string lightBufferName;
    int32_t lightBufferWidth = 0;
    bool gbuffer3 = false;
    std::string depthName;
    int32_t depthWidth = 0;
    bool depthIsDepthTexture = false;
    // The device's world matrix and winding as the buffer runs.
    Matrix4x4f world;
    bool invertedWinding = false;
};
std::vector<LoopSlots> gSlots;
CameraRenderLoopHolder* gHolder = nullptr;

void RecordLoopSlots(int32_t event)
{
    LoopSlots slots;
    slots.event = int32_t(event);
    if (RenderTexture* light = GetLoopTemporaryTexture(*gHolder, kLoopSlotLightBuffer))
    {
        slots.lightBufferName = light->GetName();
        slots.lightBufferWidth = light->GetDataWidth();
    }
    slots.gbuffer3 = GetLoopTemporaryTexture(*gHolder, kLoopSlotGBuffer0 + 3) != nullptr;
    if (RenderTexture* depth = GetLoopTemporaryTexture(*gHolder, kLoopSlotDeferredDepth))
    {
        slots.depthName = depth->GetName();
        slots.depthWidth = depth->GetDataWidth();
        slots.depthIsDepthTexture = depth->GetColorFormat() == kRTFormatDepth;
    }
    slots.world = GetGfxDevice().GetWorldMatrix();
    slots.invertedWinding = GetGfxDevice().GetUserBackfaceMode();
    gSlots.push_back(slots);
}

void WatchEvents(RenderDemoScene& scene, std::initializer_list<int32_t> events)
{
    gHolder = &GetCameraRenderLoopHolder(scene.GetCamera());
    for (int32_t event : events)
    {
        auto* buffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Slots");
        RenderingCommandBufferWriter(*buffer).IssuePluginEvent(&RecordLoopSlots, uint32_t(event));
        gHolder->commandBuffers.Add(event, *buffer);
        buffer->Release(kMemRenderer);
    }
    gSlots.clear();
}
} // namespace

// The deferred shading events in order; an HDR camera lights its own target: no
// accumulation temporary, and its final-pass events mark a pass that does nothing.
TEST_F(RenderDemoSceneTest, DeferredEventsAndTheHDRCamerasOwnLightTarget)
{
    for (bool hdr : {false, true})
    {
        RenderDemoOptions options = TwoShadowedLights();
        options.renderingPath = 3;
        options.hdr = hdr;
        std::unique_ptr<RenderDemoScene> scene = Build(options);
        WatchEvents(*scene, {kCameraEventBeforeGBuffer, kCameraEventAfterGBuffer, kCameraEventBeforeReflections,
                             kCameraEventAfterReflections, kCameraEventBeforeLighting, kCameraEventAfterLighting,
                             kCameraEventBeforeFinalPass, kCameraEventAfterFinalPass});
        scene->RenderOnly();
        std::vector<int32_t> events;
        for (const LoopSlots& slots : gSlots)
            events.push_back(slots.event);
        EXPECT_EQ(events, (std::vector<int32_t>{4, 5, 21, 22, 6, 7, 8, 9})) << hdr;
        ASSERT_FALSE(gSlots.empty());
        EXPECT_EQ(gSlots.back().gbuffer3, !hdr) << hdr;
    }
}

// The light material carries each light's textures: its cookie, else the render
// settings' spot cookie, the attenuation lookup and its shadow map.
TEST_F(RenderDemoSceneTest, TheDeferredLightMaterialHoldsTheLightsTextures)
{
    RenderDemoOptions options = TwoShadowedLights();
    options.renderingPath = 3;
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    RenderSettings* settings = GetRenderSettings();
    ASSERT_NE(settings, nullptr);
    auto* cookie =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    cookie->AwakeAfterLoad(kAwakeFromCode);
    ASSERT_TRUE(cookie->InitTexture(4, 4, kTexFormatARGB32, 0, 1, 1));
    const PPtr<Texture2D> savedCookie = settings->m_SpotCookie;
    settings->m_SpotCookie = cookie;
    WatchEvents(*scene, {kCameraEventBeforeLighting, kCameraEventAfterLighting});
    scene->RenderOnly();
    settings->m_SpotCookie = savedCookie;

    // The light stage runs the lighting events' buffers once each.
    ASSERT_EQ(gSlots.size(), 2u);
    EXPECT_EQ(gSlots[0].event, kCameraEventBeforeLighting);
    EXPECT_EQ(gSlots[1].event, kCameraEventAfterLighting);
    Material* material = deferred_shading::DeferredMaterial();
    ASSERT_TRUE(material != nullptr && material->GetSharedData() != nullptr);
    // The device texture a property of the material's own sheet holds (0: none).
    auto textureOf = [&](const char* name)
    {
        const ShaderPropertySheet& sheet = material->GetSharedData()->properties;
        const int32_t offset = sheet.FindTextureOffset(FastPropertyName::GetID(name));
        if (offset < 0)
            return -1;
        ShaderTextureEntry entry;
        std::memcpy(&entry, sheet.GetValueData() + offset, sizeof(entry));
        return entry.textureID;
    };
    // The demo's lights have no cookie of their own.
    EXPECT_EQ(textureOf("_LightTexture0"), cookie->GetTextureID().id);
    ASSERT_NE(GetAttenuationTexture(), nullptr);
    EXPECT_EQ(textureOf("_LightTextureB0"), GetAttenuationTexture()->GetTextureID().id);
    EXPECT_GT(textureOf("_ShadowMapTexture"), 0);
    material->SetTexture(FastPropertyName::GetID("_LightTexture0"), nullptr);
    DeleteObject(cookie);
}

// On OpenGL ES 3 both deferred loops read the camera's own depth, resolved into
// "Deferred Depth" before the lights, rather than the objects' depth drawn again.
TEST_F(RenderDemoSceneTest, TheDeferredLoopsLightWithTheCamerasDepthResolved)
{
    for (int32_t path : {2, 3})
    {
        RenderDemoOptions options = TwoShadowedLights();
        options.renderingPath = path;
        std::unique_ptr<RenderDemoScene> scene = Build(options);
        WatchEvents(*scene, {kCameraEventBeforeLighting});
        FramePixels::InspectNextFrame();
        scene->RenderOnly();
        FramePixels::FrameEnds();
        ASSERT_TRUE(FramePixels::Done());
        const FramePixels& frame = FramePixels::Inspected();
        int32_t resolves = 0;
        for (int32_t i = 0; i < frame.copyCount; ++i)
            if (std::string(frame.copies[i].what) == "depth resolve" && frame.copies[i].width == options.width)
                ++resolves;
        EXPECT_EQ(resolves, 1) << path;
        ASSERT_EQ(gSlots.size(), 1u) << path;
        EXPECT_EQ(gSlots[0].depthName, "Deferred Depth") << path;
        EXPECT_EQ(gSlots[0].depthWidth, options.width) << path;
        EXPECT_TRUE(gSlots[0].depthIsDepthTexture) << path;
    }
}

// Both deferred loops run their lighting events inside the light stage: the
// objects' world matrix and winding are gone before the first light and stay gone
// until the after-lighting buffers have run.
TEST_F(RenderDemoSceneTest, TheLightingEventsRunInsideTheLightStage)
{
    for (int32_t path : {2, 3})
    {
        SCOPED_TRACE(path == 2 ? "legacy" : "deferred");
        RenderDemoOptions options = TwoShadowedLights();
        options.renderingPath = path;
        std::unique_ptr<RenderDemoScene> scene = Build(options);
        WatchEvents(*scene, {kCameraEventAfterGBuffer, kCameraEventBeforeLighting, kCameraEventAfterLighting});
        scene->RenderOnly();
        ASSERT_EQ(gSlots.size(), 3u);
        // The fixture shows the fault: the last object drawn left its own world matrix.
        ASSERT_FALSE(SameMatrix(gSlots[0].world, Matrix4x4f()));
        for (size_t i = 1; i < gSlots.size(); ++i)
        {
            EXPECT_TRUE(SameMatrix(gSlots[i].world, Matrix4x4f())) << "event " << gSlots[i].event;
            EXPECT_FALSE(gSlots[i].invertedWinding) << "event " << gSlots[i].event;
        }
        if (path == 2)
        {
            EXPECT_EQ(gSlots[2].lightBufferName, "Light Buffer");
        }
    }
}

// Without lights the legacy path still has its light buffer: the 16 x 16 fake one.
TEST_F(RenderDemoSceneTest, ALegacyFrameWithoutLightsHasTheFakeLightBuffer)
{
    RenderDemoOptions options = TwoShadowedLights();
    options.lights.clear();
    options.renderingPath = 2;
    std::unique_ptr<RenderDemoScene> scene = Build(options);
    WatchEvents(*scene, {kCameraEventAfterLighting});
    scene->RenderOnly();
    ASSERT_EQ(gSlots.size(), 1u);
    EXPECT_EQ(gSlots[0].lightBufferName, "Fake Light Buffer");
    EXPECT_EQ(gSlots[0].lightBufferWidth, 16);
    options.lights = {RenderDemoLight{2, 0}};
    scene = Build(options);
    WatchEvents(*scene, {kCameraEventAfterLighting});
    scene->RenderOnly();
    ASSERT_EQ(gSlots.size(), 1u);
    EXPECT_EQ(gSlots[0].lightBufferName, "Light Buffer");
    EXPECT_EQ(gSlots[0].lightBufferWidth, options.width);
}

// Cubemap filtering on the device: one face per call completes only with the last
// face; a 1 x 1 cubemap has nothing to blur.
TEST_F(RenderDemoSceneTest, CubemapFilteringCompletesOnTheLastFace)
{
    std::unique_ptr<RenderDemoScene> scene = Build(TwoShadowedLights());
    std::vector<RenderDemoPicture> levels;
    int32_t result = -1;
    std::string error;
    ASSERT_TRUE(scene->FilterDemoCubemap(16, levels, result, error)) << error;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(levels.size(), 4u);

    RenderTexture* a = MakeDemoCubeTarget(16);
    RenderTexture* b = MakeDemoCubeTarget(16);
    std::vector<int32_t> results;
    for (uint32_t face = 0; face < 6; ++face)
        results.push_back(FilterCubemap(a, b, 0, 1u << face, 1, 4, true));
    EXPECT_EQ(results, (std::vector<int32_t>{0, 0, 0, 0, 0, 1}));
    RenderTexture* one = MakeDemoCubeTarget(1);
    RenderTexture* other = MakeDemoCubeTarget(1);
    EXPECT_EQ(FilterCubemap(one, other, 0, 63, 1, 0, true), 0);
    EXPECT_EQ(FilterCubemap(one, nullptr, 0, 63, 1, 0, true), -1);
    for (RenderTexture* texture : {a, b, one, other})
        DeleteObject(texture);
}

// After its first frames a deferred frame takes nothing from the heap. The live
// blocks are counted in a process of its own: after other tests the threads'
// cached free blocks and the process's tables that earlier scenes grew shift the
// count by a block now and then, whatever the frames do. The cubes are batched
// into dynamic geometry, and the frames are many: geometry chunks and buffers
// that a frame fails to hand back add a block of records only every dozen frames.
namespace
{
int SteadyDeferredFramesKeepTheLiveBlockCount()
{
    RenderDemoOptions options = TwoShadowedLights();
    options.renderingPath = 3;
    options.lights.push_back(RenderDemoLight{2, 0, 0, 2});
    options.lights.push_back(RenderDemoLight{2, 0, 1, 2});
    options.extraCubes = 60;
    RenderDemoScene scene;
    std::string error;
    if (!scene.Build(options, error))
    {
        std::fprintf(stderr, "the scene does not build: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < 6; ++i)
        scene.RenderOnly();
    constexpr int kSteadyFrames = 40;
    const HeapFigures before = ReadHeapFigures();
    for (int i = 0; i < kSteadyFrames; ++i)
        scene.RenderOnly();
    const HeapFigures after = ReadHeapFigures();
    if (after.count == before.count)
        return 0;
    std::fprintf(stderr, "live blocks %lld before %d steady frames, %lld after\n", (long long)before.count,
                 kSteadyFrames, (long long)after.count);
    return 2;
}
} // namespace

TEST_F(RenderDemoSceneTest, ASteadyDeferredFrameTakesNoHeapBlock)
{
    ExpectZeroFromProcessOfItsOwn(&SteadyDeferredFramesKeepTheLiveBlockCount);
}

namespace
{
bool gBuildAllowsDynamicBatching = true;
bool BuildAllowsDynamicBatching()
{
    return gBuildAllowsDynamicBatching;
}

template <class T> T* MakeObject(int32_t classID)
{
    auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    return object;
}
} // namespace

// The build setting decides whether the forward loop merges small meshes on the
// processor; objects a deferred path hands back to the forward loop never merge
// (their loop runs without dynamic batching whatever the build says).
TEST_F(RenderDemoSceneTest, TheBuildsDynamicBatchingSettingTurnsMergingOff)
{
    // Small quads of one readable mesh and one material, drawn by request each frame.
    Mesh* quad = MakeObject<Mesh>(ClassID::Mesh);
    const Vector3f positions[4] = {{0, 0, 0}, {0.2f, 0, 0}, {0.2f, 0.2f, 0}, {0, 0.2f, 0}};
    quad->SetVertices(positions, 4);
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(quad->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true));
    Shader* shader = MakeObject<Shader>(ClassID::Shader);
    shader->SetScriptTextDefault(RenderDemoFlatColorShaderText());
    Material* material = Material::CreateMaterial(shader, 0);
    struct Case
    {
        int32_t path;
        bool mergesWhenAllowed;
    };
    // (The flat colour shader has no deferred pass: the deferred paths hand every
    // quad back.)
    for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}})
    {
        const int32_t path = c.path;
        SCOPED_TRACE(path);
        RenderDemoOptions options;
        options.width = 160;
        options.height = 120;
        options.renderingPath = path;
        std::unique_ptr<RenderDemoScene> scene = Build(options);
        SetDynamicBatchingSettingQuery(&BuildAllowsDynamicBatching);
        GfxDeviceStats::DrawCounters draws[2];
        for (const bool allowed : {true, false})
        {
            gBuildAllowsDynamicBatching = allowed;
            for (int32_t i = 0; i < 6; ++i)
            {
                Matrix4x4f where;
                where.SetTranslate(Vector3f{-1.5f + 0.5f * float(i), 0.5f, -2.0f});
                MeshIntermediateRenderer::Create(where, quad, material->GetInstanceID(), 0, 0, false, 0, nullptr);
            }
            scene->RenderOnly();
            draws[allowed ? 0 : 1] = GetGfxDevice().GetFrameStats().draws;
        }
        SetDynamicBatchingSettingQuery(nullptr);
        EXPECT_EQ(draws[0].batchedDrawCalls, c.mergesWhenAllowed ? 6 : 0) << "the quads merge when allowed";
        EXPECT_EQ(draws[1].batchedDrawCalls, 0);
        EXPECT_EQ(draws[1].drawCalls, draws[0].drawCalls + (c.mergesWhenAllowed ? 5 : 0)) << "each quad alone";
    }
    DeleteObject(material);
    DeleteObject(shader);
    DeleteObject(quad);
}

// A final pass without a light buffer (the pool could not make one) reads the
// built-in black texture for an HDR legacy camera, else the white one, unscaled.
TEST_F(RenderDemoSceneTest, AFinalPassWithoutALightBufferReadsBlackOrWhite)
{
    ASSERT_NE(GetWhiteTexture(), nullptr);
    ASSERT_NE(GetBlackTexture(), nullptr);
    for (const bool black : {false, true})
    {
        SCOPED_TRACE(black);
        ShaderPropertySheet sheet(kMemTempAlloc);
        ShaderPassContext context;
        context.globalProperties = &sheet;
        SetFinalPassLightBuffer(context, nullptr, black);
        const int32_t offset = sheet.FindTextureOffset(FastPropertyName::GetID("_LightBuffer"));
        ASSERT_GE(offset, 0);
        ShaderTextureEntry entry;
        std::memcpy(&entry, sheet.GetValueData() + offset, sizeof(entry));
        EXPECT_EQ(uint32_t(entry.textureID), (black ? GetBlackTexture() : GetWhiteTexture())->GetTextureID().id);
    }
}

// A shadow map's render jobs draw point lights with flipped front faces and the
// others with normal ones, and give the device back the winding they found.
TEST_F(RenderDemoSceneTest, ShadowMapJobsPutTheDevicesWindingBack)
{
    SharedLightData light;
    const MinMaxAABB receivers;
    const ShadowCullData cull;
    struct Case
    {
        int32_t lightType;
        bool cube;
        bool before;
    };
    const Case cases[] = {{kLightSpot, false, true}, {kLightSpot, false, false}, {kLightPoint, true, false},
                          {kLightPoint, true, true}};
    GfxDevice& device = GetGfxDevice();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light type " << c.lightType << ", flipped before " << c.before);
        light.m_Type = c.lightType;
        ShadowMapJobHeader header(light, &receivers, cull);
        header.lightType = c.lightType;
        header.width = header.height = 64;
        header.cube = c.cube;
        header.format = c.cube ? kRTFormatARGB32 : kRTFormatDepth;
        device.SetWorldWinding(c.before);
        ShaderPassContext context;
        RenderTexture* map = RenderShadowMap(header, context);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(device.GetWorldWinding(), c.before);
        GetRenderTexturePool().ReleaseTemporary(map->GetInstanceID());
    }
    device.SetWorldWinding(false);
}
