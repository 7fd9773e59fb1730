/*
 * Splits object deletion in two: the caller unregisters objects under the registry lock, and a
 * background thread runs their destructors. Slots are reserved, filled and then committed. Each
 * ring message is a header with a count, followed by that many pointers. The ring has a single
 * writer, so reserve and commit pairs must not overlap, and the thread must not be started or
 * stopped between them.
 */
#include "Runtime/Loading/BatchDelete.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Jobs/StreamRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace
{
// With 8-byte pointers a full batch takes 8 + 256 * 8 = 2056 bytes, so many batches fit before the
// writer runs out of room.
constexpr int32_t kRingSize = 1024 * 1024;
// The batch header: the count, padded so that the pointers are 8-byte aligned.
constexpr int32_t kHeaderSize = 8;

struct DeleteThread
{
    Thread thread;
    StreamRingBuffer ring;
};
DeleteThread* gDeleteThread;

void* BatchDeleteThreadMain(void* userData)
{
    StreamRingBuffer& ring = static_cast<DeleteThread*>(userData)->ring;
    for (;;)
    {
        uint32_t count = 0;
        std::memcpy(&count, ring.ReserveRead(kHeaderSize), sizeof(count));
        // Zero is the stop marker, so a batch reserved while the thread runs needs a count of at
        // least 1.
        if (count == 0)
        {
            ring.PublishReads();
            return nullptr;
        }
        const void* slots = ring.ReserveRead(int32_t(count * sizeof(Object*)));
        for (uint32_t i = 0; i < count; ++i)
        {
            Object* object = nullptr;
            std::memcpy(&object, static_cast<const char*>(slots) + i * sizeof(Object*), sizeof(object));
            if (object != nullptr)
                DestroyUnregisteredObject(object);
        }
        // Published only after the loop, because the slots are read in place and the writer may
        // reuse them from here on.
        ring.PublishReads();
    }
}

void WriteHeader(uint32_t count)
{
    char* header = static_cast<char*>(gDeleteThread->ring.ReserveWrite(kHeaderSize));
    std::memset(header, 0, kHeaderSize);
    std::memcpy(header, &count, sizeof(count));
}
} // namespace

BatchDelete::Batch BatchDelete::Reserve(uint32_t count)
{
    Batch batch;
    batch.reservedCount = std::min(count, kMaxBatchSize);
    if (gDeleteThread != nullptr)
    {
        WriteHeader(batch.reservedCount);
        batch.objects =
            static_cast<Object**>(gDeleteThread->ring.ReserveWrite(int32_t(batch.reservedCount * sizeof(Object*))));
    }
    else
    {
        batch.objects = static_cast<Object**>(ROVED_MALLOC(kMemTempAlloc, batch.reservedCount * sizeof(Object*)));
        batch.ownsSlots = true;
    }
    return batch;
}

void BatchDelete::Commit(Batch& batch)
{
    {
        // Unregistering comes before publishing, since the thread may destroy the objects as soon
        // as it sees the batch.
        ObjectRegistryLock lock;
        for (uint32_t i = 0; i < batch.filledCount; ++i)
        {
            if (batch.objects[i] != nullptr)
                Object::UnregisterForDeletion(batch.objects[i]);
        }
    }
    // The reader walks the reserved count, not the filled one: with 256 reserved and 10 filled,
    // slots 10 to 255 must be null to be skipped.
    for (uint32_t i = batch.filledCount; i < batch.reservedCount; ++i)
        batch.objects[i] = nullptr;
    if (!batch.ownsSlots)
    {
        gDeleteThread->ring.PublishWrites();
    }
    else
    {
        for (uint32_t i = 0; i < batch.filledCount; ++i)
        {
            if (batch.objects[i] != nullptr)
                DestroyUnregisteredObject(batch.objects[i]);
        }
        ROVED_FREE(kMemTempAlloc, batch.objects);
    }
    batch = Batch();
}

void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count)
{
    while (count > 0)
    {
        // A count of 600 is handled as batches of 256, 256 and 88.
        BatchDelete::Batch batch = BatchDelete::Reserve(uint32_t(count));
        for (uint32_t i = 0; i < batch.reservedCount; ++i)
            batch.objects[i] = GetInstanceIDMap().Find(instanceIDs[i]);
        batch.filledCount = batch.reservedCount;
        // Saved first because Commit resets the batch, and a zero here would keep the loop from
        // advancing.
        const uint32_t done = batch.reservedCount;
        BatchDelete::Commit(batch);
        instanceIDs += done;
        count -= int32_t(done);
    }
}

void StartBatchDeleteThread()
{
    if (gDeleteThread != nullptr)
        return;
    gDeleteThread = NewWithLabel<DeleteThread>(kMemGarbageCollector);
    // The ring must exist before the thread starts, as the thread reads from it at once.
    gDeleteThread->ring.Create(StreamRingBuffer::kModeThreaded, kRingSize);
    gDeleteThread->thread.SetName("BatchDeleteObjects");
    gDeleteThread->thread.SetPriority(Thread::kBelowNormalPriority);
    gDeleteThread->thread.Start(&BatchDeleteThreadMain, gDeleteThread);
}

void StopBatchDeleteThread()
{
    if (gDeleteThread == nullptr)
        return;
    // The marker queues behind batches already committed, so those are freed before the thread
    // returns.
    WriteHeader(0);
    gDeleteThread->ring.PublishWrites();
    gDeleteThread->thread.Join(false);
    DeleteWithLabel(gDeleteThread, kMemGarbageCollector);
    gDeleteThread = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return gDeleteThread != nullptr;
}
