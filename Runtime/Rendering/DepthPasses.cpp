/*
 * Turns a scene's prepared render nodes, or a caller's list of objects, into sortable draw records
 * and draws them as a depth pass or a replacement-shader pass. Both passes take the same route:
 * records are built on the calling thread, a parallel sort is scheduled over them, and the device
 * runs one or more jobs that each draw a contiguous range once the sort fence is done. The pass
 * object carries the records, view matrix and settings to those jobs and holds a reference on the
 * scene, whose node queue they read. The depth pass merges neighbouring records of equal state
 * into batches, while the replacement pass submits each record and shader pass singly.
 */
#include "Runtime/Rendering/DepthPasses.h"
#include "Runtime/Rendering/DynamicBatchingSetting.h"

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Rendering/PerObjectShaderData.h"
#include "Runtime/Rendering/RenderLoopSort.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"

#include <algorithm>
#include <bit>

namespace depth_passes
{
// Both bits must be set for a node to count as shadows-only; one of them alone does not exclude it
// from the depth pass.
constexpr uint32_t kShadowsOnlyBits = 0x3u << 6;
// Inclusive: a material at queue 2500 still writes depth, one at 2501 does not.
constexpr int32_t kLastOpaqueQueue = 2500;

// Distance of the bounds' centre along the view axis. The third matrix row gives view-space z,
// which is negative in front of the camera, so the sign is flipped: a centre at view z -5 yields
// 5, and one behind the camera yields a negative value.
float ViewDepth(const RenderNode& node, const Matrix4x4f& worldToCamera)
{
    const Vector3f& c = node.worldBounds.m_Center;
    const Matrix4x4f& m = worldToCamera;
    return -(m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3));
}

// Returns -1 for a tag the subshader lacks. Callers treat any negative value as "no value", so a
// missing tag never matches a real one.
int32_t TagValue(const Shading::SubShader& subShader, int32_t tagID)
{
    const auto found = subShader.tags.find(tagID);
    return found != subShader.tags.end() ? found->second : -1;
}

// The result can be null for a material slot without shared data, which is why the record builders
// test it before use.
const SharedMaterialData* MaterialData(const RenderNode& node, int32_t m)
{
    return static_cast<const SharedMaterialData*>(node.materials[m].sharedMaterialData);
}

// Gathers what the sort key is packed from. The depth is passed in because the queue builders
// compute it from the node, while the list builders take the entry's sort distance.
DepthPassKeyFields KeyFields(const RenderNode& node, const SharedMaterialData& material, int32_t m, int32_t subShader,
                             float depth)
{
    DepthPassKeyFields fields;
    fields.materialIndex = uint32_t(m);
    fields.geometryKey = node.geometryKey;
    fields.materialKey = material.stateKey;
    fields.depth = depth;
    fields.lightmapIgnore = node.lightmapIgnore;
    fields.subshaderIndex = uint32_t(subShader);
    return fields;
}
} // namespace depth_passes

// A null or empty tag name becomes tag ID -1, which makes ChooseReplacementSubShader take
// subshader 0 of the replacement shader without any tag matching.
ReplacementDescriptor MakeReplacementDescriptor(const Shader* shader, const char* tagName)
{
    ReplacementDescriptor descriptor;
    descriptor.shader = shader;
    descriptor.tagID = tagName == nullptr || tagName[0] == '\0' ? -1 : ShaderTagID(tagName);
    return descriptor;
}

