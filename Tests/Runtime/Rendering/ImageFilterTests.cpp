// Blits through materials and the chains of image effects a camera runs, on the
// recording device.

#include "Managed/Engine/Rendering/Graphics.h"
#include "Managed/Engine/Textures/RenderTexture.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/ShaderAssets/ShaderAssetTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// ---- Blits ----------------------------------------------------------------------------------------

namespace
{
const char kThreePassShader[] = R"shader(Shader "Test/ThreePasses" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader {
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
  Pass { Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } }
}
}
)shader";

const char kCopyShader[] = R"shader(Shader "Hidden/BlitCopy" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader { Pass { ZTest Always Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } }
}
)shader";

class BlitTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        ClearLogMessageOnceSet();
    }

    Material* NewMaterial(const char* shaderText, const char* name)
    {
        Material* material = Track(Material::CreateMaterial(NewShader(shaderText), 0));
        material->SetName(name);
        return material;
    }

    // The corners of a recorded quad draw: x, y, z of its first four vertices.
    std::vector<float> Corners(size_t draw) const
    {
        const RecordingGfxDevice::DrawRecord& record = m_Device.draws[draw];
        std::vector<float> corners;
        for (size_t v = 0; v < 4 && (v + 1) * record.stride <= record.vertices.size(); ++v)
        {
            float position[3];
            std::memcpy(position, record.vertices.data() + v * record.stride, sizeof(position));
            corners.insert(corners.end(), position, position + 3);
        }
        return corners;
    }

    ShaderPassContext m_Context;
};
} // namespace

TEST_F(BlitTest, PassMinusOneDrawsEveryPassAndAPassOutOfRangeDrawsNothing)
{
    Material* material = NewMaterial(kThreePassShader, "M");
    ASSERT_EQ(material->GetPassCount(), 3);
    struct Case
    {
        int32_t pass;
        size_t quads;
        const char* error;
    };
    const Case cases[] = {
        {-1, 3, nullptr},
        {1, 1, nullptr},
        {3, 0, "Invalid pass number (3) for Graphics.Blit (Material \"M\" with 3 passes)"},
        {-2, 0, "Invalid pass number (-2) for Graphics.Blit (Material \"M\" with 3 passes)"},
    };
    Matrix4x4f view;
    view.SetTranslate(Vector3f{1.0f, 2.0f, 3.0f});
    for (const Case& c : cases)
    {
        m_Device.draws.clear();
        m_Device.SetViewMatrix(view);
        LogCapture log;
        BlitWithMaterial(m_Context, nullptr, nullptr, *material, c.pass, true);
        EXPECT_EQ(m_Device.draws.size(), c.quads) << "pass " << c.pass;
        EXPECT_EQ(log.Count(), c.error != nullptr ? 1u : 0u) << "pass " << c.pass;
        if (c.error != nullptr)
        {
            EXPECT_EQ(log.CountContaining(c.error), 1u) << c.error;
        }
        EXPECT_EQ(m_Device.GetViewMatrix().Get(0, 3), 1.0f) << "the device's matrices come back";
    }
    // Each quad covers the 0..1 square at depth 0.1.
    m_Device.draws.clear();
    BlitWithMaterial(m_Context, nullptr, nullptr, *material, 0, true);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    EXPECT_EQ(Corners(0), (std::vector<float>{0, 0, 0.1f, 0, 1, 0.1f, 1, 1, 0.1f, 1, 0, 0.1f}));
}

TEST_F(BlitTest, PlainBlitsNeedTheBlitCopyShaderAndKeepItsMaterial)
{
    LogCapture log;
    Blit(m_Context, nullptr, nullptr);
    Blit(m_Context, nullptr, nullptr);
    EXPECT_EQ(log.CountContaining("Unable to use Blit. Shader is not yet initialized!"), 2u)
        << "an error each time, nothing remembered";
    EXPECT_TRUE(m_Device.draws.empty());

    auto* mapper = Track(static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault)));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    mapper->GetShaders().Add(NewShader(kCopyShader), kBlitCopyShaderName);
    Blit(m_Context, nullptr, nullptr);
    EXPECT_EQ(m_Device.draws.size(), 1u);
    Material* material = GetBlitCopyMaterial();
    ASSERT_NE(material, nullptr);
    Track(material);
    EXPECT_EQ(GetBlitCopyMaterial(), material);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    EXPECT_EQ(log.Count(), 2u);
    SetManagerBySlot(kScriptMapperSlot, nullptr);
}

