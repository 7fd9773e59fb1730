#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexAndIndexBuffers.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class BufferPoolGLES;
class DataBufferGLES;
class GfxDevice;
class GLApiTable;

// The pool's usage kind of an engine buffer usage, per buffer kind.
struct IndexBufferUsageMapperGLES
{
    // Usages 0-2 (static, dynamic, stream) give 4-6; any other 5.
    static int32_t DataKindOfUsage(int32_t usage) { return usage >= 0 && usage <= 2 ? 4 + usage : 5; }
};

struct VertexBufferUsageMapperGLES
{
    // Usages 0-3 give themselves; any other 1.
    static int32_t DataKindOfUsage(int32_t usage) { return usage >= 0 && usage <= 3 ? usage : 1; }
};

// What a GLES draw buffer holds besides its buffer head, one layout for both
// kinds. Its GL storage is a pooled data buffer; storage the GPU may still read
// is swapped for a fresh one rather than waited for, so a CPU write never stalls.
class DrawBufferStateGLES
{
public:
    int32_t usage = 0;
    int32_t mode = 0; // passed along with the usage; kept, not used here
    int32_t dataKind = 0;
    DataBufferGLES* data = nullptr;
    // Writes land here when buffers cannot be mapped.
    std::vector<uint8_t> shadow;
    bool mapped = false;
    size_t writeOffset = 0;

protected:
    DrawBufferStateGLES() = default;
    ~DrawBufferStateGLES();
};

// The vertex and index buffers the OpenGL ES device hands out; the usage mapper
// picks the pool's kind of GL buffer.
template <class Buffer, class UsageMapper> class DrawBufferGLES : public Buffer, public DrawBufferStateGLES
{
public:
    DrawBufferGLES() { dataKind = UsageMapper::DataKindOfUsage(0); }
};

using IndexBufferGLES = DrawBufferGLES<IndexBuffer, IndexBufferUsageMapperGLES>;
using VertexBufferGLES = DrawBufferGLES<VertexBuffer, VertexBufferUsageMapperGLES>;

// The GLES state of a buffer this device made (null for none), found by its kind.
DrawBufferStateGLES* DrawBufferStateOf(GfxBuffer* buffer);
const DrawBufferStateGLES* DrawBufferStateOf(const GfxBuffer* buffer);
// The pool's usage kind of a usage for a buffer of this kind.
int32_t DataKindOfUsage(GfxBufferKind kind, int32_t usage);

// The buffer operations of the device, over the pool of GL buffers.
class DrawBufferOpsGLES
{
public:
    DrawBufferOpsGLES(GLApiTable& gl, BufferPoolGLES& pool) : m_GL(gl), m_Pool(pool) {}

    // Storage of at least n bytes that the GPU is not reading.
    void EnsureStorage(GfxBuffer& buffer, size_t bytes);
    void Update(GfxBuffer& buffer, int32_t usage, int32_t mode, size_t size, const void* data);
    // Null when the buffer's usage cannot be written in place (static buffers
    // with mappable ranges) or the map failed.
    void* BeginWrite(GfxBuffer& buffer, size_t offset, size_t size);
    void EndWrite(GfxBuffer& buffer, size_t bytesWritten);

private:
    GLApiTable& m_GL;
    BufferPoolGLES& m_Pool;
};

// The declaration object of one vertex layout: the attribute set-up is done per
// draw from the layout, so it holds nothing else.
class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsLayout& layout) : layout(layout) {}
    VertexChannelsLayout layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { ClearDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DeleteVertexDeclaration(VertexDeclaration* declaration) override;
};

// Turns the program's inputs, the layout and the bound streams into GL vertex
// attribute state: each used input at its fixed location, every other array
// but location 0 disabled. A stream index equal to streamCount means the
// device's default stream, used when defaultStreamVertexCount is not 0.
void SetupVertexAttributes(GLApiTable& gl, GfxDevice& device, const ChannelAssigns& channels,
                           const VertexDeclarationGLES& declaration, const VertexStreamSource* streams,
                           int32_t firstVertex, int32_t streamCount, int32_t defaultStreamVertexCount);