// Returns the index of the subshader to draw with, or -1 when the object is to be left out. The
// index refers to the replacement shader when there is one, otherwise to the material's own, so
// callers must pair it with the same choice of shader.
int32_t ChooseReplacementSubShader(const SharedMaterialData& material, const ReplacementDescriptor& replacement)
{
    using namespace depth_passes;
    const Shading::Shader* own = material.shader != nullptr ? material.shader->GetRuntimeShader() : nullptr;
    if (replacement.shader == nullptr)
        return own != nullptr ? own->activeSubShader : -1;
    // Subshader 0 is returned without looking at the replacement's runtime shader, so whoever
    // draws with it has to check that it exists.
    if (replacement.tagID < 0)
        return 0;
    // A tag override on the material wins over the tag of its shader's active subshader. The cast
    // to size_t turns an active index of -1 into a huge number, so the one comparison rejects both
    // negative and too large indices.
    int32_t value = material.GetTagOverride(replacement.tagID);
    if (value < 0 && own != nullptr && size_t(own->activeSubShader) < own->subShaders.size())
        value = TagValue(*own->subShaders[size_t(own->activeSubShader)], replacement.tagID);
    if (value < 0)
        return -1;
    const Shading::Shader* runtime = replacement.shader->GetRuntimeShader();
    if (runtime == nullptr)
        return -1;
    // The first subshader with an equal tag value wins, so the order of subshaders in the
    // replacement shader matters when several share a value.
    for (size_t i = 0; i < runtime->subShaders.size(); ++i)
        if (TagValue(*runtime->subShaders[i], replacement.tagID) == value)
            return int32_t(i);
    return -1;
}

// Packs the fields so that one integer comparison orders by subshader (bits 59-63), lightmapIgnore
// (51-58), coarse depth (41-50), material key (36-40), geometry key (20-35) and material index
// (16-19). The low 16 bits stay zero. Fields are masked, so material index 17 is stored as 1; this
// affects only the order, because the record keeps the full index.
uint64_t MakeDepthPassKey(const DepthPassKeyFields& f)
{
    uint64_t key = (uint64_t(f.materialIndex) & 15u) << 16;
    key |= (uint64_t(uint32_t(f.geometryKey)) & 0xFFFFu) << 20;
    key |= (uint64_t(f.materialKey >> 1) & 31u) << 36;
    // Keeps the float's sign, exponent and top mantissa bit, which gives two steps per power of
    // two: 1.0 becomes 254, 1.5 becomes 255, 2.0 becomes 256 and 3.0 becomes 257. Everything from
    // 2.0 up to just below 3.0 therefore ties, leaving material and geometry to group it. Negative
    // depths have the sign bit set and sort after all positive ones, those closest to zero first.
    key |= (uint64_t(std::bit_cast<uint32_t>(f.depth) >> 22) & 0x3FFu) << 41;
    key |= (uint64_t(uint32_t(f.lightmapIgnore)) & 0xFFu) << 51;
    key |= (uint64_t(f.subshaderIndex) & 31u) << 59;
    return key;
}

namespace depth_passes
{
// The record step of the depth pass: opaque queues only, the subshader the
// descriptor picks, and a shadow-caster pass (its own or the shader's fallback).
void AppendDepthRecord(const RenderNode& node, uint32_t nodeIndex, int32_t m, float depth,
                       const ReplacementDescriptor& replacement, dynamic_array<DepthPassRecord>& out)
{
    // Unlike the replacement step, this one needs the material's own runtime shader even when a
    // replacement is given, because the render queue is read from it below.
    const SharedMaterialData* material = MaterialData(node, m);
    if (material == nullptr || material->shader == nullptr || material->shader->GetRuntimeShader() == nullptr)
        return;
    const Shading::Shader& own = *material->shader->GetRuntimeShader();
    // A custom queue of 0 or more on the node's material slot overrides the queue of the shader's
    // active subshader.
    const int32_t renderQueue = node.materials[m].customRenderQueue >= 0 ? node.materials[m].customRenderQueue
                                                                         : own.GetRenderQueue(own.activeSubShader);
    if (renderQueue > kLastOpaqueQueue)
        return;
    const int32_t subShader = ChooseReplacementSubShader(*material, replacement);
    if (subShader < 0)
        return;
    // Must match the shader ChooseReplacementSubShader indexed into, or the subshader index would
    // point into the wrong shader.
    const Shader* shader = replacement.shader != nullptr ? replacement.shader : material->shader;
    int32_t passIndex = 0;
    // Only the existence of the pass matters here; the job looks it up again from the recorded
    // shader and subshader.
    if (shader->GetShadowCasterPassForSubShader(subShader, &passIndex) == nullptr)
        return;
    DepthPassRecord record;
    record.key = MakeDepthPassKey(KeyFields(node, *material, m, subShader, depth));
    record.nodeIndex = nodeIndex;
    record.subshaderIndex = uint32_t(subShader);
    record.shader = shader;
    record.materialIndex = uint32_t(m);
    record.lodFade = node.lodFade;
    out.push_back(record);
}

// The record step of the replacement pass: any queue, the replacement subshader.
void AppendReplacementRecord(const RenderNode& node, uint32_t nodeIndex, int32_t m, float depth,
                             const ReplacementDescriptor& replacement, dynamic_array<ReplacementPassRecord>& out)
{
    // The material's shader may be null here as long as a replacement shader is set. With neither,
    // the subshader choice returns -1 and no record is made, so a record's shader is never null.
    const SharedMaterialData* material = MaterialData(node, m);
    if (material == nullptr)
        return;
    const int32_t subShader = ChooseReplacementSubShader(*material, replacement);
    if (subShader < 0)
        return;
    ReplacementPassRecord record;
    record.key = MakeDepthPassKey(KeyFields(node, *material, m, subShader, depth));
    record.nodeIndex = nodeIndex;
    record.subshaderIndex = uint32_t(subShader);
    record.shader = replacement.shader != nullptr ? replacement.shader : material->shader;
    record.materialIndex = uint32_t(m);
    record.lodFade = node.lodFade;
    // The node's sort key and canvas order do not fit in the packed key, so they travel beside it
    // for ReplacementPassLess.
    record.nodeSortKey = node.sortKey;
    record.canvasOrder = node.canvasOrder;
    out.push_back(record);
}
} // namespace depth_passes

