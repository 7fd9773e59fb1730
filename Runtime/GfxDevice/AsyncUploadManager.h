#pragma once

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobSystem.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class GfxDevice;
class Object;
struct AsyncUploadRequest;
struct LockFreeNode;
struct LockFreeQueue;
struct LockFreeQueueNode;
struct LockFreeStack;

// A power-of-two byte ring with one producer and one consumer: reservations are
// taken and released in order. When the space to the end is too small but the
// start has room, the writer wraps and marks where the data ends.
class AsyncUploadRingBuffer
{
public:
    AsyncUploadRingBuffer() = default;
    ~AsyncUploadRingBuffer();
    AsyncUploadRingBuffer(const AsyncUploadRingBuffer&) = delete;
    AsyncUploadRingBuffer& operator=(const AsyncUploadRingBuffer&) = delete;

    void Allocate(uint32_t capacity);
    void Free();
    bool IsAllocated() const { return m_Data != nullptr; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint8_t* GetData() const { return m_Data; }

    // The offset of n reserved bytes; false when they do not fit now.
    bool Reserve(uint32_t n, uint32_t* offset);
    // Gives back the oldest reservation of n bytes.
    void Release(uint32_t n);

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Capacity = 0;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<uint32_t> m_Wrapped{0};
    std::atomic<uint32_t> m_End{0};
};

// Streams texture data from files to the graphics device without stalling the
// frame: reads go to the asynchronous file reader into a shared ring buffer,
// conversions to the job system, and uploads happen inside a per-frame time slice.
class AsyncUploadManager
{
public:
    static constexpr int kReadSlotCount = 32;
    static constexpr int kPoolSize = 32;

    // The packed settings word of a request: what the texture's upload and its
    // sampler settings need once the bytes are on the device.
    enum RequestFlags : uint32_t
    {
        kMipCountMask = 0xFF,
        kAnisoShift = 8,
        kAnisoMask = 0x3F,
        kDimensionShift = 14,
        kDimensionMask = 0xF,
        kUsageShift = 18,
        kUsageMask = 0xF,
        kFilterShift = 22,
        kFilterMask = 0x7,
        kWrapShift = 25,
        kWrapMask = 0x3,
        kColorSpaceShift = 27,
        kColorSpaceMask = 0x3,
        kNeedsConversion = 1u << 29,
        kHasSecondary = 1u << 30,
        kSourceHasMips = 1u << 31,
    };

    struct Request
    {
        LockFreeNode* poolLink = nullptr; // first: the pool's stack link
        TextureID texture;
        TextureID secondaryTexture;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t dataSize = 0;
        int32_t faceCount = 1;
        int32_t format = 0;
        int32_t colorSpace = 0;
        int32_t usage = 0;
        uint32_t flags = 0;
        // The device upload's flags (1 update, 3 first upload, 4 keep on the CPU side).
        uint32_t uploadFlags = 0;
        float mipBias = 0.0f;
        // What a conversion hands the device (kNeedsConversion): per face the main
        // chain, then per face the secondary chain; zero sizes without one.
        struct ImageChain
        {
            int32_t width = 0;
            int32_t height = 0;
            int32_t format = 0;
            uint32_t imageSize = 0; // one face's chain
        };
        ImageChain chains[2];
        std::string path;
        uint64_t offset = 0;
        std::string textureName;

        // Set by the manager.
        uint32_t ringBytes = 0;
        uint8_t* data = nullptr;
        uint8_t* conversionBuffer = nullptr;
        JobGroupFence conversionFence;
        bool jobLaunched = false;
        int32_t status = 0;
        std::atomic<uint32_t> completion{0};

        int32_t GetDimension() const { return int32_t((flags >> kDimensionShift) & kDimensionMask); }
        int32_t GetMipCount() const { return int32_t(flags & kMipCountMask); }
    };

    // Where reads go; the engine's asynchronous file reader unless a test swaps it.
    using ReadFunction = void (*)(AsyncReadCommand& command);
    // Turns the read bytes into the request's two image chains at out (the texture
    // code's converter: decompression and blits live there). Runs on a job thread.
    using ConvertFunction = void (*)(const Request& request, uint8_t* out);

    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    void SetReadFunction(ReadFunction read) { m_Read = read; }
    // Without a converter, requests that need one are uploaded as they were read.
    static void SetConvertFunction(ConvertFunction convert);

