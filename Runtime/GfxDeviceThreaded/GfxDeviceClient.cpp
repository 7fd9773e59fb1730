/*
 * Puts a graphics device interface in front of the real device: a call either goes straight
 * through or becomes a command id and its operands in a stream. m_Serializing makes that choice.
 * m_Writer points at the live ring or, during a recording, at a growable stream, while
 * m_LiveWriter stays on the live ring for calls that wait for an answer. Objects handed out are
 * proxies that hold the real ones, so the stream carries proxy pointers and the caller need not
 * wait for the real object. State that getters report is kept here, since the worker may lag
 * behind. Operands must be written in the order, size and alignment the reader uses.
 */
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/ComputeKernelResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ShaderRuntime/GraphicsHelper.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
// The worker plays display lists up to this depth.
constexpr int32_t kMaxDisplayListDepth = 4;

// Uses the raw bytes of a state as its map key. The explicit length keeps zero bytes, so a 12-byte
// state always gives a 12-character key. Two states share a record only if every byte agrees,
// padding included.
template <typename State> std::string StateKey(const State& state)
{
    return std::string(reinterpret_cast<const char*>(&state), sizeof(State));
}

// Puts a record back to its defaults and marks it as one half of the back buffer. The real surface
// is filled in later by Start, so this must run before it. Width and height stay at their
// defaults; the size getters turn to the real surface when the record holds 0.
void InitBackBufferRecord(ClientRenderSurface& record, bool color)
{
    record = ClientRenderSurface();
    record.samples = 1;
    record.dimension = 2;
    record.isBackBuffer = 1;
    record.isColor = color ? 1 : 0;
}
} // namespace

// Looks at the kGfxCreateThreaded bit alone; the other flags have no effect here. The result is
// null when the real device could not be started.
GfxDevice* CreateGfxDeviceClient(int32_t renderer, uint32_t flags)
{
    return GfxDeviceClient::Create(renderer, (flags & kGfxCreateThreaded) != 0);
}

// ---- Display lists ----

bool GfxDeviceClient::BeginRecordingDisplayList()
{
    ROVED_CHECK(m_RecordingDepth == 0, false, "A display list is already being recorded: recordings do not nest");
    m_RecordingDepth = 1;
    m_CurrentContext = &m_RecordingContext;
    // The recording starts from the live context's active kinds, so IsShaderActive gives the same
    // answers until the list sets shaders of its own. Clearing hasShaderState next notes that the
    // list itself has set none so far.
    std::memcpy(m_RecordingContext.shaderActive, m_LiveContext.shaderActive, sizeof(m_LiveContext.shaderActive));
    m_RecordingContext.hasShaderState = false;
    m_RecordingContext.stencilRefBits = 0;
    // From here on m_Writer fills the recording stream. The true argument also keeps WriteBulk
    // from streaming large data in chunks: in a recording it goes inline whatever its size.
    m_Writer.SetStream(m_RecordingContext.stream, true);
    // A client that calls the device directly must serialize while it records, or its calls would
    // run at once and never reach the list. The old value is kept for LeaveRecording to put back.
    m_SerializingBeforeRecording = m_Serializing;
    m_Serializing = true;
    return true;
}

// Closes the recording, builds the list and plays it once. The writer returns to the live stream
// before the call, so the call is not written into the recording it came from. The caller owns the
// returned list; null means that it ran but cannot be called again.
ThreadedDisplayList* GfxDeviceClient::EndRecordingDisplayList(const ShaderPropertySheet* sheet)
{
    ROVED_CHECK(m_RecordingDepth != 0, nullptr, "EndRecordingDisplayList without BeginRecordingDisplayList");
    // The end marker has to be in the stream before the list is created, since the data size read
    // there decides which bytes belong to the list.
    Write(kGfxCmdEndDisplayList);
    DisplayListContext& recording = m_RecordingContext;
    ThreadedDisplayList* list =
        ThreadedDisplayList::Create(recording.stream->GetBuffer(), size_t(recording.stream->GetDataSize()), recording);
    // Read before Reset, which readies the context for the next recording.
    const bool replayable = !recording.failed;
    recording.Reset();
    LeaveRecording();
    // What was recorded happens now, whether or not the list can be kept.
    CallDisplayList(*list, sheet);
    if (!replayable)
    {
        // Drops the reference made by Create. On the stream path CallDisplayList has retained the
        // list for the worker, so it outlives this release until that call has been played.
        list->Release();
        return nullptr;
    }
    return list;
}

// Shared by the normal end of a recording and by the destructor. m_Serializing goes back to what
// it was before: true for a threaded client that does not own the device, false for one that calls
// the device directly.
void GfxDeviceClient::LeaveRecording()
{
    m_RecordingDepth = 0;
    m_CurrentContext = &m_LiveContext;
    m_Writer.SetStream(m_LiveContext.stream, false);
    m_Serializing = m_SerializingBeforeRecording;
}

// Plays a list directly or writes a call to it, then brings the client's own state to where the
// list's commands leave it. Both the live stream and an enclosing recording can take the call.
void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* sheet)
{
    if (!m_Serializing)
    {
        // The direct path writes the sheet's values into the list itself before playing it. The
        // stream path sends the values along with the call instead, behind the list pointer and
        // the flag.
        list.PatchInPlace(sheet);
        m_Worker->CallImmediate(&list);
    }
    else
    {
        const bool recorded = m_RecordingDepth != 0;
        // A call into the live stream carries its own reference to the worker; one
        // recorded into a list is held by that list, and each playback takes its own.
        list.Retain();
        if (recorded)
            m_RecordingContext.calledLists.push_back(&list);
        // Order on the stream: the list pointer, a flag that is 1 when this call brings a
        // reference with it and 0 when an enclosing list holds it, then the patch values. Only a
        // live call is published.
        Write(kGfxCmdCallDisplayList);
        m_Writer.WritePointer(&list);
        m_Writer.WriteBool(!recorded);
        list.WritePatchValues(m_Writer, sheet);
        if (!recorded)
            m_Writer.Publish();
    }
    // Getters answer as after the list's commands.
    if (list.HasShaderState())
    {
        std::memcpy(m_CurrentContext->shaderActive, list.GetActivePrograms(), sizeof(m_CurrentContext->shaderActive));
        // A list recorded around this call sets those shaders too.
        m_CurrentContext->hasShaderState = true;
    }
    // Done whether or not the list has shader state. During a recording this also notes the called
    // list's bits in the enclosing one, because m_CurrentContext is then the recording's context.
    SetUserStencilBits(list.GetUserStencilBits());
}

// Also noted by the list being recorded, which sets the value again when called.
void GfxDeviceClient::SetUserStencilBits(int32_t bits)
{
    GfxDevice::SetUserStencilBits(bits);
    m_CurrentContext->stencilRefBits = bits;
}

// Flags the current context for a command that must not run a second time. EndRecordingDisplayList
// reads the flag of the recording context and then returns null instead of the list; outside a
// recording the live context is marked, which that function does not look at.
void GfxDeviceClient::MarkUnreplayable()
{
    m_CurrentContext->failed = true;
}

// ---- Life cycle ----

GfxDeviceClient::GfxDeviceClient(bool threaded)
    : m_Threaded(threaded), m_Serializing(threaded), m_Declarations(ThreadedVertexDeclarationCache::Acquire())
{
    // Until the first SetRenderTargets the getters answer with the back buffer: one color target
    // and a depth surface, both being records owned by this client.
    m_Targets.colorCount = 1;
    InitBackBufferRecord(m_BackBufferColorRecord, true);
    InitBackBufferRecord(m_BackBufferDepthRecord, false);
    m_Targets.color[0] = &m_BackBufferColorRecord;
    m_Targets.depth = &m_BackBufferDepthRecord;
    m_MatrixChanges = kWorldMatrixChanged | kViewMatrixChanged | kProjectionMatrixChanged;
    // Only a threaded client gets the live ring, 8 * 1,024 * 1,024 = 8,388,608 bytes. Bulk data
    // above half of that, 4,194,304 bytes, is sent in chunks.
    if (threaded)
        m_LiveContext.stream->Create(StreamRingBuffer::kModeThreaded, kGfxLiveRingSize);
    m_LiveContext.ClearFlags();
    // Created for both kinds of client, since one that calls the device directly can record
    // display lists too. It is growable because a recording has no reader that would free space
    // while it is written.
    m_RecordingContext.stream->Create(StreamRingBuffer::kModeGrowable, 0);
    // Both writers start on the live stream. m_Writer moves to the recording stream and back;
    // m_LiveWriter stays, so that commands awaiting an answer reach the worker even then.
    m_Writer.SetStream(m_LiveContext.stream, false);
    m_LiveWriter.SetStream(m_LiveContext.stream, false);
}

// Makes a client and starts its worker and real device. On failure everything made so far is
// destroyed and the result is null; the destructor copes with a missing real device by sending no
// quit command.
GfxDeviceClient* GfxDeviceClient::Create(int32_t renderer, bool threaded)
{
    auto* client = NewWithLabel<GfxDeviceClient>(kMemGfxDevice, threaded);
    if (!client->Start(renderer))
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        DeleteWithLabel(client, kMemGfxDevice);
        return nullptr;
    }
    return client;
}

// Creates the worker first, lets it make the real device, then copies the values that getters
// answer without asking the worker. Returns false with m_Real null when there is no device.
bool GfxDeviceClient::Start(int32_t renderer)
{
    m_Worker = NewWithLabel<GfxDeviceWorker>(kMemGfxThread, kMaxDisplayListDepth, m_LiveContext.stream);
    m_Real = m_Worker->Startup(renderer, m_Threaded);
    if (m_Real == nullptr)
        return false;
    m_Renderer = m_Real->GetRenderer();
    m_DeviceParameter = m_Real->GetDeviceParameter();
    m_RealPresentFrameCount = m_Real->GetFrameQueueDepth();
    // Frame numbers start at the queue depth. With a depth of 2 the first PresentFrameOnSurface
    // sends frame 2 and the next one frame 3.
    m_PresentedFrames = uint32_t(m_RealPresentFrameCount);
    m_BackBufferColorRecord.real = m_Real->GetBackBufferColorSurface();
    m_BackBufferDepthRecord.real = m_Real->GetBackBufferDepthSurface();
    // OnDeviceCreated is called on this thread, so a threaded client first takes the device from
    // the worker and hands it back afterwards. For an unthreaded client both calls return at once.
    AcquireThreadOwnership();
    m_Real->OnDeviceCreated(false);
    ReleaseThreadOwnership();
    return true;
}

// The order matters: leave an open recording, release resources while commands can still be run,
// stop and delete the worker, and only then give up the declaration proxies its commands may name.
GfxDeviceClient::~GfxDeviceClient()
{
    // A recording never ended: the live stream takes the last commands.
    if (m_RecordingDepth != 0)
    {
        m_RecordingContext.Reset();
        LeaveRecording();
    }
    // Comes before the worker is told to quit, because a delete made through a serializing client
    // is itself a command that the worker has to run.
    ReleaseBaseResources();
    if (m_Worker != nullptr)
    {
        if (m_Threaded && m_Real != nullptr)
        {
            if (m_Worker->IsDeviceLost())
            {
                // The worker only drains: stop it, and wake it with a word to read.
                m_Worker->StopDraining();
                m_LiveWriter.WriteU32(0);
                m_LiveWriter.Publish();
            }
            else
                WriteLiveAndWait(kGfxCmdQuit);
        }
        // Reached after the quit command was answered, or after draining was stopped, so the
        // worker is no longer needed for queued commands.
        DeleteWithLabel(m_Worker, kMemGfxThread);
    }
    // The declaration cache is shared between clients, so this client only gives up its use; the
    // cache goes with the last user.
    m_Declarations.MergePendingDeclarations();
    ThreadedVertexDeclarationCache::Release();
}

