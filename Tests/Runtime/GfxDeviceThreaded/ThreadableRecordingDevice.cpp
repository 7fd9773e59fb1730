/*
 * Turns graphics device calls into text entries, so that a test can compare the log of one run
 * with that of another. Pointers are written as serial numbers or role names, and bulk data as a
 * size and a checksum, which keeps entries equal between runs that make the same calls in the same
 * order. A little real state is kept where later calls depend on it: bound render targets, buffer
 * bytes, interned state objects and the matrices held by the base class. Thread ownership is
 * tracked beside the log, and a gate in PresentFrame lets a test hold the calling thread inside a
 * present.
 */
#include "Tests/Runtime/GfxDeviceThreaded/ThreadableRecordingDevice.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/ComputeKernelResources.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

// A short fingerprint of bytes, so that logs show what arrived.
uint32_t ThreadableRecordingDevice::Checksum(const void* data, size_t size)
{
    // This is 32-bit FNV-1a: xor in a byte, then multiply, with unsigned wraparound as part of the
    // scheme. The order of bytes matters, so swapped data gives another value.
    uint32_t hash = 2166136261u;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data skips the loop and yields the seed, the same value as zero bytes, so callers may
    // pass null with a non-zero size.
    for (size_t i = 0; data != nullptr && i < size; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

namespace
{
std::string Rect(const RectInt& rect)
{
    return std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.width) + " " +
           std::to_string(rect.height);
}

// Elements 12 to 14 hold the translation in a column-major matrix. Rotation and scale are left
// out, so two matrices that differ only there give the same text.
std::string Translation(const Matrix4x4f& matrix)
{
    std::ostringstream text;
    text << matrix.m_Data[12] << " " << matrix.m_Data[13] << " " << matrix.m_Data[14];
    return text.str();
}

// Null gives 0. The cast relies on every buffer handed in having come from CreateIndexBuffer or
// CreateVertexBuffer of this class.
int32_t BufferId(const GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<const ThreadableRecordingDevice::HostBuffer*>(buffer)->id : 0;
}
} // namespace

ThreadableRecordingDevice::ThreadableRecordingDevice() : m_Owner(pthread_self())
{
    m_Renderer = 16;
    // Both back surfaces are flagged as back buffers, so Describe names them by role and never
    // looks at their serial.
    for (HostSurface* surface : {&m_BackColor, &m_BackDepth})
    {
        surface->width = 64;
        surface->height = 32;
        surface->isBackBuffer = 1;
    }
    m_BackColor.isColor = 1;
    // The back buffers start out bound, so the active-surface getters have an answer before the
    // first SetRenderTargets.
    m_Bound.color[0] = &m_BackColor;
    m_Bound.depth = &m_BackDepth;
    m_Bound.colorCount = 1;
}

ThreadableRecordingDevice::~ThreadableRecordingDevice()
{
    // Called from this destructor, while the members here still exist, so a virtual call made
    // during the release still reaches this class's overrides.
    ReleaseBaseResources();
}

void ThreadableRecordingDevice::CheckThread()
{
    // A call counts as wrong both when another thread owns the device and when nobody does. It is
    // only counted, so the run goes on and a test can look at wrongThreadCalls afterwards.
    if (!m_Owned || pthread_equal(m_Owner, pthread_self()) == 0)
        ++wrongThreadCalls;
}

void ThreadableRecordingDevice::AcquireThreadOwnership()
{
    // The calling thread becomes the owner whichever thread was recorded before, including the
    // constructing one.
    m_Owner = pthread_self();
    m_Owned = true;
}

void ThreadableRecordingDevice::ReleaseThreadOwnership()
{
    // The check has to come before the flag is cleared. With the two lines swapped, m_Owned would
    // already be false and even a release by the rightful owner would raise wrongThreadCalls.
    CheckThread();
    m_Owned = false;
}

// Gives a surface a name that does not depend on its address. A surface with serial 3 and size 128
// by 64 becomes "surface3:128x64".
std::string ThreadableRecordingDevice::Describe(const RenderSurfaceBase* surface) const
{
    if (surface == nullptr)
        return "none";
    if (surface->isBackBuffer)
        return surface->isColor ? "back-color" : "back-depth";
    // The serial is the one AllocRenderSurface assigned, so two surfaces of equal size still have
    // different names.
    return "surface" + std::to_string(static_cast<const HostSurface*>(surface)->serial) + ":" +
           std::to_string(surface->width) + "x" + std::to_string(surface->height);
}

// ---- DynamicVBO ----

DynamicVBO* ThreadableRecordingDevice::CreateDynamicVBO()
{
    return NewWithLabel<HostDynamicVBO>(kMemGfxDevice, *this);
}

// A handle that already names a chunk keeps it, as the real DynamicVBO on the
// render thread keeps the main thread's handles.
bool ThreadableRecordingDevice::HostDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices,
                                                         int32_t, DynamicVBOChunkHandle* chunk)
{
    // The staging is sized for the maximum and zeroed on each request, so nothing of the previous
    // chunk can show up in a checksum. Widening the stride first keeps the product from wrapping
    // at 32 bits where size_t is wider.
    m_Vertices.assign(size_t(stride) * maxVertices, 0);
    m_Indices.assign(maxIndices, 0);
    m_Stride = stride;
    // Until ReleaseChunk reports what was written, the chunk counts as empty and a draw would log
    // zero vertices and indices.
    m_VertexCount = m_IndexCount = 0;
    if (!chunk->IsValid())
        NewChunkHandle(*this, *chunk);
    // The pointers lead straight into the two vectors, so they last only until the next GetChunk
    // refills these. An empty vector is given out as null because data() need not be null there.
    chunk->vertices = m_Vertices.empty() ? nullptr : m_Vertices.data();
    chunk->indices = m_Indices.empty() ? nullptr : m_Indices.data();
    return true;
}

