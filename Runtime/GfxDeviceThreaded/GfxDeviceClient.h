#pragma once

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxCommandStream.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedProxies.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

class GfxDeviceWorker;
struct GpuParameterPatchList;

// The device the engine talks to when the real device may run on a render
// thread. Threaded, it writes every call as a command for the worker and keeps
// on the main thread all state that callers read back, so getters never wait;
// unthreaded, it calls the real device at once. Operations that have no command
// run on the real device while the client borrows it from the render thread.
class GfxDeviceClient : public GfxDevice
{
public:
    // Null when the real device cannot be made.
    static GfxDeviceClient* Create(int32_t renderer, bool threaded);
    ~GfxDeviceClient() override;

    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serializing; }
    GfxThreadableDevice* GetRealDevice() const { return m_Real; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxCommandWriter& GetWriter() { return m_Writer; }

    // ---- Display lists ----
    // From Begin to End every call is recorded into a list instead of being
    // performed; one list is recorded at a time (lists already made may be
    // called inside it, and the worker plays such calls nested). End plays the
    // new list once and hands it out with one reference; null when nothing was
    // being recorded, or when the recording holds what a list cannot repeat.
    // Synchronous operations are never recorded: threaded they reach the
    // worker through the live stream at once, unthreaded the device.
    bool BeginRecordingDisplayList();
    // The new list runs once at once, with its values from the sheet.
    ThreadedDisplayList* EndRecordingDisplayList(const ShaderPropertySheet* sheet = nullptr);
    bool IsRecordingDisplayList() const { return m_RecordingDepth != 0; }
    // The live stream's context, or the recording's while a list is recorded.
    DisplayListContext& GetCurrentDisplayListContext() { return *m_CurrentContext; }
    // ThreadedDisplayList::Call's work on this client.
    void CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* sheet);
    // Also noted by the list being recorded, which sets the value again when called.
    void SetUserStencilBits(int32_t bits) override;

    // What every device supplies (GfxDeviceMethods.h).
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)

    // ---- State ----
    void InvalidateState() override;
    // The base state of the other device, and its sRGB writes; the client's
    // bound targets are forgotten (the other device's targets are not its records).
    void CopyDeviceStateFrom(const GfxDevice& other) override;
    void* GetNativeContext() override;
    void SetDeviceDescriptionValue(int32_t value) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    // Passed on only when commands go straight to the device: a recorded stream
    // keeps blending, which draws the same pixels.
    void SetOpaqueSource(bool opaque) override
    {
        if (!m_Serializing)
            m_Real->SetOpaqueSource(opaque);
    }

    // ---- Matrices ----
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;

    // ---- Textures and programs ----
    // The render thread reads the sheet itself, under a reference of its own.
    void SetShaderPropertiesShared(ShaderPropertySheet* sheet) override;
    GpuProgram* CreateGpuProgram(int32_t programType, const GpuProgramSource& source,
                                 CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(const Shading::SubProgram* const programs[6], const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) override;
    // The programs of a pass with their values already written out, per kind
    // (null where a kind has none); sizes give each kind's value bytes. While a
    // list is recorded, the patches (offsets from valuesBase) note which of
    // those bytes a call of the list reads again.
    void SetResolvedShaders(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                            const uint8_t* const values[6], const uint32_t sizes[6],
                            const GpuParameterPatchList* patches = nullptr, const uint8_t* valuesBase = nullptr);
    bool IsShaderActive(int32_t programKind) override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void UpdateConstantBuffer(int32_t id, size_t size, const void* data) override;

    // ---- Buffers and draws ----
    GFX_DEVICE_BUFFER_METHODS(GFX_DEVICE_OVERRIDE)
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    void AddSetPassCall() override;
    void ReleaseSharedMeshData(ThreadSharedObject* data) override;
    void ReleaseSharedTextureData(SharedTextureData* data) override;
    void ReleaseAsyncCommandHeader(ThreadSharedObject* data) override;
    GPUSkinPoseBuffer* CreateGPUSkinningPoseBuffer() override;
    void DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* sourceBuffer, GPUSkinPoseBuffer* poses,
                   GfxBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask,
                   bool lastThisFrame) override;

    // ---- Render targets ----
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int32_t GetActiveRenderTargetWidth() override;
    int32_t GetActiveRenderTargetHeight() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;
    void AliasSurfaceTexture(RenderSurfaceBase* surface, TextureID texture) override;
    bool IsValidRenderTargetSize(int32_t width, int32_t height) override;
    RenderSurfaceBase* GetRealRenderSurface(RenderSurfaceBase* surface) override { return RealSurface(surface); }
    // Resolve bookkeeping belongs to the real devices' own records: the
    // client's records keep none, and nothing is sent.
    void IgnoreNextUnresolveOnCurrentRenderTarget() override {}
    void IgnoreNextUnresolveOnRS(RenderSurfaceBase*) override {}

    // ---- Texture data ----
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width, int32_t height,
                              int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                              int32_t colorSpace) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                           int32_t width, int32_t height, TextureID destination, int32_t destinationElement,
                           int32_t destinationMip, int32_t destinationX, int32_t destinationY) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                          int32_t mipCount) override;
    void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const void* data,
                                 size_t size, int32_t rowPitch) override;

    // ---- Frames ----
    bool ResetsStatsAtFrameEnd() override;
    void PresentFrameOnSurface(const PresentSurface* surface) override;
    void ResetDynamicVBOFrame(uint32_t frameIndex) override;
    bool HandleInvalidState() override;
    void Flush() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // ---- Immediate mode: collected by the real device ----
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t primitiveType, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;

    // ---- Readback ----
    void SetActiveContext(void* context) override;

    // ---- Statistics ----
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;

    // ---- Labels and the rest ----
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void BeforePluginEvent() override {}
    void AfterPluginEvent() override {}
    void ReleaseTransientResources() override {}
    void FlushCommandStream() override;
    // Asked of the real device at once, from the calling thread.
    void ReservedSlot148() override;
    int32_t GetDefaultRTFormat() override;
    int32_t GetDefaultHDRRTFormat() override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void IssuePluginEvent(int32_t eventId) override;
    void IssuePluginEventWithCallback(void (*function)(int32_t), int32_t eventId) override;

    // ---- Compute ----
    GFX_DEVICE_COMPUTE_METHODS(GFX_DEVICE_OVERRIDE)
    bool HasActiveRandomWriteTarget() override;
    void SetComputeProgram(ComputeProgramHandle& program) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset) override;
    void SetStereoTarget(int32_t eye) override;
    void SetStereoMode(int32_t eye) override;
    void SetVRDeviceState(int32_t event, int32_t data) override;
    bool IsVRAvailable() override;
    // The real device's count as of the last frame begin.
    int32_t GetFrameQueueDepth() override { return m_RealPresentFrameCount; }
    bool SetActiveDisplay(int32_t displayIndex) override;
    int32_t GetContextLevel() override;
    bool UsesOpenGLClipSpace() const override;

    // The staging DynamicVBO's way into the stream.
    void WriteDynamicChunk(const DynamicVBOChunkHandle& chunk, uint32_t stride, uint32_t vertexCount,
                           uint32_t indexCount, int32_t topology, const void* vertices, const void* indices);
    void WriteDynamicDraw(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                          VertexDeclaration* declaration, const ChunkDrawRange* ranges, uint32_t rangeCount);

    // Use Create: a client is usable only once its real device exists.
    explicit GfxDeviceClient(bool threaded);

