/*
 * Fills a camera's motion-vector texture in two steps and publishes it as a global texture.
 * RenderMotionVectors first draws a quad for the motion caused by the camera, then turns the
 * opaque list into records, sorts them in a job and has the device draw slices of them over the
 * quad. The reference-counted loop object carries the object list, the records and the sort fence
 * to those jobs, while a scratch per slice holds the range and the pass context. The targets bound
 * on entry are remembered and bound again before the result is published.
 */
#include "Runtime/Rendering/MotionVectors.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/PerObjectShaderData.h"
#include "Runtime/Rendering/RenderLoopSort.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

#include <bit>
#include <cmath>

bool MotionVectorsSupported()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    // The shader is looked up by instance ID on each call, so a changed or cleared setting takes
    // effect at the next call.
    const Shader* shader = settings != nullptr ? PPtr<Shader>::Dereference(settings->m_MotionVectors.m_Shader.instanceID)
                                               : nullptr;
    return shader != nullptr && shader->GetRuntimeShader() != nullptr && !shader->GetRuntimeShader()->subShaders.empty() &&
           GetGraphicsCapabilities().supportsRenderTextureFormat[kRTFormatRGHalf];
}

bool NodeDidNotMove(const RenderNode& node)
{
    // The tolerance is absolute and applies to rotation, scale and translation elements alike: a
    // shift of 0.001 on one axis counts as movement, rounding noise of 0.000001 does not.
    for (int32_t i = 0; i < 16; ++i)
        if (std::fabs(node.worldMatrix.m_Data[i] - node.previousWorldMatrix.m_Data[i]) > 1e-5f)
            return false;
    return true;
}

Shading::Pass* FindMotionVectorPass(const Shader* shader, int32_t& passIndex)
{
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty())
        return nullptr;
    const Shading::SubShader& active = *runtime->subShaders[size_t(runtime->activeSubShader)];
    for (int32_t i = 0; i < active.GetValidPassCount(); ++i)
        if (active.GetPass(i)->GetPassType() == Shading::kPassTypeMotionVectors)
        {
            // The index is written on a match alone, so a caller that gets null still has the
            // value it started with.
            passIndex = i;
            return active.GetPass(i);
        }
    return nullptr;
}

void BuildMotionRecords(const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t count,
                        const MotionRecordSource& source, dynamic_array<MotionRecord>& out)
{
    // Each object yields at most one record, so this reservation is never outgrown.
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectEntry& object = objects[i];
        const RenderNode& node = queue.GetNode(int32_t(object.nodeIndex));
        if ((node.flags & kRendererMotionVectors) == 0)
            continue;
        int32_t ownIndex = 0;
        Shading::Pass* own = FindMotionVectorPass(object.shader, ownIndex);
        // Skipping needs all three conditions. A node that keeps last positions can deform under
        // an unchanged matrix, and an object with its own motion pass may move vertices in its
        // shader, so a still matrix proves nothing for either.
        if ((node.flags & kRendererHasLastPositionData) == 0 && own == nullptr && NodeDidNotMove(node))
            continue;
        MotionRecord record;
        record.material = source.material;
        record.shader = source.shader;
        record.pass = source.pass;
        record.passIndex = source.passIndex;
        // This is the position in the object list, not in the output. If object 0 is skipped,
        // object 1 becomes record 0 with objectIndex 1, and the link survives the sort.
        record.objectIndex = int32_t(i);
        record.previousVP = source.previousVP;
        record.previousM = node.previousWorldMatrix;
        record.nonJitteredVP = source.nonJitteredVP;
        // Material, shader, pass and pass index change together, since a pass is only meaningful
        // with the shader it came from. An object whose material index is past the node's list
        // keeps the built-in set. The record takes no reference on the node's material data, so
        // the node must outlive the drawing.
        if (own != nullptr && object.materialIndex < uint32_t(node.materialCount))
        {
            record.material =
                static_cast<const SharedMaterialData*>(node.materials[object.materialIndex].sharedMaterialData);
            record.shader = object.shader;
            record.pass = own;
            record.passIndex = ownIndex;
        }
        out.push_back(record);
    }
}

