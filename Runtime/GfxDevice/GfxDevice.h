#pragma once

#include "Runtime/Core/Callbacks/FixedCallbackList.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceMethods.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The one interface through which every part of the engine draws. The base class
// owns what does not depend on the graphics API (the built-in shader values and
// the matrices derived from them, the statistics, the immediate-mode collector,
// dynamic batching, geometry jobs, the back-buffer records) and gives many
// operations a default body; the rest every renderer supplies.
//
// The virtual operations are grouped by what they concern: the device's state
// (render states, matrices, what is bound), its resources (programs, buffers,
// render surfaces, textures, compute objects), drawing, and frames with their
// presents.

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
class ThreadSharedObject;
class SharedTextureData;
class GPUSkinPoseBuffer;
class ImmediateModeCollector;
class DynamicVBO;
struct ImageReference;
struct PresentSurface;
struct GpuProgramSource;
struct CreateGpuProgramOutput;
struct ComputeProgramResources;
struct ComputeKernelResources;
struct ComputeKernelDescription;
struct ComputeConstantBufferLayout;
struct ComputeUniformParam;
namespace Shading
{
class SubProgram;
}

// ---- Built-in shader values ----
// Texture entry of the built-in values: {texture, 0, dimension (6 = any), -1}.
struct BuiltinTexEnvValue
{
    TextureID texture;
    int32_t reserved = 0;
    int32_t dimension = 6;
    int32_t sampler = -1;
};

struct BuiltinShaderParamValues
{
    BuiltinShaderParamValues();

    Vector4f vectors[kBuiltinVectorParamCount];
    Matrix4x4f matrices[kBuiltinMatrixParamCount];
    BuiltinTexEnvValue textures[kBuiltinTexEnvParamCount];
};

// Vector and matrix indices the device itself writes.
constexpr int kBuiltinVectorProjectionParams = 38;
enum BuiltinDeviceMatrix : int32_t
{
    kBuiltinMatrixProjection = 0,
    kBuiltinMatrixView = 1,
    kBuiltinMatrixInverseView = 2,
    kBuiltinMatrixViewProjection = 3,
};

// ---- Geometry jobs ----
// What one geometry job writes into: handed to the job function.
struct GeometryJobData
{
    void* userData = nullptr;
    void* vertexData = nullptr;
    uint32_t vertexSize = 0;
    void* indexData = nullptr;
    uint32_t indexSize = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};
using GeometryJobFunc = void (*)(GeometryJobData* data);

struct GeometryJobInstruction
{
    uint32_t handle = 0; // from AllocateGeometryJobHandle
    JobGroupFence dependency;
    // Mapped buffers (ScheduleGeometryJobs).
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
    // A DynamicVBO chunk (ScheduleDynamicVBOGeometryJobs).
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    GeometryJobData* output = nullptr;
};

// ---- Skin commands ----
// One CPU-skinned mesh's deformation of a frame: the device maps the output
// range, stores the mapped address through mappedOutput and queues the job on
// the record after the fence. The handle (from AllocateGeometryJobHandle) ends
// the write when it is next released (EndGeometryJob).
struct SkinCommand
{
    uint32_t handle = 0;
    void* record = nullptr;
    void** mappedOutput = nullptr;
    JobGroupFence fence;
    GfxBuffer* outputBuffer = nullptr;
    uint32_t outputOffset = 0;
    uint32_t outputSize = 0;
};
using SkinCommandJobFunc = JobFunction;

// ---- DynamicVBO ----
// A chunk of the per-frame dynamic vertex and index memory, as its caller holds
// it between getting, releasing and drawing it. The 24 bytes travel unchanged
// through the threaded device's stream.
struct DynamicVBOChunkHandle
{
    void* vertices = nullptr; // where to write the vertices, or null
    void* indices = nullptr;  // where to write the 16-bit indices, or null
    int32_t number = -1;      // -1: no chunk yet
    // The frame counter (bit 31 clear) for a chunk of a DynamicVBO used on the
    // thread that made it; kOffThreadTag for one made on another thread.
    uint32_t frameTag = 0;
    bool IsValid() const { return number != -1; }
};
static_assert(sizeof(DynamicVBOChunkHandle) == 24);

