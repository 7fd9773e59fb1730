#include "Runtime/Rendering/RenderLoop.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/DepthPasses.h"
#include "Runtime/Rendering/LegacyDeferredLighting.h"
#include "Runtime/Rendering/MotionVectors.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Rendering/ForwardShadows.h"
#include "Runtime/Rendering/Halos.h"
#include "Runtime/Rendering/LensFlares.h"
#include "Runtime/Rendering/RendererAnimationBindings.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Rendering/BillboardParams.h"
#include "Runtime/Rendering/ForwardLightLists.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/Rendering/GraphicsBindings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Shaders/assets/Material.h"
#include "Runtime/Shaders/assets/Shader.h"
#include "Runtime/Shaders/runtime/PassState.h"
#include "Runtime/Shaders/runtime/ShaderObjects.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cmath>
#include <limits>

// ---- Lists -------------------------------------------------------------------------------------

RenderLoopView MakeRenderLoopView(const Camera& camera)
{
    RenderLoopView view;
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    view.position = camera.GetPosition();
    view.pixelRect = camera.GetPixelRect();
    switch (camera.GetTransparencySortMode())
    {
    case 1:
        view.orthographicSort = false;
        break;
    case 2:
        view.orthographicSort = true;
        break;
    default:
        view.orthographicSort = camera.GetOrthographic();
        break;
    }
    return view;
}

namespace render_loop_lists
{
constexpr uint32_t kShadowsOnlyBits = 0x3u << 6;

struct NodeDistances
{
    float sortDistance;
    float viewDepth;
};

// A centre that is not finite would make NaN distances, and NaN keeps the sort's
// comparators from being an order: such a node counts as the farthest.
NodeDistances ComputeDistances(const RenderNode& node, const RenderLoopView& view)
{
    const Vector3f centre = node.worldBounds.m_Center;
    const Matrix4x4f& m = view.worldToCamera;
    const float depth = m.Get(2, 0) * centre.x + m.Get(2, 1) * centre.y + m.Get(2, 2) * centre.z + m.Get(2, 3);
    float distance;
    if (view.orthographicSort)
        distance = depth;
    else
    {
        const Vector3f d{centre.x - view.position.x, centre.y - view.position.y, centre.z - view.position.z};
        distance = -(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    distance -= node.sortingFudge;
    constexpr float kFarthest = -std::numeric_limits<float>::infinity();
    if (std::isnan(distance))
        distance = kFarthest;
    const float viewDepth = std::isnan(depth) ? std::numeric_limits<float>::infinity() : -depth;
    return NodeDistances{distance, viewDepth};
}

int32_t ShaderQueue(const Shader* shader)
{
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetRenderQueue(runtime->activeSubShader) : 2000;
}
} // namespace render_loop_lists

void BuildRenderObjectLists(const RenderNodeQueue& queue, const RenderLoopView& view,
                            dynamic_array<RenderObjectEntry>& opaque, dynamic_array<RenderObjectEntry>& transparent)
{
    using namespace render_loop_lists;
    const int32_t count = queue.GetPreparedCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        if ((node.flags & kShadowsOnlyBits) == kShadowsOnlyBits)
            continue;
        const NodeDistances distances = ComputeDistances(node, view);
        for (int32_t m = 0; m < node.materialCount; ++m)
        {
            const RenderNodeMaterial& material = node.materials[m];
            const auto* data = static_cast<const SharedMaterialData*>(material.sharedMaterialData);
            RenderObjectEntry entry;
            entry.shader = data != nullptr ? data->shader : nullptr;
            entry.materialKey = data != nullptr ? int32_t(data->stateKey) : 0;
            entry.nodeIndex = uint32_t(i);
            const int32_t renderQueue =
                material.customRenderQueue >= 0 ? material.customRenderQueue : ShaderQueue(entry.shader);
            entry.renderQueue = int16_t(renderQueue);
            const int32_t subset = node.subsetIndices != nullptr ? node.subsetIndices[m] : m;
            entry.subsetIndex = uint16_t(subset);
            entry.subshaderIndex = -1;
            entry.materialIndex = uint16_t(m);
            entry.sortDistance = distances.sortDistance;
            entry.viewDepth = distances.viewDepth;
            entry.geometryKey = (uint32_t(node.geometryKey) & 0xFFFFu) << 16 | (uint32_t(subset) & 0xFFFFu);
            (renderQueue <= kLastOpaqueRenderQueue ? opaque : transparent).push_back(entry);
        }
    }
}

// ---- Context -----------------------------------------------------------------------------------

RenderLoopContext::RenderLoopContext(Camera& owner, SharedRendererScene& scene)
    : camera(&owner), view(MakeRenderLoopView(owner)), sharedScene(&scene), nodeQueue(&scene.queue)
{
    sharedScene->AddRef();
}

RenderLoopContext::~RenderLoopContext()
{
    sharedScene->Release(kMemTempJobAlloc);
}

// ---- The standard loop -------------------------------------------------------------------------

namespace render_loop_lists
{
RenderTexture* CameraTarget(const Camera& camera)
{
    return static_cast<RenderTexture*>(camera.GetTargetTexture());
}
} // namespace render_loop_lists

ImageFilters* BeginImageEffects(Camera& camera)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr || !holder->imageFilters.HasFilters())
        return nullptr;
    ImageFilters& filters = holder->imageFilters;
    filters.Prepare(false, camera.GetHDR(), 1);
    RenderTexture* target = filters.GetFirstTemporary();
    if (target == nullptr)
        return nullptr;
    RenderTexture::SetActive(target);
    return &filters;
}

