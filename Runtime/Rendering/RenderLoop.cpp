/*
 * Draws a camera's frame from the culled scene: it turns prepared nodes into sorted-by-queue
 * object entries, then runs opaque, skybox, motion vector, image effect and transparent steps in
 * that order. State lives in a per-camera holder, which owns pooled textures, shadow maps, image
 * filters, command buffers and a context made anew for each render. The context holds a reference
 * on the shared scene and carries the object lists between steps. Depth textures are drawn by a
 * separate entry point, and a release step hands the frame's textures back to the pool. The
 * engine's camera code reaches these functions through hooks set by the install function at the
 * end.
 */
#include "Runtime/Rendering/RenderLoop.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/CubemapFilter.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/DepthPasses.h"
#include "Runtime/Rendering/LegacyDeferredLighting.h"
#include "Runtime/Rendering/MotionVectors.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Rendering/ForwardShadows.h"
#include "Runtime/Rendering/Halos.h"
#include "Runtime/Camera/HaloAndFlareRecords.h"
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
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>

#include <cmath>
#include <limits>

// ---- Lists -------------------------------------------------------------------------------------

RenderLoopView MakeRenderLoopView(const Camera& camera)
{
    // Copies the camera's values once, so the lists of one render are built from a fixed view even
    // if the camera changes later.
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
        // Modes other than 1 and 2 follow the projection: an orthographic camera sorts by depth
        // along its axis, a perspective one by distance from its position.
        view.orthographicSort = camera.GetOrthographic();
        break;
    }
    return view;
}

namespace render_loop_lists
{
// Bits 6 and 7 of the node flags form one two-bit field, and the mask is 0xC0. A node counts as
// shadows-only when both are set: flags 0x40 give 0x40, which is not 0xC0, so that node is still
// drawn.
constexpr uint32_t kShadowsOnlyBits = 0x3u << 6;

// The two values run in opposite directions: sortDistance grows towards the viewer, viewDepth
// grows away from it. Code that compares them must not mix the two.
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
    // This is the third row of the view matrix applied to the centre, so it gives camera-space z,
    // which is negative in front of the camera. A centre 10 units ahead has depth -10 and a
    // viewDepth of 10.
    const float depth = m.Get(2, 0) * centre.x + m.Get(2, 1) * centre.y + m.Get(2, 2) * centre.z + m.Get(2, 3);
    float distance;
    if (view.orthographicSort)
        distance = depth;
    else
    {
        const Vector3f d{centre.x - view.position.x, centre.y - view.position.y, centre.z - view.position.z};
        // The squared distance saves a root and keeps the order. It is negated to match the
        // orthographic case, where farther is also more negative: 10 units away gives -100, 20
        // units gives -400.
        distance = -(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    // A positive fudge makes the node count as farther: -100 with a fudge of 5 becomes -105. In
    // the perspective case the fudge therefore acts on squared units. It is applied before the NaN
    // test so that a NaN fudge is caught as well.
    distance -= node.sortingFudge;
    constexpr float kFarthest = -std::numeric_limits<float>::infinity();
    if (std::isnan(distance))
        distance = kFarthest;
    // Farthest is plus infinity here but minus infinity for the sort distance, because viewDepth
    // has the opposite sign.
    const float viewDepth = std::isnan(depth) ? std::numeric_limits<float>::infinity() : -depth;
    return NodeDistances{distance, viewDepth};
}

// The queue comes from the active subshader. A missing shader, or one without a runtime shader,
// falls back to 2000, so its objects still get a place in the order.
int32_t ShaderQueue(const Shader* shader)
{
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetRenderQueue(runtime->activeSubShader) : 2000;
}

// A subshader's own queue, else its shader's.
int32_t SubShaderQueue(const Shader* shader, int32_t subShader)
{
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->GetRenderQueue(subShader) : 2000;
}
} // namespace render_loop_lists

// Makes one entry for each drawable material of a node, so a node with three materials can yield
// three entries spread over both lists. Entries are appended and the lists are not cleared, so the
// caller has to pass them empty. Nothing is sorted here; the entries just carry the keys for it.
void BuildRenderObjectLists(const RenderNodeQueue& queue, const RenderLoopView& view,
                            const ReplacementDescriptor& replacement, dynamic_array<RenderObjectEntry>& opaque,
                            dynamic_array<RenderObjectEntry>& transparent)
{
    using namespace render_loop_lists;
    const int32_t count = queue.GetPreparedCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // Shadows-only nodes are left out of both lists, since these lists feed the visible
        // passes.
        if ((node.flags & kShadowsOnlyBits) == kShadowsOnlyBits)
            continue;
        // Computed once per node: its materials share the same distances, so other keys have to
        // separate them.
        const NodeDistances distances = ComputeDistances(node, view);
        for (int32_t m = 0; m < node.materialCount; ++m)
        {
            const RenderNodeMaterial& material = node.materials[m];
            const auto* data = static_cast<const SharedMaterialData*>(material.sharedMaterialData);
            RenderObjectEntry entry;
            entry.subshaderIndex = -1;
            int32_t shaderQueue = 0;
            if (replacement.shader != nullptr)
            {
                // The replacement subshader the tag picks draws the material, or nothing does.
                const int32_t subShader = data != nullptr ? ChooseReplacementSubShader(*data, replacement) : -1;
                // A material whose data is missing also ends here with -1. Without a replacement
                // shader such a material is kept instead, with a null shader, key 0 and queue
                // 2000.
                if (subShader < 0)
                    continue;
                entry.shader = replacement.shader;
                entry.subshaderIndex = int16_t(subShader);
                shaderQueue = SubShaderQueue(replacement.shader, subShader);
            }
            else
            {
                entry.shader = data != nullptr ? data->shader : nullptr;
                shaderQueue = ShaderQueue(entry.shader);
            }
            entry.materialKey = data != nullptr ? int32_t(data->stateKey) : 0;
            entry.nodeIndex = uint32_t(i);
            // A custom queue of 0 or more overrides the shader's, and a negative one means none is
            // set. The choice of list below uses this final value, so a custom queue can move an
            // opaque shader's object to the transparent list.
            const int32_t renderQueue = material.customRenderQueue >= 0 ? material.customRenderQueue : shaderQueue;
            entry.renderQueue = int16_t(renderQueue);
            // Without a subset table, material m draws subset m. With a table of {2, 0}, material
            // 0 draws subset 2 while materialIndex stays 0.
            const int32_t subset = node.subsetIndices != nullptr ? node.subsetIndices[m] : m;
            entry.subsetIndex = uint16_t(subset);
            entry.materialIndex = uint16_t(m);
            entry.sortDistance = distances.sortDistance;
            entry.viewDepth = distances.viewDepth;
            // Packs the low 16 bits of the geometry key above the low 16 bits of the subset, so
            // equal keys point to the same mesh part. Key 0x12345 with subset 2 gives 0x23450002;
            // the higher bits of the geometry key are dropped.
            entry.geometryKey = (uint32_t(node.geometryKey) & 0xFFFFu) << 16 | (uint32_t(subset) & 0xFFFFu);
            (renderQueue <= kLastOpaqueRenderQueue ? opaque : transparent).push_back(entry);
        }
    }
}

