/*
 * Stands in for a graphics device by keeping everything in host memory and writing down what it is
 * asked to do. Most operations append a line of text to one ordered list, which tests search by
 * prefix. Draws also store copies of their geometry, and render target setups are kept whole.
 * State setters remember their value for the matching getters. Colour clears fill a small pixel
 * array, and screenshots read from that same array, so a clear can be checked from end to end
 * without a GPU.
 */
#include "Tests/Support/RecordingGfxDevice.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/ImmediateMode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace
{
// Builds the text of one recorded call: Describe("SetViewport", 0, 0, 16, 16) gives
// "SetViewport(0, 0, 16, 16)". Default stream formatting applies, so true prints as 1 and 1.0f as
// 1. A one-byte integer would print as a character, so convert such a value to int first. Calls
// recorded without arguments are mostly pushed as a bare name, with no parentheses.
template <typename... Args> std::string Describe(const char* name, Args... args)
{
    std::ostringstream text;
    text << name << "(";
    bool first = true;
    ((text << (first ? "" : ", ") << args, first = false), ...);
    text << ")";
    return text.str();
}

} // namespace

// ---- DynamicVBO ----
bool RecordingGfxDevice::HostDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices,
                                                  int32_t topology, DynamicVBOChunkHandle* chunk)
{
    // Logged with the sizes asked for, before any storage is set up.
    requests.push_back(ChunkRequest{stride, maxVertices, maxIndices, topology});
    m_Vertices.assign(size_t(stride) * maxVertices, 0);
    m_Indices.assign(maxIndices, 0);
    m_Stride = stride;
    // The counts stay zero until the chunk is released, so a draw issued before that copies no
    // vertices or indices.
    m_VertexCount = m_IndexCount = 0;
    m_Topology = topology;
    NewChunkHandle(*this, *chunk);
    // These point into the vectors and hold until the next GetChunk, which refills them. A request
    // for no vertices or no indices gets null.
    chunk->vertices = m_Vertices.empty() ? nullptr : m_Vertices.data();
    chunk->indices = m_Indices.empty() ? nullptr : m_Indices.data();
    return true;
}

// The counts actually written arrive here and replace the maximums of the request; the following
// draws use them.
void RecordingGfxDevice::HostDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle&, uint32_t vertexCount,
                                                      uint32_t indexCount)
{
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    releases.emplace_back(vertexCount, indexCount);
}

// Copies the chunk's contents, because the next GetChunk overwrites them. The draw ranges are not
// recorded.
void RecordingGfxDevice::HostDynamicVBO::DrawChunk(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t,
                                                   VertexDeclaration*, const ChunkDrawRange*, uint32_t)
{
    ChunkDraw draw;
    draw.vertexCount = m_VertexCount;
    draw.indexCount = m_IndexCount;
    draw.topology = m_Topology;
    // The copy is capped at the storage size. With a stride of 12 and room for 4 vertices there
    // are 48 bytes: releasing 3 vertices copies 36, while a count of 6 would ask for 72 and gets
    // 48. The recorded vertexCount keeps the released number, uncapped.
    draw.vertices.assign(m_Vertices.begin(),
                         m_Vertices.begin() + std::min(m_Vertices.size(), size_t(m_VertexCount) * m_Stride));
    draw.indices.assign(m_Indices.begin(), m_Indices.begin() + std::min(m_Indices.size(), size_t(m_IndexCount)));
    draws.push_back(std::move(draw));
}

// ---- Declarations ----
VertexDeclaration*
RecordingGfxDevice::RecordingDeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    // Counted atomically, so declarations may be made from more than one thread without losing a
    // count; created less deleted is the number still alive.
    created.fetch_add(1);
    return new RecordingGfxDevice::RecordedDeclaration(layout);
}

void RecordingGfxDevice::RecordingDeclarationCache::DeleteVertexDeclaration(VertexDeclaration* declaration)
{
    deleted.fetch_add(1);
    delete declaration;
}

// ---- Life cycle ----
RecordingGfxDevice::RecordingGfxDevice()
{
    m_Framebuffer.isColor = 1;
    m_Framebuffer.isBackBuffer = 1;
    m_FramebufferDepth.isBackBuffer = 1;
    // Gives the framebuffer 16 by 16 zeroed pixels, so clears and screenshots work before a test
    // picks a size.
    SetFramebufferSize(16, 16);
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Done here rather than left to the base destructor: virtual calls still reach this class's
    // overrides at this point, and its members are still alive.
    ReleaseBaseResources();
}

