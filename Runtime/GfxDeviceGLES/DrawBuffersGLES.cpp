/*
 * Gives engine vertex and index buffers their pooled GL storage, moves CPU writes into it, and
 * points GL's vertex attributes at it for a draw. Update replaces the whole content, while
 * BeginWrite and EndWrite form a pair around a partial write, through a mapped range or, without
 * map support, a CPU shadow. All of them go through EnsureStorage, which may swap the storage, so
 * SetupVertexAttributes looks up the GL names afresh on each call.
 */
#include "Runtime/GfxDeviceGLES/DrawBuffersGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

// ---- Buffers ----
DrawBufferStateGLES::~DrawBufferStateGLES()
{
    // The state holds no pointer to the pool, so the storage is given up through the data buffer
    // itself.
    if (data)
        data->Release();
}

DrawBufferStateGLES* DrawBufferStateOf(GfxBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    // The kind decides an unchecked cast, so it has to be right. The returned state is the second
    // base of the buffer class, and the conversion adjusts the pointer, which a reinterpret_cast
    // would not do.
    if (buffer->GetKind() == kGfxBufferKindIndex)
        return static_cast<IndexBufferGLES*>(buffer);
    return static_cast<VertexBufferGLES*>(buffer);
}

const DrawBufferStateGLES* DrawBufferStateOf(const GfxBuffer* buffer)
{
    return DrawBufferStateOf(const_cast<GfxBuffer*>(buffer));
}

int32_t DataKindOfUsage(GfxBufferKind kind, int32_t usage)
{
    // Usage 1, for example, gives 5 for an index buffer and 1 for a vertex buffer.
    return kind == kGfxBufferKindIndex ? IndexBufferUsageMapperGLES::DataKindOfUsage(usage)
                                       : VertexBufferUsageMapperGLES::DataKindOfUsage(usage);
}

void DrawBufferOpsGLES::EnsureStorage(GfxBuffer& buffer, size_t bytes)
{
    DrawBufferStateGLES& state = *DrawBufferStateOf(&buffer);
    // Storage that is too small or still in flight goes back to the pool. Its bytes are not copied
    // into the replacement.
    if (state.data && (state.data->GetSize() < bytes || state.data->IsInFlight()))
    {
        m_Pool.ReleaseBuffer(state.data);
        state.data = nullptr;
    }
    // The whole of the buffer's size, not only what this write needs: a buffer
    // written every frame then asks the pool for the same size each time and gets
    // back one of its own earlier storages, however much of it a frame fills.
    if (!state.data)
        state.data = m_Pool.AcquireBuffer(std::max(bytes, buffer.GetSize()), state.dataKind, false);
    // Kind 3 comes only from vertex usage 3, as index buffers use kinds 4 to 6.
    if (state.dataKind == 3)
        state.data->EnsureSize(bytes);
}

void DrawBufferOpsGLES::Update(GfxBuffer& buffer, int32_t usage, int32_t mode, size_t size, const void* data)
{
    DrawBufferStateGLES& state = *DrawBufferStateOf(&buffer);
    state.mode = mode;
    // Storage is acquired for one data kind, so a change of usage gives up the old storage and
    // lets EnsureStorage acquire some of the new kind.
    if (usage != state.usage)
    {
        state.usage = usage;
        state.dataKind = DataKindOfUsage(buffer.GetKind(), usage);
        if (state.data)
            m_Pool.ReleaseBuffer(state.data);
        state.data = nullptr;
    }
    // The size is set first because EnsureStorage reads it: with the old size, a shrinking buffer
    // would still ask the pool for the larger amount.
    buffer.SetSize(size);
    EnsureStorage(buffer, size);
    if (data)
        state.data->Replace(size, data);
    else
        state.data->EnsureSize(size);
}

void* DrawBufferOpsGLES::BeginWrite(GfxBuffer& buffer, size_t offset, size_t size)
{
    DrawBufferStateGLES& state = *DrawBufferStateOf(&buffer);
    if (offset > buffer.GetSize())
        return nullptr;
    // Size 0 means the rest of the buffer: with 256 bytes and offset 64 it becomes 192.
    if (size == 0)
        size = buffer.GetSize() - offset;
    if (m_GL.Caps().hasMapBufferRange)
    {
        // Unsynchronized mapping means GL does not wait for pending draws, so keeping clear of
        // bytes in use is up to this code and its caller. With explicit flushing, only the range
        // that EndWrite flushes is sure to reach the buffer.
        uint32_t access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        if (state.usage == 1)
        {
            EnsureStorage(buffer, offset + size);
            access |= GL_MAP_INVALIDATE_RANGE_BIT;
        }
        else if (state.usage == 2)
        {
            // A write at offset 0 starts a new round and may swap the storage. Later offsets
            // append to the same storage even while the GPU reads its earlier part, so they must
            // not overwrite bytes already handed to a draw.
            if (offset == 0 || !state.data)
                EnsureStorage(buffer, buffer.GetSize());
        }
        else
            return nullptr;
        state.mapped = true;
        state.writeOffset = offset;
        return state.data->Map(offset, size, access);
    }
    state.shadow.resize(buffer.GetSize());
    state.writeOffset = offset;
    return state.shadow.data() + offset;
}

