#pragma once

#include "External/Platform/Semaphore.h"
#include "Runtime/Core/Threads/LockFree.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDeviceThreaded/GfxCommandStream.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

class GfxThreadableDevice;
class ThreadedDisplayList;
struct GpuProgramSource;
struct CreateGpuProgramOutput;
class GpuProgram;

// CPU fences count from 1 and skip 0 when they wrap, so 0 never names a fence.
inline uint32_t NextCPUFence(uint32_t last)
{
    return last + 1 != 0 ? last + 1 : 1;
}

// The render-thread half of the threaded device: it owns the real device, reads
// the client's commands in order and performs them, answers synchronous commands
// through the semaphores below, counts CPU fences and signals presents.
//
// A stream holding an id this worker does not know is corrupt: the payload
// cannot be skipped, so the worker logs once, stops interpreting, reports the
// device lost and from then on only drains the ring and releases every waiter.
class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int32_t maxDepth, StreamRingBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates and registers the real device; threaded, starts the render thread,
    // which takes the device's ownership. Null when the device cannot be made.
    GfxThreadableDevice* Startup(int32_t renderer, bool threaded);
    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    bool IsThreaded() const { return m_Thread != nullptr; }

    // Performs exactly one command of the stream.
    void RunCommand(StreamRingBuffer& stream);
    // The same inside an autorelease pool (the render thread's loop).
    void RunCommandInPool(StreamRingBuffer& stream);
    // Plays a list at once on the calling thread (the client does not
    // serialize, so nothing else runs commands).
    void CallImmediate(ThreadedDisplayList* list);
    int32_t GetListDepth() const { return m_Depth; }

    // Waits of the main thread; they return at once once the stream was corrupt.
    void WaitForSignal();
    void WaitForPresent();
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetCompletedFences() const { return m_CompletedFences.load(std::memory_order_acquire); }
    bool IsDeviceLost() const { return m_Lost.load(std::memory_order_acquire); }
    void GetLastFrameStats(GfxDeviceStats& out);

    // CreateGpuProgram off the render thread: queued, then performed by the
    // ProcessGpuProgramRequests command; the caller waits on the request's semaphore.
    struct GpuProgramRequest
    {
        int32_t programType = 0;
        const GpuProgramSource* source = nullptr;
        CreateGpuProgramOutput* output = nullptr;
        GpuProgram* result = nullptr;
        Semaphore done;
    };
    void QueueGpuProgramRequest(GpuProgramRequest* request);

    // Streams handed back by the stream-return command, oldest first (null when
    // none): another producer switched the worker to them and may reuse them now.
    StreamRingBuffer* TakeReturnedStream();

    // Stops a lost worker's draining loop (the client is going away).
    void StopDraining();

    // The id of the command any worker performed last.
    static uint32_t GetLastCommand();
    // Told the id of every command a worker performed, on the worker's thread
    // (null: nobody); for tallying what a stream held.
    using CommandObserver = void (*)(uint32_t command);
    static void SetCommandObserver(CommandObserver observer);

protected:
    virtual void OnCommandNotHandled(uint32_t lastCommand, uint32_t command);
    // The processors the render thread may run on: any.
    virtual uint32_t GetThreadProcessorMask() { return 0xFFFFFFFFu; }
    // The render thread's priority, on the scale of Thread::SetPriority.
    virtual int32_t GetThreadPriority() { return Thread::kNormalPriority; }

private:
    static void* ThreadEntry(void* self);
    // Bulk data of an upload: in place, by pointer, or through the temporary array
    // (streamed data larger than half the ring while no display list plays).
    const void* ReadBufferData(GfxCommandReader& reader, size_t size, bool byPointer)
    {
        return reader.ReadBulk(size, byPointer, m_Depth > 0, m_Temporary);
    }
    void Run();
    void DrainLostStream();
    void MarkStreamCorrupt(uint32_t command);
    void Reply() { m_ReplySemaphore.Signal(); }
    bool HandleCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleStateCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleResourceCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleFrameCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleDirectCallCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleImmediateCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleComputeTargetCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleDisplayCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleProgramCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleGeometryCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleSkinningCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleSurfaceCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleUploadCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleComputeCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleComputeProgramCommand(uint32_t id, GfxCommandReader& reader);
    bool HandleStreamCommand(uint32_t id, GfxCommandReader& reader);
    void ScheduleGeometryJobs(GfxCommandReader& reader, bool intoDynamicChunk);
    // The real declaration behind a proxy, made on first use.
    VertexDeclaration* RealDeclaration(const VertexDeclaration* declaration);
    void UpdateComputeResources(GfxCommandReader& reader);
    void UpdateComputeConstantBuffers(GfxCommandReader& reader);
    // Upload data streamed or read in place; the temporary array is emptied after.
    void FreeUploadData() { std::vector<uint8_t>().swap(m_Temporary); }
    void WriteBufferRange(GfxCommandReader& reader);
    void ProcessGpuProgramRequests();
    void ReadDynamicChunk(GfxCommandReader& reader);
    void DrawDynamicChunk(GfxCommandReader& reader);
    // The list-call and list-end commands: playback moves into the list's
    // bytes one level deeper, and back.
    // A call from the live stream hands its reference over; one played from a
    // list takes its own.
    void EnterList(ThreadedDisplayList* list, bool referenceGiven);
    bool LeaveList();

    std::vector<uint8_t> m_Temporary;
    Semaphore m_PresentSemaphore;
    Semaphore m_FenceSemaphore;
    Semaphore m_ReplySemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsSnapshot;
    GfxThreadableDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    StreamRingBuffer* m_MainStream;
    int32_t m_MaxDepth;
    int32_t m_Depth = 0;
    // What the worker reads next: the main stream, or a list being played.
    StreamRingBuffer* m_Current;
    // The stream lists return to: the main stream, or one another producer
    // switched the worker to.
    StreamRingBuffer* m_Streaming;
    // Per nesting level: the list played there and the reader over its bytes.
    std::vector<ThreadedDisplayList*> m_ListStack;
    std::vector<StreamRingBuffer> m_ListReaders;
    std::atomic<uint32_t> m_CompletedFences{0};
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_Lost{false};
    // GpuProgramRequest pointers, each in a node of its own (label Thread).
    LockFreeQueue* m_Requests;
    // Tables the worker rebuilds from a command's interleaved fields, kept for reuse.
    std::vector<GeometryJobInstruction> m_Instructions;
    std::vector<uint32_t> m_Words;
    std::vector<uint64_t> m_Counters;
    std::vector<ConstantBufferHandle> m_ConstantBuffers;
    std::vector<struct ThreadedConstantBuffer*> m_ConstantBufferProxies;
    Mutex m_ReturnedMutex;
    std::deque<StreamRingBuffer*> m_ReturnedStreams;
};