// Takes over the other device's state except for the render targets, which start empty: the other
// device's surfaces are not records of this client. While color[0] is null the width and height
// getters return 0.
void GfxDeviceClient::CopyDeviceStateFrom(const GfxDevice& other)
{
    GfxDevice::CopyDeviceStateFrom(other);
    m_Targets = RenderTargetSetup();
    // Reading the flag changes nothing; the getter is not const on every device.
    m_SRGBWrite = const_cast<GfxDevice&>(other).GetSRGBWrite();
}

void GfxDeviceClient::WaitForWorker()
{
    m_Worker->WaitForSignal();
}

// Sends a command without operands and blocks until the worker signals. Publishing must come
// before the wait, or the worker might never see the command and both threads would stand still.
// Commands written to the live ring earlier run first, since the order of the stream is kept.
void GfxDeviceClient::WriteLiveAndWait(GfxCommand id)
{
    m_LiveWriter.WriteCommand(id);
    m_LiveWriter.Publish();
    WaitForWorker();
}

// Writes the command, a 16-byte header at a multiple of 8, then the characters. The length counts
// the closing NUL: "Main" gives 5, and its characters take 8 bytes in the stream after padding to
// 4.
void GfxDeviceClient::WriteNamed(GfxCommand id, void* object, const char* name)
{
    const int32_t length = int32_t(std::strlen(name) + 1);
    Write(id);
    m_Writer.WriteAlignedValue(NamedObjectHeader{object, length, 0});
    m_Writer.WriteBlock(name, size_t(length));
}

// ---- State ----

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    // The client's matrices start again from identity, all of them, so that its
    // getters answer no matrix of the state that was given up.
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixView].SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixProjection].SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixInverseView].SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixViewProjection].SetIdentity();
    m_MatrixChanges = kWorldMatrixChanged | kViewMatrixChanged | kProjectionMatrixChanged;
    if (!m_Serializing)
        return m_Real->InvalidateState();
    Write(kGfxCmdInvalidateState);
}

// Asked of the real device at once, without a command; null as long as there is no real device.
void* GfxDeviceClient::GetNativeContext()
{
    return m_Real != nullptr ? m_Real->GetNativeContext() : nullptr;
}

void GfxDeviceClient::SetDeviceDescriptionValue(int32_t value)
{
    m_DeviceParameter = value;
    if (!m_Serializing)
        return m_Real->SetDeviceDescriptionValue(value);
    Write(kGfxCmdSetDeviceDescriptionValue);
    m_Writer.WriteI32(value);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (!m_Serializing)
        return m_Real->Clear(clearFlags, color, depth, stencil);
    Write(kGfxCmdClear);
    m_Writer.WriteU32(clearFlags);
    m_Writer.WriteBlock(color, 16);
    m_Writer.WriteF32(depth);
    m_Writer.WriteI32(stencil);
    // Publishing lets the worker start on the clear while this thread goes on writing.
    m_Writer.Publish();
}

// Does nothing when the value is unchanged, which saves both the matrix work and a command.
void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (m_InvertProjectionMatrix == enable)
        return;
    // The client's matrices are updated for its getters only. The wrapper keeps
    // UpdateViewProjectionMatrix, should the base class call it, from passing on an update of its
    // own beside the command written below.
    UpdateOwnMatrices([&] { GfxDevice::SetInvertProjectionMatrix(enable); });
    if (!m_Serializing)
        return m_Real->SetInvertProjectionMatrix(enable);
    Write(kGfxCmdSetInvertProjectionMatrix);
    m_Writer.WriteBool(enable);
}

void GfxDeviceClient::BlendBarrier()
{
    if (!m_Serializing)
        return m_Real->BlendBarrier();
    // Not published here. Small state commands may wait in the ring until a later command
    // publishes, or until the writer runs out of room and publishes before it waits.
    Write(kGfxCmdBlendBarrier);
}

// Passed on only when commands go straight to the device: a recorded stream
// keeps blending, which draws the same pixels.
void GfxDeviceClient::SetOpaqueSource(bool opaque)
{
    if (!m_Serializing)
        m_Real->SetOpaqueSource(opaque);
}

// Returns one record for each distinct description. A repeated request gives the same pointer and
// sends nothing. The record is held through a unique_ptr, so its address, which callers and the
// stream both keep, does not change when the map grows.
template <typename State>
const State* GfxDeviceClient::CreateState(std::map<std::string, std::unique_ptr<ClientStateRecord<State>>>& map,
                                          const State& state, GfxCommand command)
{
    // Looking up a new key inserts an empty pointer, so null here means that the state has not
    // been asked for before.
    std::unique_ptr<ClientStateRecord<State>>& record = map[StateKey(state)];
    if (record != nullptr)
        return &record->description;
    record = std::make_unique<ClientStateRecord<State>>();
    // Has to be filled in before the record's pointer is published, because the worker may read
    // the record as soon as it sees the command.
    record->description = state;
    if (m_Serializing)
    {
        Write(command);
        m_Writer.WritePointer(record.get());
        m_Writer.Publish();
    }
    else
    {
        GfxDevice& real = *m_Real;
        // Chosen at compile time, so each instance contains the create call of its own state type
        // alone.
        if constexpr (std::is_same_v<State, DeviceBlendState>)
            record->real = real.CreateBlendState(state);
        else if constexpr (std::is_same_v<State, DeviceDepthState>)
            record->real = real.CreateDepthState(state);
        else if constexpr (std::is_same_v<State, DeviceStencilState>)
            record->real = real.CreateStencilState(state);
        else
            record->real = real.CreateRasterState(state);
    }
    return &record->description;
}

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const DeviceBlendState& state)
{
    return CreateState(m_BlendStates, state, kGfxCmdCreateBlendState);
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const DeviceDepthState& state)
{
    return CreateState(m_DepthStates, state, kGfxCmdCreateDepthState);
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const DeviceStencilState& state)
{
    return CreateState(m_StencilStates, state, kGfxCmdCreateStencilState);
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const DeviceRasterState& state)
{
    return CreateState(m_RasterStates, state, kGfxCmdCreateRasterState);
}

// A direct call turns the client's pointer into the real device's state. The stream carries the
// client's pointer instead, as the real state may not have been made yet when this runs; its
// create command stands earlier in the stream.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    if (!m_Serializing)
        return m_Real->SetBlendState(RealState(state));
    Write(kGfxCmdSetBlendState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serializing)
        return m_Real->SetRasterState(RealState(state));
    Write(kGfxCmdSetRasterState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serializing)
        return m_Real->SetDepthState(RealState(state));
    Write(kGfxCmdSetDepthState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    if (!m_Serializing)
        return m_Real->SetStencilState(RealState(state), stencilRef);
    Write(kGfxCmdSetStencilState);
    m_Writer.WritePointer(state);
    m_Writer.WriteI32(stencilRef);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // Stored on both paths, since GetSRGBWrite answers from this copy and not from the device,
    // which may be several commands behind.
    m_SRGBWrite = enable;
    if (!m_Serializing)
        return m_Real->SetSRGBWrite(enable);
    Write(kGfxCmdSetSRGBWrite);
    m_Writer.WriteBool(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    if (!m_Serializing)
        return m_Real->SetUserBackfaceMode(enable);
    Write(kGfxCmdSetUserBackfaceMode);
    m_Writer.WriteBool(enable);
}

void GfxDeviceClient::SetForceCullMode(int32_t cullMode)
{
    m_ForceCullMode = cullMode;
    if (!m_Serializing)
        return m_Real->SetForceCullMode(cullMode);
    Write(kGfxCmdSetForceCullMode);
    m_Writer.WriteI32(cullMode);
}

void GfxDeviceClient::SetWireframe(bool enable)
{
    m_Wireframe = enable;
    if (!m_Serializing)
        return m_Real->SetWireframe(enable);
    Write(kGfxCmdSetWireframe);
    m_Writer.WriteBool(enable);
}

// ---- Matrices ----

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    if (!m_Serializing)
        return m_Real->SetWorldMatrix(matrix);
    Write(kGfxCmdSetWorldMatrix);
    // The matrix's 64 bytes are copied into the stream, so the caller may change or drop its
    // matrix as soon as this returns.
    m_Writer.WriteValue(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    // Same wrapping as for the inverted projection: the base class updates the client's copy, and
    // the one command below makes the real device do its own update.
    UpdateOwnMatrices([&] { GfxDevice::SetViewMatrix(matrix); });
    if (!m_Serializing)
        return m_Real->SetViewMatrix(matrix);
    Write(kGfxCmdSetViewMatrix);
    m_Writer.WriteValue(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (!m_Serializing)
        return m_Real->SetProjectionMatrix(matrix);
    Write(kGfxCmdSetProjectionMatrix);
    m_Writer.WriteValue(matrix);
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    // True while another setter updates the client's matrices. That setter sends its own command,
    // so passing this update on as well would make the real device do the work twice.
    if (m_UpdatingOwnMatrices)
        return;
    if (!m_Serializing)
        return m_Real->UpdateViewProjectionMatrix();
    Write(kGfxCmdUpdateViewProjectionMatrix);
}

void GfxDeviceClient::SetWorldWinding(bool flipped)
{
    m_WorldWinding = flipped;
    if (!m_Serializing)
        return m_Real->SetWorldWinding(flipped);
    Write(kGfxCmdSetWorldWinding);
    m_Writer.WriteBool(flipped);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_Serializing)
        return m_Real->SetViewport(rect);
    Write(kGfxCmdSetViewport);
    m_Writer.WriteValue(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorState = 1;
    if (!m_Serializing)
        return m_Real->SetScissorRect(rect);
    Write(kGfxCmdSetScissorRect);
    m_Writer.WriteValue(rect);
}

// Only the state is cleared. GetScissorRect still returns the last rectangle, so ask
// IsScissorEnabled whether it applies.
void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (!m_Serializing)
        return m_Real->DisableScissor();
    Write(kGfxCmdDisableScissor);
}

// ---- Textures and programs ----

void GfxDeviceClient::SetTextures(int32_t shaderType, int32_t count, const TextureBinding* bindings)
{
    if (!m_Serializing)
        return m_Real->SetTextures(shaderType, count, bindings);
    Write(kGfxCmdSetTextures);
    m_Writer.WriteI32(shaderType);
    m_Writer.WriteI32(count);
    // All bindings go as one block right after their count, which the reader needs to know the
    // block's size.
    m_Writer.WriteBlock(bindings, sizeof(TextureBinding) * size_t(count));
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                       int32_t anisoLevel, bool hasMipMap, int32_t colorSpace, float mipBias,
                                       int32_t usageMode)
{
    if (!m_Serializing)
        return m_Real->SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel, hasMipMap, colorSpace,
                                        mipBias, usageMode);
    Write(kGfxCmdSetTextureParams);
    const TextureParamsPayload payload{texture, dimension,           filterMode, wrapMode, anisoLevel,
                                       mipBias, hasMipMap ? 1u : 0u, colorSpace, usageMode};
    // The 36-byte record is made of 4-byte fields, the bool widened to a word, so it has no
    // padding and needs no alignment beyond the stream's own 4 bytes.
    m_Writer.WriteValue(payload);
    m_Writer.Publish();
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    if (!m_Serializing)
        return m_Real->SetShaderPropertiesCopied(sheet);
    const size_t size = sheet.GetFlatSize();
    Write(kGfxCmdSetShaderPropertiesCopied);
    m_Writer.WriteA64(size);
    // The sheet writes its flat form straight into the stream, without a buffer in between. The
    // space reserved is exactly GetFlatSize, so WriteFlat must produce no more than that.
    sheet.WriteFlat(static_cast<uint8_t*>(m_Writer.ReserveBlock(size)));
}

