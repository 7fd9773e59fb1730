/*
 * Streams texture bytes from files to the graphics device in time slices. Submitted requests wait
 * in a lock-free queue until each gets a piece of the ring buffer and a read slot. Finished reads
 * are taken in slot order, converted by a job where needed, queued as ready and uploaded, after
 * which their ring bytes and request objects are reused. Completion is a counter on the request,
 * which callers compare with the value they got on submitting. The submitted, issued and finished
 * counts decide when the ring may be resized or dropped between slices.
 */
#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/LockFree.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Loading/LoadingServices.h"

#include <bit>
#include <cstring>
#include <mutex>

// ---- Ring buffer ----
AsyncUploadRingBuffer::~AsyncUploadRingBuffer()
{
    Free();
}

void AsyncUploadRingBuffer::Allocate(uint32_t capacity)
{
    Free();
    m_Data = static_cast<uint8_t*>(ROVED_MALLOC_ALIGNED(kMemGfxDevice, capacity, 16));
    m_Capacity = capacity;
}

void AsyncUploadRingBuffer::Free()
{
    ROVED_FREE(kMemGfxDevice, m_Data);
    m_Data = nullptr;
    m_Capacity = 0;
    m_Read.store(0);
    m_Write.store(0);
    m_Wrapped.store(0);
    m_End.store(0);
}

// Finds n contiguous bytes, wrapping to the start when the tail is too short. With capacity 16,
// read 8 and write 12, a request for 6 does not fit in the last 4, so the end is marked at 12 and
// offset 0 is returned. A further request for 2 then fails, as 8 - 6 - 1 leaves 1. On failure
// nothing changes.
bool AsyncUploadRingBuffer::Reserve(uint32_t n, uint32_t* offset)
{
    const uint32_t read = m_Read.load();
    uint32_t write = m_Write.load();
    if (m_Wrapped.load() != 0)
    {
        const uint32_t space = write < read ? read - write - 1 : 0;
        if (space < n)
            return false;
    }
    else if (m_Capacity - write < n)
    {
        if (read < n + 1) // the start must leave the reader's position clear
            return false;
        m_End.store(write);
        write = 0;
        m_Write.store(0);
        m_Wrapped.fetch_add(1);
    }
    *offset = write;
    m_Write.fetch_add(n);
    return true;
}

void AsyncUploadRingBuffer::Release(uint32_t n)
{
    // The reader skips the unused tail only when the next bytes are given back. Continuing the
    // example in Reserve: releasing the 4 bytes at 8 brings read to 12; releasing the 6 then
    // restarts read at 0, clears the wrap and moves read to 6, which equals write, so both return
    // to 0.
    if (m_Wrapped.load() != 0 && m_Read.load() == m_End.load())
    {
        m_Read.store(0);
        m_Wrapped.fetch_sub(1);
    }
    m_Read.fetch_add(n);
    // Everything given back: both ends restart at the beginning.
    if (m_Wrapped.load() == 0 && m_Read.load() == m_Write.load())
    {
        m_Read.store(0);
        m_Write.store(0);
    }
}

// ---- Manager ----
namespace
{
void ReadThroughAsyncReader(AsyncReadCommand& command)
{
    AsyncReadManager::Request(command);
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    return value <= 1 ? 1 : std::bit_ceil(value);
}
} // namespace