TEST_F(BlitTest, TheManagedBlitsReachTheEngineWithTheirPass)
{
    StartScriptingRuntimeForTests();
    SetScriptingClassForClassID(ClassID::Material, ri2var::ClassOf<RovedEngine::Material>());
    Material* material = NewMaterial(kThreePassShader, "M");
    auto* managed = reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(material));
    ASSERT_NE(managed, nullptr);

    LogCapture log;
    RovedEngine::Graphics::Blit(nullptr, static_cast<RovedEngine::RenderTexture*>(nullptr), managed);
    EXPECT_EQ(m_Device.draws.size(), 3u) << "every pass by default";
    RovedEngine::Graphics::Blit(nullptr, managed, 1);
    EXPECT_EQ(m_Device.draws.size(), 4u);
    RovedEngine::Graphics::Blit(nullptr, managed, 3);
    EXPECT_EQ(m_Device.draws.size(), 4u);
    EXPECT_EQ(log.CountContaining("Invalid pass number (3) for Graphics.Blit (Material \"M\" with 3 passes)"), 1u);
    RovedEngine::Graphics::Blit(nullptr, static_cast<RovedEngine::RenderTexture*>(nullptr));
    EXPECT_EQ(log.CountContaining("Unable to use Blit. Shader is not yet initialized!"), 1u);
    ClearScriptingClassesForClassIDs();
}

// ---- Image filter chains ------------------------------------------------------------------------------

namespace
{
struct EffectCall
{
    Roved::Component* component;
    RenderTexture* source;
    RenderTexture* destination;
};
std::vector<EffectCall> gEffectCalls;

void RecordEffect(Roved::Component& component, RenderTexture* source, RenderTexture* destination)
{
    gEffectCalls.push_back(EffectCall{&component, source, destination});
}

void OtherEffect(Roved::Component& component, RenderTexture* source, RenderTexture* destination)
{
    RecordEffect(component, source, destination);
}

// A camera on a 1000 x 500 screen, current while the test runs, with the pool
// making real render textures on the recording device, any size and format.
class ImageFilterTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        m_SavedCaps = GetGraphicsCapabilities();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.supportsRenderTextures = true;
        caps.npotRenderTextureSupport = 2;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        m_Saved = FindGfxDevice();
        SetGfxDevice(&m_Device);
        InstallCameraRenderTargetHooks();
        ClearLogMessageOnceSet();
        gEffectCalls.clear();
        m_Camera = &MakeCamera("Main");
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        GetRenderTexturePool().ReleaseAll();
        RenderTexture::SetActive(nullptr);
        RemoveCameraRenderTargetHooks();
        SetGfxDevice(m_Saved);
        GetGraphicsCapabilities() = m_SavedCaps;
        RenderingTest::TearDown();
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Saved = nullptr;
    GraphicsCaps m_SavedCaps;
    Camera* m_Camera = nullptr;
    ShaderPassContext m_Context;
};
} // namespace

TEST_F(ImageFilterTest, AScriptsActiveTextureTakesTheDrawsAndNullGivesThemToTheScreenAgain)
{
    StartScriptingRuntimeForTests();
    SetScriptingClassForClassID(ClassID::RenderTexture, ri2var::ClassOf<RovedEngine::RenderTexture>());
    RenderTexture& texture = MakeRenderTexture(16, 16);
    auto* managed = reinterpret_cast<RovedEngine::RenderTexture*>(GetOrCreateScriptingWrapper(&texture));
    RovedEngine::RenderTexture::set_active(managed);
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    EXPECT_EQ(RovedEngine::RenderTexture::get_active(), managed);
    EXPECT_NE(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());
    RovedEngine::RenderTexture::set_active(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(RovedEngine::RenderTexture::get_active(), nullptr);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());
    ClearScriptingClassesForClassIDs();
}

