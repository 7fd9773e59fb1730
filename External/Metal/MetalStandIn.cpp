/*
 * Implements the Metal-like classes of namespace metal in plain memory: calls are recorded as text
 * lines, textures keep their pixels in byte vectors, and draws are only logged. Clears, uploads,
 * blits, mip generation and resolves change those bytes at once on the calling thread, while a
 * committed CommandBuffer merely joins a queue. One detached thread takes buffers from that queue
 * in commit order when they fall due, runs their handlers and marks them completed. Command
 * buffers, encoders and drawables come from process-wide pools and go back there with their last
 * reference.
 */
#include "External/Metal/MetalStandIn.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace metal
{
// ---- The log ----
namespace
{
std::atomic<bool> gLogEnabled{false};
// Guards gLog and gSink. LogLine holds it while the sink runs.
std::mutex gLogMutex;
std::vector<std::string> gLog;
std::function<void(const std::string&)> gSink;
// The last number given out. Objects take fetch_add(1) + 1, so the first one after a reset is #1,
// and pooled objects draw a fresh number each time they are taken.
std::atomic<uint32_t> gSerial{0};
// This string and gFailPipelines are read and written without a lock, so set them while no other
// thread is creating libraries or pipelines. Empty means no failure is requested.
std::string gFailLibraries;
std::string gFailPipelines;
// Read once per Commit, so a change affects buffers committed later and leaves the due times of
// queued ones alone.
std::atomic<int> gCompletionDelay{0};

template <typename... Args> void WriteLog(const char* format, Args... args)
{
    // snprintf cuts a longer line to 511 characters plus the terminator; the rest is dropped.
    char line[512];
    std::snprintf(line, sizeof(line), format, args...);
    LogLine(line);
}

// The arguments (object names are built strings) are only evaluated while the
// log is on, so a call with the log off costs no heap block.
#define STANDIN_LOG(...)                                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (gLogEnabled.load(std::memory_order_relaxed))                                                               \
            WriteLog(__VA_ARGS__);                                                                                     \
    } while (false)

// The result may point into name, so it lives no longer than that string. Callers pass a temporary
// inside the logging call, which lasts until the call's full expression ends.
const char* Or(const Object* object, const std::string& name)
{
    return object != nullptr ? name.c_str() : "nil";
}
} // namespace

void SetLogEnabled(bool enabled)
{
    gLogEnabled.store(enabled);
}

bool IsLogEnabled()
{
    return gLogEnabled.load(std::memory_order_relaxed);
}

// While a sink is set, lines go to it and are not collected for TakeLog. An empty function
// switches back to collecting.
void SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gSink = std::move(sink);
}

std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    std::vector<std::string> log;
    // The swap empties gLog under the lock, so each collected line is handed out once.
    log.swap(gLog);
    return log;
}

// Does not test gLogEnabled itself, as the macro does that; a line passed here directly is
// recorded even with the log off. The sink runs under gLogMutex, which is not recursive, so it
// must not call LogLine, TakeLog or SetLogSink.
void LogLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gSink)
        gSink(line);
    else
        gLog.push_back(line);
}

void ResetSerials()
{
    gSerial.store(0);
}

// A library whose source contains this text anywhere then fails to be created. Passing an empty
// string turns the failure off again.
void FailLibrariesContaining(const std::string& text)
{
    gFailLibraries = text;
}

void FailPipelinesLabelled(const std::string& text)
{
    gFailPipelines = text;
}

void SetCompletionDelay(int milliseconds)
{
    gCompletionDelay.store(milliseconds);
}

const char* PixelFormatName(PixelFormat format)
{
    // Indexed by the enum's numeric value without a range check, so the names must stand in the
    // order of PixelFormat and a new format needs its name at the same position.
    static const char* const kNames[] = {
        "Invalid",        "A8Unorm",         "R8Unorm",        "R8Unorm_sRGB",    "R16Unorm",      "R16Float",
        "R32Float",       "RG16Float",       "RG32Float",      "B5G6R5Unorm",     "ABGR4Unorm",    "A1BGR5Unorm",
        "RGBA8Unorm",     "RGBA8Unorm_sRGB", "BGRA8Unorm",     "BGRA8Unorm_sRGB", "RGB10A2Unorm",  "RG11B10Float",
        "RGBA16Float",    "RGBA32Float",     "RGBA32Uint",     "RG32Uint",        "R32Uint",       "PVRTC_RGB_2BPP",
        "PVRTC_RGBA_2BPP", "PVRTC_RGB_4BPP", "PVRTC_RGBA_4BPP", "EAC_R11Unorm",   "EAC_R11Snorm",  "EAC_RG11Unorm",
        "EAC_RG11Snorm",  "ETC2_RGB8",       "ETC2_RGB8A1",    "EAC_RGBA8",       "ASTC_4x4",      "ASTC_5x5",
        "ASTC_6x6",       "ASTC_8x8",        "ASTC_10x10",     "ASTC_12x12",      "Depth32Float",  "Stencil8",
        "PVRTC_RGB_2BPP_sRGB", "PVRTC_RGBA_2BPP_sRGB", "PVRTC_RGB_4BPP_sRGB", "PVRTC_RGBA_4BPP_sRGB",
        "ETC2_RGB8_sRGB", "ETC2_RGB8A1_sRGB", "EAC_RGBA8_sRGB", "ASTC_4x4_sRGB", "ASTC_5x5_sRGB", "ASTC_6x6_sRGB",
        "ASTC_8x8_sRGB", "ASTC_10x10_sRGB", "ASTC_12x12_sRGB"};
    return kNames[uint32_t(format)];
}

