#pragma once

// A canvas's geometry, built off the main thread: the render entries are expanded
// into draw records in parallel ranges, sorted into depth order, cut into batches,
// and a device command fills the canvas's one vertex and one index buffer with the
// transformed vertices. The main thread waits only when it next needs the canvas.

#include "Runtime/UI/CanvasTypes.h"

#include <cstdint>

namespace UI
{
struct GeometrySettings
{
    bool notWorldSpace = true;
    float normalizedBucketSize = 0.1f;
    int32_t bucketPixelSize = 0;
};

// Schedules the chain for the first entryCount entries (which stay untouched until
// the batch data's fence is waited for); nothing is drawn when any count is 0.
void ScheduleGeometry(CanvasBatchData& batchData, int32_t entryCount, const RenderEntry* entries, int32_t vertexCount,
                      int32_t indexCount, const GeometrySettings& settings, float alpha);
// Waits for the chain and completes the fill command.
void WaitForGeometry(CanvasBatchData& batchData);

// Whether material instance IDs name loaded objects, asked under the registry lock;
// the few materials of a canvas are remembered. Only the thread that schedules the
// chain asks: a batch deletion holds the registry lock while it waits for the
// chain's jobs, so a job that took the lock would wait for the waiter.
class LoadedMaterialCache
{
public:
    bool IsLoaded(int32_t instanceID);

private:
    struct Known
    {
        int32_t instanceID = 0;
        bool loaded = false;
    };
    static constexpr int32_t kKnownCount = 8;
    Known m_Known[kKnownCount];
    int32_t m_Next = 0;
};

// The material a submesh of an entry draws with (0 for the one record of an entry
// that uses no submesh).
int32_t SubMeshMaterial(const RenderEntry& entry, uint32_t subMesh);

// The expansion of one submesh of an entry: its draw record and whether it draws
// (a nested-canvas marker always counts); materialLoaded says whether its material
// is loaded (LoadedMaterialCache). An invalid record holds no reference.
// nonFinite is set for a record whose bounds are not finite.
bool MakeDrawRecord(DrawRecord& record, const RenderEntry& entry, uint32_t subMesh, bool notWorldSpace,
                    bool materialLoaded, bool& nonFinite);

// The fill of one transfer's vertices and indices (the device command's body):
// writes vertexCount vertices of the canvas vertex format at vertices and the
// rebased indices at indices; vertexBase is the number of vertices written before.
void WriteTransferGeometry(const VertexTransfer& transfer, uint8_t* vertices, uint16_t* indices,
                           int32_t vertexBase, bool linearColorSpace);
} // namespace UI