// The render thread reads the sheet itself, under a reference of its own.
void GfxDeviceClient::SetShaderPropertiesShared(ShaderPropertySheet* sheet)
{
    if (!m_Serializing)
        return m_Real->SetShaderPropertiesShared(sheet);
    // A list plays its commands at every call, but one reference can be dropped
    // only once: a recording keeps the sheet's values in their flat form.
    if (IsRecordingDisplayList())
        return SetShaderPropertiesCopied(*sheet);
    // The worker drops this reference once the real device has the sheet.
    sheet->AddRef();
    Write(kGfxCmdSetShaderPropertiesShared);
    m_Writer.WritePointer(sheet);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const GpuProgramSource& source,
                                              CreateGpuProgramOutput& output)
{
    // The device's own thread goes on directly; handing itself a request and waiting for it would
    // never end. Other threads use the request below when commands are sent at once.
    if (!SendsAtOnce() || IsRealGfxDeviceThread())
        return m_Real->CreateGpuProgram(programType, source, output);
    // The request lives on this stack and is filled in by the worker, which is why this function
    // waits before it returns. It is queued before the command is published, so that the worker
    // finds it when it reaches the command.
    GfxDeviceWorker::GpuProgramRequest request;
    request.programType = programType;
    request.source = &source;
    request.output = &output;
    m_Worker->QueueGpuProgramRequest(&request);
    m_LiveWriter.WriteCommand(kGfxCmdProcessGpuProgramRequests);
    m_LiveWriter.Publish();
    // A worker that has lost its device only drains the stream, so no completion is waited for
    // then.
    if (!m_Worker->IsDeviceLost())
        request.done.Wait();
    return request.result;
}

// Packs the values of all six kinds into one temporary buffer, works out each kind's size and
// passes the result to SetResolvedShaders. Patches, the places a later call of the list can refill
// from another sheet, are gathered only while recording.
void GfxDeviceClient::SetShadersMainThread(const Shading::SubProgram* const programs[6],
                                           const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    GpuProgram* gpuPrograms[6];
    const GpuProgramParameters* parameters[6];
    const uint8_t* values[6];
    GpuParameterPatchList patches;
    GraphicsHelper::PackShaderStageParameters(buffer, gpuPrograms, parameters, values, programs, local, global,
                                              IsRecordingDisplayList() ? &patches : nullptr);
    // Each present kind's values run to the next present kind's, or to the end.
    uint32_t sizes[6] = {};
    for (int kind = 0; kind < 6; ++kind)
    {
        if (gpuPrograms[kind] == nullptr)
            continue;
        // With kind 1 at offset 0 and kind 2 at offset 96 of a 160-byte buffer, kind 1 gets 96 - 0
        // = 96 bytes and kind 2, the last one present, 160 - 96 = 64. Bytes between two blocks
        // count toward the earlier one.
        const uint8_t* end = buffer.data() + buffer.size();
        for (int next = kind + 1; next < 6; ++next)
            if (values[next] != nullptr)
            {
                end = values[next];
                break;
            }
        sizes[kind] = uint32_t(end - values[kind]);
    }
    SetResolvedShaders(gpuPrograms, parameters, values, sizes, &patches, buffer.data());
}

// Notes which shader kinds are active, then passes the programs on. In the stream come the twelve
// pointers and, for each program present, a size word and its values. valuesBase is the start of
// the packed buffer and is used only to place patches, so it matters only when patches are given.
void GfxDeviceClient::SetResolvedShaders(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                                         const uint8_t* const values[6], const uint32_t sizes[6],
                                         const GpuParameterPatchList* patches, const uint8_t* valuesBase)
{
    // A kind is active when its slot holds a program of that kind; one linked
    // program of all stages makes the vertex and fragment kinds active.
    bool* active = m_CurrentContext->shaderActive;
    // Each call replaces the whole set, so a kind missing from this one stops being active.
    std::fill(active, active + 6, false);
    for (int kind = 0; kind < 6; ++kind)
    {
        if (programs[kind] == nullptr)
            continue;
        const int32_t programKind = programs[kind]->GetKind();
        if (programKind == kind)
            active[kind] = true;
        else if (programKind == GpuProgram::kCombinedProgramKind)
            active[1] = active[2] = true;
    }
    m_CurrentContext->hasShaderState = true;
    // A default texture came from no sheet: a call of the list could not bind it again.
    if (patches != nullptr && patches->unpatchableTexture)
        MarkUnreplayable();
    if (!m_Serializing)
        return m_Real->SetShadersThreadable(programs, parameters, values);
    // Holds six program and six parameter pointers, absent ones being null. The reader learns from
    // these nulls which kinds have a size and values behind the block.
    struct Programs
    {
        GpuProgram* programs[6];
        const GpuProgramParameters* parameters[6];
    } block;
    std::memcpy(block.programs, programs, sizeof(block.programs));
    std::memcpy(block.parameters, parameters, sizeof(block.parameters));
    Write(kGfxCmdSetShaders);
    m_Writer.WriteAlignedValue(block);
    // Values follow in kind order, and nothing at all is written for an absent kind. With programs
    // in slots 1 and 2 the stream holds size 1, values 1, size 2, values 2.
    for (int kind = 0; kind < 6; ++kind)
    {
        if (programs[kind] == nullptr)
            continue;
        m_Writer.WriteU32(sizes[kind]);
        // The address inside the stream is kept because AddPatches turns it into a position within
        // the recording.
        auto* block = static_cast<uint8_t*>(m_Writer.ReserveBlock(sizes[kind]));
        if (sizes[kind] != 0) // a program without constants may pass no storage
            std::memcpy(block, values[kind], sizes[kind]);
        if (patches != nullptr && IsRecordingDisplayList())
            AddPatches(*patches, valuesBase, block, values[kind], sizes[kind]);
    }
}

// Notes the patches whose values lie in one program's block, by their place in
// the recording.
void GfxDeviceClient::AddPatches(const GpuParameterPatchList& patches, const uint8_t* valuesBase, const uint8_t* block,
                                 const uint8_t* blockValues, uint32_t size)
{
    DisplayListContext& level = m_RecordingContext;
    const auto* recording = reinterpret_cast<const uint8_t*>(level.stream->GetBuffer());
    // Where this program's values start in the packed buffer; patch offsets are counted from the
    // start of that same buffer.
    const size_t begin = size_t(blockValues - valuesBase);
    for (const GpuParameterPatch& patch : patches.patches)
    {
        // The range is half open, so a patch at the very end of one block belongs to the next
        // block and is noted once.
        if (patch.streamOffset < begin || patch.streamOffset >= begin + size)
            continue;
        // A patch at packed offset 112, in a block that begins at 96 and was written at recording
        // offset 4,000, gets 4,000 + (112 - 96) = 4,016. An offset stays right where a pointer
        // would not, should the recording's buffer move later.
        const uint64_t destination = uint64_t(block - recording) + (patch.streamOffset - begin);
        level.patches.Add(DisplayListPatchKind(patch.kind),
                          DisplayListPatch{patch.sourceIndex, patch.name, destination, patch.elementCount, patch.unit,
                                           patch.sampler});
    }
}

// Answers from the current context, so during a recording it tells what the list has set up to
// now. A kind outside 0 to 5 gives false.
bool GfxDeviceClient::IsShaderActive(int32_t programKind)
{
    return programKind >= 0 && programKind < 6 && m_CurrentContext->shaderActive[programKind];
}

void GfxDeviceClient::DestroySubProgram(Shading::SubProgram* subProgram)
{
    if (!m_Serializing)
        return m_Real->DestroySubProgram(subProgram);
    // A list would play this command at every call, but the object can be destroyed only once.
    MarkUnreplayable();
    Write(kGfxCmdDestroySubProgram);
    m_Writer.WritePointer(subProgram);
}

void GfxDeviceClient::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    if (!m_Serializing)
        return m_Real->DestroyGpuProgramParameters(parameters);
    // As for a sub program: a second playback would name parameters that are already gone.
    MarkUnreplayable();
    Write(kGfxCmdDestroyGpuProgramParameters);
    m_Writer.WritePointer(parameters);
}

void GfxDeviceClient::UpdateConstantBuffer(int32_t id, size_t size, const void* data)
{
    if (!m_Serializing)
        return m_Real->UpdateConstantBuffer(id, size, data);
    // A 24-byte record with its padding written out, so the 64-bit size sits at offset 8. hasData
    // tells the reader whether bytes follow; without data the size is still sent.
    const struct
    {
        int32_t id;
        int32_t padding;
        uint64_t size;
        uint32_t hasData;
        uint32_t padding2;
    } update{id, 0, size, data != nullptr ? 1u : 0u, 0};
    Write(kGfxCmdUpdateConstantBuffer);
    m_Writer.WriteAlignedValue(update);
    if (data != nullptr)
        m_Writer.WriteData(data, size);
}

// ---- Buffers and draws ----

GfxBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    auto* proxy = NewWithLabel<ThreadedBuffer>(kMemGfxThread, kGfxBufferKindIndex);
    LinkBuffer(proxy);
    if (!m_Serializing)
    {
        proxy->real = m_Real->CreateIndexBuffer();
        return proxy;
    }
    // The proxy is returned before the worker has made the real buffer. Commands that use the
    // buffer come later in the stream, so they find it made by then.
    Write(kGfxCmdCreateIndexBuffer);
    m_Writer.WritePointer(proxy);
    m_Writer.Publish();
    return proxy;
}

GfxBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    auto* proxy = NewWithLabel<ThreadedBuffer>(kMemGfxThread, kGfxBufferKindVertex);
    LinkBuffer(proxy);
    if (!m_Serializing)
    {
        proxy->real = m_Real->CreateVertexBuffer();
        return proxy;
    }
    Write(kGfxCmdCreateVertexBuffer);
    m_Writer.WritePointer(proxy);
    m_Writer.Publish();
    return proxy;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                   uint32_t flags)
{
    auto* proxy = static_cast<ThreadedBuffer*>(buffer);
    // Kept in the proxy on both paths, so that BeginBufferWrite knows the buffer's size without
    // asking the worker.
    proxy->usage = usage;
    proxy->mode = mode;
    proxy->SetSize(size);
    if (!m_Serializing)
        return m_Real->UpdateBuffer(proxy->real, usage, mode, size, data, flags);
    struct Update
    {
        ThreadedBuffer* buffer;
        int32_t usage, mode;
        uint64_t size;
        uint32_t flags, hasData;
    } update{proxy, usage, mode, size, flags, data != nullptr ? 1u : 0u};
    Write(kGfxCmdUpdateBuffer);
    m_Writer.WriteAlignedValue(update);
    // With bit 0 of the flags set only the pointer travels, and the caller must keep the bytes
    // alive until the worker has used them. Otherwise they are copied into the stream and may be
    // freed on return.
    if (data != nullptr)
        m_Writer.WriteBulk(data, size, (flags & 1) != 0);
    m_Writer.Publish();
}

// Directly this returns the real device's memory. Serializing, it returns a temporary block of the
// client, which EndBufferWrite copies into the stream and frees. The proxy remembers one such
// block, so each begin has to be ended before the next on the same buffer.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    auto* proxy = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serializing)
        return m_Real->BeginBufferWrite(proxy->real, offset, size);
    // Offset 0 with size 0 stands for the whole buffer: after an UpdateBuffer with 4,096 bytes the
    // block is 4,096 bytes long.
    if (offset == 0 && size == 0)
        size = proxy->GetSize();
    proxy->pendingWrite = ROVED_MALLOC_ALIGNED(kMemGfxThread, size, 32);
    proxy->pendingOffset = offset;
    proxy->pendingSize = size;
    return proxy->pendingWrite;
}