AsyncUploadManager::AsyncUploadManager() : m_Read(&ReadThroughAsyncReader)
{
    m_Incoming = CreateLockFreeQueue();
    m_Ready = CreateLockFreeQueue();
    m_FreeNodes = CreateLockFreeStack();
    m_FreeRequests = CreateLockFreeStack();
    // A queue hands its placeholder out at its first dequeue and keeps one of
    // ours instead: its first placeholder joins our nodes, and all are made the
    // way the queue makes (and at the end frees) its own.
    m_AllNodes.push_back(m_Incoming->head);
    m_AllNodes.push_back(m_Ready->head);
    for (int i = 0; i < kPoolSize; ++i)
    {
        auto* node = NewWithLabel<LockFreeQueueNode>(kMemThread, LockFreeQueueNode{});
        m_AllNodes.push_back(node);
        LockFreeStack::Push(m_FreeNodes, reinterpret_cast<LockFreeNode*>(node));
        auto* request = new Request();
        m_AllRequests.push_back(request);
        LockFreeStack::Push(m_FreeRequests, reinterpret_cast<LockFreeNode*>(request));
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads still in flight write into the ring buffer: they finish first.
    for (ReadSlot& slot : m_Slots)
        if (!slot.free && m_Read == &ReadThroughAsyncReader)
            AsyncReadManager::WaitDone(slot.command);
    // Each queue frees the node it holds as its placeholder; we free the rest.
    std::erase_if(m_AllNodes,
                  [&](LockFreeQueueNode* node) { return node == m_Incoming->head || node == m_Ready->head; });
    DestroyLockFreeQueue(m_Incoming);
    DestroyLockFreeQueue(m_Ready);
    DestroyLockFreeStack(m_FreeNodes);
    DestroyLockFreeStack(m_FreeRequests);
    for (LockFreeQueueNode* node : m_AllNodes)
        DeleteWithLabel(node, kMemThread);
    for (Request* request : m_AllRequests)
        delete request;
}

AsyncUploadManager& GetAsyncUploadManager()
{
    static AsyncUploadManager manager;
    return manager;
}

AsyncUploadManager::Request* AcquireAsyncUploadRequest(AsyncUploadManager& manager)
{
    using Request = AsyncUploadManager::Request;
    if (LockFreeNode* node = LockFreeStack::Pop(manager.m_FreeRequests))
    {
        auto* request = reinterpret_cast<Request*>(node);
        request->status = 1;
        return request;
    }
    auto* request = new Request();
    request->status = 1;
    // Pools only grow; the list of everything allocated is guarded by a spin flag
    // since requests may be acquired on any thread.
    while (manager.m_AllocationLock.exchange(1, std::memory_order_acquire) != 0)
    {
    }
    manager.m_AllRequests.push_back(request);
    manager.m_AllocationLock.store(0, std::memory_order_release);
    return request;
}

// Resets the request by rebuilding it in place, except for completion, which must keep rising
// across reuse. A caller that submitted at count 0 sees 1 after the upload, and still sees a value
// other than 0 once the request serves somebody else.
void AsyncUploadManager::ReturnRequest(Request* request)
{
    const uint32_t completion = request->completion.load();
    request->~Request();
    new (request) Request();
    request->completion.store(completion); // callers still compare against it
    LockFreeStack::Push(m_FreeRequests, reinterpret_cast<LockFreeNode*>(request));
}

LockFreeQueueNode* AsyncUploadManager::AcquireNode()
{
    if (LockFreeNode* node = LockFreeStack::Pop(m_FreeNodes))
        return reinterpret_cast<LockFreeQueueNode*>(node);
    auto* node = NewWithLabel<LockFreeQueueNode>(kMemThread, LockFreeQueueNode{});
    while (m_AllocationLock.exchange(1, std::memory_order_acquire) != 0)
    {
    }
    m_AllNodes.push_back(node);
    m_AllocationLock.store(0, std::memory_order_release);
    return node;
}

void AsyncUploadManager::ReturnNode(LockFreeQueueNode* node)
{
    LockFreeStack::Push(m_FreeNodes, reinterpret_cast<LockFreeNode*>(node));
}

uint32_t SubmitAsyncUploadRequest(AsyncUploadManager& manager, AsyncUploadManager::Request* request)
{
    // Read before the enqueue: once queued, the request may finish at once, and a count read after
    // that would already include the completion the caller wants to wait for.
    const uint32_t count = request->completion.load();
    LockFreeQueueNode* node = manager.AcquireNode();
    node->payload[0] = reinterpret_cast<uintptr_t>(request);
    LockFreeQueue::Enqueue(manager.m_Incoming, node);
    manager.m_Submitted.fetch_add(1, std::memory_order_seq_cst);
    return count;
}

// ---- Time slice ----
void AsyncUploadManager::TimeSlice(GfxDevice& device, int32_t timeSliceMs, int32_t bufferSizeMB)
{
    const uint64_t startTicks = GetMonotonicTicks();
    const double budget = double(timeSliceMs) / 1000.0;
    // The order lets freed space be used in the same slice: finished reads become ready, uploads
    // give ring bytes back, the ring is resized if it is idle, and new reads fill it. Only the
    // upload step checks the budget.
    ProcessCompletedReads();
    UploadReady(device, startTicks, budget);
    UpdateRingBuffer(bufferSizeMB);
    IssueReads();
}

int32_t AsyncUploadManager::SlotStatusOf(ReadSlot& slot) const
{
    if (slot.free)
        return kSlotFree;
    switch (slot.command.status.load(std::memory_order_acquire))
    {
    case AsyncReadCommand::kDone:
        return kSlotDone;
    case AsyncReadCommand::kFailed:
        return kSlotFailed;
    default:
        return kSlotReading;
    }
}

// Examines slots from m_ReadIndex on and stops at the first one still reading or free. A later
// read that finished sooner has to wait, so the ready queue keeps the order in which the reads
// were issued.
void AsyncUploadManager::ProcessCompletedReads()
{
    for (int examined = 0; examined < kReadSlotCount; ++examined)
    {
        ReadSlot& slot = m_Slots[m_ReadIndex];
        const int32_t status = SlotStatusOf(slot);
        if (status == kSlotReading || status == kSlotFree)
            return;
        Request& request = *slot.request;
        if (status == kSlotDone)
        {
            if ((request.flags & kNeedsConversion) != 0)
            {
                if (!request.jobLaunched)
                    LaunchConversion(request);
                if (!IsJobGroupFenceDone(request.conversionFence))
                    return; // uploads keep the order of the reads
            }
            LockFreeQueueNode* node = AcquireNode();
            node->payload[0] = reinterpret_cast<uintptr_t>(&request);
            LockFreeQueue::Enqueue(m_Ready, node);
        }
        else
        {
            m_Ring.Release(request.ringBytes);
            if (request.jobLaunched)
                WaitForJobGroupFence(request.conversionFence);
            PrintConsole("async texture load: failed to load %s from %s\n", request.textureName.c_str(),
                         request.path.c_str());
            // A failed request completes as well; otherwise Sync would loop forever on it and the
            // ring could no longer be resized. The counter moves before the request is recycled.
            FinishRequest(request);
            ReturnRequest(&request);
        }
        slot.free = true;
        slot.request = nullptr;
        m_ReadIndex = (m_ReadIndex + 1) % kReadSlotCount;
    }
}

namespace
{
std::atomic<AsyncUploadManager::ConvertFunction> gConvert{nullptr};

uint32_t ChainBytes(const AsyncUploadManager::Request& request, int chain)
{
    return request.chains[chain].imageSize * uint32_t(std::max(request.faceCount, 1));
}

void ConvertUploadData(void* userData)
{
    auto* request = static_cast<AsyncUploadManager::Request*>(userData);
    if (AsyncUploadManager::ConvertFunction convert = gConvert.load())
        convert(*request, request->conversionBuffer);
}
} // namespace

void AsyncUploadManager::SetConvertFunction(ConvertFunction convert)
{
    gConvert.store(convert);
}

void AsyncUploadManager::LaunchConversion(Request& request)
{
    // Set even when no conversion follows, so that later slices do not come back here. The
    // conversion buffer is then not allocated and Upload uses the bytes as read.
    request.jobLaunched = true;
    if (gConvert.load() == nullptr || request.chains[0].imageSize == 0)
        return;
    // Both chains share one buffer, the main one first: with 4096 and 1024 bytes the secondary
    // starts at offset 4096, where Upload looks for it.
    const uint64_t bytes =
        uint64_t(ChainBytes(request, 0)) + ((request.flags & kHasSecondary) != 0 ? ChainBytes(request, 1) : 0u);
    request.conversionBuffer = static_cast<uint8_t*>(ROVED_MALLOC(kMemTempJobAlloc, bytes + 1));
    if (GetJobSystemThreadCount() <= 0)
    {
        ConvertUploadData(&request);
        return;
    }
    ::QueueJob(request.conversionFence, &ConvertUploadData, &request);
}

void AsyncUploadManager::UploadReady(GfxDevice& device, uint64_t startTicks, double budgetSeconds)
{
    // The clock is checked before each upload, not during it, so the last one may run past the
    // budget. Time already spent on completed reads counts too. A budget of zero or less uploads
    // nothing, even when requests are ready.
    while (double(MachTimeToNanoseconds(GetMonotonicTicks() - startTicks)) / 1e9 < budgetSeconds)
    {
        LockFreeQueueNode* node = LockFreeQueue::Dequeue(m_Ready);
        if (node == nullptr)
            return;
        auto* request = reinterpret_cast<Request*>(node->payload[0]);
        ReturnNode(node);
        if (request->jobLaunched)
            WaitForJobGroupFence(request->conversionFence);
        if (!Upload(device, *request))
            ErrorString("AsyncResourceUpload failed.");
        ROVED_FREE(kMemTempJobAlloc, request->conversionBuffer);
        request->conversionBuffer = nullptr;
        if (!request->textureName.empty())
            device.SetTextureName(request->texture, request->textureName.c_str());
        // The ring bytes are given back only after the upload, since request->data points into
        // them. ReturnRequest comes last because it resets ringBytes and the other fields used
        // here.
        m_Ring.Release(request->ringBytes);
        FinishRequest(*request);
        ReturnRequest(request);
    }
}

bool AsyncUploadManager::Upload(GfxDevice& device, Request& request)
{
    // Converted: the chains the converter wrote; otherwise the bytes as read.
    const bool converted = request.conversionBuffer != nullptr;
    Request::ImageChain main{request.width, request.height, request.format, request.dataSize};
    Request::ImageChain second{request.width, request.height, request.format, request.dataSize};
    const uint8_t* data = request.data;
    const uint8_t* secondary = request.data;
    if (converted)
    {
        main = request.chains[0];
        second = request.chains[1];
        main.imageSize = ChainBytes(request, 0);
        second.imageSize = ChainBytes(request, 1);
        data = request.conversionBuffer;
        secondary = request.conversionBuffer + main.imageSize;
    }
    const int32_t usage = int32_t((request.flags >> kUsageShift) & kUsageMask);
    switch (request.GetDimension())
    {
    case 2:
        device.UploadTexture2D(request.texture, 2, data, main.imageSize, main.width, main.height, main.format,
                               request.GetMipCount(), request.uploadFlags, usage, request.colorSpace);
        if ((request.flags & kHasSecondary) != 0)
            device.UploadTexture2D(request.secondaryTexture, 2, secondary, second.imageSize, second.width,
                                   second.height, second.format, request.GetMipCount(), request.uploadFlags, usage,
                                   request.colorSpace);
        return true;
    case 4:
        device.UploadTextureCube(request.texture, data, request.dataSize,
                                 int32_t(request.dataSize / uint32_t(std::max(request.faceCount, 1))), request.width,
                                 request.format, request.GetMipCount(), request.uploadFlags, request.colorSpace);
        return true;
    default:
        return false;
    }
}

void AsyncUploadManager::FinishRequest(Request& request)
{
    ++m_Finished;
    request.completion.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncUploadManager::UpdateRingBuffer(int32_t bufferSizeMB)
{
    // Reads in flight and ready uploads point into the ring, so its memory may be replaced or
    // freed here only once everything issued has finished.
    if (m_Issued != m_Finished)
        return;
    // A stalled request is submitted but not issued, so it keeps the ring alive. The count is
    // lowered by m_Issued rather than set to zero to keep a submission arriving meanwhile: with 5
    // issued and a sixth just counted, 6 - 5 leaves 1.
    if (m_Submitted.load() == m_Issued)
    {
        // Nothing waits: the buffer goes until work comes again.
        m_Submitted.fetch_sub(m_Issued, std::memory_order_seq_cst);
        m_Ring.Free();
        m_RingSize = 0;
        m_RequiredSize = 0;
        m_Issued = 0;
        m_Finished = 0;
        return;
    }
    // Starts from the configured size (4 MB is 4194304) but keeps a larger demand left by
    // IssueReads: a stalled request of 5000000 bytes asks for 5000001, which rounds up to a ring
    // of 8388608. A negative setting counts as 0.
    m_RequiredSize = std::max(m_RequiredSize, uint32_t(std::max(bufferSizeMB, 0)) * 1048576u);
    if (m_RequiredSize > m_RingSize || !m_Ring.IsAllocated())
    {
        m_Ring.Allocate(NextPowerOfTwo(m_RequiredSize));
        m_RingSize = m_Ring.GetCapacity();
        m_PeakRingSize = std::max(m_PeakRingSize, m_RingSize);
    }
}

void AsyncUploadManager::IssueReads()
{
    if (!m_Ring.IsAllocated())
        return;
    while (m_Slots[m_WriteIndex].free)
    {
        // The request that found no room last time goes first; taking a new one before it would
        // change the order and could overwrite m_Stalled.
        Request* request = m_Stalled;
        m_Stalled = nullptr;
        if (request == nullptr)
        {
            LockFreeQueueNode* node = LockFreeQueue::Dequeue(m_Incoming);
            if (node == nullptr)
                return;
            request = reinterpret_cast<Request*>(node->payload[0]);
            ReturnNode(node);
        }
        // The secondary texture is made from the same bytes: they are read once.
        uint32_t bytes = (request->dataSize + 3) & ~3u;
        if (bytes >= m_RingSize)
            m_RequiredSize = std::max(m_RequiredSize, bytes + 1); // a request as large as the ring could never fit
        // bytes is a multiple of four (1001 becomes 1004), as is each reservation before it, so
        // the offset is one too.
        uint32_t offset = 0;
        if (bytes >= m_RingSize || !m_Ring.Reserve(bytes, &offset))
        {
            m_Stalled = request;
            return;
        }
        // Remembered because Release is given only a size, which has to match what Reserve took,
        // rounding included.
        request->ringBytes = bytes;
        request->data = m_Ring.GetData() + offset;

        ReadSlot& slot = m_Slots[m_WriteIndex];
        slot.free = false;
        slot.request = request;
        slot.command.path = request->path;
        slot.command.buffer = request->data;
        slot.command.size = bytes;
        slot.command.offset = request->offset;
        slot.command.kind = AsyncReadCommand::kRead;
        // The command lives in the slot, not on the stack, because the read may go on after this
        // function returns. The slot is filled in completely before the reader gets it.
        m_Read(slot.command);
        ++m_Issued;
        m_WriteIndex = (m_WriteIndex + 1) % kReadSlotCount;
    }
}

// Runs time slices on the calling thread until the request's completion moves on from
// expectedCount. The request must have been submitted with that count, or the loop does not end. A
// request that has already finished returns at once.
void AsyncUploadManager::Sync(GfxDevice& device, Request* request, uint32_t expectedCount, int32_t bufferSizeMB)
{
    while (request->completion.load() == expectedCount)
    {
        TimeSlice(device, 2, bufferSizeMB);
        if (request->completion.load() != expectedCount)
            return;
        ReadSlot& slot = m_Slots[m_ReadIndex];
        // Waits for the oldest read instead of spinning through slices, as the slots after it
        // cannot be handled first. With another read function in m_Read the loop simply tries
        // again.
        if (!slot.free && SlotStatusOf(slot) == kSlotReading && m_Read == &ReadThroughAsyncReader)
            AsyncReadManager::WaitDone(slot.command);
    }
}

// ---- The loader's service ----
namespace
{
PendingUploadQuery gPendingUploadQuery = nullptr;

class LoaderUploadService : public IAsyncUploadService
{
public:
    void Step() override
    {
        // The frame driver passes the quality level's slice; between frames the
        // loader uses the default 2 ms and 4 MB.
        GfxDevice* device = FindGfxDevice();
        if (device == nullptr)
            return;
        device->AsyncResourceUploadTimeSlice(2, 4);
        // Each upload the loader has been handed is finished here, so that when
        // an object integrates does not depend on how fast the reader thread
        // was: headless runs repeat exactly. An upload handed over while this
        // runs waits for the next step, as an object read meanwhile does.
        std::vector<AsyncUploadRequest> outstanding;
        {
            // Swapped out under the lock so that the waits below run without it and the loading
            // thread can go on requesting uploads.
            std::lock_guard<std::mutex> lock(m_Lock);
            outstanding.swap(m_Outstanding);
        }
        for (const AsyncUploadRequest& request : outstanding)
            device->SyncAsyncResourceUpload(request.request, uint32_t(request.ticket), 4);
    }
    // Loading thread.
    bool RequestUpload(Object& object, AsyncUploadRequest& request) override
    {
        if (!RequestAsyncUploadForObject(&object, request))
            return false;
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Outstanding.push_back(request);
        return true;
    }
    bool IsRequestPending(const AsyncUploadRequest& request) override
    {
        const auto* upload = static_cast<const AsyncUploadManager::Request*>(request.request);
        return upload != nullptr && !IsAsyncUploadDone(upload, uint32_t(request.ticket));
    }

private:
    std::mutex m_Lock;
    std::vector<AsyncUploadRequest> m_Outstanding;
};
} // namespace

void SetPendingUploadQuery(PendingUploadQuery query)
{
    gPendingUploadQuery = query;
}

bool RequestAsyncUploadForObject(Object* object, AsyncUploadRequest& request)
{
    // Cleared first, so a refusal leaves no stale handle behind. The class test below means the
    // query is asked only about textures and classes derived from them.
    request = AsyncUploadRequest{};
    if (object == nullptr || gPendingUploadQuery == nullptr ||
        !Object::IsDerivedFromClassID(object->GetClassIDFromFlags(), ClassID::Texture))
        return false;
    return gPendingUploadQuery(*object, request);
}

void InstallAsyncUploadManagerForLoading()
{
    // Static because the service pointer is handed on and has to stay valid after this returns.
    // Repeated calls install the same object, with its list of outstanding uploads.
    static LoaderUploadService service;
    SetAsyncUploadService(&service);
}