// Where a chunk lives: its counts as released and the pool buffers holding it.
struct DynamicVBOChunkRecord
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
};

// One range of a chunk draw, offsets in bytes inside the chunk; only the first
// range's stride is used.
struct ChunkDrawRange
{
    uint32_t stride = 0;
    uint32_t vertexByteOffset = 0;
    uint32_t vertexCount = 0;
    uint32_t indexByteOffset = 0;
    uint32_t indexCount = 0;
};
static_assert(sizeof(ChunkDrawRange) == 20);

// Memory for geometry written on the CPU each frame; every device supplies one.
// The chunk calls are built here over the storage steps, which a pool of device
// buffers implements; a DynamicVBO that writes its chunks elsewhere (host
// memory, a command stream) does its own chunk calls and answers the storage
// steps with null.
class DynamicVBO
{
public:
    static constexpr uint32_t kOffThreadTag = 0x80000000u;

    // offThread: made on a thread other than the main thread.
    explicit DynamicVBO(bool offThread = false) : m_OffThread(offThread) {}
    virtual ~DynamicVBO() = default;

    // ---- Frames and handles ----
    // Once per player-loop frame: chunk numbers restart and the frame counter moves on.
    static void BeginFrame();
    static uint32_t GetFrameCounter() { return s_FrameCounter.load(std::memory_order_relaxed); }
    // A new number and tag for a chunk of vbo, both pointers null.
    static void NewChunkHandle(DynamicVBO& vbo, DynamicVBOChunkHandle& chunk);
    // False for an empty handle and for a chunk of an earlier frame of an object
    // used on the thread that made it.
    static bool IsChunkHandleValid(const DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk);

    // ---- Chunks ----
    // Room for the vertices (stride bytes each) and 16-bit indices at the handle's
    // pointers; false (both null) when none can be had.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                          DynamicVBOChunkHandle* chunk);
    // How much of the chunk was written.
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount);
    // The whole chunk, or the given ranges of it.
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const ChunkDrawRange* ranges = nullptr,
                           uint32_t rangeCount = 0);
    // Rewinds the pool (given the frame number) once the frame's chunks are no longer drawn.
    virtual void EndFrame(uint32_t) {}
    // The chunk's record, made when create is set; null for a DynamicVBO that keeps none.
    virtual DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle&, bool) { return nullptr; }

    // ---- Storage steps ----
    // Room for bytes of the chunk's vertices (indices) in the pool, mapped for writing; null when none.
    virtual void* MapVertexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk) = 0;
    virtual void* MapIndexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk) = 0;
    // Draws device ranges built from the chunk's ranges (vertex and index offsets
    // still in bytes inside the chunk), placing them in the pool's buffers.
    virtual void DrawChunkRanges(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                                 uint32_t channelMask, VertexDeclaration* declaration, DrawBuffersRange* ranges,
                                 uint32_t rangeCount, uint32_t stride) = 0;
    // Ends the writes and records where the chunk's vertexCount vertices and indexCount indices lie.
    virtual void UnmapChunkStorage(const DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) = 0;

    bool LastChunkOK() const { return m_LastChunkOK; }
    bool IsOffThread() const { return m_OffThread; }

