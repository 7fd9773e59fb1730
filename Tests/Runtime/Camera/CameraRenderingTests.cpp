// What a camera leaves on the device when it renders: its viewport, the clear of
// its target, its matrices and constants; and the device matrix scopes.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessOfItsOwn.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Swaps a recording device in for the current graphics device during each test. The tests render
// or set matrices, then read back the logged calls, the recorded draws and the built-in shader
// values.
class CameraRenderingTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        // Taken after the base set-up, so that TearDown can put back whichever device was current
        // by then, before the base class cleans up.
        m_Saved = FindGfxDevice();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        SetGfxDevice(m_Saved);
        RenderingTest::TearDown();
    }
    // Looks up the slot of a built-in vector by its shader name and returns a copy of the value
    // the device holds now. The copy stays valid as a "before" value when the slot is written
    // again.
    Vector4f BuiltinVector(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(IsBuiltinVectorParam(name, &index)) << name;
        return device.GetBuiltinValues().vectors[index];
    }

    RecordingGfxDevice device;
    GfxDevice* m_Saved = nullptr;
};
} // namespace

TEST_F(CameraRenderingTest, ACameraSetsItsViewportClearsByItsFlagsAndSetsItsConstants)
{
    // The first number of a recorded Clear is a bit mask in which 1 is the colour, so 7 clears
    // everything and 6 leaves the colour alone. The next four numbers are the colour. A null
    // expectation means that no clear may be issued at all.
    const struct
    {
        uint32_t clearFlags;
        const char* expected;
    } cases[] = {
        {Camera::kClearSolidColor, "Clear(7, 0.25, 0.5, 0.75, 1, 1, 0)"},
        {Camera::kClearSkybox, "Clear(7, 0.25, 0.5, 0.75, 1, 1, 0)"}, // no skybox material
        {Camera::kClearDepthOnly, "Clear(6, 0, 0, 0, 0, 1, 0)"},
        {Camera::kClearNothing, nullptr},
    };
    Camera& camera = MakeCamera("Main");
    // The right half of the 1000 by 500 screen: x is 0.5 * 1000 = 500 and the width is 500, which
    // gives the SetViewport(500, 0, 500, 500) expected below.
    camera.SetNormalizedViewportRect(Rectf{0.5f, 0.0f, 0.5f, 1.0f});
    camera.SetBackgroundColor(ColorRGBAf{0.25f, 0.5f, 0.75f, 1.0f});
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    T(*camera.GetGameObjectPtr()).SetPosition(Vector3f{1.0f, 2.0f, 3.0f});
    for (const auto& test : cases)
    {
        camera.SetClearFlags(test.clearFlags);
        // Emptied for each case, otherwise the clear and viewport calls of the case before would
        // be counted again.
        device.calls.clear();
        GetRenderManager().RenderCameras(0);
        const std::vector<std::string> clears = device.CallsStartingWith("Clear");
        if (test.expected == nullptr)
            EXPECT_TRUE(clears.empty());
        else
            EXPECT_EQ(std::vector<std::string>{test.expected}, clears) << test.clearFlags;
        // The viewport is set once per render whatever the clear flags are, also when nothing is
        // cleared.
        EXPECT_EQ(1u, device.CallsStartingWith("SetViewport(500, 0, 500, 500)").size());
    }
    const Vector4f position = BuiltinVector("_WorldSpaceCameraPos");
    EXPECT_FLOAT_EQ(3.0f, position.z);
    const Vector4f projection = BuiltinVector("_ProjectionParams");
    // With near 0.5 and far 100, y is near, z is far and w is 1 / far = 0.01.
    EXPECT_FLOAT_EQ(0.5f, projection.y);
    EXPECT_FLOAT_EQ(100.0f, projection.z);
    EXPECT_FLOAT_EQ(0.01f, projection.w);
    const Vector4f zBuffer = BuiltinVector("_ZBufferParams");
    // far / near is 100 / 0.5 = 200; x holds 1 - 200 = -199 and y holds 200.
    EXPECT_FLOAT_EQ(-199.0f, zBuffer.x);
    EXPECT_FLOAT_EQ(200.0f, zBuffer.y);
    EXPECT_FLOAT_EQ(500.0f, BuiltinVector("_ScreenParams").y);
}

