/*
 * Plays the client's command stream on the real device. Startup makes the device and, when
 * threaded, a thread whose loop takes one command id at a time from the current stream; the id
 * goes down a chain of handlers until one claims it, reads its payload and calls the device with
 * the proxies turned into real objects. Display lists are read through one reader per nesting
 * level, stacked above the stream that called them. The main thread waits on three semaphores, for
 * replies, presents and fences, and results are stored before the matching signal. Each handler
 * must consume exactly the bytes its command carries, for nothing else marks where the next
 * command begins; an id nobody claims ends the playing and lets the waiters go.
 */
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include "External/Foundation/NSAutoreleasePool.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/ComputeKernelResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedProxies.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Shared by all workers of the process. It is stored after a command has been handled, so while a
// command runs it still names the one before. Relaxed order is enough because the number only
// serves diagnosis and nothing else is read on the strength of it.
std::atomic<uint32_t> gLastCommand{0};
// Called on the thread that played the command, after the handler has returned. The release store
// and the acquire load pair up, so whatever the installer prepared before setting the observer is
// visible when it is first called.
std::atomic<GfxDeviceWorker::CommandObserver> gCommandObserver{nullptr};

// The consumed part of the ring is handed back at least this often, so the
// writer never waits for room that only unpublished reads hold.
constexpr int32_t kReleaseInterval = 64 * 1024;

// The sum is made in unsigned arithmetic, where running past the top wraps round; the same sum in
// int32_t would be undefined. Run compares two such positions to learn how much it has consumed
// since it last handed room back.
int32_t ReaderPosition(const StreamRingBuffer& stream)
{
    return int32_t(uint32_t(stream.GetReaderWrapBase()) + uint32_t(stream.GetReaderOffset()));
}

struct PresentHeader
{
    uint8_t signal;
    uint8_t hasSurface;
    uint8_t padding[2];
    uint32_t frame;
};
// The header is read as raw bytes, so its size is part of the stream's format: 1 + 1 + 2 + 4 = 8.
// A change on one side alone would shift every byte behind it.
static_assert(sizeof(PresentHeader) == 8);

// The image and result pointers lead into the producer's memory. The handler writes through them
// for the last time before it replies, so a producer that waits for the reply can keep both on its
// stack.
struct ImageReadback
{
    ImageReference* image;
    int32_t left, bottom, width, height, destinationX, destinationY;
    bool* result;
};
} // namespace

// The stack and its readers get their full size here, one slot per level. m_Current points into
// m_ListReaders while a list plays, so that vector must not grow later: a reallocation would leave
// the pointer dangling.
GfxDeviceWorker::GfxDeviceWorker(int32_t maxDepth, StreamRingBuffer* mainStream)
    : m_MainStream(mainStream), m_MaxDepth(maxDepth), m_Current(mainStream), m_Streaming(mainStream),
      m_ListStack(size_t(maxDepth), nullptr), m_ListReaders(size_t(maxDepth)), m_Requests(CreateLockFreeQueue())
{
}

// The thread goes first because its loop uses the device, and the device goes before the request
// queue. Nothing here asks the loop to end: a quit command or StopDraining must have done so
// earlier, or the join waits on.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->Join(false);
        DeleteWithLabel(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        // With the thread gone, the destroying thread takes over as the device's thread before the
        // device is destroyed.
        SetRealGfxDeviceThread();
        // Another device may have been registered since: only this one goes.
        if (FindRealGfxDevice() == m_Device)
            DestroyRealGfxDevice();
        else
            DeleteWithLabel(static_cast<GfxDevice*>(m_Device), kMemGfxDevice);
        m_Device = nullptr;
    }
    DestroyLockFreeQueue(m_Requests);
}

uint32_t GfxDeviceWorker::GetLastCommand()
{
    // Can be asked from any thread, as the value is atomic; it is 0 until a first command has been
    // played.
    return gLastCommand.load(std::memory_order_relaxed);
}

void GfxDeviceWorker::SetCommandObserver(CommandObserver observer)
{
    gCommandObserver.store(observer, std::memory_order_release);
}

// ---- Start-up and the loop ----

GfxThreadableDevice* GfxDeviceWorker::Startup(int32_t renderer, bool threaded)
{
    // The device is made on the calling thread in both modes. Null means nothing was registered
    // and no thread was started, so the worker can simply be destroyed.
    GfxDevice* device = CreateRealGfxDevice(renderer, 0);
    if (device == nullptr)
        return nullptr;
    // The cast below is static and checks nothing: a device of another kind must not get as far as
    // being used as a GfxThreadableDevice.
    ROVED_CHECK(device->IsThreadable(), nullptr, "The renderer's device cannot run behind the threaded client");
    m_Device = static_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(m_Device);
    if (threaded)
    {
        // Without this thread nothing runs the loop, and the caller uses the returned device
        // directly.
        m_Thread = NewWithLabel<Thread>(kMemGfxThread);
        m_Thread->SetName("RovedGfxDeviceWorker");
        m_Thread->SetTempAllocatorSize(262144);
        // Ownership must be given up before the thread starts, since taking it is the first thing
        // ThreadEntry does.
        m_Device->ReleaseThreadOwnership();
        m_Thread->Start(&GfxDeviceWorker::ThreadEntry, this, 0, int32_t(GetThreadProcessorMask()));
        m_Thread->SetPriority(GetThreadPriority());
    }
    // The worker remains the owner and destroys the device in its destructor; the caller's pointer
    // is good only as long as the worker lives.
    return m_Device;
}

void* GfxDeviceWorker::ThreadEntry(void* self)
{
    auto* worker = static_cast<GfxDeviceWorker*>(self);
    // The order matters: the thread owns the device, then is registered as its thread, and only
    // then makes device calls. All of this comes before Run, so the first command already finds a
    // prepared device.
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThread();
    // Made here, the real DynamicVBO is off the main thread: it keeps the
    // numbers and tags of the chunk handles the main thread sends.
    worker->m_Device->GetDynamicVBO();
    worker->m_Device->OnDeviceCreated(true);
    worker->Run();
    return nullptr;
}

void GfxDeviceWorker::Run()
{
    // The stream last seen and the position up to which its room was handed back. Both are kept
    // locally so that a switch made by a command can be noticed on the next turn.
    StreamRingBuffer* streaming = m_Streaming;
    int32_t released = ReaderPosition(*streaming);
    while (!m_Quit.load(std::memory_order_acquire))
    {
        // Tested before each command, so a stream marked corrupt by the command just played is not
        // interpreted any further. From then on only the draining loop runs, and the thread ends
        // when that loop does.
        if (m_Lost.load(std::memory_order_acquire))
        {
            DrainLostStream();
            return;
        }
        // A list's bytes are read in place: the ring waits until it ends.
        if (m_Depth > 0)
        {
            // The current reader belongs to the innermost list. Nothing is published on this path,
            // because the call command's place in the ring is accounted for once the outermost
            // list has ended.
            RunCommandInPool(*m_Current);
            continue;
        }
        // A position in one ring says nothing about another, so after a switch the count starts
        // again from where the new stream stands.
        if (m_Streaming != streaming)
        {
            streaming = m_Streaming;
            released = ReaderPosition(*streaming);
        }
        // Between commands nothing of the ring is in use: hand it back before
        // sleeping for more, and now and then while busy.
        const int32_t position = ReaderPosition(*streaming);
        // The first test asks whether a whole 4-byte id is still at hand: with the offset at 4094
        // and the limit at 4096, 4098 > 4096 and the room is handed back before the read may
        // sleep. Otherwise the writer could be waiting for room while the reader waits for data.
        // The second test serves a busy stream: 70000 bytes consumed since the last time exceed
        // 65536 and are published too.
        if (streaming->GetReaderOffset() + 4 > streaming->GetReaderLimit() || position - released > kReleaseInterval)
        {
            streaming->PublishReads();
            released = position;
        }
        RunCommandInPool(*streaming);
    }
}

// Keeps the ring moving after the stream was lost, so a producer that goes on writing does not
// block on a full ring. The bytes are dropped four at a time and never looked at, which means a
// quit command in them has no effect; the loop ends through the quit flag. It is the main stream
// that is drained, whichever stream or list was being read before.
void GfxDeviceWorker::DrainLostStream()
{
    StreamRingBuffer& stream = *m_MainStream;
    while (!m_Quit.load(std::memory_order_acquire))
    {
        stream.ReserveRead(4);
        stream.PublishReads();
    }
}

// Only raises the flag. The draining loop looks at it between two reads, so a read already in
// progress has to return first.
void GfxDeviceWorker::StopDraining()
{
    m_Quit.store(true, std::memory_order_release);
}

// Each command of the loop runs in an autorelease pool of its own, so the
// platform objects one command makes do not pile up over a frame.
void GfxDeviceWorker::RunCommandInPool(StreamRingBuffer& stream)
{
    // The pool helper takes a plain function and one pointer. A lambda without captures converts
    // to such a function, so the worker and the stream travel through this struct on the stack.
    struct Call
    {
        GfxDeviceWorker* worker;
        StreamRingBuffer* stream;
    } call{this, &stream};
    RunInAutoreleasePool(
        [](void* argument)
        {
            auto* pending = static_cast<Call*>(argument);
            pending->worker->RunCommand(*pending->stream);
        },
        &call);
}

