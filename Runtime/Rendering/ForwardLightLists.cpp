/*
 * Builds, for each prepared render node, a list of the lights that reach it, strongest first. The
 * calling thread works out light category bounds, forward marks and spot planes, then queues range
 * jobs that only read them. Each job fills its own entry list and writes offsets relative to that
 * list; a combine job joins the lists, rebases the offsets and frees the shared state. A node's
 * entries run from its offset to the next node's, and a flag bit in the offset tells of off-screen
 * lights. Nodes, lights and output must stay put until the wait returns, and lookups come after
 * it.
 */
#include "Runtime/Rendering/ForwardLightLists.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace forward_light_lists
{
// Counts node-light combinations, not nodes, so many lights split the work as readily as many
// nodes do.
constexpr int32_t kPairsPerJob = 500;
constexpr int32_t kMaxJobs = 16;
constexpr size_t kEntriesReservedPerNode = 5;
constexpr uint16_t kFirstUnsetLightmapIndex = 0xFFFE;
constexpr int32_t kPassTypePrepassBase = 6;
constexpr int32_t kPassTypeDeferred = 10;
// Puts important lights above automatic ones, and unimportant ones below, as long as weighted
// brightness stays well under 1000.
constexpr float kRenderModeBonus = 1000.0f;
constexpr float kShadowedDirectionalFactor = 16.0f;
// A local light falls to 1/26 of its brightness at the edge of its reach, since 1 / (1 + 25) is
// about 0.038.
constexpr float kAttenuationScale = 25.0f;

// Everything the jobs read and write; made on the calling thread and freed by the
// combine job.
struct JobState
{
    JobState()
    {
        // Array elements can't take the label in a member initializer as the single arrays below
        // do, so it is set here, before a job allocates.
        for (auto& list : jobEntries)
            list.set_label(kMemTempJobAlloc);
    }

    const RenderNode* nodes = nullptr;
    int32_t nodeCount = 0;
    const ActiveLights* lights = nullptr;
    // Exclusive end of each category in the light array; a category starts where the previous one
    // ends. Counts beginning 2, 0, 3 give ends 2, 2, 5, or 2, 2, 4 when only four lights exist.
    int32_t categoryEnd[kActiveLightCategoryCount] = {};
    // Six planes per spot light, on-screen ones first, in light order.
    dynamic_array<Plane> spotPlanes{kMemTempJobAlloc};
    // Bit per node: whether the forward passes light it; empty means every node.
    dynamic_array<uint32_t> marks{kMemTempJobAlloc};
    int32_t renderingPath = kRenderPathForward;
    BakedProbeLighting probes;
    ForwardLightLists* output = nullptr;
    // Range j belongs to jobEntries[j], so no two jobs write to the same list and no lock is
    // needed.
    JobRange ranges[kMaxJobs] = {};
    int32_t rangeCount = 0;
    dynamic_array<ForwardLightEntry> jobEntries[kMaxJobs];
};

// ---- Which nodes need lists ----

int32_t MaterialQueue(const RenderNodeMaterial& material, const Shading::Shader* shader)
{
    // Zero is a valid custom queue; only a negative value falls through to the shader's own.
    if (material.customRenderQueue >= 0)
        return material.customRenderQueue;
    return shader != nullptr ? shader->GetRenderQueue(shader->activeSubShader) : 2000;
}

bool HasPassOfType(const Shading::Shader* shader, int32_t passType)
{
    if (shader == nullptr || shader->subShaders.empty())
        return false;
    // With three subshaders, an active index of -1 becomes 0 and 7 becomes 2. The empty case has
    // to return first, because a clamp whose upper bound is below its lower one is undefined.
    const size_t active =
        size_t(std::clamp<int32_t>(shader->activeSubShader, 0, int32_t(shader->subShaders.size()) - 1));
    const Shading::SubShader& subShader = *shader->subShaders[active];
    for (int32_t i = 0; i < subShader.GetValidPassCount(); ++i)
        if (subShader.GetPass(i)->GetPassType() == passType)
            return true;
    return false;
}

// On a deferred path a node is lit forward when one of its materials is
// transparent or its shader cannot draw into that path.
bool NodeDrawsForward(const RenderNode& node, int32_t renderingPath)
{
    const int32_t deferredPass = renderingPath == kRenderPathPrepassLighting ? kPassTypePrepassBase : kPassTypeDeferred;
    for (int32_t m = 0; m < node.materialCount; ++m)
    {
        const auto* data = static_cast<const SharedMaterialData*>(node.materials[m].sharedMaterialData);
        const Shader* asset = data != nullptr ? data->shader : nullptr;
        const Shading::Shader* shader = asset != nullptr ? asset->GetRuntimeShader() : nullptr;
        // A material without a shader has no deferred pass, so its node counts as forward. A node
        // with no materials never gets here and stays unmarked.
        if (MaterialQueue(node.materials[m], shader) > kLastOpaqueRenderQueue || !HasPassOfType(shader, deferredPass))
            return true;
    }
    return false;
}

void MarkForwardNodes(JobState& state)
{
    // Leaving the marks empty is what tells IsMarked to accept every node on these paths.
    if (state.renderingPath == kRenderPathVertexLit || state.renderingPath == kRenderPathForward)
        return;
    // Rounds up to whole 32-bit words: 33 nodes take two. Node 37 is then bit 5 of word 1.
    state.marks.resize((size_t(state.nodeCount) + 31) / 32);
    std::fill(state.marks.begin(), state.marks.end(), 0u);
    for (int32_t i = 0; i < state.nodeCount; ++i)
        if (NodeDrawsForward(state.nodes[i], state.renderingPath))
            state.marks[size_t(i) / 32] |= 1u << (uint32_t(i) % 32);
}

bool IsMarked(const JobState& state, int32_t nodeIndex)
{
    // The size test comes first, as there is no word to index when the marks are empty.
    return state.marks.size() == 0 || (state.marks[size_t(nodeIndex) / 32] & (1u << (uint32_t(nodeIndex) % 32))) != 0;
}

// ---- Spot frusta ----

// The pyramid a spot light lights: its cone's perspective from the light's
// position out to its range.
void SpotFrustumPlanes(const SharedLightData& light, Plane planes[6])
{
    // The light shines along its local +z while the projection looks down -z, so a point 5 units
    // ahead has to land at z = -5.
    Matrix4x4f lookDownNegativeZ;
    lookDownNegativeZ.SetScale(Vector3f{1.0f, 1.0f, -1.0f});
    Matrix4x4f view;
    MultiplyMatrices4x4(lookDownNegativeZ, light.m_WorldToLocal, view);
    Matrix4x4f projection;
    // The near plane must be above zero for a perspective; tying it to the range keeps far / near
    // at 10000 for any light.
    projection.SetPerspectiveCotan(light.m_SpotCotangent, light.m_Range * 0.0001f, light.m_Range);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(projection, view, viewProjection);
    ExtractFrustumPlanes(viewProjection, planes);
}

void BuildSpotPlanes(JobState& state)
{
    const ActiveLights& lights = *state.lights;
    for (int32_t category : {kActiveLightOnscreenSpot, kActiveLightOffscreenSpot})
    {
        // Planes are stored without gaps, so the k-th spot light's start at element 6k.
        // AppendNodeLights counts spots in the same order, and the two loops must change together.
        for (int32_t i = state.categoryEnd[category - 1]; i < state.categoryEnd[category]; ++i)
        {
            // A light without data reaches nothing; its planes only keep the count.
            Plane planes[6] = {};
            if (const SharedLightData* light = lights.lights[size_t(i)].light)
                SpotFrustumPlanes(*light, planes);
            for (const Plane& plane : planes)
                state.spotPlanes.push_back(plane);
        }
    }
}

// ---- Per node ----

// Lightmapped nodes, and on lit paths nodes lit by probes from baked data, take
// nothing from lights that exist only in the bake.
bool HasBakedLighting(const RenderNode& node, int32_t renderingPath, const BakedProbeLighting& probes)
{
    // A baked lightmap settles the matter before the realtime one is looked at, so a node with
    // both counts as baked.
    if (node.lightmapIndex < kFirstUnsetLightmapIndex)
        return true;
    if (renderingPath == kRenderPathVertexLit || node.realtimeLightmapIndex < kFirstUnsetLightmapIndex)
        return false;
    const bool usesProbes = (node.flags & kRendererLightProbeUsageMask) != 0;
    const bool skipsProbes = (node.flags & kRendererSkipLightProbeSampling) != 0;
    return (usesProbes && probes.bakedProbes) || (skipsProbes && probes.otherProbeData);
}

bool SpotReaches(const ActiveLight& light, const Plane* planes, const AABB& bounds)
{
    // The box test rejects most distant nodes cheaply; the planes then drop nodes that only touch
    // the box's corners outside the light's pyramid.
    return AABBOverlaps(bounds, light.boundingBox) && AABBIntersectsPlanes(bounds, planes, 6);
}

bool PointReaches(const ActiveLight& light, const AABB& bounds)
{
    return AABBOverlaps(bounds, light.boundingBox) &&
           SphereIntersectsAABB(bounds, light.sphereCentre, light.sphereRadius);
}

// Brightness, fading with the distance from the node's centre for local lights,
// plus the render mode's bonus. A light without reach (range 0) or a node without
// a finite centre gives the lowest importance instead of NaN, which would leave the
// list without an order.
float Importance(const ActiveLight& active, const AABB& bounds)
{
    // Callers must have ruled out a null light, as AppendNodeLights does before its reach tests.
    const SharedLightData& light = *active.light;
    float importance = active.luminance;
    if (light.m_Type == kLightDirectional)
    {
        // A shadowed directional light of luminance 1 scores 16 and so outranks an unshadowed one
        // of 15.
        if (light.m_Shadows.m_Type != 0)
            importance *= kShadowedDirectionalFactor;
    }
    else
    {
        const float reach = light.GetReach();
        const Vector3f d = bounds.m_Center - light.GetWorldPosition();
        const float distanceSquared = Dot(d, d);
        const float reachSquared = reach * reach;
        // Luminance 2, reach 10 and distance 5 give 2 / (1 + 25 * 25 / 100), about 0.28. With zero
        // reach the division is skipped: a light exactly at the node's centre keeps its
        // brightness, any other drops to 0.
        importance *= reachSquared > 0.0f ? 1.0f / (1.0f + kAttenuationScale * distanceSquared / reachSquared)
                                          : (distanceSquared > 0.0f ? 0.0f : 1.0f);
    }
    if (active.renderMode == kLightRenderImportant)
        importance += kRenderModeBonus;
    else if (active.renderMode == kLightRenderNotImportant)
        importance -= kRenderModeBonus;
    // NaN would break the strict ordering std::sort requires, which is undefined behaviour;
    // negative infinity simply sorts last.
    return std::isnan(importance) ? -std::numeric_limits<float>::infinity() : importance;
}

// Appends the node's lights; answers whether off-screen ones were among them.
bool AppendNodeLights(const JobState& state, const RenderNode& node, dynamic_array<ForwardLightEntry>& list)
{
    const ActiveLights& lights = *state.lights;
    const bool baked = HasBakedLighting(node, state.renderingPath, state.probes);
    // Masking the layer keeps the shift below 32, where it is defined.
    const uint32_t layerBit = 1u << (uint32_t(node.layer) & 31u);
    bool offscreen = false;
    int32_t spot = 0;
    // Runs on through all categories without a reset, so it is always the light's position in the
    // whole array.
    int32_t index = 0;
    for (int32_t category = 0; category < kActiveLightCategoryCount; ++category)
    {
        for (; index < state.categoryEnd[category]; ++index)
        {
            const ActiveLight& light = lights.lights[size_t(index)];
            const bool isSpot = category == kActiveLightOnscreenSpot || category == kActiveLightOffscreenSpot;
            // The spot counter must advance for every spot light, including those skipped just
            // below, or later spots would be tested against another light's planes.
            const Plane* planes = isSpot ? &state.spotPlanes[size_t(spot++) * 6] : nullptr;
            if (light.light == nullptr || (baked && light.bakeState == kLightBakeMixed) ||
                (light.cullingMask & layerBit) == 0)
                continue;
            const bool reaches = category == kActiveLightDirectional ? true
                                 : isSpot                            ? SpotReaches(light, planes, node.worldBounds)
                                                                     : PointReaches(light, node.worldBounds);
            if (!reaches)
                continue;
            list.push_back(ForwardLightEntry{index, Importance(light, node.worldBounds)});
            // Relies on the off-screen categories having the highest numbers. Only lights that
            // passed every test get here, so an off-screen light that misses the node doesn't set
            // the flag.
            offscreen |= category >= kActiveLightOffscreenSpot;
        }
    }
    return offscreen;
}

void ListRangeJob(void* userData, uint32_t jobIndex)
{
    JobState& state = *static_cast<JobState*>(userData);
    const JobRange& range = state.ranges[jobIndex];
    dynamic_array<ForwardLightEntry>& list = state.jobEntries[jobIndex];
    // The reserve is only an estimate; a list with more lights per node still grows.
    list.reserve(size_t(range.count) * kEntriesReservedPerNode);
    // All jobs share this array, but each writes only the elements of its own range, and it got
    // its full size before they were queued.
    uint32_t* offsets = state.output->offsets.data();
    for (uint64_t n = range.start; n < range.start + range.count; ++n)
    {
        const int32_t nodeIndex = int32_t(n);
        const size_t first = list.size();
        // An unmarked node adds nothing, so its offset equals the next node's and its count comes
        // out as zero.
        uint32_t offset = uint32_t(first);
        if (IsMarked(state, nodeIndex) && AppendNodeLights(state, state.nodes[nodeIndex], list))
            offset |= ForwardLightLists::kOffscreenLightsBit;
        // Sorts only the entries this node just added; earlier nodes' offsets depend on theirs
        // staying in place. Equal importances may end up in either order.
        std::sort(list.begin() + first, list.end(),
                  [](const ForwardLightEntry& a, const ForwardLightEntry& b) { return a.importance > b.importance; });
        offsets[n] = offset;
    }
}

// Joins the jobs' lists in job order, shifting each job's offsets by the entries
// before it.
void CombineJob(void* userData)
{
    JobState* state = static_cast<JobState*>(userData);
    ForwardLightLists& output = *state->output;
    size_t total = 0;
    for (int32_t j = 0; j < state->rangeCount; ++j)
        total += state->jobEntries[j].size();
    output.entries.resize(total);
    uint32_t base = 0;
    for (int32_t j = 0; j < state->rangeCount; ++j)
    {
        const dynamic_array<ForwardLightEntry>& list = state->jobEntries[j];
        // An empty list may have no storage, and memcpy must not be given a null pointer even for
        // zero bytes.
        if (list.size() != 0)
            std::memcpy(output.entries.data() + base, list.data(), list.size() * sizeof(ForwardLightEntry));
        const JobRange& range = state->ranges[j];
        for (uint64_t n = range.start; n < range.start + range.count; ++n)
        {
            const uint32_t offset = output.offsets[n];
            // The flag is taken off before the shift and put back after it. If the jobs before
            // hold 7 entries, a local offset of 3 becomes 10 with the same flag.
            output.offsets[n] = (offset & ForwardLightLists::kOffscreenLightsBit) |
                                ((offset & ~ForwardLightLists::kOffscreenLightsBit) + base);
        }
        base += uint32_t(list.size());
    }
    // The extra last element gives the final node an end like any other.
    output.offsets[size_t(state->nodeCount)] = base;
    DeleteWithLabel(state, kMemTempJobAlloc);
}
} // namespace forward_light_lists

