/*
 * Renders one camera's opaque objects by light pre-pass: normals first, then the lights, then the
 * objects again with the lighting applied. RenderLegacyDeferredLighting sorts the objects, splits
 * off the forward ones and passes a LegacyFrame of references through the steps. The order is
 * fixed, because the lights need the depth and normals bound, and the final pass reads the buffer
 * the lights filled. The base pass and the lit light buffer are both bound with the camera's depth
 * surface, so depth and stencil written by the first are there for the second. Working textures
 * come from numbered slots of the camera's loop holder and are not given back here.
 */
#include "Runtime/Rendering/LegacyDeferredLighting.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/PerObjectShaderData.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

void LegacyLightBufferClearColor(bool hdr, float out[4])
{
    const float value = hdr ? 0.0f : 1.0f;
    // The fourth channel starts from the same no-light value as the colour.
    std::fill(out, out + 4, value);
}

namespace legacy_deferred
{
BuiltinShaderMaterial gLegacyMaterial(kBuiltinShaderTypeLegacyDeferred, 2);

Material* LegacyMaterial()
{
    return gLegacyMaterial.Get();
}

// The frame's lightmaps: taken with their decode values at the start, given back at the end.
struct LightmapSnapshotScope
{
    // LegacyFrame receives the bare snapshot pointer, so this scope has to outlive the base and
    // final passes that bind it.
    explicit LightmapSnapshotScope(ShaderPassContext& context) : snapshot(AcquireLightmapSnapshot())
    {
        // Without lightmaps the decode values stay as they were; the destructor still runs and
        // passes the null on.
        if (snapshot == nullptr)
            return;
        Vector4f baked{0.0f, 0.0f, 0.0f, 0.0f}, realtime{0.0f, 0.0f, 0.0f, 0.0f};
        GetLightmapDecodeValues(baked, realtime);
        SetLightmapDecodeValues(baked, realtime, context);
    }
    ~LightmapSnapshotScope() { ReleaseLightmapSnapshot(snapshot); }
    // A copy would release the same snapshot a second time.
    LightmapSnapshotScope(const LightmapSnapshotScope&) = delete;
    LightmapSnapshotScope& operator=(const LightmapSnapshotScope&) = delete;

    SharedLightmapSettingsData* snapshot;
};

bool HasVisibleLight(const ActiveLights& lights)
{
    // An entry may have lost its light, so the pointer is tested before the visible flag counts.
    // One match is enough: the answer only chooses between the camera-sized buffer and the small
    // one.
    return std::any_of(lights.lights.begin(), lights.lights.end(),
                       [](const ActiveLight& light) { return light.light != nullptr && light.visible; });
}

// The buffer the lights add to: camera-sized when a light draws, else the fake
// one; cleared either way and kept in slot 8.
RenderTexture* MakeLightBuffer(Camera& camera, CameraRenderLoopHolder& holder, const CameraTargetSurfaces& target,
                               bool hdr, bool lit)
{
    const Rectf pixels = camera.GetPixelRect();
    // The cast drops the fraction, and the lower bound keeps a tiny view from asking for an empty
    // texture: a width of 0.6 becomes 0 and then 1.
    const int32_t width = lit ? std::max(1, int32_t(pixels.width)) : 16;
    const int32_t height = lit ? std::max(1, int32_t(pixels.height)) : 16;
    // The fake buffer stays at 8 bits per channel even with HDR, since it holds nothing but the
    // clear value, 0 or 1.
    const int32_t format = lit && hdr ? kRTFormatARGBHalf : kRTFormatARGB32;
    RenderTexture* buffer = TakeLoopTemporary(holder, kLoopSlotLightBuffer, width, height, format, 0,
                                              lit ? "Light Buffer" : "Fake Light Buffer");
    if (buffer == nullptr)
        return nullptr;
    RenderSurfaceBase* colors[1] = {buffer->GetColorSurface()};
    // The lit buffer is paired with the camera's depth surface so that lights can test against the
    // geometry. The fake one is 16 x 16 and does not match that surface, so it is bound alone. The
    // old colour need not be loaded, as the clear below replaces it.
    if (lit)
        RenderTexture::SetActiveSurfaces(1, colors, target.depth, buffer, 0, -1, 0, kRTActivateColorNotNeeded);
    else
        RenderTexture::SetActive(buffer);
    float clear[4];
    LegacyLightBufferClearColor(hdr, clear);
    // This clear must leave the bound depth and stencil alone: the lights depend on what the base
    // pass wrote there.
    GetGfxDevice().Clear(1, clear, 1.0f, 0);
    return buffer;
}
} // namespace legacy_deferred