// Zero means there is no per-pixel layout, as for the block-compressed formats and Invalid.
// Callers depend on it: ReplaceRegion then stores the data whole, Fill writes nothing and
// GenerateMipmaps skips its loop.
uint32_t BytesPerPixel(PixelFormat format)
{
    switch (format)
    {
    case PixelFormat::A8Unorm:
    case PixelFormat::R8Unorm:
    case PixelFormat::R8Unorm_sRGB:
    case PixelFormat::Stencil8:
        return 1;
    case PixelFormat::R16Unorm:
    case PixelFormat::R16Float:
    case PixelFormat::B5G6R5Unorm:
    case PixelFormat::ABGR4Unorm:
    case PixelFormat::A1BGR5Unorm:
        return 2;
    case PixelFormat::R32Float:
    case PixelFormat::RG16Float:
    case PixelFormat::RGBA8Unorm:
    case PixelFormat::RGBA8Unorm_sRGB:
    case PixelFormat::BGRA8Unorm:
    case PixelFormat::BGRA8Unorm_sRGB:
    case PixelFormat::RGB10A2Unorm:
    case PixelFormat::RG11B10Float:
    case PixelFormat::R32Uint:
    case PixelFormat::Depth32Float:
        return 4;
    case PixelFormat::RG32Float:
    case PixelFormat::RGBA16Float:
    case PixelFormat::RG32Uint:
        return 8;
    case PixelFormat::RGBA32Float:
    case PixelFormat::RGBA32Uint:
        return 16;
    default:
        return 0;
    }
}

// ---- Objects ----

Object::Object(const char* kind) : m_Kind(kind), m_Serial(gSerial.fetch_add(1) + 1) {}

// An unnumbered object keeps serial 0 and does not advance the counter. Pool::Fill makes its stock
// this way, and Take numbers each object when it is handed out.
Object::Object(const char* kind, bool numbered) : m_Kind(kind), m_Serial(numbered ? gSerial.fetch_add(1) + 1 : 0) {}

std::string Object::Name() const
{
    return std::string(m_Kind) + "#" + std::to_string(m_Serial);
}

void Object::Renumber()
{
    m_Serial = gSerial.fetch_add(1) + 1;
}

void Object::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes writes done by other holders visible before the object is
    // recycled.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Recycle();
}

void Object::SetLabel(const std::string& label)
{
    m_Label = label;
    STANDIN_LOG("%s setLabel \"%s\"", Name().c_str(), label.c_str());
}

Buffer::Buffer(size_t length) : Object("buffer"), m_Bytes(length) {}

// ---- Textures ----

Texture::Texture(const TextureDescriptor& descriptor) : Object("texture"), m_Descriptor(descriptor)
{
    // One byte vector per mip level of each slice, stored slice by slice. The resize has to come
    // before the loop because Level indexes into this vector.
    m_Levels.resize(size_t(Slices()) * std::max(1u, descriptor.mipmapLevelCount));
    for (uint32_t slice = 0; slice < Slices(); ++slice)
        for (uint32_t level = 0; level < std::max(1u, descriptor.mipmapLevelCount); ++level)
        {
            // Each level halves the size and stops at 1: a texture of 8x2 has levels 8x2, 4x1, 2x1
            // and 1x1. Only 3D textures shrink in depth too, and all their depth layers share one
            // vector.
            const uint32_t w = std::max(1u, descriptor.width >> level);
            const uint32_t h = std::max(1u, descriptor.height >> level);
            const uint32_t d = descriptor.type == TextureType::Type3D ? std::max(1u, descriptor.depth >> level) : 1;
            // Compressed formats have 0 bytes per pixel, so their levels start empty and get their
            // size from the first ReplaceRegion.
            Level(level, slice).assign(size_t(w) * h * d * BytesPerPixel(descriptor.pixelFormat), 0);
        }
}

uint32_t Texture::Slices() const
{
    switch (m_Descriptor.type)
    {
    case TextureType::TypeCube:
        return 6;
    case TextureType::Type2DArray:
        return std::max(1u, m_Descriptor.arrayLength);
    default:
        return 1;
    }
}

// Levels lie at slice * levels + level: in a cube with 3 levels, slice 2 level 1 is entry 7.
// Indices past the end are clamped to the last slice or level rather than refused, so a wrong
// index quietly reaches another image.
std::vector<uint8_t>& Texture::Level(uint32_t level, uint32_t slice)
{
    const uint32_t levels = std::max(1u, m_Descriptor.mipmapLevelCount);
    return m_Levels[size_t(std::min(slice, Slices() - 1)) * levels + std::min(level, levels - 1)];
}

void Texture::ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t rowBytes)
{
    STANDIN_LOG("%s replaceRegion {%u %u %u %u} level %u slice %u rowBytes %zu", Name().c_str(), region.x, region.y,
                region.width, region.height, level, slice, rowBytes);
    // A reference into the texture, so the writes below change its stored pixels directly.
    std::vector<uint8_t>& pixels = Level(level, slice);
    const uint32_t bpp = BytesPerPixel(Format());
    if (bpp == 0)
    {
        // Block-compressed data is kept as given.
        const size_t size = rowBytes != 0 ? rowBytes * region.height : pixels.size();
        pixels.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
        return;
    }
    const uint32_t width = std::max(1u, m_Descriptor.width >> level);
    const uint32_t height = std::max(1u, m_Descriptor.height >> level);
    // Bytes of one depth layer; region.z times this is where the addressed layer starts.
    const size_t layer = size_t(width) * height * bpp;
    // Rows below the bottom edge of the level are dropped. The source still advances by rowBytes
    // per row, which may be larger than the bytes copied.
    for (uint32_t row = 0; row < region.height && region.y + row < height; ++row)
    {
        const size_t offset = region.z * layer + (size_t(region.y + row) * width + region.x) * bpp;
        // Clips the row at the right edge. With a width of 8, x = 6, a region width of 4 and 4
        // bytes per pixel, 16 bytes are asked for and 8 are copied.
        const size_t length = std::min<size_t>(size_t(region.width) * bpp, size_t(width - region.x) * bpp);
        if (offset + length <= pixels.size())
            std::memcpy(pixels.data() + offset, static_cast<const uint8_t*>(bytes) + row * rowBytes, length);
    }
}