void ThreadableRecordingDevice::HostDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle&, uint32_t vertexCount,
                                                             uint32_t indexCount)
{
    // The counts are remembered for DrawChunk, which hashes just that much. The handle is ignored:
    // they apply to the chunk of the latest GetChunk, so the order is get, release, draw.
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
}

void ThreadableRecordingDevice::HostDynamicVBO::DrawChunk(const DynamicVBOChunkHandle&, const ChannelAssigns&,
                                                          uint32_t channelMask, VertexDeclaration*,
                                                          const ChunkDrawRange* ranges, uint32_t rangeCount)
{
    // Only the chunk's written part counts: the direct run's staging is bigger.
    m_Device.Log("DrawChunk", m_Stride, m_VertexCount, m_IndexCount, channelMask,
                 Checksum(m_Vertices.data(), size_t(m_Stride) * m_VertexCount),
                 Checksum(m_Indices.data(), size_t(m_IndexCount) * 2));
    // One entry follows per range, after the entry for the chunk itself. With a count of zero the
    // array is not touched.
    for (uint32_t r = 0; r < rangeCount; ++r)
        m_Device.Log("DrawChunkRange", ranges[r].stride, ranges[r].vertexByteOffset, ranges[r].vertexCount,
                     ranges[r].indexByteOffset, ranges[r].indexCount);
}

void ThreadableRecordingDevice::HostDynamicVBO::EndFrame(uint32_t frameNumber)
{
    // The frame number tells this entry apart from the device's own EndFrame, which logs the same
    // name without an argument.
    m_Device.Log("EndFrame", frameNumber);
}

// ---- State ----

void ThreadableRecordingDevice::InvalidateState()
{
    Log("InvalidateState");
}

void ThreadableRecordingDevice::SetDeviceDescriptionValue(int32_t value)
{
    Log("SetDeviceDescriptionValue", value);
}

void ThreadableRecordingDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    // All four colour components are read whatever the flags say, so color must point to four
    // floats even for a depth-only clear.
    Log("Clear", clearFlags, color[0], color[1], color[2], color[3], depth, stencil);
}

void ThreadableRecordingDevice::SetInvertProjectionMatrix(bool enable)
{
    GfxDevice::SetInvertProjectionMatrix(enable);
    Log("SetInvertProjectionMatrix", enable);
}

namespace
{
// Finds an equal state or stores a copy, so equal descriptions share one address. The container
// has to be a deque: push_back leaves references to existing elements valid, whereas a growing
// vector would move them and break the pointers already given out.
template <typename T> const T* Intern(std::deque<T>& cache, const T& state)
{
    for (const T& existing : cache)
        if (existing == state)
            return &existing;
    cache.push_back(state);
    return &cache.back();
}
} // namespace

const DeviceBlendState* ThreadableRecordingDevice::CreateBlendState(const DeviceBlendState& state)
{
    // Logged before the lookup, so a repeated request appears again although it returns the
    // existing object. Only two of the fields are written; states that differ elsewhere give equal
    // entries.
    Log("CreateBlendState", int(state.srcBlend), int(state.dstBlend));
    return Intern(m_BlendStates, state);
}

const DeviceDepthState* ThreadableRecordingDevice::CreateDepthState(const DeviceDepthState& state)
{
    Log("CreateDepthState", int(state.depthWrite), int(state.depthFunc));
    return Intern(m_DepthStates, state);
}

const DeviceStencilState* ThreadableRecordingDevice::CreateStencilState(const DeviceStencilState& state)
{
    Log("CreateStencilState", int(state.enabled), int(state.readMask));
    return Intern(m_StencilStates, state);
}

const DeviceRasterState* ThreadableRecordingDevice::CreateRasterState(const DeviceRasterState& state)
{
    Log("CreateRasterState", state.cullMode, state.depthBias);
    return Intern(m_RasterStates, state);
}

void ThreadableRecordingDevice::SetBlendState(const DeviceBlendState* state)
{
    // A null state is accepted and logged as -1 for both factors.
    Log("SetBlendState", state != nullptr ? int(state->srcBlend) : -1, state != nullptr ? int(state->dstBlend) : -1);
}

void ThreadableRecordingDevice::SetRasterState(const DeviceRasterState* state)
{
    Log("SetRasterState", state != nullptr ? state->cullMode : -1);
}