void RunImageEffects(Camera& camera, ImageFilters& filters, bool opaque)
{
    RenderTexture* finalTarget = render_loop_lists::CameraTarget(camera);
    filters.Render(GetDefaultPassContext(), finalTarget, false, opaque, false, camera.GetHDR());
    // After the opaque effects the transparent objects draw over their result.
    if (opaque)
        RenderTexture::SetActive(filters.GetTargetTexture(false, false));
    else
        RenderTexture::SetActive(finalTarget);
}

void RunCameraEvent(Camera& camera, int32_t event)
{
    if (CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder())
        holder->commandBuffers.Run(event, GetDefaultPassContext());
}

void RenderDeferredLeftovers(RenderLoopContext& context, int32_t path, dynamic_array<RenderObjectEntry>& list,
                             const ForwardShadows* shadows)
{
    if (list.size() == 0)
        return;
    // Forward objects among deferred ones take no fog in the deferred shading path.
    RenderSettings* settings = path == kRenderPathDeferred ? GetRenderSettings() : nullptr;
    const bool fog = settings != nullptr && settings->m_Fog;
    if (settings != nullptr)
        settings->m_Fog = false;
    RunCameraEvent(*context.camera, kCameraEventBeforeForwardOpaque);
    RenderForwardList(context, list, true, false, shadows);
    RunCameraEvent(*context.camera, kCameraEventAfterForwardOpaque);
    if (settings != nullptr)
        settings->m_Fog = fog;
}

void RenderDeferredPath(RenderLoopContext& context, int32_t path, CullResults& results, const ForwardShadows* shadows)
{
    dynamic_array<RenderObjectEntry> leftovers(kMemTempAlloc);
    const DeferredOutputs outputs = path == kRenderPathDeferred
                                        ? RenderDeferredShading(context, context.opaque, leftovers, results, shadows)
                                        : RenderLegacyDeferredLighting(context, context.opaque, leftovers, results,
                                                                       shadows);
    if (!outputs.rendered)
    {
        // Without the path's shader the opaque objects draw forward.
        context.camera->Clear();
        RenderDeferredLeftovers(context, kRenderPathForward, context.opaque, shadows);
        return;
    }
    RenderDeferredLeftovers(context, path, leftovers, shadows);
}

