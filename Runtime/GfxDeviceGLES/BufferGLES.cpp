/*
 * Manages GL buffer objects, recycles them once the GPU has finished with them, and keeps CPU
 * copies of constant buffers on top. Frame numbers tie the parts together: callers stamp a buffer
 * with RecordUse, the pool moves its current and completed frames on in AdvanceFrame, and
 * IsInFlight compares the three. A released buffer goes to the pending list or straight to a free
 * list sorted by size, from which AcquireBuffer hands it out again or Prune deletes it. The
 * constant buffer cache collects writes in memory, uploads changed entries in UpdateAndBind and
 * takes another buffer from the pool when the old one is still in flight. A use that is not
 * recorded is invisible to all of this, so the buffer could be rewritten or reused too early.
 */
#include "Runtime/GfxDeviceGLES/BufferGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// ---- Data buffers ----
namespace
{
// Usages grouped by the binding target they may need. Usage 3 falls between the vertex and index
// ranges and counts as Other, as does any value outside the table.
enum class BufferClass
{
    Vertex,
    Index,
    Other,
};

BufferClass ClassOfUsage(int32_t usage)
{
    if (usage >= 0 && usage <= 2)
        return BufferClass::Vertex;
    if (usage >= 4 && usage <= 6)
        return BufferClass::Index;
    return BufferClass::Other;
}
} // namespace

uint32_t DataBufferGLES::UsageHint(int32_t usage)
{
    // Indexed by usage, so the order has to follow the usage numbers and the entries have to
    // number kBufferUsageCount.
    static const uint32_t kHints[kBufferUsageCount] = {GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,
                                                       GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW,
                                                       GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};
    if (usage < 0 || usage >= kBufferUsageCount)
    {
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", usage);
        return GL_DYNAMIC_DRAW;
    }
    return kHints[usage];
}

int32_t DataBufferGLES::TargetIndexOfUsage(int32_t usage)
{
    // With no current table the global capabilities decide, so the answer does not depend on a
    // context being current.
    const GraphicsCapsGLES& gles =
        GetCurrentGLApiTable() ? GetCurrentGLApiTable()->Caps() : GetGraphicsCapabilities().gles;
    // Uploading through the copy-write target leaves the array and element bindings used for
    // drawing alone. Mali is kept on the buffer's own target for vertex and index data.
    const int32_t upload = gles.hasCopyBuffer ? kBufferTargetCopyWrite : kBufferTargetArray;
    switch (ClassOfUsage(usage))
    {
    case BufferClass::Vertex:
        return gles.isMali ? kBufferTargetArray : upload;
    case BufferClass::Index:
        return gles.isMali ? kBufferTargetElementArray
                           : (gles.hasCopyBuffer ? kBufferTargetCopyWrite : kBufferTargetElementArray);
    case BufferClass::Other:
        return upload;
    }
    return upload;
}

// Without a clear no GL object is made yet: the size is just remembered, the name stays 0, and the
// first write or map creates the storage. Clearing needs a store to work on, so it allocates at
// once.
DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, size_t size, int32_t usage, bool clear)
    : m_Pool(pool), m_Size(size), m_Usage(usage), m_UsageHint(UsageHint(usage))
{
    if (!clear)
        return;
    Recreate(size, nullptr);
    GLApiTable& gl = m_Pool.GL();
    if (gl.Caps().hasClearBufferObject)
        gl.ClearBuffer(m_Name, TargetIndexOfUsage(m_Usage));
    else
        gl.ClearBufferRange(m_Name, TargetIndexOfUsage(m_Usage), 0, size);
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Name != 0)
        m_Pool.GL().DeleteBuffer(m_Name);
}

// Replaces the whole store but keeps an existing GL name, so holders of the name stay valid. Old
// contents are lost, and with null data the new contents are undefined until written.
void DataBufferGLES::Recreate(size_t size, const void* data)
{
    GLApiTable& gl = m_Pool.GL();
    if (m_Name != 0)
        gl.BufferData(m_Name, TargetIndexOfUsage(m_Usage), size, data, m_UsageHint);
    else
        m_Name = gl.CreateBuffer(TargetIndexOfUsage(m_Usage), size, data, m_UsageHint);
    m_Size = size;
    m_CreationFrame = m_Pool.CurrentFrame();
    m_Allocated = true;
}