void ThreadableRecordingDevice::SetDepthState(const DeviceDepthState* state)
{
    Log("SetDepthState", state != nullptr ? int(state->depthFunc) : -1);
}

void ThreadableRecordingDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference value is logged even when the state is null, since it arrives as a separate
    // argument.
    Log("SetStencilState", state != nullptr ? int(state->enabled) : -1, stencilRef);
}

void ThreadableRecordingDevice::SetSRGBWrite(bool enable)
{
    Log("SetSRGBWrite", enable);
}

void ThreadableRecordingDevice::SetUserBackfaceMode(bool enable)
{
    Log("SetUserBackfaceMode", enable);
}

void ThreadableRecordingDevice::SetForceCullMode(int32_t cullMode)
{
    Log("SetForceCullMode", cullMode);
}

void ThreadableRecordingDevice::SetWireframe(bool enable)
{
    Log("SetWireframe", enable);
}

void ThreadableRecordingDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The base call has to stay, because DrawBuffers asks GetWorldMatrix for the matrix in force
    // and logs its x translation.
    GfxDevice::SetWorldMatrix(matrix);
    Log("SetWorldMatrix", Translation(matrix));
}

void ThreadableRecordingDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    Log("SetViewMatrix", Translation(matrix));
}

void ThreadableRecordingDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    // Elements 0 and 5 are the x and y scale. They tell projections apart where the x and y
    // translation would not, as those are zero in a centred perspective matrix.
    Log("SetProjectionMatrix", matrix.m_Data[0], matrix.m_Data[5]);
}

void ThreadableRecordingDevice::SetWorldWinding(bool flipped)
{
    Log("SetWorldWinding", flipped);
}

void ThreadableRecordingDevice::SetViewport(const RectInt& rect)
{
    Log("SetViewport", Rect(rect));
}

void ThreadableRecordingDevice::SetScissorRect(const RectInt& rect)
{
    Log("SetScissorRect", Rect(rect));
}

void ThreadableRecordingDevice::DisableScissor()
{
    Log("DisableScissor");
}

void ThreadableRecordingDevice::SetTextures(int32_t shaderType, int32_t count, const TextureBinding* bindings)
{
    std::string text;
    // Each binding becomes " unit:id". Unit 0 with texture 7 and unit 3 with texture 9 give " 0:7
    // 3:9", in the order of the array.
    for (int32_t i = 0; i < count; ++i)
        text += " " + std::to_string(bindings[i].textureUnit) + ":" + std::to_string(bindings[i].texture.id);
    Log("SetTextures", shaderType, count, text);
}

void ThreadableRecordingDevice::SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode,
                                                 int32_t wrapMode, int32_t anisoLevel, bool hasMipMap,
                                                 int32_t colorSpace, float mipBias, int32_t usageMode)
{
    Log("SetTextureParams", texture.id, dimension, filterMode, wrapMode, anisoLevel, hasMipMap, colorSpace, mipBias,
        usageMode);
}

void ThreadableRecordingDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    // Only the flat size is recorded, so sheets of equal size but different values give equal
    // entries.
    Log("SetShaderPropertiesCopied", sheet.GetFlatSize());
}

namespace
{
// The values of a program's own list as "index: floats" per value, so a log
// shows what each draw would read.
// The global value list (each value by its index), then the textures and the
// buffer words, as a value stream carries them.
std::string DescribeValues(const GpuProgramParameters& parameters, const uint8_t* values)
{
    // Reads one word and moves the shared cursor, which it captures by reference, so the order of
    // calls below is the parse itself. The copy through memcpy asks for no alignment of the
    // stream.
    auto word = [&values]
    {
        uint32_t value = 0;
        std::memcpy(&value, values, 4);
        values += 4;
        return value;
    };
    const GpuValueList& list = parameters.GetValues();
    std::ostringstream text;
    // The stream carries no overall length. Each section ends at its own marker or count, so every
    // value has to be consumed at exactly its width, or the words after it would be taken for
    // keys.
    for (uint32_t key = word(); key != GpuProgramParameters::kListEnd; key = word())
    {
        // A key packs the value's index in the low 16 bits and the number of array elements in the
        // high 16. For example, 0x00020005 means two elements of value 5.
        const int32_t index = int32_t(key & 0xFFFF);
        const auto found = std::find_if(list.values.begin(), list.values.end(),
                                        [&](const GpuValueParameter& value) { return value.index == index; });
        const int32_t position = int32_t(found - list.values.begin());
        // The width follows from the place in the list, which holds scalars first, then vectors,
        // then matrices. With 2 scalars and 3 vectors, position 1 takes 1 float, position 4 takes
        // 4 and position 5 takes 16. Two elements of a vector are therefore 8 words.
        const size_t floats = position < list.scalarCount ? 1 : position < list.scalarCount + list.vectorCount ? 4 : 16;
        text << " [" << index << ":";
        for (size_t i = 0; i < size_t(key >> 16) * floats; ++i)
        {
            // The word is a float's bit pattern and is copied over rather than converted:
            // 0x3F800000 prints as 1, where a numeric conversion would print 1065353216.
            const uint32_t bits = word();
            float value = 0;
            std::memcpy(&value, &bits, 4);
            text << " " << value;
        }
        text << "]";
    }
    // Constant buffers: these tests' programs have none with values.
    for (size_t buffer = 0; buffer < const_cast<GpuProgramParameters&>(parameters).GetConstantBuffers().size();
         ++buffer)
        while (word() != GpuProgramParameters::kListEnd)
        {
        }
    // The textures are led by their count instead of closed by a marker, so a count of zero goes
    // straight on to the buffer words.
    for (uint32_t textures = word(); textures > 0; --textures)
    {
        // Declarators in one declaration are evaluated from left to right, which guarantees the
        // order unit, sampler, texture. As arguments of a single function call the three reads
        // could happen in another order.
        const uint32_t unit = word(), sampler = word(), texture = word();
        // The sampler is shown as signed, so a word of all ones reads as -1.
        text << " tex[" << unit << ":" << int32_t(sampler) << ":" << texture << "]";
    }
    // The last section holds pairs of index and value, and ends where kStreamEnd stands in place
    // of an index.
    for (uint32_t index = word(); index != GpuProgramParameters::kStreamEnd; index = word())
        text << " word[" << index << ":" << word() << "]";
    return text.str();
}
} // namespace