void RunStandardRenderLoop(Camera& camera, CullResults& results)
{
    SharedRendererScene& scene = results.GetSharedRendererScene();
    // The light lists build in jobs while the object lists are made. Deferred
    // cameras draw forward, so every node of theirs is lit forward too.
    if (!scene.forwardLightLists.started)
        StartForwardLightLists(camera.GetRenderingPath() == kRenderPathVertexLit ? kRenderPathVertexLit
                                                                                 : kRenderPathForward,
                               scene.queue, scene.activeLights, scene.forwardLightLists);
    auto* context = NewWithLabel<RenderLoopContext>(kMemTempAlloc, camera, scene);
    BuildRenderObjectLists(*context->nodeQueue, context->view, context->opaque, context->transparent);
    GfxDevice* device = FindGfxDevice();
    const bool previousSRGB = device != nullptr && device->GetSRGBWrite();
    if (device != nullptr)
        device->SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);
    ShaderPassContext& passContext = GetDefaultPassContext();
    static const int32_t gammaKeyword = ShaderKeyword::Create("ROVED_COLORSPACE_GAMMA");
    if (GetActiveColorSpace() == kLinearColorSpace)
        passContext.keywords.Disable(gammaKeyword);
    else
        passContext.keywords.Enable(gammaKeyword);
    if (device != nullptr)
    {
        const QualitySettings* quality = GetQualitySettings();
        const bool faceCamera = quality != nullptr && quality->GetLevelCount() > 0 &&
                                quality->GetCurrent().billboardsFaceCameraPosition;
        SetupBillboardParams(passContext.keywords, *device, faceCamera, camera.GetWorldToCameraMatrix(),
                             camera.GetPosition());
    }
    // Shadow maps draw into targets of their own: the camera's target is bound again after.
    ForwardShadows shadows;
    bool shadowed = false;
    if (device != nullptr && results.shadowedLights.size() != 0)
    {
        CollectShadowReceivers(*context->nodeQueue, context->opaque.data(), context->opaque.size(), shadows.receivers);
        shadowed = RenderForwardShadowMaps(camera, results, passContext, shadows);
        SetupCameraRender(camera, kRenderFlagSetRenderTarget);
    }
    ImageFilters* filters = BeginImageEffects(camera);
    const int32_t path = camera.GetRenderingPath();
    if (path == kRenderPathDeferred || path == kRenderPathPrepassLighting)
        RenderDeferredPath(*context, path, results, shadowed ? &shadows : nullptr);
    else
    {
        // The camera is cleared before the first event's buffers draw.
        camera.Clear();
        RunCameraEvent(camera, kCameraEventBeforeForwardOpaque);
        RenderForwardList(*context, context->opaque, true, false, shadowed ? &shadows : nullptr);
        RunCameraEvent(camera, kCameraEventAfterForwardOpaque);
    }
    if (camera.GetClearFlags() == Camera::kClearSkybox)
    {
        RunCameraEvent(camera, kCameraEventBeforeSkybox);
        DrawSkybox(GetCameraSkyboxMaterial(camera), camera);
        RunCameraEvent(camera, kCameraEventAfterSkybox);
    }
    RenderMotionVectors(*context);
    if (filters != nullptr && filters->HasOpaqueFilters())
    {
        RunCameraEvent(camera, kCameraEventBeforeImageEffectsOpaque);
        RunImageEffects(camera, *filters, true);
        RunCameraEvent(camera, kCameraEventAfterImageEffectsOpaque);
    }
    RunCameraEvent(camera, kCameraEventBeforeForwardAlpha);
    RenderForwardList(*context, context->transparent, false, false);
    RunCameraEvent(camera, kCameraEventAfterForwardAlpha);
    if (filters != nullptr)
    {
        RunCameraEvent(camera, kCameraEventBeforeImageEffects);
        RunImageEffects(camera, *filters, false);
        RunCameraEvent(camera, kCameraEventAfterImageEffects);
    }
    RunCameraEvent(camera, kCameraEventAfterEverything);
    ReleaseForwardShadows(shadows);
    if (device != nullptr)
        device->SetSRGBWrite(previousSRGB);
    context->Release(kMemTempAlloc);
}

// ---- Depth textures and the frame's resources ------------------------------------------------