void GfxDeviceWorker::RunCommand(StreamRingBuffer& stream)
{
    // The reader works directly on the given stream, be it the ring or a list's bytes, so the
    // handlers need not know which of the two they are reading.
    GfxCommandReader reader(&stream);
    const uint32_t id = reader.ReadU32();
    // Taken before the dispatch, so that a report can name the command played before the one that
    // failed; that is usually where too many or too few bytes were read.
    const uint32_t last = gLastCommand.load(std::memory_order_relaxed);
    // No whole id was there, so the value read is not a command. It is neither played, recorded
    // nor reported.
    if (reader.HasOverrun())
        return;
    // The subtraction is unsigned, so one comparison covers both ends. If the first id were 100,
    // id 99 would give 4294967295 and fail just as one past the last would. Ids marked unused
    // inside the range are refused as well.
    const bool known = id - kGfxCommandFirst < kGfxCommandCount && !IsUnusedGfxCommand(id);
    if (known && HandleCommand(id, reader))
    {
        gLastCommand.store(id, std::memory_order_relaxed);
        // The pointer is loaded once and kept: testing and calling the atomic separately could
        // test one observer and call another, or null, if it were changed in between.
        if (CommandObserver observer = gCommandObserver.load(std::memory_order_acquire))
            observer(id);
        return;
    }
    // The failed id is recorded as well, so GetLastCommand names the command at which playing
    // stopped.
    gLastCommand.store(id, std::memory_order_relaxed);
    OnCommandNotHandled(last, id);
}

// Reached for ids that no handler knows and for known ones whose handler refused them, such as a
// list end outside any list.
void GfxDeviceWorker::OnCommandNotHandled(uint32_t lastCommand, uint32_t command)
{
    // Large enough for the longest text: 25 and 16 characters of fixed text, two numbers of at
    // most 11 characters, the closing bracket and the terminator make 65.
    char message[96];
    std::snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", int(command),
                  int(lastCommand));
    ErrorString(message);
    MarkStreamCorrupt(command);
}

void GfxDeviceWorker::MarkStreamCorrupt(uint32_t)
{
    // What follows the id cannot be found any more: reading on would take
    // payload bytes for commands. Every waiter of the client is let go.
    m_Lost.store(true, std::memory_order_release);
    // The flag is raised before these signals because a woken waiter may test again, as
    // WaitOnCPUFence does in its loop, and must then find the device lost instead of going back to
    // sleep. Waits begun later test first and do not block.
    m_ReplySemaphore.Signal();
    m_PresentSemaphore.Signal();
    m_FenceSemaphore.Signal();
}

// ---- Display lists ----

void GfxDeviceWorker::EnterList(ThreadedDisplayList* list, bool referenceGiven)
{
    // Each level has one reader: a deeper call has nowhere to go. Its playback
    // is refused whole rather than run with a reader still in use.
    if (m_Depth >= m_MaxDepth)
    {
        // m_Depth counts the open lists, so with a maximum of 2 the levels 0 and 1 are used and a
        // third call is refused. A reference that came with the command has to be dropped here,
        // because LeaveList will not run for this playback.
        ErrorString(Format("Display list nested deeper than %d levels: the call is skipped", m_MaxDepth));
        if (referenceGiven)
            list->Release();
        return;
    }
    // The reference of this playback, dropped at the list's end: a list called
    // from a recorded one is held by each playback, not once per recording.
    if (!referenceGiven)
        list->Retain();
    // The list's level is the depth before it is raised. The reader is set upon the list's own
    // bytes without copying them, so the reference held for this playback is what keeps them in
    // place until LeaveList.
    m_ListStack[size_t(m_Depth)] = list;
    StreamRingBuffer& reader = m_ListReaders[size_t(m_Depth)];
    reader.CreateReadOnly(list->GetBytes(), int32_t(list->GetSize()));
    m_Current = &reader;
    ++m_Depth;
}

bool GfxDeviceWorker::LeaveList()
{
    // A list end outside any list is not a command of a sound stream.
    if (m_Depth == 0)
        return false;
    // Lowered first, so that m_Depth is now the index of the list being left.
    --m_Depth;
    ThreadedDisplayList*& list = m_ListStack[size_t(m_Depth)];
    list->Release();
    list = nullptr;
    // Going from depth 2 to 1 returns to reader 0, which goes on right behind its call command.
    // Going from 1 to 0 returns to m_Streaming rather than to a remembered stream, so a switch
    // made inside the list takes effect now.
    m_Current = m_Depth >= 1 ? &m_ListReaders[size_t(m_Depth - 1)] : m_Streaming;
    return true;
}

// Plays one list to its end on the calling thread before returning, on top of whatever depth is
// open already. If EnterList refuses the list, the depth stays at base and the loop does not run
// at all.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    const int32_t base = m_Depth;
    StreamRingBuffer* const caller = m_Current;
    EnterList(list, false);
    while (m_Depth > base && !IsDeviceLost())
    {
        // Calls inside the list raise the depth further, so m_Current is looked up anew for each
        // command; the loop ends only when the depth is back at the level it started from.
        RunCommand(*m_Current);
        // A list cut short (no end command) must not leave the worker inside it.
        if (m_Current->GetReaderOffset() >= m_Current->GetReaderLimit() && m_Depth > base)
            while (m_Depth > base)
                LeaveList();
    }
    // LeaveList chooses the reader by depth alone, and the caller's reader need not be that one,
    // so it is put back explicitly.
    m_Current = caller;
}

// ---- Waits of the main thread ----

void GfxDeviceWorker::WaitForSignal()
{
    // Takes exactly one reply. Every command that replies needs one wait of its own: a reply left
    // untaken would let the next wait return before its command has run.
    if (!IsDeviceLost())
        m_ReplySemaphore.Wait();
}

void GfxDeviceWorker::WaitForPresent()
{
    // Signalled only by a present whose header asks for it, so this wait must go with such a
    // present.
    if (!IsDeviceLost())
        m_PresentSemaphore.Wait();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The signed difference keeps the order right when the counter wraps: fence 5 with 3 completed
    // gives 2 and waits, fence 3 with 5 completed gives -2 and returns, fence 1 with 4294967295
    // completed gives 2 and waits. The loop is needed because the semaphore is signalled once per
    // fence, so a wake-up may stem from an earlier one.
    while (int32_t(fence - GetCompletedFences()) > 0 && !IsDeviceLost())
        m_FenceSemaphore.Wait();
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    // Copies the snapshot last taken by the synchronizing command and does not wait for the
    // stream, so the counters can lag behind what has been written. The lock keeps the worker from
    // replacing them halfway through the copy.
    MutexLock lock(m_StatsMutex);
    out.CopyCountersFrom(m_StatsSnapshot);
}

void GfxDeviceWorker::QueueGpuProgramRequest(GpuProgramRequest* request)
{
    // The node carries only the request's address, so the request must stay alive until its done
    // signal. Queuing alone does not start the work: the stream must also carry the command that
    // processes the requests.
    auto* node = NewWithLabel<LockFreeQueueNode>(kMemThread);
    node->payload[0] = reinterpret_cast<uintptr_t>(request);
    LockFreeQueue::Enqueue(m_Requests, node);
}

// The worker is the queue's one consumer, so the node handed back can go at once.
void GfxDeviceWorker::ProcessGpuProgramRequests()
{
    // Empties the whole queue, so one command may serve several requests, and a later command that
    // finds nothing left does no harm.
    while (LockFreeQueueNode* node = LockFreeQueue::Dequeue(m_Requests))
    {
        auto* request = reinterpret_cast<GpuProgramRequest*>(node->payload[0]);
        DeleteWithLabel(node, kMemThread);
        request->result = m_Device->CreateGpuProgram(request->programType, *request->source, *request->output);
        // Comes last: the result must be in place when the requester wakes, and from then on the
        // request may be gone, so it is not touched again.
        request->done.Signal();
    }
}

// ---- Dynamic geometry ----

void GfxDeviceWorker::ReadDynamicChunk(GfxCommandReader& reader)
{
    // The counts written, then the main thread's handle: the real DynamicVBO,
    // made on this thread, keeps its number and tag, so later draws find the
    // chunk under it.
    const DynamicChunkDataPayload sent = reader.ReadAlignedValue<DynamicChunkDataPayload>();
    DynamicVBOChunkHandle chunk = sent.chunk;
    // In an invalid state there is no real buffer to fill. The same null later stands for a chunk
    // that could not be had, so both cases take one path through the reads below.
    DynamicVBO* real = m_Device->IsValidState() ? &m_Device->GetDynamicVBO() : nullptr;
    if (real != nullptr && !real->GetChunk(sent.stride, sent.vertexCount, sent.indexCount, sent.topology, &chunk))
        real = nullptr;
    if (real == nullptr)
        chunk.vertices = chunk.indices = nullptr;
    // The bytes are always read, so the stream stays in step with a failed chunk.
    StreamRingBuffer& stream = *reader.GetStream();
    // The sizes follow from the counts in the header: 100 vertices of stride 32 are 3200 bytes,
    // and 300 indices of two bytes each are 600. With no indices there is no second block in the
    // stream, so none may be read.
    stream.ReadStreamingData(chunk.vertices, sent.stride * sent.vertexCount, 4, kGfxStreamChunkSize);
    if (sent.indexCount != 0)
        stream.ReadStreamingData(chunk.indices, sent.indexCount * 2, 4, kGfxStreamChunkSize);
    // Only a chunk that was really obtained is released, and only after both blocks have been
    // copied into it.
    if (real != nullptr)
        real->ReleaseChunk(chunk, sent.vertexCount, sent.indexCount);
}

void GfxDeviceWorker::DrawDynamicChunk(GfxCommandReader& reader)
{
    const DynamicChunkDrawPayload draw = reader.ReadAlignedValue<DynamicChunkDrawPayload>();
    // The ranges are present only when their count is not zero. They are used in place, so the
    // draw must be made before the reader is released.
    const auto* ranges = draw.rangeCount != 0 ? static_cast<const ChunkDrawRange*>(reader.ReadBlock(
                                                    sizeof(ChunkDrawRange) * size_t(draw.rangeCount)))
                                              : nullptr;
    // The payload has been read by now, so skipping the draw in an invalid state leaves the stream
    // in step.
    if (m_Device->IsValidState())
        m_Device->GetDynamicVBO().DrawChunk(draw.chunk, draw.channels, draw.channelMask,
                                            RealDeclaration(draw.declaration), ranges, draw.rangeCount);
    reader.Release();
}