void DataBufferGLES::EnsureSize(size_t size)
{
    // Storage only grows here. A buffer of 1024 bytes asked for 800 is left as it is; asked for
    // 2000 it is recreated and its contents are dropped.
    if (m_Allocated && m_Size >= size)
        return;
    Recreate(size, nullptr);
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    // A first write that covers the whole buffer hands its data to the allocation, which saves
    // allocating first and copying afterwards. Any other first write needs the full store before
    // its part can go in. The range has to lie within m_Size, as it is not checked here.
    if (!m_Allocated && offset == 0 && size == m_Size)
    {
        Recreate(size, data);
        return;
    }
    if (!m_Allocated)
        Recreate(m_Size, nullptr);
    if (data)
        m_Pool.GL().BufferSubData(m_Name, TargetIndexOfUsage(m_Usage), offset, size, data);
    m_LastWriteFrame = m_Pool.CurrentFrame();
}

void DataBufferGLES::Replace(size_t size, const void* data)
{
    // A pooled storage taken for less than it holds gets a store of the new
    // content's size, written whole, rather than a write of its first part:
    // Mesa's no-op driver (GALLIUM_NOOP, the undrawn test runs) reads and writes
    // past a block of its own in that partial write of an index buffer
    // (valgrind), and falls. Only a caller whose data is all the buffer holds
    // may drop the rest of the storage this way.
    if (data && size < m_Size)
    {
        Recreate(size, data);
        return;
    }
    // Reached when the data fills the buffer or is null. Data larger than the storage needs
    // EnsureSize first, since Upload does not grow it.
    Upload(0, size, data);
}

void* DataBufferGLES::Map(size_t offset, size_t length, uint32_t access)
{
    if (!m_Allocated)
        Recreate(m_Size, nullptr);
    // Remembered until Unmap, so that a mapping made just for reading does not count as a write.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) && !(access & GL_MAP_WRITE_BIT);
    return m_Pool.GL().MapBufferRange(m_Name, TargetIndexOfUsage(m_Usage), offset, length, access);
}

void DataBufferGLES::FlushMapped(size_t offset, size_t length)
{
    if (m_Pool.GL().Caps().hasMapBufferRange)
        m_Pool.GL().FlushMappedBufferRange(m_Name, TargetIndexOfUsage(m_Usage), offset, length);
}

void DataBufferGLES::Unmap()
{
    m_Pool.GL().UnmapBuffer(m_Name, TargetIndexOfUsage(m_Usage));
    if (!m_ReadOnlyMapping)
        m_LastWriteFrame = m_Pool.CurrentFrame();
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size)
{
    if (!m_Allocated)
        Recreate(m_Size, nullptr);
    // The source's name is used as it stands, so the source must already have storage; only the
    // destination gets it on demand.
    m_Pool.GL().CopyBufferSubData(source.m_Name, m_Name, sourceOffset, destinationOffset, size);
    m_LastWriteFrame = m_Pool.CurrentFrame();
}

void DataBufferGLES::RecordWrite()
{
    m_LastWriteFrame = m_Pool.CurrentFrame();
}

void DataBufferGLES::RecordUse()
{
    m_LastUseFrame = m_Pool.CurrentFrame();
}

// In flight means used in a frame that has not completed. With frame 4 completed and frame 8
// current, a last use in frame 6 is in flight and one in frame 4 is not. A buffer never used has
// frame 0, which is never above the completed frame, so it counts as idle.
bool DataBufferGLES::IsInFlight() const
{
    return m_Pool.CompletedFrame() < m_LastUseFrame && m_LastUseFrame <= m_Pool.CurrentFrame();
}

void DataBufferGLES::Release()
{
    m_Pool.ReleaseBuffer(this);
}

// ---- Pool ----
namespace
{
// Free buffers of one usage the pool has room for from the start: a buffer that
// grew leaves its earlier storages here beside those it rotates through.
constexpr size_t kReservedFreeBuffers = 32;
// A block of records at a time (some 80 of them).
constexpr int32_t kRecordBlockBytes = 4096;
} // namespace

BufferPoolGLES::BufferPoolGLES(GLApiTable* gl, bool useFences)
    : m_GL(gl), m_UseFences(useFences),
      m_Records(0, "DataBufferGLES", int32_t(sizeof(DataBufferGLES)), kRecordBlockBytes, kMemGfxDevice,
                int32_t(alignof(DataBufferGLES)))
{
    for (FreeList& free : m_Free)
        free.reserve(kReservedFreeBuffers);
}