namespace render_loop_lists
{
void SetGlobalTexture(ShaderPassContext& context, const char* name, int32_t textureID)
{
    if (context.globalProperties == nullptr)
        return;
    ShaderTextureSource source;
    if (ResolveSavedTexture(textureID, source))
        context.globalProperties->SetTexture(FastPropertyName::GetID(name), &source);
}

bool HasShadowedDirectionalLight(const CullResults& results)
{
    for (const ActiveLight& light : results.activeLights.lights)
        if (light.type == kLightDirectional && light.light != nullptr && light.light->m_Shadows.m_Type != 0)
            return true;
    return false;
}

// Which of the two textures the frame makes: bit 0 depth, bit 1 depth-normals.
uint32_t NeededDepthTextures(const Camera& camera, const CullResults& results)
{
    uint32_t mode = camera.GetDepthTextureMode() & 3u;
    const int32_t path = camera.GetRenderingPath();
    // The deferred loops make the depth-normals texture from their own normals.
    if (path == 2 || path == 3)
        mode &= 1u;
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    if (CascadedShadowMapsAllowed() && results.replacementShader == nullptr && HasShadowedDirectionalLight(results) &&
        CameraShadowsEnabled(false) && projection.m_Data[2] == 0.0f && projection.m_Data[6] == 0.0f)
        mode |= 1u;
    return mode;
}

RenderTexture* TakeTemporary(int32_t& slot, int32_t width, int32_t height, uint32_t depthFormat, uint32_t colorFormat,
                             const char* name)
{
    RenderTexturePool& pool = GetRenderTexturePool();
    if (slot != 0)
        pool.ReleaseTemporary(slot);
    slot = pool.GetTemporary(width, height, depthFormat, colorFormat, 0, 1, 0, 1);
    auto* texture = dynamic_cast<RenderTexture*>(DereferenceInstanceID(slot));
    if (texture == nullptr)
    {
        slot = 0;
        return nullptr;
    }
    texture->SetName(name);
    return texture;
}

Shader* DepthNormalsShader()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    const int32_t id = settings != nullptr ? settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader.instanceID
                                           : 0;
    return dynamic_cast<Shader*>(DereferenceInstanceID(id));
}

constexpr uint32_t kDepth24 = 2;
constexpr uint32_t kFormatARGB32 = 0;
constexpr uint32_t kFormatDepth = 1;
} // namespace render_loop_lists

void RenderCameraDepthTextures(Camera& camera, CullResults& results)
{
    using namespace render_loop_lists;
    const uint32_t needed = NeededDepthTextures(camera, results);
    ShaderPassContext& context = GetDefaultPassContext();
    const QualitySettings* quality = GetQualitySettings();
    const bool softParticles = quality != nullptr && quality->GetLevelCount() > 0 &&
                               quality->GetCurrent().softParticles && !camera.GetOrthographic() &&
                               (camera.GetRenderingPath() >= 2 || (needed & 1u) != 0);
    const int32_t softParticlesKeyword = ShaderKeyword::Create("SOFTPARTICLES_ON");
    if (softParticles)
        context.keywords.Enable(softParticlesKeyword);
    else
        context.keywords.Disable(softParticlesKeyword);
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (needed == 0 || !caps.hasDepthTexture || !caps.supportsRenderTextures || !camera.IsValidToRender())
        return;
    CameraRenderLoopHolder& holder = GetCameraRenderLoopHolder(camera);
    SharedRendererScene& scene = results.GetSharedRendererScene();
    const Rectf pixels = camera.GetPixelRect();
    const int32_t width = std::max(1, int32_t(pixels.width)), height = std::max(1, int32_t(pixels.height));
    GfxDevice& device = GetGfxDevice();
    if ((needed & 1u) != 0)
        if (RenderTexture* depth = TakeTemporary(holder.depthTexture, width, height, kDepth24, kFormatDepth,
                                                 "Camera DepthTexture"))
        {
            RenderTexture::SetActive(depth);
            const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            device.Clear(7, clear, 1.0f, 0);
            SetupCameraRender(camera, 0);
            RunCameraEvent(camera, kCameraEventBeforeDepthTexture);
            const ReplacementDescriptor replacement{static_cast<const Shader*>(results.replacementShader),
                                                    results.replacementTag};
            RenderDepthPass(scene.queue, replacement, camera.GetWorldToCameraMatrix(),
                            quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowProjection
                                                                               : 1,
                            context);
            SetGlobalTexture(context, "_CameraDepthTexture", holder.depthTexture);
            SetGlobalTexture(context, "_LastCameraDepthTexture", holder.depthTexture);
            RunCameraEvent(camera, kCameraEventAfterDepthTexture);
        }
    Shader* depthNormals = (needed & 2u) != 0 ? DepthNormalsShader() : nullptr;
    if (depthNormals != nullptr)
        if (RenderTexture* normals = TakeTemporary(holder.depthNormalsTexture, width, height, kDepth24, kFormatARGB32,
                                                   "Camera DepthNormalsTexture"))
        {
            RenderTexture::SetActive(normals);
            const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
            device.Clear(7, clear, 1.0f, 0);
            SetupCameraRender(camera, 0);
            RunCameraEvent(camera, kCameraEventBeforeDepthNormalsTexture);
            RenderReplacementPass(scene.queue, MakeReplacementDescriptor(depthNormals, "RenderType"),
                                  camera.GetWorldToCameraMatrix(), context);
            SetGlobalTexture(context, "_CameraDepthNormalsTexture", holder.depthNormalsTexture);
            SetGlobalTexture(context, "_LastCameraDepthNormalsTexture", holder.depthNormalsTexture);
            RunCameraEvent(camera, kCameraEventAfterDepthNormalsTexture);
        }
}