bool MotionVectorLess::operator()(const MotionRecord& a, const MotionRecord& b) const
{
    const RenderObjectEntry& oa = objects[a.objectIndex];
    const RenderObjectEntry& ob = objects[b.objectIndex];
    const RenderNode& na = nodes[oa.nodeIndex];
    const RenderNode& nb = nodes[ob.nodeIndex];
    if (na.sortKey != nb.sortKey)
        return na.sortKey < nb.sortKey;
    if (oa.renderQueue != ob.renderQueue)
        return oa.renderQueue < ob.renderQueue;
    // The top byte of a float is its sign and upper seven exponent bits, which gives coarse
    // buckets: 0.5 up to 2 yields 63, 2 up to 8 yields 64. Nearby distances therefore tie here and
    // are grouped by geometry key instead. Negative values have the top bit set and come after
    // positive ones.
    const uint32_t ba = std::bit_cast<uint32_t>(oa.sortDistance) >> 24, bb = std::bit_cast<uint32_t>(ob.sortDistance) >> 24;
    if (ba != bb)
        return ba < bb;
    if (oa.geometryKey != ob.geometryKey)
        return oa.geometryKey > ob.geometryKey;
    // Within a bucket and geometry key the order runs the other way from the buckets: 7 comes
    // before 3, though both come before 9.
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance > ob.sortDistance;
    if (na.canvasOrder != nb.canvasOrder)
        return na.canvasOrder > nb.canvasOrder;
    // Object indices are unique among the records, so no two compare equal and the parallel sort
    // gives the same order whatever the thread timing.
    return a.objectIndex < b.objectIndex;
}

int32_t CameraMotionPass(bool hasTarget, int32_t targetAntiAliasing)
{
    // A target with 1 sample gives 1; a target with 4 samples, or no target, gives 2.
    return hasTarget && targetAntiAliasing < 2 ? 1 : 2;
}

namespace motion_vectors
{
// The camera's quad picks pass 1 or 2 by number, while the objects' pass is found by its type, so
// reordering the shader's passes affects the quad.
BuiltinShaderMaterial gMotionMaterial(kBuiltinShaderMotionVectors, 3);

Material* MotionVectorMaterial()
{
    return gMotionMaterial.Get();
}

void SetMatrix(ShaderPropertySheet& sheet, const char* name, const Matrix4x4f& value)
{
    sheet.SetMatrix(FastPropertyName::GetID(name), value, 0);
}

// One record's object drawn alone with its motion pass and last frame's matrices.
void DrawMotionRecord(RenderNodeBatcher& batcher, const MotionVectorRenderLoop& loop, const MotionRecord& record,
                      ShaderPassContext& passContext)
{
    // RenderSingle is handed both by dereference, so a record without either is dropped before any
    // state changes.
    if (record.material == nullptr || record.pass == nullptr)
        return;
    RenderNodeQueue& queue = *loop.context->nodeQueue;
    const RenderObjectEntry& object = loop.objects[size_t(record.objectIndex)];
    const RenderNode& node = queue.GetNode(int32_t(object.nodeIndex));
    const bool lastPositions = (node.flags & kRendererHasLastPositionData) != 0;
    // Pending draws have to go out before the fade, flip and matrices below change, or they would
    // be drawn with this object's values.
    batcher.Flush();
    // Drawn one at a time: the value is the fade's kind (-1, 0 or 1) from the draw
    // state, so the cross-fade keyword is set, not the fade amount.
    SetLODFadeDirect(batcher.GetDevice(), passContext, LODFadeFromDrawStateBits(LODFadeDrawStateBits(node.lodFade)));
    // Set for unflipped nodes too, because the previous record may have left the flip on.
    SetWorldTransformFlip(batcher.GetDevice(), (node.transformType & 4u) != 0);
    if (passContext.globalProperties != nullptr)
    {
        ShaderPropertySheet& sheet = *passContext.globalProperties;
        // The flag given to the shader and the one given to RenderSingle come from the same bit
        // and must agree: the shader reads previous positions only when the draw supplies them.
        sheet.SetFloat(FastPropertyName::GetID("_HasLastPositionData"), 0, lastPositions ? 1.0f : 0.0f);
        sheet.SetFloat(FastPropertyName::GetID("_MotionVectorDepthBias"), 0, -0.001f);
        SetMatrix(sheet, "_NonJitteredVP", record.nonJitteredVP);
        SetMatrix(sheet, "_PreviousVP", record.previousVP);
        SetMatrix(sheet, "_PreviousM", record.previousM);
    }
    batcher.RenderSingle(*record.material, record.shader, *record.pass, passContext, object.nodeIndex,
                         object.subsetIndex, lastPositions);
}

void RunMotionVectorRenderJob(GfxDeviceAsyncCommand::ArgScratch* scratch, GfxDeviceAsyncCommand::Arg* loop)
{
    // Both downcasts hold because DispatchMotionVectorJobs hands this function no other types.
    MotionVectorRenderJob(*static_cast<MotionVectorRenderLoopScratch*>(scratch),
                          *static_cast<const MotionVectorRenderLoop*>(loop));
}

// Slices of at least 128 records, one per worker, drawn in order by the device
// once the sort is done; then the scratches and the loop are given back.
void DispatchMotionVectorJobs(GfxDevice& device, MotionVectorRenderLoop& loop, const ShaderPassContext& passContext)
{
    JobSystemQueue* jobs = GetJobSystemQueue();
    ForwardPassSlice slices[kMaxForwardSlices];
    // Without a job system, or with one that reports no workers, the split is still made for one
    // worker.
    const int32_t sliceCount = SplitForwardPasses(int32_t(loop.records.size()),
                                                  std::max(1, jobs != nullptr ? jobs->GetWorkerCount() : 1), slices);
    GfxDeviceAsyncCommand::ArgScratch* scratches[kMaxForwardSlices] = {};
    for (int32_t s = 0; s < sliceCount; ++s)
    {
        auto* scratch = NewWithLabel<MotionVectorRenderLoopScratch>(kMemTempJobAlloc, passContext, *loop.context);
        scratch->first = slices[s].first;
        scratch->end = slices[s].end;
        scratches[s] = scratch;
    }
    // The record count was read before the sort finished, which is fine since sorting moves
    // records without changing their number. The fence keeps the jobs from reading half-sorted
    // records.
    device.ExecuteAsync(sliceCount, &RunMotionVectorRenderJob, scratches, &loop, loop.sortFence);
    for (int32_t s = 0; s < sliceCount; ++s)
        scratches[s]->Release(kMemTempJobAlloc);
    // The caller's hold on the loop ends here, so the loop must not be used after this call.
    device.ReleaseAsyncCommandHeader(&loop);
}
} // namespace motion_vectors