// ---- The camera's holder ---------------------------------------------------------------------

CameraRenderLoopHolder::CameraRenderLoopHolder() : shadowMaps(CreateShadowMapCache()) {}

// The temporaries and the context go first, then the shadow maps are emptied before the cache that
// holds them is destroyed.
CameraRenderLoopHolder::~CameraRenderLoopHolder()
{
    ReleaseCameraRenderLoop(*this);
    ClearShadowMapCache(shadowMaps);
    DestroyShadowMapCache(shadowMaps);
}

CameraRenderLoopHolder* CreateCameraRenderLoopHolder()
{
    return NewWithLabel<CameraRenderLoopHolder>(kMemRenderer);
}

// The memory label has to be the one used at creation, so holders must come from
// CreateCameraRenderLoopHolder.
void DestroyCameraRenderLoopHolder(CameraRenderLoopHolder* holder)
{
    DeleteWithLabel(holder, kMemRenderer);
}

// Creates the holder on first use and hands it to the camera. Functions that merely query call the
// camera's own getter instead and treat a missing holder as nothing to do.
CameraRenderLoopHolder& GetCameraRenderLoopHolder(Camera& camera)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr)
    {
        holder = CreateCameraRenderLoopHolder();
        camera.SetRenderLoopHolder(holder);
    }
    return *holder;
}

ImageFilters& GetImageEffectLists(CameraRenderLoopHolder& holder)
{
    return holder.imageFilters;
}

// The slot takes over the pooled texture, and a slot outside the range is ignored. Passing null
// empties the slot and returns its texture to the pool.
void SetLoopTemporaryTexture(CameraRenderLoopHolder& holder, int32_t slot, RenderTexture* texture)
{
    if (slot < 0 || slot >= kLoopTemporarySlotCount)
        return;
    int32_t& id = holder.temporaries[size_t(slot)];
    const int32_t newID = texture != nullptr ? texture->GetInstanceID() : 0;
    // Setting the texture a slot already holds must not release it, or the pool could hand it out
    // again while the slot still refers to it.
    if (id != 0 && id != newID)
        GetRenderTexturePool().ReleaseTemporary(id);
    id = newID;
}

