/*
 * Plays back the graphics commands that a client writes into a ring buffer, turning them into
 * calls on the real device, on a thread of its own if Startup is asked for one. Run reads one
 * command after another; RunCommand takes the id and offers it to groups of handlers, which read
 * the payload that follows it. A display list is played in place by pointing m_Current at a reader
 * over its bytes, with a stack to find the way back. The client waits on semaphores for replies,
 * presents and fences. An id that no handler takes marks the stream as lost, and the ring is then
 * merely drained until quitting.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedProxies.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// One value for the whole process, shared by every worker. It serves messages and diagnostics and
// orders no other data, so relaxed access is enough.
std::atomic<uint32_t> gLastCommand{0};

// The consumed part of the ring is handed back at least this often, so the
// writer never waits for room that only unpublished reads hold.
constexpr int32_t kReleaseInterval = 64 * 1024;

// Adds the wrap base to the offset, so the position keeps growing when the reader starts over at
// the front of the ring. The sum is taken unsigned because a signed overflow would be undefined.
int32_t ReaderPosition(const StreamRingBuffer& stream)
{
    return int32_t(uint32_t(stream.GetReaderWrapBase()) + uint32_t(stream.GetReaderOffset()));
}

// Fixed eight-byte head of a present command. Only bit 0 of signal and of hasSurface is tested by
// the handler; the padding keeps frame on a four-byte boundary.
struct PresentHeader
{
    uint8_t signal;
    uint8_t hasSurface;
    uint8_t padding[2];
    uint32_t frame;
};
static_assert(sizeof(PresentHeader) == 8);

// Payload of a readback. Both pointers lead to memory of the caller, which must stay alive until
// the reply: the worker reads the image reference and writes the result through them.
struct ImageReadback
{
    ImageReference* image;
    int32_t left, bottom, width, height, destinationX, destinationY;
    bool* result;
};
} // namespace

// Both per-level arrays get their full size here, one entry for each level up to maxDepth.
// m_Current points into m_ListReaders while a list plays, so that array must not be resized
// afterwards.
GfxDeviceWorker::GfxDeviceWorker(int32_t maxDepth, StreamRingBuffer* mainStream)
    : m_MainStream(mainStream), m_MaxDepth(maxDepth), m_Current(mainStream), m_ListStack(size_t(maxDepth), nullptr),
      m_ListReaders(size_t(maxDepth))
{
}

// The join returns only once Run has ended, so a quit command must have been played or
// StopDraining called before; otherwise destruction blocks. The device goes after the join, when
// the worker thread can no longer be using it.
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
        // A worker thread registered itself as the device's thread in ThreadEntry. The destroying
        // thread takes that role over before the device goes.
        SetRealGfxDeviceThread();
        // Another device may have been registered since: only this one goes.
        if (FindRealGfxDevice() == m_Device)
            DestroyRealGfxDevice();
        else
            DeleteWithLabel(static_cast<GfxDevice*>(m_Device), kMemGfxDevice);
        m_Device = nullptr;
    }
}

uint32_t GfxDeviceWorker::GetLastCommand()
{
    return gLastCommand.load(std::memory_order_relaxed);
}

// ---- Start-up and the loop ----

GfxThreadableDevice* GfxDeviceWorker::Startup(int32_t renderer, bool threaded)
{
    // Returns null when no device could be created, and then neither a device nor a thread is left
    // in the worker.
    GfxDevice* device = CreateRealGfxDevice(renderer, 0);
    if (device == nullptr)
        return nullptr;
    // Has to come before the cast below, which is unchecked and holds only for a device that says
    // it is threadable.
    ROVED_CHECK(device->IsThreadable(), nullptr, "The renderer's device cannot run behind the threaded client");
    m_Device = static_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(m_Device);
    // Without a thread the device stays with the calling thread, and nothing here starts Run:
    // commands are then played only by whoever calls the worker directly.
    if (threaded)
    {
        m_Thread = NewWithLabel<Thread>(kMemGfxThread);
        m_Thread->SetName("RovedGfxDeviceWorker");
        m_Thread->SetTempAllocatorSize(262144);
        // Ownership is given up before the thread starts, because ThreadEntry acquires it as its
        // first act. Starting first would let both threads claim the device at once.
        m_Device->ReleaseThreadOwnership();
        m_Thread->Start(&GfxDeviceWorker::ThreadEntry, this);
        m_Thread->SetPriority(Thread::kNormalPriority);
    }
    return m_Device;
}

// The order matters: the thread acquires the device and registers itself before OnDeviceCreated
// and before the first command, since both work on the device from this thread. It returns when
// Run does, which is what the destructor's join waits for.
void* GfxDeviceWorker::ThreadEntry(void* self)
{
    auto* worker = static_cast<GfxDeviceWorker*>(self);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThread();
    worker->m_Device->OnDeviceCreated(true);
    worker->Run();
    return nullptr;
}

// Plays one command per turn, so quitting, a lost stream and a switch of the current stream are
// noticed between commands and never in the middle of a payload.
void GfxDeviceWorker::Run()
{
    StreamRingBuffer& stream = *m_MainStream;
    int32_t released = ReaderPosition(stream);
    while (!m_Quit.load(std::memory_order_acquire))
    {
        // The flag is set by this same thread while it runs a command, so the test at the top of
        // the next turn stops it before another id is read.
        if (m_Lost.load(std::memory_order_acquire))
        {
            DrainLostStream();
            return;
        }
        // A list's bytes are read in place: the ring waits until it ends.
        if (m_Current != &stream)
        {
            RunCommand(*m_Current);
            continue;
        }
        // Between commands nothing of the ring is in use: hand it back before
        // sleeping for more, and now and then while busy.
        const int32_t position = ReaderPosition(stream);
        // With fewer than four bytes left before the limit, the next id would make the reader
        // wait. Publishing first matters: otherwise a writer waiting for room and a reader waiting
        // for data could hold each other up. While busy, the distance decides: 65536 bytes since
        // the last release do not yet publish, 65540 do.
        if (stream.GetReaderOffset() + 4 > stream.GetReaderLimit() || position - released > kReleaseInterval)
        {
            stream.PublishReads();
            released = position;
        }
        RunCommand(stream);
    }
}

// Keeps consuming the ring so a client that still writes does not block on a full buffer. The
// bytes are not interpreted, so a quit command among them has no effect here; the loop ends
// through the flag that StopDraining sets.
void GfxDeviceWorker::DrainLostStream()
{
    StreamRingBuffer& stream = *m_MainStream;
    while (!m_Quit.load(std::memory_order_acquire))
    {
        stream.ReserveRead(4);
        stream.PublishReads();
    }
}

// Sets the same flag as the quit command. It therefore ends a healthy Run too, after the command
// in progress, and whatever is still in the ring stays unplayed.
void GfxDeviceWorker::StopDraining()
{
    m_Quit.store(true, std::memory_order_release);
}

// Plays exactly one command from the given stream, which is the ring or a list's reader. A call to
// a list only switches m_Current; the list's own commands run on later calls of this method.
void GfxDeviceWorker::RunCommand(StreamRingBuffer& stream)
{
    GfxCommandReader reader(&stream);
    const uint32_t id = reader.ReadU32();
    // Taken before the new id is stored, so the error message can name the command played before
    // the failing one. That is often the one whose payload was misread.
    const uint32_t last = gLastCommand.load(std::memory_order_relaxed);
    // The id could not be read in full, so there is nothing to run and the last command keeps its
    // value. The caller decides whether to go on.
    if (reader.HasOverrun())
        return;
    // The subtraction is unsigned, so one comparison checks both ends of the range. An id one
    // below kGfxCommandFirst gives 4294967295, which is not below the count. Ids inside the range
    // that are marked unused are refused as well.
    const bool known = id - kGfxCommandFirst < kGfxCommandCount && !IsUnusedGfxCommand(id);
    if (known && HandleCommand(id, reader))
    {
        gLastCommand.store(id, std::memory_order_relaxed);
        return;
    }
    // Stored on failure too, so GetLastCommand names the offending id from here on.
    gLastCommand.store(id, std::memory_order_relaxed);
    OnCommandNotHandled(last, id);
}

// Takes the previous command first but prints the failing one first. Ids are shown as signed
// numbers, so 4294967295 appears as -1.
void GfxDeviceWorker::OnCommandNotHandled(uint32_t lastCommand, uint32_t command)
{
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
    // The flag is stored before the signals because woken threads look at it again. WaitOnCPUFence
    // in particular loops, and would go back to sleep if it woke without seeing the loss.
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
        ErrorString(Format("Display list nested deeper than %d levels: the call is skipped", m_MaxDepth));
        // No LeaveList will follow for a refused call, so a reference handed over with it is
        // dropped here. One that was not handed over has not been taken yet and needs nothing.
        if (referenceGiven)
            list->Release();
        return;
    }
    // The reference of this playback, dropped at the list's end: a list called
    // from a recorded one is held by each playback, not once per recording.
    if (!referenceGiven)
        list->Retain();
    // The level number before the increment is the index: the first list uses slot 0, and the last
    // usable slot is m_MaxDepth - 1. A list that appears on two levels gets a reader for each, so
    // the two positions do not disturb one another.
    m_ListStack[size_t(m_Depth)] = list;
    StreamRingBuffer& reader = m_ListReaders[size_t(m_Depth)];
    // The reader works on the list's own bytes without a copy. The reference held for this
    // playback is what keeps them in place until LeaveList.
    reader.CreateReadOnly(list->GetBytes(), int32_t(list->GetSize()));
    m_Current = &reader;
    ++m_Depth;
}

// Ends the innermost list and goes back to the stream that called it, whose reader still stands
// just behind the call. Returning false makes RunCommand treat the end command as not handled,
// which marks the stream as lost.
bool GfxDeviceWorker::LeaveList()
{
    // A list end outside any list is not a command of a sound stream.
    if (m_Depth == 0)
        return false;
    --m_Depth;
    ThreadedDisplayList*& list = m_ListStack[size_t(m_Depth)];
    // This may be the last reference, and the bytes behind the level's reader go with it. Nothing
    // may be read from that reader afterwards, so the end command has no payload after its id.
    list->Release();
    list = nullptr;
    // m_Depth is already lowered. Leaving the second level brings it from 2 to 1 and selects
    // reader 0; leaving the first brings it to 0 and selects the main stream.
    m_Current = m_Depth >= 1 ? &m_ListReaders[size_t(m_Depth - 1)] : m_MainStream;
    return true;
}

// Plays a list to its end before returning, including the lists it calls, instead of leaving them
// to later turns of Run. If the current list runs out of bytes without an end command, all levels
// above the starting one are left together, not just the one cut short.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    // The starting level may be above zero, as the call can come from inside another list; only
    // levels above it belong to this call. If EnterList refuses the list, the depth stays at this
    // value and the loop does not run at all.
    const int32_t base = m_Depth;
    StreamRingBuffer* const caller = m_Current;
    EnterList(list, false);
    while (m_Depth > base && !IsDeviceLost())
    {
        RunCommand(*m_Current);
        // A list cut short (no end command) must not leave the worker inside it.
        if (m_Current->GetReaderOffset() >= m_Current->GetReaderLimit() && m_Depth > base)
            while (m_Depth > base)
                LeaveList();
    }
    // Also reached when the device was lost inside the list, where no LeaveList has put the
    // caller's stream back.
    m_Current = caller;
}

// ---- Waits of the main thread ----

void GfxDeviceWorker::WaitForSignal()
{
    // The test comes first because a worker that has lost its stream plays no further commands: a
    // wait begun after the loss would have no handler to end it.
    if (!IsDeviceLost())
        m_ReplySemaphore.Wait();
}

void GfxDeviceWorker::WaitForPresent()
{
    // A present command signals only if bit 0 of its signal byte is set. Waiting for a frame that
    // was sent without it would take the signal of some other frame.
    if (!IsDeviceLost())
        m_PresentSemaphore.Wait();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The signed difference keeps the comparison right when the counter wraps. Fence 2 against a
    // completed 4294967295 gives 3, so it waits; fence 3 against a completed 5 gives -2, so it
    // returns. The loop is needed because the semaphore also counts fences nobody waited for, so
    // one wake-up does not prove that this fence has passed.
    while (int32_t(fence - GetCompletedFences()) > 0 && !IsDeviceLost())
        m_FenceSemaphore.Wait();
}

// Copies the snapshot taken by the last kGfxCmdSynchronizeStats that was played, not the device's
// live counters. The lock keeps the copy from mixing two snapshots.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    MutexLock lock(m_StatsMutex);
    out.CopyCountersFrom(m_StatsSnapshot);
}

// Only the pointer is stored: the request, its source and its output stay with the caller and must
// live until done is signalled. Queuing does not wake the worker; kGfxCmdProcessGpuProgramRequests
// has to be played for the request to be served.
void GfxDeviceWorker::QueueGpuProgramRequest(GpuProgramRequest* request)
{
    MutexLock lock(m_RequestMutex);
    m_Requests.push_back(request);
}

// Serves requests in the order they were queued until none is left, including those added while it
// works. One command can thus serve several requests, and a later command may find the queue empty
// and return at once.
void GfxDeviceWorker::ProcessGpuProgramRequests()
{
    for (;;)
    {
        GpuProgramRequest* request;
        {
            // The lock covers just the removal. Creating the program runs outside it, so other
            // threads can go on queuing in the meantime.
            MutexLock lock(m_RequestMutex);
            if (m_Requests.empty())
                return;
            request = m_Requests.front();
            m_Requests.pop_front();
        }
        request->result = m_Device->CreateGpuProgram(request->programType, *request->source, *request->output);
        // The result is stored before the signal. After it, the waiting thread may dispose of the
        // request, so it is not touched again.
        request->done.Signal();
    }
}

// ---- Dynamic geometry ----

void GfxDeviceWorker::ReadDynamicChunk(GfxCommandReader& reader)
{
    // The main thread's handle names the chunk and carries the counts written.
    const DynamicVBOChunkHandle sent = reader.ReadAlignedValue<DynamicVBOChunkHandle>();
    // The real device's handle for the same chunk. It is separate from the one sent, whose id is
    // kept only as the key for finding this one.
    DynamicVBOChunkHandle chunk;
    void* vertices = nullptr;
    void* indices = nullptr;
    // A null pointer from here on means that the data is consumed but not stored, whether the
    // device is in an invalid state or the chunk could not be had.
    DynamicVBO* real = m_Device->IsValidState() ? &m_Device->GetDynamicVBO() : nullptr;
    if (real != nullptr &&
        !real->GetChunk(sent.stride, sent.vertexCount, sent.indexCount, sent.topology, &chunk, &vertices, &indices))
        real = nullptr;
    // The bytes are always read, so the stream stays in step with a failed chunk.
    StreamRingBuffer& stream = *reader.GetStream();
    // Sizes come from the counts sent, so they must be what the writer used. With a stride of 24,
    // 100 vertices and 150 indices, 2400 bytes of vertices are read and then 300 bytes of indices.
    stream.ReadStreamingData(real != nullptr ? vertices : nullptr, sent.stride * sent.vertexCount, 4,
                             kGfxStreamChunkSize);
    // Indices take two bytes each. With none, the block is left out altogether rather than read
    // with size zero.
    if (sent.indexCount != 0)
        stream.ReadStreamingData(real != nullptr ? indices : nullptr, sent.indexCount * 2, 4, kGfxStreamChunkSize);
    if (real == nullptr)
        return;
    real->ReleaseChunk(chunk, sent.vertexCount, sent.indexCount);
    // Later draws name the chunk by the client's id and look it up here. An entry lasts until
    // kGfxCmdAdvanceDynamicVBOFrame clears the list; a failed chunk gets none.
    m_Chunks.emplace_back(sent.id, chunk);
}

// Draws a chunk that an earlier kGfxCmdDynamicVBOData delivered. If no entry has its id, for
// instance because the chunk could not be had, nothing is drawn and the stream stays in step.
void GfxDeviceWorker::DrawDynamicChunk(GfxCommandReader& reader)
{
    struct Draw
    {
        ChannelAssigns channels;
        uint32_t channelMask;
        ThreadedVertexDeclaration* declaration;
        DynamicVBOChunkHandle chunk;
    };
    const Draw draw = reader.ReadAlignedValue<Draw>();
    // The payload has been copied into draw, so the stream's bytes are no longer needed while
    // drawing.
    reader.Release();
    if (!m_Device->IsValidState())
        return;
    // Searched from the newest entry back, so if an id occurs twice the later chunk is used.
    for (auto it = m_Chunks.rbegin(); it != m_Chunks.rend(); ++it)
    {
        if (it->first != draw.chunk.id)
            continue;
        VertexDeclaration* declaration = nullptr;
        if (draw.declaration != nullptr)
        {
            // The real declaration is looked up on first use and kept in the client's record.
            // Later draws, here or in kGfxCmdDrawBuffers, reuse it without asking the device
            // again.
            if (draw.declaration->real == nullptr)
                draw.declaration->real = m_Device->GetVertexDeclaration(draw.declaration->layout);
            declaration = draw.declaration->real;
        }
        m_Device->GetDynamicVBO().DrawChunk(it->second, draw.channels, draw.channelMask, declaration);
        return;
    }
}

// ---- Handlers ----

bool GfxDeviceWorker::HandleCommand(uint32_t id, GfxCommandReader& reader)
{
    // The groups are tried in turn and the first that returns true ends the search. They share one
    // reader, so a group must not read anything before it has recognised the id, or the next group
    // would start in the wrong place.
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
        // Spelled out with its padding so that it matches the bytes in the stream: 4 + 4 + 8 + 4 +
        // 4 = 24, as checked below.
        struct Native
        {
            uint32_t texture;
            uint32_t padding;
            void* native;
            int32_t dimension;
            uint32_t padding2;
        };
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
        // Eight words, of which 3 and 7 are passed over. The whole block must still be read, since
        // the next command id follows its last word.
        const auto* w = static_cast<const int32_t*>(reader.ReadBlock(32));
        device.CopyTextureElement(TextureID{uint32_t(w[0])}, w[1], w[2], TextureID{uint32_t(w[4])}, w[5], w[6]);
        // The words are read through a pointer into the block, so the release comes after the
        // device call that uses them.
        reader.Release();
        return true;
    }
    case kGfxCmdCopyTextureRegion:
    {
        // Fourteen words: the source in 0 to 6, the destination in 7 to 11. The last two are read
        // only to stay in step.
        const auto* w = static_cast<const int32_t*>(reader.ReadBlock(56));
        device.CopyTextureRegion(TextureID{uint32_t(w[0])}, w[1], w[2], w[3], w[4], w[5], w[6],
                                 TextureID{uint32_t(w[7])}, w[8], w[9], w[10], w[11]);
        reader.Release();
        return true;
    }
    case kGfxCmdHandleInvalidState:
    {
        // An address in the waiting caller's memory. The answer is written before the reply, so
        // the caller finds it there when it wakes.
        auto* result = reader.ReadPointer<uint8_t>();
        *result = device.HandleInvalidState() ? 1 : 0;
        Reply();
        return true;
    }
    case kGfxCmdSetActiveContext:
        device.SetActiveContext(reader.ReadPointer<void>());
        Reply();
        return true;
    default:
        return HandleImmediateCommand(id, reader) || HandleComputeTargetCommand(id, reader) ||
               HandleDisplayCommand(id, reader) || HandleProgramCommand(id, reader);
    }
}

bool GfxDeviceWorker::HandleProgramCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    // Shared head of the two naming commands; length bytes of text follow it in the stream.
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
        // Only the low byte of hasData counts, so 0x100 means no data. Without data no block
        // follows, but the size is still passed to the device along with a null pointer.
        const void* data = (u.hasData & 0xFF) != 0 ? reader.ReadBlock(size_t(u.size)) : nullptr;
        device.UpdateConstantBuffer(u.id, size_t(u.size), data);
        reader.Release();
        return true;
    }
    case kGfxCmdSetGpuProgramName:
    case kGfxCmdSetBufferName:
    {
        const Named named = reader.ReadAlignedValue<Named>();
        // A negative length is taken as zero, since converting it directly to size_t would ask for
        // an enormous block.
        const auto* text = static_cast<const char*>(reader.ReadBlock(size_t(std::max(named.length, 0))));
        // The device gets a plain C string, so the text is used only if its last byte is the
        // terminator. The four bytes of "Foo" with its terminator pass; the three letters alone do
        // not, and the fallback is used. The length test comes first so that an absent text is not
        // indexed.
        const char* name = named.length > 0 && text[named.length - 1] == '\0' ? text : "";
        if (id == kGfxCmdSetGpuProgramName)
            device.SetGpuProgramName(static_cast<GpuProgram*>(named.object), name);
        else if (named.object != nullptr)
            device.SetBufferName(static_cast<ThreadedBuffer*>(named.object)->real, name);
        return true;
    }
    case kGfxCmdReleaseSharedMeshData:
    case kGfxCmdReleaseSharedTextureData:
    case kGfxCmdReleaseSharedJobData:
    {
        // Data the producer kept alive until the commands before this one ran.
        auto* shared = reader.ReadPointer<ThreadSharedObject>();
        // The three ids have the same payload and differ only in the memory label, which has to
        // suit the kind of object in case this was its last reference.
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
        // Pins the size that a begin command carries in the stream. If the type grew, reader and
        // writer would have to change together.
        static_assert(sizeof(ChannelAssigns) == 36);
        const int32_t primitive = reader.ReadI32();
        const bool hasChannels = reader.ReadU32() != 0;
        // The channels follow only if the flag is set. Reading them regardless would swallow 36
        // bytes of the commands behind this one.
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
        // Read into a local first: C++ does not fix the order in which arguments are evaluated, so
        // two reads within one call could swap the values. The other handlers with several
        // operands do the same.
        const ComputeBufferID buffer = reader.ReadU32();
        device.SetComputeBufferCounterValue(buffer, reader.ReadU32());
        return true;
    }
    case kGfxCmdCopyComputeBufferCount:
    {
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
    case kGfxCmdInvokePluginRenderEvent:
        device.InvokePluginRenderEvent(reader.ReadI32());
        return true;
    case kGfxCmdInvokePluginCallback:
    {
        // The function is called when the command is played, not when it was recorded, so it must
        // still be loaded by then.
        auto* function = reinterpret_cast<void (*)(int32_t)>(reader.ReadPointer<void>());
        device.InvokePluginCallback(function, reader.ReadI32());
        return true;
    }
    case kGfxCmdSetStereoTarget:
        device.SetStereoTarget(reader.ReadI32());
        return true;
    case kGfxCmdSendVRDeviceEvent:
    {
        const int32_t event = reader.ReadI32();
        device.SendVRDeviceEvent(event, reader.ReadI32());
        return true;
    }
    case kGfxCmdSetActiveDisplay:
        // The answer has no one to go to.
        device.SetActiveDisplay(reader.ReadI32());
        return true;
    case kGfxCmdAsyncResourceUpload:
    {
        const int32_t timeSlice = reader.ReadI32();
        device.AsyncResourceUpload(timeSlice, reader.ReadI32());
        return true;
    }
    default:
        return false;
    }
}

bool GfxDeviceWorker::HandleStateCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmdInvalidateState:
        device.InvalidateState();
        return true;
    case kGfxCmdSetDeviceParameter:
        device.SetDeviceParameter(reader.ReadI32());
        return true;
    case kGfxCmdClear:
    {
        // Flags, four floats of colour, depth and stencil follow the id in this order, 28 bytes in
        // all. The statements must keep it.
        const uint32_t flags = reader.ReadU32();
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
        // The client made the record and uses its address as the state's handle; the worker fills
        // in the real state. Commands are played in order, so a later kGfxCmdSetBlendState finds
        // real already set. The other three kinds of state work the same way.
        auto* record = reader.ReadPointer<ClientBlendState>();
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
        // The client's handle is turned into the real state only now, at playback, as the real one
        // may not have existed when the command was written.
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
    case kGfxCmdSetMirroredWinding:
        device.SetMirroredWinding(reader.ReadBool());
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
        // The count decides how many bindings follow, so it has to be read before the block. The
        // bindings are handed on as one array.
        const int32_t shaderType = reader.ReadI32();
        const int32_t count = reader.ReadI32();
        const auto* bindings = static_cast<const TextureBinding*>(reader.ReadBlock(sizeof(TextureBinding) * count));
        device.SetTextures(shaderType, count, bindings);
        return true;
    }
    case kGfxCmdSetTextureParams:
    {
        const TextureParamsPayload p = reader.ReadValue<TextureParamsPayload>();
        // Only the low byte of hasMipMap is looked at; the remaining bytes of that word do not
        // affect the result.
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
        // One slot per kind of program, with the parameters at the same index. Both arrays are
        // always sent whole, with null for a kind that is not in use.
        const Programs programs = reader.ReadAlignedValue<Programs>();
        const uint8_t* values[6] = {};
        for (int kind = 0; kind < 6; ++kind)
        {
            if (programs.programs[kind] == nullptr)
                continue;
            // A size and a value block follow only for programs that are set, in index order. If
            // only programs 0 and 1 are set, two such pairs are read and values 2 to 5 stay null.
            // The writer must skip the same slots, or the sizes would be taken from the wrong
            // place.
            const uint32_t size = reader.ReadU32();
            values[kind] = static_cast<const uint8_t*>(reader.ReadBlock(size));
        }
        device.SetShadersThreadable(programs.programs, programs.parameters, values);
        return true;
    }
    case kGfxCmdSetWireframe:
        device.SetWireframe(reader.ReadBool());
        return true;
    case kGfxCmdSetDepthBias:
    {
        const float bias = reader.ReadF32();
        device.SetDepthBias(bias, reader.ReadF32());
        return true;
    }
    case kGfxCmdSetStereoActiveEye:
        device.SetStereoActiveEye(reader.ReadI32());
        return true;
    default:
        return false;
    }
}

// Writes part of a buffer through the device's begin and end calls. If the range is refused or the
// device gives no destination, nothing is written and playback goes on with the next command.
void GfxDeviceWorker::WriteBufferRange(GfxCommandReader& reader)
{
    struct Range
    {
        ThreadedBuffer* buffer;
        uint64_t offset;
        uint64_t size;
    };
    const Range range = reader.ReadAlignedValue<Range>();
    // Read before the range is checked, so a refused write still leaves the stream at the next
    // command. The depth tells the read whether the bytes come from a list or from the ring.
    const void* data = reader.ReadBulk(range.size, false, m_Depth > 0, m_Temporary);
    GfxBuffer* real = RealBuffer(range.buffer);
    const uint64_t bufferSize = real != nullptr ? real->GetSize() : 0;
    // The sum alone is not enough, as it can wrap around. For a buffer of 256 bytes, an offset of
    // 2^64 - 16 with a size of 32 adds up to 16 and would pass; the separate test of the offset
    // catches it. A buffer without a real one counts as zero bytes, so a non-empty range is
    // refused.
    if (range.offset + range.size > bufferSize || range.offset > bufferSize || range.size > bufferSize)
        ErrorString("Illegal offset/size in BeginBufferWrite()");
    else if (void* destination = m_Device->BeginBufferWrite(real, range.offset, range.size))
    {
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
        // The client already holds the proxy and may name it in further commands. They are played
        // after this one, so they find real filled in.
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
        // The proxy is freed by the worker, not by the client, because commands ahead of this one
        // may still refer to it. Once the delete is written, the client must not name the proxy
        // again.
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
        // Bit 0 of flags concerns how the data travels, not the buffer: it goes to the bulk read
        // and is masked out for the device. Flags of 5 give a set bit here and 4 in the call
        // below.
        const void* data = update.hasData != 0
                               ? reader.ReadBulk(update.size, (update.flags & 1) != 0, m_Depth > 0, m_Temporary)
                               : nullptr;
        device.UpdateBuffer(update.buffer->real, update.usage, update.mode, update.size, data, update.flags & ~1u);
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
        // The head gives the counts for the two arrays that follow it, first the streams and then
        // the ranges. Reading them in another order would misplace both.
        const Head head = reader.ReadAlignedValue<Head>();
        const auto* streams = static_cast<const Stream*>(reader.ReadAlignedBlock(sizeof(Stream) * head.streamCount));
        const auto* ranges =
            static_cast<const DrawBuffersRange*>(reader.ReadBlock(sizeof(DrawBuffersRange) * head.rangeCount));
        // The streams in the payload name the client's proxies. The device needs the real buffers,
        // so they are translated into this local array, with the strides carried over.
        VertexStreamSource sources[kMaxVertexStreams];
        for (uint32_t i = 0; i < head.streamCount && i < kMaxVertexStreams; ++i)
            sources[i] = {RealBuffer(streams[i].buffer), streams[i].stride};
        VertexDeclaration* declaration = nullptr;
        if (head.declaration != nullptr)
        {
            if (head.declaration->real == nullptr)
                head.declaration->real = device.GetVertexDeclaration(head.declaration->layout);
            declaration = head.declaration->real;
        }
        device.DrawBuffers(RealBuffer(head.indexBuffer), sources, int32_t(head.streamCount), ranges,
                           int32_t(head.rangeCount), declaration, head.channels);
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
        // The real surface's own load and store actions must outlive the copy below, so they are
        // packed into one value: load 1 and store 2 become 0x0201, and are unpacked again as 1 and
        // 2.
        const uint16_t actions = uint16_t(real->loadAction | (real->storeAction << 8));
        // Brings over what the client filled in since the surface was allocated. Only the common
        // base is copied; whatever else the client's record holds, such as its pointer to real,
        // stays out of it.
        std::memcpy(real, static_cast<RenderSurfaceBase*>(record), sizeof(RenderSurfaceBase));
        real->loadAction = uint8_t(actions);
        real->storeAction = uint8_t(actions >> 8);
        const bool created = id == kGfxCmdCreateColorSurfacePlatform ? device.CreateColorSurfacePlatform(real, format)
                                                                     : device.CreateDepthSurfacePlatform(real, format);
        if (!created)
        {
            // The failure is marked on both sides: on the real surface for the worker's later
            // commands, and on the record, which is the one the client holds.
            real->flags |= kRenderSurfaceFlagCreationFailed;
            record->flags |= kRenderSurfaceFlagCreationFailed;
        }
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
        if (record->real != nullptr)
            device.DeallocRenderSurface(record->real);
        // Frees the client's record as well as the real surface, so this must be the last command
        // that names it.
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
        // A copy, because the client's surfaces in it are replaced by real ones before it reaches
        // the device.
        RenderTargetSetup setup = reader.ReadAlignedValue<RenderTargetSetup>();
        // An empty slot 0 means the back buffer, while empty slots after it stay empty. A slot
        // that names a surface without a real one also falls back to the back buffer's colour
        // surface.
        for (RenderSurfaceBase*& color : setup.color)
            if (color != nullptr || &color == &setup.color[0])
                color = RealSurface(color) != nullptr ? RealSurface(color) : device.GetBackBufferColorSurface();
        // Depth has no empty case: if there is no real surface, the back buffer's depth surface is
        // used.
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
        const void* data = reader.ReadBulk(u.size, (u.flags & 1) != 0, m_Depth > 0, m_Temporary);
        device.UploadTexture2D(u.texture, u.dimension, data, u.size, u.width, u.height, u.format, u.mips, u.flags & ~1u,
                               u.usage, u.colorSpace);
        // Swapping with an empty vector gives the memory back, whereas clear would keep the
        // capacity. One large texture would otherwise hold its size in scratch memory for the life
        // of the worker.
        std::vector<uint8_t>().swap(m_Temporary);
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
        // The same scratch buffer as for whole textures, but the flag is fixed here, as this
        // payload has no flags word to take it from.
        const void* data = reader.ReadBulk(u.size, false, m_Depth > 0, m_Temporary);
        device.UploadTextureSubData2D(u.texture, data, u.size, u.mip, u.x, u.y, u.width, u.height, u.format,
                                      u.colorSpace);
        std::vector<uint8_t>().swap(m_Temporary);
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
    case kGfxCmdAdvanceDynamicVBOFrame:
        device.AdvanceDynamicVBOFrame(reader.ReadU32());
        // Chunks belong to the frame in which they were sent. A draw that names an older one finds
        // no entry after this and draws nothing.
        m_Chunks.clear();
        reader.Release();
        return true;
    case kGfxCmdSetShaderPropertiesCopied:
    {
        const uint64_t size = reader.ReadA64();
        // The flat form is read in place; the sheet is a view of it.
        auto* flat = const_cast<uint8_t*>(static_cast<const uint8_t*>(reader.ReadBlock(size)));
        // Exists only for this call. In contrast to kGfxCmdSetShaderPropertiesShared, no reference
        // travels with the command and none has to be released.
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
        const bool referenceGiven = reader.ReadBool();
        // This call's values: the list's bytes hold them until its next call.
        list->ApplyPatchValues(reader);
        // The patch values have been taken from the caller's stream by now, so it stays in step
        // even if EnterList refuses the call. On success only m_Current changes; the list's first
        // command is played on the next turn.
        EnterList(list, referenceGiven);
        return true;
    }
    case kGfxCmdEndDisplayList:
        return LeaveList();
    case kGfxCmdEndFrame:
        device.EndFrame();
        return true;
    case kGfxCmdPresentFrame:
    {
        const PresentHeader header = reader.ReadValue<PresentHeader>();
        // The surface block is in the stream only if the bit is set, so the flag decides both
        // which call is made and how much is read.
        if ((header.hasSurface & 1) != 0)
            device.PresentFrameWithSurface(static_cast<const PresentSurface*>(reader.ReadBlock(36)));
        else
            device.PresentFrame();
        reader.Release();
        // Signalled after the present call has returned, so a thread in WaitForPresent does not go
        // on before that.
        if ((header.signal & 1) != 0)
            m_PresentSemaphore.Signal();
        return true;
    }
    case kGfxCmdFlushCommands:
        device.FlushCommands();
        reader.Release();
        return true;
    case kGfxCmdFinishRendering:
        // The reply follows the call, so a waiting client resumes only when the device has
        // returned from it.
        device.FinishRendering();
        Reply();
        return true;
    case kGfxCmdCPUFence:
    {
        reader.Release();
        // A plain load and store suffice because only the worker writes the counter. It is stored
        // before the signal, since a woken waiter compares it again, and with release order so
        // that the work ahead of the fence is visible to a thread that acquires the value.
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
        // Both destination and result point into the memory of the waiting caller. They are filled
        // in before the reply, and the caller must keep them alive until then.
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
    case kGfxCmdBeginFrameStats:
        device.BeginFrameStats();
        return true;
    case kGfxCmdEndFrameStats:
        device.EndFrameStats();
        return true;
    case kGfxCmdSaveStats:
        device.SaveStats();
        return true;
    case kGfxCmdRestoreStats:
        device.RestoreStats();
        return true;
    case kGfxCmdSynchronizeStats:
    {
        // Held just for the copy, and paired with the lock in GetLastFrameStats, which other
        // threads call while the worker goes on counting.
        MutexLock lock(m_StatsMutex);
        m_StatsSnapshot.CopyCountersFrom(device.GetFrameStats());
        return true;
    }
    case kGfxCmdQuit:
        // Run tests the flag after this handler returns and leaves without reading another id, so
        // commands written after the quit are not played. The flag is set before the reply so that
        // a client that wakes already finds the worker on its way out.
        m_Quit.store(true, std::memory_order_release);
        Reply();
        return true;
    case kGfxCmdAcquireThreadOwnership:
        // The same order as at thread start: acquire first, then register this thread. The reply
        // tells the client that the worker holds the device again.
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThread();
        Reply();
        return true;
    case kGfxCmdReleaseThreadOwnership:
        // Given up before the reply, so the thread that waits for it can acquire the device
        // without meeting the worker's claim.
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