TEST_F(ImageFilterTest, InAChainOfThreeEffectsOnlyTheThirdWritesTheFinalTarget)
{
    GameObject& gameObject = *m_Camera->GetGameObjectPtr();
    Roved::Component& transform = T(gameObject);
    Roved::Component& recorder = AddRecorder(gameObject);
    ImageFilters filters;
    // Registered out of order; they run in the order of their components.
    filters.AddFilter(ImageFilter{&recorder, &RecordEffect});
    filters.AddFilter(ImageFilter{m_Camera, &RecordEffect});
    filters.AddFilter(ImageFilter{&transform, &RecordEffect});
    filters.AddFilter(ImageFilter{m_Camera, &RecordEffect}); // replaces the equal entry
    RenderTexture& final = MakeRenderTexture(1000, 500);

    filters.Prepare(false, false, 1);
    RenderTexture* first = filters.GetFirstTemporary();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDataWidth(), 1000);
    EXPECT_NE(first->GetDepthFormat(), 0) << "the camera draws into it with depth";
    EXPECT_EQ(filters.GetTargetTexture(false, false), first);
    filters.Render(m_Context, &final, false, false, false, false);

    ASSERT_EQ(gEffectCalls.size(), 3u);
    EXPECT_EQ(gEffectCalls[0].component, &transform);
    EXPECT_EQ(gEffectCalls[1].component, m_Camera);
    EXPECT_EQ(gEffectCalls[2].component, &recorder);
    EXPECT_EQ(gEffectCalls[0].source, first);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(gEffectCalls[i].destination, nullptr) << i;
        EXPECT_NE(gEffectCalls[i].destination, gEffectCalls[i].source) << i;
        EXPECT_EQ(gEffectCalls[i].destination == &final, i == 2) << "only the third writes the final target";
        if (i > 0)
        {
            EXPECT_EQ(gEffectCalls[i].source, gEffectCalls[i - 1].destination) << i;
        }
    }
    EXPECT_EQ(filters.GetLastTarget(), &final);
    EXPECT_EQ(filters.GetFirstTemporary(), nullptr);
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0) << "every temporary went back to the pool";
}

TEST_F(ImageFilterTest, OpaqueEffectsHandTheirResultToTheFinalOnesThroughTheSecondTemporary)
{
    Roved::Component& transform = T(*m_Camera->GetGameObjectPtr());
    ImageFilters filters;
    filters.AddFilter(ImageFilter{&transform, &RecordEffect, false, true});
    filters.AddFilter(ImageFilter{&transform, &OtherEffect});
    filters.Prepare(false, false, 1);
    RenderTexture* first = filters.GetFirstTemporary();
    RenderTexture* second = filters.GetSecondTemporary();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDepthFormat(), 0);
    EXPECT_EQ(filters.GetTargetTexture(false, false), second) << "transparent objects draw over the opaque result";

    filters.Render(m_Context, nullptr, false, true, false, false);
    filters.Render(m_Context, nullptr, false, false, false, false);
    ASSERT_EQ(gEffectCalls.size(), 2u);
    EXPECT_EQ(gEffectCalls[0].source, first);
    EXPECT_EQ(gEffectCalls[0].destination, second);
    EXPECT_EQ(gEffectCalls[1].source, second);
    EXPECT_EQ(gEffectCalls[1].destination, nullptr) << "the back buffer";

    gEffectCalls.clear();
    filters.RemoveFilter(transform, &OtherEffect);
    filters.RemoveFilter(transform, &RecordEffect);
    EXPECT_FALSE(filters.HasFilters());
}

TEST_F(ImageFilterTest, WithoutRenderTexturesEffectsAreSkippedWithOneError)
{
    ImageFilters filters;
    filters.AddFilter(ImageFilter{m_Camera, &RecordEffect});
    GetGraphicsCapabilities().supportsRenderTextures = false;
    LogCapture log;
    filters.Prepare(false, false, 1);
    filters.Prepare(false, false, 1);
    GetGraphicsCapabilities().supportsRenderTextures = true;
    EXPECT_EQ(log.CountContaining("can't use image filters (npot-RT are not supported or RT are disabled completely)"),
              1u);
    EXPECT_EQ(filters.GetFirstTemporary(), nullptr);
}

TEST_F(ImageFilterTest, ABlitWithoutSourceCopiesTheCurrentCamerasPixelsOfTheActiveTarget)
{
    RenderTexture& destination = MakeRenderTexture(1024, 512);
    m_Camera->SetNormalizedViewportRect(Rectf{0.5f, 0.5f, 0.5f, 0.5f});
    Blit(m_Context, nullptr, &destination);
    GetRenderManager().SetCurrentCamera(nullptr);
    Blit(m_Context, nullptr, &destination);
    EXPECT_EQ(m_Device.CallsStartingWith("GrabIntoRenderTexture"),
              (std::vector<std::string>{"GrabIntoRenderTexture(500, 250, 500, 250)",
                                        "GrabIntoRenderTexture(0, 0, 1024, 512)"}));
}