// Sends what was written since BeginBufferWrite. Only the first bytesWritten bytes go, to the
// offset given at the beginning; with 0 nothing is sent, yet the block is still freed.
void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    auto* proxy = static_cast<ThreadedBuffer*>(buffer);
    // A write begun directly on the real device left no temporary block, so it is ended there as
    // well.
    if (!m_Serializing || proxy->pendingWrite == nullptr)
        return m_Real->EndBufferWrite(proxy->real, bytesWritten);
    if (bytesWritten > 0)
    {
        struct Range
        {
            ThreadedBuffer* buffer;
            uint64_t offset;
            uint64_t size;
        } range{proxy, proxy->pendingOffset, bytesWritten};
        Write(kGfxCmdWriteBufferRange);
        m_Writer.WriteAlignedValue(range);
        // Never by reference: the block is freed a few lines below, when the worker may not have
        // come to the command yet.
        m_Writer.WriteBulk(proxy->pendingWrite, bytesWritten, false);
        m_Writer.Publish();
    }
    ROVED_FREE(kMemGfxThread, proxy->pendingWrite);
    proxy->pendingWrite = nullptr;
    proxy->pendingOffset = 0;
    proxy->pendingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    auto* proxy = static_cast<ThreadedBuffer*>(buffer);
    UnlinkBuffer(proxy);
    if (!m_Serializing)
    {
        if (proxy->real != nullptr)
            m_Real->DeleteBuffer(proxy->real);
        DeleteWithLabel(proxy, kMemGfxThread);
        return;
    }
    // The proxy is not deleted here, because commands already in the stream may still name it. Its
    // pointer goes to the worker behind all of those.
    Write(kGfxCmdDeleteBuffer);
    m_Writer.WritePointer(proxy);
    m_Writer.Publish();
}

// Needs no command: the shared cache returns a proxy for the layout, and the real declaration is
// made when one is first needed.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

// Used on the direct path. The real declaration is made at the first use and kept in the proxy, so
// later draws with the same layout cost one look at the pointer. Null stays null.
VertexDeclaration* GfxDeviceClient::RealDeclaration(VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return nullptr;
    auto* proxy = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (proxy->real == nullptr)
        proxy->real = m_Real->GetVertexDeclaration(proxy->layout);
    return proxy->real;
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                  const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                  const ChannelAssigns& channels)
{
    // Keeps the fixed-size tables below from being overrun; streams beyond kMaxVertexStreams are
    // left out of the draw.
    streamCount = std::min(streamCount, kMaxVertexStreams);
    if (!m_Serializing)
    {
        VertexStreamSource real[kMaxVertexStreams];
        for (int32_t i = 0; i < streamCount; ++i)
            real[i] = {RealBuffer(streams[i].buffer), streams[i].stride};
        return m_Real->DrawBuffers(RealBuffer(indexBuffer), real, streamCount, ranges, rangeCount,
                                   RealDeclaration(declaration), channels);
    }
    struct Head
    {
        GfxBuffer* indexBuffer;
        uint32_t streamCount, rangeCount;
        VertexDeclaration* declaration;
        ChannelAssigns channels;
    } head{indexBuffer, uint32_t(streamCount), uint32_t(rangeCount), declaration, channels};
    struct Stream
    {
        GfxBuffer* buffer;
        uint32_t stride, padding;
    } table[kMaxVertexStreams] = {};
    for (int32_t i = 0; i < streamCount; ++i)
        table[i] = {streams[i].buffer, streams[i].stride, 0};
    // Order on the stream: the head, one 16-byte entry for each vertex stream, then the ranges.
    // Both counts stand in the head, so two streams mean 32 bytes of entries before the first
    // range. The buffers and the declaration are the client's proxies.
    Write(kGfxCmdDrawBuffers);
    m_Writer.WriteAlignedValue(head);
    m_Writer.WriteAlignedBlock(table, sizeof(Stream) * size_t(streamCount));
    m_Writer.WriteBlock(ranges, sizeof(DrawBuffersRange) * size_t(rangeCount));
    m_Writer.Publish();
}

void GfxDeviceClient::AddSetPassCall()
{
    if (!m_Serializing)
        return m_Real->AddSetPassCall();
    Write(kGfxCmdAddSetPassCall);
}

// Shared data stays alive until the commands before the release have run: the
// worker may still read it (uploads by reference).
void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    if (!m_Serializing)
        return m_Real->ReleaseSharedMeshData(data);
    Write(kGfxCmdReleaseSharedMeshData);
    m_Writer.WritePointer(data);
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (!m_Serializing)
        return m_Real->ReleaseSharedTextureData(data);
    Write(kGfxCmdReleaseSharedTextureData);
    m_Writer.WritePointer(data);
}

void GfxDeviceClient::ReleaseAsyncCommandHeader(ThreadSharedObject* data)
{
    if (!m_Serializing)
        return m_Real->ReleaseAsyncCommandHeader(data);
    Write(kGfxCmdReleaseAsyncCommandHeader);
    m_Writer.WritePointer(data);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinningPoseBuffer()
{
    auto* proxy = NewWithLabel<ThreadedGPUSkinPoseBuffer>(kMemGfxThread);
    if (!m_Serializing)
    {
        proxy->real = m_Real->CreateGPUSkinningPoseBuffer();
        return proxy;
    }
    Write(kGfxCmdCreateGPUSkinningPoseBuffer);
    m_Writer.WritePointer(proxy);
    m_Writer.Publish();
    return proxy;
}

void GfxDeviceClient::DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (proxy == nullptr)
        return;
    if (!m_Serializing)
    {
        if (proxy->real != nullptr)
            m_Real->DeleteGPUSkinningPoseBuffer(proxy->real);
        DeleteWithLabel(proxy, kMemGfxThread);
        return;
    }
    // The proxy travels with the command instead of being deleted here, since earlier skinning
    // commands in the stream may still use it.
    Write(kGfxCmdDeleteGPUSkinningPoseBuffer);
    m_Writer.WritePointer(proxy);
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t boneCount)
{
    auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // A negative count becomes 0, so the byte size computed from it cannot turn into a huge
    // number: 50 bones make 50 * 64 = 3,200 bytes, and -1 makes 0.
    proxy->boneCount = uint32_t(std::max(boneCount, 0));
    if (!m_Serializing)
        return m_Real->UpdateSkinPoseBuffer(proxy->real, poses, boneCount);
    Write(kGfxCmdUpdateSkinPoseBuffer);
    m_Writer.WritePointer(proxy);
    m_Writer.WriteI32(boneCount);
    m_Writer.WriteBulk(poses, size_t(proxy->boneCount) * sizeof(Matrix4x4f), false);
    m_Writer.Publish();
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* sourceBuffer, GPUSkinPoseBuffer* poses,
                                GfxBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex,
                                uint32_t channelMask, bool lastThisFrame)
{
    if (!m_Serializing)
        return m_Real->SkinOnGPU(VertexStreamSource{RealBuffer(source.buffer), source.stride}, RealBuffer(sourceBuffer),
                                 RealPoses(poses), RealBuffer(destination), vertexCount, bonesPerVertex, channelMask,
                                 lastThisFrame);
    Write(kGfxCmdSkinOnGPU);
    m_Writer.WriteAlignedValue(SkinOnGPUPayload{source, sourceBuffer, poses, destination, vertexCount, bonesPerVertex,
                                                channelMask, lastThisFrame ? 1u : 0u});
    m_Writer.Publish();
}

// ---- Render targets ----

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    const RenderSurfaceBase* color = setup.color[0];
    // A mismatch is only reported; the targets are set all the same. A back buffer color surface
    // is left out of the comparison, and so is a setup without a depth surface.
    if (color != nullptr && color->isBackBuffer == 0 && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    // Keeps the caller's own records, so the getters return the surfaces that were passed in and
    // never the real ones behind them.
    m_Targets = setup;
    m_ActiveCubeFace = setup.cubemapFace;
    if (!m_Serializing)
    {
        RenderTargetSetup real = setup;
        // Slot 0 is translated even when the color count is 0. A slot whose surface is null, or
        // has no real surface behind it, gets the real back buffer, so the device is handed a
        // surface for each slot it uses.
        for (int32_t i = 0; i < std::max(setup.colorCount, 1) && i < kMaxColorRenderTargets; ++i)
            real.color[i] = RealSurface(setup.color[i]) != nullptr ? RealSurface(setup.color[i])
                                                                   : m_Real->GetBackBufferColorSurface();
        real.depth =
            RealSurface(setup.depth) != nullptr ? RealSurface(setup.depth) : m_Real->GetBackBufferDepthSurface();
        return m_Real->SetRenderTargets(real);
    }
    Write(kGfxCmdSetRenderTargets);
    m_Writer.WriteAlignedValue(setup);
    m_Writer.Publish();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serializing)
        return m_Real->ResolveColorSurface(RealSurface(source), RealSurface(destination));
    Write(kGfxCmdResolveColorSurface);
    m_Writer.WritePointer(source);
    m_Writer.WritePointer(destination);
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Serializing)
        return m_Real->ResolveDepthIntoTexture(RealSurface(color), RealSurface(depth));
    Write(kGfxCmdResolveDepthIntoTexture);
    m_Writer.WritePointer(color);
    m_Writer.WritePointer(depth);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    if (!m_Serializing)
    {
        // A local holds the real pointer because the device takes it by reference; whatever it
        // does to it, the caller's handle stays as it was.
        RenderSurfaceBase* real = RealSurface(surface);
        return m_Real->DiscardContents(real);
    }
    Write(kGfxCmdDiscardContents);
    m_Writer.WritePointer(surface);
}

// Returns the client's record, not the real surface; null for an index out of range.
RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int32_t index)
{
    return index >= 0 && index < kMaxColorRenderTargets ? m_Targets.color[index] : nullptr;
}

int32_t GfxDeviceClient::GetActiveRenderTargetWidth()
{
    RenderSurfaceBase* surface = m_Targets.color[0];
    if (surface == nullptr)
        return 0;
    // The record's own width counts unless it is 0, as a back buffer record's may be. With 0 there
    // and 1,920 on the real surface the answer is 1,920; without a real surface it is 0. The
    // height works the same way.
    return surface->width != 0 || RealSurface(surface) == nullptr ? surface->width : RealSurface(surface)->width;
}

int32_t GfxDeviceClient::GetActiveRenderTargetHeight()
{
    RenderSurfaceBase* surface = m_Targets.color[0];
    if (surface == nullptr)
        return 0;
    return surface->height != 0 || RealSurface(surface) == nullptr ? surface->height : RealSurface(surface)->height;
}