// ---- Handlers ----

bool GfxDeviceWorker::HandleCommand(uint32_t id, GfxCommandReader& reader)
{
    // The first handler to return true ends the chain. A handler that returns false must not have
    // read anything, or the next one would begin in the middle of the payload.
    return HandleStateCommand(id, reader) || HandleResourceCommand(id, reader) || HandleFrameCommand(id, reader) ||
           HandleDirectCallCommand(id, reader);
}

// Operations the client performs on the real device itself: a stream that
// carries them (written by another producer, or kept from an earlier client)
// still plays them rather than losing its place.
bool GfxDeviceWorker::HandleDirectCallCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdAddSetPassCall:
        device.AddSetPassCall();
        return true;
    case kGfxCmdRegisterNativeTexture:
    {
        struct Native
        {
            uint32_t texture;
            uint32_t padding;
            void* native;
            int32_t dimension;
            uint32_t padding2;
        };
        // The padding is spelled out so that the layout does not depend on the compiler: 4 + 4 + 8
        // + 4 + 4 = 24, with the pointer on an 8-byte boundary.
        static_assert(sizeof(Native) == 24);
        const Native n = reader.ReadAlignedValue<Native>();
        device.RegisterNativeTexture(TextureID{n.texture}, n.native, n.dimension);
        return true;
    }
    case kGfxCmdUnregisterNativeTexture:
        device.UnregisterNativeTexture(TextureID{reader.ReadU32()});
        return true;
    case kGfxCmdCopyTextureElement:
    {
        // Eight words in two groups of four, each beginning with a texture. The fourth word of
        // each group, w[3] and w[7], is not passed on but still has to be consumed.
        const auto* w = static_cast<const int32_t*>(reader.ReadBlock(32));
        device.CopyTextureElement(TextureID{uint32_t(w[0])}, w[1], w[2], TextureID{uint32_t(w[4])}, w[5], w[6]);
        reader.Release();
        return true;
    }
    case kGfxCmdCopyTextureRegion:
    {
        // The block is 14 words long and the call uses the first 12; the full 56 bytes are read so
        // that the next id is found.
        const auto* w = static_cast<const int32_t*>(reader.ReadBlock(56));
        device.CopyTextureRegion(TextureID{uint32_t(w[0])}, w[1], w[2], w[3], w[4], w[5], w[6],
                                 TextureID{uint32_t(w[7])}, w[8], w[9], w[10], w[11]);
        reader.Release();
        return true;
    }
    case kGfxCmdHandleInvalidState:
    {
        // The answer goes straight into the memory of the thread that waits for it, so the reply
        // must follow the store.
        auto* result = reader.ReadPointer<uint8_t>();
        *result = device.HandleInvalidState() ? 1 : 0;
        Reply();
        return true;
    }
    case kGfxCmdSetActiveContext:
        // Nothing is returned here; the reply only tells the producer that the context change has
        // been made.
        device.SetActiveContext(reader.ReadPointer<void>());
        Reply();
        return true;
    default:
        // Everything not claimed so far goes on to the more specialised handlers, and if none of
        // them takes it, false travels back to RunCommand.
        return HandleImmediateCommand(id, reader) || HandleComputeTargetCommand(id, reader) ||
               HandleDisplayCommand(id, reader) || HandleProgramCommand(id, reader) ||
               HandleGeometryCommand(id, reader) || HandleSkinningCommand(id, reader) ||
               HandleSurfaceCommand(id, reader) || HandleUploadCommand(id, reader) ||
               HandleComputeCommand(id, reader) || HandleComputeProgramCommand(id, reader) ||
               HandleStreamCommand(id, reader);
    }
}

bool GfxDeviceWorker::HandleProgramCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    struct Named
    {
        void* object;
        int32_t length;
        int32_t padding;
    };
    switch (id)
    {
    case kGfxCmdSetShaderPropertiesShared:
    {
        // The producer added a reference for this command.
        auto* sheet = reader.ReadPointer<ShaderPropertySheet>();
        // The device sees the sheet before the command's reference is dropped; the other way
        // round, this could have been the last reference and the sheet would be gone.
        device.SetShaderPropertiesShared(sheet);
        sheet->Release(kMemShader);
        return true;
    }
    case kGfxCmdDestroySubProgram:
        device.DestroySubProgram(reader.ReadPointer<Shading::SubProgram>());
        return true;
    case kGfxCmdDestroyGpuProgramParameters:
        device.DestroyGpuProgramParameters(reader.ReadPointer<GpuProgramParameters>());
        return true;
    case kGfxCmdUpdateConstantBuffer:
    {
        struct Update
        {
            int32_t id;
            int32_t padding;
            uint64_t size;
            uint32_t hasData;
            uint32_t padding2;
        };
        static_assert(sizeof(Update) == 24);
        const Update u = reader.ReadAlignedValue<Update>();
        // Only the low byte of the flag counts, so 0x100 still means no data. Without data there
        // is no block in the stream, and the device gets null together with the size.
        const void* data = (u.hasData & 0xFF) != 0 ? reader.ReadBlock(size_t(u.size)) : nullptr;
        device.UpdateConstantBuffer(u.id, size_t(u.size), data);
        reader.Release();
        return true;
    }
    case kGfxCmdSetGpuProgramName:
    case kGfxCmdSetBufferName:
    {
        const Named named = reader.ReadAlignedValue<Named>();
        const auto* text = static_cast<const char*>(reader.ReadBlock(size_t(std::max(named.length, 0))));
        // The text is used in place, so it must end with its own zero inside the block: length 4
        // with "abc" and a zero is accepted, length 3 without the zero gives an empty name. A
        // negative length reads no bytes and gives an empty name too.
        const char* name = named.length > 0 && text[named.length - 1] == '\0' ? text : "";
        if (id == kGfxCmdSetGpuProgramName)
            device.SetGpuProgramName(static_cast<GpuProgram*>(named.object), name);
        else if (named.object != nullptr)
            device.SetBufferName(static_cast<ThreadedBuffer*>(named.object)->real, name);
        return true;
    }
    case kGfxCmdReleaseSharedMeshData:
    case kGfxCmdReleaseSharedTextureData:
    case kGfxCmdReleaseAsyncCommandHeader:
    {
        // Data the producer kept alive until the commands before this one ran.
        auto* shared = reader.ReadPointer<ThreadSharedObject>();
        if (shared != nullptr)
            shared->Release(id == kGfxCmdReleaseSharedMeshData      ? kMemVertexData
                            : id == kGfxCmdReleaseSharedTextureData ? kMemTexture
                                                                    : kMemTempJobAlloc);
        return true;
    }
    default:
        return false;
    }
}

bool GfxDeviceWorker::HandleImmediateCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdImmediateVertex:
    case kGfxCmdImmediateNormal:
    case kGfxCmdImmediateTexCoordAll:
    {
        // These three commands share one payload of three floats. The pointer leads into the
        // stream, so the device call comes before the release.
        const auto* v = static_cast<const float*>(reader.ReadBlock(12));
        if (id == kGfxCmdImmediateVertex)
            device.ImmediateVertex(v[0], v[1], v[2]);
        else if (id == kGfxCmdImmediateNormal)
            device.ImmediateNormal(v[0], v[1], v[2]);
        else
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
        reader.Release();
        return true;
    }
    case kGfxCmdImmediateColor:
    {
        const auto* c = static_cast<const float*>(reader.ReadBlock(16));
        device.ImmediateColor(c[0], c[1], c[2], c[3]);
        reader.Release();
        return true;
    }
    case kGfxCmdImmediateTexCoord:
    {
        const int32_t unit = reader.ReadI32();
        const auto* v = static_cast<const float*>(reader.ReadBlock(12));
        device.ImmediateTexCoord(unit, v[0], v[1], v[2]);
        reader.Release();
        return true;
    }
    case kGfxCmdImmediateBegin:
    {
        // The channels are taken from the stream as raw bytes, so their size is part of the
        // command's format.
        static_assert(sizeof(ChannelAssigns) == 36);
        const int32_t primitive = reader.ReadI32();
        // The channels follow only when this word is not zero; reading them regardless would
        // swallow the next command. The device gets null in their place.
        const bool hasChannels = reader.ReadU32() != 0;
        const auto* channels = hasChannels ? &reader.ReadValue<ChannelAssigns>() : nullptr;
        device.ImmediateBegin(primitive, channels);
        return true;
    }
    case kGfxCmdImmediateEnd:
        device.ImmediateEnd();
        reader.Release();
        return true;
    default:
        return false;
    }
}

bool GfxDeviceWorker::HandleComputeTargetCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdSetComputeBufferCounterValue:
    {
        const ComputeBufferID buffer = reader.ReadU32();
        device.SetComputeBufferCounterValue(buffer, reader.ReadU32());
        return true;
    }
    case kGfxCmdCopyComputeBufferCount:
    {
        // Each value but the last is read into a variable of its own, because C++ does not fix the
        // order in which arguments are evaluated: two reads inside one call could come out
        // swapped. The other handlers follow the same rule.
        const ComputeBufferID source = reader.ReadU32();
        const ComputeBufferID destination = reader.ReadU32();
        device.CopyComputeBufferCount(source, destination, reader.ReadU32());
        return true;
    }
    case kGfxCmdSetRandomWriteTargetTexture:
    {
        const int32_t index = reader.ReadI32();
        device.SetRandomWriteTargetTexture(index, TextureID{reader.ReadU32()});
        return true;
    }
    case kGfxCmdSetRandomWriteTargetBuffer:
    {
        const int32_t index = reader.ReadI32();
        device.SetRandomWriteTargetBuffer(index, reader.ReadU32());
        return true;
    }
    case kGfxCmdClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return true;
    case kGfxCmdDrawNullGeometryIndirect:
    {
        const int32_t topology = reader.ReadI32();
        const ComputeBufferID buffer = reader.ReadU32();
        device.DrawNullGeometryIndirect(topology, buffer, reader.ReadU32());
        return true;
    }
    default:
        return false;
    }
}