void RecordingGfxDevice::SetImmediateUsesDynamicVBO(bool uses)
{
    m_Immediate->SetUseDynamicVBO(uses);
}

// Changes the colour surface, the depth surface and the pixel array together. CaptureScreenshot
// uses the surface's width as the row length of the array, so the two must not drift apart.
// Earlier pixels are lost, even when the size stays the same.
void RecordingGfxDevice::SetFramebufferSize(int32_t width, int32_t height)
{
    m_Framebuffer.width = width;
    m_Framebuffer.height = height;
    m_FramebufferDepth.width = width;
    m_FramebufferDepth.height = height;
    framebuffer.assign(size_t(width) * size_t(height), 0);
}

// Returns the matching calls in the order they were made. "SetTexture" also finds SetTextures,
// SetTextureParams and SetTextureName; add the opening parenthesis, as in "SetTextures(", to get
// one method alone. An empty prefix returns them all.
std::vector<std::string> RecordingGfxDevice::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

// ---- State ----
void RecordingGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    calls.push_back(Describe("Clear", clearFlags, color[0], color[1], color[2], color[3], depth, stencil));
    // Without the lowest flag bit the call is recorded but the pixels stay as they are.
    if ((clearFlags & 1) == 0)
        return;
    uint32_t packed = 0;
    // Each channel is clamped to 0..1, rounded to a byte and placed with the first channel lowest.
    // The colour (1, 0.5, 0, 1) gives the bytes 255, 128, 0, 255 and packs to 0xFF0080FF.
    for (int i = 0; i < 4; ++i)
        packed |= uint32_t(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f) << (8 * i);
    std::fill(framebuffer.begin(), framebuffer.end(), packed);
}

// Creating a state adds nothing to the recorded calls, here and in the three methods below;
// setting one does.
const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const DeviceBlendState& state)
{
    return Intern(m_BlendStates, state);
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const DeviceDepthState& state)
{
    return Intern(m_DepthStates, state);
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const DeviceStencilState& state)
{
    return Intern(m_StencilStates, state);
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const DeviceRasterState& state)
{
    return Intern(m_RasterStates, state);
}

// The state must not be null, since its fields are read for the record. Only the write mask is
// written down, so two states that differ elsewhere leave the same text.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    calls.push_back(Describe("SetBlendState", state->renderTargetWriteMask));
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    calls.push_back(Describe("SetRasterState", state->cullMode, state->depthBias));
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    calls.push_back(Describe("SetDepthState", int(state->depthWrite), int(state->depthFunc)));
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    calls.push_back(Describe("SetStencilState", int(state->enabled), stencilRef));
}

// Recorded even when the value does not change, so a test can count redundant sets. The setters
// below work the same way.
void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    calls.push_back(Describe("SetSRGBWrite", enable));
}

void RecordingGfxDevice::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    calls.push_back(Describe("SetUserBackfaceMode", enable));
}

void RecordingGfxDevice::SetForceCullMode(int32_t cullMode)
{
    m_ForceCullMode = cullMode;
    calls.push_back(Describe("SetForceCullMode", cullMode));
}

void RecordingGfxDevice::SetWorldWinding(bool flipped)
{
    m_WorldWinding = flipped;
    calls.push_back(Describe("SetWorldWinding", flipped));
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    calls.push_back(Describe("SetViewport", rect.x, rect.y, rect.width, rect.height));
}

void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    // Setting a rectangle also turns the scissor on; there is no separate enable call.
    m_ScissorEnabled = true;
    calls.push_back(Describe("SetScissorRect", rect.x, rect.y, rect.width, rect.height));
}

void RecordingGfxDevice::DisableScissor()
{
    // The last rectangle is kept, so GetScissorRect still returns it while the scissor is off.
    m_ScissorEnabled = false;
    calls.push_back("DisableScissor");
}

void RecordingGfxDevice::SetTextures(int32_t shaderType, int32_t count, const TextureBinding* bindings)
{
    // One entry per binding, so a call with three bindings leaves three lines and a call with none
    // leaves no trace.
    for (int32_t i = 0; i < count; ++i)
        calls.push_back(Describe("SetTextures", shaderType, bindings[i].textureUnit, bindings[i].samplerUnit,
                                 bindings[i].texture.id));
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                          int32_t anisoLevel, bool hasMipMap, int32_t colorSpace, float mipBias,
                                          int32_t usageMode)
{
    calls.push_back(Describe("SetTextureParams", texture.id, dimension, filterMode, wrapMode, anisoLevel, hasMipMap,
                             colorSpace, mipBias, usageMode));
}

void RecordingGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    // Records the sheet's address, not its contents. It tells two sheets apart within a run, but
    // the text is not stable from run to run.
    calls.push_back(Describe("SetShaderPropertiesCopied", static_cast<const void*>(&sheet)));
}

void RecordingGfxDevice::SetShadersMainThread(const Shading::SubProgram* const*, const ShaderPropertySheet*,
                                              const ShaderPropertySheet*)
{
    calls.push_back("SetShadersMainThread");
}

// ---- Buffers ----
GfxBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    auto* buffer = new HostBuffer(kGfxBufferKindIndex);
    // Linked and counted on creation; DeleteBuffer undoes both and frees the memory, so buffers
    // must go back through it.
    LinkBuffer(buffer);
    ++m_LiveBufferCount;
    calls.push_back("CreateIndexBuffer");
    return buffer;
}

GfxBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    auto* buffer = new HostBuffer(kGfxBufferKindVertex);
    LinkBuffer(buffer);
    ++m_LiveBufferCount;
    calls.push_back("CreateVertexBuffer");
    return buffer;
}

void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                                      uint32_t flags)
{
    auto* host = static_cast<HostBuffer*>(buffer);
    host->usage = usage;
    host->mode = mode;
    // Earlier contents are dropped and the buffer takes exactly the new size. With null data it
    // holds zeros, ready to be filled through BeginBufferWrite.
    host->bytes.assign(size, 0);
    if (data != nullptr)
        std::memcpy(host->bytes.data(), data, size);
    host->SetSize(size);
    // The fourth value tells whether data was given, not what it was; the bytes themselves are in
    // the buffer.
    calls.push_back(Describe("UpdateBuffer", usage, mode, size, data != nullptr, flags));
}

void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    auto* host = static_cast<HostBuffer*>(buffer);
    // The range must lie inside the buffer. With 64 bytes, offset 60 and size 8 end at 68 and give
    // null. A size of zero checks the offset alone, so offset 64 is accepted.
    if (offset > host->bytes.size() || (size != 0 && offset + size > host->bytes.size()))
        return nullptr;
    host->mapped = true;
    // Points straight into the buffer's bytes, so writes take effect at once. An UpdateBuffer may
    // move the storage and leave the pointer dangling.
    return host->bytes.data() + offset;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    // Nothing to copy back; only the mapped mark is cleared, and the count of bytes written is not
    // used.
    static_cast<HostBuffer*>(buffer)->mapped = false;
    (void)bytesWritten;
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    // Null is ignored before the live count is touched, so the count stays right.
    if (buffer == nullptr)
        return;
    UnlinkBuffer(buffer);
    --m_LiveBufferCount;
    delete static_cast<HostBuffer*>(buffer);
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // A null name is stored as an empty one.
    if (buffer != nullptr)
        static_cast<HostBuffer*>(buffer)->name = name != nullptr ? name : "";
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

// Takes a snapshot of the geometry, so a later update or deletion of the buffers does not alter
// the record. The first stream alone is copied, and copied whole rather than cut to the ranges.
// The declaration is kept as a pointer and is valid only while the declaration lives.
void RecordingGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                     const ChannelAssigns&)
{
    DrawRecord record;
    record.ranges.assign(ranges, ranges + rangeCount);
    record.declaration = declaration;
    if (streamCount > 0 && streams[0].buffer != nullptr)
    {
        const auto* host = static_cast<const HostBuffer*>(streams[0].buffer);
        record.stride = streams[0].stride;
        record.vertices = host->bytes;
    }
    if (indexBuffer != nullptr)
    {
        const auto* host = static_cast<const HostBuffer*>(indexBuffer);
        record.indexed = true;
        // Indices are read as 16-bit values: 12 bytes give 6 indices, and an odd last byte is
        // dropped.
        record.indices.resize(host->bytes.size() / 2);
        std::memcpy(record.indices.data(), host->bytes.data(), record.indices.size() * 2);
    }
    ++m_Stats.draws.drawCalls;
    calls.push_back(Describe("DrawBuffers", indexBuffer != nullptr, streamCount, rangeCount));
    draws.push_back(std::move(record));
}

void RecordingGfxDevice::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    calls.push_back(Describe("DrawNullGeometry", topology, vertexCount, instanceCount));
}