RenderSurfaceBase* GfxDeviceClient::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    return RealSurface(surface);
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Serializing)
        m_Real->SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
    else
    {
        Write(kGfxCmdSetBackBufferColorDepthSurface);
        m_Writer.WritePointer(color);
        m_Writer.WritePointer(depth);
        m_Writer.Publish();
    }
    // A given surface's description is taken over into the back buffer record, whose address must
    // stay the same because m_Targets may point at it. The record keeps its own real pointer and
    // is marked as back buffer again, whatever the source says. A null source leaves its record
    // alone.
    for (auto [record, source] :
         {std::pair{&m_BackBufferColorRecord, color}, std::pair{&m_BackBufferDepthRecord, depth}})
    {
        if (source == nullptr)
            continue;
        RenderSurfaceBase* real = record->real;
        static_cast<RenderSurfaceBase&>(*record) = *source;
        record->real = real;
        record->isBackBuffer = 1;
    }
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    auto* record = NewWithLabel<ClientRenderSurface>(kMemGfxThread);
    record->samples = 1;
    record->dimension = 2;
    record->isColor = color ? 1 : 0;
    if (!m_Serializing)
    {
        record->real = m_Real->AllocRenderSurface(color);
        return record;
    }
    // The caller can use the record at once. Commands that name it stand behind this one, so the
    // real surface exists by the time they run.
    Write(kGfxCmdAllocRenderSurface);
    m_Writer.WritePointer(record);
    m_Writer.WriteBool(color);
    return record;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    auto* record = static_cast<ClientRenderSurface*>(surface);
    if (!m_Serializing)
    {
        if (record->real != nullptr)
            m_Real->DeallocRenderSurface(record->real);
        DeleteWithLabel(record, kMemGfxThread);
        return;
    }
    // The record must outlive this call, as commands before this one may still refer to it; the
    // worker gets its pointer.
    Write(kGfxCmdDeallocRenderSurface);
    m_Writer.WritePointer(record);
}

bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    if (!m_Serializing)
    {
        RenderSurfaceBase* real = RealSurface(surface);
        // The real record takes the client's whole description except for the load and store
        // actions, which belong to the real device's side and are put back after the copy.
        const uint8_t load = real->loadAction, store = real->storeAction;
        *real = *surface;
        real->loadAction = load;
        real->storeAction = store;
        return m_Real->CreateColorSurfacePlatform(real, colorFormat);
    }
    Write(kGfxCmdCreateColorSurfacePlatform);
    m_Writer.WritePointer(surface);
    m_Writer.WriteI32(colorFormat);
    // The surface is made later by the worker, so on this path true means that the command was
    // written, not that the surface exists.
    return true;
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    if (!m_Serializing)
    {
        RenderSurfaceBase* real = RealSurface(surface);
        const uint8_t load = real->loadAction, store = real->storeAction;
        *real = *surface;
        // Put back after the copy, as for a color surface.
        real->loadAction = load;
        real->storeAction = store;
        return m_Real->CreateDepthSurfacePlatform(real, depthFormat);
    }
    Write(kGfxCmdCreateDepthSurfacePlatform);
    m_Writer.WritePointer(surface);
    m_Writer.WriteI32(depthFormat);
    return true;
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (!m_Serializing)
        return m_Real->DestroyRenderSurfacePlatform(RealSurface(surface));
    Write(kGfxCmdDestroyRenderSurfacePlatform);
    m_Writer.WritePointer(surface);
}

void GfxDeviceClient::AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    // Only the description is copied: the real record behind the handle may
    // still be being made by the worker, which alone writes it then.
    static_cast<RenderSurfaceBase&>(*destination) = *source;
    if (!m_Serializing)
        return m_Real->AliasRenderSurfacePlatform(RealSurface(destination), RealSurface(source));
    Write(kGfxCmdAliasRenderSurfacePlatform);
    m_Writer.WritePointer(destination);
    m_Writer.WritePointer(source);
}

void GfxDeviceClient::AliasSurfaceTexture(RenderSurfaceBase* surface, TextureID texture)
{
    if (!m_Serializing)
        return m_Real->AliasSurfaceTexture(RealSurface(surface), texture);
    Write(kGfxCmdAliasSurfaceTexture);
    m_Writer.WritePointer(surface);
    m_Writer.WriteU32(texture.id);
}

bool GfxDeviceClient::IsValidRenderTargetSize(int32_t width, int32_t height)
{
    return m_Real->IsValidRenderTargetSize(width, height);
}

void GfxDeviceClient::SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask)
{
    if (!m_Serializing)
        return m_Real->SetRenderSurfaceFlags(RealSurface(surface), flags, keepMask);
    Write(kGfxCmdSetRenderSurfaceFlags);
    m_Writer.WritePointer(surface);
    m_Writer.WriteU32(flags);
    m_Writer.WriteU32(keepMask);
}

// ---- Texture data ----

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension)
{
    if (!m_Serializing)
        return m_Real->RegisterNativeTexture(texture, nativeTexture, dimension);
    // The named padding puts the pointer at offset 8 and makes sure each of the 24 bytes has a
    // known value.
    const struct
    {
        uint32_t texture;
        uint32_t padding;
        void* native;
        int32_t dimension;
        uint32_t padding2;
    } native{texture.id, 0, nativeTexture, dimension, 0};
    Write(kGfxCmdRegisterNativeTexture);
    m_Writer.WriteAlignedValue(native);
    m_Writer.Publish();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serializing)
        return m_Real->UnregisterNativeTexture(texture);
    Write(kGfxCmdUnregisterNativeTexture);
    m_Writer.WriteU32(texture.id);
    m_Writer.Publish();
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size,
                                      int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace)
{
    if (!m_Serializing)
        return m_Real->UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags,
                                       usageMode, colorSpace);
    const struct
    {
        TextureID texture;
        int32_t dimension;
        uint32_t size;
        int32_t width, height, format, mips;
        uint32_t flags;
        int32_t usage, colorSpace;
    } upload{texture, dimension, uint32_t(size), width, height, format, mipCount, uploadFlags, usageMode, colorSpace};
    // The upload is meant to happen once. A recording that contains it still runs when it ends,
    // but no list is returned for further calls.
    MarkUnreplayable();
    Write(kGfxCmdUploadTexture2D);
    m_Writer.WriteValue(upload);
    // Into the live ring, 1,024 x 1,024 pixels of 4 bytes make 4,194,304 bytes, exactly half of
    // it, and still go inline. At 2,048 x 2,048 the 16,777,216 bytes exceed half and go as 4,096
    // chunks of 4,096 bytes. With bit 0 of the flags only the pointer goes.
    m_Writer.WriteBulk(data, size, (uploadFlags & 1) != 0);
    m_Writer.Publish();
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int32_t mipLevel,
                                             int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                             int32_t colorSpace)
{
    if (!m_Serializing)
        return m_Real->UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format, colorSpace);
    const struct
    {
        TextureID texture;
        uint32_t size;
        int32_t mip, x, y, width, height, format, colorSpace;
    } upload{texture, uint32_t(size), mipLevel, x, y, width, height, format, colorSpace};
    MarkUnreplayable();
    Write(kGfxCmdUploadTextureSubData2D);
    m_Writer.WriteValue(upload);
    // There is no by-reference choice for part of a texture: the bytes are always copied, so the
    // caller may reuse its memory on return.
    m_Writer.WriteBulk(data, size, false);
    m_Writer.Publish();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const void* data, size_t size, int32_t faceDataSize,
                                        int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                        int32_t colorSpace)
{
    if (!m_Serializing)
        return m_Real->UploadTextureCube(texture, data, size, faceDataSize, edgeSize, format, mipCount, uploadFlags,
                                         colorSpace);
    MarkUnreplayable();
    Write(kGfxCmdUploadTextureCube);
    m_Writer.WriteValue(UploadTextureCubePayload{texture, uint32_t(size), faceDataSize, edgeSize, format, mipCount,
                                                 uploadFlags, colorSpace});
    m_Writer.WriteBulk(data, size, (uploadFlags & 1) != 0);
    m_Writer.Publish();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const void* data, size_t size, int32_t width, int32_t height,
                                      int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    if (!m_Serializing)
        return m_Real->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
    MarkUnreplayable();
    Write(kGfxCmdUploadTexture3D);
    m_Writer.WriteValue(
        UploadTexture3DPayload{texture, uint32_t(size), width, height, depth, format, mipCount, uploadFlags});
    m_Writer.WriteBulk(data, size, (uploadFlags & 1) != 0);
    m_Writer.Publish();
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Pending jobs are waited for on either path before the texture is given up, as they might
    // still work with it.
    WaitOnPendingJobFences();
    if (!m_Serializing)
        return m_Real->DeleteTexture(texture);
    Write(kGfxCmdDeleteTexture);
    m_Writer.WriteValue(texture);
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                           int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                           uint32_t uploadFlags, int32_t colorSpace)
{
    if (!m_Serializing)
        return m_Real->UploadTexture2DArray(texture, data, sliceSize, width, height, depth, format, mipCount,
                                            uploadFlags, colorSpace);
    MarkUnreplayable();
    Write(kGfxCmdUploadTexture2DArray);
    m_Writer.WriteAlignedValue(UploadTexture2DArrayPayload{texture, 0, sliceSize, width, height, depth, format,
                                                           mipCount, uploadFlags, colorSpace, 0});
    // The data covers all slices: 6 slices of 65,536 bytes make 393,216. A negative depth counts
    // as 0, so no bytes are taken from the caller.
    m_Writer.WriteBulk(data, sliceSize * size_t(std::max(depth, 0)), (uploadFlags & 1) != 0);
    m_Writer.Publish();
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    if (!m_Serializing)
        return m_Real->CopyTexture(source, destination);
    MarkUnreplayable();
    Write(kGfxCmdCopyTexture);
    m_Writer.WriteValue(source);
    m_Writer.WriteValue(destination);
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                         TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    if (!m_Serializing)
        return m_Real->CopyTextureElement(source, sourceElement, sourceMip, destination, destinationElement,
                                          destinationMip);
    MarkUnreplayable();
    // Two groups of four words, source and destination, each being ID, element, mip and a zero.
    // The reader has to use the same eight-word layout.
    const int32_t words[8] = {int32_t(source.id),      sourceElement,      sourceMip,      0,
                              int32_t(destination.id), destinationElement, destinationMip, 0};
    Write(kGfxCmdCopyTextureElement);
    m_Writer.WriteBlock(words, sizeof(words));
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                        int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                        int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                        int32_t destinationY)
{
    if (!m_Serializing)
        return m_Real->CopyTextureRegion(source, sourceElement, sourceMip, sourceX, sourceY, width, height, destination,
                                         destinationElement, destinationMip, destinationX, destinationY);
    MarkUnreplayable();
    // Fourteen words, 56 bytes. The width and height stand once, with the source, since both sides
    // share them; the last two words are zero.
    const int32_t words[14] = {
        int32_t(source.id),      sourceElement,      sourceMip,      sourceX,      sourceY,      width, height,
        int32_t(destination.id), destinationElement, destinationMip, destinationX, destinationY, 0,     0};
    Write(kGfxCmdCopyTextureRegion);
    m_Writer.WriteBlock(words, sizeof(words));
}

SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                                       int32_t mipCount)
{
    if (!SendsAtOnce())
        return m_Real->CreateSparseTexture(texture, width, height, format, mipCount);
    // The worker writes its answer into this local through the pointer in the payload, so
    // returning before the wait would leave it writing to a dead stack frame.
    SparseTextureInfo info;
    m_LiveWriter.WriteCommand(kGfxCmdCreateSparseTexture);
    m_LiveWriter.WriteAlignedValue(CreateSparseTexturePayload{texture, width, height, format, mipCount, 0, &info});
    m_LiveWriter.Publish();
    WaitForWorker();
    return info;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                              const void* data, size_t size, int32_t rowPitch)
{
    if (!m_Serializing)
        return m_Real->UploadSparseTextureTile(texture, tileX, tileY, mip, data, size, rowPitch);
    MarkUnreplayable();
    Write(kGfxCmdUploadSparseTextureTile);
    m_Writer.WriteValue(SparseTileHeader{texture, tileX, tileY, mip, uint32_t(size), rowPitch});
    // For an empty tile no bulk data follows; the size in the header tells the reader so.
    if (size > 0)
        m_Writer.WriteBulk(data, size, false);
    m_Writer.Publish();
}