bool GfxDeviceWorker::HandleDisplayCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdIssuePluginEvent:
        device.IssuePluginEvent(reader.ReadI32());
        return true;
    case kGfxCmdIssuePluginEventWithCallback:
    {
        // The function's address travels as a plain pointer and gets its type back here. The event
        // number behind it is read in the call itself, as the only read there.
        auto* function = reinterpret_cast<void (*)(int32_t)>(reader.ReadPointer<void>());
        device.IssuePluginEventWithCallback(function, reader.ReadI32());
        return true;
    }
    case kGfxCmdSetStereoTarget:
        device.SetStereoTarget(reader.ReadI32());
        return true;
    case kGfxCmdSetVRDeviceState:
    {
        const int32_t event = reader.ReadI32();
        device.SetVRDeviceState(event, reader.ReadI32());
        return true;
    }
    case kGfxCmdSetActiveDisplay:
        // The answer has no one to go to.
        device.SetActiveDisplay(reader.ReadI32());
        return true;
    case kGfxCmdAsyncResourceUploadTimeSlice:
    {
        const int32_t timeSlice = reader.ReadI32();
        device.AsyncResourceUploadTimeSlice(timeSlice, reader.ReadI32());
        return true;
    }
    default:
        return false;
    }
}

// ---- Geometry jobs, dynamic batching and GPU skinning ----

VertexDeclaration* GfxDeviceWorker::RealDeclaration(const VertexDeclaration* declaration)
{
    // The real declaration is made the first time a command needs it and then kept in the proxy,
    // so later draws with the same layout skip the lookup. The const is cast away for that one
    // field. Null stays null.
    if (declaration == nullptr)
        return nullptr;
    auto* proxy = const_cast<ThreadedVertexDeclaration*>(static_cast<const ThreadedVertexDeclaration*>(declaration));
    if (proxy->real == nullptr)
        proxy->real = m_Device->GetVertexDeclaration(proxy->layout);
    return proxy->real;
}

void GfxDeviceWorker::ScheduleGeometryJobs(GfxCommandReader& reader, bool intoDynamicChunk)
{
    auto* function = reinterpret_cast<GeometryJobFunc>(reader.ReadPointer<void>());
    const uint32_t count = reader.ReadU32();
    // The instructions hold pointers, so they are read as an aligned block; what comes behind them
    // depends on the command.
    const auto* sent = static_cast<const GeometryJobInstruction*>(
        reader.ReadAlignedBlock(sizeof(GeometryJobInstruction) * size_t(count)));
    // A list plays its bytes again: the real buffers go into a copy.
    m_Instructions.assign(sent, sent + count);
    if (!intoDynamicChunk)
    {
        // The instructions name the producer's proxies, which the device does not know, so both
        // buffers are exchanged before the jobs are scheduled.
        for (GeometryJobInstruction& job : m_Instructions)
        {
            job.vertexBuffer = RealBuffer(job.vertexBuffer);
            job.indexBuffer = RealBuffer(job.indexBuffer);
        }
        m_Device->ScheduleGeometryJobs(function, m_Instructions.data(), int32_t(count));
    }
    else
    {
        // Only the variant for dynamic chunks has a topology and a chunk handle behind the
        // instructions. Its instructions go on unchanged, since the chunk says where the output
        // belongs.
        const int32_t topology = reader.ReadI32();
        // The producer's handle names the chunk its later draw uses: the real
        // DynamicVBO keeps it.
        DynamicVBOChunkHandle chunk = reader.ReadAlignedValue<DynamicVBOChunkHandle>();
        // The handle is a local copy, so anything the device writes into it stays here and does
        // not reach the producer.
        m_Device->ScheduleDynamicVBOGeometryJobs(function, m_Instructions.data(), int32_t(count), topology, &chunk);
    }
    reader.Release();
}

bool GfxDeviceWorker::HandleGeometryCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdEndAllGeometryJobs:
        device.EndAllGeometryJobs();
        reader.Release();
        return true;
    // The low 24 bits of the handle are kept: 0x05000012 ends slot 0x12.
    case kGfxCmdEndGeometryJob:
        // The producer keeps the handles; the slot is what the device's table knows.
        device.EndGeometryJobImpl(reader.ReadU32() & 0xFFFFFF);
        return true;
    case kGfxCmdScheduleGeometryJobs:
    case kGfxCmdScheduleDynamicVBOGeometryJobs:
        ScheduleGeometryJobs(reader, id == kGfxCmdScheduleDynamicVBOGeometryJobs);
        return true;
    case kGfxCmdBeginDynamicBatching:
    {
        // Used by reference, without a copy, which is fine as nothing more is read from the stream
        // before the device call.
        const auto& batch = reader.ReadAlignedValue<BeginDynamicBatchingPayload>();
        device.BeginDynamicBatching(batch.channels, batch.channelMask, batch.stride, RealDeclaration(batch.declaration),
                                    size_t(batch.maxVertices), size_t(batch.maxIndices), batch.topology);
        return true;
    }
    case kGfxCmdDynamicBatchMesh:
    {
        const auto& mesh = reader.ReadAlignedValue<DynamicBatchMeshPayload>();
        // The index count reaches from the start of the array to the end of the range used: first
        // index 30 with 12 indices gives 42, not 12, because the first index is passed separately.
        const IndexBufferData indices{mesh.indices, mesh.firstIndex + mesh.indexCount};
        device.DynamicBatchMesh(mesh.matrix, mesh.vertices, mesh.firstVertex, mesh.vertexCount, indices,
                                mesh.firstIndex, mesh.indexCount);
        reader.Release();
        return true;
    }
    case kGfxCmdEndDynamicBatching:
        device.EndDynamicBatching(reader.ReadU32());
        reader.Release();
        return true;
    default:
        return false;
    }
}

bool GfxDeviceWorker::HandleSkinningCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdCreateGPUSkinningPoseBuffer:
    {
        auto* proxy = reader.ReadPointer<ThreadedGPUSkinPoseBuffer>();
        // The producer holds the proxy from the moment it writes this command. The real buffer
        // appears only here, and commands that use it come later in the stream, so they find it
        // set.
        proxy->real = device.CreateGPUSkinningPoseBuffer();
        reader.Release();
        return true;
    }
    case kGfxCmdDeleteGPUSkinningPoseBuffer:
    {
        auto* proxy = reader.ReadPointer<ThreadedGPUSkinPoseBuffer>();
        if (proxy->real != nullptr)
            device.DeleteGPUSkinningPoseBuffer(proxy->real);
        // The proxy is freed here and not by the producer, because commands written before this
        // one still read it. A proxy whose real buffer was never made is freed all the same.
        DeleteWithLabel(proxy, kMemGfxThread);
        reader.Release();
        return true;
    }
    case kGfxCmdUpdateSkinPoseBuffer:
    {
        auto* proxy = reader.ReadPointer<ThreadedGPUSkinPoseBuffer>();
        const int32_t bones = reader.ReadI32();
        // A bone is one 4x4 float matrix of 64 bytes, so 24 bones are 1536 bytes. A negative count
        // is read as no data.
        const void* poses = ReadBufferData(reader, size_t(std::max(bones, 0)) * 64, false);
        device.UpdateSkinPoseBuffer(proxy->real, static_cast<const Matrix4x4f*>(poses), bones);
        reader.Release();
        return true;
    }
    case kGfxCmdSkinOnGPU:
    {
        // The payload names proxies throughout; each is exchanged for its real buffer in the call.
        // Of the last flag only the low byte counts.
        const auto& skin = reader.ReadAlignedValue<SkinOnGPUPayload>();
        device.SkinOnGPU(VertexStreamSource{RealBuffer(skin.source.buffer), skin.source.stride},
                         RealBuffer(skin.sourceBuffer), RealPoses(skin.poses), RealBuffer(skin.destination),
                         skin.vertexCount, skin.bonesPerVertex, skin.channelMask, (skin.lastThisFrame & 0xFF) != 0);
        reader.Release();
        return true;
    }
    default:
        return false;
    }
}

// ---- Surfaces and texture uploads ----