void ThreadableRecordingDevice::SetShadersThreadable(GpuProgram* const programs[6],
                                                     const GpuProgramParameters* const parameters[6],
                                                     const uint8_t* const values[6])
{
    // The text starts with one digit for each of the six kinds, 1 where both a program and its
    // values are present. Programs with values in the first two kinds alone give "110000".
    std::string text;
    for (int kind = 0; kind < 6; ++kind)
        text += programs[kind] != nullptr && values[kind] != nullptr ? "1" : "0";
    // A second loop keeps the six digits together at the front. It also needs the parameters,
    // without which the stream cannot be parsed, so a kind may show 1 and still have no values
    // listed.
    for (int kind = 0; kind < 6; ++kind)
        if (programs[kind] != nullptr && values[kind] != nullptr && parameters != nullptr &&
            parameters[kind] != nullptr)
            text += DescribeValues(*parameters[kind], values[kind]);
    Log("SetShadersThreadable", text);
}

// ---- Buffers and draws ----

GfxBuffer* ThreadableRecordingDevice::CreateIndexBuffer()
{
    // Index and vertex buffers draw ids from one counter, so a number in the log names one buffer
    // whatever its kind. The plain new here is matched by the plain delete in DeleteBuffer.
    auto* buffer = new HostBuffer(kGfxBufferKindIndex, m_NextBuffer++);
    Log("CreateIndexBuffer", buffer->id);
    return buffer;
}

GfxBuffer* ThreadableRecordingDevice::CreateVertexBuffer()
{
    auto* buffer = new HostBuffer(kGfxBufferKindVertex, m_NextBuffer++);
    Log("CreateVertexBuffer", buffer->id);
    return buffer;
}

void ThreadableRecordingDevice::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size,
                                             const void* data, uint32_t flags)
{
    auto* host = static_cast<HostBuffer*>(buffer);
    // The old contents are dropped and the buffer takes the new size, filled with zeros. Null data
    // leaves it so, which reserves room for later BeginBufferWrite calls.
    host->bytes.assign(size, 0);
    if (data != nullptr)
        std::memcpy(host->bytes.data(), data, size);
    host->SetSize(size);
    // The checksum covers the caller's data, not the stored bytes, so a null upload is logged
    // differently from an upload of zeros.
    Log("UpdateBuffer", host->id, usage, mode, size, Checksum(data, size), flags);
}

void* ThreadableRecordingDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    auto* host = static_cast<HostBuffer*>(buffer);
    Log("BeginBufferWrite", host->id, offset, size);
    // The caller writes directly into the stored bytes. The range must lie within the size set by
    // the last UpdateBuffer, and the pointer is good only until the next UpdateBuffer or
    // DeleteBuffer on this buffer.
    return host->bytes.data() + offset;
}

void ThreadableRecordingDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    auto* host = static_cast<HostBuffer*>(buffer);
    // The whole buffer is hashed, not just bytesWritten, because the offset given to
    // BeginBufferWrite is not kept. The value thus also covers bytes that the write left alone.
    Log("EndBufferWrite", host->id, bytesWritten, Checksum(host->bytes.data(), host->bytes.size()));
}

void ThreadableRecordingDevice::DeleteBuffer(GfxBuffer* buffer)
{
    // The id has to be read before the object goes. For null the entry shows 0 and the delete does
    // nothing.
    Log("DeleteBuffer", BufferId(buffer));
    delete static_cast<HostBuffer*>(buffer);
}

VertexDeclaration* ThreadableRecordingDevice::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    // A known layout returns here without a log entry, unlike the state creators above, so the log
    // shows one entry per distinct layout.
    for (const auto& declaration : m_Declarations)
        if (declaration->layout == layout)
            return declaration.get();
    Log("GetVertexDeclaration", int(layout.channels[0].dimension));
    // Each declaration lives in its own allocation. When the vector grows only the owning pointers
    // move, and the addresses already returned stay valid.
    m_Declarations.push_back(std::make_unique<HostDeclaration>(layout));
    return m_Declarations.back().get();
}

void ThreadableRecordingDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                            int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                            VertexDeclaration* declaration, const ChannelAssigns& channels)
{
    std::string text;
    // Streams are written as " id/stride" and ranges as " [indices vertices]". Buffer 2 with
    // stride 32 and one range of 36 indices over 24 vertices gives " 2/32 [36 24]".
    for (int32_t i = 0; i < streamCount; ++i)
        text += " " + std::to_string(BufferId(streams[i].buffer)) + "/" + std::to_string(streams[i].stride);
    for (int32_t i = 0; i < rangeCount; ++i)
        text += " [" + std::to_string(ranges[i].indexCount) + " " + std::to_string(ranges[i].vertexCount) + "]";
    // The x translation of the current world matrix ties the draw to the SetWorldMatrix that was
    // in force, so a draw that slips past a matrix change shows up in the log.
    Log("DrawBuffers", BufferId(indexBuffer), text, declaration != nullptr, channels.targetMask,
        GetWorldMatrix().m_Data[12]);
}

void ThreadableRecordingDevice::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    Log("DrawNullGeometry", topology, vertexCount, instanceCount);
}

void ThreadableRecordingDevice::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset)
{
    Log("DrawNullGeometryIndirect", topology, buffer, offset);
}

// ---- Render targets ----

void ThreadableRecordingDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The setup is copied because the active-surface getters answer from it later. The surfaces
    // themselves are only pointed to and must outlive the binding.
    m_Bound = setup;
    m_ActiveCubeFace = setup.cubemapFace;
    // Just the first colour target is named; the others show only through the count.
    Log("SetRenderTargets", setup.colorCount, Describe(setup.color[0]), Describe(setup.depth), setup.mipLevel,
        setup.cubemapFace);
}

void ThreadableRecordingDevice::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    Log("ResolveColorSurface", Describe(source), Describe(destination));
}

void ThreadableRecordingDevice::DiscardContents(RenderSurfaceBase*& surface)
{
    // The caller's pointer comes in by reference but is left unchanged.
    Log("DiscardContents", Describe(surface));
}

RenderSurfaceBase* ThreadableRecordingDevice::GetActiveRenderColorSurface(int32_t index)
{
    // An index outside the array gives null. One inside it but beyond colorCount returns whatever
    // the setup held in that slot.
    return index >= 0 && index < kMaxColorRenderTargets ? m_Bound.color[index] : nullptr;
}

RenderSurfaceBase* ThreadableRecordingDevice::AllocRenderSurface(bool color)
{
    RenderSurfaceBase* surface = GfxDevice::AllocRenderSurface(color);
    // The serial has to be set before anything describes the surface, since Describe builds the
    // name from it.
    static_cast<HostSurface*>(surface)->serial = m_NextSurface++;
    Log("AllocRenderSurface", color);
    return surface;
}

bool ThreadableRecordingDevice::IsShaderActive(int32_t)
{
    return false;
}

bool ThreadableRecordingDevice::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    Log("CreateColorSurfacePlatform", Describe(surface), colorFormat);
    // A negative format reports failure, which gives a test a way to exercise that path. The
    // attempt is logged either way.
    return colorFormat >= 0;
}

bool ThreadableRecordingDevice::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    Log("CreateDepthSurfacePlatform", Describe(surface), depthFormat);
    return depthFormat >= 0;
}

void ThreadableRecordingDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Log("DestroyRenderSurfacePlatform", Describe(surface));
}

// ---- Textures ----

void ThreadableRecordingDevice::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size,
                                                int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                                uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace)
{
    // Only the size and a checksum of the pixels are kept. The data is read during the call, so it
    // must still be valid when the call reaches the device.
    Log("UploadTexture2D", texture.id, dimension, size, Checksum(data, size), width, height, format, mipCount,
        uploadFlags, usageMode, colorSpace);
}

void ThreadableRecordingDevice::UploadTextureSubData2D(TextureID texture, const void* data, size_t size,
                                                       int32_t mipLevel, int32_t x, int32_t y, int32_t width,
                                                       int32_t height, int32_t format, int32_t colorSpace)
{
    Log("UploadTextureSubData2D", texture.id, size, Checksum(data, size), mipLevel, x, y, width, height, format,
        colorSpace);
}

void ThreadableRecordingDevice::UploadTextureCube(TextureID texture, const void* data, size_t size,
                                                  int32_t faceDataSize, int32_t edgeSize, int32_t format,
                                                  int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    Log("UploadTextureCube", texture.id, size, Checksum(data, size), faceDataSize, edgeSize, format, mipCount,
        uploadFlags, colorSpace);
}

void ThreadableRecordingDevice::UploadTexture3D(TextureID texture, const void* data, size_t size, int32_t width,
                                                int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                                uint32_t uploadFlags)
{
    Log("UploadTexture3D", texture.id, size, Checksum(data, size), width, height, depth, format, mipCount, uploadFlags);
}