void DrawBufferOpsGLES::EndWrite(GfxBuffer& buffer, size_t bytesWritten)
{
    DrawBufferStateGLES& state = *DrawBufferStateOf(&buffer);
    if (state.mapped)
    {
        // The flush starts at 0, not at writeOffset, because GL counts it from the start of the
        // mapped range.
        if (bytesWritten > 0)
            state.data->FlushMapped(0, bytesWritten);
        state.data->Unmap();
        state.mapped = false;
        return;
    }
    if (state.writeOffset + bytesWritten > state.shadow.size())
        return; // no write was begun on the shadow
    EnsureStorage(buffer, state.writeOffset + bytesWritten);
    // Only the written part is sent: offset 64 with 32 bytes uploads shadow bytes 64 to 95.
    state.data->Upload(state.writeOffset, bytesWritten, state.shadow.data() + state.writeOffset);
    // Usage 0 gives the shadow's memory back, which clear alone would not do; other usages keep it
    // for the next write.
    if (state.usage == 0)
    {
        state.shadow.clear();
        state.shadow.shrink_to_fit();
    }
}

// ---- Declarations ----
VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    return new VertexDeclarationGLES(layout);
}

void VertexDeclarationCacheGLES::DeleteVertexDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}

// ---- Vertex attributes ----
namespace drawbuffers_gles
{
constexpr uint8_t kColorFormat = 2;
constexpr uint8_t kIntegerFormat = 4;
constexpr int32_t kNoLocation = -1;
constexpr int32_t kUnspecifiedTexCoord = -2;

// Where a vertex input goes and whether GL normalises it.
struct AttributeSlot
{
    int32_t location;
    bool normalized;
};

// Inputs 4 to 11 take locations 3 to 10, and inputs 12 to 27 take locations 0 to 15, normalised.
// The two ranges overlap, so different inputs can share a location. Input 3 has no location and
// gets a marker that the caller turns into a warning.
AttributeSlot AttributeOfInput(int32_t input)
{
    if (input == 0)
        return {0, false};
    if (input == 1)
        return {1, true};
    if (input == 2)
        return {2, false};
    if (input == 3)
        return {kUnspecifiedTexCoord, false};
    if (input <= 11)
        return {input - 1, false};
    if (input <= 27)
        return {input - 12, true};
    return {kNoLocation, false};
}

uint32_t GLNameOf(GfxBuffer* buffer)
{
    const DrawBufferStateGLES* gles = DrawBufferStateOf(buffer);
    // 0 covers both a null buffer and one that has no storage yet; the caller skips the input in
    // either case.
    return gles && gles->data ? gles->data->GetName() : 0;
}
} // namespace drawbuffers_gles

void SetupVertexAttributes(GLApiTable& gl, GfxDevice& device, const ChannelAssigns& channels,
                           const VertexDeclarationGLES& declaration, const VertexStreamSource* streams,
                           int32_t firstVertex, int32_t streamCount, int32_t defaultStreamVertexCount)
{
    using namespace drawbuffers_gles;
    const int32_t maxAttributes = gl.Caps().maxVertexAttributes;
    uint32_t used = 0;
    // Each step clears the lowest set bit, so the inputs come in rising order: mask 10 (binary
    // 1010) visits input 1, then 3.
    for (uint32_t mask = channels.targetMask; mask != 0; mask &= mask - 1)
    {
        const int32_t input = __builtin_ctz(mask);
        if (input >= kVertexInputCount)
            break;
        const uint8_t channel = channels.channels[input];
        if (channel >= kShaderChannelCount)
            continue;
        const VertexChannelInfo& info = declaration.layout.channels[channel];
        // A stream equal to streamCount passes on purpose, as it selects the default stream below;
        // indexing streams with it would read past the end.
        if (info.dimension == 0 || info.stream > streamCount)
            continue;

        uint32_t buffer = 0;
        uint32_t stride = 0;
        if (info.stream == streamCount)
        {
            if (defaultStreamVertexCount == 0)
                continue;
            const int32_t kind = channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
            buffer = GLNameOf(device.GetDefaultVertexBuffer(kind, defaultStreamVertexCount));
            stride = 8;
        }
        else
        {
            buffer = GLNameOf(streams[info.stream].buffer);
            stride = streams[info.stream].stride;
        }
        if (buffer == 0)
            continue;

        const AttributeSlot slot = AttributeOfInput(input);
        if (slot.location == kUnspecifiedTexCoord)
        {
            PrintConsole("Warning: unspecified texcoord bound\n");
            continue;
        }
        if (slot.location >= maxAttributes)
        {
            PrintConsole("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        // This format always counts as four components, whatever dimension the layout gives.
        const int32_t components = info.format == kColorFormat ? 4 : info.dimension;
        // The first vertex is folded into the offset: 12 + 100 * 32 gives 3212. Widening before
        // the multiplication keeps large products from overflowing 32 bits.
        const uint64_t offset = uint64_t(info.offset) + uint64_t(firstVertex) * stride;
        // The integer format is tested first, so it wins over a slot that asks for normalising.
        const int32_t kind = info.format == kIntegerFormat ? 2 : slot.normalized ? 1 : 0;
        used |= 1u << slot.location;
        gl.EnableVertexAttribute(uint32_t(slot.location), buffer, kind, components, info.format, stride, offset);
    }
    // Inputs skipped above never set their bit, so their arrays are turned off here and do not
    // keep pointing at an earlier draw's buffer.
    for (int32_t location = 1; location < maxAttributes; ++location)
        if (!(used & (1u << location)))
            gl.DisableVertexAttribute(uint32_t(location));
}