bool GfxDeviceWorker::HandleSurfaceCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdAliasSurfaceTexture:
    {
        RenderSurfaceBase* surface = RealSurface(reader.ReadPointer<RenderSurfaceBase>());
        device.AliasSurfaceTexture(surface, TextureID{reader.ReadU32()});
        return true;
    }
    case kGfxCmdResolveDepthIntoTexture:
    {
        RenderSurfaceBase* color = RealSurface(reader.ReadPointer<RenderSurfaceBase>());
        device.ResolveDepthIntoTexture(color, RealSurface(reader.ReadPointer<RenderSurfaceBase>()));
        reader.Release();
        return true;
    }
    case kGfxCmdSetRenderSurfaceFlags:
    {
        RenderSurfaceBase* surface = RealSurface(reader.ReadPointer<RenderSurfaceBase>());
        const uint32_t flags = reader.ReadU32();
        device.SetRenderSurfaceFlags(surface, flags, reader.ReadU32());
        reader.Release();
        return true;
    }
    case kGfxCmdGrabIntoRenderTexture:
    {
        const auto& grab = reader.ReadAlignedValue<GrabPayload>();
        device.GrabIntoRenderTexture(RealSurface(grab.color), RealSurface(grab.depth), grab.x, grab.y, grab.width,
                                     grab.height);
        reader.Release();
        return true;
    }
    case kGfxCmdAliasRenderSurfacePlatform:
    {
        RenderSurfaceBase* destination = RealSurface(reader.ReadPointer<RenderSurfaceBase>());
        device.AliasRenderSurfacePlatform(destination, RealSurface(reader.ReadPointer<RenderSurfaceBase>()));
        return true;
    }
    case kGfxCmdSetRenderSurfaceName:
    {
        const NamedObjectHeader named = reader.ReadAlignedValue<NamedObjectHeader>();
        // Same rule as for the other names: a text that does not end with its own zero inside the
        // block is replaced by an empty one.
        const auto* text = static_cast<const char*>(reader.ReadBlock(size_t(std::max(named.length, 0))));
        const char* name = named.length > 0 && text[named.length - 1] == '\0' ? text : "";
        device.SetRenderSurfaceName(RealSurface(static_cast<RenderSurfaceBase*>(named.object)), name);
        return true;
    }
    case kGfxCmdSetBackBufferColorDepthSurface:
    {
        RenderSurfaceBase* color = RealSurface(reader.ReadPointer<RenderSurfaceBase>());
        device.SetBackBufferColorDepthSurface(color, RealSurface(reader.ReadPointer<RenderSurfaceBase>()));
        reader.Release();
        return true;
    }
    default:
        return false;
    }
}

bool GfxDeviceWorker::HandleUploadCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdUploadTextureCube:
    {
        // Copied out of the stream, because the fields are still needed after ReadBufferData has
        // read further.
        const UploadTextureCubePayload u = reader.ReadValue<UploadTextureCubePayload>();
        // Bit 0 of the flags tells the reading side in which of its two ways the bytes were sent,
        // so producer and worker must agree on it. The flags then go to the device unchanged.
        const void* data = ReadBufferData(reader, u.size, (u.uploadFlags & 1) != 0);
        device.UploadTextureCube(u.texture, data, u.size, u.faceDataSize, u.edgeSize, u.format, u.mipCount,
                                 u.uploadFlags, u.colorSpace);
        break;
    }
    case kGfxCmdUploadTexture3D:
    {
        const UploadTexture3DPayload u = reader.ReadValue<UploadTexture3DPayload>();
        const void* data = ReadBufferData(reader, u.size, (u.uploadFlags & 1) != 0);
        device.UploadTexture3D(u.texture, data, u.size, u.width, u.height, u.depth, u.format, u.mipCount,
                               u.uploadFlags);
        break;
    }
    case kGfxCmdUploadTexture2DArray:
    {
        const UploadTexture2DArrayPayload u = reader.ReadAlignedValue<UploadTexture2DArrayPayload>();
        // The stream holds all slices in one piece, while the device is told the size of one: 6
        // slices of 4096 bytes are read as 24576. A negative depth counts as no slices.
        const size_t size = size_t(u.sliceSize) * size_t(std::max(u.depth, 0));
        const void* data = ReadBufferData(reader, size, (u.uploadFlags & 1) != 0);
        device.UploadTexture2DArray(u.texture, data, size_t(u.sliceSize), u.width, u.height, u.depth, u.format,
                                    u.mipCount, u.uploadFlags, u.colorSpace);
        break;
    }
    case kGfxCmdCreateSparseTexture:
    {
        // The result is stored through the producer's pointer before the reply. This command
        // carries no pixel data, so it returns here and skips the shared ending below.
        const CreateSparseTexturePayload u = reader.ReadAlignedValue<CreateSparseTexturePayload>();
        *u.result = device.CreateSparseTexture(u.texture, u.width, u.height, u.format, u.mipCount);
        reader.Release();
        Reply();
        return true;
    }
    case kGfxCmdUploadSparseTextureTile:
    {
        const SparseTileHeader u = reader.ReadValue<SparseTileHeader>();
        // A tile of size zero has no data in the stream and is passed on as null.
        const void* data = u.size > 0 ? ReadBufferData(reader, u.size, false) : nullptr;
        device.UploadSparseTextureTile(u.texture, u.tileX, u.tileY, u.mip, data, u.size, u.rowPitch);
        break;
    }
    default:
        return false;
    }
    // The shared ending of the uploads above. It has to come after the device call, which still
    // reads the data.
    FreeUploadData();
    reader.Release();
    return true;
}

// ---- Compute ----

bool GfxDeviceWorker::HandleComputeCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdSetComputeBufferData:
    {
        const ComputeBufferID buffer = reader.ReadU32();
        const uint64_t size = reader.ReadA64();
        reader.ReadStreamed(m_Temporary);
        // The smaller of the announced size and the bytes that arrived is used: 256 announced and
        // 128 received passes 128, so the device is not told to read past the buffer.
        device.SetComputeBufferData(buffer, m_Temporary.data(), size_t(std::min<uint64_t>(size, m_Temporary.size())));
        reader.Release();
        return true;
    }
    case kGfxCmdGetComputeBufferData:
    {
        const ComputeBufferID buffer = reader.ReadU32();
        const uint64_t size = reader.ReadA64();
        // The device writes straight into the producer's memory, so the producer has to wait for
        // the reply before using or freeing it.
        device.GetComputeBufferData(buffer, reader.ReadPointer<void>(), size_t(size));
        reader.Release();
        Reply();
        return true;
    }
    case kGfxCmdCreateComputeBuffer:
    {
        const ComputeBufferID buffer = reader.ReadU32();
        const uint64_t count = reader.ReadA64();
        const uint64_t stride = reader.ReadA64();
        device.CreateComputeBuffer(buffer, size_t(count), size_t(stride), reader.ReadU32());
        return true;
    }
    case kGfxCmdDestroyComputeBuffer:
        device.DestroyComputeBuffer(reader.ReadU32());
        return true;
    case kGfxCmdUpdateComputeResources:
        UpdateComputeResources(reader);
        return true;
    case kGfxCmdCreateComputeConstantBuffers:
    case kGfxCmdDestroyComputeConstantBuffers:
    {
        const uint32_t count = reader.ReadU32();
        m_Words.clear();
        m_ConstantBuffers.clear();
        m_ConstantBufferProxies.clear();
        for (uint32_t i = 0; i < count; ++i)
        {
            // A null proxy still takes its place in all three lists, with size 0 and an empty
            // handle, so that index i means the same buffer everywhere.
            auto* proxy = reader.ReadPointer<ThreadedConstantBuffer>();
            m_ConstantBufferProxies.push_back(proxy);
            m_Words.push_back(proxy != nullptr ? proxy->size : 0);
            m_ConstantBuffers.push_back(proxy != nullptr ? proxy->real : ConstantBufferHandle{});
        }
        if (id == kGfxCmdCreateComputeConstantBuffers)
        {
            device.CreateComputeConstantBuffers(int32_t(count), m_Words.data(), m_ConstantBuffers.data());
            // The handles made by the device are carried back into the proxies; commands later in
            // the stream find them there.
            for (uint32_t i = 0; i < count; ++i)
                if (m_ConstantBufferProxies[i] != nullptr)
                    m_ConstantBufferProxies[i]->real = m_ConstantBuffers[i];
        }
        else
        {
            // The handles go first: the device only sees the real buffers.
            for (ThreadedConstantBuffer* proxy : m_ConstantBufferProxies)
                if (proxy != nullptr)
                    DeleteWithLabel(proxy, kMemGfxThread);
            device.DestroyComputeConstantBuffers(int32_t(count), m_ConstantBuffers.data());
        }
        reader.Release();
        return true;
    }
    case kGfxCmdUpdateComputeConstantBuffers:
        UpdateComputeConstantBuffers(reader);
        return true;
    default:
        return false;
    }
}

void GfxDeviceWorker::UpdateComputeConstantBuffers(GfxCommandReader& reader)
{
    const uint32_t count = reader.ReadU32();
    const uint32_t dirtyMask = reader.ReadU32();
    // Three tables of count words each: bind points, sizes, offsets.
    m_ConstantBuffers.clear();
    // Entries come one by one and are stored column by column: with 2 buffers, words 0 and 1 are
    // bind points, 2 and 3 sizes, 4 and 5 offsets, so entry 1 fills words 1, 3 and 5.
    m_Words.assign(size_t(count) * 3, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* proxy = reader.ReadPointer<ThreadedConstantBuffer>();
        m_ConstantBuffers.push_back(proxy != nullptr ? proxy->real : ConstantBufferHandle{});
        m_Words[i] = reader.ReadU32();
        m_Words[count + i] = reader.ReadU32();
        m_Words[2 * count + i] = reader.ReadU32();
    }
    const uint64_t size = reader.ReadA64();
    reader.ReadStreamed(m_Temporary);
    // The columns are found again by the same arithmetic: sizes begin at count, offsets at twice
    // the count, bind points at 0. The data size is limited to what really arrived.
    m_Device->UpdateComputeConstantBuffers(int32_t(count), m_ConstantBuffers.data(), dirtyMask,
                                           size_t(std::min<uint64_t>(size, m_Temporary.size())), m_Temporary.data(),
                                           m_Words.data() + count, m_Words.data() + 2 * count,
                                           reinterpret_cast<const int32_t*>(m_Words.data()));
    reader.Release();
}