void Texture::GetBytes(void* bytes, size_t rowBytes, const Region& region, uint32_t level, uint32_t slice) const
{
    STANDIN_LOG("%s getBytes {%u %u %u %u} level %u rowBytes %zu", Name().c_str(), region.x, region.y, region.width,
                region.height, level, rowBytes);
    // Level has no const form, hence the cast; the pixels are only read here.
    const auto& pixels = const_cast<Texture*>(this)->Level(level, slice);
    const uint32_t bpp = BytesPerPixel(Format());
    const uint32_t width = std::max(1u, m_Descriptor.width >> level);
    for (uint32_t row = 0; row < region.height; ++row)
    {
        const size_t offset = (size_t(region.y + row) * width + region.x) * bpp;
        const size_t length = size_t(region.width) * bpp;
        // A row that would end past the level's data is skipped, and the caller's bytes for that
        // row keep what they held.
        if (offset + length <= pixels.size())
            std::memcpy(static_cast<uint8_t*>(bytes) + row * rowBytes, pixels.data() + offset, length);
    }
}

// Repeats one pixel over mip level 0 of the slice, including all depth layers of a 3D texture. A
// pixelBytes of 0 must end the loop, since the offset would otherwise never advance.
void Texture::Fill(uint32_t slice, const void* pixel, uint32_t pixelBytes)
{
    std::vector<uint8_t>& pixels = Level(0, slice);
    for (size_t offset = 0; pixelBytes != 0 && offset + pixelBytes <= pixels.size(); offset += pixelBytes)
        std::memcpy(pixels.data() + offset, pixel, pixelBytes);
}

Function* Library::NewFunctionWithName(const std::string& name)
{
    // A plain text search stands in for compiling: the function exists if its name occurs anywhere
    // in the source, even inside a longer word or a comment.
    const bool found = m_Source.find(name) != std::string::npos;
    STANDIN_LOG("%s newFunctionWithName \"%s\" -> %s", Name().c_str(), name.c_str(), found ? "ok" : "nil");
    return found ? new Function(name) : nullptr;
}

// ---- The stand-in GPU ----
namespace
{
// A first-in first-out queue in one block that grows when full and keeps its
// memory, so steady commits take no heap block (a deque takes and frees blocks
// as it moves along).
class PendingQueue
{
public:
    bool empty() const { return m_Count == 0; }
    // Needs a non-empty queue, as does pop_front.
    CommandBuffer* front() const { return m_Items[m_Head]; }
    void pop_front()
    {
        // The head walks around the block: with 64 places, the one after 63 is 0. The old pointer
        // stays in its place until it is overwritten.
        m_Head = (m_Head + 1) % m_Items.size();
        --m_Count;
    }
    void push_back(CommandBuffer* buffer)
    {
        // When full, the entries are copied oldest first into a block twice as large, 16 places at
        // least. With 16 entries and the head at 5, places 5 to 15 and then 0 to 4 become 0 to 15,
        // and the new entry goes to 16. Starting from an empty block, this also keeps the modulo
        // below from dividing by zero.
        if (m_Count == m_Items.size())
        {
            std::vector<CommandBuffer*> grown(std::max<size_t>(16, m_Items.size() * 2));
            for (size_t i = 0; i < m_Count; ++i)
                grown[i] = m_Items[(m_Head + i) % m_Items.size()];
            m_Items.swap(grown);
            m_Head = 0;
        }
        m_Items[(m_Head + m_Count) % m_Items.size()] = buffer;
        ++m_Count;
    }
    // Visits from oldest to newest; WaitUntilCompleted depends on that order.
    template <typename Function> void ForEach(Function function) const
    {
        for (size_t i = 0; i < m_Count; ++i)
            function(m_Items[(m_Head + i) % m_Items.size()]);
    }
    void Reserve(size_t capacity)
    {
        // Only an empty queue is resized, because assign would throw the waiting entries away.
        if (m_Count == 0 && capacity > m_Items.size())
        {
            m_Items.assign(capacity, nullptr);
            m_Head = 0;
        }
    }

private:
    std::vector<CommandBuffer*> m_Items;
    size_t m_Head = 0;
    size_t m_Count = 0;
};

struct Gpu
{
    // Room for more buffers than a device keeps in flight, made with the GPU:
    // committing never grows the queue.
    static constexpr size_t kPendingCapacity = 64;
    Gpu() { pending.Reserve(kPendingCapacity); }
    // Guards everything below, and also m_DueTime of the buffers that are in the queue.
    std::mutex mutex;
    // Signalled when a buffer is queued or a due time is brought forward, so that the completion
    // thread looks at the front again.
    std::condition_variable wake;
    // Signalled after each completed buffer; DrainGpu waits on it.
    std::condition_variable drained;
    PendingQueue pending;
    bool started = false;
    // Buffers taken off the queue whose handlers have not finished. Without it, DrainGpu could
    // return while the last handler is still running.
    int running = 0;
};

// Never destroyed: the completion thread waits on it until the process ends.
Gpu& TheGpu()
{
    static Gpu* gpu = new Gpu();
    return *gpu;
}

uint64_t NowMilliseconds()
{
    // The steady clock never goes back, so setting the system time does not shift the due times.
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// A free list shared by the whole process. T needs a default constructor, a constructor taking
// bool for unnumbered objects, Renumber and ResetReferences. Take resets only the number and the
// references; other members keep their old values, so whoever takes or recycles the object has to
// reset them.
template <typename T> struct Pool
{
    std::mutex mutex;
    std::vector<T*> free;
    // A recycled object, numbered and referenced as a new one, or a new one.
    T* Take()
    {
        T* object = nullptr;
        {
            // The lock covers just the list. Constructing or renumbering happens outside it, when
            // no other thread can reach the object.
            std::lock_guard<std::mutex> lock(mutex);
            if (!free.empty())
            {
                object = free.back();
                free.pop_back();
            }
        }
        if (object == nullptr)
            return new T();
        object->Renumber();
        object->ResetReferences();
        return object;
    }
    // Called from the Recycle methods once the last reference is gone. From here on another thread
    // may take the object, so the caller must not touch it again.
    void Give(T* object)
    {
        std::lock_guard<std::mutex> lock(mutex);
        free.push_back(object);
    }
    // Makes objects until the pool holds count of them, each readied by prepare,
    // with room for what it takes back. They are numbered when taken: logs of
    // two runs in one process name the same objects alike.
    template <typename Prepare> void Fill(size_t count, Prepare prepare)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Room for four times the count: with 8 prepared objects, 32 can come back before
        // push_back has to allocate. The current capacity is the lower bound, so a later call
        // never asks for less.
        free.reserve(std::max(free.capacity(), 4 * count));
        while (free.size() < count)
        {
            T* object = new T(false);
            prepare(*object);
            free.push_back(object);
        }
    }
};
// Never destroyed, as the GPU: the completion thread gives command buffers back
// until the process ends, and the objects waiting in a pool stay reachable
// rather than lost with a destroyed list at exit.
template <typename T> Pool<T>& PoolOf()
{
    static Pool<T>* pool = new Pool<T>();
    return *pool;
}
} // namespace