protected:
    // The chunk calls, one body for every pool (DynamicVBOChunkCalls.h): the base
    // runs it over its virtual steps, a final pool class over its own, called
    // directly. The chunk's record is looked up once per call and handed to each step.
    template <class Pool>
    [[gnu::always_inline]] static bool GetChunkIn(Pool& pool, uint32_t stride, uint32_t vertexCount,
                                                  uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle* chunk);
    template <class Pool>
    static void ReleaseChunkIn(Pool& pool, DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount);
    template <class Pool>
    [[gnu::always_inline]] static void
    DrawChunkIn(Pool& pool, const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                VertexDeclaration* declaration, const ChunkDrawRange* ranges, uint32_t rangeCount);

    // The storage steps given the chunk's record; here they ignore it and take the virtual steps.
    void* MapVertexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord&)
    {
        return MapVertexStorage(bytes, chunk);
    }
    void* MapIndexStorage(uint32_t bytes, const DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord&)
    {
        return MapIndexStorage(bytes, chunk);
    }
    void DrawChunkRanges(const DynamicVBOChunkHandle& chunk, const DynamicVBOChunkRecord&,
                         const ChannelAssigns& channels, uint32_t channelMask, VertexDeclaration* declaration,
                         DrawBuffersRange* ranges, uint32_t rangeCount, uint32_t stride)
    {
        DrawChunkRanges(chunk, channels, channelMask, declaration, ranges, rangeCount, stride);
    }
    void UnmapChunkStorage(const DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord&, uint32_t vertexCount,
                           uint32_t indexCount)
    {
        UnmapChunkStorage(chunk, vertexCount, indexCount);
    }

    // Chunks of an object made off the main thread, numbered by it alone.
    static inline uint32_t s_OffThreadChunkCounter = 0;

private:
    template <class Pool>
    static void ConvertQuadChunk(Pool& pool, DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record);

    // The caller's quad indices, when the device cannot draw quads.
    dynamic_array<uint16_t> m_QuadScratch{kMemTempAlloc};
    bool m_LastChunkOK = false;
    bool m_OffThread;
    // Numbers of this frame taken from the shared counter a block at a time and
    // not yet handed out: one atomic step (a full barrier on most machines) per
    // block rather than per chunk.
    static constexpr uint32_t kClaimedNumberBlock = 64;
    struct ClaimedNumbers
    {
        uint32_t next = 0;
        uint32_t end = 0;
        uint32_t frame = 0;
    } m_ClaimedNumbers;

    static inline std::atomic<uint32_t> s_FrameCounter{0};
    static inline std::atomic<uint32_t> s_ChunkCounter{0}; // chunk numbers of this frame
};

// Inline: every chunk call takes a handle through one of these.
inline void DynamicVBO::NewChunkHandle(DynamicVBO& vbo, DynamicVBOChunkHandle& chunk)
{
    chunk.vertices = nullptr;
    chunk.indices = nullptr;
    if (vbo.m_OffThread)
    {
        chunk.number = int32_t(s_OffThreadChunkCounter++);
        chunk.frameTag = kOffThreadTag;
        return;
    }
    const uint32_t frame = GetFrameCounter() & 0x7FFFFFFFu;
    ClaimedNumbers& claimed = vbo.m_ClaimedNumbers;
    if (claimed.next == claimed.end || claimed.frame != frame)
    {
        claimed.next = s_ChunkCounter.fetch_add(kClaimedNumberBlock);
        claimed.end = claimed.next + kClaimedNumberBlock;
        claimed.frame = frame;
    }
    chunk.number = int32_t(claimed.next++);
    chunk.frameTag = frame;
}

inline bool DynamicVBO::IsChunkHandleValid(const DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk)
{
    if (!chunk.IsValid())
        return false;
    return vbo.m_OffThread || (chunk.frameTag & kOffThreadTag) != 0 ||
           chunk.frameTag == (GetFrameCounter() & 0x7FFFFFFFu);
}

// Two triangles (a, b, c, a, c, d) per quad of four indices; without indices the
// quads are the vertices in fours.
void WriteQuadTriangleIndices(const uint16_t* quadIndices, uint32_t quadCount, uint16_t* out);

