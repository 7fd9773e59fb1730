// What an inspected frame does with pixels, as the OpenGL ES device sees it: the
// target of each pass, the buffers each clear touches, and the pixels each draw
// covers, from its triangles read back out of the GL buffers. Runs only for the
// one frame FramePixels asks for; the reads stall the pipeline, which is why.

#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DrawBuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Math/FloatToHalf.h"

#include <cstring>

namespace framepixels_gles
{
const char* TargetText(const RenderSurfaceBase* surface)
{
    return surface && surface->isBackBuffer ? "the screen" : "a render texture";
}

// A GL buffer's bytes mapped for reading while it lives. The copy-read binding
// carries the mapping: no vertex array or draw depends on it.
class ReadMapping
{
public:
    ReadMapping(GLApiTable& gl, const DataBufferGLES* buffer) : m_GL(gl)
    {
        if (!buffer || !buffer->IsAllocated() || buffer->GetSize() == 0 || !gl.Caps().hasMapBufferRange)
            return;
        m_Name = buffer->GetName();
        m_Size = buffer->GetSize();
        m_Bytes =
            static_cast<const uint8_t*>(gl.MapBufferRange(m_Name, kBufferTargetCopyRead, 0, m_Size, GL_MAP_READ_BIT));
    }
    ~ReadMapping()
    {
        if (m_Bytes)
            m_GL.UnmapBuffer(m_Name, kBufferTargetCopyRead);
    }
    ReadMapping(const ReadMapping&) = delete;
    ReadMapping& operator=(const ReadMapping&) = delete;

    const uint8_t* Bytes() const { return m_Bytes; }
    bool Holds(size_t offset, size_t length) const { return m_Bytes && offset + length <= m_Size; }

private:
    GLApiTable& m_GL;
    uint32_t m_Name = 0;
    size_t m_Size = 0;
    const uint8_t* m_Bytes = nullptr;
};

// The position of one vertex as a point (w 1 when the channel has no w).
Vector4f ReadPosition(const uint8_t* at, const VertexChannelInfo& channel)
{
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < channel.dimension && i < 4; ++i)
    {
        if (channel.format == kChannelFormatFloat)
            std::memcpy(&values[i], at + i * 4, 4);
        else
        {
            uint16_t half = 0;
            std::memcpy(&half, at + i * 2, 2);
            values[i] = HalfToFloat(half);
        }
    }
    return Vector4f{values[0], values[1], values[2], values[3]};
}

bool ReadsBuiltinMatrix(const GpuProgramParameters& parameters)
{
    for (int32_t slot = 0; slot < kBuiltinMatrixSlotCount; ++slot)
        if (parameters.GetBuiltinMatrix(slot).location >= 0)
            return true;
    return false;
}

// The matrix that places the vertices of a program reading none of the device's:
// its one 4 x 4 matrix of the default block, as bound for the draw (a clipping
// mask's, set by its material). False when it has none or several, or keeps it
// where a read cannot reach (a uniform block, an array of columns).
bool ReadProgramMatrix(GLApiTable& gl, uint32_t program, const GpuProgramParameters& parameters, Matrix4x4f& matrix)
{
    const GpuValueParameter* found = nullptr;
    for (const GpuValueParameter& value : parameters.GetValues().values)
    {
        if (!(value.flags & kGpuParamMatrix))
            continue;
        if (found)
            return false;
        found = &value;
    }
    for (const GpuConstantBuffer& buffer : parameters.GetConstantBuffers())
        if (buffer.values.matrixCount > 0)
            return false;
    if (!found || program == 0 || found->columnCount != 4 || found->rowCount != 4 || found->arraySize != 0 ||
        (found->flags & kGpuParamColumnArray) || found->index < 0)
        return false;
    gl.glGetUniformfv(program, found->index, matrix.m_Data);
    return true;
}

// The triangles of a topology as index triples into its list of vertices.
template <class Visit> bool ForEachTriangle(int32_t topology, uint32_t count, Visit visit)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        for (uint32_t i = 0; i + 2 < count; i += 3)
            visit(i, i + 1, i + 2);
        return true;
    case kPrimitiveTriangleStrip:
        for (uint32_t i = 0; i + 2 < count; ++i)
            visit(i, i + 1, i + 2);
        return true;
    case kPrimitiveQuads:
        for (uint32_t i = 0; i + 3 < count; i += 4)
        {
            visit(i, i + 1, i + 2);
            visit(i, i + 2, i + 3);
        }
        return true;
    default:
        return false; // lines and points: their pixels are not counted
    }
}
} // namespace framepixels_gles

void GfxDeviceGLES::BeginInspectedFrame()
{
    if (!FramePixels::FrameBegins())
        return;
    // A pending target begins the first pass when it is bound.
    if (!Tracker().IsPending())
        BeginInspectedPass();
}