namespace
{
// The colour space sources are plain function pointers, so the test passes its choice to
// SettingsColorSpace through this global.
int32_t gSettingsColorSpace = kGammaColorSpace;
bool SettingsColorSpace(int32_t& colorSpace)
{
    colorSpace = gSettingsColorSpace;
    return true;
}
bool DeviceHasSRGB()
{
    return true;
}
// In a fresh process whose start-up ends with the class initializers, as the
// player's does: the camera keywords are known before anything renders. 0 when they are.
int CameraKeywordsExistBeforeTheFirstRender()
{
    RunClassInitializers();
    // Counted after the initializers and before the two Create calls. Creating a keyword that is
    // already known leaves the count unchanged, while a new one raises it and turns the result
    // into 1.
    const int32_t before = ShaderKeyword::GetRegisteredCount();
    ShaderKeyword::Create(kGammaColorSpaceKeyword);
    ShaderKeyword::Create(kSoftParticlesKeyword);
    return ShaderKeyword::GetRegisteredCount() == before ? 0 : 1;
}
} // namespace

TEST_F(CameraRenderingTest, TheGammaKeywordIsRegisteredAtStartUpAndFollowsTheColourSpaceOfEachRender)
{
    // Keywords stay registered for the life of a process, so an earlier test or the Create call
    // below could hide a keyword missing at start-up. Only a fresh process can show that.
    ExpectZeroFromProcessOfItsOwn(&CameraKeywordsExistBeforeTheFirstRender);
    Camera& camera = MakeCamera("Main");
    SetActiveColorSpaceSources(ActiveColorSpaceSources{&SettingsColorSpace, &DeviceHasSRGB});
    const int32_t gamma = ShaderKeyword::Create(kGammaColorSpaceKeyword);
    // Gamma comes round a second time to show that the keyword is switched on again after a linear
    // render, not merely switched off once.
    for (const int32_t space : {kGammaColorSpace, kLinearColorSpace, kGammaColorSpace})
    {
        gSettingsColorSpace = space;
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(space == kGammaColorSpace, GetDefaultPassContext().keywords.IsEnabled(gamma)) << space;
    }
    // Empty sources take the place of the two test functions, so later tests do not read
    // gSettingsColorSpace.
    SetActiveColorSpaceSources(ActiveColorSpaceSources{});
    (void)camera;
}

TEST_F(CameraRenderingTest, MatrixScopesRestoreTheDeviceMatricesAndTheirClipPlanes)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f{0.0f, 0.0f, -5.0f});
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 50.0f);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    // The planes are worked out from the matrices the device holds at this moment, so both have to
    // be set first.
    UpdateCameraClipPlanes(device);
    const Vector4f nearPlane = BuiltinVector("roved_CameraWorldClipPlanes4");
    {
        // The scope puts the saved state back when the block closes. The checks after the block
        // make no further UpdateCameraClipPlanes call, so the planes must come back with the
        // matrices.
        DeviceMatrixScope scope(device);
        SetupFullScreenOrthoProjection(false, device, -1.0f, 100.0f);
        // The full-screen set-up replaces the view matrix as well as the projection: the
        // translation of -5 is gone.
        EXPECT_EQ(0.0f, device.GetViewMatrix().GetPosition().z);
        UpdateCameraClipPlanes(device);
        EXPECT_NE(nearPlane.w, BuiltinVector("roved_CameraWorldClipPlanes4").w);
    }
    EXPECT_EQ(-5.0f, device.GetViewMatrix().GetPosition().z);
    // One element tells the two projections apart: at 60 degrees and aspect 1 the perspective has
    // 1 / tan(30) = 1.73 here, the 0..1 orthographic one has 2.
    EXPECT_EQ(projection[0], device.GetProjectionMatrix()[0]);
    EXPECT_FLOAT_EQ(nearPlane.w, BuiltinVector("roved_CameraWorldClipPlanes4").w);

    // Without the half-texel offset the full-screen projection is exactly 0..1.
    const Matrix4x4f ortho = ComputeFullScreenOrtho(false, device, -1.0f, 100.0f);
    // The 0..1 square maps to clip space by 2 * x - 1, so 0 gives exactly -1 and 1 gives exactly
    // 1. The exact comparison would catch even a tiny offset.
    EXPECT_EQ(-1.0f, ortho.MultiplyPoint3(Vector3f{0.0f, 0.0f, 0.0f}).x);
    EXPECT_EQ(1.0f, ortho.MultiplyPoint3(Vector3f{1.0f, 1.0f, 0.0f}).y);
}