// The kernel's tables come entry by entry (64-bit counters unaligned); the
// device takes one array per field.
void GfxDeviceWorker::UpdateComputeResources(GfxCommandReader& reader)
{
    m_Words.clear();
    m_Counters.clear();
    // Reads one table row by row and stores it by field. With 2 rows of 3 fields, field 2 of row 1
    // lands at first + 2 * 2 + 1 = first + 5. It returns an index rather than a pointer, because
    // the next table's resize may move m_Words.
    auto readColumns = [&](uint32_t rows, uint32_t fields, bool counter)
    {
        const size_t first = m_Words.size();
        m_Words.resize(first + size_t(rows) * fields);
        for (uint32_t row = 0; row < rows; ++row)
        {
            for (uint32_t field = 0; field < fields; ++field)
                m_Words[first + size_t(field) * rows + row] = reader.ReadU32();
            if (counter)
            {
                uint64_t value;
                // The counter may start at any address in the stream, so it is copied bytewise;
                // reading it through a 64-bit pointer would need alignment.
                std::memcpy(&value, reader.ReadBlock(8), 8);
                m_Counters.push_back(value);
            }
        }
        return first;
    };
    const uint32_t textures = reader.ReadU32();
    const size_t textureColumns = readColumns(textures, 3, false);
    // The sampler table repeats what the texture table's sampler words say.
    readColumns(reader.ReadU32(), 1, false);
    const uint32_t buffers = reader.ReadU32();
    const size_t bufferColumns = readColumns(buffers, 2, true);
    const uint32_t targets = reader.ReadU32();
    const size_t targetColumns = readColumns(targets, 4, true);

    // Taken only now that the last table has been read: before that, a resize could still have
    // moved the words.
    const uint32_t* words = m_Words.data();
    auto column = [words](size_t first, uint32_t rows, uint32_t field) { return words + first + size_t(field) * rows; };
    ComputeKernelResources resources;
    resources.textureCount = int32_t(textures);
    resources.textures = reinterpret_cast<const TextureID*>(column(textureColumns, textures, 0));
    resources.textureUnits = reinterpret_cast<const int32_t*>(column(textureColumns, textures, 1));
    resources.samplerKinds = reinterpret_cast<const int32_t*>(column(textureColumns, textures, 2));
    resources.bufferCount = int32_t(buffers);
    resources.buffers = column(bufferColumns, buffers, 0);
    resources.bufferBindings = reinterpret_cast<const int32_t*>(column(bufferColumns, buffers, 1));
    resources.bufferCounters = m_Counters.data();
    resources.writeTargetCount = int32_t(targets);
    resources.writeTextures = reinterpret_cast<const TextureID*>(column(targetColumns, targets, 0));
    resources.writeBuffers = column(targetColumns, targets, 1);
    resources.writeBindings = reinterpret_cast<const int32_t*>(column(targetColumns, targets, 2));
    // Both tables put their counters into one list, the buffers' first. With 3 buffers, the
    // counters of the write targets begin at index 3.
    resources.writeCounters = m_Counters.data() + buffers;
    // All the arrays point into members that the next compute command clears and fills again, so
    // they hold for the duration of this call only.
    m_Device->UpdateComputeResources(resources);
    reader.Release();
}

bool GfxDeviceWorker::HandleComputeProgramCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    // A null handle of the producer names no program.
    ComputeProgramHandle none;
    auto program = [&none](ThreadedComputeProgram* proxy) -> ComputeProgramHandle&
    {
        none = ComputeProgramHandle{};
        return proxy != nullptr ? proxy->real : none;
    };
    switch (id)
    {
    case kGfxCmdCreateComputeProgram:
    {
        auto* proxy = reader.ReadPointer<ThreadedComputeProgram>();
        const uint64_t size = reader.ReadA64();
        reader.ReadStreamed(m_Temporary);
        const ComputeProgramHandle created =
            device.CreateComputeProgram(m_Temporary.data(), size_t(std::min<uint64_t>(size, m_Temporary.size())));
        // A program sent without a proxy is still created and its bytes are consumed; only the
        // handle has no place to be kept.
        if (proxy != nullptr)
            proxy->real = created;
        reader.Release();
        return true;
    }
    case kGfxCmdDestroyComputeProgram:
    {
        auto* proxy = reader.ReadPointer<ThreadedComputeProgram>();
        // The device works on the handle inside the proxy, so the proxy is freed only afterwards.
        device.DestroyComputeProgram(program(proxy));
        if (proxy != nullptr)
            DeleteWithLabel(proxy, kMemGfxThread);
        return true;
    }
    case kGfxCmdCreateComputeConstantBuffersFor:
    {
        // The payload carries layouts and resources for the device to work with; the reply tells
        // the producer that the call is over.
        const auto& resolve = reader.ReadAlignedValue<ResolveComputeResourcesPayload>();
        device.CreateComputeConstantBuffersFor(program(static_cast<ThreadedComputeProgram*>(resolve.program)),
                                              resolve.kernel, resolve.layouts, resolve.resources,
                                              (resolve.preResolved & 0xFF) != 0);
        reader.Release();
        Reply();
        return true;
    }
    case kGfxCmdSetComputeProgram:
        device.SetComputeProgram(program(reader.ReadPointer<ThreadedComputeProgram>()));
        return true;
    case kGfxCmdDispatchComputeProgram:
    {
        // The reference leads into the proxy or to the local empty handle, not into the stream, so
        // the reads that follow do not disturb it.
        ComputeProgramHandle& handle = program(reader.ReadPointer<ThreadedComputeProgram>());
        const uint32_t x = reader.ReadU32();
        const uint32_t y = reader.ReadU32();
        device.DispatchComputeProgram(handle, x, y, reader.ReadU32());
        return true;
    }
    case kGfxCmdDispatchComputeProgramIndirect:
    {
        ComputeProgramHandle& handle = program(reader.ReadPointer<ThreadedComputeProgram>());
        const ComputeBufferID buffer = reader.ReadU32();
        device.DispatchComputeProgramIndirect(handle, buffer, reader.ReadU32());
        return true;
    }
    default:
        return false;
    }
}

// ---- Other streams ----

bool GfxDeviceWorker::HandleStreamCommand(uint32_t id, GfxCommandReader& reader)
{
    switch (id)
    {
    case kGfxCmdSwitchStream:
    {
        // The commands that follow come from the given stream; inside a list the
        // switch takes effect when the list has ended.
        if (auto* stream = reader.ReadPointer<StreamRingBuffer>())
        {
            // The reader still refers to the old stream and finishes with it before the worker
            // turns to the new one. A null stream changes nothing.
            reader.Release();
            m_Streaming = stream;
            if (m_Depth == 0)
                m_Current = stream;
        }
        return true;
    }
    case kGfxCmdReturnStream:
    {
        auto* stream = reader.ReadPointer<StreamRingBuffer>();
        reader.Release();
        if (stream != nullptr)
        {
            // Everything read so far is handed back before the stream is put in the queue, so
            // whoever takes it from there finds its room free. The lock is needed since
            // TakeReturnedStream may be called from another thread.
            stream->PublishReads();
            MutexLock lock(m_ReturnedMutex);
            m_ReturnedStreams.push_back(stream);
        }
        // Done even if no stream was named. Within a list only m_Streaming changes, and LeaveList
        // picks it up when the outermost list ends.
        m_Streaming = m_MainStream;
        if (m_Depth == 0)
            m_Current = m_MainStream;
        return true;
    }
    case kGfxCmdSyncAsyncResourceUpload:
    {
        const uint32_t expected = reader.ReadU32();
        const SyncAsyncUploadRequest request = reader.ReadAlignedValue<SyncAsyncUploadRequest>();
        m_Device->SyncAsyncResourceUpload(request.request, expected, reader.ReadI32());
        reader.Release();
        Reply();
        return true;
    }
    default:
        return false;
    }
}

StreamRingBuffer* GfxDeviceWorker::TakeReturnedStream()
{
    // Streams come back in the order in which they were returned; null means none is waiting, and
    // the call does not block for one.
    MutexLock lock(m_ReturnedMutex);
    if (m_ReturnedStreams.empty())
        return nullptr;
    StreamRingBuffer* stream = m_ReturnedStreams.front();
    m_ReturnedStreams.pop_front();
    return stream;
}