void RecordingGfxDevice::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset)
{
    calls.push_back(Describe("DrawNullGeometryIndirect", topology, buffer, offset));
}

// ---- Render targets ----
void RecordingGfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    ++m_Stats.renderTargetChanges;
    calls.push_back(Describe("SetRenderTargets", setup.colorCount));
    // The complete setup is kept because the text above holds just the number of colour surfaces.
    // The surfaces inside it are pointers, not copies.
    boundSetups.push_back(setup);
    m_Bound = setup;
    m_ActiveCubeFace = setup.cubemapFace;
    // Decides what the getters below report. It is true when the first colour slot holds a surface
    // that is not a back buffer; otherwise they describe the device's own framebuffer.
    m_BoundTexture = setup.colorCount > 0 && setup.color[0] != nullptr && !setup.color[0]->isBackBuffer;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderColorSurface(int32_t index)
{
    // With a texture bound, an index outside the bound count gives null. Without one, index 0
    // alone can give the framebuffer, and only while m_ColorBound is set.
    if (m_BoundTexture)
        return index >= 0 && index < m_Bound.colorCount ? m_Bound.color[index] : nullptr;
    return index == 0 && m_ColorBound ? &m_Framebuffer : nullptr;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderDepthSurface()
{
    // Null while no texture is bound; the framebuffer's depth surface is not handed out here.
    return m_BoundTexture ? m_Bound.depth : nullptr;
}

int32_t RecordingGfxDevice::GetActiveRenderTargetCount()
{
    if (m_BoundTexture)
        return m_Bound.colorCount;
    return m_ColorBound ? 1 : 0;
}

bool RecordingGfxDevice::IsShaderActive(int32_t)
{
    return false;
}

bool RecordingGfxDevice::IsValidRenderTargetSize(int32_t width, int32_t height)
{
    // A positive limit set by a test replaces the base class's check entirely. With a limit of 64,
    // 64 by 64 passes and 65 by 1 fails.
    if (m_MaxRenderTargetSize > 0)
        return width <= m_MaxRenderTargetSize && height <= m_MaxRenderTargetSize;
    return GfxDevice::IsValidRenderTargetSize(width, height);
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    // A null surface is recorded as 0 samples.
    calls.push_back(Describe("ResolveColorSurface", source != nullptr ? source->samples : 0,
                             destination != nullptr ? destination->samples : 0));
}

// The surface must exist, since it is read and changed. The new actions are left on the surface
// itself, where a test can read them; the caller's pointer is not altered.
void RecordingGfxDevice::DiscardContents(RenderSurfaceBase*& surface)
{
    calls.push_back(Describe("DiscardContents", surface->isColor));
    surface->loadAction = 2;
    surface->storeAction = 2;
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t x, int32_t y,
                                               int32_t width, int32_t height)
{
    calls.push_back(Describe("GrabIntoRenderTexture", x, y, width, height));
}

bool RecordingGfxDevice::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    calls.push_back(Describe("CreateColorSurfacePlatform", surface->width, surface->height, colorFormat));
    // A negative format makes creation fail, which lets a test drive the caller's failure path.
    // The attempt is recorded either way, and the depth version below follows the same rule.
    return colorFormat >= 0;
}

bool RecordingGfxDevice::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    calls.push_back(Describe("CreateDepthSurfacePlatform", surface->width, surface->height, depthFormat));
    return depthFormat >= 0;
}

void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    calls.push_back(Describe("DestroyRenderSurfacePlatform", surface->width, surface->height));
}

// ---- Textures ----
void RecordingGfxDevice::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, size_t size,
                                         int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                         uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace)
{
    // The first data byte ends the record as a decimal number, enough to tell uploads apart. Data
    // beginning with byte 200 ends the text in ", 200)"; without data it ends in ", )".
    std::string first;
    if (data != nullptr && size != 0)
        first = std::to_string(static_cast<const uint8_t*>(data)[0]);
    calls.push_back(Describe("UploadTexture2D", texture.id, dimension, size, width, height, format, mipCount,
                             uploadFlags, usageMode, colorSpace, first));
}

// The contents are not examined here or in the 3D and array uploads, so their records show just
// sizes and settings.
void RecordingGfxDevice::UploadTextureCube(TextureID texture, const void*, size_t size, int32_t faceDataSize,
                                           int32_t edgeSize, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                           int32_t colorSpace)
{
    calls.push_back(Describe("UploadTextureCube", texture.id, size, faceDataSize, edgeSize, format, mipCount,
                             uploadFlags, colorSpace));
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, const void*, size_t size, int32_t width, int32_t height,
                                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    calls.push_back(Describe("UploadTexture3D", texture.id, size, width, height, depth, format, mipCount, uploadFlags));
}