// ---- Frames ----

bool GfxDeviceClient::ResetsStatsAtFrameEnd()
{
    return m_Threaded || m_Real->ResetsStatsAtFrameEnd();
}

// Starts a frame and is the place where the main thread is held back. If a present was sent since
// the last frame began, the worker's signal for it is awaited first.
void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serializing)
    {
        // The main thread runs at most one frame ahead of the render thread.
        if (m_PresentPending)
        {
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        Write(kGfxCmdBeginFrame);
    }
    else
        m_Real->BeginFrame();
    // Taken once for each frame, so GetFrameQueueDepth gives one steady answer until the next
    // frame begins.
    m_RealPresentFrameCount = m_Real->GetFrameQueueDepth();
}

// Does nothing outside a frame, so a second call in a row, or one after HandleInvalidState has
// closed the frame, sends no command.
void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    m_Declarations.MergePendingDeclarations();
    if (!m_Serializing)
        return m_Real->EndFrame();
    Write(kGfxCmdEndFrame);
}

// Sends a present and leaves a signal to be awaited by the next BeginFrame. A direct call needs no
// signal, as the present has happened when it returns.
void GfxDeviceClient::PresentFrameOnSurface(const PresentSurface* surface)
{
    if (!m_Serializing)
        return m_Real->PresentFrameOnSurface(surface);
    struct
    {
        uint8_t signal;
        uint8_t hasSurface;
        uint8_t padding[2];
        uint32_t frame;
    } header{uint8_t(m_PresentPending ? 0 : 1), uint8_t(surface != nullptr ? 1 : 0), {}, m_PresentedFrames};
    // Changed only after the header has read it. Two presents without a BeginFrame between them
    // send signal 1 and then 0, so the single wait in BeginFrame meets a single signal.
    m_PresentPending = true;
    ++m_PresentedFrames;
    Write(kGfxCmdPresentFrame);
    m_Writer.WriteValue(header);
    if (surface != nullptr)
        m_Writer.WriteBlock(surface, 36);
    m_Writer.Publish();
}

void GfxDeviceClient::ResetDynamicVBOFrame(uint32_t frameIndex)
{
    if (!m_Serializing)
        return m_Real->ResetDynamicVBOFrame(frameIndex);
    Write(kGfxCmdResetDynamicVBOFrame);
    m_Writer.WriteU32(frameIndex);
    m_Writer.Publish();
}

// A lost device is reported without asking the real one. Before there is a real device the state
// counts as valid.
bool GfxDeviceClient::IsValidState()
{
    if (m_Worker->IsDeviceLost())
        return false;
    return m_Real == nullptr || m_Real->IsValidState();
}

// The real device's count as of the last frame begin.
int32_t GfxDeviceClient::GetFrameQueueDepth()
{
    return m_RealPresentFrameCount;
}

// Returns true at once for a valid device and false for a lost one, which cannot be brought back
// here. Otherwise the real device tries to recover outside any frame, and a frame that was open is
// started again only if it succeeded.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    if (m_Worker->IsDeviceLost())
        return false;
    // Remembered first, because EndFrame clears the flag.
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    const bool recovered = OnRealDevice([](GfxDevice& real) { return real.HandleInvalidState(); });
    if (wasInsideFrame && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::Flush()
{
    if (!m_Serializing)
        return m_Real->Flush();
    Write(kGfxCmdFlush);
    m_Writer.Publish();
}

void GfxDeviceClient::FinishRendering()
{
    if (!SendsAtOnce())
        return m_Real->FinishRendering();
    WriteLiveAndWait(kGfxCmdFinishRendering);
}

// Tells the number the next InsertCPUFence will return, without using it up. An unthreaded client
// has no worker to wait for and gives 0.
uint32_t GfxDeviceClient::GetNextCPUFence()
{
    if (!m_Threaded)
        return 0;
    return NextCPUFence(m_LastFence);
}

// The command carries no number, so m_LastFence has to move on exactly once for each command
// written. Publishing matters here: a fence left unpublished could be waited for without the
// worker ever reaching it.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    Write(kGfxCmdCPUFence);
    m_Writer.Publish();
    m_LastFence = GetNextCPUFence();
    return m_LastFence;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right when the counter wraps: fence 0xFFFFFFFF against
    // a last fence of 2 gives -3 and is accepted. Fence 5 against 3 gives 2, a fence not inserted
    // yet, and is refused.
    ROVED_CHECK_VOID(int32_t(fence - m_LastFence) <= 0, "CPU fence is invalid or very old!");
    m_Worker->WaitOnCPUFence(fence);
}

// Moves the device from the worker to the calling thread, so that calls go straight through until
// the matching release. Calls nest: only the first acquire and the last release do anything, and
// each acquire needs its release.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || ++m_OwnershipDepth > 1)
        return;
    // The worker lets go first and this thread waits for that, since the device belongs to one
    // thread at a time. All commands written before have run by then, so direct calls cannot
    // overtake them.
    WriteLiveAndWait(kGfxCmdReleaseThreadOwnership);
    m_Real->AcquireThreadOwnership();
    SetRealGfxDeviceThread();
    m_Serializing = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || --m_OwnershipDepth > 0)
        return;
    // The reverse order: this thread lets go before the worker is asked to take the device.
    // Waiting for the worker ensures that it owns the device again before new commands arrive.
    m_Real->ReleaseThreadOwnership();
    m_Serializing = true;
    WriteLiveAndWait(kGfxCmdAcquireThreadOwnership);
}

// ---- Immediate mode ----

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serializing)
        return m_Real->ImmediateVertex(x, y, z);
    Write(kGfxCmdImmediateVertex);
    const float v[3] = {x, y, z};
    m_Writer.WriteBlock(v, sizeof(v));
    // A vertex publishes; normals, colors and texture coordinates do not. They go out together
    // with the vertex that follows them.
    m_Writer.Publish();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serializing)
        return m_Real->ImmediateNormal(x, y, z);
    Write(kGfxCmdImmediateNormal);
    const float v[3] = {x, y, z};
    m_Writer.WriteBlock(v, sizeof(v));
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serializing)
        return m_Real->ImmediateColor(r, g, b, a);
    Write(kGfxCmdImmediateColor);
    const float c[4] = {r, g, b, a};
    m_Writer.WriteBlock(c, sizeof(c));
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serializing)
        return m_Real->ImmediateTexCoordAll(x, y, z);
    Write(kGfxCmdImmediateTexCoordAll);
    const float v[3] = {x, y, z};
    m_Writer.WriteBlock(v, sizeof(v));
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (!m_Serializing)
        return m_Real->ImmediateTexCoord(unit, x, y, z);
    Write(kGfxCmdImmediateTexCoord);
    m_Writer.WriteI32(unit);
    const float v[3] = {x, y, z};
    m_Writer.WriteBlock(v, sizeof(v));
}

void GfxDeviceClient::ImmediateBegin(int32_t primitiveType, const ChannelAssigns* channels)
{
    if (!m_Serializing)
        return m_Real->ImmediateBegin(primitiveType, channels);
    Write(kGfxCmdImmediateBegin);
    m_Writer.WriteI32(primitiveType);
    // Tells the reader whether a channel record follows, as null channels are allowed.
    m_Writer.WriteU32(channels != nullptr ? 1u : 0u);
    if (channels != nullptr)
        m_Writer.WriteValue(*channels);
    m_Writer.Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall();
    if (!m_Serializing)
        return m_Real->ImmediateEnd();
    Write(kGfxCmdImmediateEnd);
    m_Writer.Publish();
}

// ---- Readback ----

bool GfxDeviceClient::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, void* destination)
{
    if (!SendsAtOnce())
        return m_Real->CaptureScreenshot(x, y, width, height, destination);
    // Both the result and the destination are written by the worker through the pointers sent, so
    // they have to stay valid until the wait is over.
    bool result = false;
    const struct
    {
        int32_t x, y, width, height;
        void* destination;
        bool* result;
    } capture{x, y, width, height, destination, &result};
    m_LiveWriter.WriteCommand(kGfxCmdCaptureScreenshot);
    m_LiveWriter.WriteAlignedValue(capture);
    m_LiveWriter.Publish();
    WaitForWorker();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& destination, int32_t left, int32_t bottom, int32_t width,
                                    int32_t height, int32_t destinationX, int32_t destinationY)
{
    if (!SendsAtOnce())
        return m_Real->ReadbackImage(destination, left, bottom, width, height, destinationX, destinationY);
    bool result = false;
    const struct
    {
        ImageReference* image;
        int32_t left, bottom, width, height, destinationX, destinationY;
        bool* result;
    } readback{&destination, left, bottom, width, height, destinationX, destinationY, &result};
    m_LiveWriter.WriteCommand(kGfxCmdReadbackImage);
    m_LiveWriter.WriteAlignedValue(readback);
    m_LiveWriter.Publish();
    WaitForWorker();
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                                            int32_t width, int32_t height)
{
    if (!m_Serializing)
        return m_Real->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
    Write(kGfxCmdGrabIntoRenderTexture);
    m_Writer.WriteAlignedValue(GrabPayload{color, depth, x, y, width, height});
    m_Writer.Publish();
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!SendsAtOnce())
        m_Real->SetActiveContext(context);
    else
    {
        m_LiveWriter.WriteCommand(kGfxCmdSetActiveContext);
        m_LiveWriter.WritePointer(context);
        m_LiveWriter.Publish();
        WaitForWorker();
    }
    // The new context may come with other back buffer surfaces, so the records are pointed at the
    // current ones. On the threaded path that needs the wait above, or the old surfaces could be
    // read.
    m_BackBufferColorRecord.real = m_Real->GetBackBufferColorSurface();
    m_BackBufferDepthRecord.real = m_Real->GetBackBufferDepthSurface();
}

// ---- Statistics ----

void GfxDeviceClient::ResetFrameStats()
{
    GfxDevice::ResetFrameStats();
    if (!m_Serializing)
        return m_Real->ResetFrameStats();
    Write(kGfxCmdResetFrameStats);
}

// Serializing, the time the main thread waited for room in the live ring is not
// main-thread time.
void GfxDeviceClient::BeginFrameStats()
{
    GfxDevice::BeginFrameStats();
    if (!m_Serializing)
        return m_Real->BeginFrameStats();
    // Starts the count again, so that the time taken off in EndFrameStats covers this frame alone.
    m_LiveContext.stream->ResetWriterWaitTime();
    Write(kGfxCmdBeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    if (!m_Serializing)
        return m_Real->EndFrameStats();
    // A frame that took 16 units, 4 of them spent waiting for room in the ring, is reported as 12.
    m_Stats.frameTime -= float(m_LiveContext.stream->GetWriterWaitTime());
    Write(kGfxCmdEndFrameStats);
}

void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    if (!m_Serializing)
        return m_Real->SaveStats();
    Write(kGfxCmdSaveStats);
}

