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

    // What every device supplies, and every operation the client forwards to
    // the real device or answers itself (GfxDeviceMethods.h).
    GFX_DEVICE_REQUIRED_METHODS(GFX_DEVICE_OVERRIDE)
    GFX_DEVICE_FORWARDED_METHODS(GFX_DEVICE_OVERRIDE)

    // The programs of a pass with their values already written out, per kind
    // (null where a kind has none); sizes give each kind's value bytes. While a
    // list is recorded, the patches (offsets from valuesBase) note which of
    // those bytes a call of the list reads again.
    void SetResolvedShaders(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                            const uint8_t* const values[6], const uint32_t sizes[6],
                            const GpuParameterPatchList* patches = nullptr, const uint8_t* valuesBase = nullptr);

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
