#pragma once

#include "Runtime/GfxDevice/ComputeKernelResources.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

class BufferPoolGLES;
class DataBufferGLES;
class TextureIdMap;
struct TextureRecordGLES;

// Barrier kinds, each standing for one GL barrier bit (see the translation
// tables).
enum MemoryBarrierKindGLES : int32_t
{
    kBarrierVertexAttribArray = 0,
    kBarrierElementArray = 1,
    kBarrierUniform = 2,
    kBarrierTextureFetch = 3,
    kBarrierShaderImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierPixelBuffer = 6,
    kBarrierTextureUpdate = 7,
    kBarrierBufferUpdate = 8,
    kBarrierFramebuffer = 9,
    kBarrierTransformFeedback = 10,
    kBarrierAtomicCounter = 11,
    kBarrierShaderStorage = 12,
    kBarrierKindCount = 13,
};

// Which GPU writes the next reads must wait for. Resources carry the time of
// their last GPU write; a barrier of a kind issued at time T covers every write
// of time T or earlier. Writes bound for the next dispatch or draw get the time
// after the current one, and the counter moves past them once that work is
// submitted, so a barrier issued before the writing work never counts as
// covering it while the first one after it does.
class MemoryBarriersGLES
{
public:
    // GL barrier bits each kind of work may be made to wait on.
    static constexpr uint32_t kDrawSet = 0x3C2F;
    static constexpr uint32_t kDispatchSet = 0x382C;
    static constexpr uint32_t kIndirectDrawSet = 0x3C6F;

    explicit MemoryBarriersGLES(GLApiTable& gl) : m_GL(gl) {}

    bool IsNeeded(int32_t kind, uint64_t writeTime) const { return m_LastBarrier[kind] < writeTime; }
    void MarkIfNeeded(int32_t kind, uint64_t writeTime);
    // Waits right now when the kind has not been waited on since `writeTime`.
    void ImmediateMemoryBarrier(int32_t kind, uint64_t writeTime);
    // One glMemoryBarrier for the pending kinds the allowed set admits; the
    // others stay pending. Nothing at all when nothing is pending.
    void FlushMemoryBarriers();
    void Allow(uint32_t glBits) { m_Allowed = glBits; }
    // The time writes bound now are given.
    uint64_t NextWriteTime() const { return m_Counter + 1; }
    // A resource was bound for writing by the next dispatch or draw.
    void WritesBound() { m_WritesBound = true; }
    // Work that writes what was bound for it has been submitted.
    void WritesSubmitted();
    void Reset();

    uint64_t Counter() const { return m_Counter; }
    uint32_t PendingBits() const { return m_Pending; }
    uint32_t AllowedBits() const { return m_Allowed; }
    static uint32_t BitOf(int32_t kind);

private:
    GLApiTable& m_GL;
    uint64_t m_LastBarrier[kBarrierKindCount] = {};
    uint64_t m_Counter = 1;
    uint32_t m_Pending = 0;
    uint32_t m_Allowed = kDrawSet;
    bool m_WritesBound = false;
};

// Compute-buffer flags the device reads.
enum ComputeBufferFlagsGLES : uint32_t
{
    kComputeBufferAppend = 0x2,
    kComputeBufferCounter = 0x4,
    kComputeBufferIndirectArguments = 0x100,
};

// One compute buffer: its storage, an optional 4-byte counter and where that
// counter currently lives (a slot of the shared atomic-counter buffer).
struct ComputeBufferGLES
{
    DataBufferGLES* data = nullptr;
    size_t count = 0;
    size_t stride = 0;
    uint32_t flags = 0;
    uint64_t writeTime = 0;
    DataBufferGLES* counter = nullptr;
    int32_t counterBinding = -1;
    int32_t counterOffset = 0;
    int32_t counterSlot = -1;
    uint64_t counterTime = 0;
};

// The compute side of the OpenGL ES device: compute programs, compute buffers
// with emulated append/consume counters, compute constant buffers, random-write
// targets of draws, dispatch and the memory-barrier tracker every GPU-writing
// path shares. On a context without compute every create answers nothing and
// every other call is ignored. Render thread only.
class ComputeResourcesGLES
{
public:
    static constexpr int kRandomWriteSlots = 8;
    static constexpr int kCounterSlots = 256;
    // Counter description of BindComputeBuffer: binding in the low word, byte
    // offset in the high word; -1 in either means no counter.
    static constexpr uint64_t kNoCounter = ~uint64_t(0);
    // The counter a shader's buffer parameter names (its value the binding, its
    // type the offset), or none.
    static uint64_t CounterDescriptionOf(int32_t binding, int32_t offset)
    {
        return binding < 0 || offset < 0 ? kNoCounter
                                         : uint64_t(uint32_t(binding)) | (uint64_t(uint32_t(offset)) << 32);
    }
    // A storage binding that binds no storage buffer.
    static constexpr int32_t kNoStorageBinding = 0x7FFFFFFF;