void GfxDeviceClient::RestoreStats()
{
    GfxDevice::RestoreStats();
    if (!m_Serializing)
        return m_Real->RestoreStats();
    Write(kGfxCmdRestoreStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
        return m_Stats.CopyCountersFrom(m_Real->GetFrameStats());
    // The figures are one synchronization behind: the worker takes a new
    // snapshot when it reaches the command.
    m_Worker->GetLastFrameStats(m_Stats);
    Write(kGfxCmdSynchronizeStats);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (!m_Serializing)
        return m_Real->SetGlobalDepthBias(bias, slopeBias);
    Write(kGfxCmdSetGlobalDepthBias);
    m_Writer.WriteF32(bias);
    m_Writer.WriteF32(slopeBias);
}

// ---- Labels and the rest ----

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serializing)
        return m_Real->SetTextureName(texture, name);
    MarkUnreplayable();
    Write(kGfxCmdSetTextureName);
    m_Writer.WriteValue(texture);
    // The text goes as a length word and its characters: "Sky" gives the word 4 and four bytes,
    // the NUL among them.
    m_Writer.WriteText(name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serializing)
        return m_Real->SetRenderSurfaceName(RealSurface(surface), name);
    MarkUnreplayable();
    WriteNamed(kGfxCmdSetRenderSurfaceName, surface, name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serializing)
        return m_Real->SetBufferName(RealBuffer(buffer), name);
    MarkUnreplayable();
    WriteNamed(kGfxCmdSetBufferName, buffer, name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serializing)
        return m_Real->SetGpuProgramName(program, name);
    MarkUnreplayable();
    WriteNamed(kGfxCmdSetGpuProgramName, program, name);
}

// This body and the next two are empty: no command is written and the real device hears nothing of
// these calls.
void GfxDeviceClient::BeforePluginEvent() {}
void GfxDeviceClient::AfterPluginEvent() {}
void GfxDeviceClient::ReleaseTransientResources() {}

// Makes what has been written so far visible to the worker, without adding a command and without
// waiting. Flush, by contrast, writes a command that makes the real device flush too.
void GfxDeviceClient::FlushCommandStream()
{
    if (m_Threaded)
        m_Writer.Publish();
}

// Resolve bookkeeping belongs to the real devices' own records: the client's
// records keep none, and nothing is sent.
void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget() {}
void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceBase*) {}

// Asked of the real device at once, from the calling thread.
void GfxDeviceClient::ReservedSlot148()
{
    // The registered real device is the one the worker drives; before it is
    // registered the lookup would find this client again.
    GfxDevice& registered = GetRealGfxDevice();
    GfxDevice& real = &registered != this ? registered : *m_Real;
    real.ReservedSlot148();
}

int32_t GfxDeviceClient::GetDefaultRTFormat()
{
    return m_Real->GetDefaultRTFormat();
}

int32_t GfxDeviceClient::GetDefaultHDRRTFormat()
{
    return m_Real->GetDefaultHDRRTFormat();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    return OnRealDevice([](GfxDevice& real) { return real.GetNativeGfxDevice(); });
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return OnRealDevice([&](GfxDevice& real) { return real.GetNativeTexturePointer(texture); });
}

void GfxDeviceClient::IssuePluginEvent(int32_t eventId)
{
    if (!m_Serializing)
        return m_Real->IssuePluginEvent(eventId);
    Write(kGfxCmdIssuePluginEvent);
    m_Writer.WriteI32(eventId);
}

void GfxDeviceClient::IssuePluginEventWithCallback(void (*function)(int32_t), int32_t eventId)
{
    if (!m_Serializing)
        return m_Real->IssuePluginEventWithCallback(function, eventId);
    Write(kGfxCmdIssuePluginEventWithCallback);
    // The function's address is sent, not a call, so the function must still be there when the
    // worker reaches the command, on the worker's thread.
    m_Writer.WritePointer(reinterpret_cast<const void*>(function));
    m_Writer.WriteI32(eventId);
}

void GfxDeviceClient::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    if (!m_Serializing)
        return m_Real->DrawNullGeometry(topology, vertexCount, instanceCount);
    Write(kGfxCmdDrawNullGeometry);
    m_Writer.WriteI32(topology);
    m_Writer.WriteI32(vertexCount);
    m_Writer.WriteI32(instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset)
{
    if (!m_Serializing)
        return m_Real->DrawNullGeometryIndirect(topology, buffer, offset);
    Write(kGfxCmdDrawNullGeometryIndirect);
    m_Writer.WriteI32(topology);
    m_Writer.WriteU32(buffer);
    m_Writer.WriteU32(offset);
}

// ---- Compute ----

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    if (!m_Serializing)
        return m_Real->SetComputeBufferData(id, data, size);
    MarkUnreplayable();
    Write(kGfxCmdSetComputeBufferData);
    m_Writer.WriteU32(id);
    m_Writer.WriteA64(size);
    // Sent in chunks whatever the size, unlike buffer updates, so the reader must read it the same
    // way: 10,000 bytes go as 4,096, 4,096 and 1,808.
    m_Writer.WriteStreamed(data, uint32_t(size));
    m_Writer.Publish();
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    if (!SendsAtOnce())
        return m_Real->GetComputeBufferData(id, destination, size);
    // The worker writes straight into the caller's memory, so the call returns only after its
    // signal. Everything written to the live ring before is done first.
    m_LiveWriter.WriteCommand(kGfxCmdGetComputeBufferData);
    m_LiveWriter.WriteU32(id);
    m_LiveWriter.WriteA64(size);
    m_LiveWriter.WritePointer(destination);
    m_LiveWriter.Publish();
    WaitForWorker();
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    if (!m_Serializing)
        return m_Real->SetComputeBufferCounterValue(id, value);
    Write(kGfxCmdSetComputeBufferCounterValue);
    m_Writer.WriteU32(id);
    m_Writer.WriteU32(value);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                             uint32_t destinationOffset)
{
    if (!m_Serializing)
        return m_Real->CopyComputeBufferCount(source, destination, destinationOffset);
    Write(kGfxCmdCopyComputeBufferCount);
    m_Writer.WriteU32(source);
    m_Writer.WriteU32(destination);
    m_Writer.WriteU32(destinationOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    m_RandomWriteTargets = true;
    if (!m_Serializing)
        return m_Real->SetRandomWriteTargetTexture(index, texture);
    Write(kGfxCmdSetRandomWriteTargetTexture);
    m_Writer.WriteI32(index);
    m_Writer.WriteU32(texture.id);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    m_RandomWriteTargets = true;
    if (!m_Serializing)
        return m_Real->SetRandomWriteTargetBuffer(index, buffer);
    Write(kGfxCmdSetRandomWriteTargetBuffer);
    m_Writer.WriteI32(index);
    m_Writer.WriteU32(buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargets = false;
    if (!m_Serializing)
        return m_Real->ClearRandomWriteTargets();
    Write(kGfxCmdClearRandomWriteTargets);
}

// The flag is raised by either kind of write target and lowered only by ClearRandomWriteTargets.
// It counts only where the device has compute shaders.
bool GfxDeviceClient::HasActiveRandomWriteTarget()
{
    return GetGraphicsCapabilities().hasComputeShaders && m_RandomWriteTargets;
}

// The handles the client gives out name its proxies, which hold the real ones.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const void* code, size_t size)
{
    auto* proxy = NewWithLabel<ThreadedComputeProgram>(kMemGfxThread);
    if (!m_Serializing)
        proxy->real = m_Real->CreateComputeProgram(code, size);
    else
    {
        // Playing this twice would create a second real program for the same proxy.
        MarkUnreplayable();
        Write(kGfxCmdCreateComputeProgram);
        m_Writer.WritePointer(proxy);
        m_Writer.WriteA64(size);
        m_Writer.WriteStreamed(code, uint32_t(size));
        m_Writer.Publish();
    }
    return ComputeProgramHandle{proxy};
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    auto* proxy = static_cast<ThreadedComputeProgram*>(program.object);
    // The caller's handle is emptied on both paths before anything is destroyed; the proxy was
    // taken from it just above. An empty handle is accepted and sends nothing.
    program = ComputeProgramHandle{};
    if (proxy == nullptr)
        return;
    if (!m_Serializing)
    {
        m_Real->DestroyComputeProgram(proxy->real);
        DeleteWithLabel(proxy, kMemGfxThread);
        return;
    }
    Write(kGfxCmdDestroyComputeProgram);
    m_Writer.WritePointer(proxy);
}

void GfxDeviceClient::CreateComputeConstantBuffersFor(ComputeProgramHandle program, ComputeKernelDescription* kernel,
                                                      std::vector<ComputeConstantBufferLayout>* layouts,
                                                      ComputeProgramResources* resources, bool keep)
{
    if (!SendsAtOnce())
        return m_Real->CreateComputeConstantBuffersFor(RealProgram(program), kernel, layouts, resources, keep);
    // The kernel, layouts and resources are passed as pointers to the caller's own objects, so the
    // caller has to be held here until the worker is done with them.
    m_LiveWriter.WriteCommand(kGfxCmdCreateComputeConstantBuffersFor);
    m_LiveWriter.WriteAlignedValue(
        ResolveComputeResourcesPayload{program.object, kernel, layouts, resources, keep ? 1u : 0u, 0});
    m_LiveWriter.Publish();
    WaitForWorker();
}

namespace
{
// Direct calls pass at most this many constant buffers at once.
constexpr int32_t kMaxDirectConstantBuffers = 16;

// The real handles behind up to 16 proxies.
int32_t GatherRealConstantBuffers(int32_t count, const ConstantBufferHandle* buffers,
                                  ConstantBufferHandle (&real)[kMaxDirectConstantBuffers])
{
    // The result tells how many entries were filled: 20 asked for gives 16, a negative count gives
    // 0. The caller's array has room for no more.
    count = std::clamp(count, 0, kMaxDirectConstantBuffers);
    for (int32_t i = 0; i < count; ++i)
    {
        const auto* proxy = static_cast<const ThreadedConstantBuffer*>(buffers[i].object);
        // An empty handle keeps its slot, so the positions still match those in the caller's other
        // arrays.
        real[i] = proxy != nullptr ? proxy->real : ConstantBufferHandle{};
    }
    return count;
}
} // namespace

void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* out)
{
    count = std::max(count, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* proxy = NewWithLabel<ThreadedConstantBuffer>(kMemGfxThread);
        // The size is kept in the proxy because the command below carries only the count and the
        // proxies, not the sizes.
        proxy->size = sizes[i];
        out[i] = ConstantBufferHandle{proxy};
    }
    if (!m_Serializing)
    {
        ConstantBufferHandle real[kMaxDirectConstantBuffers] = {};
        const int32_t passed = std::min(count, kMaxDirectConstantBuffers);
        m_Real->CreateComputeConstantBuffers(passed, sizes, real);
        for (int32_t i = 0; i < passed; ++i)
            static_cast<ThreadedConstantBuffer*>(out[i].object)->real = real[i];
        return;
    }
    Write(kGfxCmdCreateComputeConstantBuffers);
    m_Writer.WriteU32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
        m_Writer.WritePointer(out[i].object);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers)
{
    count = std::max(count, 0);
    if (!m_Serializing)
    {
        ConstantBufferHandle real[kMaxDirectConstantBuffers];
        // The real handles are copied out first, since they are stored in the proxies that the
        // loop below deletes.
        const int32_t passed = GatherRealConstantBuffers(count, buffers, real);
        m_Real->DestroyComputeConstantBuffers(passed, real);
        for (int32_t i = 0; i < count; ++i)
            if (buffers[i].object != nullptr)
                DeleteWithLabel(static_cast<ThreadedConstantBuffer*>(buffers[i].object), kMemGfxThread);
    }
    else
    {
        Write(kGfxCmdDestroyComputeConstantBuffers);
        m_Writer.WriteU32(uint32_t(count));
        for (int32_t i = 0; i < count; ++i)
            m_Writer.WritePointer(buffers[i].object);
    }
    // On both paths the caller's handles end up empty, so a second destroy of the same array finds
    // nothing to delete. The stream has already taken the proxy pointers by now.
    std::fill(buffers, buffers + count, ConstantBufferHandle{});
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!m_Serializing)
        return m_Real->CreateComputeBuffer(id, count, stride, flags);
    Write(kGfxCmdCreateComputeBuffer);
    m_Writer.WriteU32(id);
    m_Writer.WriteA64(count);
    m_Writer.WriteA64(stride);
    m_Writer.WriteU32(flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID id)
{
    if (!m_Serializing)
        return m_Real->DestroyComputeBuffer(id);
    Write(kGfxCmdDestroyComputeBuffer);
    m_Writer.WriteU32(id);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                   size_t dataSize, const void* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int32_t* bindPoints)
{
    count = std::max(count, 0);
    if (!m_Serializing)
    {
        ConstantBufferHandle real[kMaxDirectConstantBuffers];
        const int32_t passed = GatherRealConstantBuffers(count, buffers, real);
        return m_Real->UpdateComputeConstantBuffers(passed, real, dirtyMask, dataSize, data, sizes, offsets,
                                                    bindPoints);
    }
    Write(kGfxCmdUpdateComputeConstantBuffers);
    m_Writer.WriteU32(uint32_t(count));
    m_Writer.WriteU32(dirtyMask);
    // Each entry is a pointer at a multiple of 8 and three words, 20 bytes in all, so the next
    // pointer needs a 4-byte gap. With a first pointer at offset 16 the words end at 36 and the
    // second pointer stands at 40. The reader makes the same gaps.
    for (int32_t i = 0; i < count; ++i)
    {
        m_Writer.WritePointer(buffers[i].object);
        m_Writer.WriteU32(uint32_t(bindPoints[i]));
        m_Writer.WriteU32(sizes[i]);
        m_Writer.WriteU32(offsets[i]);
    }
    m_Writer.WriteA64(dataSize);
    m_Writer.WriteStreamed(data, uint32_t(dataSize));
    m_Writer.Publish();
}

// Four tables, entry by entry: textures {ID, unit, sampler}, an empty sampler
// table (the texture entries carry theirs), buffers {ID, binding, counter},
// write targets {texture, buffer, binding, 0, counter}; 64-bit counters unaligned.
void GfxDeviceClient::UpdateComputeResources(const ComputeKernelResources& resources)
{
    if (!m_Serializing)
        return m_Real->UpdateComputeResources(resources);
    // Written as a plain block and not with WriteA64, so no gap is ever put in front. A buffer
    // entry is then always 16 bytes and a write target entry 24, wherever the table starts.
    auto write64 = [this](uint64_t value) { m_Writer.WriteBlock(&value, 8); };
    Write(kGfxCmdUpdateComputeResources);
    m_Writer.WriteU32(uint32_t(resources.textureCount));
    for (int32_t i = 0; i < resources.textureCount; ++i)
    {
        m_Writer.WriteU32(resources.textures[i].id);
        m_Writer.WriteI32(resources.textureUnits[i]);
        m_Writer.WriteI32(resources.samplerKinds[i]);
    }
    // The count of the empty sampler table. It has to be written, or the reader would take the
    // buffer count for it.
    m_Writer.WriteU32(0);
    m_Writer.WriteU32(uint32_t(resources.bufferCount));
    for (int32_t i = 0; i < resources.bufferCount; ++i)
    {
        m_Writer.WriteU32(resources.buffers[i]);
        m_Writer.WriteI32(resources.bufferBindings[i]);
        write64(resources.bufferCounters[i]);
    }
    m_Writer.WriteU32(uint32_t(resources.writeTargetCount));
    for (int32_t i = 0; i < resources.writeTargetCount; ++i)
    {
        m_Writer.WriteU32(resources.writeTextures[i].id);
        m_Writer.WriteU32(resources.writeBuffers[i]);
        m_Writer.WriteI32(resources.writeBindings[i]);
        m_Writer.WriteU32(0);
        write64(resources.writeCounters[i]);
    }
}

void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle& program)
{
    if (!m_Serializing)
    {
        // An empty handle is passed over on the direct path; in the stream it travels as a null
        // pointer.
        if (auto* proxy = static_cast<ThreadedComputeProgram*>(program.object))
            m_Real->SetComputeProgram(proxy->real);
        return;
    }
    Write(kGfxCmdSetComputeProgram);
    m_Writer.WritePointer(program.object);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle& program, uint32_t x, uint32_t y, uint32_t z)
{
    if (!m_Serializing)
    {
        // A copy, because the device takes the handle by reference; the caller's handle goes on
        // naming the proxy.
        ComputeProgramHandle real = RealProgram(program);
        return m_Real->DispatchComputeProgram(real, x, y, z);
    }
    Write(kGfxCmdDispatchComputeProgram);
    m_Writer.WritePointer(program.object);
    m_Writer.WriteU32(x);
    m_Writer.WriteU32(y);
    m_Writer.WriteU32(z);
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle& program, ComputeBufferID buffer,
                                                     uint32_t offset)
{
    if (!m_Serializing)
    {
        ComputeProgramHandle real = RealProgram(program);
        return m_Real->DispatchComputeProgramIndirect(real, buffer, offset);
    }
    Write(kGfxCmdDispatchComputeProgramIndirect);
    m_Writer.WritePointer(program.object);
    m_Writer.WriteU32(buffer);
    m_Writer.WriteU32(offset);
}

