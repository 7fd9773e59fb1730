#include "Runtime/Rendering/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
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

namespace render_loop_lists
{
// Replays the buffers attached at one of the camera's events.
void RunCameraEvent(Camera& camera, int32_t event)
{
    if (CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder())
        holder->commandBuffers.Run(event, GetDefaultPassContext());
}
} // namespace render_loop_lists

void RunStandardRenderLoop(Camera& camera, CullResults& results)
{
    using render_loop_lists::RunCameraEvent;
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
    if (device != nullptr)
    {
        const QualitySettings* quality = GetQualitySettings();
        const bool faceCamera = quality != nullptr && quality->GetLevelCount() > 0 &&
                                quality->GetCurrent().billboardsFaceCameraPosition;
        SetupBillboardParams(GetDefaultPassContext().keywords, *device, faceCamera, camera.GetWorldToCameraMatrix(),
                             camera.GetPosition());
    }
    ImageFilters* filters = BeginImageEffects(camera);
    // The camera is cleared before the first event's buffers draw.
    camera.Clear();
    RunCameraEvent(camera, kCameraEventBeforeForwardOpaque);
    RenderForwardList(*context, context->opaque, true, false);
    RunCameraEvent(camera, kCameraEventAfterForwardOpaque);
    if (camera.GetClearFlags() == Camera::kClearSkybox)
    {
        RunCameraEvent(camera, kCameraEventBeforeSkybox);
        DrawSkybox(GetCameraSkyboxMaterial(camera), camera);
        RunCameraEvent(camera, kCameraEventAfterSkybox);
    }
    if (filters != nullptr && filters->HasOpaqueFilters())
        RunImageEffects(camera, *filters, true);
    RunCameraEvent(camera, kCameraEventBeforeForwardAlpha);
    RenderForwardList(*context, context->transparent, false, false);
    RunCameraEvent(camera, kCameraEventAfterForwardAlpha);
    if (filters != nullptr)
        RunImageEffects(camera, *filters, false);
    RunCameraEvent(camera, kCameraEventAfterEverything);
    if (CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder())
        holder->commandBuffers.ReleaseTemporaries();
    if (device != nullptr)
        device->SetSRGBWrite(previousSRGB);
    context->Release(kMemTempAlloc);
}

namespace render_loop_lists
{
[[maybe_unused]] const bool gGraphicsInternalCallsAdded = (AddModuleInternalCalls(&RegisterGraphicsInternalCalls), true);
} // namespace render_loop_lists

void InstallStandardRenderLoop()
{
    SetCameraRenderLoopHook(&RunStandardRenderLoop);
    InstallImageFilterHooks();
}