// The dynamic geometry memory a device hands out: (device, buffer usage mode,
// minimum vertex and index buffer bytes). The meshes layer supplies it, since
// devices sit below that layer; without one a device refuses every chunk.
class GfxDevice;
using DynamicVBOFactory = DynamicVBO* (*)(GfxDevice& device, int32_t usageMode, uint32_t vertexBytes,
                                          uint32_t indexBytes);
void SetDynamicVBOFactory(DynamicVBOFactory factory);
DynamicVBOFactory GetDynamicVBOFactory();
// A device's dynamic geometry without the meshes layer's buffers (no factory):
// every request is refused, which callers treat as "nothing to draw".
DynamicVBO* NewRefusingDynamicVBO();

// ---- The immediate-mode vertex format ----
// A fixed layout that answers, per channel mask, the declaration for drawing those
// channels from its streams, caching each answer (the meshes module's vertex
// formats; the device sits below that module, which installs how to make one).
class DeviceVertexFormat
{
public:
    virtual ~DeviceVertexFormat() = default;
    virtual VertexDeclaration* GetVertexDeclaration(uint32_t channelMask) = 0;
};
// Makes a device's own format of a layout (format ID 1, its declarations made on
// the real device behind a threaded client), allocated with label GfxDevice.
using DeviceVertexFormatFactory = DeviceVertexFormat* (*)(const VertexChannelsLayout& layout, GfxDevice& owner);
void SetDeviceVertexFormatFactory(DeviceVertexFormatFactory factory);
DeviceVertexFormatFactory GetDeviceVertexFormatFactory();

// ---- Asynchronous commands ----
// Work a render loop hands to the device: the device waits for a fence, then
// runs the command's function once per scratch (one job's share of the work),
// with the loop's shared argument, and gives each scratch back after its job.
struct GfxDeviceAsyncCommand
{
    struct Arg;
    struct ArgScratch;
    using Func = void (*)(ArgScratch* scratch, Arg* userData);
};
class GfxDevice;
// Counted, as the device may still hold it after the caller let go.
struct GfxDeviceAsyncCommand::Arg : public ThreadSharedObject
{
};
// One job's share: the device it runs on (filled by the device) and the pass
// context as it was when the job was made, which the job draws with.
struct GfxDeviceAsyncCommand::ArgScratch : public GfxDeviceAsyncCommand::Arg
{
    explicit ArgScratch(const ShaderPassContext& context) : passContext(context) {}
    GfxDevice* device = nullptr;
    ShaderPassContext passContext;
    // Called by the device once the job ran: drops what the job held.
    virtual void ReleaseScratch() {}
};

// ---- Mesh data for dynamic batching ----
struct VertexBufferData
{
    const uint8_t* data = nullptr;
    VertexChannelsLayout layout;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
};
struct IndexBufferData
{
    const uint16_t* indices = nullptr;
    uint32_t count = 0;
};

// State of an open dynamic batch.
struct DynamicBatchingState
{
    uint64_t startTicks = 0;
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    const VertexDeclaration* declaration = nullptr;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    int32_t topology = kPrimitiveTriangles;
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t meshCount = 0;
};

struct SparseTextureInfo
{
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
};

enum GfxDeviceMatrixChange : uint32_t
{
    kWorldMatrixChanged = 1,
    kViewMatrixChanged = 2,
    kProjectionMatrixChanged = 4,
};