bool GfxDeviceWorker::HandleStateCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdInvalidateState:
        device.InvalidateState();
        return true;
    case kGfxCmdSetDeviceDescriptionValue:
        device.SetDeviceDescriptionValue(reader.ReadI32());
        return true;
    case kGfxCmdClear:
    {
        const uint32_t flags = reader.ReadU32();
        // The colour stays in the stream while depth and stencil are read behind it, so nothing is
        // released before the device has taken all of them.
        const auto* color = static_cast<const float*>(reader.ReadBlock(16));
        const float depth = reader.ReadF32();
        const int32_t stencil = reader.ReadI32();
        device.Clear(flags, color, depth, stencil);
        reader.Release();
        return true;
    }
    case kGfxCmdSetUserBackfaceMode:
        device.SetUserBackfaceMode(reader.ReadBool());
        return true;
    case kGfxCmdSetForceCullMode:
        device.SetForceCullMode(reader.ReadI32());
        return true;
    case kGfxCmdSetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(reader.ReadBool());
        return true;
    case kGfxCmdBlendBarrier:
        device.BlendBarrier();
        return true;
    case kGfxCmdCreateBlendState:
    {
        auto* record = reader.ReadPointer<ClientBlendState>();
        // The record and its description belong to the client, which can hand the record out
        // before this runs. Commands that set the state come later in the stream, so RealState
        // finds the real one by then.
        record->real = device.CreateBlendState(record->description);
        reader.Release();
        return true;
    }
    case kGfxCmdCreateDepthState:
    {
        auto* record = reader.ReadPointer<ClientDepthState>();
        record->real = device.CreateDepthState(record->description);
        reader.Release();
        return true;
    }
    case kGfxCmdCreateStencilState:
    {
        auto* record = reader.ReadPointer<ClientStencilState>();
        record->real = device.CreateStencilState(record->description);
        reader.Release();
        return true;
    }
    case kGfxCmdCreateRasterState:
    {
        auto* record = reader.ReadPointer<ClientRasterState>();
        record->real = device.CreateRasterState(record->description);
        reader.Release();
        return true;
    }
    case kGfxCmdSetBlendState:
        device.SetBlendState(RealState(reader.ReadPointer<const DeviceBlendState>()));
        return true;
    case kGfxCmdSetDepthState:
        device.SetDepthState(RealState(reader.ReadPointer<const DeviceDepthState>()));
        return true;
    case kGfxCmdSetStencilState:
    {
        const auto* state = reader.ReadPointer<const DeviceStencilState>();
        device.SetStencilState(RealState(state), reader.ReadI32());
        return true;
    }
    case kGfxCmdSetRasterState:
        device.SetRasterState(RealState(reader.ReadPointer<const DeviceRasterState>()));
        return true;
    case kGfxCmdSetSRGBWrite:
        device.SetSRGBWrite(reader.ReadBool());
        return true;
    case kGfxCmdSetWorldMatrix:
        device.SetWorldMatrix(reader.ReadValue<Matrix4x4f>());
        return true;
    case kGfxCmdSetViewMatrix:
        device.SetViewMatrix(reader.ReadValue<Matrix4x4f>());
        return true;
    case kGfxCmdSetProjectionMatrix:
        device.SetProjectionMatrix(reader.ReadValue<Matrix4x4f>());
        return true;
    case kGfxCmdUpdateViewProjectionMatrix:
        device.UpdateViewProjectionMatrix();
        return true;
    case kGfxCmdSetWorldWinding:
        device.SetWorldWinding(reader.ReadBool());
        return true;
    case kGfxCmdSetViewport:
        device.SetViewport(reader.ReadValue<RectInt>());
        return true;
    case kGfxCmdSetScissorRect:
        device.SetScissorRect(reader.ReadValue<RectInt>());
        return true;
    case kGfxCmdDisableScissor:
        device.DisableScissor();
        return true;
    case kGfxCmdSetTextures:
    {
        const int32_t shaderType = reader.ReadI32();
        const int32_t count = reader.ReadI32();
        const auto* bindings = static_cast<const TextureBinding*>(reader.ReadBlock(sizeof(TextureBinding) * count));
        device.SetTextures(shaderType, count, bindings);
        return true;
    }
    case kGfxCmdSetTextureParams:
    {
        const TextureParamsPayload p = reader.ReadValue<TextureParamsPayload>();
        device.SetTextureParams(p.texture, p.dimension, p.filterMode, p.wrapMode, p.anisoLevel,
                                (p.hasMipMap & 0xFF) != 0, p.colorSpace, p.mipBias, p.usageMode);
        reader.Release();
        return true;
    }
    case kGfxCmdSetShaders:
    {
        struct Programs
        {
            GpuProgram* programs[6];
            const GpuProgramParameters* parameters[6];
        };
        const Programs programs = reader.ReadAlignedValue<Programs>();
        const uint8_t* values[6] = {};
        // A kind without a program has neither size nor values in the stream. If only kinds 0 and
        // 1 are set, exactly two pairs follow, and the other four value pointers stay null. The
        // values are used in place, so nothing is released before the call.
        for (int kind = 0; kind < 6; ++kind)
        {
            if (programs.programs[kind] == nullptr)
                continue;
            const uint32_t size = reader.ReadU32();
            values[kind] = static_cast<const uint8_t*>(reader.ReadBlock(size));
        }
        device.SetShadersThreadable(programs.programs, programs.parameters, values);
        return true;
    }
    case kGfxCmdSetWireframe:
        device.SetWireframe(reader.ReadBool());
        return true;
    case kGfxCmdSetGlobalDepthBias:
    {
        const float bias = reader.ReadF32();
        device.SetGlobalDepthBias(bias, reader.ReadF32());
        return true;
    }
    case kGfxCmdSetStereoMode:
        device.SetStereoMode(reader.ReadI32());
        return true;
    default:
        return false;
    }
}

void GfxDeviceWorker::WriteBufferRange(GfxCommandReader& reader)
{
    struct Range
    {
        ThreadedBuffer* buffer;
        uint64_t offset;
        uint64_t size;
    };
    const Range range = reader.ReadAlignedValue<Range>();
    // Read before the range is checked, so that a refused write still leaves the stream at the
    // next command.
    const void* data = ReadBufferData(reader, range.size, false);
    GfxBuffer* real = RealBuffer(range.buffer);
    const uint64_t bufferSize = real != nullptr ? real->GetSize() : 0;
    // The sum alone would not do, because it can wrap: offset 0xFFFFFFFFFFFFFFF0 plus size 0x20
    // gives 0x10, which looks small, and the second test catches it. A missing real buffer counts
    // as size 0, so any range with bytes in it is refused.
    if (range.offset + range.size > bufferSize || range.offset > bufferSize || range.size > bufferSize)
        ErrorString("Illegal offset/size in BeginBufferWrite()");
    else if (void* destination = m_Device->BeginBufferWrite(real, range.offset, range.size))
    {
        // Reached only if the device gave a destination; if it gave none, nothing is copied and no
        // write is ended.
        std::memcpy(destination, data, range.size);
        m_Device->EndBufferWrite(real, range.size);
    }
    reader.Release();
}