    ComputeResourcesGLES(GLApiTable& gl, TextureIdMap& textures, BufferPoolGLES& pool, bool computeCapable);
    ~ComputeResourcesGLES();
    ComputeResourcesGLES(const ComputeResourcesGLES&) = delete;
    ComputeResourcesGLES& operator=(const ComputeResourcesGLES&) = delete;

    bool IsComputeCapable() const { return m_ComputeCapable; }
    MemoryBarriersGLES& Barriers() { return m_Barriers; }

    // ---- Programs ----
    ComputeProgramHandle CreateProgram(const char* source, size_t size);
    void DestroyProgram(ComputeProgramHandle& program);
    static uint32_t ProgramName(ComputeProgramHandle program);
    void SetUniform(ComputeProgramHandle program, const ComputeUniformParam& uniform, size_t byteSize, const void* data);
    // Reflects the program into what its kernel binds, its block layouts and its
    // loose uniforms. Without `keep` the kernel's lists are made afresh; with it
    // the entries the caller listed get the program's units and bindings, and a
    // texture the program lacks leaves the list.
    void ResolveProgram(ComputeProgramHandle program, ComputeKernelDescription& kernel,
                        std::vector<ComputeConstantBufferLayout>& layouts, ComputeProgramResources& resources,
                        bool keep);

    // ---- Constant buffers ----
    void CreateConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* out);
    void DestroyConstantBuffers(int32_t count, ConstantBufferHandle* buffers);
    void UpdateConstantBuffers(int32_t count, ConstantBufferHandle* buffers, uint32_t dirtyMask, const void* data,
                               const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints);

    // ---- Compute buffers ----
    void CreateBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags);
    void DestroyBuffer(ComputeBufferID id);
    const ComputeBufferGLES* FindBuffer(ComputeBufferID id) const;
    void SetBufferData(ComputeBufferID id, const void* data, size_t size);
    void GetBufferData(ComputeBufferID id, void* destination, size_t size);
    void SetCounterValue(ComputeBufferID id, uint32_t value);
    void CopyCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset);
    // Binds the buffer for a dispatch or draw: storage, counter, barriers.
    void BindComputeBuffer(ComputeBufferID id, int32_t storageBinding, uint64_t counterDescription, bool markUsed,
                           bool written);
    // Binds a texture as the write image of a unit.
    void BindImageForWrite(TextureID texture, int32_t unit);

    // ---- Random-write targets of draws ----
    void SetRandomWriteTexture(int32_t index, TextureID texture);
    void SetRandomWriteBuffer(int32_t index, ComputeBufferID buffer);
    void ClearRandomWriteTargets();
    bool HasActiveRandomWriteTarget() const { return m_HighestRandomWrite != -1; }

    // ---- Work ----
    void Dispatch(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z);
    void DispatchIndirect(ComputeProgramHandle program, ComputeBufferID buffer, uint32_t offset);
    // Before every draw: binds the random-write targets (texture slots as
    // images of the slot's unit, buffer slots at the slot's storage binding
    // with that slot's counter description where one is given) and flushes
    // the pending barriers the draw may wait on. `indirect`: the draw reads
    // its arguments from a buffer.
    void BeforeDraw(std::span<const uint64_t> slotCounterDescriptions = {}, bool indirect = false);
    // Sampling and uploading a texture a compute shader wrote.
    void TextureSampled(const TextureRecordGLES& record);
    void TextureUpdated(const TextureRecordGLES& record);

private:
    void CopyCounterInto(DataBufferGLES& destination, size_t destinationOffset, const ComputeBufferGLES& source);
    void PlaceCounter(ComputeBufferGLES& record, int32_t binding, int32_t offset);
    bool OwnsSlot(const ComputeBufferGLES& record) const;
    ComputeBufferGLES* Find(ComputeBufferID id);

    GLApiTable& m_GL;
    TextureIdMap& m_Textures;
    BufferPoolGLES& m_Pool;
    bool m_ComputeCapable;
    MemoryBarriersGLES m_Barriers;
    std::map<ComputeBufferID, ComputeBufferGLES> m_Buffers;
    std::set<DataBufferGLES*> m_ConstantBuffers;
    DataBufferGLES* m_SharedCounters = nullptr;
    ComputeBufferGLES* m_CounterSlots[kCounterSlots] = {};
    TextureID m_RandomWriteTextures[kRandomWriteSlots] = {};
    ComputeBufferID m_RandomWriteBuffers[kRandomWriteSlots] = {};
    int32_t m_HighestRandomWrite = -1;
};
