/*
 * Implements a graphics device that draws nothing but keeps enough in host memory for its callers
 * to run their usual paths. Buffers hold real bytes that can be mapped and written, and state with
 * a getter, such as the viewport, scissor and wireframe flag, is stored and read back. Draws,
 * uploads, clears and presentation do nothing, while surface creation reports success and image
 * capture reports failure. The render target queries answer from the last setup, or from the back
 * buffer surfaces made in the constructor.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <cstring>

// ---- Host memory ----

class NullGfxDevice::HostBuffer : public GfxBuffer
{
public:
    using GfxBuffer::GfxBuffer;
    // UpdateBuffer sets the length and BeginBufferWrite hands out pointers into it, so such a
    // pointer holds only until the next UpdateBuffer or DeleteBuffer.
    std::vector<uint8_t> bytes;
};

// Chunks in host memory, for a device made without the meshes layer's buffers.
class NullGfxDevice::HostDynamicVBO : public DynamicVBO
{
public:
    // All chunks share the same two vectors, so a new request may move or overwrite the memory of
    // the chunk before it. One chunk has to be finished with before the next is requested.
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int32_t,
                  DynamicVBOChunkHandle* chunk) override
    {
        m_Vertices.resize(size_t(stride) * maxVertices);
        m_Indices.resize(maxIndices);
        NewChunkHandle(*this, *chunk);
        // A part with no room gets a null pointer. ImmediateModeCollector asks for 0 indices and
        // so gets none, and DynamicBatchMesh tests both pointers before it writes.
        chunk->vertices = m_Vertices.empty() ? nullptr : m_Vertices.data();
        chunk->indices = m_Indices.empty() ? nullptr : m_Indices.data();
        return true;
    }
    // The memory stays in the vectors for the next GetChunk to reuse, so there is nothing to give
    // back.
    void ReleaseChunk(DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
    void DrawChunk(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                   const ChunkDrawRange* = nullptr, uint32_t = 0) override
    {
    }
    // Chunks are written into host memory: no pool storage to map, draw or unmap.
    void* MapVertexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* MapIndexStorage(uint32_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkRanges(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                         DrawBuffersRange*, uint32_t, uint32_t) override
    {
    }
    void UnmapChunkStorage(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

// The layout is not looked at, as nothing is drawn from the declaration. It comes from plain new,
// which the delete in DeleteVertexDeclaration has to match.
VertexDeclaration* NullGfxDevice::DeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout&)
{
    return new VertexDeclaration();
}

void NullGfxDevice::DeclarationCache::DeleteVertexDeclaration(VertexDeclaration* declaration)
{
    delete declaration;
}

// ---- Life cycle ----

NullGfxDevice::NullGfxDevice(int32_t backBufferWidth, int32_t backBufferHeight)
{
    RenderSurfaceBase color;
    RenderSurfaceBase depth;
    color.isColor = 1;
    for (RenderSurfaceBase* surface : {&color, &depth})
    {
        surface->width = backBufferWidth;
        surface->height = backBufferHeight;
        // SetRenderTargets reads this mark to tell the back buffer from a texture target.
        surface->isBackBuffer = 1;
    }
    SetBackBufferColorDepthSurface(&color, &depth);
    m_Viewport = RectInt{0, 0, backBufferWidth, backBufferHeight};
}

NullGfxDevice::~NullGfxDevice()
{
    // This has to run while the object is still a NullGfxDevice: virtual calls made from a base
    // class destructor no longer reach the overrides here, and the members of this class are gone
    // by then.
    ReleaseBaseResources();
}

// ---- State ----

const DeviceBlendState* NullGfxDevice::CreateBlendState(const DeviceBlendState& state)
{
    // Each of the four kinds of state has its own container, and the matching Set calls ignore the
    // object they are given.
    return Intern(m_BlendStates, state);
}

const DeviceDepthState* NullGfxDevice::CreateDepthState(const DeviceDepthState& state)
{
    return Intern(m_DepthStates, state);
}

const DeviceStencilState* NullGfxDevice::CreateStencilState(const DeviceStencilState& state)
{
    return Intern(m_StencilStates, state);
}

const DeviceRasterState* NullGfxDevice::CreateRasterState(const DeviceRasterState& state)
{
    return Intern(m_RasterStates, state);
}

bool NullGfxDevice::IsShaderActive(int32_t)
{
    return false;
}

void NullGfxDevice::SetScissorRect(const RectInt& rect)
{
    // Setting a rectangle also turns the scissor on. DisableScissor clears only the flag, so
    // GetScissorRect still answers the last rectangle.
    m_Scissor = rect;
    m_ScissorEnabled = true;
}

// ---- Buffers ----

GfxBuffer* NullGfxDevice::CreateIndexBuffer()
{
    // Both create methods make a HostBuffer, which is what allows the static_cast in UpdateBuffer,
    // BeginBufferWrite and DeleteBuffer. A buffer from another device must not be passed to them.
    auto* buffer = new HostBuffer(kGfxBufferKindIndex);
    LinkBuffer(buffer);
    return buffer;
}

GfxBuffer* NullGfxDevice::CreateVertexBuffer()
{
    auto* buffer = new HostBuffer(kGfxBufferKindVertex);
    LinkBuffer(buffer);
    return buffer;
}

void NullGfxDevice::UpdateBuffer(GfxBuffer* buffer, int32_t, int32_t, size_t size, const void* data, uint32_t)
{
    auto* host = static_cast<HostBuffer*>(buffer);
    // The old contents are replaced, not merged, and the buffer takes the new size. Null data
    // leaves zeros, which is how ImmediateModeCollector reserves its vertex buffer before mapping
    // it.
    host->bytes.assign(size, 0);
    if (data != nullptr && size != 0)
        std::memcpy(host->bytes.data(), data, size);
    host->SetSize(size);
}

void* NullGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    auto* host = static_cast<HostBuffer*>(buffer);
    // A size of 0 skips the check of the end, so a caller can map from the offset on without
    // naming a length, as ImmediateModeCollector does. With 100 bytes, offset 90 and size 20 would
    // end at 110 and give null.
    if (offset > host->bytes.size() || (size != 0 && offset + size > host->bytes.size()))
        return nullptr;
    return host->bytes.data() + offset;
}

void NullGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The buffer is unlinked while it still exists. The cast in the delete makes sure that the
    // HostBuffer destructor runs and frees the bytes.
    UnlinkBuffer(buffer);
    delete static_cast<HostBuffer*>(buffer);
}

VertexDeclaration* NullGfxDevice::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

// ---- Render targets ----

void NullGfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    m_Bound = setup;
    m_ActiveCubeFace = setup.cubemapFace;
    // The first colour surface alone decides whether a texture counts as bound, and the three
    // queries below follow this flag.
    m_BoundTexture = setup.colorCount > 0 && setup.color[0] != nullptr && !setup.color[0]->isBackBuffer;
}

RenderSurfaceBase* NullGfxDevice::GetActiveRenderColorSurface(int32_t index)
{
    if (m_BoundTexture)
        return index >= 0 && index < m_Bound.colorCount ? m_Bound.color[index] : nullptr;
    // The back buffer has a single colour surface, so any index but 0 gives null. This agrees with
    // the count of 1 from GetActiveRenderTargetCount.
    return index == 0 ? GetBackBufferColorSurface() : nullptr;
}

RenderSurfaceBase* NullGfxDevice::GetActiveRenderDepthSurface()
{
    return m_BoundTexture ? m_Bound.depth : GetBackBufferDepthSurface();
}

int32_t NullGfxDevice::GetActiveRenderTargetCount()
{
    return m_BoundTexture ? m_Bound.colorCount : 1;
}

DynamicVBO* NullGfxDevice::CreateDynamicVBO()
{
    // The meshes layer's buffers when it is there (held in this device's host
    // buffers); chunks of host memory otherwise.
    if (DynamicVBOFactory factory = GetDynamicVBOFactory())
        return factory(*this, 2, 0x100000, 0x10000);
    // HostDynamicVBO needs no device buffers, so dynamic geometry can still be written when no
    // factory is installed.
    return NewWithLabel<HostDynamicVBO>(kMemGfxDevice);
}

void NullGfxDevice::Clear(uint32_t, const float[4], float, int32_t) {}

void NullGfxDevice::SetBlendState(const DeviceBlendState*) {}

void NullGfxDevice::SetRasterState(const DeviceRasterState*) {}

void NullGfxDevice::SetDepthState(const DeviceDepthState*) {}

void NullGfxDevice::SetStencilState(const DeviceStencilState*, int32_t) {}

void NullGfxDevice::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
}

bool NullGfxDevice::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void NullGfxDevice::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
}

void NullGfxDevice::SetForceCullMode(int32_t cullMode)
{
    m_ForceCullMode = cullMode;
}

void NullGfxDevice::SetWireframe(bool enable)
{
    m_Wireframe = enable;
}

bool NullGfxDevice::GetWireframe()
{
    return m_Wireframe;
}

void NullGfxDevice::SetWorldWinding(bool flipped)
{
    m_WorldWinding = flipped;
}

bool NullGfxDevice::GetWorldWinding()
{
    return m_WorldWinding;
}

void NullGfxDevice::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
}

RectInt NullGfxDevice::GetViewport()
{
    return m_Viewport;
}

void NullGfxDevice::DisableScissor()
{
    m_ScissorEnabled = false;
}

bool NullGfxDevice::IsScissorEnabled()
{
    return m_ScissorEnabled;
}

RectInt NullGfxDevice::GetScissorRect()
{
    return m_Scissor;
}

void NullGfxDevice::SetTextures(int32_t, int32_t, const TextureBinding*) {}

void NullGfxDevice::SetTextureParams(TextureID, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, int32_t) {}

void NullGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet&) {}

void NullGfxDevice::DestroySubProgram(Shading::SubProgram*) {}

void NullGfxDevice::ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}

void NullGfxDevice::DiscardContents(RenderSurfaceBase*&) {}

size_t NullGfxDevice::RenderSurfaceStructMemorySize(bool)
{
    // Surfaces carry no fields of this device's own, so the base struct is the full size.
    return sizeof(RenderSurfaceBase);
}

bool NullGfxDevice::CreateColorSurfacePlatform(RenderSurfaceBase*, int32_t)
{
    // Success is reported although no storage is made, so that callers go on as with a real
    // surface.
    return true;
}

bool NullGfxDevice::CreateDepthSurfacePlatform(RenderSurfaceBase*, int32_t)
{
    return true;
}

void NullGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase*) {}

void NullGfxDevice::SetRenderSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) {}

void NullGfxDevice::UploadTexture2D(TextureID, int32_t, const void*, size_t, int32_t, int32_t, int32_t, int32_t,
                                    uint32_t, int32_t, int32_t)
{
}

void NullGfxDevice::UploadTextureSubData2D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                           int32_t, int32_t)
{
}

void NullGfxDevice::UploadTextureCube(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                      int32_t)
{
}

void NullGfxDevice::UploadTexture3D(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                    uint32_t)
{
}

void NullGfxDevice::DeleteTexture(TextureID) {}

void NullGfxDevice::BeginFrame()
{
    m_InsideFrame = true;
}

void NullGfxDevice::EndFrame()
{
    m_InsideFrame = false;
}

void NullGfxDevice::PresentFrame() {}

bool NullGfxDevice::IsValidState()
{
    return true;
}

void NullGfxDevice::FinishRendering() {}

bool NullGfxDevice::CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, void*)
{
    // There are no pixels to read, so the destination is left untouched and the caller has to
    // handle the failure.
    return false;
}

bool NullGfxDevice::ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

void NullGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) {}

void NullGfxDevice::BeforeDrawCall() {}

void NullGfxDevice::ReloadResources() {}

// Writes went straight into the buffer's bytes through the pointer from BeginBufferWrite, so there
// is nothing to copy or unmap.
void NullGfxDevice::EndBufferWrite(GfxBuffer*, size_t) {}