// Walks the objects in sorted order, finds the subshader each shader offers for this render path
// and draws its PrepassBase passes. An object lacking a loaded shader, a fitting subshader or
// material data is skipped without affecting the others.
void DrawPrepassBaseDepth(GfxDevice& device, RenderNodeQueue& queue, const RenderObjectEntry* objects,
                          const uint32_t* sorted, size_t count, ShaderPassContext& context)
{
    constexpr int32_t kLegacyDeferredPath = 3;
    RenderNodeBatcher batcher(device, queue, false);
    for (size_t k = 0; k < count; ++k)
    {
        const RenderObjectEntry& object = objects[sorted[k]];
        const Shading::Shader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        // A negative entry means that the shader has no subshader for this path; the size test
        // keeps the index inside the list.
        const int32_t subShader = runtime->renderPathSubShader[kLegacyDeferredPath];
        if (subShader < 0 || size_t(subShader) >= runtime->subShaders.size())
            continue;
        const RenderNode& node = queue.GetNode(int32_t(object.nodeIndex));
        // A renderer can have more subsets than materials, so the index is checked before the
        // array is read.
        if (object.materialIndex >= uint32_t(node.materialCount))
            continue;
        const auto* material =
            static_cast<const SharedMaterialData*>(node.materials[object.materialIndex].sharedMaterialData);
        if (material == nullptr)
            continue;
        // Fade and flip are device state, not part of the queued node. They are set for each
        // object, even to their neutral values, or the previous object's would carry over.
        SetLODFadeDirect(device, context, node.lodFade);
        SetWorldTransformFlip(device, (node.transformType & 4u) != 0);
        for (Shading::Pass* pass : runtime->subShaders[size_t(subShader)]->GetPasses())
        {
            // The type test comes first, so passes of other kinds are never applied. A null from
            // ApplyPass means the pass could not be set up, and nothing is queued for it.
            if (pass->GetPassType() != Shading::kPassTypePrepassBase ||
                batcher.ApplyPass(*material, object.shader, *pass, context, true) == nullptr)
                continue;
            batcher.Add(object.nodeIndex, object.subsetIndex);
            // Draws the node while its own pass is still applied; left in the queue, it would meet
            // the state of the next pass.
            batcher.Flush();
        }
    }
    // Later draws expect no fade and no flip, whatever the last object used.
    SetLODFadeDirect(device, context, 0.0f);
    SetWorldTransformFlip(device, false);
}

RenderTexture* RenderPrepassBaseDepth(DeferredFrame& frame, const RenderObjectEntry* objects, const uint32_t* sorted,
                                      size_t count)
{
    const Rectf pixels = frame.camera.GetPixelRect();
    RenderTexture* depth = TakeLoopTemporary(frame.holder, kLoopSlotBasePassDepth, std::max(1, int32_t(pixels.width)),
                                             std::max(1, int32_t(pixels.height)), kRTFormatDepth, kDepthFormat24,
                                             "Deferred BasePassDepth");
    if (depth == nullptr)
        return nullptr;
    // A pool texture may still hold an earlier frame, so it is cleared entirely, with depth at the
    // far value 1.
    RenderTexture::SetActive(depth);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    frame.device.Clear(7, clear, 1.0f, 0);
    // These are the matrices the base pass drew with, so the repeated depth lines up with the
    // normals pixel by pixel.
    frame.device.SetViewMatrix(frame.camera.GetWorldToCameraMatrix());
    frame.device.SetProjectionMatrix(frame.camera.GetProjectionMatrix());
    DrawPrepassBaseDepth(frame.device, frame.queue, objects, sorted, count, frame.passContext);
    return depth;
}

// The G-buffer objects' passes of one kind, through the camera's matrices,
// between the camera's two events around them.
void DrawLegacyObjectsPass(LegacyFrame& legacy, int32_t lightMode, int32_t beforeEvent, int32_t afterEvent)
{
    DeferredFrame& frame = legacy.frame;
    Camera& camera = frame.camera;
    // The matrices are set before the first event, so the camera's command buffers there already
    // run with them.
    frame.device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    frame.device.SetProjectionMatrix(camera.GetProjectionMatrix());
    RunCameraEvent(camera, beforeEvent, legacy.commandBufferNodes);
    // Both kinds of pass draw the same sorted list with the same stencil state. Only the base pass
    // asks for reflections per object.
    DrawDeferredGeometryPass(frame.device, frame.queue, legacy.opaque.data(), legacy.sorted.data(),
                             legacy.sorted.size(), legacy.preparation, frame.layers, legacy.geometryStencil, 3,
                             lightMode, false, frame.passContext, legacy.lightmapSettings,
                             lightMode == Shading::kPassTypePrepassBase ? GeometryPassReflections::kPerObject
                                                                        : GeometryPassReflections::kNone);
    RunCameraEvent(camera, afterEvent, legacy.commandBufferNodes);
}