// The body of the completion thread, which never returns. It alone removes entries from the queue,
// so the front stays the same buffer while the lock is released during a wait.
void RunCompletions()
{
    Gpu& gpu = TheGpu();
    std::unique_lock<std::mutex> lock(gpu.mutex);
    for (;;)
    {
        gpu.wake.wait(lock, [&] { return !gpu.pending.empty(); });
        CommandBuffer* buffer = gpu.pending.front();
        const uint64_t now = NowMilliseconds();
        // Only the front is checked, so buffers complete in commit order even if a later one is
        // due earlier. A buffer committed at 1000 ms with a delay of 5 is due at 1005; looked at
        // in 1002, it gives a wait of 3 ms.
        if (buffer->m_DueTime > now)
        {
            gpu.wake.wait_for(lock, std::chrono::milliseconds(buffer->m_DueTime - now));
            // Start over instead of assuming the time is up: the wait may end early because
            // DrainGpu or WaitUntilCompleted has set the due time to 0.
            continue;
        }
        gpu.pending.pop_front();
        // Raised under the same lock as the pop, so DrainGpu cannot see an empty queue and an idle
        // GPU in between.
        ++gpu.running;
        // Handlers run without the lock because they may commit further buffers, and Commit takes
        // this mutex.
        lock.unlock();
        // Ends by dropping the GPU's reference, so the buffer may already be back in the pool
        // afterwards and must not be used below.
        buffer->Complete();
        lock.lock();
        --gpu.running;
        gpu.drained.notify_all();
    }
}

// Blocks until nothing is queued or running, which includes buffers committed during the wait;
// those keep their own delay. Must not be called from a completion handler: running is then at
// least 1 and cannot drop until the handler returns.
void DrainGpu()
{
    Gpu& gpu = TheGpu();
    std::unique_lock<std::mutex> lock(gpu.mutex);
    // Waiting for the GPU makes it finish now rather than after its delay.
    gpu.pending.ForEach([](CommandBuffer* buffer) { buffer->m_DueTime = 0; });
    gpu.wake.notify_all();
    gpu.drained.wait(lock, [&] { return gpu.pending.empty() && gpu.running == 0; });
}

// Runs on the completion thread. The handlers finish before the flag is set, so a thread that sees
// the buffer completed knows they have run. The GPU's reference goes last, as it may be the only
// one keeping the object alive.
void CommandBuffer::Complete()
{
    for (std::function<void()>& handler : m_Handlers)
        handler();
    // Frees what the handlers captured and leaves the list empty for the next user of the pooled
    // buffer; the vector keeps its capacity.
    m_Handlers.clear();
    m_Completed.store(true, std::memory_order_release);
    Release(); // the GPU's reference
}

void CommandBuffer::Recycle()
{
    PoolOf<CommandBuffer>().Give(this);
}

CommandBuffer* CommandQueue::NewCommandBuffer()
{
    CommandBuffer* buffer = PoolOf<CommandBuffer>().Take();
    // A buffer from the pool still carries the flag of its last run, and WaitUntilCompleted would
    // return at once if it stayed set.
    buffer->m_Completed.store(false);
    STANDIN_LOG("%s commandBuffer -> %s", Name().c_str(), buffer->Name().c_str());
    return buffer;
}

// Reserves no place in the queue; the order is decided by Commit alone.
void CommandBuffer::Enqueue()
{
    STANDIN_LOG("%s enqueue", Name().c_str());
}

