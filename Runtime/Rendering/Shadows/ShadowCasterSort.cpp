/*
 * Packs a shadow caster's draw properties into a 64-bit key and sorts records by it, with
 * two-sidedness weighing most, then shader, custom data, batching value, subset and depth.
 */
#include "Runtime/Rendering/Shadows/ShadowCasterSort.h"

#include "Runtime/Rendering/RenderLoopSort.h"

#include <algorithm>
#include <cmath>

uint64_t MakeShadowCasterSortKey(const ShadowCasterKeyFields& fields)
{
    const float depth = std::clamp(fields.depth, 0.0f, 1.0f);
    // Depth 0.5 becomes 8191; nearer values sort first among otherwise equal casters.
    uint64_t key = uint64_t(std::trunc(depth * 16383.0f)) & 0x7FFFu;
    key |= (uint64_t(uint32_t(fields.subsetIndex)) & 0xFFu) << 15;
    key |= uint64_t(fields.batchingValue) << 23;
    key |= uint64_t(fields.customRenderData ? 1 : 0) << 39;
    key |= (uint64_t(fields.shaderSortID) & 0x7FFFFFu) << 40;
    key |= uint64_t(fields.twoSided ? 1 : 0) << 63;
    return key;
}

void SortShadowCasterItems(ShadowCasterSortRecord* records, size_t count, JobSystemQueue* queue)
{
    ParallelSort(records, records + count,
                 [](const ShadowCasterSortRecord& a, const ShadowCasterSortRecord& b) { return a.key < b.key; }, queue);
}