RenderTexture* GetLoopTemporaryTexture(const CameraRenderLoopHolder& holder, int32_t slot)
{
    // The active target is not stored in the holder, so this slot number is answered before the
    // range test and the array lookup.
    if (slot == kLoopSlotActiveTarget)
        return RenderTexture::GetActive();
    if (slot < 0 || slot >= kLoopTemporarySlotCount)
        return nullptr;
    // Slots keep instance ids rather than pointers, so a texture destroyed elsewhere is looked up
    // afresh and the cast gives null for an id that names no render texture.
    return dynamic_cast<RenderTexture*>(DereferenceInstanceID(holder.temporaries[size_t(slot)]));
}

// Fetches a pooled texture and puts it in the slot, replacing what was there. Null means the pool
// gave no usable texture or it could not be created; the caller does not release the result, as
// the slot owns it.
RenderTexture* TakeLoopTemporary(CameraRenderLoopHolder& holder, int32_t slot, int32_t width, int32_t height,
                                 int32_t colorFormat, int32_t depthFormat, const char* name, int32_t readWriteMode)
{
    RenderTexturePool& pool = GetRenderTexturePool();
    // The pool takes the depth format before the colour format, the reverse of this function's
    // parameters. Both are plain integers, so a swap would compile without complaint.
    const int32_t id =
        pool.GetTemporary(width, height, uint32_t(depthFormat), uint32_t(colorFormat), 0, readWriteMode, 0, 1);
    auto* texture = dynamic_cast<RenderTexture*>(DereferenceInstanceID(id));
    SetLoopTemporaryTexture(holder, slot, texture);
    if (texture == nullptr)
    {
        // With a null texture the slot was set to 0 above, so nothing else remembers this id and
        // it has to go back to the pool here.
        if (id != 0)
            pool.ReleaseTemporary(id);
        return nullptr;
    }
    texture->SetName(name);
    texture->SetFilterMode(0);
    // When creation fails, the texture stays in the slot and is returned to the pool along with
    // the other temporaries.
    if (!texture->IsCreated() && !texture->Create())
        return nullptr;
    return texture;
}

// ---- Context -----------------------------------------------------------------------------------

RenderLoopContext::RenderLoopContext(Camera& owner, SharedRendererScene& scene, CameraRenderLoopHolder& owningHolder)
    : camera(&owner), view(MakeRenderLoopView(owner)), sharedScene(&scene), nodeQueue(&scene.queue),
      holder(&owningHolder)
{
    // nodeQueue points into the scene, so this reference keeps the queue alive as long as the
    // context. The destructor gives it back.
    sharedScene->AddRef();
}

RenderLoopContext::~RenderLoopContext()
{
    sharedScene->Release(kMemTempJobAlloc);
}

// A holder has one context at a time: the previous one is released before the new one replaces it.
// References to the old context must not be kept across this call.
RenderLoopContext& CreateRenderLoopContext(Camera& camera, SharedRendererScene& scene, CameraRenderLoopHolder& holder)
{
    if (holder.context != nullptr)
        holder.context->Release(kMemTempJobAlloc);
    holder.context = NewWithLabel<RenderLoopContext>(kMemTempJobAlloc, camera, scene, holder);
    return *holder.context;
}

// Returns the slots' textures and drops the context. Ids and pointer are reset as they are
// released, so a second call does nothing; the frame release and the holder's destructor can both
// call it.
void ReleaseCameraRenderLoop(CameraRenderLoopHolder& holder)
{
    RenderTexturePool& pool = GetRenderTexturePool();
    for (int32_t& id : holder.temporaries)
    {
        if (id != 0)
            pool.ReleaseTemporary(id);
        id = 0;
    }
    if (holder.context != nullptr)
        holder.context->Release(kMemTempJobAlloc);
    holder.context = nullptr;
}

// ---- The standard loop -------------------------------------------------------------------------

void RunCameraEvent(Camera& camera, int32_t event)
{
    if (CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder())
        holder->commandBuffers.Run(event, GetDefaultPassContext());
}

// The variant for events whose command buffers may draw scene nodes. Prepare has to see the queue
// before Execute runs the same event on it, and an event without buffers skips both.
void RunCameraEvent(Camera& camera, int32_t event, RenderNodeQueue& queue)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr || holder->commandBuffers.IsEmpty(event))
        return;
    ShaderPassContext& context = GetDefaultPassContext();
    holder->commandBuffers.Prepare(event, context, queue);
    holder->commandBuffers.Execute(event, context, queue);
}