// Handlers run on the completion thread in the order they were added. The list has no lock, so add
// them before Commit, after which that thread may be reading it.
void CommandBuffer::AddCompletedHandler(std::function<void()> handler)
{
    m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::ReserveHandlers(size_t count)
{
    m_Handlers.reserve(count);
}

// Leaves only a log line: the drawable is neither retained nor shown. A null drawable is logged as
// nil.
void CommandBuffer::PresentDrawable(Drawable* drawable)
{
    STANDIN_LOG("%s presentDrawable %s", Name().c_str(), Or(drawable, drawable != nullptr ? drawable->Name() : ""));
}

void CommandBuffer::Commit()
{
    STANDIN_LOG("%s commit", Name().c_str());
    // Taken before the buffer is queued, so the caller may release its own reference as soon as
    // Commit returns.
    Retain(); // held by the GPU until completed
    // Set without the lock, since the completion thread cannot see the buffer yet. With a delay of
    // 0 it is due at once but still completes on the other thread.
    m_DueTime = NowMilliseconds() + uint64_t(gCompletionDelay.load());
    Gpu& gpu = TheGpu();
    std::lock_guard<std::mutex> lock(gpu.mutex);
    // Tested under the lock, so that simultaneous first commits start a single thread.
    if (!gpu.started)
    {
        gpu.started = true;
        std::thread(RunCompletions).detach();
    }
    gpu.pending.push_back(this);
    gpu.wake.notify_all();
}

// The buffer must have been committed, or the loop below never ends. Waiting from a completion
// handler for an unfinished buffer blocks too, because the same thread would have to complete it.
void CommandBuffer::WaitUntilCompleted()
{
    STANDIN_LOG("%s waitUntilCompleted", Name().c_str());
    {
        // Everything committed before finishes first, as on a queue; what was
        // committed after keeps its time.
        Gpu& gpu = TheGpu();
        // Held only for this block: the completion thread needs the mutex to take the buffer while
        // the loop below polls.
        std::lock_guard<std::mutex> lock(gpu.mutex);
        bool reached = false;
        gpu.pending.ForEach(
            [&](CommandBuffer* buffer)
            {
                if (reached)
                    return;
                buffer->m_DueTime = 0;
                reached = buffer == this;
            });
        gpu.wake.notify_all();
    }
    while (!IsCompleted())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// ---- Encoders ----

namespace
{
// Indexed by the numeric value of LoadAction, and the next table by StoreAction, so the names must
// follow the order of the enums.
const char* const kLoadNames[] = {"dontcare", "load", "clear"};
const char* const kStoreNames[] = {"dontcare", "store", "resolve"};

void LogAttachment(const char* what, const RenderPassAttachment& attachment)
{
    if (attachment.texture == nullptr || !IsLogEnabled())
        return;
    STANDIN_LOG("  %s %s level %u slice %u load %s store %s clear (%g %g %g %g) depth %g stencil %u", what,
                attachment.texture->Name().c_str(), attachment.level, attachment.slice,
                kLoadNames[uint32_t(attachment.loadAction)], kStoreNames[uint32_t(attachment.storeAction)],
                attachment.clearColor[0], attachment.clearColor[1], attachment.clearColor[2], attachment.clearColor[3],
                attachment.clearDepth, attachment.clearStencil);
}

// A load-action clear writes the clear value into the attachment's bytes.
void ClearAttachment(const RenderPassAttachment& attachment, bool color, bool stencil)
{
    if (attachment.texture == nullptr || attachment.loadAction != LoadAction::Clear)
        return;
    Texture& texture = *attachment.texture;
    // 16 bytes hold the largest pixel that BytesPerPixel knows; Fill uses just the first bpp of
    // them.
    uint8_t pixel[16] = {};
    const uint32_t bpp = BytesPerPixel(texture.Format());
    if (color)
    {
        uint8_t rgba[4];
        // Clamped to 0..1 and rounded to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
        for (int i = 0; i < 4; ++i)
            rgba[i] = uint8_t(std::clamp(attachment.clearColor[i], 0.0, 1.0) * 255.0 + 0.5);
        // BGRA formats store blue first, so red and blue trade places: opaque red becomes the
        // bytes 0, 0, 255, 255 instead of 255, 0, 0, 255.
        const bool bgra =
            texture.Format() == PixelFormat::BGRA8Unorm || texture.Format() == PixelFormat::BGRA8Unorm_sRGB;
        pixel[0] = bgra ? rgba[2] : rgba[0];
        pixel[1] = rgba[1];
        pixel[2] = bgra ? rgba[0] : rgba[2];
        pixel[3] = rgba[3];
    }
    else if (stencil)
        pixel[0] = uint8_t(attachment.clearStencil);
    else
    {
        const float depth = float(attachment.clearDepth);
        std::memcpy(pixel, &depth, 4);
    }
    // With a bpp of 0 nothing is written.
    texture.Fill(attachment.slice, pixel, bpp);
}
} // namespace

RenderCommandEncoder* CommandBuffer::RenderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor)
{
    RenderCommandEncoder* encoder = PoolOf<RenderCommandEncoder>().Take();
    encoder->Begin(*this, descriptor);
    return encoder;
}

// Readies a new or pooled encoder for one pass. The clears are applied here, when the encoder is
// made, not when the command buffer is committed or completed.
void RenderCommandEncoder::Begin(CommandBuffer& owner, const RenderPassDescriptor& descriptor)
{
    // Kept because EndEncoding needs the attachments again for the resolve; it also replaces the
    // pass left over from a pooled encoder's last use.
    m_Pass = descriptor;
    STANDIN_LOG("%s renderCommandEncoder -> %s", owner.Name().c_str(), Name().c_str());
    for (int i = 0; i < 8; ++i)
    {
        char what[16];
        std::snprintf(what, sizeof(what), "color%d", i);
        LogAttachment(what, descriptor.colorAttachments[i]);
        ClearAttachment(descriptor.colorAttachments[i], true, false);
    }
    LogAttachment("depth", descriptor.depthAttachment);
    LogAttachment("stencil", descriptor.stencilAttachment);
    ClearAttachment(descriptor.depthAttachment, false, false);
    ClearAttachment(descriptor.stencilAttachment, false, true);
}

void RenderCommandEncoder::Recycle()
{
    PoolOf<RenderCommandEncoder>().Give(this);
}

// Like the other setters and the draw calls below, this only writes a log line; no state is kept
// in the encoder, and nothing is checked against the pass.
void RenderCommandEncoder::SetViewport(const Viewport& v)
{
    STANDIN_LOG("%s setViewport {%g %g %g %g %g %g}", Name().c_str(), v.x, v.y, v.width, v.height, v.znear, v.zfar);
}

void RenderCommandEncoder::SetScissorRect(const ScissorRect& r)
{
    STANDIN_LOG("%s setScissorRect {%u %u %u %u}", Name().c_str(), r.x, r.y, r.width, r.height);
}

void RenderCommandEncoder::SetRenderPipelineState(RenderPipelineState* state)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setRenderPipelineState %s", Name().c_str(), state != nullptr ? state->Name().c_str() : "nil");
}

void RenderCommandEncoder::SetDepthStencilState(DepthStencilState* state)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setDepthStencilState %s", Name().c_str(), state != nullptr ? state->Name().c_str() : "nil");
}

void RenderCommandEncoder::SetStencilReferenceValue(uint32_t value)
{
    STANDIN_LOG("%s setStencilReferenceValue %u", Name().c_str(), value);
}

void RenderCommandEncoder::SetCullMode(CullMode mode)
{
    // In the order of the CullMode values, which index it.
    static const char* const kNames[] = {"none", "front", "back"};
    STANDIN_LOG("%s setCullMode %s", Name().c_str(), kNames[uint32_t(mode)]);
}

void RenderCommandEncoder::SetFrontFacingWinding(Winding winding)
{
    STANDIN_LOG("%s setFrontFacingWinding %s", Name().c_str(),
                winding == Winding::Clockwise ? "clockwise" : "counterclockwise");
}

void RenderCommandEncoder::SetDepthBias(float bias, float slopeScale, float clamp)
{
    STANDIN_LOG("%s setDepthBias %g slopeScale %g clamp %g", Name().c_str(), bias, slopeScale, clamp);
}