bool GfxDeviceWorker::HandleResourceCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdCreateIndexBuffer:
    case kGfxCmdCreateVertexBuffer:
    {
        auto* proxy = reader.ReadPointer<ThreadedBuffer>();
        proxy->real = id == kGfxCmdCreateIndexBuffer ? device.CreateIndexBuffer() : device.CreateVertexBuffer();
        reader.Release();
        return true;
    }
    case kGfxCmdDeleteBuffer:
    {
        auto* proxy = reader.ReadPointer<ThreadedBuffer>();
        if (proxy->real != nullptr)
            device.DeleteBuffer(proxy->real);
        // Freed on this side because earlier commands in the stream still read the proxy; after
        // this command the producer must not name it again.
        DeleteWithLabel(proxy, kMemGfxThread);
        reader.Release();
        return true;
    }
    case kGfxCmdUpdateBuffer:
    {
        struct Update
        {
            ThreadedBuffer* buffer;
            int32_t usage, mode;
            uint64_t size;
            uint32_t flags, hasData;
        };
        const Update update = reader.ReadAlignedValue<Update>();
        // Without data the device still gets the size, along with a null pointer. Bit 0 of the
        // flags selects how the bytes were sent, as for texture uploads.
        const void* data = update.hasData != 0
                               ? ReadBufferData(reader, update.size, (update.flags & 1) != 0)
                               : nullptr;
        device.UpdateBuffer(update.buffer->real, update.usage, update.mode, update.size, data, update.flags);
        reader.Release();
        return true;
    }
    case kGfxCmdWriteBufferRange:
        WriteBufferRange(reader);
        return true;
    case kGfxCmdDrawBuffers:
    {
        struct Head
        {
            ThreadedBuffer* indexBuffer;
            uint32_t streamCount, rangeCount;
            ThreadedVertexDeclaration* declaration;
            ChannelAssigns channels;
        };
        struct Stream
        {
            ThreadedBuffer* buffer;
            uint32_t stride, padding;
        };
        const Head head = reader.ReadAlignedValue<Head>();
        // Each entry holds a pointer, so the array is read aligned; the ranges follow directly
        // behind it. Both are used in place until the release after the draw.
        const auto* streams = static_cast<const Stream*>(reader.ReadAlignedBlock(sizeof(Stream) * head.streamCount));
        const auto* ranges =
            static_cast<const DrawBuffersRange*>(reader.ReadBlock(sizeof(DrawBuffersRange) * head.rangeCount));
        VertexStreamSource sources[kMaxVertexStreams];
        for (uint32_t i = 0; i < head.streamCount && i < kMaxVertexStreams; ++i)
            sources[i] = {RealBuffer(streams[i].buffer), streams[i].stride};
        device.DrawBuffers(RealBuffer(head.indexBuffer), sources, int32_t(head.streamCount), ranges,
                           int32_t(head.rangeCount), RealDeclaration(head.declaration), head.channels);
        reader.Release();
        return true;
    }
    case kGfxCmdAllocRenderSurface:
    {
        auto* record = reader.ReadPointer<ClientRenderSurface>();
        record->real = device.AllocRenderSurface(reader.ReadBool());
        return true;
    }
    case kGfxCmdCreateColorSurfacePlatform:
    case kGfxCmdCreateDepthSurfacePlatform:
    {
        auto* record = reader.ReadPointer<ClientRenderSurface>();
        const int32_t format = reader.ReadI32();
        RenderSurfaceBase* real = record->real;
        // The copy below replaces the whole base part of the real surface with the client's, load
        // and store actions included. The real surface's own actions are saved first, packed in 16
        // bits: load 2 and store 1 become 0x102 and are taken apart again afterwards.
        const uint16_t actions = uint16_t(real->loadAction | (real->storeAction << 8));
        std::memcpy(real, static_cast<RenderSurfaceBase*>(record), sizeof(RenderSurfaceBase));
        real->loadAction = uint8_t(actions);
        real->storeAction = uint8_t(actions >> 8);
        const bool created = id == kGfxCmdCreateColorSurfacePlatform ? device.CreateColorSurfacePlatform(real, format)
                                                                     : device.CreateDepthSurfacePlatform(real, format);
        // The client's record is the main thread's: the failure is the real record's.
        if (!created)
            real->flags |= kRenderSurfaceFlagCreationFailed;
        reader.Release();
        return true;
    }
    case kGfxCmdDestroyRenderSurfacePlatform:
        device.DestroyRenderSurfacePlatform(RealSurface(reader.ReadPointer<RenderSurfaceBase>()));
        reader.Release();
        return true;
    case kGfxCmdDeallocRenderSurface:
    {
        auto* record = reader.ReadPointer<ClientRenderSurface>();
        // A record that never got its real surface is still freed; the device is only asked when
        // there is something to give back.
        if (record->real != nullptr)
            device.DeallocRenderSurface(record->real);
        DeleteWithLabel(record, kMemGfxThread);
        reader.Release();
        return true;
    }
    case kGfxCmdDiscardContents:
    {
        RenderSurfaceBase* real = RealSurface(reader.ReadPointer<RenderSurfaceBase>());
        device.DiscardContents(real);
        reader.Release();
        return true;
    }
    case kGfxCmdResolveColorSurface:
    {
        RenderSurfaceBase* source = RealSurface(reader.ReadPointer<RenderSurfaceBase>());
        device.ResolveColorSurface(source, RealSurface(reader.ReadPointer<RenderSurfaceBase>()));
        reader.Release();
        return true;
    }
    case kGfxCmdSetRenderTargets:
    {
        // Worked on as a copy: a list plays its bytes again, so the proxies in them must not be
        // overwritten with real surfaces.
        RenderTargetSetup setup = reader.ReadAlignedValue<RenderTargetSetup>();
        // Slot 0 always gets a surface: the real one, or the back buffer if none was named. The
        // other slots stay null when null; a named one without a real surface falls back to the
        // back buffer as well.
        for (RenderSurfaceBase*& color : setup.color)
            if (color != nullptr || &color == &setup.color[0])
                color = RealSurface(color) != nullptr ? RealSurface(color) : device.GetBackBufferColorSurface();
        setup.depth =
            RealSurface(setup.depth) != nullptr ? RealSurface(setup.depth) : device.GetBackBufferDepthSurface();
        device.SetRenderTargets(setup);
        reader.Release();
        return true;
    }
    case kGfxCmdUploadTexture2D:
    {
        struct Upload
        {
            TextureID texture;
            int32_t dimension;
            uint32_t size;
            int32_t width, height, format, mips;
            uint32_t flags;
            int32_t usage, colorSpace;
        };
        const Upload u = reader.ReadValue<Upload>();
        const void* data = ReadBufferData(reader, u.size, (u.flags & 1) != 0);
        device.UploadTexture2D(u.texture, u.dimension, data, u.size, u.width, u.height, u.format, u.mips, u.flags,
                               u.usage, u.colorSpace);
        // The device has taken the pixels by now, so the memory they were read into can go, and
        // only then is the stream's part released.
        FreeUploadData();
        reader.Release();
        return true;
    }
    case kGfxCmdUploadTextureSubData2D:
    {
        struct Upload
        {
            TextureID texture;
            uint32_t size;
            int32_t mip, x, y, width, height, format, colorSpace;
        };
        const Upload u = reader.ReadValue<Upload>();
        const void* data = ReadBufferData(reader, u.size, false);
        device.UploadTextureSubData2D(u.texture, data, u.size, u.mip, u.x, u.y, u.width, u.height, u.format,
                                      u.colorSpace);
        FreeUploadData();
        reader.Release();
        return true;
    }
    case kGfxCmdDeleteTexture:
        device.DeleteTexture(reader.ReadValue<TextureID>());
        return true;
    case kGfxCmdCopyTexture:
    {
        const TextureID source = reader.ReadValue<TextureID>();
        device.CopyTexture(source, reader.ReadValue<TextureID>());
        reader.Release();
        return true;
    }
    case kGfxCmdSetTextureName:
    {
        const TextureID texture = reader.ReadValue<TextureID>();
        device.SetTextureName(texture, reader.ReadText());
        return true;
    }
    case kGfxCmdDynamicVBOData:
        ReadDynamicChunk(reader);
        return true;
    case kGfxCmdDynamicVBODraw:
        DrawDynamicChunk(reader);
        return true;
    case kGfxCmdResetDynamicVBOFrame:
        device.ResetDynamicVBOFrame(reader.ReadU32());
        reader.Release();
        return true;
    case kGfxCmdSetShaderPropertiesCopied:
    {
        const uint64_t size = reader.ReadA64();
        // The flat form is read in place; the sheet is a view of it.
        auto* flat = const_cast<uint8_t*>(static_cast<const uint8_t*>(reader.ReadBlock(size)));
        // Lives for this call only, and so does the data it looks at, which is still in the
        // stream.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.ReadFlat(flat, size);
        device.SetShaderPropertiesCopied(sheet);
        return true;
    }
    case kGfxCmdDrawNullGeometry:
    {
        const int32_t topology = reader.ReadI32();
        const int32_t vertices = reader.ReadI32();
        device.DrawNullGeometry(topology, vertices, reader.ReadI32());
        return true;
    }
    default:
        return false;
    }
}

bool GfxDeviceWorker::HandleFrameCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdBeginFrame:
        device.BeginFrame();
        return true;
    case kGfxCmdCallDisplayList:
    {
        ThreadedDisplayList* list = reader.ReadPointer<ThreadedDisplayList>();
        // This flag decides who owns the playback's reference: if set, the producer already added
        // one and EnterList takes it over, otherwise EnterList adds its own. The patch values
        // behind it are read even when EnterList then refuses the call, so the caller's stream
        // stays in step.
        const bool referenceGiven = reader.ReadBool();
        // This call's values: the list's bytes hold them until its next call.
        list->ApplyPatchValues(reader);
        EnterList(list, referenceGiven);
        return true;
    }
    case kGfxCmdEndDisplayList:
        // Outside any list this gives false, so the command counts as not handled and the stream
        // is marked corrupt.
        return LeaveList();
    case kGfxCmdEndFrame:
        device.EndFrame();
        return true;
    case kGfxCmdPresentFrame:
    {
        const PresentHeader header = reader.ReadValue<PresentHeader>();
        // The 36 bytes of the surface are in the stream only when the header says so. Of both
        // flags only the lowest bit is looked at.
        if ((header.hasSurface & 1) != 0)
            device.PresentFrameOnSurface(static_cast<const PresentSurface*>(reader.ReadBlock(36)));
        else
            device.PresentFrame();
        reader.Release();
        // Given after the present has returned and its bytes are released, and only when asked
        // for: a signal nobody waits for would let a later WaitForPresent through too early.
        if ((header.signal & 1) != 0)
            m_PresentSemaphore.Signal();
        return true;
    }
    case kGfxCmdFlush:
        device.Flush();
        reader.Release();
        return true;
    case kGfxCmdFinishRendering:
        device.FinishRendering();
        Reply();
        return true;
    case kGfxCmdCPUFence:
    {
        reader.Release();
        // The command carries no number; the count simply advances by one step, so the producer
        // must number its fences with the same NextCPUFence. Only this handler writes the count,
        // which is why a load and a store suffice. The store comes before the signal, or a woken
        // waiter would find the old count and sleep again.
        m_CompletedFences.store(NextCPUFence(m_CompletedFences.load(std::memory_order_relaxed)),
                                std::memory_order_release);
        m_FenceSemaphore.Signal();
        return true;
    }
    case kGfxCmdCaptureScreenshot:
    {
        struct Capture
        {
            int32_t x, y, width, height;
            void* destination;
            bool* result;
        };
        // The pixels and the result both go straight into the producer's memory, which is why the
        // reply comes last.
        const Capture c = reader.ReadAlignedValue<Capture>();
        *c.result = device.CaptureScreenshot(c.x, c.y, c.width, c.height, c.destination);
        reader.Release();
        Reply();
        return true;
    }
    case kGfxCmdReadbackImage:
    {
        const ImageReadback r = reader.ReadAlignedValue<ImageReadback>();
        *r.result = device.ReadbackImage(*r.image, r.left, r.bottom, r.width, r.height, r.destinationX, r.destinationY);
        Reply();
        return true;
    }
    case kGfxCmdResetFrameStats:
        device.ResetFrameStats();
        return true;
    // Time spent waiting for commands is not render-thread time.
    case kGfxCmdBeginFrameStats:
        device.BeginFrameStats();
        reader.GetStream()->ResetReaderWaitTime();
        return true;
    case kGfxCmdEndFrameStats:
        device.EndFrameStats();
        // Takes off the time the reader spent waiting since BeginFrameStats reset it: a frame time
        // of 16 with 5 spent waiting leaves 11. Both commands must be read from the same stream
        // for the subtraction to fit.
        device.GetFrameStats().frameTime -= float(reader.GetStream()->GetReaderWaitTime());
        return true;
    case kGfxCmdSaveStats:
        device.SaveStats();
        return true;
    case kGfxCmdRestoreStats:
        device.RestoreStats();
        return true;
    case kGfxCmdSynchronizeStats:
    {
        // The worker copies its counters under the lock that GetLastFrameStats takes, so the main
        // thread reads one whole snapshot and never touches the device's own counters.
        MutexLock lock(m_StatsMutex);
        m_StatsSnapshot.CopyCountersFrom(device.GetFrameStats());
        return true;
    }
    case kGfxCmdQuit:
        // Set before the reply, so the flag is already up when the waiting thread wakes and goes
        // on to join. The loop tests it before taking another command.
        m_Quit.store(true, std::memory_order_release);
        Reply();
        return true;
    case kGfxCmdAcquireThreadOwnership:
        // The worker takes the device back and is registered as its thread again before it
        // replies; a thread that lent itself the device must have given it up before sending this.
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThread();
        Reply();
        return true;
    case kGfxCmdReleaseThreadOwnership:
        // The device is given up before the reply, because the waiting thread may take it as soon
        // as it wakes. Until the matching acquire command, the stream should carry nothing that
        // needs the device.
        device.ReleaseThreadOwnership();
        Reply();
        return true;
    case kGfxCmdProcessGpuProgramRequests:
        ProcessGpuProgramRequests();
        return true;
    default:
        return false;
    }
}