RenderTexture* GetCameraDepthTexture(Camera& camera, bool normals)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr)
        return nullptr;
    return dynamic_cast<RenderTexture*>(
        DereferenceInstanceID(normals ? holder->depthNormalsTexture : holder->depthTexture));
}

void RenderCameraHalosAndFlares(Camera& camera, CullResults&)
{
    // The culling mask is the render manager's current camera's, the one rendering.
    const Camera* current = GetRenderManager().GetCurrentCamera();
    RenderHalos((current != nullptr ? *current : camera).GetCullingMask(), GetDefaultPassContext(),
                camera.GetWorldToCameraMatrix());
    // Flares fade by the player's frame time; without one a frame counts as a second.
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr && time->GetDeltaTime() > 0.0f ? time->GetDeltaTime() : 1.0f;
    RenderLensFlares(camera, GetDefaultPassContext(), deltaTime);
}

void ReleaseCameraFrameResources(Camera& camera, CullResults* results)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr)
        return;
    holder->commandBuffers.ReleaseTemporaries();
    if (results != nullptr)
        for (const ShadowedLight& shadowed : results->shadowedLights)
        {
            const ActiveLight& light = results->activeLights.lights[size_t(shadowed.activeLightIndex)];
            if (light.light != nullptr)
                if (CommandBufferLists* buffers = GetLightCommandBuffers(*light.light))
                    buffers->ReleaseTemporaries();
        }
    RenderTexturePool& pool = GetRenderTexturePool();
    for (int32_t* slot : {&holder->depthTexture, &holder->depthNormalsTexture})
    {
        if (*slot != 0)
            pool.ReleaseTemporary(*slot);
        *slot = 0;
    }
    for (int32_t& slot : holder->loopTextures)
    {
        if (slot != 0)
            pool.ReleaseTemporary(slot);
        slot = 0;
    }
    if (!camera.IsStereoRendering())
        holder->shadowMaps.Clear();
}

namespace render_loop_lists
{
[[maybe_unused]] const bool gGraphicsInternalCallsAdded = (AddModuleInternalCalls(&RegisterGraphicsInternalCalls), true);
} // namespace render_loop_lists

void InstallStandardRenderLoop()
{
    SetCameraRenderLoopHook(&RunStandardRenderLoop);
    SetShadowCasterCuller(&CullCameraShadowCasters);
    InstallRendererAnimationBindings();
    SetCameraFrameHooks(
        CameraFrameHooks{&RenderCameraDepthTextures, &ReleaseCameraFrameResources, &RenderCameraHalosAndFlares});
    InstallImageFilterHooks();
}