// Appends up to one record per material of each prepared node, so a node with three materials can
// give three records that sort independently. Earlier contents of the output are dropped.
void BuildDepthPassRecords(const RenderNodeQueue& queue, const ReplacementDescriptor& replacement,
                           const Matrix4x4f& worldToCamera, dynamic_array<DepthPassRecord>& out)
{
    using namespace depth_passes;
    out.clear();
    for (int32_t i = 0; i < queue.GetPreparedCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        if ((node.flags & kShadowsOnlyBits) == kShadowsOnlyBits)
            continue;
        // Computed once per node and shared by all its materials, which thus land in the same
        // depth step.
        const float depth = ViewDepth(node, worldToCamera);
        for (int32_t m = 0; m < node.materialCount; ++m)
            AppendDepthRecord(node, uint32_t(i), m, depth, replacement, out);
    }
}

// Same walk as BuildDepthPassRecords, but with no filter on render queue or shadow-caster pass, so
// transparent materials are recorded too.
void BuildReplacementPassRecords(const RenderNodeQueue& queue, const ReplacementDescriptor& replacement,
                                 const Matrix4x4f& worldToCamera, dynamic_array<ReplacementPassRecord>& out)
{
    using namespace depth_passes;
    out.clear();
    for (int32_t i = 0; i < queue.GetPreparedCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        const float depth = ViewDepth(node, worldToCamera);
        for (int32_t m = 0; m < node.materialCount; ++m)
            AppendReplacementRecord(node, uint32_t(i), m, depth, replacement, out);
    }
}

// Each entry names one node and one material, so it gives at most one record. Its stored sort
// distance stands in for the view depth, which is why no camera matrix is needed.
void BuildDepthPassRecordsForList(const RenderNodeQueue& queue, const RenderObjectEntry* entries, size_t count,
                                  const ReplacementDescriptor& replacement, dynamic_array<DepthPassRecord>& out)
{
    out.clear();
    for (size_t e = 0; e < count; ++e)
        depth_passes::AppendDepthRecord(queue.GetNode(int32_t(entries[e].nodeIndex)), entries[e].nodeIndex,
                                        entries[e].materialIndex, entries[e].sortDistance, replacement, out);
}

// The list counterpart of BuildReplacementPassRecords: entries whose material has no matching
// subshader are silently dropped, so the output can be shorter than the list.
void BuildReplacementPassRecordsForList(const RenderNodeQueue& queue, const RenderObjectEntry* entries, size_t count,
                                        const ReplacementDescriptor& replacement,
                                        dynamic_array<ReplacementPassRecord>& out)
{
    out.clear();
    for (size_t e = 0; e < count; ++e)
        depth_passes::AppendReplacementRecord(queue.GetNode(int32_t(entries[e].nodeIndex)), entries[e].nodeIndex,
                                              entries[e].materialIndex, entries[e].sortDistance, replacement, out);
}