RenderTexture* RenderLegacyBasePass(LegacyFrame& legacy)
{
    DeferredFrame& frame = legacy.frame;
    Camera& camera = frame.camera;
    GfxDevice& device = frame.device;
    const Rectf pixels = camera.GetPixelRect();
    RenderTexture* normals =
        TakeLoopTemporary(frame.holder, kLoopSlotNormalsSpec, std::max(1, int32_t(pixels.width)),
                          std::max(1, int32_t(pixels.height)), kRTFormatARGB32, 0, "Deferred NormalsSpec");
    // Leaves before any target is bound or event run; the caller then gives up the remaining
    // steps.
    if (normals == nullptr)
        return nullptr;
    // A camera that clears nothing draws over existing depth, so that depth must be loaded. In the
    // other cases its old contents may be dropped.
    const bool keepDepth = camera.GetClearFlags() == Camera::kClearNothing;
    RenderSurfaceBase* normalsColor[1] = {normals->GetColorSurface()};
    RenderTexture::SetActiveSurfaces(1, normalsColor, frame.target.depth, normals, 0, -1, 0,
                                     kRTActivateColorNotNeeded |
                                         (keepDepth ? 0u : uint32_t(kRTActivateDepthNotNeeded)));
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(GBufferClearFlags(camera.GetClearFlags()), zero, 1.0f, 0);
    DrawLegacyObjectsPass(legacy, Shading::kPassTypePrepassBase, kCameraEventBeforeGBuffer, kCameraEventAfterGBuffer);
    return normals;
}

RenderTexture* RenderLegacyLights(LegacyFrame& legacy, ForwardShadows& shadows)
{
    using namespace legacy_deferred;
    DeferredFrame& frame = legacy.frame;
    Camera& camera = frame.camera;
    // Without the lighting shader nothing is drawn: the final pass reads the fake buffer.
    if (legacy.lightMaterial == nullptr)
        return MakeLightBuffer(camera, frame.holder, frame.target, frame.hdr, false);
    DeferredLightStage stage =
        frame.MakeLightStage(legacy.lightMaterial, legacy.results, legacy.preparation, shadows, true);
    // Filled in before the scope below is built on the stage, so events run by the scope find the
    // queue.
    stage.commandBufferNodes = &legacy.commandBufferNodes;
    DeferredLightStageScope lights(stage, frame.passContext);
    const bool visible = HasVisibleLight(frame.lights);
    // Three cases meet here. With a visible light and a buffer, the lights draw into it. With no
    // visible light, DrawLights still runs, for its state changes. With a visible light whose
    // buffer could not be made, DrawLights is skipped, as it would have no target of its own. The
    // last two end with the fake buffer.
    RenderTexture* lightBuffer = visible ? MakeLightBuffer(camera, frame.holder, frame.target, frame.hdr, true) : nullptr;
    // With no light this only clears the shadow keywords and turns stencil off.
    if (lightBuffer != nullptr || !visible)
        lights.DrawLights();
    // The first two components keep the frame's fade while the last two become 1; the final pass
    // draws with these values.
    SetBuiltinVector(frame.device, "roved_LightmapFade", Vector4f{frame.fade.x, frame.fade.y, 1.0f, 1.0f});
    // Made only after DrawLights, because making it also binds and clears it as the active target.
    if (lightBuffer == nullptr)
        lightBuffer = MakeLightBuffer(camera, frame.holder, frame.target, frame.hdr, false);
    // The after-lighting buffers see the light buffer, fake or not, in its slot.
    lights.End();
    return lightBuffer;
}

void RenderLegacyFinalPass(LegacyFrame& legacy, RenderTexture* lightBuffer)
{
    DeferredFrame& frame = legacy.frame;
    Camera& camera = frame.camera;
    GfxDevice& device = frame.device;
    // The light buffer is still the active target here. The camera's surfaces must return before
    // the clear, or the lighting would be wiped instead of the camera's colour.
    BindCameraTargetSurfaces(frame.target);
    device.SetUserBackfaceMode(false);
    ClearCameraColor(camera);
    // The HDR flag goes along with the texture because the buffer's no-light value depends on it.
    SetFinalPassLightBuffer(frame.passContext, lightBuffer, frame.hdr);
    DrawLegacyObjectsPass(legacy, Shading::kPassTypePrepassFinal, kCameraEventBeforeFinalPass,
                          kCameraEventAfterFinalPass);
}