TEST_F(CameraRenderingTest, TheHalfTexelShiftIsHalfATexelOfTheBoundTargetNotOfTheViewport)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // The capabilities are shared by the whole process, so the flag is put back at the end.
    const bool saved = caps.needsHalfTexelOffset;
    caps.needsHalfTexelOffset = true;
    // With no render texture active the bound target is the framebuffer, whose size is set just
    // below.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    const int32_t width = device.GetActiveRenderTargetWidth();
    const int32_t height = device.GetActiveRenderTargetHeight();
    device.SetFramebufferSize(200, 100);
    // Deliberately smaller than the framebuffer. A shift taken from the viewport would be 1 / 50 =
    // 0.02 on both axes instead of 0.005 and 0.01.
    device.SetViewport(RectInt{0, 0, 50, 50});
    const Vector3f corner{0.0f, 0.0f, 0.0f};
    // 0.5 / 200 and 0.5 / 100 of the 0..1 square: 1 / 200 and 1 / 100 in clip space.
    const Vector3f shifted = ComputeFullScreenOrtho(false, device, -1.0f, 100.0f).MultiplyPoint3(corner);
    EXPECT_FLOAT_EQ(-1.0f + 1.0f / 200.0f, shifted.x);
    EXPECT_FLOAT_EQ(-1.0f + 1.0f / 100.0f, shifted.y);
    // The first argument turns the offset off even on a device that asks for it, which brings back
    // the exact -1.
    EXPECT_EQ(-1.0f, ComputeFullScreenOrtho(true, device, -1.0f, 100.0f).MultiplyPoint3(corner).x) << "skipped";
    device.SetFramebufferSize(width, height);
    caps.needsHalfTexelOffset = saved;
}

// A camera given a replacement shader by script culls with it unless the call
// brings its own; a shader that is gone leaves the camera without one.
TEST_F(CameraRenderingTest, CullingTakesTheCamerasReplacementShaderUnlessTheCallGivesOne)
{
    Camera& camera = MakeCamera("Main");
    // These shaders are not handed to m_Assets, so the test deletes both itself: one midway as
    // part of the check, the other at the end.
    auto makeShader = [] {
        return static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    };
    Shader* own = makeShader();
    Shader* given = makeShader();
    // The camera is given the shader's instance ID rather than a pointer, which is what lets it
    // notice later that the shader is gone.
    camera.SetReplacementShader(own->GetInstanceID(), "RenderType");
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(own, results.replacementShader);
        EXPECT_EQ(ShaderTagID("RenderType"), results.replacementTag);
        results.Destroy();
    }
    {
        CullResults results;
        // The shader and tag of the call win for this one culling, although the camera still has
        // its own pair set.
        camera.CullWithReplacement(given, "Queue", results);
        EXPECT_EQ(given, results.replacementShader);
        EXPECT_EQ(ShaderTagID("Queue"), results.replacementTag);
        results.Destroy();
    }
    camera.SetReplacementShader(own->GetInstanceID(), "");
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(-1, results.replacementTag) << "an empty tag is none";
        results.Destroy();
    }
    // The camera still holds the ID of the deleted shader. Looking it up now finds nothing, so
    // culling has to report no replacement instead of a stale pointer.
    DeleteObject(own);
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(nullptr, results.replacementShader);
        results.Destroy();
    }
    DeleteObject(given);
}