void ThreadableRecordingDevice::DeleteTexture(TextureID texture)
{
    Log("DeleteTexture", texture.id);
}

void ThreadableRecordingDevice::RegisterNativeTexture(TextureID texture, void*, int32_t dimension)
{
    Log("RegisterNativeTexture", texture.id, dimension);
}

void ThreadableRecordingDevice::UnregisterNativeTexture(TextureID texture)
{
    Log("UnregisterNativeTexture", texture.id);
}

void ThreadableRecordingDevice::CopyTexture(TextureID source, TextureID destination)
{
    Log("CopyTexture", source.id, destination.id);
}

void ThreadableRecordingDevice::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                                   TextureID destination, int32_t destinationElement,
                                                   int32_t destinationMip)
{
    Log("CopyTextureElement", source.id, sourceElement, sourceMip, destination.id, destinationElement, destinationMip);
}

void ThreadableRecordingDevice::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                                  int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                                                  TextureID destination, int32_t destinationElement,
                                                  int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    Log("CopyTextureRegion", source.id, sourceElement, sourceMip, sourceX, sourceY, width, height, destination.id,
        destinationElement, destinationMip, destinationX, destinationY);
}

SparseTextureInfo ThreadableRecordingDevice::CreateSparseTexture(TextureID texture, int32_t width, int32_t height,
                                                                 int32_t format, int32_t mipCount)
{
    Log("CreateSparseTexture", texture.id, width, height, format, mipCount);
    // The answer is computed from the arguments with two different divisors, so a result that went
    // astray or had its parts swapped can be noticed: 64 by 64 gives 16 and 32.
    return SparseTextureInfo{width / 4, height / 2};
}

void ThreadableRecordingDevice::SetTextureName(TextureID texture, const char* name)
{
    Log("SetTextureName", texture.id, name);
}

void ThreadableRecordingDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Log("SetRenderSurfaceName", Describe(surface), name);
}

void ThreadableRecordingDevice::SetGpuProgramName(GpuProgram*, const char* name)
{
    Log("SetGpuProgramName", name);
}

// ---- Frames ----

void ThreadableRecordingDevice::BeginFrame()
{
    m_InsideFrame = true;
    Log("BeginFrame");
}

void ThreadableRecordingDevice::EndFrame()
{
    m_InsideFrame = false;
    Log("EndFrame");
}

void ThreadableRecordingDevice::PresentFrame()
{
    // Logged before the wait, so a held present is already in the log while presents does not
    // count it yet.
    Log("PresentFrame");
    // A negative gate lets everything through; otherwise it is the number of presents that may
    // complete. With a gate of 1 the first call passes, as 0 is below 1, and the second waits
    // until the gate is raised or made negative. The gate is loaded afresh each round so that
    // another thread can open it.
    while (presentGate.load() >= 0 && presents.load() >= presentGate.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Counted only after the gate, so the number means finished presents. Counting earlier would
    // make a call hold itself back.
    presents.fetch_add(1);
}

void ThreadableRecordingDevice::FinishRendering()
{
    // The fixture's Calls removes exactly this entry, because its own synchronising adds one. An
    // argument added here would stop the entry from matching.
    Log("FinishRendering");
}

bool ThreadableRecordingDevice::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height,
                                                  void* destination)
{
    Log("CaptureScreenshot", x, y, width, height);
    // Fills four bytes per pixel with one pattern, so a test can see that the caller's memory was
    // reached. The destination must hold all of it: 64 by 32 pixels need 8192 bytes.
    std::memset(destination, 0x5A, size_t(width) * size_t(height) * 4);
    return true;
}

bool ThreadableRecordingDevice::ReadbackImage(ImageReference&, int32_t left, int32_t bottom, int32_t width,
                                              int32_t height, int32_t, int32_t)
{
    Log("ReadbackImage", left, bottom, width, height);
    // Reports failure on every call and leaves the image untouched, so callers get no pixels from
    // here.
    return false;
}

void ThreadableRecordingDevice::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x,
                                                      int32_t y, int32_t width, int32_t height)
{
    Log("GrabIntoRenderTexture", Describe(color), Describe(depth), x, y, width, height);
}

// ---- Further texture and buffer data ----

void ThreadableRecordingDevice::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize,
                                                     int32_t width, int32_t height, int32_t depth, int32_t format,
                                                     int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    // The data holds depth slices one after another, and all of them are hashed: 4 slices of 256
    // bytes make 1024. A negative depth is cut to 0 first, as converting it to size_t would give
    // an enormous size.
    const size_t size = sliceSize * size_t(std::max(depth, 0));
    Log("UploadTexture2DArray", texture.id, sliceSize, Checksum(data, size), width, height, depth, format, mipCount,
        uploadFlags, colorSpace);
}

void ThreadableRecordingDevice::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                                        const void* data, size_t size, int32_t rowPitch)
{
    // Whether there is data is logged on its own, because the checksum of a null pointer equals
    // that of zero bytes.
    Log("UploadSparseTextureTile", texture.id, tileX, tileY, mip, data != nullptr, size, Checksum(data, size),
        rowPitch);
}

void ThreadableRecordingDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Log("SetBufferName", BufferId(buffer), name);
}

// ---- Skinning ----

GPUSkinPoseBuffer* ThreadableRecordingDevice::CreateGPUSkinningPoseBuffer()
{
    // Pose buffers share the m_NextObject counter with compute programs and constant buffers, so
    // creating any of these shifts the later numbers of the others.
    auto* poses = NewWithLabel<HostPoses>(kMemGfxDevice, m_NextObject++);
    Log("CreateGPUSkinningPoseBuffer", poses->id);
    return poses;
}

void ThreadableRecordingDevice::DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    auto* poses = static_cast<HostPoses*>(buffer);
    // The id is read from the object, so it must not be null and is logged before the deletion.
    Log("DeleteGPUSkinningPoseBuffer", poses->id);
    DeleteWithLabel(poses, kMemGfxDevice);
}

void ThreadableRecordingDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses,
                                                     int32_t boneCount)
{
    // A negative bone count is logged as it came but hashed as no data. A null pose buffer shows
    // as 0.
    Log("UpdateSkinPoseBuffer", buffer != nullptr ? static_cast<HostPoses*>(buffer)->id : 0, boneCount,
        Checksum(poses, size_t(std::max(boneCount, 0)) * sizeof(Matrix4x4f)));
}

void ThreadableRecordingDevice::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* sourceBuffer,
                                          GPUSkinPoseBuffer* poses, GfxBuffer* destination, int32_t vertexCount,
                                          int32_t bonesPerVertex, uint32_t channelMask, bool lastThisFrame)
{
    Log("SkinOnGPU", BufferId(source.buffer), source.stride, BufferId(sourceBuffer),
        poses != nullptr ? static_cast<HostPoses*>(poses)->id : 0, BufferId(destination), vertexCount, bonesPerVertex,
        channelMask, lastThisFrame);
}

// ---- Compute ----

namespace
{
// Compute handles are serial numbers stored in a pointer, so converting back yields the number for
// the log. They point to no memory and must never be dereferenced.
intptr_t HandleSerial(const void* object)
{
    return reinterpret_cast<intptr_t>(object);
}
} // namespace

ComputeProgramHandle ThreadableRecordingDevice::CreateComputeProgram(const void* code, size_t size)
{
    const ComputeProgramHandle program{reinterpret_cast<void*>(intptr_t(m_NextObject++))};
    Log("CreateComputeProgram", HandleSerial(program.object), size, Checksum(code, size));
    return program;
}

void ThreadableRecordingDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    Log("DestroyComputeProgram", HandleSerial(program.object));
    // The handle comes by reference, so the caller's copy is reset to the default. That is why the
    // serial is logged first.
    program = ComputeProgramHandle{};
}

void ThreadableRecordingDevice::CreateComputeConstantBuffersFor(ComputeProgramHandle program,
                                                               ComputeKernelDescription* kernel,
                                                               std::vector<ComputeConstantBufferLayout>* layouts,
                                                               ComputeProgramResources* resources, bool keep)
{
    // Just the presence of each object is logged, since the addresses would differ between runs.
    Log("CreateComputeConstantBuffersFor", HandleSerial(program.object), kernel != nullptr, layouts != nullptr,
        resources != nullptr, keep);
}

void ThreadableRecordingDevice::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes,
                                                             ConstantBufferHandle* out)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
    {
        // The caller's array receives the handles and needs room for count of them. With the
        // counter at 5 and sizes 64 and 256 the text is "5:64 6:256 ".
        out[i].object = reinterpret_cast<void*>(intptr_t(m_NextObject++));
        text += std::to_string(HandleSerial(out[i].object)) + ":" + std::to_string(sizes[i]) + " ";
    }
    Log("CreateComputeConstantBuffers", count, text);
}

void ThreadableRecordingDevice::DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers)
{
    std::string text;
    // Handles are only read here, so unlike DestroyComputeProgram the caller's entries keep their
    // old values.
    for (int32_t i = 0; i < count; ++i)
        text += std::to_string(HandleSerial(buffers[i].object)) + " ";
    Log("DestroyComputeConstantBuffers", count, text);
}

void ThreadableRecordingDevice::UpdateComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers,
                                                             uint32_t dirtyMask, size_t dataSize, const void* data,
                                                             const uint32_t* sizes, const uint32_t* offsets,
                                                             const int32_t* bindPoints)
{
    std::string text;
    // Each buffer reads as serial@bindPoint:size+offset. Serial 5 at bind point 0 with 64 bytes
    // from offset 128 gives "5@0:64+128 ".
    for (int32_t i = 0; i < count; ++i)
        text += std::to_string(HandleSerial(buffers[i].object)) + "@" + std::to_string(bindPoints[i]) + ":" +
                std::to_string(sizes[i]) + "+" + std::to_string(offsets[i]) + " ";
    // The data block is hashed once as a whole, covering all buffers whatever the dirty mask says.
    Log("UpdateComputeConstantBuffers", count, text, dirtyMask, dataSize, Checksum(data, dataSize));
}

