#include "Runtime/Rendering/LegacyDeferredLighting.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/assets/Material.h"
#include "Runtime/Shaders/assets/RenderingMaterials.h"
#include "Runtime/Shaders/runtime/PassState.h"
#include "Runtime/Shaders/runtime/ShaderObjects.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

void LegacyLightBufferClearColor(bool hdr, float out[4])
{
    const float value = hdr ? 0.0f : 1.0f;
    std::fill(out, out + 4, value);
}

namespace legacy_deferred
{
Material* gLegacyMaterial = nullptr;

bool HasVisibleLight(const ActiveLights& lights)
{
    return std::any_of(lights.lights.begin(), lights.lights.end(),
                       [](const ActiveLight& light) { return light.light != nullptr && light.visible; });
}

// The buffer the lights add to: camera-sized when a light draws, else the fake
// one; cleared either way and kept in slot 8.
RenderTexture* MakeLightBuffer(Camera& camera, CameraRenderLoopHolder& holder, const CameraTargetSurfaces& target,
                               bool hdr, bool lit)
{
    const Rectf pixels = camera.GetPixelRect();
    const int32_t width = lit ? std::max(1, int32_t(pixels.width)) : 16;
    const int32_t height = lit ? std::max(1, int32_t(pixels.height)) : 16;
    const int32_t format = lit && hdr ? kRTFormatARGBHalf : kRTFormatARGB32;
    RenderTexture* buffer =
        TakeLoopTemporary(holder, kLoopSlotLightBuffer, width, height, format, 0, lit ? "Light Buffer" : "Fake Light Buffer");
    if (buffer == nullptr)
        return nullptr;
    RenderSurfaceBase* colors[1] = {buffer->GetColorSurface()};
    if (lit)
        RenderTexture::SetActiveSurfaces(1, colors, target.depth, buffer, 0, -1, 0, kRTActivateColorNotNeeded);
    else
        RenderTexture::SetActive(buffer);
    float clear[4];
    LegacyLightBufferClearColor(hdr, clear);
    GetGfxDevice().Clear(1, clear, 1.0f, 0);
    return buffer;
}
} // namespace legacy_deferred