TEST_F(CameraRenderingTest, AFullScreenQuadCarriesTheViewRayOfEachCorner)
{
    Camera& camera = MakeCamera("Main");
    camera.SetAspect(1.0f);
    camera.SetFieldOfView(90.0f);
    device.draws.clear();
    DrawFullScreenQuadAtDepth(device, camera, nullptr, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 10.0f);
    ASSERT_EQ(1u, device.draws.size());
    const auto& draw = device.draws[0];
    // The vertices are raw bytes and the stride is a byte count; this check keeps the copies in
    // the loop inside the buffer.
    ASSERT_GE(draw.vertices.size(), 4u * draw.stride);
    // Corners (0,0), (0,1), (1,1), (1,0). At 90 degrees and aspect 1 every corner
    // ray leaves the view axis at 45 degrees: equal sideways and upward offsets.
    const float signs[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        // Each vertex starts with three floats of position, followed directly by three floats of
        // normal, and the normal carries the view ray. The values are copied out because the
        // buffer holds plain bytes.
        float position[3], normal[3];
        std::memcpy(position, draw.vertices.data() + i * draw.stride, sizeof(position));
        std::memcpy(normal, draw.vertices.data() + i * draw.stride + sizeof(position), sizeof(normal));
        // Multiplying by the expected sign makes a component positive only when it points towards
        // its corner. The next check then compares the sideways and upward sizes without regard to
        // direction.
        EXPECT_GT(signs[i][0] * normal[0], 0.0f) << i;
        EXPECT_NEAR(signs[i][0] * normal[0], signs[i][1] * normal[1], 1e-4f) << i;
        EXPECT_FLOAT_EQ(10.0f, normal[2]) << "the depth itself";
        // Corners 2 and 3 lie on the right edge and corners 1 and 2 on the top edge, which fixes
        // the winding order as well as the positions.
        EXPECT_FLOAT_EQ(i >= 2 ? 1.0f : 0.0f, position[0]);
        EXPECT_FLOAT_EQ(i == 1 || i == 2 ? 1.0f : 0.0f, position[1]);
    }
}