void RenderCommandEncoder::SetTriangleFillMode(FillMode mode)
{
    STANDIN_LOG("%s setTriangleFillMode %s", Name().c_str(), mode == FillMode::Fill ? "fill" : "lines");
}

void RenderCommandEncoder::SetVertexBuffer(Buffer* buffer, size_t offset, uint32_t index)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setVertexBuffer %s offset %zu index %u", Name().c_str(),
                    buffer != nullptr ? buffer->Name().c_str() : "nil", offset, index);
}

void RenderCommandEncoder::SetFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setFragmentBuffer %s offset %zu index %u", Name().c_str(),
                    buffer != nullptr ? buffer->Name().c_str() : "nil", offset, index);
}

void RenderCommandEncoder::SetVertexTexture(Texture* texture, uint32_t index)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setVertexTexture %s index %u", Name().c_str(),
                    texture != nullptr ? texture->Name().c_str() : "nil", index);
}

void RenderCommandEncoder::SetFragmentTexture(Texture* texture, uint32_t index)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setFragmentTexture %s index %u", Name().c_str(),
                    texture != nullptr ? texture->Name().c_str() : "nil", index);
}

void RenderCommandEncoder::SetVertexSamplerState(SamplerState* sampler, uint32_t index)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setVertexSamplerState %s index %u", Name().c_str(),
                    sampler != nullptr ? sampler->Name().c_str() : "nil", index);
}

void RenderCommandEncoder::SetFragmentSamplerState(SamplerState* sampler, uint32_t index)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s setFragmentSamplerState %s index %u", Name().c_str(),
                    sampler != nullptr ? sampler->Name().c_str() : "nil", index);
}

namespace
{
// Indexed by PrimitiveType in both draw calls, so the order must match that enum.
const char* const kPrimitiveNames[] = {"point", "line", "linestrip", "triangle", "trianglestrip"};
}

void RenderCommandEncoder::DrawPrimitives(PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount)
{
    STANDIN_LOG("%s drawPrimitives %s start %u count %u", Name().c_str(), kPrimitiveNames[uint32_t(type)], vertexStart,
                vertexCount);
}

// The call has no parameter for the index type; the log line states uint16 for every draw.
void RenderCommandEncoder::DrawIndexedPrimitives(PrimitiveType type, uint32_t indexCount, Buffer* indexBuffer,
                                                 size_t indexOffset)
{
    if (IsLogEnabled())
        STANDIN_LOG("%s drawIndexedPrimitives %s count %u uint16 %s offset %zu", Name().c_str(),
                    kPrimitiveNames[uint32_t(type)], indexCount,
                    indexBuffer != nullptr ? indexBuffer->Name().c_str() : "nil", indexOffset);
}

// For each colour attachment set to resolve, the resolve texture's level 0 becomes a copy of the
// source's bytes. The vector assignment takes over the size as well, so both textures need the
// same format and dimensions for later reads to fit.
void RenderCommandEncoder::EndEncoding()
{
    STANDIN_LOG("%s endEncoding", Name().c_str());
    // Draws are not rasterised; a resolve still hands the bytes on.
    for (const RenderPassAttachment& attachment : m_Pass.colorAttachments)
        if (attachment.texture != nullptr && attachment.resolveTexture != nullptr &&
            attachment.storeAction == StoreAction::MultisampleResolve)
            attachment.resolveTexture->Level(0) = attachment.texture->Level(0);
}

BlitCommandEncoder* CommandBuffer::NewBlitCommandEncoder()
{
    BlitCommandEncoder* encoder = PoolOf<BlitCommandEncoder>().Take();
    STANDIN_LOG("%s blitCommandEncoder -> %s", Name().c_str(), encoder->Name().c_str());
    return encoder;
}

// Copies through a temporary block with tightly packed rows, so source and destination may be
// overlapping areas of one texture. Neither texture may be null, since both are used without a
// check.
void BlitCommandEncoder::CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                         Region sourceRegion, Texture* destination, uint32_t destinationSlice,
                                         uint32_t destinationLevel, uint32_t x, uint32_t y)
{
    STANDIN_LOG("%s copyFromTexture %s slice %u level %u {%u %u %u %u} toTexture %s slice %u level %u origin %u %u",
                Name().c_str(), source->Name().c_str(), sourceSlice, sourceLevel, sourceRegion.x, sourceRegion.y,
                sourceRegion.width, sourceRegion.height, destination->Name().c_str(), destinationSlice,
                destinationLevel, x, y);
    const uint32_t bpp = BytesPerPixel(source->Format());
    std::vector<uint8_t> pixels(size_t(sourceRegion.width) * sourceRegion.height * bpp);
    // GetBytes and ReplaceRegion would log lines of their own for what is a single call here. The
    // old setting is saved and put back, so a log that was off stays off.
    const bool logging = IsLogEnabled();
    SetLogEnabled(false);
    source->GetBytes(pixels.data(), size_t(sourceRegion.width) * bpp, sourceRegion, sourceLevel, sourceSlice);
    Region target{x, y, 0, sourceRegion.width, sourceRegion.height, 1};
    destination->ReplaceRegion(target, destinationLevel, destinationSlice, pixels.data(),
                               size_t(sourceRegion.width) * bpp);
    SetLogEnabled(logging);
}