// ---- The device ----
class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // ==== State ====
    // Every virtual operation is an entry of GfxDeviceMethods.h, which says what
    // each list is for.
    GFX_DEVICE_REQUIRED_STATE_METHODS(GFX_DEVICE_PURE)
    GFX_DEVICE_MAIN_THREAD_SHADER_METHODS(GFX_DEVICE_PURE)
    GFX_DEVICE_FORWARDED_STATE_METHODS(GFX_DEVICE_VIRTUAL)
    GFX_DEVICE_INHERITED_STATE_METHODS(GFX_DEVICE_VIRTUAL)

    // ==== Resources ====
    GFX_DEVICE_REQUIRED_RESOURCE_METHODS(GFX_DEVICE_PURE)
    GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_VIRTUAL)
    GFX_DEVICE_COMPUTE_RESOURCE_METHODS(GFX_DEVICE_VIRTUAL)
    GFX_DEVICE_FORWARDED_RESOURCE_METHODS(GFX_DEVICE_VIRTUAL)
    GFX_DEVICE_INHERITED_RESOURCE_METHODS(GFX_DEVICE_VIRTUAL)

    // ==== Drawing ====
    GFX_DEVICE_REQUIRED_DRAWING_METHODS(GFX_DEVICE_PURE)
    GFX_DEVICE_COMPUTE_DISPATCH_METHODS(GFX_DEVICE_VIRTUAL)
    GFX_DEVICE_FORWARDED_DRAWING_METHODS(GFX_DEVICE_VIRTUAL)
    GFX_DEVICE_INHERITED_DRAWING_METHODS(GFX_DEVICE_VIRTUAL)

    // ==== Frames and presents ====
    GFX_DEVICE_REQUIRED_FRAME_METHODS(GFX_DEVICE_PURE)
    GFX_DEVICE_FORWARDED_FRAME_METHODS(GFX_DEVICE_VIRTUAL)
    GFX_DEVICE_INHERITED_FRAME_METHODS(GFX_DEVICE_VIRTUAL)

    // ---- Non-virtual services ----
    // The cube face of the last render-target setup bound (-1: none).
    int32_t GetActiveCubeFace() const { return m_ActiveCubeFace; }
    DynamicVBO& GetDynamicVBO();
    // The device's default vertex buffer of a kind (0 or 1) with at least count
    // entries; the stride of an entry is 8.
    GfxBuffer* GetDefaultVertexBuffer(int32_t kind, int32_t count);
    uint32_t AllocateGeometryJobHandle();
    // Ends the job in a slot, whoever handed out its handle (the worker ends the
    // jobs a stream's producer names by their slot).
    void EndGeometryJobImpl(uint32_t jobIndex);
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    RenderSurfaceBase* AliasRenderSurface(TextureID texture, RenderSurfaceBase* source);

    // Bytes of every created render texture's surfaces.
    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    // Bytes of every texture the texture classes uploaded (their last upload each;
    // render textures are counted apart); a deleted texture's go.
    void RegisterTextureBytes(TextureID texture, int64_t bytes);
    void UnregisterTextureBytes(TextureID texture);
    int64_t GetTextureBytes() const { return m_TextureBytes; }
    BuiltinShaderParamValues& GetBuiltinValues() { return m_BuiltinValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    uint32_t GetMatrixChanges() const { return m_MatrixChanges; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsThreadable() const { return m_Threadable; }
    int32_t GetRenderer() const { return m_Renderer; }
    int32_t GetUserStencilBits() const { return m_UserStencilBits; }
    int32_t GetDeviceParameter() const { return m_DeviceParameter; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    int32_t GetForceCullMode() const { return m_ForceCullMode; }
    float GetDepthBias() const { return m_DepthBias; }
    float GetSlopeDepthBias() const { return m_SlopeDepthBias; }
    DynamicBatchingState& GetDynamicBatchingState() { return m_Batching; }
    dynamic_array<uint8_t>& GetParameterScratch() { return m_ParameterScratch; }

protected:
    // Lets a derived device keep a buffer on the live list of its kind.
    void LinkBuffer(GfxBuffer* buffer);
    void UnlinkBuffer(GfxBuffer* buffer);
    GfxBuffer* GetFirstLiveBuffer(GfxBufferKind kind) const { return m_LiveBuffers[kind]; }
    // A derived device releases what depends on its own operations before it goes.
    void ReleaseBaseResources();

    BuiltinShaderParamValues m_BuiltinValues;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    uint32_t m_MatrixChanges = 0;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    int32_t m_DisplayTarget = 0;
    bool m_Recording = false;
    bool m_Threadable = false;
    // Every device's SetRenderTargets keeps its setup's cube face here.
    int32_t m_ActiveCubeFace = -1;
    int32_t m_DeviceParameter = 0;
    GfxBuffer* m_DefaultVertexBuffers[2] = {nullptr, nullptr};
    float m_DepthBias = 0.0f;
    float m_SlopeDepthBias = 0.0f;
    int32_t m_UserStencilBits = 0;
    bool m_InvertProjectionMatrix = false;
    bool m_UserBackfaceMode = false;
    int32_t m_ForceCullMode = -1;
    int32_t m_Renderer = 4;
    int32_t m_DeviceDescription[2] = {0, 0};
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    ImmediateModeCollector* m_Immediate = nullptr;
    int64_t m_RenderTextureBytes = 0;
    int64_t m_TextureBytes = 0;
    std::unordered_map<uint32_t, int64_t> m_TextureBytesByID;

private:
    struct GeometryJobRecord;
    // The record of a job handle's slot, cleared and marked active.
    GeometryJobRecord& StartGeometryJobRecord(uint32_t handle);
    void FinishGeometryJob(GeometryJobRecord& record);

    std::vector<GeometryJobRecord> m_GeometryJobs;
    std::vector<uint8_t> m_GeometryJobGenerations;
    std::vector<uint32_t> m_FreeGeometryJobSlots;
    DynamicVBOChunkHandle m_GeometryJobChunk;
    dynamic_array<JobGroupFence> m_PendingJobFences;
    dynamic_array<uint8_t> m_ParameterScratch;
    DynamicVBO* m_DynamicVBO = nullptr;
    GfxBuffer* m_LiveBuffers[2] = {nullptr, nullptr};
    DynamicBatchingState m_Batching;
};

// Gives every native plug-in with a render-event function the event, between the
// real device's BeforePluginEvent and AfterPluginEvent; nothing while no graphics
// device exists.
void SendPluginRenderEvent(int32_t eventId);

// ---- The process's devices ----
namespace gfx_device
{
// Read inline: the current device is asked for on every render-target query.
extern GfxDevice* gCurrentDevice;
} // namespace gfx_device
GfxDevice& GetGfxDevice();
// The current device, or null while none is installed.
inline GfxDevice* FindGfxDevice()
{
    return gfx_device::gCurrentDevice;
}
// Installs the current device (null: none).
void SetGfxDevice(GfxDevice* device);
// The registered real device, else the current one.
GfxDevice& GetRealGfxDevice();
// The same, or null while no device exists (the player's stand-in draws without one).
GfxDevice* FindRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThread();
bool IsRealGfxDeviceThread();
void DestroyRealGfxDevice();

// After a lost context: bit 2 re-uploads every texture, bit 1 would reload shaders
// (not possible on this platform: an error), bit 0 re-creates every render
// texture. The texture code installs the two reloaders.
enum GfxResourceReloadFlags : uint32_t
{
    kReloadRenderTextures = 1,
    kReloadShaders = 2,
    kReloadTextures = 4,
};
void ReloadGfxResources(uint32_t flags);

// The device layer's own two event lists, run by ReloadGfxResources around the
// reload: the first before anything is made again (users drop what was built
// from the old resources), the second once every resource is back (users whose
// contents lived only on the device fill them again).
struct GfxDeviceCallbackLists
{
    FixedCallbackList<> beforeResourcesReload;
    FixedCallbackList<> afterResourcesReload;
};
GfxDeviceCallbackLists& GetGfxDeviceCallbackLists();
void SetGfxResourceReloaders(void (*reloadTextures)(), void (*reloadRenderTextures)());

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreadedClient = 2,
};
void SetGfxThreadingMode(int32_t mode);
int32_t GetGfxThreadingMode();