DeferredOutputs RenderLegacyDeferredLighting(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque,
                                             dynamic_array<RenderObjectEntry>& forward, CullResults& results,
                                             const ForwardShadows* shadows)
{
    using namespace legacy_deferred;
    DeferredOutputs outputs;
    outputs.rendered = true;
    Camera& camera = *context.camera;
    CameraRenderLoopHolder& holder = GetCameraRenderLoopHolder(camera);
    ShaderPassContext& passContext = GetDefaultPassContext();
    GfxDevice& device = GetGfxDevice();
    if (GraphicsSettings* settings = GetGraphicsSettings())
        CreateMaterialIfNeeded(settings->m_LegacyDeferred, gLegacyMaterial, 2, 61);
    const bool hdr = camera.GetHDR();
    const int32_t hdrKeyword = ShaderKeyword::Create("ROVED_HDR_ON");
    if (hdr)
        passContext.keywords.Enable(hdrKeyword);
    else
        passContext.keywords.Disable(hdrKeyword);

    RenderNodeQueue& queue = *context.nodeQueue;
    dynamic_array<uint32_t> sorted(kMemTempAlloc);
    SortDeferredIndices(sorted, opaque.size(),
                        LegacyDeferredObjectLess{
                            DeferredObjectLess{opaque.data(), queue.GetNodeArray(), DeferredDistanceSort(camera)}},
                        GetJobSystemQueue());
    const Vector4f fade = SetupDeferredFrameValues(camera);
    SetBuiltinVector(device, "roved_LightmapFade", fade);
    const CameraTargetSurfaces cameraTarget = GetCameraTargetSurfaces();
    const ActiveLights& lights = results.GetSharedRendererScene().activeLights;
    const LightLayerStencilTable layers = BuildLightLayerStencilTable(GetLightExcludedLayers(lights));
    LightSetupScope lightSetup(passContext);

    // The base pass: normals into their target, the geometry's stencil marks.
    DeferredPreparation preparation;
    const QualitySettings* quality = GetQualitySettings();
    const float shadowDistance =
        quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowDistance : 0.0f;
    PrepareDeferredObjects(queue, opaque.data(), sorted.data(), sorted.size(), camera.GetForward(), shadowDistance,
                           false, 3, forward, preparation);
    const Rectf pixels = camera.GetPixelRect();
    RenderTexture* normals = TakeLoopTemporary(holder, kLoopSlotNormalsSpec, std::max(1, int32_t(pixels.width)),
                                               std::max(1, int32_t(pixels.height)), kRTFormatARGB32, 0,
                                               "Deferred NormalsSpec");
    if (normals == nullptr)
    {
        BindCameraTargetSurfaces(cameraTarget);
        passContext.keywords.Disable(hdrKeyword);
        return outputs;
    }
    const bool keepDepth = camera.GetClearFlags() == Camera::kClearNothing;
    RenderSurfaceBase* normalsColor[1] = {normals->GetColorSurface()};
    RenderTexture::SetActiveSurfaces(1, normalsColor, cameraTarget.depth, normals, 0, -1, 0,
                                     kRTActivateColorNotNeeded | (keepDepth ? 0u : uint32_t(kRTActivateDepthNotNeeded)));
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(GBufferClearFlags(camera.GetClearFlags()), zero, 1.0f, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    RunCameraEvent(camera, kCameraEventBeforeGBuffer);
    DrawDeferredGeometryPass(device, queue, opaque.data(), sorted.data(), sorted.size(), preparation, layers, 3,
                             Shading::kPassTypePrepassBase, false, passContext);
    RunCameraEvent(camera, kCameraEventAfterGBuffer);

    RenderTexture* depth = GetDeferredDepth(camera, holder, queue, cameraTarget.texture, outputs.resolvedDepth,
                                            passContext);
    outputs.depth = depth;
    SetGlobalLoopTexture(passContext, "_CameraDepthTexture", depth);
    SetGlobalLoopTexture(passContext, "_LastCameraDepthTexture", depth);
    SetGlobalLoopTexture(passContext, "_CameraNormalsTexture", normals);
    SetGlobalLoopTexture(passContext, "_LastCameraNormalsTexture", normals);

    // The lights, into the light buffer with the camera's depth and stencil.
    const bool lit = gLegacyMaterial != nullptr && HasVisibleLight(lights);
    RunCameraEvent(camera, kCameraEventBeforeLighting);
    RenderTexture* lightBuffer = MakeLightBuffer(camera, holder, cameraTarget, hdr, lit);
    if (lit && lightBuffer != nullptr)
    {
        DeferredLightStage stage;
        stage.camera = &camera;
        stage.lights = &lights;
        stage.shadows = shadows;
        stage.material = gLegacyMaterial;
        stage.hdr = hdr;
        stage.legacy = true;
        stage.shadowFade = fade;
        stage.layers = layers;
        RenderDeferredLights(stage, passContext);
    }
    SetBuiltinVector(device, "roved_LightmapFade", Vector4f{fade.x, fade.y, 1.0f, 1.0f});
    RunCameraEvent(camera, kCameraEventAfterLighting);
    lightSetup.End();

    // The final pass: each object lit by the buffer, over the camera's colour.
    BindCameraTargetSurfaces(cameraTarget);
    device.SetUserBackfaceMode(false);
    ClearCameraColor(camera);
    SetGlobalLoopTexture(passContext, "_LightBuffer", lightBuffer);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    RunCameraEvent(camera, kCameraEventBeforeFinalPass);
    DrawDeferredGeometryPass(device, queue, opaque.data(), sorted.data(), sorted.size(), preparation, layers, 3,
                             Shading::kPassTypePrepassFinal, false, passContext);
    RunCameraEvent(camera, kCameraEventAfterFinalPass);
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        SetGlobalLoopTexture(passContext, "_CameraGBufferTexture2", normals);
        outputs.depthNormals = CombineDepthNormals(camera, holder, passContext);
    }
    BindCameraTargetSurfaces(cameraTarget);
    SetupCameraRender(camera, 0);
    passContext.keywords.Disable(hdrKeyword);
    return outputs;
}