TEST_F(CameraRenderingTest, CubemapRenderingChecksItsTargetAndRendersTheMaskedFacesInOrder)
{
    Camera& camera = MakeCamera("Main");
    MessageRecorder& recorder = AddRecorder(*camera.GetGameObjectPtr());
    // The faces are square, so a render has to work with another aspect. A value other than 1
    // shows afterwards whether the camera's own was put back.
    camera.SetAspect(1.5f);
    InstallCameraRenderTargetHooks();

    auto makeCubemap = [&](int32_t format, bool readable)
    {
        auto* cubemap = static_cast<Cubemap*>(
            Object::CreateByClassID(ClassID::Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
        cubemap->ResetToDefaults();
        cubemap->InitTexture(16, 16, format, 0, 6, 1);
        cubemap->SetIsReadable(readable);
        // Listed with the fixture's assets, so the test does not delete the cubemaps itself.
        m_Assets.push_back(cubemap->GetInstanceID());
        return cubemap;
    };
    // Each refused target fails for one reason. The Alpha8 cubemap is readable, so that its format
    // is what gets refused, and the last target is a render texture that is not a cubemap.
    const struct
    {
        Texture* target;
        const char* error;
    } refusals[] = {
        {nullptr, "A valid Cubemap texture or render texture must be provided"},
        {makeCubemap(kTexFormatARGB32, false), "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {makeCubemap(kTexFormatAlpha8, true), "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {&MakeRenderTexture(16, 16), "Render texture must be a cubemap"},
    };
    for (const auto& test : refusals)
    {
        LogCapture log;
        EXPECT_FALSE(camera.RenderToCubemap(test.target, 63));
        EXPECT_EQ(1u, log.CountContaining(test.error)) << test.error;
    }

    Cubemap* cubemap = makeCubemap(kTexFormatARGB32, true);
    MessageRecorder::Log().clear();
    // An empty face mask is a success that renders nothing, not an error.
    EXPECT_TRUE(camera.RenderToCubemap(cubemap, 0));
    EXPECT_EQ(0, MessageRecorder::Count("OnPreRender", "Main"));
    EXPECT_TRUE(camera.RenderToCubemap(cubemap, 63));
    // One bit stands for one face: 63 is binary 111111, so the camera renders six times and sends
    // OnPreRender each time.
    EXPECT_EQ(6, MessageRecorder::Count("OnPreRender", "Main"));
    // Rendering the faces must leave no trace: field of view, aspect, the view matrix following
    // the transform and the absent target texture are all as they were before.
    EXPECT_FLOAT_EQ(60.0f, camera.GetFieldOfView());
    EXPECT_FLOAT_EQ(1.5f, camera.GetAspect());
    EXPECT_TRUE(camera.IsWorldToCameraImplicit());
    EXPECT_EQ(0, camera.GetTargetTextureID());

    // The faces render forward, also when the player settings chose deferred shading.
    GraphicsCaps& caps = GetGraphicsCapabilities();
    // Copied whole, so the one flag changed here can be undone with a single assignment further
    // down.
    const GraphicsCaps savedCaps = caps;
    caps.hasDeferredShading = true;
    auto* player = static_cast<PlayerSettings*>(
        Object::CreateByClassID(ClassID::PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
    player->m_MobileRenderingPath = 3;
    SetManagerBySlot(kPlayerSettingsSlot, player);
    // Without deferred shading really chosen, the forward check below would pass without proving
    // anything.
    ASSERT_EQ(3, camera.GetRenderingPath());
    std::vector<int32_t> facePaths;
    // The path is read from inside the render, at the OnPreRender of a face, because it is back to
    // 3 by the time the call returns.
    recorder.onMessage = [&](MessageRecorder&, const MessageIdentifier& message, MessageData&)
    {
        if (std::string(message.messageName) == "OnPreRender")
            facePaths.push_back(camera.GetRenderingPath());
    };
    // Mask 1 selects a single face, so exactly one path is recorded.
    EXPECT_TRUE(camera.RenderToCubemap(cubemap, 1));
    // The callback refers to locals of this test by reference, so it must not stay on the recorder
    // after the test returns.
    recorder.onMessage = nullptr;
    EXPECT_EQ(std::vector<int32_t>{1}, facePaths);
    EXPECT_EQ(3, camera.GetRenderingPath()) << "the camera's own path comes back";
    // The slot is emptied before the settings object is deleted, so it never points at a deleted
    // manager.
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
    DeleteObject(player);
    caps = savedCaps;
    RemoveCameraRenderTargetHooks();
}

TEST_F(CameraRenderingTest, TargetBuffersSizeTheViewAndAreForgottenWhenReleased)
{
    Camera& camera = MakeCamera("Main");
    // The camera keeps the addresses of these surfaces, not copies, as the comparison with &color
    // below shows. They have to be released from the camera before these locals go out of scope.
    RenderSurfaceBase color;
    color.width = 128;
    color.height = 64;
    color.isColor = 1;
    RenderSurfaceBase depth;
    RenderSurfaceBase* colors[1] = {&color};
    const int32_t owner = 0;
    camera.SetTargetBuffers(0, colors, 1, &depth, &owner);
    // The default full viewport scaled by the size of the colour buffer, 128 by 64, instead of the
    // screen's 1000 by 500.
    EXPECT_EQ((Rectf{0.0f, 0.0f, 128.0f, 64.0f}), camera.GetPixelRect());
    EXPECT_EQ(1u, GetRenderManager().GetOnscreenCameras().size()) << "buffers are not a target texture";

    LogCapture log;
    RenderSurfaceBase unrelated;
    // A surface the camera does not use changes nothing and logs nothing; the single error counted
    // below belongs to the depth buffer.
    GetRenderManager().ReleasingRenderBuffers(&unrelated, nullptr, 0);
    EXPECT_EQ(&color, camera.GetTargetColorBuffer(0));
    // Releasing one buffer of the set is enough: the colour buffer is dropped together with the
    // depth buffer, since half a target cannot be drawn into.
    GetRenderManager().ReleasingRenderBuffers(nullptr, &depth, 0);
    EXPECT_EQ(1u, log.CountContaining(
                      "Releasing render texture whose render buffer is set as Camera's target buffer with "
                      "Camera.SetTargetBuffers!"));
    EXPECT_EQ(nullptr, camera.GetTargetColorBuffer(0));
    EXPECT_EQ(nullptr, camera.GetTargetDepthBuffer());
    EXPECT_EQ((Rectf{0.0f, 0.0f, 1000.0f, 500.0f}), camera.GetPixelRect()) << "the screen again";
}

TEST_F(CameraRenderingTest, ReleasingATargetTexturesBuffersDropsThemWithoutAnError)
{
    Camera& camera = MakeCamera("Main");
    RenderTexture& texture = MakeRenderTexture(64, 32);
    const GraphicsCaps savedCaps = GetGraphicsCapabilities();
    // Raised only so that Create succeeds on the recording device. They are put back before the
    // ASSERT, which would otherwise leave the test early with the shared capabilities altered.
    GetGraphicsCapabilities().supportsRenderTextures = true;
    GetGraphicsCapabilities().npotRenderTextureSupport = 2;
    for (bool& supported : GetGraphicsCapabilities().supportsRenderTextureFormat)
        supported = true;
    const bool created = texture.Create();
    GetGraphicsCapabilities() = savedCaps;
    ASSERT_TRUE(created);
    camera.SetTargetTexture(texture.GetInstanceID());
    ASSERT_NE(nullptr, camera.GetTargetColorBuffer(0));

    // The hooks are in place just around Release, the step whose effect on the camera is checked.
    InstallCameraRenderTargetHooks();
    LogCapture log;
    texture.Release();
    RemoveCameraRenderTargetHooks();
    EXPECT_EQ(nullptr, camera.GetTargetColorBuffer(0));
    EXPECT_EQ(nullptr, camera.GetTargetDepthBuffer());
    // The camera still counts one colour buffer although its pointer is now null, so the count
    // alone does not tell that there is a surface to draw into.
    EXPECT_EQ(1, camera.GetTargetColorBufferCount());
    EXPECT_EQ(texture.GetInstanceID(), camera.GetTargetTextureID()) << "the texture itself stays the target";
    // Buffers set through SetTargetBuffers log an error when released, as the test before shows;
    // those that came with a target texture go silently.
    EXPECT_EQ(0u, log.Count());

    // A texture that is not the target, whose buffers are not the camera's, is none of its business.
    camera.SetTargetTexture(0);
    RenderSurfaceBase* const colorBefore = camera.GetTargetColorBuffer(0);
    // Neither the null surfaces nor the texture ID match the camera now, so its colour buffer must
    // be the same before and after.
    GetRenderManager().ReleasingRenderBuffers(nullptr, nullptr, texture.GetInstanceID());
    EXPECT_EQ(colorBefore, camera.GetTargetColorBuffer(0));
}

namespace
{
// The render hooks are plain function pointers, so the tests steer and observe them through these
// globals and set them anew for each case.
bool gHasSkybox = false;
int32_t gSkyboxDraws = 0;
bool HasSkyboxHook(Camera&)
{
    return gHasSkybox;
}
void DrawSkyboxHook(Camera&)
{
    ++gSkyboxDraws;
}
} // namespace

TEST_F(CameraRenderingTest, ACameraDrawsIntoTheBackBufferOnlyWhenItsClearKeepsWhatIsThere)
{
    Camera& camera = MakeCamera("Main");
    struct Case
    {
        uint32_t clearFlags;
        bool imageEffectTarget;
        bool backBuffer;
    };
    const Case cases[] = {
        {Camera::kClearSkybox, false, false},   {Camera::kClearSolidColor, false, false},
        {Camera::kClearDepthOnly, false, true}, {Camera::kClearNothing, false, true},
        {Camera::kClearNothing, true, false}, // an effect target is needed: never the back buffer
    };
    for (const Case& c : cases)
    {
        camera.SetClearFlags(c.clearFlags);
        // Flags that replace the colour keep the camera off the back buffer; depth-only and no
        // clear let it draw there, unless an effect target is needed.
        EXPECT_EQ(c.backBuffer, camera.RendersIntoBackBuffer(c.imageEffectTarget))
            << c.clearFlags << " " << c.imageEffectTarget;
    }
    // A camera with a target texture draws into it.
    camera.SetTargetTexture(MakeRenderTexture(16, 16).GetInstanceID());
    EXPECT_FALSE(camera.RendersIntoBackBuffer(false));
    camera.SetTargetTexture(0);
    // The deferred paths always draw into an effect target, the others only with effects.
    EXPECT_FALSE(camera.NeedsImageEffectTarget());
    GetGraphicsCapabilities().hasDeferredShading = true;
    const bool savedRenderTextures = GetGraphicsCapabilities().supportsRenderTextures;
    GetGraphicsCapabilities().supportsRenderTextures = true;
    camera.SetRenderingPath(3);
    // The requested path may not be the one the camera ends up with, so the check ties the two
    // answers together: an effect target is needed exactly when the path in use is 3.
    EXPECT_EQ(camera.GetRenderingPath() == 3, camera.NeedsImageEffectTarget());
    GetGraphicsCapabilities().hasDeferredShading = false;
    GetGraphicsCapabilities().supportsRenderTextures = savedRenderTextures;
}

namespace
{
bool HasImageEffectsHook(Camera&)
{
    return true;
}
} // namespace

// Anti-aliasing the device does on its own surfaces is lost in an effect target:
// a camera with effects then draws without one, straight into the back buffer. A
// device that multisamples render textures too keeps the effect target.
TEST_F(CameraRenderingTest, MultisamplingOnTheDevicesSurfacesTakesTheImageEffectTargetAway)
{
    Camera& camera = MakeCamera("Main");
    // A solid-colour clear normally rules the back buffer out, so reaching it in the loop can only
    // come from multisampling.
    camera.SetClearFlags(Camera::kClearSolidColor);
    CameraRenderHooks hooks;
    hooks.hasImageEffects = &HasImageEffectsHook;
    SetCameraRenderHooks(hooks);
    auto* quality = static_cast<QualitySettings*>(
        Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    quality->ResetToDefaults();
    m_Assets.push_back(quality->GetInstanceID());
    SetManagerBySlot(kQualitySettingsSlot, quality);
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool savedBuffers = caps.hasMultisampledRenderBuffers;
    const bool savedToTexture = caps.hasMultisampledRenderToTexture;
    // The effect target goes only when three things meet: more than one sample, a device that
    // multisamples its own surfaces, and no multisampling into textures. With 4 samples, for
    // example, {4, true, false} loses it, while dropping the first capability or adding the second
    // keeps it.
    const struct
    {
        int32_t antiAliasing;
        bool multisampling, intoTextures;
        bool effectTarget;
    } cases[] = {
        {1, true, false, true},  {2, true, false, false}, {4, true, false, false},
        {4, false, false, true}, {4, true, true, true},
    };
    for (const auto& c : cases)
    {
        // The setting is written to the quality level in use, the one the camera goes by.
        quality->m_QualitySettings[size_t(quality->GetCurrentIndex())].antiAliasing = c.antiAliasing;
        caps.hasMultisampledRenderBuffers = c.multisampling;
        caps.hasMultisampledRenderToTexture = c.intoTextures;
        const bool needed = camera.NeedsImageEffectTarget();
        EXPECT_EQ(needed, c.effectTarget) << c.antiAliasing << " " << c.multisampling << " " << c.intoTextures;
        EXPECT_EQ(camera.RendersIntoBackBuffer(needed), !c.effectTarget)
            << "a solid-colour clear reaches the back buffer only under multisampling";
    }
    caps.hasMultisampledRenderBuffers = savedBuffers;
    caps.hasMultisampledRenderToTexture = savedToTexture;
    // The slot is emptied here, while the object itself stays listed in m_Assets.
    SetManagerBySlot(kQualitySettingsSlot, nullptr);
    SetCameraRenderHooks(CameraRenderHooks());
}

TEST_F(CameraRenderingTest, ASkyboxCameraLeavesTheColourToItsSkyboxAndDrawsItBetweenItsEvents)
{
    Camera& camera = MakeCamera("Main");
    camera.SetBackgroundColor(ColorRGBAf{0.25f, 0.5f, 0.75f, 1.0f});
    CameraRenderHooks hooks;
    hooks.hasSkyboxMaterial = &HasSkyboxHook;
    hooks.drawSkybox = &DrawSkyboxHook;
    SetCameraRenderHooks(hooks);
    struct Case
    {
        bool hasSkybox;
        bool fullClear;
        const char* clear;
        int32_t draws;
    };
    // With a skybox the mask is 6, as the sky will cover the colour. Where the device clears the
    // full target the mask is 7, but with a zero colour rather than the background. Without a
    // material the background colour is used and nothing is drawn.
    const Case cases[] = {
        {true, false, "Clear(6, 0, 0, 0, 0, 1, 0)", 1},
        {true, true, "Clear(7, 0, 0, 0, 0, 1, 0)", 1},
        {false, false, "Clear(7, 0.25, 0.5, 0.75, 1, 1, 0)", 0},
    };
    for (const Case& c : cases)
    {
        gHasSkybox = c.hasSkybox;
        GetGraphicsCapabilities().clearsFullTargetWithSkybox = c.fullClear;
        gSkyboxDraws = 0;
        device.calls.clear();
        // Clear and RenderSkybox are called directly rather than through a whole render, so the
        // recorded clear can only come from this one call.
        camera.Clear();
        camera.RenderSkybox();
        EXPECT_EQ(std::vector<std::string>{c.clear}, device.CallsStartingWith("Clear")) << c.hasSkybox;
        EXPECT_EQ(c.draws, gSkyboxDraws);
    }
    // Only the colour part, when asked for.
    device.calls.clear();
    gHasSkybox = false;
    // The argument narrows the mask from 7 to 1, the colour bit. The background colour appears
    // because there is no skybox material at this point.
    camera.Clear(true);
    EXPECT_EQ(std::vector<std::string>{"Clear(1, 0.25, 0.5, 0.75, 1, 1, 0)"}, device.CallsStartingWith("Clear"));
    GetGraphicsCapabilities().clearsFullTargetWithSkybox = false;
    SetCameraRenderHooks(CameraRenderHooks{});
}

TEST_F(CameraRenderingTest, RenderingByScriptPutsBackTheDeviceStateItFound)
{
    Camera& camera = MakeCamera("Main");
    Camera& other = MakeCamera("Other");
    MessageRecorder& recorder = AddRecorder(*camera.GetGameObjectPtr());
    // Another camera is made current, so that putting the old one back can be told from leaving
    // the rendering camera or none.
    GetRenderManager().SetCurrentCamera(&other);
    Matrix4x4f view;
    view.SetTranslate(Vector3f{1.0f, 2.0f, 3.0f});
    device.SetViewMatrix(view);
    // Odd values that a render of this camera would not set by itself: its own viewport is the
    // whole screen, 1000 wide.
    device.SetViewport(RectInt{1, 2, 30, 40});
    MessageRecorder::Log().clear();
    camera.RenderFromScript(0);
    EXPECT_EQ(1, MessageRecorder::Count("OnPreRender", "Main"));
    EXPECT_EQ(&other, GetRenderManager().GetCurrentCamera());
    // Compared byte for byte, so the old matrix has to be put back as it was and not worked out
    // again with rounding.
    EXPECT_EQ(0, std::memcmp(&view, &device.GetViewMatrix(), sizeof(Matrix4x4f)));
    EXPECT_EQ(30, device.GetViewport().width);
    // With a replacement shader no script messages run.
    MessageRecorder::Log().clear();
    auto* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    // The same call with a shader still renders, but neither OnPreRender nor OnPostRender may
    // reach the recorder that counted one message above.
    camera.RenderFromScript(0, shader, "RenderType");
    EXPECT_EQ(0, MessageRecorder::Count("OnPreRender", "Main"));
    EXPECT_EQ(0, MessageRecorder::Count("OnPostRender", "Main"));
    DeleteObject(shader);
    (void)recorder;
}