private:
    bool Start(int32_t renderer);
    // Back to the live context and stream, serializing as before the recording.
    void LeaveRecording();

    // Runs an operation that has no command on the real device, borrowing it
    // from the render thread while serializing.
    template <typename Function> auto OnRealDevice(Function&& function)
    {
        struct Borrow
        {
            GfxDeviceClient& client;
            bool borrowed;
            ~Borrow()
            {
                if (borrowed)
                    client.ReleaseThreadOwnership();
            }
        } borrow{*this, m_Threaded};
        if (borrow.borrowed)
            AcquireThreadOwnership();
        return function(static_cast<GfxDevice&>(*m_Real));
    }
    // The base's setters update the view-projection product through the
    // virtual; the real device does that itself when it gets the setter, so the
    // client's copy is updated without a command of its own.
    template <typename Function> void UpdateOwnMatrices(Function&& function)
    {
        m_UpdatingOwnMatrices = true;
        function();
        m_UpdatingOwnMatrices = false;
    }
    void Write(GfxCommand id) { m_Writer.WriteCommand(id); }
    // Synchronous commands: threaded and serializing, written to the live
    // stream (also while a list is recorded) and waited for.
    bool SendsAtOnce() const { return m_Threaded && m_Serializing; }
    void WriteLiveAndWait(GfxCommand id);
    void WaitForWorker();
    // What a list cannot play again: the recording is thrown away at its end.
    void MarkUnreplayable();
    // A named object's command: the header, then the name.
    void WriteNamed(GfxCommand id, void* object, const char* name);
    VertexDeclaration* RealDeclaration(VertexDeclaration* declaration);
    void AddPatches(const GpuParameterPatchList& patches, const uint8_t* valuesBase, const uint8_t* block,
                    const uint8_t* blockValues, uint32_t size);
    template <typename State>
    const State* CreateState(std::map<std::string, std::unique_ptr<ClientStateRecord<State>>>& map, const State& state,
                             GfxCommand command);

    // The live stream's context and the recording's; recordings do not nest.
    DisplayListContext m_LiveContext;
    DisplayListContext m_RecordingContext;
    DisplayListContext* m_CurrentContext = &m_LiveContext;
    int32_t m_RecordingDepth = 0;
    // Restored at the recording's end: a recording made while the main thread
    // owns the real device goes back to calling it directly.
    bool m_SerializingBeforeRecording = false;

    bool m_Threaded;
    bool m_Serializing;
    GfxThreadableDevice* m_Real = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    // The current stream's writer: the live stream, or the recording.
    GfxCommandWriter m_Writer;
    GfxCommandWriter m_LiveWriter;

    std::map<std::string, std::unique_ptr<ClientBlendState>> m_BlendStates;
    std::map<std::string, std::unique_ptr<ClientDepthState>> m_DepthStates;
    std::map<std::string, std::unique_ptr<ClientStencilState>> m_StencilStates;
    std::map<std::string, std::unique_ptr<ClientRasterState>> m_RasterStates;
    ThreadedVertexDeclarationCache& m_Declarations;

    RectInt m_Viewport;
    RectInt m_Scissor;
    int32_t m_ScissorState = -1;
    RenderTargetSetup m_Targets;
    ClientRenderSurface m_BackBufferColorRecord;
    ClientRenderSurface m_BackBufferDepthRecord;
    bool m_UpdatingOwnMatrices = false;
    bool m_Wireframe = false;
    bool m_WorldWinding = false;
    bool m_SRGBWrite = false;
    int32_t m_StereoEye = 0;
    bool m_RandomWriteTargets = false;
    int32_t m_OwnershipDepth = 0;
    uint32_t m_LastFence = 0;
    bool m_PresentPending = false;
    uint32_t m_PresentedFrames = 0;
    int32_t m_RealPresentFrameCount = 0;
};

// The client factory device creation installs.
GfxDevice* CreateGfxDeviceClient(int32_t renderer, uint32_t flags);