void ThreadableRecordingDevice::UpdateComputeResources(const ComputeKernelResources& resources)
{
    // The leading letter tells the three groups apart: t for textures, b for buffers, w for write
    // targets. A write target lists both its texture and its buffer, so the entry shows which of
    // the two was filled in.
    std::ostringstream text;
    for (int32_t i = 0; i < resources.textureCount; ++i)
        text << "t" << resources.textures[i].id << "@" << resources.textureUnits[i] << "/" << resources.samplerKinds[i]
             << " ";
    for (int32_t i = 0; i < resources.bufferCount; ++i)
        text << "b" << resources.buffers[i] << "@" << resources.bufferBindings[i] << "#" << resources.bufferCounters[i]
             << " ";
    for (int32_t i = 0; i < resources.writeTargetCount; ++i)
        text << "w" << resources.writeTextures[i].id << "/" << resources.writeBuffers[i] << "@"
             << resources.writeBindings[i] << "#" << resources.writeCounters[i] << " ";
    Log("UpdateComputeResources", text.str());
}

void ThreadableRecordingDevice::SetComputeProgram(ComputeProgramHandle& program)
{
    Log("SetComputeProgram", HandleSerial(program.object));
}

void ThreadableRecordingDevice::DispatchComputeProgram(ComputeProgramHandle& program, uint32_t x, uint32_t y,
                                                       uint32_t z)
{
    Log("DispatchComputeProgram", HandleSerial(program.object), x, y, z);
}

void ThreadableRecordingDevice::DispatchComputeProgramIndirect(ComputeProgramHandle& program, ComputeBufferID buffer,
                                                               uint32_t offset)
{
    Log("DispatchComputeProgramIndirect", HandleSerial(program.object), buffer, offset);
}

bool ThreadableRecordingDevice::GetSRGBWrite()
{
    // A constant answer: what SetSRGBWrite received can be seen in the log only. The wireframe,
    // winding, viewport and scissor getters below work the same way.
    return false;
}

bool ThreadableRecordingDevice::GetWireframe()
{
    return false;
}

bool ThreadableRecordingDevice::GetWorldWinding()
{
    return false;
}

RectInt ThreadableRecordingDevice::GetViewport()
{
    return {};
}

bool ThreadableRecordingDevice::IsScissorEnabled()
{
    return false;
}

RectInt ThreadableRecordingDevice::GetScissorRect()
{
    return {};
}

void ThreadableRecordingDevice::DestroySubProgram(Shading::SubProgram* subProgram)
{
    Log("DestroySubProgram", subProgram != nullptr);
}

RenderSurfaceBase* ThreadableRecordingDevice::GetActiveRenderDepthSurface()
{
    // Comes from the last SetRenderTargets, or from the constructor's back buffer if there was
    // none.
    return m_Bound.depth;
}

int32_t ThreadableRecordingDevice::GetActiveRenderTargetCount()
{
    return m_Bound.colorCount;
}

size_t ThreadableRecordingDevice::RenderSurfaceStructMemorySize(bool)
{
    // The size must cover HostSurface and not just the base type, because AllocRenderSurface casts
    // its result to that and writes the serial.
    return sizeof(HostSurface);
}

void ThreadableRecordingDevice::SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask)
{
    Log("SetRenderSurfaceFlags", Describe(surface), flags, keepMask);
}

bool ThreadableRecordingDevice::IsValidState()
{
    return true;
}

// Does nothing and logs nothing, so such calls leave no trace when logs are compared.
// ReloadResources behaves alike.
void ThreadableRecordingDevice::BeforeDrawCall() {}

void ThreadableRecordingDevice::ReloadResources() {}

void ThreadableRecordingDevice::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    Log("SetComputeBufferCounterValue", id, value);
}

void ThreadableRecordingDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                                       uint32_t offset)
{
    Log("CopyComputeBufferCount", source, destination, offset);
}

void ThreadableRecordingDevice::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    Log("SetRandomWriteTargetTexture", index, texture.id);
}

void ThreadableRecordingDevice::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    Log("SetRandomWriteTargetBuffer", index, buffer);
}

void ThreadableRecordingDevice::ClearRandomWriteTargets()
{
    Log("ClearRandomWriteTargets");
}

void ThreadableRecordingDevice::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    // The bytes are hashed and not stored, so GetComputeBufferData cannot give them back.
    Log("SetComputeBufferData", id, size, Checksum(data, size));
}

void ThreadableRecordingDevice::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    Log("GetComputeBufferData", id, size);
    // The result is the low byte of the id repeated, which tells a test whose data arrived: id 7
    // gives bytes of 7, and id 258 gives bytes of 2. The destination must hold size bytes.
    std::memset(destination, int(id), size);
}

void ThreadableRecordingDevice::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    // No storage is set up; compute buffers are known here by the caller's id alone, so no call
    // checks that an id was created first.
    Log("CreateComputeBuffer", id, count, stride, flags);
}

void ThreadableRecordingDevice::DestroyComputeBuffer(ComputeBufferID id)
{
    Log("DestroyComputeBuffer", id);
}
