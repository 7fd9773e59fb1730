#include "Runtime/GfxDeviceGLES/DrawBuffersGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

// ---- Buffers ----
DrawBufferGLES::DrawBufferGLES(GfxBufferKind kind) : GfxBuffer(kind), dataKind(DataKindOfUsage(kind, 0)) {}

DrawBufferGLES::~DrawBufferGLES()
{
    if (data)
        data->Release();
}

int32_t DrawBufferGLES::DataKindOfUsage(GfxBufferKind kind, int32_t usage)
{
    if (kind == kGfxBufferKindIndex)
        return usage >= 0 && usage <= 2 ? 4 + usage : 5;
    return usage >= 0 && usage <= 3 ? usage : 1;
}

void DrawBufferOpsGLES::EnsureStorage(DrawBufferGLES& buffer, size_t bytes)
{
    if (buffer.data && (buffer.data->GetSize() < bytes || buffer.data->IsInFlight()))
    {
        m_Pool.ReleaseBuffer(buffer.data);
        buffer.data = nullptr;
    }
    // The whole of the buffer's size, not only what this write needs: a buffer
    // written every frame then asks the pool for the same size each time and gets
    // back one of its own earlier storages, however much of it a frame fills.
    if (!buffer.data)
        buffer.data = m_Pool.AcquireBuffer(std::max(bytes, buffer.GetSize()), buffer.dataKind, false);
    if (buffer.dataKind == 3)
        buffer.data->EnsureSize(bytes);
}

void DrawBufferOpsGLES::Update(DrawBufferGLES& buffer, int32_t usage, int32_t mode, size_t size, const void* data)
{
    buffer.mode = mode;
    if (usage != buffer.usage)
    {
        buffer.usage = usage;
        buffer.dataKind = DrawBufferGLES::DataKindOfUsage(buffer.GetKind(), usage);
        if (buffer.data)
            m_Pool.ReleaseBuffer(buffer.data);
        buffer.data = nullptr;
    }
    buffer.SetSize(size);
    EnsureStorage(buffer, size);
    if (data)
        buffer.data->Upload(0, size, data);
    else
        buffer.data->EnsureSize(size);
}

void* DrawBufferOpsGLES::BeginWrite(DrawBufferGLES& buffer, size_t offset, size_t size)
{
    if (offset > buffer.GetSize())
        return nullptr;
    if (size == 0)
        size = buffer.GetSize() - offset;
    if (m_GL.Caps().hasMapBufferRange)
    {
        uint32_t access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        if (buffer.usage == 1)
        {
            EnsureStorage(buffer, offset + size);
            access |= GL_MAP_INVALIDATE_RANGE_BIT;
        }
        else if (buffer.usage == 2)
        {
            if (offset == 0 || !buffer.data)
                EnsureStorage(buffer, buffer.GetSize());
        }
        else
            return nullptr;
        buffer.mapped = true;
        buffer.writeOffset = offset;
        return buffer.data->Map(offset, size, access);
    }
    buffer.shadow.resize(buffer.GetSize());
    buffer.writeOffset = offset;
    return buffer.shadow.data() + offset;
}

void DrawBufferOpsGLES::EndWrite(DrawBufferGLES& buffer, size_t bytesWritten)
{
    if (buffer.mapped)
    {
        if (bytesWritten > 0)
            buffer.data->FlushMapped(0, bytesWritten);
        buffer.data->Unmap();
        buffer.mapped = false;
        return;
    }
    if (buffer.writeOffset + bytesWritten > buffer.shadow.size())
        return; // no write was begun on the shadow
    EnsureStorage(buffer, buffer.writeOffset + bytesWritten);
    buffer.data->Upload(buffer.writeOffset, bytesWritten, buffer.shadow.data() + buffer.writeOffset);
    if (buffer.usage == 0)
    {
        buffer.shadow.clear();
        buffer.shadow.shrink_to_fit();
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
    auto* gles = static_cast<DrawBufferGLES*>(buffer);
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
    for (uint32_t mask = channels.targetMask; mask != 0; mask &= mask - 1)
    {
        const int32_t input = __builtin_ctz(mask);
        if (input >= kVertexInputCount)
            break;
        const uint8_t channel = channels.channels[input];
        if (channel >= kShaderChannelCount)
            continue;
        const VertexChannelInfo& info = declaration.layout.channels[channel];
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
        const int32_t components = info.format == kColorFormat ? 4 : info.dimension;
        const uint64_t offset = uint64_t(info.offset) + uint64_t(firstVertex) * stride;
        const int32_t kind = info.format == kIntegerFormat ? 2 : slot.normalized ? 1 : 0;
        used |= 1u << slot.location;
        gl.EnableVertexAttribute(uint32_t(slot.location), buffer, kind, components, info.format, stride, offset);
    }
    for (int32_t location = 1; location < maxAttributes; ++location)
        if (!(used & (1u << location)))
            gl.DisableVertexAttribute(uint32_t(location));
}
