/*
 * Turns device calls into lines of text: most overrides written out here hand their name and
 * arguments to Log, which first checks the calling thread, then builds one string and appends it
 * to calls. Pointers are reduced to 0/1 flags, ids or the text from Describe, so that two runs can
 * match line by line. Some methods also forward to GfxThreadableDevice after logging, so the base
 * handling still runs. The nested Host types hold their data in ordinary memory. The log has no
 * lock, so a test must synchronise with the worker before reading it; the atomic members can be
 * used while the worker runs.
 */
#pragma once

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <pthread.h>
#include <sstream>
#include <string>
#include <vector>

// A threadable device for tests: every call is logged as text with its
// arguments (objects by a stable description, never by address), so the log of
// a run through the threaded client can be compared with a direct run's. It
// also notes any call made from a thread that does not own it.
class ThreadableRecordingDevice : public GfxThreadableDevice
{
public:
    class HostBuffer : public GfxBuffer
    {
    public:
        HostBuffer(GfxBufferKind kind, int32_t id) : GfxBuffer(kind), id(id) {}
        int32_t id;
        std::vector<uint8_t> bytes;
    };
    struct HostSurface : RenderSurfaceBase
    {
        // Stays 0 until a number is assigned, which is below the first value of m_NextSurface, 1.
        int32_t serial = 0;
    };
    class HostDeclaration : public VertexDeclaration
    {
    public:
        explicit HostDeclaration(const VertexChannelsLayout& layout) : layout(layout) {}
        // Held by value: the declaration keeps its own copy, so the layout passed to the
        // constructor need not outlive it.
        VertexChannelsLayout layout;
    };
    class HostDynamicVBO : public DynamicVBO
    {
    public:
        // Keeps a reference to the device, not ownership, so the device must outlive this object.
        explicit HostDynamicVBO(ThreadableRecordingDevice& device) : m_Device(device) {}
        bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t topology,
                      DynamicVBOChunkHandle* chunk) override;
        void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
        void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                       VertexDeclaration* declaration, const ChunkDrawRange* ranges = nullptr,
                       uint32_t rangeCount = 0) override;
        void EndFrame(uint32_t frameNumber) override;
        // Chunks are written into host memory: no pool storage to map, draw or unmap.
        void* MapVertexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
        void* MapIndexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
        void DrawChunkRanges(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                             DrawBuffersRange*, uint32_t, uint32_t) override
        {
        }
        void UnmapChunkStorage(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

    private:
        ThreadableRecordingDevice& m_Device;
        // Raw bytes, because the vertex stride is chosen anew with each GetChunk call; indices
        // have a fixed 16-bit type, so none can exceed 65535.
        std::vector<uint8_t> m_Vertices;
        std::vector<uint16_t> m_Indices;
        // The chunk being written or last released.
        uint32_t m_Stride = 0;
        uint32_t m_VertexCount = 0;
        uint32_t m_IndexCount = 0;
    };

    ThreadableRecordingDevice();
    ~ThreadableRecordingDevice() override;

    // ---- What a test reads (after the worker has been synchronised) ----
    std::vector<std::string> calls;
    // A plain integer, unlike the atomics below, so read it only once the worker is synchronised.
    int32_t wrongThreadCalls = 0;
    // Each present waits until this many presents are allowed (-1: no limit).
    std::atomic<int32_t> presentGate{-1};
    // Atomic because GetFrameQueueDepth loads it without going through Log or its thread check.
    std::atomic<int32_t> presents{0};
    // The reserved hook is asked from whichever thread calls it: counted, with
    // the last caller's thread, outside the log.
    std::atomic<int32_t> hookCalls{0};
    pthread_t hookThread{};

    // What every device supplies (GfxDeviceMethods.h).
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)

    // ---- Operations ----
    void InvalidateState() override;
    void SetDeviceDescriptionValue(int32_t value) override;
    void SetInvertProjectionMatrix(bool enable) override;
    GFX_DEVICE_MATRIX_SETTER_METHODS(GFX_DEVICE_OVERRIDE)
    void SetShadersThreadable(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                              const uint8_t* const values[6]) override;
    GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_OVERRIDE)
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    GFX_DEVICE_NULL_GEOMETRY_METHODS(GFX_DEVICE_OVERRIDE)
    void BlendBarrier() override { Log("BlendBarrier"); }
    void Flush() override { Log("Flush"); }
    // Only whether a context was given is logged, as 0 or 1, since its address would differ
    // between runs: a non-null context gives "SetActiveContext(1)".
    void SetActiveContext(void* context) override { Log("SetActiveContext", context != nullptr); }
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        // Logged before the base call, so that if the base reaches another logging override, that
        // entry follows this one. Keep the same order in the batching methods below.
        Log("SetGlobalDepthBias", bias, slopeBias);
        GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
    }
    void AddSetPassCall() override { Log("AddSetPassCall"); }
    void UpdateConstantBuffer(int32_t id, size_t size, const void* data) override
    {
        // Only the first 32-bit word of the data is logged, with the full size beside it; null
        // data logs 0. Two updates that differ only after the first four bytes therefore produce
        // the same line.
        Log("UpdateConstantBuffer", id, size, data != nullptr ? *static_cast<const uint32_t*>(data) : 0u);
    }
    GFX_DEVICE_TEXTURE_METHODS(GFX_DEVICE_OVERRIDE)
    GFX_DEVICE_TEXTURE_COPY_METHODS(GFX_DEVICE_OVERRIDE)
    GFX_DEVICE_LABEL_METHODS(GFX_DEVICE_OVERRIDE)
    void ImmediateVertex(float x, float y, float z) override { Log("ImmediateVertex", x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { Log("ImmediateNormal", x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { Log("ImmediateColor", r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { Log("ImmediateTexCoordAll", x, y, z); }
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override
    {
        Log("ImmediateTexCoord", unit, x, y, z);
    }
    void ImmediateBegin(int32_t primitiveType, const ChannelAssigns* channels) override
    {
        // Null channels are accepted and log 0, the same text as a channel set whose source mask
        // is 0.
        Log("ImmediateBegin", primitiveType, channels != nullptr ? channels->sourceMask : 0u);
    }
    void ImmediateEnd() override { Log("ImmediateEnd"); }
    GFX_DEVICE_COMPUTE_METHODS(GFX_DEVICE_OVERRIDE)
    void IssuePluginEvent(int32_t eventId) override { Log("IssuePluginEvent", eventId); }
    void SetStereoTarget(int32_t eye) override { Log("SetStereoTarget", eye); }
    void SetVRDeviceState(int32_t event, int32_t data) override { Log("SetVRDeviceState", event, data); }
    bool SetActiveDisplay(int32_t displayIndex) override
    {
        Log("SetActiveDisplay", displayIndex);
        // Reports success for every index, so a caller's failure path is not exercised with this
        // device.
        return true;
    }
    void AsyncResourceUploadTimeSlice(int32_t timeSliceMs, int32_t bufferSizeMB) override
    {
        Log("AsyncResourceUploadTimeSlice", timeSliceMs, bufferSizeMB);
    }
    void SyncAsyncResourceUpload(void* request, uint32_t expectedCount, int32_t bufferSizeMB) override
    {
        Log("SyncAsyncResourceUpload", request != nullptr, expectedCount, bufferSizeMB);
    }
    // The callback runs, on the thread that performs the event, as a plug-in's would.
    void IssuePluginEventWithCallback(void (*function)(int32_t), int32_t eventId) override
    {
        // The entry is written before the callback runs, so anything the callback logs on this
        // device comes after it. A null function is still logged, as 0, and then skipped.
        Log("IssuePluginEventWithCallback", function != nullptr, eventId);
        if (function != nullptr)
            function(eventId);
    }
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override
    {
        Log("DestroyGpuProgramParameters", parameters != nullptr);
    }

    // ---- Skinning, batching and geometry jobs ----
    // Pose buffers: the poses' checksum, by the buffer's serial.
    class HostPoses : public GPUSkinPoseBuffer
    {
    public:
        explicit HostPoses(int32_t id) : id(id) {}
        // The capacity is 0 for every pose buffer, so it says nothing about how many poses were
        // stored.
        int32_t GetBoneCapacity() const override { return 0; }
        int32_t id;
    };
    GFX_DEVICE_GPU_SKINNING_METHODS(GFX_DEVICE_OVERRIDE)
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                              const VertexDeclaration* declaration, size_t maxVertices, size_t maxIndices,
                              int32_t topology) override
    {
        // The channel assignments go to the base but not into the log; only the mask stands for
        // them there. The declaration is logged as present or absent.
        Log("BeginDynamicBatching", channelMask, stride, declaration != nullptr, maxVertices, maxIndices, topology);
        GfxThreadableDevice::BeginDynamicBatching(channels, channelMask, stride, declaration, maxVertices, maxIndices,
                                                  topology);
    }
    void EndDynamicBatching(uint32_t transformType) override
    {
        Log("EndDynamicBatching", transformType);
        GfxThreadableDevice::EndDynamicBatching(transformType);
    }

    // ---- Compute: handles are the device's serial numbers ----
    void SetComputeProgram(ComputeProgramHandle& program) override;
    // Both back buffer surfaces are members of the device: the pointers stay valid as long as it
    // lives, and callers must not delete them. Asking for them leaves no entry in the log.
    RenderSurfaceBase* GetBackBufferColorSurface() override { return &m_BackColor; }
    RenderSurfaceBase* GetBackBufferDepthSurface() override { return &m_BackDepth; }
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void AliasSurfaceTexture(RenderSurfaceBase* surface, TextureID texture) override
    {
        Log("AliasSurfaceTexture", Describe(surface), texture.id);
    }
    void AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source) override
    {
        Log("AliasRenderSurfacePlatform", Describe(destination), Describe(source));
    }
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        Log("ResolveDepthIntoTexture", Describe(color), Describe(depth));
    }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        Log("SetBackBufferColorDepthSurface", Describe(color), Describe(depth));
    }
    void ReservedSlot148() override
    {
        // The thread is stored before the counter is raised, so a reader that sees the new count
        // also sees the thread behind it. By not using Log, the hook also skips CheckThread and
        // leaves wrongThreadCalls alone.
        hookThread = pthread_self();
        hookCalls.fetch_add(1);
    }
    GFX_DEVICE_THREAD_OWNERSHIP_METHODS(GFX_DEVICE_OVERRIDE)
    void IgnoreNextUnresolveOnCurrentRenderTarget() override { Log("IgnoreNextUnresolveOnCurrentRenderTarget"); }
    void IgnoreNextUnresolveOnRS(RenderSurfaceBase*) override { Log("IgnoreNextUnresolveOnRS"); }
    // The frames presented so far stand for the device's own present count.
    int32_t GetFrameQueueDepth() override { return presents.load(); }

    // Arguments are streamed in order by the fold expression, with first suppressing the comma
    // before the first one: Log("SetVRDeviceState", 2, 5) gives "SetVRDeviceState(2, 5)", and no
    // arguments give "Flush()". Default stream formatting applies: bools print as 0 or 1, and
    // floats keep six significant digits, so smaller differences do not show. A uint8_t would
    // print as a character; widen it first.
    template <typename... Args> void Log(const char* name, const Args&... args)
    {
        // Checked here so that every logged call is covered without each override having to ask.
        CheckThread();
        std::ostringstream text;
        text << name << "(";
        bool first = true;
        ((text << (first ? "" : ", ") << args, first = false), ...);
        text << ")";
        calls.push_back(text.str());
    }

private:
    void CheckThread();
    std::string Describe(const RenderSurfaceBase* surface) const;
    static uint32_t Checksum(const void* data, size_t size);
    // The counters start at 1 and belong to the instance, so two fresh devices given the same
    // calls can hand out the same numbers, which comparing their logs relies on.
    int32_t m_NextObject = 1;

    // Deques, because adding at the end leaves existing elements at their addresses; a vector
    // would move them when it grows and break pointers to earlier states.
    std::deque<DeviceBlendState> m_BlendStates;
    std::deque<DeviceDepthState> m_DepthStates;
    std::deque<DeviceStencilState> m_StencilStates;
    std::deque<DeviceRasterState> m_RasterStates;
    // The vector may reallocate, but each declaration is a separate heap object, so pointers to it
    // hold until its entry is removed or the device is destroyed.
    std::vector<std::unique_ptr<HostDeclaration>> m_Declarations;
    HostSurface m_BackColor;
    HostSurface m_BackDepth;
    RenderTargetSetup m_Bound;
    int32_t m_NextBuffer = 1;
    int32_t m_NextSurface = 1;
    pthread_t m_Owner;
    // A separate flag is needed because pthread_t has no portable value meaning "no thread". A new
    // device starts out owned.
    bool m_Owned = true;
};
