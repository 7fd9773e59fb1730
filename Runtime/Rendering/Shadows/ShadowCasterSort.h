#pragma once

#include <cstddef>
#include <cstdint>

class JobSystemQueue;

// ---- Draw order of shadow casters ---------------------------------------------------------
// One record per (caster range, item) drawn into a cascade or face, ordered by a key
// that groups draws by state and, within that, front to back as the camera sees them.
struct ShadowCasterSortRecord
{
    uint64_t key = 0;
    int32_t rangeIndex = 0;
    int64_t itemIndex = 0;
};

struct ShadowCasterKeyFields
{
    float depth = 0.0f; // camera clip depth of the bounds centre, clamped to 0..1
    int32_t subsetIndex = 0;
    uint16_t batchingValue = 0;
    bool customRenderData = false;
    uint32_t shaderSortID = 0; // 23 bits
    bool twoSided = false;
};

uint64_t MakeShadowCasterSortKey(const ShadowCasterKeyFields& fields);

// Ascending by key; partitions go to jobs of the queue when one is given.
void SortShadowCasterItems(ShadowCasterSortRecord* records, size_t count, JobSystemQueue* queue);