// Deletes the buffers that were released, pending ones included. Buffers still held by callers are
// in neither list and refer to this pool and its record blocks, so they have to be released before
// it goes. The GL table must still be reachable, as the deletions go through it.
BufferPoolGLES::~BufferPoolGLES()
{
    for (DataBufferGLES* buffer : m_Pending)
        DeleteRecord(buffer);
    for (auto& free : m_Free)
        for (auto& [size, buffer] : free)
            DeleteRecord(buffer);
    GLApiTable& gl = GL();
    for (const Fence& fence : m_Fences)
        if (gl.glDeleteSync)
            gl.glDeleteSync(static_cast<GLsync>(fence.sync));
}

// A table given at construction wins. Otherwise the current one is looked up at each call and has
// to exist.
GLApiTable& BufferPoolGLES::GL() const
{
    return m_GL ? *m_GL : *GetCurrentGLApiTable();
}

size_t BufferPoolGLES::FreeCount() const
{
    size_t count = 0;
    for (const auto& free : m_Free)
        count += free.size();
    return count;
}

DataBufferGLES* BufferPoolGLES::AcquireBuffer(size_t size, int32_t usage, bool clear)
{
    if (usage >= 0 && usage < kBufferUsageCount)
    {
        auto& free = m_Free[usage];
        // Finds the smallest free buffer that is large enough. A request for 1000 bytes accepts
        // sizes 1000 to 1499; at 1500 a new buffer is made. The result keeps its own size and,
        // unless cleared, its old contents, so callers must not take GetSize() for the size they
        // asked for.
        auto found = std::lower_bound(free.begin(), free.end(), size,
                                      [](const auto& entry, size_t wanted) { return entry.first < wanted; });
        // Up to half as much again is worth reusing rather than creating anew.
        if (found != free.end() && found->first < size * 3 / 2)
        {
            DataBufferGLES* buffer = found->second;
            free.erase(found);
            if (clear)
                GL().ClearBufferRange(buffer->GetName(), DataBufferGLES::TargetIndexOfUsage(usage), 0,
                                      buffer->GetSize());
            return buffer;
        }
    }
    return NewRecord(size, usage, clear);
}

DataBufferGLES* BufferPoolGLES::NewRecord(size_t size, int32_t usage, bool clear)
{
    // Constructed in a block of the record pool, so it must end through DeleteRecord and never
    // through delete.
    return new (m_Records.Allocate()) DataBufferGLES(*this, size, usage, clear);
}

void BufferPoolGLES::DeleteRecord(DataBufferGLES* buffer)
{
    // The destructor deletes the GL name and has to run before the block is given back for another
    // record.
    buffer->~DataBufferGLES();
    m_Records.Deallocate(buffer);
}

// Null is ignored. There is no check for a buffer released twice: it would be listed twice and
// could be handed to two owners.
void BufferPoolGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else
        AddFree(buffer);
}

void BufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    // The clamp keeps an out-of-range usage inside the array.
    FreeList& free = m_Free[std::clamp(buffer->GetUsage(), 0, kBufferUsageCount - 1)];
    const size_t size = buffer->GetSize();
    // Inserting after equal sizes, while AcquireBuffer searches from the front, hands out the
    // buffer released longest ago first. The size is copied into the list as its sort key, so a
    // listed buffer must not be resized.
    auto after = std::upper_bound(free.begin(), free.end(), size,
                                  [](size_t wanted, const auto& entry) { return wanted < entry.first; });
    free.insert(after, {size, buffer});
}

namespace
{
// The frames the GPU may run behind by. A present waits for the frame this many
// back, as a swap chain does, so that a slower GPU (a software rasteriser on few
// cores runs a dozen frames behind) bounds the buffers in flight instead of the
// pool making new ones in steady frames (without fences the pool assumes the
// same four frames).
constexpr size_t kFramesInFlight = 4;
// A wait that long means the GPU is lost: the frame goes on, the buffers wait.
constexpr GLuint64 kFrameWaitNanoseconds = 1000000000;
} // namespace