void BlitCommandEncoder::GenerateMipmaps(Texture* texture)
{
    STANDIN_LOG("%s generateMipmapsForTexture %s", Name().c_str(), texture->Name().c_str());
    // A 2x2 box filter per level over whole bytes.
    const uint32_t bpp = BytesPerPixel(texture->Format());
    // Each level is made from the one above it, so they have to be computed in ascending order.
    // Level 0 is the input and is not changed.
    for (uint32_t level = 1; bpp != 0 && level < texture->Descriptor().mipmapLevelCount; ++level)
    {
        // Sizes of the source level, then of the target at half of that, never below 1. A width of
        // 5 gives 2 and then 1.
        const uint32_t sw = std::max(1u, texture->Width() >> (level - 1));
        const uint32_t sh = std::max(1u, texture->Height() >> (level - 1));
        const uint32_t w = std::max(1u, sw >> 1), h = std::max(1u, sh >> 1);
        const std::vector<uint8_t>& source = texture->Level(level - 1);
        std::vector<uint8_t>& target = texture->Level(level);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t c = 0; c < bpp; ++c)
                {
                    // Adds up four source pixels per byte. The min calls repeat the last row or
                    // column where the source is only 1 wide or high: going from 4x1 to 2x1, dy =
                    // 1 reads row 0 again.
                    uint32_t sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx)
                            sum += source[(size_t(std::min(sh - 1, y * 2 + dy)) * sw + std::min(sw - 1, x * 2 + dx)) *
                                              bpp +
                                          c];
                    // Adding 2 rounds to the nearest value instead of down: 1 + 2 + 2 + 2 = 7
                    // gives 9 / 4 = 2. Four times 255 gives 1022 / 4 = 255, so the result fits a
                    // byte.
                    target[(size_t(y) * w + x) * bpp + c] = uint8_t((sum + 2) / 4);
                }
    }
}

void BlitCommandEncoder::EndEncoding()
{
    STANDIN_LOG("%s endEncoding", Name().c_str());
}

void BlitCommandEncoder::Recycle()
{
    PoolOf<BlitCommandEncoder>().Give(this);
}

// ---- Display ----

MetalLayer::MetalLayer(uint32_t width, uint32_t height) : Object("layer"), m_Width(width), m_Height(height)
{
    TextureDescriptor descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = width;
    descriptor.height = height;
    // Adopt takes over the reference a new object starts with, so the layer is the sole owner
    // until a drawable shares the texture.
    for (MetalRef<Texture>& texture : m_Textures)
        texture = MetalRef<Texture>::Adopt(new Texture(descriptor));
}

// Existing textures are left alone; NextDrawable replaces each one when its turn comes and the
// size no longer fits.
void MetalLayer::SetDrawableSize(uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> lock(m_SizeMutex);
    m_Width = width;
    m_Height = height;
}

// Width and height are locked separately, so a resize may fall between the two calls and give a
// mixed pair. NextDrawable reads both under one lock for that reason.
uint32_t MetalLayer::DrawableWidth() const
{
    std::lock_guard<std::mutex> lock(m_SizeMutex);
    return m_Width;
}

uint32_t MetalLayer::DrawableHeight() const
{
    std::lock_guard<std::mutex> lock(m_SizeMutex);
    return m_Height;
}

void Drawable::Recycle()
{
    // Drops the texture reference before pooling, otherwise an idle drawable would keep a replaced
    // texture alive.
    texture = {};
    PoolOf<Drawable>().Give(this);
}

// Hands out the layer's textures in turn, and null while m_DrawablesAvailable is false, which
// callers have to expect.
Drawable* MetalLayer::NextDrawable()
{
    if (!m_DrawablesAvailable)
    {
        STANDIN_LOG("%s nextDrawable -> nil", Name().c_str());
        return nullptr;
    }
    uint32_t width, height;
    {
        std::lock_guard<std::mutex> lock(m_SizeMutex);
        width = m_Width;
        height = m_Height;
    }
    MetalRef<Texture>& texture = m_Textures[m_Next];
    // Makes the texture anew after a change of size or pixel format. A drawable still holding the
    // old one keeps it alive through its own reference.
    if (!texture || texture->Width() != width || texture->Height() != height || texture->Format() != pixelFormat)
    {
        TextureDescriptor descriptor;
        descriptor.pixelFormat = pixelFormat;
        descriptor.width = width;
        descriptor.height = height;
        texture = MetalRef<Texture>::Adopt(new Texture(descriptor));
    }
    Drawable* drawable = PoolOf<Drawable>().Take();
    drawable->texture = texture;
    // Runs 0, 1, 2, 0 and must match the length of m_Textures. There is no wait for earlier
    // drawables, so the fourth call uses the first texture again.
    m_Next = (m_Next + 1) % 3;
    STANDIN_LOG("%s nextDrawable -> %s texture %s", Name().c_str(), drawable->Name().c_str(),
                drawable->texture->Name().c_str());
    return drawable;
}

// ---- Device ----

CommandQueue* Device::NewCommandQueue()
{
    // The command buffers of the frames a device keeps in flight are made with
    // its queue, with room for their completion handlers.
    PoolOf<CommandBuffer>().Fill(kPooledCommandBuffers, [](CommandBuffer& buffer) { buffer.ReserveHandlers(4); });
    // The pool filled above belongs to the process, not to this queue: another queue merely tops
    // it up to the same count.
    auto* queue = new CommandQueue();
    STANDIN_LOG("%s newCommandQueue -> %s", Name().c_str(), queue->Name().c_str());
    return queue;
}

Buffer* Device::NewBufferWithLength(size_t length)
{
    auto* buffer = new Buffer(length);
    STANDIN_LOG("%s newBufferWithLength %zu -> %s", Name().c_str(), length, buffer->Name().c_str());
    return buffer;
}

Buffer* Device::NewBufferWithBytes(const void* bytes, size_t length)
{
    auto* buffer = new Buffer(length);
    // A null pointer or zero length skips the copy, as memcpy requires valid pointers; the buffer
    // is created either way.
    if (bytes != nullptr && length != 0)
        std::memcpy(buffer->Contents(), bytes, length);
    STANDIN_LOG("%s newBufferWithBytes %zu -> %s", Name().c_str(), length, buffer->Name().c_str());
    return buffer;
}

Texture* Device::NewTextureWithDescriptor(const TextureDescriptor& d)
{
    // A missing format or an empty size yields null instead of a texture, and the refusal is
    // logged.
    if (d.pixelFormat == PixelFormat::Invalid || d.width == 0 || d.height == 0)
    {
        STANDIN_LOG("%s newTextureWithDescriptor %s %ux%u -> nil", Name().c_str(), PixelFormatName(d.pixelFormat),
                    d.width, d.height);
        return nullptr;
    }
    auto* texture = new Texture(d);
    STANDIN_LOG("%s newTextureWithDescriptor type %u %s %ux%ux%u mips %u samples %u array %u -> %s", Name().c_str(),
                uint32_t(d.type), PixelFormatName(d.pixelFormat), d.width, d.height, d.depth, d.mipmapLevelCount,
                d.sampleCount, d.arrayLength, texture->Name().c_str());
    return texture;
}