void GfxDeviceGLES::BeginInspectedPass()
{
    const RenderTargetSetup& requested = Tracker().Requested();
    const RenderSurfaceBase* first = requested.color[0] ? requested.color[0] : requested.depth;
    // The bound framebuffer tells what the target really holds: the screen's
    // depth and samples are the shell's choice, not the engine's record's.
    int32_t depthType = GL_NONE;
    if (m_GL->glGetFramebufferAttachmentParameteriv)
        m_GL->glGetFramebufferAttachmentParameteriv(m_GL->Translation().FramebufferTarget(0), GL_DEPTH_ATTACHMENT,
                                                    GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    m_InspectedPassHasDepth = depthType != GL_NONE;
    const int32_t samples = m_GL->GetInteger(GL_SAMPLES);
    FramePixels::BeginPass(framepixels_gles::TargetText(first), first ? first->width : 0, first ? first->height : 0,
                           samples);
}

void GfxDeviceGLES::RecordInspectedClear(uint32_t glBits)
{
    const RenderTargetSetup& requested = Tracker().Requested();
    const RenderSurfaceBase* first = requested.color[0] ? requested.color[0] : requested.depth;
    RectInt area{0, 0, first ? first->width : 0, first ? first->height : 0};
    if (m_State->scissorEnabled)
        area = IntersectRects(area, m_Scissor);
    const uint64_t pixels = uint64_t(area.width) * uint64_t(area.height);
    const bool depth = (glBits & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0 && m_InspectedPassHasDepth;
    FramePixels::Cleared((glBits & GL_COLOR_BUFFER_BIT) ? pixels : 0, depth ? pixels : 0);
}

bool GfxDeviceGLES::InspectedDrawBlends() const
{
    if (!m_State->currentBlend || m_BlendSuspended)
        return false;
    const DeviceBlendState& blend = DeviceStateGLES::BlendRecord(m_State->currentBlend).source;
    // Source one, destination zero writes the fragment as it is.
    return blend.srcBlend != 1 || blend.dstBlend != 0 || blend.srcBlendAlpha != 1 || blend.dstBlendAlpha != 0;
}

void GfxDeviceGLES::RecordInspectedDraw(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                        const DrawBuffersRange& range, const VertexChannelsLayout& layout)
{
    using namespace framepixels_gles;
    // The count places the vertices as the program does: with the device's
    // matrices, or, in a program reading none of them, with its own one matrix
    // (a clipping mask drawn through its material's). A program with several of
    // its own combines them its own way: what it covers is not known here.
    Matrix4x4f objectToClip;
    if (!m_CurrentParameters)
    {
        FramePixels::DrewUncounted();
        return;
    }
    if (ReadsBuiltinMatrix(*m_CurrentParameters))
        MultiplyMatrices4x4(GetDeviceProjectionMatrix(), GetWorldViewMatrix(), objectToClip);
    else if (!m_CurrentProgram ||
             !ReadProgramMatrix(*m_GL, m_CurrentProgram->GetProgramName(), *m_CurrentParameters, objectToClip))
    {
        FramePixels::DrewUncounted();
        return;
    }
    const VertexChannelInfo& position = layout.channels[kShaderChannelVertex];
    const bool readable = position.dimension >= 2 && position.stream < streamCount &&
                          (position.format == kChannelFormatFloat || position.format == kChannelFormatFloat16);
    const ReadMapping vertices(*m_GL, readable ? m_BufferStorage(streams[position.stream].buffer) : nullptr);
    const ReadMapping indices(*m_GL, indexBuffer ? m_BufferStorage(indexBuffer) : nullptr);
    const uint32_t stride = readable ? streams[position.stream].stride : 0;
    const uint32_t count = indexBuffer ? range.indexCount : range.vertexCount;
    const size_t positionSize = size_t(position.dimension) * (position.format == kChannelFormatFloat ? 4 : 2);
    if (!vertices.Bytes() || (indexBuffer && !indices.Holds(range.firstIndexByte, size_t(count) * 2)))
    {
        FramePixels::DrewUncounted();
        return;
    }

    const RenderTargetSetup& requested = Tracker().Requested();
    const RenderSurfaceBase* first = requested.color[0] ? requested.color[0] : requested.depth;
    RectInt clip{0, 0, first ? first->width : 0, first ? first->height : 0};
    if (m_State->scissorEnabled)
        clip = IntersectRects(clip, m_Scissor);
    TriangleCoverage coverage(objectToClip, m_Viewport, clip);

    bool inside = true;
    auto vertex = [&](uint32_t at) -> Vector4f
    {
        uint32_t index = range.firstVertex + at;
        if (indexBuffer)
        {
            uint16_t value = 0;
            std::memcpy(&value, indices.Bytes() + range.firstIndexByte + size_t(at) * 2, 2);
            index = uint32_t(value) + range.baseVertex;
        }
        const size_t offset = size_t(index) * stride + position.offset;
        if (!vertices.Holds(offset, positionSize))
        {
            inside = false;
            return Vector4f{};
        }
        return ReadPosition(vertices.Bytes() + offset, position);
    };
    const bool triangles =
        ForEachTriangle(range.topology, count,
                        [&](uint32_t a, uint32_t b, uint32_t c) { coverage.Add(vertex(a), vertex(b), vertex(c)); });
    if (!triangles || !inside)
    {
        FramePixels::DrewUncounted();
        return;
    }
    FramePixels::Drew(coverage.Pixels() * std::max(range.instanceCount, 1u), InspectedDrawBlends());
}