void StartForwardLightLists(int32_t renderingPath, const RenderNodeQueue& queue, const ActiveLights& lights,
                            ForwardLightLists& output, const BakedProbeLighting& probes)
{
    using namespace forward_light_lists;
    output.started = true;
    const int32_t nodeCount = queue.GetPreparedCount();
    const int32_t lightCount = int32_t(lights.lights.size());
    // With nothing to pair up, no job is queued and the offsets are left untouched; while they are
    // empty, lookups answer no lights.
    if (nodeCount == 0 || lightCount == 0)
        return;

    auto* state = NewWithLabel<JobState>(kMemTempJobAlloc);
    // The jobs index from this pointer, so the prepared nodes must lie in one contiguous array
    // that isn't reallocated while they run.
    state->nodes = &queue.GetNode(0);
    state->nodeCount = nodeCount;
    state->lights = &lights;
    // Counts that claim more lights than there are stop at the last light.
    for (int32_t c = 0, end = 0; c < kActiveLightCategoryCount; ++c)
        state->categoryEnd[c] = end = std::min(end + std::max(lights.counts[c], 0), lightCount);
    state->renderingPath = renderingPath;
    state->probes = probes;
    state->output = &output;
    // Both steps finish before any job is queued, so the jobs can read the marks and planes
    // without locking. The planes also need the category ends filled in above.
    MarkForwardNodes(*state);
    BuildSpotPlanes(*state);
    output.offsets.resize(size_t(nodeCount) + 1);

    // Widened to 64 bits because the product of two large counts can overflow 32.
    const int64_t pairs = int64_t(nodeCount) * int64_t(lightCount);
    // Rounds up: 100 nodes and 20 lights make 2000 pairs, so 4 jobs and a target of 25 nodes each.
    // The cap at nodeCount keeps that target from reaching zero.
    const int32_t jobCount = int32_t(std::clamp<int64_t>((pairs + kPairsPerJob - 1) / kPairsPerJob, 1, nodeCount));
    state->rangeCount = SplitIntoJobRanges(state->ranges, nodeCount, std::max(1, nodeCount / jobCount));
    // The combine job deletes the state and may already have done so when this returns, so nothing
    // after this call may use it.
    QueueJobForEachOrRun(output.fence, &ListRangeJob, state, state->rangeCount, &CombineJob);
}

void WaitForForwardLightLists(ForwardLightLists& lists)
{
    WaitForJobGroupFence(lists.fence);
}

ForwardNodeLights GetForwardNodeLights(const ForwardLightLists& lists, int32_t nodeIndex)
{
    // Offsets hold one element more than there are nodes: for 10 nodes, index 9 passes and 10 gets
    // the empty answer. Empty offsets reject every index.
    if (nodeIndex < 0 || size_t(nodeIndex) + 1 >= lists.offsets.size())
        return ForwardNodeLights{};
    const uint32_t offset = lists.offsets[size_t(nodeIndex)];
    const uint32_t first = offset & ~ForwardLightLists::kOffscreenLightsBit;
    // The next node's offset carries that node's own flag, which has to be masked off before it
    // can serve as an end.
    const uint32_t end = lists.offsets[size_t(nodeIndex) + 1] & ~ForwardLightLists::kOffscreenLightsBit;
    ForwardNodeLights lights;
    // Points into the shared entries, so the result is good only until they are resized or freed.
    lights.entries = lists.entries.data() + first;
    lights.count = int32_t(end - first);
    lights.hasOffscreenLights = (offset & ForwardLightLists::kOffscreenLightsBit) != 0;
    return lights;
}