// Runs either the effects placed between opaque and transparent objects or the final ones. The
// before and after events fire even when the camera has no effects, so command buffers attached to
// them do not depend on filters; without a context neither fires.
void RenderImageEffectsStep(CameraRenderLoopHolder& holder, RenderTexture* target, bool opaque)
{
    if (holder.context == nullptr)
        return;
    Camera& camera = *holder.context->camera;
    RunCameraEvent(camera, opaque ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects);
    ImageFilters& filters = holder.imageFilters;
    const bool hasEffects = filters.HasFilters();
    // Effects need a texture to read. When the camera drew straight into the back buffer there is
    // none yet, so the picture has to be grabbed first.
    const bool copyNeeded = hasEffects && camera.RendersIntoBackBuffer(camera.NeedsImageEffectTarget());
    if (copyNeeded)
    {
        // The effects read a copy of what the camera drew into the back buffer.
        RenderTexture* source = opaque ? (filters.HasOpaqueFilters() ? filters.GetFirstTemporary() : nullptr)
                                       : filters.GetFirstTemporary();
        if (source != nullptr)
        {
            // The grab is limited to the size of the source: a camera 1920 pixels wide with a
            // source of 1280 copies 1280 columns. The rectangle's origin is left as it is.
            RectInt rect = RoundRectToPixels(camera.GetPixelRect());
            rect.width = std::min(rect.width, source->GetDataWidth());
            rect.height = std::min(rect.height, source->GetDataHeight());
            source->GrabFromActiveTarget(rect.x, rect.y, rect.width, rect.height);
            source->CorrectVerticalTexelSize(false);
        }
    }
    // Final effects run whenever there are filters, while the opaque step also needs at least one
    // filter marked for it.
    if (hasEffects && (!opaque || filters.HasOpaqueFilters()))
    {
        RenderTexture* finalTarget = static_cast<RenderTexture*>(camera.GetTargetTexture());
        filters.Render(GetDefaultPassContext(), opaque ? target : finalTarget, camera.IsHDRInUse(), opaque, copyNeeded,
                       camera.GetHDR());
        // The transparent objects draw over the opaque effects' result; after the
        // final effects the camera's own target is bound (their temporaries are gone).
        if (opaque && !copyNeeded)
        {
            RenderTexture* output = filters.GetTargetTexture(camera.IsHDRInUse(), false);
            camera.SetCurrentTargetTexture(output);
            RenderTexture::SetActive(output);
        }
        else if (!opaque)
            RenderTexture::SetActive(finalTarget);
    }
    RunCameraEvent(camera, opaque ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects);
}

namespace render_loop_lists
{
// The depth-normals shader of the graphics settings (built-in slot 4), or null.
Shader* DepthNormalsShader()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    const int32_t id = settings != nullptr ? settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader.instanceID
                                           : 0;
    return dynamic_cast<Shader*>(DereferenceInstanceID(id));
}

// Falls back to 1 when there are no quality settings or no levels; the level count is tested first
// because GetCurrent needs a level to return.
int32_t CurrentShadowProjection()
{
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowProjection : 1;
}
} // namespace render_loop_lists

// Adds objects drawn forward to the depth and depth-normals textures that the deferred paths
// produced, which do not contain them yet. An empty list or a missing depth texture ends the work,
// even if a depth-normals texture exists. The camera's target is set up again after each pass,
// since the pass redirected it.
void RenderDepthAfterForward(RenderLoopContext& context, RenderTexture* depthTexture,
                             RenderTexture* depthNormalsTexture, dynamic_array<RenderObjectEntry>& list, bool ownDepth,
                             bool skipDepth, bool keepTarget, ShaderPassContext& passContext)
{
    using namespace render_loop_lists;
    if (depthTexture == nullptr || list.size() == 0)
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    // With keepTarget the camera's target is set again without the final flag. The deferred
    // leftovers ask for this because more steps follow; the transparent pass does not.
    const int32_t setupFlags = kRenderFlagSetRenderTarget | (keepTarget ? 0 : kRenderFlagSetRenderTargetFinal);
    if (!skipDepth && GetGraphicsCapabilities().deferredProvidesDepthTexture && (camera.GetDepthTextureMode() & 1u) != 0)
    {
        if (ownDepth)
            RenderTexture::SetActive(depthTexture);
        else
        {
            // The texture has no depth of its own to use here, so its colour surface is paired
            // with the depth surface the frame is already using.
            RenderSurfaceBase* color = depthTexture->GetColorSurface();
            RenderTexture::SetActiveSurfaces(1, &color, device.GetActiveRenderDepthSurface(), depthTexture, 0, -1, 0, 0);
        }
        RenderDepthPassForList(list, *context.sharedScene, context.noReplacement, context.view.worldToCamera,
                               CurrentShadowProjection(), false, passContext);
        camera.SetupRender(setupFlags);
    }
    Shader* depthNormals = DepthNormalsShader();
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & 2u) != 0 && depthNormals != nullptr)
    {
        RenderSurfaceBase* color = depthNormalsTexture->GetColorSurface();
        // The depth surface is read from whatever is bound at this moment. That is why the block
        // above must restore the camera's target first: after SetActive(depthTexture) the bound
        // depth would be another one.
        RenderTexture::SetActiveSurfaces(1, &color, device.GetActiveRenderDepthSurface(), depthNormalsTexture, 0, -1, 0,
                                         0);
        RenderReplacementPassForList(list, *context.sharedScene, MakeReplacementDescriptor(depthNormals, "RenderType"),
                                     context.view.worldToCamera, passContext);
        camera.SetupRender(setupFlags);
    }
}

