#pragma once

#include <cstdint>

class Object;

// Batched deletion: objects are torn down on the calling thread (under the
// object-registry lock: destroy events, out of the instance-ID map, cleanup,
// managed wrapper released) and their destructors and frees run later on the
// "BatchDeleteObjects" thread, fed through a 1 MiB single-producer ring. Without
// that thread (before engine start, in tools) a committed batch is freed at once.
namespace BatchDelete
{
inline constexpr uint32_t kMaxBatchSize = 256;

struct Batch
{
    Object** objects = nullptr;
    uint32_t reservedCount = 0;
    uint32_t filledCount = 0;
    bool ownsSlots = false;
};

// A batch of min(count, 256) empty slots; the caller fills objects[0, filledCount).
Batch Reserve(uint32_t count);
// Tears down every filled object, clears the unfilled slots and hands the batch
// to the deletion thread.
void Commit(Batch& batch);
} // namespace BatchDelete

// Deletes the objects of the IDs that are live, in batches of at most 256.
void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count);

void StartBatchDeleteThread();
// Posts the end marker, waits for the thread to free what it was given, joins it.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