bool BufferPoolGLES::RetireOldestFence(uint64_t timeoutNanoseconds)
{
    GLApiTable& gl = GL();
    // The list must not be empty; both loops in AdvanceFrame test that before calling.
    GLsync sync = static_cast<GLsync>(m_Fences.front().sync);
    // The flush sends fences still queued on to the GPU: one never flushed may
    // never signal (headless, no swap flushes).
    if (gl.glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNanoseconds) == GL_TIMEOUT_EXPIRED)
        return false;
    // Any result other than a timeout gets here, a failed wait included, so each successful call
    // shortens the list and the loops in AdvanceFrame end.
    m_CompletedFrame = m_Fences.front().frame;
    gl.glDeleteSync(sync);
    m_Fences.erase(m_Fences.begin());
    return true;
}

void BufferPoolGLES::AdvanceFrame()
{
    if (m_UseFences)
    {
        // The first loop collects finished frames without waiting. The second waits only when four
        // fences are still open: with frames 4 to 7 unfinished at the end of frame 8, it waits for
        // frame 4 before frame 8 adds its own fence.
        while (!m_Fences.empty() && RetireOldestFence(0))
        {
        }
        while (m_Fences.size() >= kFramesInFlight && RetireOldestFence(kFrameWaitNanoseconds))
        {
        }
        // Placed before the frame number moves on, so the fence stands for the frame whose
        // commands were just issued.
        m_Fences.push_back(Fence{GL().glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
        ++m_CompletedFrame;

    // The pending buffers are tested after both counters have moved, so those whose frame has just
    // completed become available for the coming frame.
    ++m_CurrentFrame;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        AddFree(buffer);
        // The last entry fills the gap and i stays put, so that entry is tested next. This avoids
        // shifting the list but does not keep its order.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
    }

    if (m_CurrentFrame % 10 == 0)
        Prune();
}

void BufferPoolGLES::Prune()
{
    for (auto& free : m_Free)
        for (auto it = free.begin(); it != free.end();)
        {
            DataBufferGLES* buffer = it->second;
            // Counted from the last recorded use, not from the release. A buffer whose use was
            // never recorded counts from frame 0 and may go at the next prune.
            const float idle = float(m_CurrentFrame - buffer->LastUseFrame());
            // Large buffers go sooner: one of 60000 bytes gains about 10 and goes after some 49
            // idle frames, a tiny one after 59. The cap of 50, reached near 300000 bytes, still
            // leaves each buffer about 9 idle frames. As pruning runs every tenth frame, the
            // deletion can come a little later.
            const float sizeBonus = std::min(float(buffer->GetSize()) * 0.00016666666f, 50.0f);
            if (idle + sizeBonus >= 59.0f && !buffer->IsInFlight())
            {
                DeleteRecord(buffer);
                it = free.erase(it);
            }
            else
                ++it;
        }
}

namespace
{
std::unique_ptr<BufferPoolGLES> gBufferPool;
}

BufferPoolGLES& GetBufferPool()
{
    if (!gBufferPool)
    {
        GLApiTable* gl = GetCurrentGLApiTable();
        // With no current table the ES 3 level is assumed. The choice about fences is made once
        // here and holds until the pool is released, while the null table lets the pool follow
        // whichever table is current.
        const GfxDeviceLevelGL level = gl ? gl->Level() : kGfxLevelES3;
        gBufferPool = std::make_unique<BufferPoolGLES>(nullptr, IsDesktopLevel(level) || IsES3OrLater(level));
    }
    return *gBufferPool;
}

void ReleaseBufferPool()
{
    // References from GetBufferPool() dangle after this; the next call there makes a fresh pool.
    gBufferPool.reset();
}

// ---- Constant buffers ----
void ConstantBufferCacheGLES::Register(uint32_t nameID, uint32_t size, const void* data)
{
    // The name sits in the low 16 bits and the size in the high 16, so both must be below 65536.
    // Name 5 with size 64 gives 0x00400005. The same name with another size is a separate entry.
    const uint32_t key = nameID | (size << 16);
    auto found = std::find(m_Keys.begin(), m_Keys.end(), key);
    if (found != m_Keys.end())
    {
        if (data)
        {
            Entry& entry = m_Entries[size_t(found - m_Keys.begin())];
            std::memcpy(entry.data.data(), data, size);
            entry.dirty = true;
        }
        return;
    }
    // A new entry starts dirty, so even one registered without data has its zeros uploaded by the
    // first UpdateAndBind.
    Entry entry;
    entry.data.assign(size, 0);
    if (data)
        std::memcpy(entry.data.data(), data, size);
    entry.buffer = m_Pool.AcquireBuffer(size, kBufferUsageConstant, false);
    // Entries and keys are parallel arrays: an index found in one is used in the other, so they
    // must grow and be cleared together.
    m_Entries.push_back(std::move(entry));
    m_Keys.push_back(key);
}

int32_t ConstantBufferCacheGLES::Find(uint32_t nameID, int32_t binding, uint32_t size)
{
    const uint32_t key = nameID | (size << 16);
    auto found = std::find(m_Keys.begin(), m_Keys.end(), key);
    if (found == m_Keys.end())
        return -1;
    const int32_t index = int32_t(found - m_Keys.begin());
    // A negative binding asks for the index alone and leaves the entry's binding as it was.
    if (binding >= 0)
        m_Entries[size_t(index)].binding = int16_t(binding);
    return index;
}

void ConstantBufferCacheGLES::ResetBindings()
{
    // Unbound entries are still uploaded when dirty, but they are neither bound nor stamped as
    // used until Find gives them a binding again.
    for (Entry& entry : m_Entries)
        entry.binding = -1;
}

void ConstantBufferCacheGLES::SetData(int32_t index, size_t offset, const void* data, size_t length)
{
    // The index is not checked, so the -1 that Find returns for an unknown buffer must not be
    // passed on.
    Entry& entry = m_Entries[size_t(index)];
    // Subtracting after the first test keeps a huge offset or length from wrapping round, as
    // offset + length could.
    ROVED_CHECK_VOID(offset <= entry.data.size() && length <= entry.data.size() - offset,
                     "Constant buffer write of %zu bytes at %zu passes its end (%zu bytes)", length, offset,
                     entry.data.size());
    uint8_t* target = entry.data.data() + offset;
    // A shortcut for single 32-bit values. They go through memcpy because neither pointer need be
    // aligned. As in the general path below, writing an equal value does not mark the entry dirty
    // and so costs no upload.
    if (length == 4)
    {
        uint32_t value, current;
        std::memcpy(&value, data, 4);
        std::memcpy(&current, target, 4);
        if (value != current)
        {
            std::memcpy(target, &value, 4);
            entry.dirty = true;
        }
        return;
    }
    if (std::memcmp(target, data, length) != 0)
    {
        std::memcpy(target, data, length);
        entry.dirty = true;
    }
}

void ConstantBufferCacheGLES::UpdateAndBind()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        const uint32_t size = m_Keys[i] >> 16;
        if (entry.dirty)
        {
            // Orphan a buffer the GPU may still read instead of waiting for it.
            if (entry.buffer->IsInFlight())
            {
                // The buffer is in flight, so releasing it puts it on the pending list and the
                // acquire that follows cannot return the same one.
                m_Pool.ReleaseBuffer(entry.buffer);
                entry.buffer = m_Pool.AcquireBuffer(size, kBufferUsageConstant, false);
            }
            // The whole copy is written, not just the changed part, because a buffer fresh from
            // the pool may hold another owner's data. The size comes from the key, as the buffer
            // itself may be larger.
            entry.buffer->Upload(0, size, entry.data.data());
        }
        // Binding is repeated for unchanged entries too, since the buffer behind a binding point
        // may have been changed in between.
        if (entry.binding >= 0)
            m_Pool.GL().BindUniformBufferBase(entry.binding, entry.buffer->GetName());
        entry.dirty = false;
    }
}

// Stamps the bound buffers with the current frame. This is what makes UpdateAndBind swap a buffer
// instead of overwriting constants that an earlier draw may still read.
void ConstantBufferCacheGLES::RecordUse()
{
    for (Entry& entry : m_Entries)
        if (entry.buffer && entry.binding >= 0)
            entry.buffer->RecordUse();
}

void ConstantBufferCacheGLES::Clear()
{
    // The buffers go back to the pool rather than being deleted. The destructor calls this too, so
    // the pool has to outlive the cache.
    for (Entry& entry : m_Entries)
        m_Pool.ReleaseBuffer(entry.buffer);
    m_Entries.clear();
    m_Keys.clear();
}