// Draws what the deferred path could not take, then adds it to the depth-normals texture. Depth is
// skipped through the skipDepth argument, and an empty list changes nothing.
void RenderDeferredLeftovers(int32_t path, RenderLoopContext& context, CullResults& results, bool ownDepth,
                             RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                             dynamic_array<RenderObjectEntry>& list)
{
    if (list.size() == 0)
        return;
    // Forward objects among deferred ones take no fog in the deferred shading path.
    RenderSettings* settings = path == kRenderPathDeferred ? GetRenderSettings() : nullptr;
    const bool fog = settings != nullptr && settings->m_Fog;
    // The setting is global, so it is saved before and put back below. An early return added
    // between the two would leave fog off for later cameras.
    if (settings != nullptr)
        settings->m_Fog = false;
    RenderForwardList(context, list, results, true, true, false, kRenderFlagDontCopyTarget);
    RenderDepthAfterForward(context, depthTexture, depthNormalsTexture, list, ownDepth, true, true,
                            GetDefaultPassContext());
    if (settings != nullptr)
        settings->m_Fog = fog;
}

// Expects holder.context to be set, as it is used without a test; CreateRenderLoopContext has to
// run first. The steps share the context's lists and targets, so their order matters.
void RunStandardRenderLoop(CameraRenderLoopHolder& holder, int32_t renderingPath, CullResults& results,
                           ShadowMapCache* shadowMapCache)
{
    RenderLoopContext& context = *holder.context;
    Camera& camera = *context.camera;
    SharedRendererScene& scene = *context.sharedScene;
    // These matrices come from the culling step and not from the camera, so they match the volume
    // the nodes were culled with even where the camera's own view differs.
    context.cullingView = results.sceneParameters.culling.worldToCamera;
    context.cullingProjection = results.sceneParameters.culling.projection;
    context.shadowMapCache = shadowMapCache;
    context.hasReplacementShader = results.replacementShader != nullptr;
    context.replacement = ReplacementDescriptor{static_cast<const Shader*>(results.replacementShader),
                                                results.replacementTag};
    // The light lists build in jobs while the object lists are made. Deferred
    // cameras draw forward, so every node of theirs is lit forward too.
    if (!scene.forwardLightLists.started)
        StartForwardLightLists(renderingPath == kRenderPathVertexLit ? kRenderPathVertexLit : kRenderPathForward,
                               scene.queue, scene.activeLights, scene.forwardLightLists);
    // Returns textures left in the slots by an earlier run. ReleaseCameraRenderLoop cannot be used
    // here, because it would also release the context this function is working with.
    for (int32_t& id : holder.temporaries)
    {
        if (id != 0)
            GetRenderTexturePool().ReleaseTemporary(id);
        id = 0;
    }
    BuildRenderObjectLists(*context.nodeQueue, context.view, context.replacement, context.opaque, context.transparent);
    GfxDevice* device = FindGfxDevice();
    // The device's sRGB write state is saved and restored at the end, so this camera's colour
    // space does not leak into later drawing.
    const bool previousSRGB = device != nullptr && device->GetSRGBWrite();
    if (device != nullptr)
        device->SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);

    // Stays at its defaults in the forward path; a deferred path fills in the textures that the
    // transparent step further down adds to.
    DeferredOutputs deferred;
    if (renderingPath == kRenderPathDeferred || renderingPath == kRenderPathPrepassLighting)
    {
        dynamic_array<RenderObjectEntry> leftovers(renderingPath == kRenderPathDeferred ? kMemTempJobAlloc
                                                                                         : kMemTempAlloc);
        deferred = renderingPath == kRenderPathDeferred
                       ? RenderDeferredShading(context, context.opaque, leftovers, results)
                       : RenderLegacyDeferredLighting(context, context.opaque, leftovers, results);
        // The leftovers list matters only when the path really ran. Otherwise the whole opaque
        // list is drawn forward, so the objects do not vanish.
        if (deferred.rendered)
            RenderDeferredLeftovers(renderingPath, context, results, deferred.resolvedDepth, deferred.depth,
                                    deferred.depthNormals, leftovers);
        else
            // Without the path's shader the opaque objects draw forward.
            RenderForwardList(context, context.opaque, results, true, false, true, 0);
    }
    else
        RenderForwardList(context, context.opaque, results, true, false, true, 0);
    // The sky comes after the opaque objects and before the transparent ones, which have to blend
    // over it. It also precedes the opaque effects, so they see it.
    camera.RenderSkybox();
    RenderMotionVectors(context);
    RenderImageEffectsStep(holder, static_cast<RenderTexture*>(camera.GetTargetTexture()), true);
    RenderForwardList(context, context.transparent, results, false, false, false, 0);
    // Transparent objects were not in the list when the deferred path made its textures, so they
    // are added now. Here skipDepth is false, unlike for the leftovers.
    RenderDepthAfterForward(context, deferred.depth, deferred.depthNormals, context.transparent,
                            deferred.resolvedDepth, false, false, GetDefaultPassContext());
    if (device != nullptr)
        device->SetSRGBWrite(previousSRGB);
}

