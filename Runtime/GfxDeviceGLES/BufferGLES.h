#pragma once

#include "Runtime/Utilities/Containers/FixedBlockPool.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class GLApiTable;
class BufferPoolGLES;

// Buffer usages 0-10: static/dynamic/stream vertex data, the copy-usage vertex
// buffers, static/dynamic/stream index data, static other data, constant
// buffers, compute buffers and the shared atomic-counter buffer.
constexpr int32_t kBufferUsageCount = 11;
constexpr int32_t kBufferUsageConstant = 8;

// One GL buffer object of the device. Created without storage (unless cleared at
// creation), gets storage on its first write, ends in the pool.
class DataBufferGLES
{
public:
    DataBufferGLES(BufferPoolGLES& pool, size_t size, int32_t usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Recreate(size_t size, const void* data);
    void EnsureSize(size_t size);
    // Writes part of the storage (made at the buffer's size first if need be).
    void Upload(size_t offset, size_t size, const void* data);
    // The data becomes all the buffer holds: a larger storage is made anew at
    // the data's size.
    void Replace(size_t size, const void* data);
    void* Map(size_t offset, size_t length, uint32_t access);
    void FlushMapped(size_t offset, size_t length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    void RecordWrite();
    void RecordUse();
    bool IsInFlight() const;
    // Back to the pool; the buffer must not be used afterwards.
    void Release();

    uint32_t GetName() const { return m_Name; }
    size_t GetSize() const { return m_Size; }
    int32_t GetUsage() const { return m_Usage; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t LastUseFrame() const { return m_LastUseFrame; }
    uint32_t CreationFrame() const { return m_CreationFrame; }
    uint32_t LastWriteFrame() const { return m_LastWriteFrame; }

    // The binding target index a usage uploads through.
    static int32_t TargetIndexOfUsage(int32_t usage);
    static uint32_t UsageHint(int32_t usage);

private:
    BufferPoolGLES& m_Pool;
    uint32_t m_Name = 0;
    size_t m_Size;
    int32_t m_Usage;
    uint32_t m_UsageHint;
    bool m_Allocated = false;
    bool m_ReadOnlyMapping = false;
    uint32_t m_CreationFrame = 0;
    uint32_t m_LastWriteFrame = 0;
    uint32_t m_LastUseFrame = 0;
};

// The process's recycling of GL buffers: buffers the GPU may still read wait
// until their frame finished (known from fences, or assumed four frames later;
// a present waits for the GPU to finish the frame four back),
// then wait in a free list by size for a request of similar size; unused free
// buffers are deleted after a time that shrinks with their size. Render thread
// only.
class BufferPoolGLES
{
public:
    // Without a table the current one is used; `useFences` says whether the
    // context has sync objects (desktop and ES 3 levels).
    BufferPoolGLES(GLApiTable* gl, bool useFences);
    ~BufferPoolGLES();
    BufferPoolGLES(const BufferPoolGLES&) = delete;
    BufferPoolGLES& operator=(const BufferPoolGLES&) = delete;

    DataBufferGLES* AcquireBuffer(size_t size, int32_t usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    // Once per presented frame.
    void AdvanceFrame();

    uint32_t CurrentFrame() const { return m_CurrentFrame; }
    uint32_t CompletedFrame() const { return m_CompletedFrame; }
    size_t FreeCount() const;
    size_t PendingCount() const { return m_Pending.size(); }
    GLApiTable& GL() const;

private:
    struct Fence
    {
        void* sync;
        uint32_t frame;
    };
    void Prune();
    DataBufferGLES* NewRecord(size_t size, int32_t usage, bool clear);
    void DeleteRecord(DataBufferGLES* buffer);
    // Waits up to the timeout for the oldest fence; true when it signalled (and
    // was deleted, its frame complete).
    bool RetireOldestFence(uint64_t timeoutNanoseconds);

    GLApiTable* m_GL;
    bool m_UseFences;
    uint32_t m_CurrentFrame = 4;
    uint32_t m_CompletedFrame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    // Free buffers of each usage, sorted by size (equal sizes in release order).
    // Sorted vectors rather than a map: a buffer released and acquired again every
    // frame then moves no heap block once the vectors have grown.
    using FreeList = std::vector<std::pair<size_t, DataBufferGLES*>>;
    void AddFree(DataBufferGLES* buffer);
    FreeList m_Free[kBufferUsageCount];
    std::vector<Fence> m_Fences;
    // The buffers' records. A buffer outgrown in a steady frame (a canvas's
    // geometry as a text is revealed) takes new storages of its new size while
    // its old ones wait here until pruned: neither the records nor the free lists
    // then take a heap block, the free lists having their room from the start and
    // the records coming from blocks the pool's first buffers brought.
    FixedBlockPool m_Records;
};

// The process-wide pool, made on first use.
BufferPoolGLES& GetBufferPool();
void ReleaseBufferPool();

// CPU copies of the shader constant buffers, uploaded to GL buffers when they
// changed; a buffer the GPU may still read is swapped for another, not written.
class ConstantBufferCacheGLES
{
public:
    struct Entry
    {
        std::vector<uint8_t> data;
        DataBufferGLES* buffer = nullptr;
        int16_t binding = -1;
        bool dirty = true;
    };

    explicit ConstantBufferCacheGLES(BufferPoolGLES& pool) : m_Pool(pool) {}
    ~ConstantBufferCacheGLES() { Clear(); }

    void Register(uint32_t nameID, uint32_t size, const void* data);
    int32_t Find(uint32_t nameID, int32_t binding, uint32_t size);
    void ResetBindings();
    void SetData(int32_t entry, size_t offset, const void* data, size_t length);
    void UpdateAndBind();
    void RecordUse();
    void Clear();

    const Entry& GetEntry(int32_t index) const { return m_Entries[size_t(index)]; }

private:
    BufferPoolGLES& m_Pool;
    std::vector<uint32_t> m_Keys;
    std::vector<Entry> m_Entries;
};