MotionVectorRenderLoop::MotionVectorRenderLoop(RenderLoopContext& owner, SharedMaterialData* acquiredMaterial)
    : context(&owner), material(acquiredMaterial)
{
    // The context is counted here but the material is not, as its reference arrives already
    // acquired. The destructor releases both.
    context->AddRef();
}

MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (material != nullptr)
        material->Release(kMemMaterial);
    context->Release(kMemTempJobAlloc);
}

MotionVectorRenderLoopScratch::MotionVectorRenderLoopScratch(const ShaderPassContext& passContext,
                                                             RenderLoopContext& loopContext)
    : ArgScratch(passContext), context(&loopContext)
{
    context->AddRef();
}

void MotionVectorRenderLoopScratch::ReleaseScratch()
{
    // Clearing the pointer after the release makes a second call do nothing.
    if (context != nullptr)
        context->Release(kMemTempJobAlloc);
    context = nullptr;
}

void MotionVectorRenderJob(MotionVectorRenderLoopScratch& scratch, const MotionVectorRenderLoop& loop)
{
    using namespace motion_vectors;
    RenderNodeBatcher batcher(*scratch.device, *loop.context->nodeQueue, false);
    for (int32_t r = scratch.first; r < scratch.end; ++r)
        DrawMotionRecord(batcher, loop, loop.records[size_t(r)], scratch.passContext);
}

