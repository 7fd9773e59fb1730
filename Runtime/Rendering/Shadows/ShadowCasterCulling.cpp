#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>

namespace shadow_caster_culling
{
constexpr int32_t kMinimumPerRange = 4096;
constexpr int32_t kMaximumRanges = 16;

struct Job
{
    const ShadowCasterCullInput* input;
    IndexList* output;
    Vector4f packedPlanes[12];
    int32_t packedCount;
    JobRange ranges[kMaximumRanges];
    int32_t rangeCount;
};

bool CastsShadows(const SceneNode& node, uint32_t cullingMask)
{
    return node.renderer != nullptr && node.pendingRemoval == 0 &&
           (cullingMask & (1u << (uint32_t(node.layer) & 31u))) != 0 && node.renderer->GetCastShadows() != 0;
}

void CullRange(void* userData, uint32_t rangeIndex)
{
    Job& job = *static_cast<Job*>(userData);
    JobRange& range = job.ranges[rangeIndex];
    const ShadowCasterCullInput& input = *job.input;
    int32_t* out = job.output->indices + range.start;
    int32_t kept = 0;
    const int32_t end = int32_t(range.start + range.count);
    for (int32_t i = int32_t(range.start); i < end; ++i)
    {
        if (input.nodes != nullptr && !CastsShadows(input.nodes[i], input.cullingMask))
            continue;
        if (AABBIntersectsPackedPlanes(input.bounds[i], job.packedPlanes, job.packedCount))
            out[kept++] = i;
    }
    range.count = uint64_t(kept);
}

void Combine(void* userData)
{
    Job& job = *static_cast<Job*>(userData);
    job.output->size = GatherKeptItems(job.output->indices, job.ranges, job.rangeCount);
}
} // namespace shadow_caster_culling

void CullShadowCasters(const ShadowCasterCullInput& input, IndexList& out)
{
    using namespace shadow_caster_culling;
    out.size = 0;
    if (input.count == 0)
        return;
    Job job;
    job.input = &input;
    job.output = &out;
    job.packedCount = input.planes->count > 0 ? PackPlanes(input.planes->planes, input.planes->count, job.packedPlanes)
                                              : 0;
    const int32_t workers = GetJobSystemQueue() != nullptr ? GetJobSystemQueue()->GetWorkerCount() : 0;
    const int32_t maximumRanges = std::min(2 * workers + 2, kMaximumRanges);
    const int32_t rangeCount = std::clamp(input.count / kMinimumPerRange, 1, maximumRanges);
    job.rangeCount = FillJobRanges(job.ranges, input.count, rangeCount);
    JobGroupFence fence;
    QueueJobForEachOrRun(fence, &CullRange, &job, job.rangeCount, &Combine);
    WaitForJobGroupFence(fence);
}

int32_t CullShadowCastersPlainLoop(const AABB* bounds, int32_t count, const ShadowCasterPlanes& planes,
                                   int32_t* visibleOut)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (AABBIntersectsPlanes(bounds[i], planes.planes, planes.count))
            visibleOut[kept++] = i;
    return kept;
}