// Keeps the source without compiling it. The error text is written on failure only, so callers
// should go by the null result.
Library* Device::NewLibraryWithSource(const std::string& source, std::string& error)
{
    // The test for an empty filter is needed because find locates an empty string in every source,
    // and all libraries would fail.
    if (!gFailLibraries.empty() && source.find(gFailLibraries) != std::string::npos)
    {
        error = "compilation failed on request";
        STANDIN_LOG("%s newLibraryWithSource %zu bytes -> nil", Name().c_str(), source.size());
        return nullptr;
    }
    auto* library = new Library(source);
    STANDIN_LOG("%s newLibraryWithSource %zu bytes -> %s", Name().c_str(), source.size(), library->Name().c_str());
    return library;
}

RenderPipelineState* Device::NewRenderPipelineState(const RenderPipelineDescriptor& d, std::string& error)
{
    const bool fails = d.vertexFunction == nullptr || d.fragmentFunction == nullptr ||
                       (!gFailPipelines.empty() && d.label.find(gFailPipelines) != std::string::npos);
    RenderPipelineState* state = fails ? nullptr : new RenderPipelineState();
    // A missing function takes precedence over a requested failure. On success the error string
    // stays as the caller passed it.
    if (fails)
        error = d.vertexFunction == nullptr || d.fragmentFunction == nullptr ? "function missing"
                                                                             : "pipeline failed on request";
    // The strings below are built only for the log line, so their cost is avoided while the log is
    // off.
    if (IsLogEnabled())
    {
        std::string attachments;
        for (const ColorAttachmentPipeline& a : d.colorAttachments)
            if (a.pixelFormat != PixelFormat::Invalid)
                attachments += std::string(" ") + PixelFormatName(a.pixelFormat) + (a.blendingEnabled ? "+blend" : "") +
                               "/" + std::to_string(a.srcRGB) + "," + std::to_string(a.dstRGB) + " mask " +
                               std::to_string(a.writeMask);
        // One item per attribute in use, as index, format number, buffer index and offset: "
        // a0=3@1+12" is attribute 0 with format 3 in buffer 1 at offset 12.
        std::string layout;
        for (int i = 0; i < 16; ++i)
            if (d.vertexDescriptor.attributes[i].format != VertexFormat::Invalid)
                layout += " a" + std::to_string(i) + "=" +
                          std::to_string(uint32_t(d.vertexDescriptor.attributes[i].format)) + "@" +
                          std::to_string(d.vertexDescriptor.attributes[i].bufferIndex) + "+" +
                          std::to_string(d.vertexDescriptor.attributes[i].offset);
        STANDIN_LOG("%s newRenderPipelineState \"%s\" %s/%s%s depth %s stencil %s samples %u%s -> %s", Name().c_str(),
                    d.label.c_str(), d.vertexFunction != nullptr ? d.vertexFunction->name.c_str() : "nil",
                    d.fragmentFunction != nullptr ? d.fragmentFunction->name.c_str() : "nil", attachments.c_str(),
                    PixelFormatName(d.depthAttachmentPixelFormat), PixelFormatName(d.stencilAttachmentPixelFormat),
                    d.sampleCount, layout.c_str(), state != nullptr ? state->Name().c_str() : "nil");
    }
    return state;
}

DepthStencilState* Device::NewDepthStencilState(const DepthStencilDescriptor& d)
{
    auto* state = new DepthStencilState();
    STANDIN_LOG("%s newDepthStencilState \"%s\" compare %u write %d front %d back %d -> %s", Name().c_str(),
                d.label.c_str(), uint32_t(d.depthCompare), d.depthWriteEnabled ? 1 : 0,
                d.hasFront ? int(d.front.compare) : -1, d.hasBack ? int(d.back.compare) : -1, state->Name().c_str());
    return state;
}

SamplerState* Device::NewSamplerState(const SamplerDescriptor& d)
{
    auto* state = new SamplerState();
    STANDIN_LOG("%s newSamplerState \"%s\" linear %d mip %d anisotropy %u clamp %d -> %s", Name().c_str(),
                d.label.c_str(), d.linearMinMag ? 1 : 0, d.linearMip ? 1 : 0, d.maxAnisotropy, d.clamp ? 1 : 0,
                state->Name().c_str());
    return state;
}

// ---- The framework's classes ----
namespace
{
// The framework's code is part of the running image, so its classes join the
// runtime's list as the image starts, as a loaded framework's do.
struct ClassRegistration
{
    ClassRegistration()
    {
        // The one class here registered with a factory, so it can be created by name; the others
        // pass nullptr in that place.
        NSRegisterClass(NSClassRecord{"MTLTextureDescriptor", NSClassFromString("NSObject"), {},
                                      []() -> NSObject* { return new TextureDescriptor(); }});
        // The other descriptors are filled as plain records here; their classes
        // exist, as the framework's do, for code that looks them up.
        for (const char* name : {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
                                 "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
                                 "MTLRenderPassAttachmentDescriptor", "MTLSamplerDescriptor", "MTLVertexDescriptor",
                                 "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor"})
            NSRegisterClass(NSClassRecord{name, NSClassFromString("NSObject"), {}, nullptr});
        // Looked up after the loop because that is where this class gets registered. The three
        // attachment classes below then have it as their superclass rather than NSObject.
        const NSClassRecord* attachment = NSClassFromString("MTLRenderPassAttachmentDescriptor");
        for (const char* name : {"MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
                                 "MTLRenderPassStencilAttachmentDescriptor"})
            NSRegisterClass(NSClassRecord{name, attachment, {}, nullptr});
    }
} gClassRegistration;
} // namespace
} // namespace metal

// C linkage gives the function its plain, unmangled name. Every call makes a separate device,
// while the log, the pools and the completion thread are shared between them.
extern "C" metal::Device* MTLCreateSystemDefaultDevice()
{
    return new metal::Device();
}