void RenderMotionVectors(RenderLoopContext& context)
{
    using namespace motion_vectors;
    Camera& camera = *context.camera;
    // Every early return in this function comes before the motion texture is bound, so none of
    // them has a target to restore.
    if (!CameraWantsMotionVectors(camera.GetDepthTextureMode()) || !MotionVectorsSupported())
        return;
    Material* material = MotionVectorMaterial();
    if (material == nullptr)
        return;
    int32_t motionPassIndex = 0;
    Shading::Pass* motionPass = FindMotionVectorPass(material->GetShader(), motionPassIndex);
    if (motionPass == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    CameraRenderLoopHolder& holder = GetCameraRenderLoopHolder(camera);
    // Read before the motion texture is bound, because the same surfaces are bound again at the
    // end.
    const CameraTargetSurfaces cameraTarget = GetCameraTargetSurfaces();
    const int32_t cameraPass = CameraMotionPass(cameraTarget.texture != nullptr,
                                                cameraTarget.texture != nullptr ? cameraTarget.texture->GetAntiAliasing() : 1);
    const bool shared = cameraPass == 1;
    const Rectf pixels = camera.GetPixelRect();
    // Colour and depth surfaces bound together must fit each other, so a shared depth dictates the
    // target's full size. Otherwise the camera's pixel size is used and kept at 1 or more: a width
    // of 0.4 truncates to 0 and becomes 1.
    const int32_t width = shared ? cameraTarget.texture->GetDataWidth() : std::max(1, int32_t(pixels.width));
    const int32_t height = shared ? cameraTarget.texture->GetDataHeight() : std::max(1, int32_t(pixels.height));
    RenderTexture* motion = TakeLoopTemporary(holder, kLoopSlotMotionVectors, width, height, kRTFormatRGHalf,
                                              shared ? 0 : kDepthFormat24, "Camera MotionVectors");
    if (motion == nullptr)
        return;
    // With a shared depth the surface still belongs to the camera target, so motion is tested
    // against the depth the scene has already laid down.
    RenderSurfaceBase* colors[1] = {motion->GetColorSurface()};
    RenderTexture::SetActiveSurfaces(1, colors, shared ? cameraTarget.depth : motion->GetDepthSurface(), motion, 0, -1,
                                     0, 0);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(shared ? 1u : 7u, zero, 1.0f, 0);

    const Matrix4x4f previousVP = camera.GetPreviousViewProjection();
    // Sub-pixel jitter is left out of the matrix used to compute motion, or a still scene would
    // appear to move by the jitter.
    Matrix4x4f deviceProjection = camera.GetNonJitteredProjectionMatrix();
    device.CalculateDeviceProjectionMatrix(deviceProjection, true, false);
    Matrix4x4f nonJitteredVP;
    MultiplyMatrices4x4(deviceProjection, camera.GetWorldToCameraMatrix(), nonJitteredVP);
    material->SetMatrix(FastPropertyName::GetID("_PreviousVP"), previousVP);
    material->SetMatrix(FastPropertyName::GetID("_NonJitteredVP"), nonJitteredVP);
    {
        DeviceMatrixScope matrices(device);
        // The quad goes first so that object motion can overwrite it. If the pass cannot be set,
        // the cleared zeros remain as the background.
        if (const ChannelAssigns* pass = SetMaterialPass(*material, cameraPass, GetDefaultPassContext()))
            DrawDeferredQuad(device, camera, pass, Rectf{0.0f, 0.0f, 1.0f, 1.0f});
    }

    // The loop is allocated on its own because the device's jobs may use it after this function
    // returns. It takes over the material reference acquired here, which keeps the records'
    // built-in material data alive.
    auto& loop =
        *NewWithLabel<MotionVectorRenderLoop>(kMemTempJobAlloc, context, material->AcquireSharedMaterialData());
    loop.objects = context.opaque;
    MotionRecordSource source;
    source.material = loop.material;
    source.shader = material->GetShader();
    source.pass = motionPass;
    source.passIndex = motionPassIndex;
    source.previousVP = previousVP;
    source.nonJitteredVP = nonJitteredVP;
    RenderNodeQueue& queue = *context.nodeQueue;
    BuildMotionRecords(queue, loop.objects.data(), loop.objects.size(), source, loop.records);
    // The sort job holds raw pointers into the records, the object copy and the node array, so
    // none of them may be resized or moved from here on.
    loop.sortFence =
        ScheduleParallelSort(loop.records.data(), loop.records.data() + loop.records.size(),
                             MotionVectorLess{loop.objects.data(), queue.GetNodeArray()}, GetJobSystemQueue());
    ShaderPassContext& passContext = GetDefaultPassContext();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    // Objects are rasterised with the camera's regular projection, so their depths match the
    // scene's; the non-jittered matrix in the records serves only the motion calculation.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    DispatchMotionVectorJobs(device, loop, passContext);
    // The last record drawn leaves its fade and flip behind, so both go back to neutral for
    // whatever is drawn next.
    SetLODFadeDirect(device, passContext, 0.0f);
    SetWorldTransformFlip(device, false);
    BindCameraTargetSurfaces(cameraTarget);
    // Published after the camera target is bound again, so the texture is not sampled while it is
    // still the render target.
    SetGlobalLoopTexture(passContext, "_CameraMotionVectorsTexture", motion);
}