void RecordingGfxDevice::UploadTexture2DArray(TextureID texture, const void*, size_t sliceSize, int32_t width,
                                              int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                              uint32_t uploadFlags, int32_t colorSpace)
{
    calls.push_back(Describe("UploadTexture2DArray", texture.id, sliceSize, width, height, depth, format, mipCount,
                             uploadFlags, colorSpace));
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    calls.push_back(Describe("DeleteTexture", texture.id));
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    calls.push_back(Describe("SetTextureName", texture.id, name));
}

// ---- Frames ----
void RecordingGfxDevice::BeginFrame()
{
    // Set before the call is recorded and cleared again by EndFrame; PresentFrame does not touch
    // it.
    m_InsideFrame = true;
    calls.push_back("BeginFrame");
}

void RecordingGfxDevice::EndFrame()
{
    m_InsideFrame = false;
    calls.push_back("EndFrame");
}

bool RecordingGfxDevice::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, void* destination)
{
    // A rectangle that leaves the framebuffer is refused whole, with the destination untouched,
    // rather than clipped.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > m_Framebuffer.width ||
        y + height > m_Framebuffer.height)
        return false;
    auto* out = static_cast<uint32_t*>(destination);
    // Rows are packed tightly in the destination, which must hold width * height * 4 bytes. In a
    // framebuffer 16 pixels wide, a capture from x 2, y 3 starts at pixel 3 * 16 + 2 = 50, and its
    // next row at 66.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(out + size_t(row) * size_t(width),
                    framebuffer.data() + size_t(y + row) * size_t(m_Framebuffer.width) + size_t(x), size_t(width) * 4);
    return true;
}

void RecordingGfxDevice::BeforePluginEvent()
{
    // Recorded before the base class runs, so whatever the base records comes after this line.
    // AfterPluginEvent keeps the same order.
    calls.push_back("BeforePluginEvent");
    GfxDevice::BeforePluginEvent();
}

void RecordingGfxDevice::AfterPluginEvent()
{
    calls.push_back("AfterPluginEvent");
    GfxDevice::AfterPluginEvent();
}

// The choice is made once, when the buffer is created. Tests that look at chunk requests and
// releases need the host version, which is used when no factory is registered.
DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    // The meshes layer's buffers when it is there, drawn through this device's
    // recorded buffers; host memory with recorded chunks otherwise.
    if (DynamicVBOFactory factory = GetDynamicVBOFactory())
        return factory(*this, 2, 0x100000, 0x10000);
    return NewWithLabel<HostDynamicVBO>(kMemGfxDevice);
}

bool RecordingGfxDevice::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void RecordingGfxDevice::SetWireframe(bool enable)
{
    // Remembered for GetWireframe but not added to the recorded calls.
    m_Wireframe = enable;
}

bool RecordingGfxDevice::GetWireframe()
{
    return m_Wireframe;
}

bool RecordingGfxDevice::GetWorldWinding()
{
    return m_WorldWinding;
}

RectInt RecordingGfxDevice::GetViewport()
{
    return m_Viewport;
}

bool RecordingGfxDevice::IsScissorEnabled()
{
    return m_ScissorEnabled;
}

RectInt RecordingGfxDevice::GetScissorRect()
{
    return m_Scissor;
}

void RecordingGfxDevice::DestroySubProgram(Shading::SubProgram*) {}

size_t RecordingGfxDevice::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(RenderSurfaceBase) + 16;
}

void RecordingGfxDevice::SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) {}

// Leaves no record and changes nothing, so a partial upload cannot be observed through the calls.
void RecordingGfxDevice::UploadTextureSubData2D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t, int32_t)
{
}

void RecordingGfxDevice::PresentFrame()
{
    calls.push_back("PresentFrame");
}

bool RecordingGfxDevice::IsValidState()
{
    return true;
}

void RecordingGfxDevice::FinishRendering() {}

bool RecordingGfxDevice::ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    // Always reports failure and leaves the image alone; pixels can be read through
    // CaptureScreenshot instead.
    return false;
}

void RecordingGfxDevice::BeforeDrawCall() {}

void RecordingGfxDevice::ReloadResources()
{
    calls.push_back("ReloadResources");
}