// Records with equal keys are equivalent here, so their relative order carries no meaning.
bool DepthPassLess(const DepthPassRecord& a, const DepthPassRecord& b)
{
    return a.key < b.key;
}

// The node's sort key outranks everything in the packed key, including depth. Canvas order only
// breaks complete ties and runs descending: of two otherwise equal records, canvas order 5 is
// drawn before 3.
bool ReplacementPassLess(const ReplacementPassRecord& a, const ReplacementPassRecord& b)
{
    if (a.nodeSortKey != b.nodeSortKey)
        return a.nodeSortKey < b.nodeSortKey;
    if (a.key != b.key)
        return a.key < b.key;
    return a.canvasOrder > b.canvasOrder;
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace depth_passes
{
// Looks the material up again through the queue, since records hold indices rather than material
// pointers. The replacement job uses it for its records as well.
const SharedMaterialData* RecordMaterial(const RenderNodeQueue& queue, const DepthPassRecord& record)
{
    return MaterialData(queue.GetNode(int32_t(record.nodeIndex)), int32_t(record.materialIndex));
}

// Without an explicit subset table, material i draws mesh subset i.
uint32_t RecordSubset(const RenderNode& node, uint32_t materialIndex)
{
    return node.subsetIndices != nullptr ? uint32_t(node.subsetIndices[materialIndex]) : materialIndex;
}
} // namespace depth_passes

// The scene reference lasts as long as the pass, because the jobs read the scene's node queue
// through it after the function that started them may have returned.
DepthPass::DepthPass(SharedRendererScene& owner) : scene(&owner)
{
    scene->AddRef();
}

// Gives back the reference taken in the constructor.
DepthPass::~DepthPass()
{
    scene->Release(kMemTempJobAlloc);
}

// Holds the scene for its jobs in the same way as DepthPass.
ReplacementPass::ReplacementPass(SharedRendererScene& owner) : scene(&owner)
{
    scene->AddRef();
}

ReplacementPass::~ReplacementPass()
{
    scene->Release(kMemTempJobAlloc);
}

// One job for each started block of 256 records, capped by the workers and never below one: 255
// records give 1 job, 1000 records give 4 with eight workers but 2 with two workers. Zero workers
// still give one job.
int32_t DepthPassJobCount(int32_t recordCount, int32_t workers)
{
    return std::max(1, std::min(workers, recordCount / 256 + 1));
}

// Draws one range of the sorted records. State is applied only where it differs from the previous
// record's, and the draws in between are collected in the batcher. Each job sets its own view
// matrix and keywords and puts back the bias, fade and flip it changed.
void DepthPassJob(DepthOrReplacementPassScratch& scratch, const DepthPass& pass)
{
    using namespace depth_passes;
    GfxDevice& device = *scratch.device;
    ShaderPassContext& context = scratch.passContext;
    RenderNodeQueue& queue = pass.scene->queue;
    RenderNodeBatcher batcher(device, queue, pass.dynamicBatching != 0);
    LODFadeState lodState;
    ResetLODFadeState(lodState, batcher);
    device.SetViewMatrix(pass.worldToCamera);
    // Casters are drawn here for camera depth, so x, y and z of the bias are zeroed and only w is
    // kept. The old value is held for restoring at the end.
    const Vector4f bias = GetBuiltinVector(device, "roved_LightShadowBias");
    SetBuiltinVector(device, "roved_LightShadowBias", Vector4f{0.0f, 0.0f, 0.0f, bias.w});
    SetShadowKeywords(context.keywords, kLightDirectional, 1, pass.shadowProjection, false, true);
    const SharedMaterialData* lastMaterial = nullptr;
    const Shader* lastShader = nullptr;
    const Shading::Pass* lastPass = nullptr;
    // The last* values start out matching no record: the shader is null and a record's never is,
    // so the first record always applies its state.
    uint32_t lastFlags = 0xFFFFFFFFu;
    uint32_t lastHash = 0;
    bool havePass = false;
    for (int32_t r = scratch.first; r < scratch.first + scratch.count; ++r)
    {
        const DepthPassRecord& record = pass.records[size_t(r)];
        const RenderNode& node = queue.GetNode(int32_t(record.nodeIndex));
        const SharedMaterialData* material = RecordMaterial(queue, record);
        int32_t passIndex = 0;
        Shading::Pass* shaderPass =
            record.shader->GetShadowCasterPassForSubShader(int32_t(record.subshaderIndex), &passIndex);
        // A mirrored transform reverses triangle winding, so the device's flip has to follow it
        // and mirrored and unmirrored nodes cannot share a batch.
        const bool mirrored = (node.transformType & 4u) != 0;
        // Folds the remaining batch-breaking state into one word: the subshader in the low 15
        // bits, mirroring in bit 15, plus the fade's bits. Subshader 2 on a mirrored node gives
        // 0x8002 before the fade bits are added.
        const uint32_t flags =
            (record.subshaderIndex & 0x7FFFu) | (mirrored ? 1u << 15 : 0u) | LODFadeDrawStateBits(node.lodFade);
        SetLODFade(lodState, batcher, node.lodFade);
        if (material != lastMaterial || record.shader != lastShader || shaderPass != lastPass || flags != lastFlags ||
            node.propertySheetHash[0] != lastHash)
        {
            // The collected draws belong to the previous state, so they must go out before
            // keywords, flip or pass change.
            batcher.Flush();
            SetLODFadeKeywords(context.keywords, node.lodFade);
            SetWorldTransformFlip(device, mirrored);
            // If the pass cannot be applied, havePass stays false and the records that follow with
            // the same state are skipped too, without trying again.
            havePass = shaderPass != nullptr && material != nullptr &&
                       batcher.ApplyPass(*material, record.shader, *shaderPass, context, false) != nullptr;
            lastMaterial = material;
            lastShader = record.shader;
            lastPass = shaderPass;
            lastFlags = flags;
            lastHash = node.propertySheetHash[0];
        }
        if (havePass)
            batcher.Add(record.nodeIndex, RecordSubset(node, record.materialIndex));
    }
    // The last batch is still pending after the loop and needs the current fade, flip and bias, so
    // it is flushed before they are reset.
    batcher.Flush();
    SetLODFadeKeywords(context.keywords, 0.0f);
    SetWorldTransformFlip(device, false);
    SetBuiltinVector(device, "roved_LightShadowBias", bias);
}

// Draws one range of the sorted replacement records. Each record goes through every valid pass of
// its subshader before the next record starts, which keeps the sorted order between objects at the
// cost of setting fade and flip per record.
void ReplacementPassJob(DepthOrReplacementPassScratch& scratch, const ReplacementPass& pass)
{
    using namespace depth_passes;
    GfxDevice& device = *scratch.device;
    ShaderPassContext& context = scratch.passContext;
    RenderNodeQueue& queue = pass.scene->queue;
    RenderNodeBatcher batcher(device, queue, pass.dynamicBatching != 0);
    device.SetViewMatrix(pass.worldToCamera);
    for (int32_t r = scratch.first; r < scratch.first + scratch.count; ++r)
    {
        const ReplacementPassRecord& record = pass.records[size_t(r)];
        const RenderNode& node = queue.GetNode(int32_t(record.nodeIndex));
        const SharedMaterialData* material = RecordMaterial(queue, record);
        const Shading::Shader* runtime = record.shader->GetRuntimeShader();
        // The bounds check matters for records made without a tag: they name subshader 0 without
        // the shader having been examined.
        if (material == nullptr || runtime == nullptr || record.subshaderIndex >= runtime->subShaders.size())
            continue;
        SetLODFadeDirect(device, context, record.lodFade);
        SetWorldTransformFlip(device, (node.transformType & 4u) != 0);
        const Shading::SubShader& subShader = *runtime->subShaders[record.subshaderIndex];
        for (int32_t p = 0; p < subShader.GetValidPassCount(); ++p)
            batcher.RenderSingle(*material, record.shader, *subShader.GetPass(p), context, record.nodeIndex,
                                 RecordSubset(node, record.materialIndex), false);
    }
    // Leaves the device with no flip and no fade, so that later draws do not inherit the last
    // record's.
    SetWorldTransformFlip(device, false);
    SetLODFadeDirect(device, context, 0.0f);
}

namespace depth_passes
{
// Adapts the device's untyped callback to DepthPassJob. The casts hold because DispatchPassJobs
// creates these scratches and is given this function only together with a DepthPass.
void RunDepthPassJob(GfxDeviceAsyncCommand::ArgScratch* scratch, GfxDeviceAsyncCommand::Arg* pass)
{
    DepthPassJob(*static_cast<DepthOrReplacementPassScratch*>(scratch), *static_cast<const DepthPass*>(pass));
}

void RunReplacementPassJob(GfxDeviceAsyncCommand::ArgScratch* scratch, GfxDeviceAsyncCommand::Arg* pass)
{
    ReplacementPassJob(*static_cast<DepthOrReplacementPassScratch*>(scratch),
                       *static_cast<const ReplacementPass*>(pass));
}

// Splits the records over the jobs, has the device run them in order once the
// sort is done, then gives the scratches and the pass back.
template <class Pass>
void DispatchPassJobs(Pass& pass, GfxDeviceAsyncCommand::Func function, const ShaderPassContext& context)
{
    // The pass must have at least one record and its sort fence set by now; both Draw functions
    // see to that.
    GfxDevice& device = GetGfxDevice();
    JobSystemQueue* jobs = GetJobSystemQueue();
    const int32_t recordCount = int32_t(pass.records.size());
    // Without jobified rendering or a job queue the count falls to one worker, and so to a single
    // job over all the records.
    const int32_t workers = context.jobifiedRendering && jobs != nullptr ? jobs->GetWorkerCount() : 1;
    const int32_t jobCount = DepthPassJobCount(recordCount, workers);
    dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> scratches(kMemTempAlloc);
    for (int32_t i = 0; i < jobCount; ++i)
    {
        auto* scratch = NewWithLabel<DepthOrReplacementPassScratch>(kMemTempJobAlloc, context);
        // Ranges are contiguous and the last one takes the remainder: 1001 records over 4 jobs
        // give 250, 250, 250 and 251. Since jobCount never exceeds recordCount, no range is empty.
        scratch->first = i * (recordCount / jobCount);
        scratch->count = i + 1 < jobCount ? recordCount / jobCount : recordCount - scratch->first;
        scratches.push_back(scratch);
    }
    // The fence makes the jobs wait for the sort, which reorders pass.records in place; the
    // records must not be touched here after it was scheduled.
    device.ExecuteAsync(jobCount, function, scratches.data(), &pass, pass.sortFence);
    for (GfxDeviceAsyncCommand::ArgScratch* scratch : scratches)
        scratch->Release(kMemTempJobAlloc);
    // The caller's reference goes through the device rather than being released directly, and the
    // pass must not be used after this line.
    device.ReleaseAsyncCommandHeader(&pass);
}

// Consumes the caller's reference on the pass in both outcomes: released at once when there is
// nothing to draw, otherwise handed on by DispatchPassJobs.
void DrawDepthPass(DepthPass& pass, bool noDynamicBatching, ShaderPassContext& context)
{
    if (pass.records.empty())
    {
        pass.Release(kMemTempJobAlloc);
        return;
    }
    // Batching needs the build setting, the caller's consent and non-jobified rendering. It is
    // stored in the pass before dispatch because each job builds its batcher from it.
    pass.dynamicBatching =
        IsDynamicBatchingEnabledByBuild() && !noDynamicBatching && !context.jobifiedRendering ? 1 : 0;
    pass.sortFence = ScheduleParallelSort(pass.records.data(), pass.records.data() + pass.records.size(),
                                          &DepthPassLess, GetJobSystemQueue());
    DispatchPassJobs(pass, &RunDepthPassJob, context);
}

// Takes over the pass as DrawDepthPass does. Here dynamic batching depends on the rendering mode
// alone.
void DrawReplacementPass(ReplacementPass& pass, ShaderPassContext& context)
{
    if (pass.records.empty())
    {
        pass.Release(kMemTempJobAlloc);
        return;
    }
    pass.dynamicBatching = !context.jobifiedRendering ? 1 : 0;
    pass.sortFence = ScheduleParallelSort(pass.records.data(), pass.records.data() + pass.records.size(),
                                          &ReplacementPassLess, GetJobSystemQueue());
    DispatchPassJobs(pass, &RunReplacementPassJob, context);
}

// The returned pass carries a reference that the caller owns and must hand to DrawDepthPass, which
// gives it up.
DepthPass& MakeDepthPass(SharedRendererScene& scene, const Matrix4x4f& worldToCamera, int32_t shadowProjection)
{
    DepthPass& pass = *NewWithLabel<DepthPass>(kMemTempJobAlloc, scene);
    pass.worldToCamera = worldToCamera;
    pass.shadowProjection = shadowProjection;
    return pass;
}

// The same ownership as MakeDepthPass, with DrawReplacementPass as the taker.
ReplacementPass& MakeReplacementPass(SharedRendererScene& scene, const Matrix4x4f& worldToCamera)
{
    ReplacementPass& pass = *NewWithLabel<ReplacementPass>(kMemTempJobAlloc, scene);
    pass.worldToCamera = worldToCamera;
    return pass;
}
} // namespace depth_passes

// Draws the depth of all prepared opaque nodes. The empty check comes before the pass is
// allocated; a scene whose nodes all get filtered out is caught later, in DrawDepthPass.
void RenderDepthPass(SharedRendererScene& scene, const ReplacementDescriptor& replacement,
                     const Matrix4x4f& worldToCamera, int32_t shadowProjection, bool noDynamicBatching,
                     ShaderPassContext& context)
{
    using namespace depth_passes;
    if (scene.queue.GetPreparedCount() == 0)
        return;
    DepthPass& pass = MakeDepthPass(scene, worldToCamera, shadowProjection);
    BuildDepthPassRecords(scene.queue, replacement, worldToCamera, pass.records);
    DrawDepthPass(pass, noDynamicBatching, context);
}

// Draws depth for the listed objects only. The matrix sets the jobs' view but does not affect
// sorting, which uses the distances stored in the list. The entries' node indices must refer to
// this scene's queue.
void RenderDepthPassForList(const dynamic_array<RenderObjectEntry>& list, SharedRendererScene& scene,
                            const ReplacementDescriptor& replacement, const Matrix4x4f& worldToCamera,
                            int32_t shadowProjection, bool noDynamicBatching, ShaderPassContext& context)
{
    using namespace depth_passes;
    if (list.empty())
        return;
    DepthPass& pass = MakeDepthPass(scene, worldToCamera, shadowProjection);
    BuildDepthPassRecordsForList(scene.queue, list.data(), list.size(), replacement, pass.records);
    DrawDepthPass(pass, noDynamicBatching, context);
}

// Draws the prepared nodes with the replacement's subshaders; when the descriptor has no shader,
// each material's own active subshader is used.
void RenderReplacementPass(SharedRendererScene& scene, const ReplacementDescriptor& replacement,
                           const Matrix4x4f& worldToCamera, ShaderPassContext& context)
{
    using namespace depth_passes;
    if (scene.queue.GetPreparedCount() == 0)
        return;
    ReplacementPass& pass = MakeReplacementPass(scene, worldToCamera);
    BuildReplacementPassRecords(scene.queue, replacement, worldToCamera, pass.records);
    DrawReplacementPass(pass, context);
}

// The list is read only while the records are built, so the jobs do not depend on it once this
// returns.
void RenderReplacementPassForList(const dynamic_array<RenderObjectEntry>& list, SharedRendererScene& scene,
                                  const ReplacementDescriptor& replacement, const Matrix4x4f& worldToCamera,
                                  ShaderPassContext& context)
{
    using namespace depth_passes;
    if (list.empty())
        return;
    ReplacementPass& pass = MakeReplacementPass(scene, worldToCamera);
    BuildReplacementPassRecordsForList(scene.queue, list.data(), list.size(), replacement, pass.records);
    DrawReplacementPass(pass, context);
}