// ---- Depth textures and the frame's resources ------------------------------------------------

namespace render_loop_lists
{
// An id that does not resolve leaves the global at its previous value instead of clearing it.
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
    // Further mode bits are dropped: mode 7 becomes 3, both textures. In a deferred path that
    // shrinks to 1, and to 0 on a device that provides depth itself.
    uint32_t mode = camera.GetDepthTextureMode() & 3u;
    const int32_t path = camera.GetRenderingPath();
    if (path == kRenderPathPrepassLighting || path == kRenderPathDeferred)
    {
        // The deferred loops make the depth-normals texture from their own normals,
        // and on some devices the depth texture from their depth buffer.
        mode &= 1u;
        if (GetGraphicsCapabilities().deferredProvidesDepthTexture)
            mode = 0;
        return mode;
    }
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // Cascaded shadows of a directional light need the depth texture even if nobody asked for it,
    // so a mode of 2 becomes 3. The case is limited to normal shaders, enabled shadows and a
    // projection whose two tested entries are exactly zero.
    if (CascadedShadowMapsAllowed() && results.replacementShader == nullptr && HasShadowedDirectionalLight(results) &&
        CameraShadowsEnabled(false) && projection.m_Data[2] == 0.0f && projection.m_Data[6] == 0.0f)
        mode |= 1u;
    return mode;
}

// Fills one of the holder's depth slots. The old texture is released first, and a failed request
// leaves the slot at 0, so the slot does not keep an id that was already given back.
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

// Depth and colour formats are separate scales: 1 is a 16-bit depth buffer in one and the depth
// format in the other. TakeTemporary expects the depth value first.
constexpr uint32_t kDepth16 = 1;
constexpr uint32_t kDepth24 = 2;
constexpr uint32_t kFormatARGB32 = 0;
constexpr uint32_t kFormatDepth = 1;

// The frame's current target again, after a depth texture was drawn (the mobile
// devices bind render targets per pass).
void BindCurrentTargetAgain(Camera& camera)
{
    const int32_t renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererMetal)
        camera.SetupRender(kRenderFlagSetRenderTarget);
}
} // namespace render_loop_lists

// Draws the textures the camera needs ahead of its main loop and publishes them as shader globals.
// They stay in the holder until ReleaseCameraFrameResources.
void RenderCameraDepthTextures(Camera& camera, CullResults& results)
{
    using namespace render_loop_lists;
    const uint32_t needed = NeededDepthTextures(camera, results);
    ShaderPassContext& context = GetDefaultPassContext();
    const QualitySettings* quality = GetQualitySettings();
    const bool softParticles = quality != nullptr && quality->GetLevelCount() > 0 &&
                               quality->GetCurrent().softParticles && !camera.GetOrthographic() &&
                               (camera.GetRenderingPath() >= 2 || (needed & 1u) != 0);
    // The keyword is set either way, and before the early return below. A camera that makes no
    // depth texture would otherwise inherit the state left by the previous camera.
    const int32_t softParticlesKeyword = ShaderKeyword::Create(kSoftParticlesKeyword);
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
    // Fractions are cut off, so a rectangle 0.5 pixels wide would give 0; the lower limit of 1
    // keeps the texture size valid.
    const int32_t width = std::max(1, int32_t(pixels.width)), height = std::max(1, int32_t(pixels.height));
    GfxDevice& device = GetGfxDevice();
    bool made = false;
    if ((needed & 1u) != 0)
        if (RenderTexture* depth = TakeTemporary(holder.depthTexture, width, height, kDepth24, kFormatDepth,
                                                 "Camera DepthTexture"))
        {
            RenderTexture::SetActive(depth);
            const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            device.Clear(7, clear, 1.0f, 0);
            // No target flag is passed, so the camera's matrices are set up while the texture just
            // bound remains the target.
            camera.SetupRender(0);
            RunCameraEvent(camera, kCameraEventBeforeDepthTexture);
            const ReplacementDescriptor replacement{static_cast<const Shader*>(results.replacementShader),
                                                    results.replacementTag};
            RenderDepthPass(scene, replacement, camera.GetWorldToCameraMatrix(), CurrentShadowProjection(), false,
                            context);
            // The globals are set once the pass has finished, and before the after event, so
            // command buffers attached there can already read the new texture.
            SetGlobalTexture(context, "_CameraDepthTexture", holder.depthTexture);
            SetGlobalTexture(context, "_LastCameraDepthTexture", holder.depthTexture);
            RunCameraEvent(camera, kCameraEventAfterDepthTexture);
            made = true;
        }
    // The shader is looked up only if the texture is wanted. If it is missing, no texture is taken
    // from the pool at all.
    Shader* depthNormals = (needed & 2u) != 0 ? DepthNormalsShader() : nullptr;
    const PlayerSettings* player = GetPlayerSettings();
    const uint32_t normalsDepth = player != nullptr && player->m_UIUse16BitDepthBuffer ? kDepth16 : kDepth24;
    if (depthNormals != nullptr)
        if (RenderTexture* normals = TakeTemporary(holder.depthNormalsTexture, width, height, normalsDepth,
                                                   kFormatARGB32, "Camera DepthNormalsTexture"))
        {
            RenderTexture::SetActive(normals);
            const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
            device.Clear(7, clear, 1.0f, 0);
            camera.SetupRender(0);
            RunCameraEvent(camera, kCameraEventBeforeDepthNormalsTexture);
            RenderReplacementPass(scene, MakeReplacementDescriptor(depthNormals, "RenderType"),
                                  camera.GetWorldToCameraMatrix(), context);
            SetGlobalTexture(context, "_CameraDepthNormalsTexture", holder.depthNormalsTexture);
            SetGlobalTexture(context, "_LastCameraDepthNormalsTexture", holder.depthNormalsTexture);
            RunCameraEvent(camera, kCameraEventAfterDepthNormalsTexture);
            made = true;
        }
    // Without a drawn texture the target was not moved, so there is nothing to bind again.
    if (made)
        BindCurrentTargetAgain(camera);
}

