/*
 * Implements the parts of a graphics device that do not depend on a platform, and the process-wide
 * state around them: which device is current, which one is real, and on which thread the real one
 * runs. Many methods here are plain defaults that do nothing or return a fixed value. The rest
 * keep shared bookkeeping: matrices, live buffer lists, geometry jobs, render surface records,
 * texture bytes and statistics. Geometry work takes a path of several calls: a handle is
 * allocated, a schedule call maps memory and queues jobs against a record, and ending the handle
 * waits for the jobs and closes the write. A derived device must call ReleaseBaseResources from
 * its own destructor, while its DeleteBuffer can still be reached.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GfxDeviceState.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/PluginEvents.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <pthread.h>

// ---- Process-wide state ----
namespace gfx_device
{
// The device that GetGfxDevice hands out. It may differ from gRealDevice below, which is why the
// two have separate setters.
GfxDevice* gCurrentDevice;
} // namespace gfx_device
using gfx_device::gCurrentDevice;

namespace
{
// Null while no separate real device is set; the lookups below then fall back to the current
// device.
GfxDevice* gRealDevice;
// Handed between the main and the render thread.
std::atomic<pthread_t> gRealDeviceThread;
std::atomic<int32_t> gThreadingMode{kGfxThreadingModeDirect};
// AllocTextureID adds one and returns the new value, so the first ID it hands out is 11.
std::atomic<uint32_t> gTextureIdCounter{10};
// Starts at 0 and is raised before use, so the first compute buffer ID is 1.
std::atomic<uint32_t> gComputeBufferIdCounter{0};
} // namespace

// A device must have been set first: the result is a reference, so there is no way to report
// "none". Code that may run without a device uses FindRealGfxDevice, which can return null.
GfxDevice& GetGfxDevice()
{
    ROVED_ASSERT(gCurrentDevice != nullptr);
    return *gCurrentDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    gCurrentDevice = device;
}

// Falls back to GetGfxDevice, so with neither device set it ends in that function's assertion.
GfxDevice& GetRealGfxDevice()
{
    return gRealDevice != nullptr ? *gRealDevice : GetGfxDevice();
}

GfxDevice* FindRealGfxDevice()
{
    return gRealDevice != nullptr ? gRealDevice : gCurrentDevice;
}

// The calling thread is recorded as the real device's thread. If another thread is to run the
// device, that thread calls SetRealGfxDeviceThread itself.
void SetRealGfxDevice(GfxDevice* device)
{
    gRealDevice = device;
    gRealDeviceThread = pthread_self();
}

void SetRealGfxDeviceThread()
{
    gRealDeviceThread = pthread_self();
}

// With no real device set the answer is true on any thread, so code that runs with a single device
// passes this test wherever it is called.
bool IsRealGfxDeviceThread()
{
    return gRealDevice == nullptr || pthread_equal(gRealDeviceThread.load(), pthread_self()) != 0;
}

// The current-device pointer is left as it is. If it names the same object, the caller has to set
// it anew before GetGfxDevice is used again.
void DestroyRealGfxDevice()
{
    DeleteWithLabel(gRealDevice, kMemGfxDevice);
    gRealDevice = nullptr;
}

namespace
{
// Set through SetGfxResourceReloaders, so the device code can start a reload without knowing the
// texture classes. Either may stay null, and ReloadGfxResources then passes over that step.
void (*gReloadTextures)();
void (*gReloadRenderTextures)();
} // namespace

void SetGfxResourceReloaders(void (*reloadTextures)(), void (*reloadRenderTextures)())
{
    gReloadTextures = reloadTextures;
    gReloadRenderTextures = reloadRenderTextures;
}

GfxDeviceCallbackLists& GetGfxDeviceCallbackLists()
{
    // A local static is built at the first call, so code that registers callbacks during start-up
    // does not depend on the order in which globals are constructed.
    static GfxDeviceCallbackLists lists;
    return lists;
}

// The flags choose what is reloaded, but the callbacks before and after run whatever the flags
// are, even for 0. Textures come before render textures, and the global callback comes last, after
// the device's own lists have been told.
void ReloadGfxResources(uint32_t flags)
{
    GetGfxDeviceCallbackLists().beforeResourcesReload.Invoke();
    if ((flags & kReloadTextures) != 0 && gReloadTextures != nullptr)
        gReloadTextures();
    if ((flags & kReloadShaders) != 0)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & kReloadRenderTextures) != 0 && gReloadRenderTextures != nullptr)
        gReloadRenderTextures();
    GetGfxDeviceCallbackLists().afterResourcesReload.Invoke();
    GetGlobalCallbacks().gfxResourcesReloaded.Invoke();
}

void SetGfxThreadingMode(int32_t mode)
{
    gThreadingMode.store(mode);
}

int32_t GetGfxThreadingMode()
{
    return gThreadingMode.load();
}

// ---- Built-in values ----
BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    // Matrices start as all zeros, not as identity, so a matrix read before it is set takes every
    // point to zero.
    for (Matrix4x4f& matrix : matrices)
        std::fill(std::begin(matrix.m_Data), std::end(matrix.m_Data), 0.0f);
    // The light positions default to "no light": x 1 in the unused slots.
    for (int i = 8; i < 16; ++i)
        vectors[i].x = 1.0f;
}

// ---- Geometry-job records ----
struct GfxDevice::GeometryJobRecord
{
    // Covers the queued work. FinishGeometryJob waits on it before it closes a write or releases a
    // chunk.
    JobGroupFence fence;
    // Set when a write was begun on this buffer and must be ended. Null means there is no vertex
    // write to end; indexBuffer works the same way.
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexSize = 0;
    // Chooses how the record is finished: true releases the shared chunk with the two counts
    // below, false ends the writes on the buffers above.
    bool usesDynamicVBO = false;
    uint32_t chunkVertices = 0;
    uint32_t chunkIndices = 0;
    // False for a slot that is empty or already finished, which makes finishing it a second time
    // do nothing.
    bool active = false;
};

// ---- Life cycle ----
GfxDevice::GfxDevice() : m_PendingJobFences(kMemGfxDevice), m_ParameterScratch(kMemGfxDevice)
{
    // The collector gets a reference to this device, so it must not outlive it;
    // ReleaseBaseResources deletes it.
    m_Immediate = NewWithLabel<ImmediateModeCollector>(kMemGfxDevice, *this);
}

GfxDevice::~GfxDevice()
{
    // Jobs are finished first, because they may still write into memory that the next call gives
    // up.
    EndAllGeometryJobs();
    ReleaseBaseResources();
}

// Each pointer is set to null once its object is freed. The base destructor calls this again after
// a derived destructor has done so, and the second run must not free anything twice. The
// immediate-mode calls use the collector without a test, so none may follow.
void GfxDevice::ReleaseBaseResources()
{
    // The collector and the default buffers go through the derived device's
    // DeleteBuffer, so a derived destructor calls this while it still exists.
    DeleteWithLabel(m_Immediate, kMemGfxDevice);
    m_Immediate = nullptr;
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
    DeleteWithLabel(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    // The list holds references to the two members. Plain pointers in it would be copies, and
    // setting them to null would leave the members pointing at freed memory.
    for (RenderSurfaceBase*& surface : {std::ref(m_BackBufferColor), std::ref(m_BackBufferDepth)})
    {
        ROVED_FREE(kMemGfxDevice, surface);
        surface = nullptr;
    }
}

// ---- State ----
void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrentVertex();
}

void GfxDevice::BeforePluginEvent()
{
    InvalidateState();
}

void GfxDevice::AfterPluginEvent()
{
    InvalidateState();
}

void* GfxDevice::GetNativeContext()
{
    return nullptr;
}

void GfxDevice::SetCapsOverrideValue(int32_t value)
{
    GetGraphicsCapabilities().hardwareTier = value;
}

void GfxDevice::SetDeviceDescriptionValue(int32_t value)
{
    m_DeviceParameter = value;
}

// The sign change is relative to the matrix as it stands, so a call with the value already set
// must return early: negating twice would undo the flip while the flag still said it was on. The
// combined matrix is rebuilt because it contains the projection.
void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinValues.vectors[kBuiltinVectorProjectionParams].x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
    projection[5] = -projection[5];
    projection[13] = -projection[13];
    UpdateViewProjectionMatrix();
}

void GfxDevice::BlendBarrier() {}
void GfxDevice::SetOpaqueSource(bool) {}

void GfxDevice::SetUserStencilBits(int32_t bits)
{
    m_UserStencilBits = bits;
}

// ---- Matrices ----
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    // A mirrored transform reverses the order in which a triangle's corners appear, so the winding
    // has to be set together with the matrix. Type 5 contains bit 4 and turns it over; type 3 does
    // not.
    SetWorldMatrix(matrix);
    constexpr uint32_t kMirroringBit = 4;
    SetWorldWinding((transformType & kMirroringBit) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_MatrixChanges |= kWorldMatrixChanged;
}

// Setting the view also resets the world matrix to identity, so a world matrix has to be set after
// the view. That is why both change bits are raised. The inverse is computed as for an affine
// matrix, so a view with a projective part is not allowed here.
void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_MatrixChanges |= kWorldMatrixChanged | kViewMatrixChanged;
    m_BuiltinValues.matrices[kBuiltinMatrixView] = matrix;
    InvertAffineMatrix(matrix, m_BuiltinValues.matrices[kBuiltinMatrixInverseView]);
    m_WorldMatrix.SetIdentity();
    // Uses the projection stored at this moment, so the projection goes in before the view, the
    // order SetupFullScreenOrthoProjection follows.
    UpdateViewProjectionMatrix();
}

// Two versions are kept: m_ProjectionMatrix as the caller gave it, and the built-in value
// converted in place to the device's clip space. The view-projection product is not rebuilt here;
// SetViewMatrix does that.
void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f& device = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
    device = matrix;
    m_ProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(device, UsesOpenGLClipSpace(), m_InvertProjectionMatrix);
    m_MatrixChanges |= kProjectionMatrixChanged;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    // The view is applied to a point first and the projection second, hence projection times view.
    // The product is built in a local copy, so the stored projection stays as it was.
    Matrix4x4f viewProjection = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
    viewProjection *= m_BuiltinValues.matrices[kBuiltinMatrixView];
    m_BuiltinValues.matrices[kBuiltinMatrixViewProjection] = viewProjection;
}

// Computed on demand: setters only raise change bits, and the product is rebuilt at the first read
// after a change. The returned reference points at the cached member, whose contents change at a
// later read once either matrix has been set.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if ((m_MatrixChanges & (kWorldMatrixChanged | kViewMatrixChanged)) != 0)
    {
        m_WorldViewMatrix = m_BuiltinValues.matrices[kBuiltinMatrixView];
        m_WorldViewMatrix *= m_WorldMatrix;
        // Clears just the two bits this product depends on. The projection bit stays raised for
        // whoever tracks that matrix.
        m_MatrixChanges &= ~uint32_t(kWorldMatrixChanged | kViewMatrixChanged);
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix()
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix()
{
    return m_BuiltinValues.matrices[kBuiltinMatrixView];
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix()
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix()
{
    return m_BuiltinValues.matrices[kBuiltinMatrixProjection];
}

// Takes a projection with OpenGL's clip range to one with depth 0..1. A device that uses OpenGL
// clip space returns at once, so invertY has no effect there.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesOpenGLClip, bool invertY)
{
    if (usesOpenGLClip)
        return;
    if (invertY)
    {
        // Elements are stored column by column, so 1, 5, 9 and 13 form the row that yields y.
        // Negating that whole row turns the picture upside down for any projection.
        matrix[1] = -matrix[1];
        matrix[5] = -matrix[5];
        matrix[9] = -matrix[9];
        matrix[13] = -matrix[13];
    }
    // Clip depth -1..1 becomes 0..1: z' = (z + w) / 2 in every column.
    for (int column = 0; column < 4; ++column)
        matrix[column * 4 + 2] = 0.5f * matrix[column * 4 + 2] + 0.5f * matrix[column * 4 + 3];
}

// ---- Textures and programs ----
void GfxDevice::SetShaderPropertiesShared(ShaderPropertySheet* sheet)
{
    // The base has no way to share a sheet, so it goes through the copying call. The sheet is
    // dereferenced and must not be null.
    SetShaderPropertiesCopied(*sheet);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const GpuProgramSource& source,
                                        CreateGpuProgramOutput& output)
{
    return CreateGpuProgramOfType(programType, source, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    delete parameters;
}

void GfxDevice::UpdateConstantBuffer(int32_t, size_t, const void*) {}

// ---- Buffers ----
GfxBuffer* GfxDevice::CreateIndexBuffer()
{
    // Null means that the base cannot make buffers. Callers have to expect it, as
    // GetDefaultVertexBuffer does.
    return nullptr;
}

GfxBuffer* GfxDevice::CreateVertexBuffer()
{
    return nullptr;
}

void GfxDevice::UpdateBuffer(GfxBuffer*, int32_t, int32_t, size_t, const void*, uint32_t) {}

void* GfxDevice::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    // Null tells the caller that nothing was mapped. ExecuteSkinCommands relies on this to leave
    // out the matching EndBufferWrite.
    return nullptr;
}

void GfxDevice::EndBufferWrite(GfxBuffer*, size_t) {}

void GfxDevice::DeleteBuffer(GfxBuffer*) {}

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsLayout&)
{
    return nullptr;
}

void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t,
                            VertexDeclaration*, const ChannelAssigns&)
{
}

// Puts the buffer at the head of the list for its kind, using links stored in the buffer itself,
// so nothing is allocated. The buffer must not be in a list already, and its kind must not change
// while it is linked, since UnlinkBuffer finds the list by kind.
void GfxDevice::LinkBuffer(GfxBuffer* buffer)
{
    GfxBuffer*& head = m_LiveBuffers[buffer->GetKind()];
    buffer->listPrevious = nullptr;
    buffer->listNext = head;
    if (head != nullptr)
        head->listPrevious = buffer;
    head = buffer;
}

void GfxDevice::UnlinkBuffer(GfxBuffer* buffer)
{
    GfxBuffer*& head = m_LiveBuffers[buffer->GetKind()];
    // Without a previous entry the buffer is either the head or not linked at all. Comparing it
    // with the head tells the two apart, so unlinking a buffer that was never linked leaves the
    // list alone.
    if (buffer->listPrevious != nullptr)
        buffer->listPrevious->listNext = buffer->listNext;
    else if (head == buffer)
        head = buffer->listNext;
    if (buffer->listNext != nullptr)
        buffer->listNext->listPrevious = buffer->listPrevious;
    // Clearing both links lets a second unlink do nothing, and keeps the buffer from pointing at
    // neighbours that may be deleted later.
    buffer->listPrevious = buffer->listNext = nullptr;
}

// Supplies vertex data for a mesh that lacks it, from one buffer per kind that is created at first
// use and only grows. The device owns the buffer and the caller must not delete it. Null comes
// back for a kind other than 0 or 1, or when the device cannot create a vertex buffer.
GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, int32_t count)
{
    ROVED_CHECK(kind == 0 || kind == 1, nullptr, "Default vertex buffer kind %d is out of range", kind);
    GfxBuffer*& buffer = m_DefaultVertexBuffers[kind];
    if (buffer == nullptr)
        buffer = CreateVertexBuffer();
    if (buffer == nullptr)
        return nullptr;

    constexpr uint32_t kEntryBytes = 8;
    // A count of zero or less is taken as 1, so the buffer holds at least one entry.
    const uint32_t needed = uint32_t(std::max(count, 1));
    if (buffer->GetSize() >= size_t(needed) * kEntryBytes)
        return buffer;

    // Rounds up to a power of two so that slowly rising counts do not refill the buffer each time.
    // For a count of 100 the need is 800 bytes; the loop stops at 128 entries, or 1024 bytes,
    // which then serves counts up to 128.
    uint32_t entries = 1;
    while (entries < needed)
        entries *= 2;
    // Kind 0: white and no normal; kind 1: the colour and packed normal of a
    // default vertex.
    const uint32_t first = kind == 0 ? 0xFFFFFFFFu : 0x00FF0000u;
    const uint32_t second = kind == 0 ? 0u : 0x000000FFu;
    std::vector<uint32_t> data(size_t(entries) * 2);
    for (uint32_t i = 0; i < entries; ++i)
    {
        data[i * 2] = first;
        data[i * 2 + 1] = second;
    }
    UpdateBuffer(buffer, 0, 1, size_t(entries) * kEntryBytes, data.data(), 0);
    return buffer;
}

// ---- Geometry jobs ----
uint32_t GfxDevice::AllocateGeometryJobHandle()
{
    uint32_t slot;
    if (!m_FreeGeometryJobSlots.empty())
    {
        slot = m_FreeGeometryJobSlots.back();
        m_FreeGeometryJobSlots.pop_back();
    }
    else
    {
        slot = uint32_t(m_GeometryJobGenerations.size());
        // Generation 0 never occurs, so no handle is 0: callers keep 0 for "none".
        m_GeometryJobGenerations.push_back(1);
    }
    return slot | (uint32_t(m_GeometryJobGenerations[slot]) << 24);
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                     int32_t count)
{
    // Room for 128 records up front, so that a usual batch does not move the array while its
    // records are filled in.
    m_GeometryJobs.reserve(128);
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = instructions[i];
        // The reference is good until the next call for a higher slot, which may resize the array.
        // It is therefore fetched anew for each job and not kept beyond the loop body.
        GeometryJobRecord& record = StartGeometryJobRecord(job.handle);
        GeometryJobData* output = job.output;
        if (job.vertexBuffer != nullptr)
        {
            // The memory is mapped here, before the job is queued, because the job may start at
            // once and reads its target from the output data. The write stays open until the
            // handle is ended. The output record is passed to the job by pointer and must live
            // until then.
            void* pointer = BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexSize);
            record.vertexBuffer = job.vertexBuffer;
            record.vertexSize = job.vertexSize;
            output->vertexData = pointer;
            output->vertexSize = job.vertexSize;
        }
        if (job.indexBuffer != nullptr)
        {
            void* pointer = BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexSize);
            record.indexBuffer = job.indexBuffer;
            record.indexSize = job.indexSize;
            output->indexData = pointer;
            output->indexSize = job.indexSize;
        }
        ::QueueJobAfter(record.fence, reinterpret_cast<JobFunction>(function), output, job.dependency);
    }
}

void GfxDevice::ExecuteSkinCommands(SkinCommandJobFunc job, const SkinCommand* commands, int32_t count)
{
    // Each command has its own handle, record and fence to wait for. The mapped address is stored
    // through mappedOutput before the job is queued, so the job sees it even if it starts right
    // away.
    for (int32_t i = 0; i < count; ++i)
    {
        const SkinCommand& command = commands[i];
        GeometryJobRecord& record = StartGeometryJobRecord(command.handle);
        void* mapped = BeginBufferWrite(command.outputBuffer, command.outputOffset, command.outputSize);
        // A buffer that cannot be mapped gets no write to end: the job finds no
        // output and leaves the buffer as it was.
        if (mapped != nullptr)
        {
            record.vertexBuffer = command.outputBuffer;
            record.vertexSize = command.outputSize;
        }
        *command.mappedOutput = mapped;
        ::QueueJobAfter(record.fence, job, command.record, command.fence);
    }
}

// Lays out a whole batch in one chunk of the dynamic vertex buffer and queues it as one job array.
// The batch has a single record, under the first instruction's handle, and waits for the first
// instruction's dependency. Ending that one handle ends the whole batch.
void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                               int32_t count, int32_t topology, DynamicVBOChunkHandle* chunk)
{
    if (count <= 0)
        return;
    // Every job's block starts at a multiple of its own stride, so the common
    // stride is the least common multiple of all of them.
    uint32_t stride = 1;
    // Strides of 24 and 32 give 96, a size that both divide. Jobs with stride 0 have no vertex
    // data and are left out, since they would turn the result into 0.
    for (int32_t i = 0; i < count; ++i)
        if (instructions[i].stride != 0)
            stride = std::lcm(stride, instructions[i].stride);

    // Up to 128 jobs (a full batch of sprites) are laid out on the stack; more
    // take a temporary block.
    constexpr int32_t kStackJobs = 128;
    struct JobLayout
    {
        uint32_t vertexOffset;
        uint32_t indexOffset;
    };
    JobLayout stackLayouts[kStackJobs];
    std::vector<JobLayout> heapLayouts;
    JobLayout* layouts = stackLayouts;
    if (count > kStackJobs)
    {
        heapLayouts.resize(static_cast<size_t>(count));
        layouts = heapLayouts.data();
    }
    uint64_t vertexBytes = 0;
    uint32_t indexTotal = 0;
    // Each block is moved up to a multiple of its own stride, so its offset is a whole number of
    // its vertices. With 3 vertices of 24 bytes followed by 2 of 32, the first block ends at 72,
    // the second starts at 96 and ends at 160.
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = instructions[i];
        if (job.stride != 0)
            vertexBytes = (vertexBytes + job.stride - 1) / job.stride * job.stride;
        layouts[i].vertexOffset = uint32_t(vertexBytes);
        vertexBytes += uint64_t(job.stride) * job.vertexCount;
        // Counted in indices, not bytes, because it is later added to a pointer to 16-bit values.
        layouts[i].indexOffset = indexTotal;
        indexTotal += job.indexCount;
    }
    // The chunk is asked for in vertices of the common stride, rounded up so that the last block
    // fits. In the example above, 160 bytes at stride 96 become 2 vertices, or 192 bytes.
    const uint32_t vertexTotal = uint32_t((vertexBytes + stride - 1) / stride);

    uint8_t* vertexBase = nullptr;
    uint16_t* indexBase = nullptr;
    // A batch with neither vertices nor indices takes no chunk, but its jobs are still queued,
    // with null pointers.
    if (vertexTotal != 0 || indexTotal != 0)
    {
        // Without a chunk nothing is queued and no record is started. The output data is left
        // unwritten, and ending the handle later finds nothing to wait for.
        if (!GetDynamicVBO().GetChunk(stride, vertexTotal, indexTotal, topology, chunk))
            return;
        vertexBase = static_cast<uint8_t*>(chunk->vertices);
        indexBase = static_cast<uint16_t*>(chunk->indices);
        // The device remembers one chunk, and FinishGeometryJob releases the chunk from here. One
        // such batch therefore has to be ended before the next is scheduled.
        m_GeometryJobChunk = *chunk;
    }

    GeometryJobRecord& record = StartGeometryJobRecord(instructions[0].handle);
    record.usesDynamicVBO = true;
    record.chunkVertices = vertexTotal;
    record.chunkIndices = indexTotal;

    std::vector<JobInfo> heapJobs;
    JobInfo stackJobs[kStackJobs];
    JobInfo* jobs = stackJobs;
    if (count > kStackJobs)
    {
        heapJobs.resize(static_cast<size_t>(count));
        jobs = heapJobs.data();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = instructions[i];
        GeometryJobData* output = job.output;
        // A job without vertices gets null here, not an address inside a neighbour's block.
        output->vertexData =
            job.vertexCount != 0 && vertexBase != nullptr ? vertexBase + layouts[i].vertexOffset : nullptr;
        output->vertexSize = job.stride * job.vertexCount;
        output->indexData = indexBase != nullptr ? indexBase + layouts[i].indexOffset : nullptr;
        // Two bytes for each 16-bit index.
        output->indexSize = job.indexCount * 2;
        output->vertexCount = job.vertexCount;
        output->indexCount = job.indexCount;
        jobs[i] = JobInfo{reinterpret_cast<JobFunction>(function), output};
    }
    ::QueueJobArray(record.fence, jobs, count, instructions[0].dependency);
}

// Makes the slot's record fresh and active, growing the array when needed. Whatever the record
// held is dropped without being finished, so the slot's earlier work must have been ended before
// this.
GfxDevice::GeometryJobRecord& GfxDevice::StartGeometryJobRecord(uint32_t handle)
{
    const uint32_t slot = handle & 0xFFFFFF;
    if (m_GeometryJobs.size() <= slot)
        m_GeometryJobs.resize(slot + 1);
    GeometryJobRecord& record = m_GeometryJobs[slot];
    record = GeometryJobRecord{};
    record.active = true;
    return record;
}

// Closes what the schedule calls opened. It waits before anything else, since the jobs write into
// the mapped memory and ending the write sooner would take it away from under them.
void GfxDevice::FinishGeometryJob(GeometryJobRecord& record)
{
    if (!record.active)
        return;
    if (!record.fence.IsEmpty())
        WaitForJobGroupFence(record.fence);
    if (record.usesDynamicVBO)
    {
        // A chunk of an earlier frame is no longer the jobs' to release.
        DynamicVBO& vbo = GetDynamicVBO();
        if (DynamicVBO::IsChunkHandleValid(vbo, m_GeometryJobChunk))
            vbo.ReleaseChunk(m_GeometryJobChunk, record.chunkVertices, record.chunkIndices);
        m_GeometryJobChunk = DynamicVBOChunkHandle{};
    }
    else
    {
        if (record.vertexBuffer != nullptr)
            EndBufferWrite(record.vertexBuffer, record.vertexSize);
        if (record.indexBuffer != nullptr)
            EndBufferWrite(record.indexBuffer, record.indexSize);
    }
    // Back to an inactive record, so that EndAllGeometryJobs passes over it.
    record = GeometryJobRecord{};
}

void GfxDevice::EndGeometryJob(uint32_t fence)
{
    // Handle 0, a handle from a later slot than exists and a handle that was already ended all
    // fail this test and are ignored. Zero fails because a slot's generation is at least 1.
    const uint32_t slot = fence & 0xFFFFFF;
    const uint8_t generation = uint8_t(fence >> 24);
    if (slot >= m_GeometryJobGenerations.size() || m_GeometryJobGenerations[slot] != generation)
        return;
    // Raising the generation makes the handle just ended invalid. It is 8 bits wide: after 255 it
    // would become 0, so it goes on at 1 and keeps 0 free for "none".
    if (++m_GeometryJobGenerations[slot] == 0)
        m_GeometryJobGenerations[slot] = 1;
    m_FreeGeometryJobSlots.push_back(slot);
    EndGeometryJobImpl(slot);
}

void GfxDevice::EndGeometryJobImpl(uint32_t jobIndex)
{
    if (jobIndex < m_GeometryJobs.size())
        FinishGeometryJob(m_GeometryJobs[jobIndex]);
}

void GfxDevice::EndAllGeometryJobs()
{
    // Records are finished before the arrays are emptied. Slots and generations then start over,
    // so the next handle is again 0x01000000; callers have to drop the handles they held before
    // this call.
    for (GeometryJobRecord& record : m_GeometryJobs)
        FinishGeometryJob(record);
    m_GeometryJobs.clear();
    m_GeometryJobGenerations.clear();
    m_FreeGeometryJobSlots.clear();
}

void GfxDevice::WaitOnPendingJobFences()
{
    // Blocks until each listed fence is done, then forgets them. DestroyRenderSurface calls this
    // so that no such job is still at work when the surface goes.
    for (JobGroupFence& fence : m_PendingJobFences)
        WaitForJobGroupFence(fence);
    m_PendingJobFences.clear();
}

void GfxDevice::AddSetPassCall()
{
    ++m_Stats.draws.setPassCalls;
}

void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release(kMemVertexData);
}

void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    // The cast holds only as long as the data begins with its ThreadSharedObject part. The label
    // passed to Release says which memory the object is given back to, so it has to match the one
    // it was allocated with.
    if (data != nullptr)
        reinterpret_cast<ThreadSharedObject*>(data)->Release(kMemTexture);
}

void GfxDevice::ReleaseAsyncCommandHeader(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release(kMemTempJobAlloc);
}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinningPoseBuffer()
{
    return nullptr;
}

void GfxDevice::DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int32_t) {}
void GfxDevice::SkinOnGPU(const VertexStreamSource&, GfxBuffer*, GPUSkinPoseBuffer*, GfxBuffer*, int32_t, int32_t,
                          uint32_t, bool)
{
}

// ---- Render surfaces ----
RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    const size_t size = std::max(RenderSurfaceStructMemorySize(color), sizeof(RenderSurfaceBase));
    void* memory = ROVED_MALLOC_ALIGNED(kMemGfxDevice, size, 16);
    std::memset(memory, 0, size);
    RenderSurfaceBase* surface = new (memory) RenderSurfaceBase();
    surface->samples = 1;
    surface->isColor = color ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // Frees the memory without running a destructor, so a surface record must not own anything
    // that needs one.
    ROVED_FREE(kMemGfxDevice, surface);
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                       int32_t samples, int32_t depth, int32_t dimension,
                                                       int32_t colorFormat, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = depth;
    surface->dimension = dimension;
    surface->flags = createFlags;
    surface->isBackBuffer = 0;
    // A failure does not return null. The record comes back with the failed flag added to its
    // flags, so the caller has to test the flag before using the surface, and still has to destroy
    // it.
    if (!CreateColorSurfacePlatform(surface, colorFormat))
        surface->flags |= kRenderSurfaceFlagCreationFailed;
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                       int32_t samples, int32_t dimension, int32_t depthFormat,
                                                       uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    // The depth variant takes no depth count, so the record says one slice.
    surface->depth = 1;
    surface->dimension = dimension;
    surface->flags = createFlags;
    surface->isBackBuffer = 0;
    if (!CreateDepthSurfacePlatform(surface, depthFormat))
        surface->flags |= kRenderSurfaceFlagCreationFailed;
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // Back buffer records belong to the device and are freed in ReleaseBaseResources. Such a
    // request is ignored, and the caller's pointer keeps its value.
    if (surface == nullptr || surface->isBackBuffer)
        return;
    WaitOnPendingJobFences();
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    // The pointer is taken by reference so that the caller's own copy becomes null and cannot be
    // used or destroyed again.
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDevice::IgnoreNextUnresolveOnCurrentRenderTarget() {}
void GfxDevice::IgnoreNextUnresolveOnRS(RenderSurfaceBase*) {}

int32_t GfxDevice::GetActiveRenderTargetWidth()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    // Zero stands for "no colour surface bound". ComputeFullScreenOrtho tests for it before
    // dividing by the size.
    return surface != nullptr ? surface->width : 0;
}

int32_t GfxDevice::GetActiveRenderTargetHeight()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

RenderSurfaceBase* GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceBase* GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

// Either argument may be null, which leaves that half of the back buffer as it is. The records are
// allocated once and then overwritten, so pointers from the getters stay the same across calls.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The device's own records take copies of the descriptions, so the back
    // buffer survives whatever the caller does with its records.
    if (color != nullptr)
    {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
        // Set after the copy, which would otherwise overwrite it with the caller's value.
        m_BackBufferColor->isBackBuffer = 1;
    }
    if (depth != nullptr)
    {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        m_BackBufferDepth->isBackBuffer = 1;
    }
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // The caller may pass the device's own record back in, and memcpy does not allow its two
    // ranges to overlap. The size follows the source's kind, so the destination must have been
    // allocated for the same kind.
    if (destination != source)
        std::memcpy(static_cast<void*>(destination), source,
                    std::max(RenderSurfaceStructMemorySize(source->isColor != 0), sizeof(RenderSurfaceBase)));
}

RenderSurfaceBase* GfxDevice::AliasRenderSurface(TextureID texture, RenderSurfaceBase* source)
{
    RenderSurfaceBase* surface = AllocRenderSurface(source->isColor != 0);
    CopyRenderSurfaceDesc(surface, source);
    // The texture ID goes in after the copy, which brings the source's ID along. The platform hook
    // comes last and sees a complete record.
    surface->textureID = texture;
    AliasRenderSurfacePlatform(surface, source);
    return surface;
}

void GfxDevice::AliasRenderSurfacePlatform(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDevice::AliasSurfaceTexture(RenderSurfaceBase*, TextureID) {}

bool GfxDevice::IsValidRenderTargetSize(int32_t width, int32_t height)
{
    // A side equal to the limit still passes. With a limit of 4096, 4096 by 16 is accepted and
    // 4097 by 16 is not.
    const int32_t limit = GetGraphicsCapabilities().maxRenderBufferSize;
    if (width > limit)
        return false;
    return height <= limit;
}

// ---- Texture IDs and native textures ----
TextureID GfxDevice::AllocTextureID()
{
    // The counter is atomic, so threads can allocate at the same time and get different IDs. The
    // base does not reuse an ID, as FreeTextureID does nothing.
    return TextureID{gTextureIdCounter.fetch_add(1, std::memory_order_seq_cst) + 1};
}

void GfxDevice::FreeTextureID(TextureID) {}

void GfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t)
{
    // The map can be missing, in which case the registration is silently dropped.
    if (TextureIdMap* map = GetTextureIdMap())
        map->Insert(texture.id, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    if (TextureIdMap* map = GetTextureIdMap())
        map->Erase(texture.id);
}

void GfxDevice::UploadTexture2DArray(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     uint32_t, int32_t)
{
}
void GfxDevice::CopyTexture(TextureID, TextureID) {}
void GfxDevice::CopyTextureElement(TextureID, int32_t, int32_t, TextureID, int32_t, int32_t) {}
void GfxDevice::CopyTextureRegion(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureID, int32_t,
                                  int32_t, int32_t, int32_t)
{
}

SparseTextureInfo GfxDevice::CreateSparseTexture(TextureID, int32_t, int32_t, int32_t, int32_t)
{
    return SparseTextureInfo{1, 1};
}

void GfxDevice::UploadSparseTextureTile(TextureID, int32_t, int32_t, int32_t, const void*, size_t, int32_t) {}

// ---- Frames ----
bool GfxDevice::ResetsStatsAtFrameEnd()
{
    return true;
}

void GfxDevice::PresentFrameOnSurface(const PresentSurface*)
{
    // The base has no surfaces to choose from, so the argument is ignored and the frame is
    // presented the usual way.
    PresentFrame();
}

void GfxDevice::ResetDynamicVBOFrame(uint32_t frameIndex)
{
    GetDynamicVBO().EndFrame(frameIndex);
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ReservedSlot148() {}
void GfxDevice::Flush() {}

void GfxDevice::FlushForShutdown()
{
    Flush();
    FinishRendering();
}

void GfxDevice::SetDisplayTarget(int32_t display)
{
    m_DisplayTarget = display;
}

int32_t GfxDevice::GetDisplayTarget() const
{
    return m_DisplayTarget;
}

uint32_t GfxDevice::InsertCPUFence()
{
    // The base has no fences: each one is 0, and WaitOnCPUFence returns at once.
    return 0;
}

uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}

// ---- Immediate mode ----
void GfxDevice::DrawImmediateShape(int32_t shape, int32_t, int32_t, float x, float y, float z, float size)
{
    // The two unnamed numbers are not used by the base; just the shape, position and size reach
    // the collector.
    m_Immediate->DrawShape(shape, x, y, z, size);
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    m_Immediate->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int32_t unit = 0; unit < ImmediateModeCollector::kTexCoordSets; ++unit)
        m_Immediate->TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    m_Immediate->TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateBegin(int32_t primitiveType, const ChannelAssigns* channels)
{
    m_Immediate->Begin(primitiveType, channels);
}

void GfxDevice::ImmediateEnd()
{
    m_Immediate->End();
}

void GfxDevice::AfterDrawCall() {}
void GfxDevice::SetActiveContext(void*) {}

// ---- Statistics ----
void GfxDevice::RegisterTextureBytes(TextureID texture, int64_t bytes)
{
    // Looking up a new ID creates an entry of 0, so first and repeated registrations share one
    // path. Registering 1000 bytes and then 400 for the same texture adds 1000, then takes off
    // 600, and the total counts 400.
    int64_t& registered = m_TextureBytesByID[texture.id];
    m_TextureBytes += bytes - registered;
    registered = bytes;
}

void GfxDevice::UnregisterTextureBytes(TextureID texture)
{
    // Searches without creating an entry, so a texture that was never registered, or was removed
    // already, leaves the total unchanged.
    const auto found = m_TextureBytesByID.find(texture.id);
    if (found == m_TextureBytesByID.end())
        return;
    m_TextureBytes -= found->second;
    m_TextureBytesByID.erase(found);
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrame(GetTimeSinceStartup());
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrame(GetTimeSinceStartup());
}

void GfxDevice::SaveStats()
{
    // There is one saved set, so pairs of save and restore cannot be nested: a second save
    // replaces the first.
    m_SavedStats.CopyCountersFrom(m_Stats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

void GfxDevice::SynchronizeStats() {}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_DepthBias = bias;
    m_SlopeDepthBias = slopeBias;
}

// ---- Labels and queries ----
void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}

void GfxDevice::ReleaseTransientResources()
{
    InvalidateState();
}

void GfxDevice::FlushCommandStream() {}

int32_t GfxDevice::GetDefaultRTFormat()
{
    return 0;
}

int32_t GfxDevice::GetDefaultHDRRTFormat()
{
    return 2;
}

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

RenderSurfaceBase* GfxDevice::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    return surface;
}

// ---- Native plug-ins ----
void SendPluginRenderEvent(int32_t eventId)
{
    // An event sent before a device exists is dropped, not kept for later.
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& real = GetRealGfxDevice();
    // By index and by copy: a callback may add records, which can move the array.
    const PluginCallbacksList& plugins = GetPluginCallbacksList();
    // The size is read again on each turn, so a record added by a callback gets this same event
    // too.
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        const PluginCallbacks record = plugins[i];
        if (record.renderEventCallback == nullptr)
            continue;
        // The callback may change the native device's state directly. Invalidating on both sides
        // keeps the device from relying on what it remembered before the call.
        real.BeforePluginEvent();
        record.renderEventCallback(eventId);
        real.AfterPluginEvent();
    }
}

void GfxDevice::IssuePluginEvent(int32_t eventId)
{
    SendPluginRenderEvent(eventId);
}

void GfxDevice::IssuePluginEventWithCallback(void (*function)(int32_t), int32_t eventId)
{
    if (function == nullptr)
        return;
    BeforePluginEvent();
    function(eventId);
    AfterPluginEvent();
}

// ---- Compute ----
ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    // Atomic like the texture IDs, so several threads may ask at once without getting the same ID.
    return gComputeBufferIdCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID) {}
void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t) {}
void GfxDevice::SetComputeBufferCounterValue(ComputeBufferID, uint32_t) {}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int32_t, ComputeBufferID) {}
void GfxDevice::ClearRandomWriteTargets() {}

bool GfxDevice::HasActiveRandomWriteTarget()
{
    return false;
}

ComputeProgramHandle GfxDevice::CreateComputeProgram(const void*, size_t)
{
    return ComputeProgramHandle{};
}

void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::CreateComputeConstantBuffersFor(ComputeProgramHandle, ComputeKernelDescription*,
                                                std::vector<ComputeConstantBufferLayout>*, ComputeProgramResources*,
                                                bool)
{
}
void GfxDevice::CreateComputeConstantBuffers(int32_t, const uint32_t*, ConstantBufferHandle*) {}
void GfxDevice::DestroyComputeConstantBuffers(int32_t, ConstantBufferHandle*) {}
void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
void GfxDevice::DestroyComputeBuffer(ComputeBufferID) {}
void GfxDevice::SetComputeUniform(ComputeProgramHandle, const ComputeUniformParam&, size_t, const void*) {}
void GfxDevice::UpdateComputeConstantBuffers(int32_t, ConstantBufferHandle*, uint32_t, size_t, const void*,
                                             const uint32_t*, const uint32_t*, const int32_t*)
{
}
void GfxDevice::UpdateComputeResources(const ComputeKernelResources&) {}
void GfxDevice::SetComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle&, uint32_t, uint32_t, uint32_t) {}
void GfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle&, ComputeBufferID, uint32_t) {}
void GfxDevice::DrawNullGeometry(int32_t, int32_t, int32_t) {}
void GfxDevice::DrawNullGeometryIndirect(int32_t, ComputeBufferID, uint32_t) {}

// ---- Stereo, VR and displays ----
void GfxDevice::SetStereoTarget(int32_t) {}

void GfxDevice::SetStereoMode(int32_t) {}

// No VR device interface exists in this system, so there is nothing to forward to.
void GfxDevice::SetVRDeviceState(int32_t, int32_t) {}

bool GfxDevice::UsesOpenGLClipSpace() const
{
    // False makes SetProjectionMatrix convert its matrix to a depth range of 0..1. A device with
    // OpenGL clip space has to answer true to get the matrix unconverted.
    return false;
}

bool GfxDevice::IsVRAvailable()
{
    return true;
}

int32_t GfxDevice::GetFrameQueueDepth()
{
    return 0;
}

int32_t GfxDevice::GetDeviceValue200()
{
    return 0;
}

bool GfxDevice::SetActiveDisplay(int32_t)
{
    return false;
}

// ---- Asynchronous work ----
void GfxDevice::AsyncResourceUploadTimeSlice(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    GetAsyncUploadManager().TimeSlice(*this, timeSliceMs, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(void* request, uint32_t expectedCount, int32_t bufferSizeMB)
{
    // The untyped request must really be an AsyncUploadManager::Request, as the cast cannot check
    // it.
    GetAsyncUploadManager().Sync(*this, static_cast<AsyncUploadManager::Request*>(request), expectedCount,
                                   bufferSizeMB);
}

bool GfxDevice::NeedsPendingJobWait()
{
    return false;
}

// Copies drawing state, not resources: buffers, jobs, surfaces, the collector and the statistics
// stay with their own device.
void GfxDevice::CopyDeviceStateFrom(const GfxDevice& other)
{
    m_WorldMatrix = other.m_WorldMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldViewMatrix = other.m_WorldViewMatrix;
    // Has to travel with the cached world-view matrix. Without these bits, a cache that was out of
    // date in the other device would pass for a current one here.
    m_MatrixChanges = other.m_MatrixChanges;
    m_BuiltinValues = other.m_BuiltinValues;
    m_InsideFrame = other.m_InsideFrame;
    m_DeviceParameter = other.m_DeviceParameter;
    m_InvertProjectionMatrix = other.m_InvertProjectionMatrix;
    m_UserBackfaceMode = other.m_UserBackfaceMode;
    m_ForceCullMode = other.m_ForceCullMode;
    m_DepthBias = other.m_DepthBias;
    m_SlopeDepthBias = other.m_SlopeDepthBias;
}

// The base does the work at once on the calling thread, one scratch after another, so it is
// complete on return. The same userData pointer goes to each call; it is not advanced with the
// index.
void GfxDevice::ExecuteAsync(int32_t count, GfxDeviceAsyncCommand::Func function,
                             GfxDeviceAsyncCommand::ArgScratch** scratches, GfxDeviceAsyncCommand::Arg* userData,
                             const JobGroupFence& dependsOn)
{
    if (!dependsOn.IsEmpty())
    {
        // The wait is made on a copy, because the caller's fence is const.
        JobGroupFence fence = dependsOn;
        WaitForJobGroupFence(fence);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        GfxDeviceAsyncCommand::ArgScratch* scratch = scratches[i];
        if (scratch == nullptr)
            continue;
        // The function finds its device through the scratch, so this is set before the call.
        // ReleaseScratch comes after it, and the scratch must not be touched from then on.
        scratch->device = this;
        function(scratch, userData);
        scratch->ReleaseScratch();
    }
}

// ---- After the table ----
int32_t GfxDevice::GetContextLevel()
{
    return 0;
}

void GfxDevice::RecreateBackBuffer(int32_t) {}

bool GfxDevice::CanPresentFrame()
{
    return true;
}

namespace
{
// Both factories are null until they are set, and the getters return that null unchanged, so
// whoever asks has to test for it.
DynamicVBOFactory gDynamicVBOFactory = nullptr;
DeviceVertexFormatFactory gDeviceVertexFormatFactory = nullptr;
} // namespace

void SetDeviceVertexFormatFactory(DeviceVertexFormatFactory factory)
{
    gDeviceVertexFormatFactory = factory;
}

DeviceVertexFormatFactory GetDeviceVertexFormatFactory()
{
    return gDeviceVertexFormatFactory;
}

void SetDynamicVBOFactory(DynamicVBOFactory factory)
{
    gDynamicVBOFactory = factory;
}

DynamicVBOFactory GetDynamicVBOFactory()
{
    return gDynamicVBOFactory;
}

namespace
{
// The base's chunk calls find no record of what was never mapped.
class RefusingDynamicVBO : public DynamicVBO
{
public:
    // Both map calls refuse with null, and the draw and unmap calls below do nothing, so no
    // storage is ever held.
    void* MapVertexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* MapIndexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkRanges(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                         DrawBuffersRange*, uint32_t, uint32_t) override
    {
    }
    void UnmapChunkStorage(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
};
} // namespace

DynamicVBO* NewRefusingDynamicVBO()
{
    // Allocated under the same label with which ReleaseBaseResources deletes m_DynamicVBO, so a
    // device can return it from CreateDynamicVBO.
    return NewWithLabel<RefusingDynamicVBO>(kMemGfxDevice);
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    // Created at first use, so a device that never draws dynamic geometry makes none.
    // CreateDynamicVBO must not return null, since the result is dereferenced; a device without
    // support can use the refusing one above.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}