    // One slice on the device thread: completed reads, uploads within the budget,
    // the ring buffer's size, new reads.
    void TimeSlice(GfxDevice& device, int32_t timeSliceMs, int32_t bufferSizeMB);
    // Runs 2 ms slices until the request's counter moves.
    void Sync(GfxDevice& device, Request* request, uint32_t expectedCount, int32_t bufferSizeMB);

    uint32_t GetRingSize() const { return m_RingSize; }
    uint32_t GetRingCapacity() const { return m_Ring.GetCapacity(); }
    uint32_t GetPeakRingSize() const { return m_PeakRingSize; }
    uint32_t GetIssuedCount() const { return m_Issued; }
    uint32_t GetFinishedCount() const { return m_Finished; }

private:
    enum SlotStatus : int32_t
    {
        kSlotDone = 0,
        kSlotReading = 1,
        kSlotFailed = 2,
        kSlotFree = 3,
    };
    struct ReadSlot
    {
        AsyncReadCommand command;
        Request* request = nullptr;
        bool free = true;
    };

    int32_t SlotStatusOf(ReadSlot& slot) const;
    void ProcessCompletedReads();
    void UploadReady(GfxDevice& device, uint64_t startTicks, double budgetSeconds);
    bool Upload(GfxDevice& device, Request& request);
    void UpdateRingBuffer(int32_t bufferSizeMB);
    void IssueReads();
    void LaunchConversion(Request& request);
    void FinishRequest(Request& request);
    void ReturnRequest(Request* request);
    LockFreeQueueNode* AcquireNode();
    void ReturnNode(LockFreeQueueNode* node);

    friend Request* AcquireAsyncUploadRequest(AsyncUploadManager& manager);
    friend uint32_t SubmitAsyncUploadRequest(AsyncUploadManager& manager, Request* request);

    uint32_t m_Issued = 0;
    uint32_t m_Finished = 0;
    std::atomic<uint32_t> m_Submitted{0};
    uint32_t m_RingSize = 0;
    uint32_t m_RequiredSize = 0;
    uint32_t m_ReadIndex = 0;
    uint32_t m_WriteIndex = 0;
    uint32_t m_PeakRingSize = 0;
    LockFreeQueue* m_Incoming = nullptr;
    LockFreeQueue* m_Ready = nullptr;
    Request* m_Stalled = nullptr;
    ReadSlot m_Slots[kReadSlotCount];
    AsyncUploadRingBuffer m_Ring;
    LockFreeStack* m_FreeNodes = nullptr;
    LockFreeStack* m_FreeRequests = nullptr;
    std::vector<LockFreeQueueNode*> m_AllNodes;
    std::vector<Request*> m_AllRequests;
    std::atomic<int32_t> m_AllocationLock{0};
    ReadFunction m_Read;
};

// The process-wide manager the texture code and the device share.
AsyncUploadManager& GetAsyncUploadManager();
// A request record from the manager's pool (allocated when the pool is empty),
// its status set to 1; any thread.
AsyncUploadManager::Request* AcquireAsyncUploadRequest(AsyncUploadManager& manager);
// Any thread: queues the request for the next time slice. Answers the completion
// count the request must move past (see IsAsyncUploadDone).
uint32_t SubmitAsyncUploadRequest(AsyncUploadManager& manager, AsyncUploadManager::Request* request);
// Whether the request's completion counter has moved past the submitted count.
inline bool IsAsyncUploadDone(const AsyncUploadManager::Request* request, uint32_t count)
{
    return request->completion.load() != count;
}

// ---- Uploads of loaded objects ----
// How a texture answers the loader's question for its pending upload: the
// texture class's own operation. The textures module installs it (it sits above
// this one); without it no object has an upload.
using PendingUploadQuery = bool (*)(Object& texture, AsyncUploadRequest& request);
void SetPendingUploadQuery(PendingUploadQuery query);
// Asked by the asynchronous loader for each loaded object: for an object of a
// texture class, what the texture answers (true with its request and ticket);
// false for null and for every other class.
bool RequestAsyncUploadForObject(Object* object, AsyncUploadRequest& request);

// Installs the manager as the loader's asynchronous upload service.
void InstallAsyncUploadManagerForLoading();