DeferredOutputs RenderLegacyDeferredLighting(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque,
                                             dynamic_array<RenderObjectEntry>& forward, CullResults& results)
{
    using namespace legacy_deferred;
    DeferredOutputs outputs;
    // Set before anything can fail, so the early return below also reports the frame as rendered,
    // with no depth texture.
    outputs.rendered = true;
    Material* lightMaterial = LegacyMaterial();
    DeferredFrame frame(context, results);
    Camera& camera = frame.camera;
    GfxDevice& device = frame.device;
    dynamic_array<uint32_t> sorted(kMemTempAlloc);
    // Only indices are sorted; the entries stay in place, and later steps reach them through this
    // list.
    SortDeferredIndices(sorted, opaque.size(),
                        CompareLegacyDeferredObjects{CompareDeferredObjects{opaque.data(), frame.queue.GetNodeArray(),
                                                                            DeferredDistanceSort(camera.GetOpaqueSortMode(), GetGraphicsCapabilities())}},
                        GetJobSystemQueue());
    SetBuiltinVector(device, "roved_LightmapFade", frame.fade);
    LightSetupScope lightSetup(frame.passContext);

    // The base pass: normals into their target, the geometry's stencil marks.
    DeferredPreparation preparation;
    // Objects that cannot take this path are appended to the forward list here, so this must
    // precede the shadows, which read the preparation, and the forward depth draw further down.
    PrepareDeferredObjects(frame.queue, opaque.data(), sorted.data(), sorted.size(), camera.GetForward(),
                           frame.shadowDistance, false, 3, forward, preparation);
    DeferredLightShadows shadows(camera, results, preparation);
    LightmapSnapshotScope lightmaps(frame.passContext);
    RenderNodeQueue commandBufferNodes(kMemTempJobAlloc);
    // The frame holds references and borrowed pointers, so the locals named here must live until
    // the final pass. The initialisers follow the field order of LegacyFrame.
    LegacyFrame legacy{frame,
                       results,
                       opaque,
                       sorted,
                       preparation,
                       device.CreateStencilState(MakeGeometryStencilState()),
                       lightMaterial,
                       lightmaps.snapshot,
                       commandBufferNodes};
    RenderTexture* normals = RenderLegacyBasePass(legacy);
    if (normals == nullptr)
        return outputs;

    const bool baseDepth = device.GetRenderer() == kGfxRendererOpenGLES20;
    if (baseDepth)
    {
        outputs.depth = RenderPrepassBaseDepth(frame, opaque.data(), sorted.data(), sorted.size());
        outputs.resolvedDepth = outputs.depth != nullptr;
    }
    // The forward objects' depth joins the base pass's (the collect pass and the
    // depth texture read it); other devices then resolve the camera's depth.
    if (GetGraphicsCapabilities().hasDepthTexture &&
        ((camera.GetDepthTextureMode() & 1u) != 0 || MainLightIsShadowedDirectional(frame.lights)))
    {
        // The depth draw goes wherever the base pass's depth will be read from: the redrawn
        // texture on OpenGL ES 2, otherwise the camera's own depth with the normals as colour
        // target.
        RenderTexture* colorTarget = baseDepth ? outputs.depth : normals;
        RenderForwardObjectsDepth(camera, frame.scene, forward, colorTarget,
                                  baseDepth && outputs.depth != nullptr ? outputs.depth->GetDepthSurface()
                                                                        : frame.target.depth,
                                  frame.passContext);
    }
    if (!baseDepth)
    {
        // The forward depth draw may have changed the active target, so normals and depth are
        // bound again. Flags of 0 keep the contents of both, which the resolve and the lights
        // still need.
        RenderSurfaceBase* normalsTarget[1] = {normals->GetColorSurface()};
        RenderTexture::SetActiveSurfaces(1, normalsTarget, frame.target.depth, normals, 0, -1, 0, 0);
        outputs.depth = ResolveDeferredDepth(camera, frame.holder, frame.target);
        outputs.resolvedDepth = outputs.depth != nullptr;
    }
    // When no copy of the depth was made, the lights read the camera's depth texture instead.
    frame.BindDepthAndNormals(outputs.depth != nullptr ? outputs.depth : frame.CameraDepthTexture(), normals);

    // The lights, into the light buffer with the camera's depth and stencil.
    RenderTexture* lightBuffer = RenderLegacyLights(legacy, shadows);
    // Ended by hand, as the final pass must run with the light-setup flag back on; on the early
    // return above the scope's destructor does it.
    lightSetup.End();

    // The final pass: each object lit by the buffer, over the camera's colour.
    RenderLegacyFinalPass(legacy, lightBuffer);
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        // The combine step is given no texture, only the context, so the normals are published
        // there first.
        SetGlobalLoopTexture(frame.passContext, "_CameraGBufferTexture2", normals);
        outputs.depthNormals = CombineDepthNormals(camera, frame.holder, frame.passContext);
    }
    return outputs;
}