TEST_F(ImageFilterTest, ACameraWithAnEffectRendersIntoATemporaryThatTheEffectCopiesToTheScreen)
{
    InstallStandardRenderLoop();
    Roved::Component& transform = T(*m_Camera->GetGameObjectPtr());
    GetCameraRenderLoopHolder(*m_Camera).imageFilters.AddFilter(ImageFilter{&transform, &RecordEffect});
    GetRenderManager().SetCurrentCamera(nullptr);
    RenderFrame();

    ASSERT_EQ(gEffectCalls.size(), 1u);
    ASSERT_NE(gEffectCalls[0].source, nullptr);
    EXPECT_EQ(gEffectCalls[0].source->GetDataWidth(), 1000);
    EXPECT_EQ(gEffectCalls[0].destination, nullptr) << "the camera's target: the back buffer";
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 0);
    // The camera drew into the temporary.
    RenderSurfaceBase* temporary = gEffectCalls[0].source->GetColorSurface();
    ASSERT_NE(temporary, nullptr);
    EXPECT_TRUE(std::any_of(m_Device.boundSetups.begin(), m_Device.boundSetups.end(),
                            [&](const RenderTargetSetup& setup) { return setup.color[0] == temporary; }));
    SetCameraRenderHooks(CameraRenderHooks{});
}

TEST_F(ImageFilterTest, LoopTemporariesStayUntilTheCameraRenderEndsAndSlotOneIsTheBoundTarget)
{
    CameraRenderLoopHolder& holder = GetCameraRenderLoopHolder(*m_Camera);
    RenderTexturePool& pool = GetRenderTexturePool();
    RenderTexture* light = TakeLoopTemporary(holder, kLoopSlotLightBuffer, 64, 32, kRTFormatARGB32, 0, "Light Buffer");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(GetLoopTemporaryTexture(holder, kLoopSlotLightBuffer), light);
    EXPECT_EQ(pool.GetTakenCount(), 1);
    // A second texture for the slot gives the first back.
    RenderTexture* other = TakeLoopTemporary(holder, kLoopSlotLightBuffer, 32, 32, kRTFormatARGB32, 0, "Light Buffer");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 1);

    // Slot 1 answers the render target bound now, whatever the slot holds.
    auto* stored = dynamic_cast<RenderTexture*>(
        DereferenceInstanceID(pool.GetTemporary(8, 8, 0, kRTFormatARGB32, 0, 1, 0, 1)));
    SetLoopTemporaryTexture(holder, kLoopSlotActiveTarget, stored);
    RenderTexture& bound = MakeRenderTexture(16, 16);
    RenderTexture::SetActive(&bound);
    EXPECT_EQ(GetLoopTemporaryTexture(holder, kLoopSlotActiveTarget), &bound);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(GetLoopTemporaryTexture(holder, kLoopSlotActiveTarget), nullptr);
    InstallStandardRenderLoop();
    EXPECT_EQ(m_Camera->GetTargetTexture(kLoopSlotLightBuffer), other) << "the camera reads its holder's slots";
    SetCameraRenderHooks(CameraRenderHooks{});

    // The render's context holds the shared scene until the render ends.
    auto* scene = NewWithLabel<SharedRendererScene>(kMemTempJobAlloc);
    RenderLoopContext& context = CreateRenderLoopContext(*m_Camera, *scene, holder);
    EXPECT_EQ(holder.context, &context);
    EXPECT_EQ(context.holder, &holder);
    EXPECT_EQ(scene->GetRefCount(), 2);
    ReleaseCameraRenderLoop(holder);
    EXPECT_EQ(holder.context, nullptr);
    EXPECT_EQ(scene->GetRefCount(), 1);
    EXPECT_EQ(pool.GetTakenCount(), 0);
    EXPECT_EQ(GetLoopTemporaryTexture(holder, kLoopSlotLightBuffer), nullptr);
    scene->Release(kMemTempJobAlloc);
}