// Null when the camera has no holder yet or the slot is empty. The holder keeps ownership, so the
// result is good until the frame's resources are released.
RenderTexture* GetCameraDepthTexture(Camera& camera, bool normals)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr)
        return nullptr;
    return dynamic_cast<RenderTexture*>(
        DereferenceInstanceID(normals ? holder->depthNormalsTexture : holder->depthTexture));
}

// Unlike the depth texture getter, this creates the holder when it is missing, so it can return a
// reference.
ShadowMapCache& GetCameraShadowMapCache(Camera& camera)
{
    return *GetCameraRenderLoopHolder(camera).shadowMaps;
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
    GetFlareManager().RenderFlares(camera, GetDefaultPassContext(), deltaTime);
}

// Call this after the camera's last drawing, as it gives back what the loop and the depth passes
// took. The results may be null; then the lights' command buffers keep their temporaries.
void ReleaseCameraFrameResources(Camera& camera, CullResults* results)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr)
        return;
    holder->commandBuffers.ReleaseTemporaries();
    if (results != nullptr)
        for (const ShadowedLight& shadowed : results->shadowedLights)
        {
            // A shadowed light stores an index into the active lights rather than a pointer, so
            // both lists must come from the same cull results.
            const ActiveLight& light = results->activeLights.lights[size_t(shadowed.activeLightIndex)];
            if (light.light != nullptr)
                if (CommandBufferLists* buffers = GetLightCommandBuffers(*light.light))
                    buffers->ReleaseTemporaries();
        }
    ReleaseCameraRenderLoop(*holder);
    RenderTexturePool& pool = GetRenderTexturePool();
    for (int32_t* slot : {&holder->depthTexture, &holder->depthNormalsTexture})
    {
        if (*slot != 0)
            pool.ReleaseTemporary(*slot);
        *slot = 0;
    }
    // A stereo camera keeps its shadow maps beyond this call. They are cleared by a later release
    // when it is no longer stereo, or by the holder's destructor.
    if (!camera.IsStereoRendering())
        ClearShadowMapCache(holder->shadowMaps);
}

// ---- Installation ------------------------------------------------------------------------------

namespace render_loop_hooks
{
// Camera::DoRender's loop: a context for the camera's scene, the standard loop.
void RenderLoop(Camera& camera, CullResults& results)
{
    // The holder comes first because it owns the context, and the context must exist before the
    // loop starts. The context outlives this function, since the later effect step still reads it
    // from the holder.
    CameraRenderLoopHolder& holder = GetCameraRenderLoopHolder(camera);
    CreateRenderLoopContext(camera, results.GetSharedRendererScene(), holder);
    RunStandardRenderLoop(holder, camera.GetRenderingPath(), results, holder.shadowMaps);
}

bool HasImageEffects(Camera& camera)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    return holder != nullptr && holder->imageFilters.HasFilters();
}

void PrepareImageEffects(Camera& camera, bool hdr, int32_t antiAliasing)
{
    if (CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder())
        holder->imageFilters.Prepare(false, hdr, antiAliasing);
}