void GfxDeviceClient::SetStereoTarget(int32_t eye)
{
    if (!m_Serializing)
        return m_Real->SetStereoTarget(eye);
    Write(kGfxCmdSetStereoTarget);
    m_Writer.WriteI32(eye);
}

void GfxDeviceClient::SetVRDeviceState(int32_t event, int32_t data)
{
    if (!m_Serializing)
        return m_Real->SetVRDeviceState(event, data);
    Write(kGfxCmdSetVRDeviceState);
    m_Writer.WriteI32(event);
    m_Writer.WriteI32(data);
}

void GfxDeviceClient::SetStereoMode(int32_t eye)
{
    // Setting the same eye again costs no command. The comparison is with the client's own copy,
    // not with the device.
    if (eye == m_StereoEye)
        return;
    m_StereoEye = eye;
    if (!m_Serializing)
        return m_Real->SetStereoMode(eye);
    Write(kGfxCmdSetStereoMode);
    m_Writer.WriteI32(eye);
}

bool GfxDeviceClient::IsVRAvailable()
{
    return m_Real->IsVRAvailable();
}

bool GfxDeviceClient::SetActiveDisplay(int32_t displayIndex)
{
    return OnRealDevice([&](GfxDevice& real) { return real.SetActiveDisplay(displayIndex); });
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return NewWithLabel<ThreadedDynamicVBO>(kMemGfxDevice, *this);
}

int32_t GfxDeviceClient::GetContextLevel()
{
    return m_Real->GetContextLevel();
}

void GfxDeviceClient::ReloadResources()
{
    OnRealDevice([](GfxDevice& real) { real.ReloadResources(); });
}

bool GfxDeviceClient::UsesOpenGLClipSpace() const
{
    return m_Real->UsesOpenGLClipSpace();
}

// ---- Dynamic geometry ----

void GfxDeviceClient::WriteDynamicChunk(const DynamicVBOChunkHandle& chunk, uint32_t stride, uint32_t vertexCount,
                                        uint32_t indexCount, int32_t topology, const void* vertices,
                                        const void* indices)
{
    // Sends the geometry that later draws name by the chunk handle, so it must precede every
    // WriteDynamicDraw for that chunk. Vertex bytes, and index bytes if there are any, follow the
    // 40-byte record as streamed data.
    Write(kGfxCmdDynamicVBOData);
    m_Writer.WriteAlignedValue(DynamicChunkDataPayload{stride, vertexCount, indexCount, topology, chunk});
    // Sizes come from the counts in the record: 100 vertices of 24 bytes make 2,400 bytes, and 150
    // indices of 2 bytes make 300. With an index count of 0 no second part is written, which the
    // reader sees from the record.
    m_Writer.WriteStreamed(vertices, stride * vertexCount);
    if (indexCount != 0)
        m_Writer.WriteStreamed(indices, indexCount * 2);
    m_Writer.Publish();
}

// Draws ranges of a chunk sent before. Only the handle goes along, not the geometry, so one chunk
// can serve several draws. Three ranges add 3 * 20 = 60 bytes behind the 80-byte record; none add
// nothing.
void GfxDeviceClient::WriteDynamicDraw(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                       uint32_t channelMask, VertexDeclaration* declaration,
                                       const ChunkDrawRange* ranges, uint32_t rangeCount)
{
    Write(kGfxCmdDynamicVBODraw);
    m_Writer.WriteAlignedValue(DynamicChunkDrawPayload{channels, channelMask, declaration, chunk, rangeCount, 0});
    if (rangeCount != 0)
        m_Writer.WriteBlock(ranges, sizeof(ChunkDrawRange) * rangeCount);
    m_Writer.Publish();
}

// ---- The shared declaration proxies ----
namespace
{
// One cache serves all clients of the process. The first Acquire makes it, the last Release
// destroys it, and the lock guards both the pointer and the count.
ThreadedVertexDeclarationCache* gSharedDeclarations = nullptr;
int32_t gSharedDeclarationUsers = 0;
Mutex gSharedDeclarationsLock;
} // namespace

// Called by each client's constructor. The reference returned stays valid until that client's own
// Release, which its destructor calls.
ThreadedVertexDeclarationCache& ThreadedVertexDeclarationCache::Acquire()
{
    MutexLock lock(gSharedDeclarationsLock);
    if (gSharedDeclarations == nullptr)
        gSharedDeclarations = NewWithLabel<ThreadedVertexDeclarationCache>(kMemGfxDevice);
    ++gSharedDeclarationUsers;
    return *gSharedDeclarations;
}

void ThreadedVertexDeclarationCache::Release()
{
    MutexLock lock(gSharedDeclarationsLock);
    if (--gSharedDeclarationUsers > 0)
        return;
    // The declarations are cleared while the cache is still whole, so DeleteVertexDeclaration of
    // this class frees them. The pointer is then set to null, so that a later Acquire makes a new
    // cache.
    gSharedDeclarations->ClearDeclarations();
    DeleteWithLabel(gSharedDeclarations, kMemGfxDevice);
    gSharedDeclarations = nullptr;
}

// Makes the proxy alone and touches no device, so it needs no worker. The real declaration is
// added at its first use.
VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    return NewWithLabel<ThreadedVertexDeclaration>(kMemGfxThread, layout);
}

// Cast back to the type it was created as, and freed under the same label.
void ThreadedVertexDeclarationCache::DeleteVertexDeclaration(VertexDeclaration* declaration)
{
    DeleteWithLabel(static_cast<ThreadedVertexDeclaration*>(declaration), kMemGfxThread);
}

// This getter and those below answer from the client's own copies. They need no wait and give the
// value last set through the client, even if the worker has not reached that command yet.
bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

bool GfxDeviceClient::GetWireframe()
{
    return m_Wireframe;
}

bool GfxDeviceClient::GetWorldWinding()
{
    return m_WorldWinding;
}

RectInt GfxDeviceClient::GetViewport()
{
    return m_Viewport;
}

bool GfxDeviceClient::IsScissorEnabled()
{
    return m_ScissorState == 1;
}

RectInt GfxDeviceClient::GetScissorRect()
{
    return m_Scissor;
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderDepthSurface()
{
    return m_Targets.depth;
}

int32_t GfxDeviceClient::GetActiveRenderTargetCount()
{
    return m_Targets.colorCount;
}

// The size of the client's record, which is what AllocRenderSurface hands out, not that of the
// real device's surface.
size_t GfxDeviceClient::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(ClientRenderSurface);
}

// A present without a surface of its own: the header then says that no surface data follows.
void GfxDeviceClient::PresentFrame()
{
    PresentFrameOnSurface(nullptr);
}

void GfxDeviceClient::BeforeDrawCall() {}