// Returns the texture the camera should draw into for its effects: the first temporary before the
// opaque effects, the filters' target after them. Null tells the caller that no effects need one.
RenderTexture* ImageEffectTexture(Camera& camera, bool beforeOpaqueEffects)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr || !holder->imageFilters.HasFilters())
        return nullptr;
    return beforeOpaqueEffects ? holder->imageFilters.GetFirstTemporary()
                               : holder->imageFilters.GetTargetTexture(camera.IsHDRInUse(), false);
}

void ImageEffectsStep(Camera& camera, RenderTexture* target, bool opaque)
{
    if (CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder())
        RenderImageEffectsStep(*holder, target, opaque);
}

bool HasSkyboxMaterial(Camera& camera)
{
    return GetCameraSkyboxMaterial(camera) != nullptr;
}

void DrawCameraSkybox(Camera& camera)
{
    DrawSkybox(GetCameraSkyboxMaterial(camera), camera);
}

void SetupCameraBillboards(Camera& camera)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    const QualitySettings* quality = GetQualitySettings();
    // No quality settings or no levels count as false, so the billboard parameters are still set
    // up.
    const bool faceCamera =
        quality != nullptr && quality->GetLevelCount() > 0 && quality->GetCurrent().billboardsFaceCameraPosition;
    SetupBillboardParams(GetDefaultPassContext().keywords, *device, faceCamera, camera.GetWorldToCameraMatrix(),
                         camera.GetPosition());
}

void BlitTexture(RenderTexture& source, RenderTexture& destination, int32_t cubeFace)
{
    // Without the copy material nothing is drawn and the destination keeps its contents.
    if (Material* material = GetBlitCopyMaterial())
        BlitWithMaterial(GetDefaultPassContext(), &source, &destination, *material, -1, true, cubeFace);
}

RenderTexture* LoopTemporaryTexture(const CameraRenderLoopHolder& holder, int32_t slot)
{
    return GetLoopTemporaryTexture(holder, slot);
}

// The two filtering steps of a realtime reflection probe: the first blur level,
// then the rest of the chain and the glossy levels. The second step's level limit
// is "to the end" (-1 read as a level would filter nothing and leave the probe's
// mips unblurred).
void FilterReflectionProbeMips(RenderTexture& faces, RenderTexture& work, int32_t step)
{
    // Step 1 covers just level 1, and the other step goes on from level 2, so step 1 has to run
    // first for the later levels to build on it.
    if (step == 1)
        FilterCubemap(&faces, &work, 1, 63, 1, 1, false);
    else
        FilterCubemap(&faces, &work, 1, 63, 2, std::numeric_limits<int32_t>::max(), true);
}

// The comma expression discards the call's result and yields true, so initialising this constant
// registers the internal calls during static initialisation. The value itself is not read.
[[maybe_unused]] const bool gGraphicsInternalCallsAdded = (AddModuleInternalCalls(&RegisterGraphicsInternalCalls), true);
} // namespace render_loop_hooks

// Connects the camera code, the shadow caster culling and the reflection probes to the functions
// above. It has to run before the first camera renders through the hooks.
void InstallStandardRenderLoop()
{
    using namespace render_loop_hooks;
    CameraRenderHooks hooks;
    hooks.renderLoop = &RenderLoop;
    hooks.renderDepthTextures = &RenderCameraDepthTextures;
    hooks.releaseFrameResources = &ReleaseCameraFrameResources;
    hooks.renderHalosAndFlares = &RenderCameraHalosAndFlares;
    hooks.hasImageEffects = &HasImageEffects;
    hooks.prepareImageEffects = &PrepareImageEffects;
    hooks.imageEffectTexture = &ImageEffectTexture;
    hooks.imageEffectsStep = &ImageEffectsStep;
    // RunCameraEvent is overloaded, and the type of the hook's pointer selects the version.
    // Changing that type could silently pick the other one or fail to compile.
    hooks.runCommandBuffers = &RunCameraEvent;
    hooks.hasSkyboxMaterial = &HasSkyboxMaterial;
    hooks.drawSkybox = &DrawCameraSkybox;
    hooks.setupBillboards = &SetupCameraBillboards;
    hooks.blit = &BlitTexture;
    // Both holder functions go in as a pair, so a holder is freed with the same memory label it
    // was made with.
    hooks.createRenderLoopHolder = &CreateCameraRenderLoopHolder;
    hooks.destroyRenderLoopHolder = &DestroyCameraRenderLoopHolder;
    hooks.loopTemporaryTexture = &LoopTemporaryTexture;
    SetCameraRenderHooks(hooks);
    SetShadowCasterCuller(&CullCameraShadowCasters);
    InitializeBillboardParams();
    InstallRendererAnimationBindings();
    InstallImageFilterHooks();
    ReflectionProbes::SetMipFilter(&FilterReflectionProbeMips);
}
