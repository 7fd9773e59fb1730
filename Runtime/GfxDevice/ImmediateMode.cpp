/*
 * Geometry reaches the device here in two ways: vertices collected one at a time between Begin and
 * End, and small meshes transformed on the CPU into a shared batch. In the first, Vertex stamps
 * the current attributes into a mapped block, which DrawBlock draws when it fills or when End
 * comes; a null write pointer means no block is open. In the second, BeginDynamicBatching takes a
 * chunk from the DynamicVBO, DynamicBatchMesh appends to it and EndDynamicBatching draws it, all
 * working on m_Batching.
 */
#include "Runtime/GfxDevice/ImmediateMode.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

// ---- Immediate mode ----
ImmediateModeCollector::ImmediateModeCollector(GfxDevice& device) : m_Device(device)
{
    // One stream of 88-byte vertices: position, normal, colour, four texture
    // coordinate sets. Programs number their vertex inputs differently from the
    // channels (0 position, 1 colour, 2 normal, 4-7 texture coordinates 0-3), so
    // each channel goes to the input that means the same.
    const uint8_t offsets[kShaderChannelCount] = {0, 12, 24, 40, 52, 64, 76, 0};
    // Offsets and component counts have to match ImmediateVertex, since Append copies that struct
    // as raw bytes. The last texture set starts at 76 and takes 3 floats, ending at 88, which is
    // kVertexSize. A count of 0 marks a channel the stream does not carry, and it gets no binding.
    const uint8_t dimensions[kShaderChannelCount] = {3, 3, 4, 3, 3, 3, 3, 0};
    const int32_t inputs[kShaderChannelCount] = {0, 2, 1, 4, 5, 6, 7, -1};
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        m_Layout.channels[channel] = VertexChannelInfo{0, offsets[channel], kChannelFormatFloat, dimensions[channel]};
        if (dimensions[channel] != 0)
            BindChannel(m_DefaultChannels, channel, inputs[channel]);
    }
    // Without a factory m_Format stays null, and DrawBlock asks the device for a declaration of
    // m_Layout instead.
    if (DeviceVertexFormatFactory makeFormat = GetDeviceVertexFormatFactory())
        m_Format = makeFormat(m_Layout, m_Device);
    ResetCurrentVertex();
}

// The format and both buffers belong to the collector, but the device is held by reference and has
// to outlive it.
ImmediateModeCollector::~ImmediateModeCollector()
{
    DeleteWithLabel(m_Format, kMemGfxDevice);
    if (m_VertexBuffer != nullptr)
        m_Device.DeleteBuffer(m_VertexBuffer);
    if (m_QuadIndexBuffer != nullptr)
        m_Device.DeleteBuffer(m_QuadIndexBuffer);
}

void ImmediateModeCollector::ResetCurrentVertex()
{
    // The clear covers the whole vertex, colour included, so the white has to be written after it.
    std::memset(&m_Current, 0, sizeof(m_Current));
    for (float& component : m_Current.color)
        component = 1.0f;
}

void ImmediateModeCollector::Begin(int32_t mode, const ChannelAssigns* channels)
{
    // A Begin while a block is open is ignored: the first mode and channels stay in force and the
    // vertices collected so far are kept.
    if (IsOpen())
        return;
    if (!m_UseDynamicVBO && m_VertexBuffer == nullptr)
    {
        // The buffer is made on the first Begin that needs it and then kept. Null data only
        // reserves room for a full block, 88 * 768 = 67584 bytes, which later blocks map and fill.
        m_VertexBuffer = m_Device.CreateVertexBuffer();
        if (m_VertexBuffer != nullptr)
            m_Device.UpdateBuffer(m_VertexBuffer, 1, 1, kVertexSize * kMaxVertices, nullptr, 0);
    }
    m_Channels = channels != nullptr ? *channels : m_DefaultChannels;
    // The mode has to be set before OpenBlock, which passes it on to GetChunk.
    m_Mode = mode;
    if (!OpenBlock())
        return;
    // Normals, colours and texture coordinates given before Begin are dropped here. Blocks
    // reopened by Vertex skip this reset, so a long shape keeps its current attributes from one
    // block to the next.
    ResetCurrentVertex();
}

bool ImmediateModeCollector::OpenBlock()
{
    m_Count = 0;
    if (m_UseDynamicVBO)
    {
        if (!m_Device.GetDynamicVBO().GetChunk(kVertexSize, kMaxVertices, 0, m_Mode, &m_Chunk))
            return false;
        m_Write = static_cast<uint8_t*>(m_Chunk.vertices);
    }
    else
    {
        if (m_VertexBuffer == nullptr)
            return false;
        m_Write = static_cast<uint8_t*>(m_Device.BeginBufferWrite(m_VertexBuffer, 0, 0));
    }
    // A failed map leaves m_Write null. IsOpen is then false, and the Vertex and End calls that
    // follow do nothing until a later Begin succeeds.
    return m_Write != nullptr;
}

// The value stays current and goes into later vertices until it is changed or reset; nothing
// reaches the block before Vertex is called.
void ImmediateModeCollector::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeCollector::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeCollector::TexCoord(int32_t set, float x, float y, float z)
{
    if (set < 0 || set >= kTexCoordSets)
        return;
    m_Current.texCoords[set][0] = x;
    m_Current.texCoords[set][1] = y;
    m_Current.texCoords[set][2] = z;
}

void ImmediateModeCollector::Append(const ImmediateVertex& vertex)
{
    // There is no bounds check here. It relies on Vertex drawing a block as soon as it holds
    // kMaxVertices, so that m_Count is below that limit on entry.
    std::memcpy(m_Write + size_t(m_Count) * kVertexSize, &vertex, kVertexSize);
    ++m_Count;
}

void ImmediateModeCollector::Vertex(float x, float y, float z)
{
    if (!IsOpen())
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    Append(m_Current);

    // A strip goes on in the next block from its last two vertices.
    if (m_Mode == kPrimitiveTriangleStrip && m_Count == kMaxVertices - 1)
        m_Saved = m_Current;
    // 768 divides by 2, 3 and 4, so a full block holds whole lines, triangles or quads (384, 256
    // or 192), and none of these is split between two blocks.
    if (m_Count < kMaxVertices)
        return;
    DrawBlock();
    if (!OpenBlock())
        return;
    // The next triangle of a strip needs the two vertices before it, so they are written again. A
    // full block draws 768 - 2 = 766 triangles, an even number, so the restarted strip goes on
    // with the right winding.
    if (m_Mode == kPrimitiveTriangleStrip)
    {
        Append(m_Saved);
        Append(m_Current);
    }
}

void ImmediateModeCollector::End()
{
    if (!IsOpen())
        return;
    DrawBlock();
}

uint32_t GetPrimitiveCount(int32_t topology, uint32_t count)
{
    // Integer division drops an incomplete primitive at the end: 7 vertices as triangles give 2.
    // The strip cases test the count first, because the unsigned subtraction would wrap to a huge
    // number when there are too few vertices. Quads are counted as quads, not as pairs of
    // triangles. An unknown topology gives 0, which makes DrawBlock skip the draw.
    switch (topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return count >= 2 ? count - 2 : 0;
    case kPrimitiveQuads:
        return count / 4;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count >= 1 ? count - 1 : 0;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}

GfxBuffer* ImmediateModeCollector::GetQuadIndexBuffer()
{
    if (m_QuadIndexBuffer != nullptr)
        return m_QuadIndexBuffer;
    m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
    if (m_QuadIndexBuffer == nullptr)
        return nullptr;
    std::array<uint16_t, kQuadIndexCount> indices;
    for (uint32_t quad = 0; quad < kMaxVertices / 4; ++quad)
    {
        // Quad 1 covers vertices 4 to 7 and gets the indices 5, 6, 4 and 6, 7, 4: two triangles
        // with the quad's own winding that share the diagonal from 4 to 6. All 192 quads of a full
        // block are laid out, 1152 indices, so the same buffer also serves shorter blocks.
        const uint16_t first = uint16_t(quad * 4);
        const uint16_t pattern[6] = {uint16_t(first + 1), uint16_t(first + 2), first,
                                     uint16_t(first + 2), uint16_t(first + 3), first};
        std::memcpy(&indices[quad * 6], pattern, sizeof(pattern));
    }
    m_Device.UpdateBuffer(m_QuadIndexBuffer, 0, 0, sizeof(indices), indices.data(), 0);
    return m_QuadIndexBuffer;
}

// Ends the open block, drawn or not, and leaves the collector closed; Vertex has to call OpenBlock
// again to go on.
void ImmediateModeCollector::DrawBlock()
{
    const uint32_t count = m_Count;
    // Only the layout's own channels: the one stream has no room for defaults.
    VertexDeclaration* declaration =
        m_Format != nullptr ? m_Format->GetVertexDeclaration(m_Channels.sourceMask & m_DefaultChannels.sourceMask)
                            : m_Device.GetVertexDeclaration(m_Layout);
    // The block can be empty or too short, for example when the last Vertex call filled one block
    // and opened another just before End. Its memory is still given back below, and only the draw
    // is left out.
    const bool drawable = GetPrimitiveCount(m_Mode, count) > 0;
    if (m_UseDynamicVBO)
    {
        // The chunk was requested at full size, so the release reports how many vertices are
        // really in use. It comes before the draw.
        m_Device.GetDynamicVBO().ReleaseChunk(m_Chunk, drawable ? count : 0, 0);
        if (drawable)
            m_Device.GetDynamicVBO().DrawChunk(m_Chunk, m_Channels, m_Channels.sourceMask, declaration);
        m_Chunk = DynamicVBOChunkHandle{};
    }
    else
    {
        m_Device.EndBufferWrite(m_VertexBuffer, size_t(kVertexSize) * count);
        if (drawable)
        {
            const VertexStreamSource stream{m_VertexBuffer, kVertexSize};
            DrawBuffersRange range;
            range.vertexCount = count;
            if (m_Mode == kPrimitiveQuads)
            {
                range.topology = kPrimitiveTriangles;
                // Whole quads only: 10 vertices give 10 / 4 * 6 = 12 indices, and the last two
                // vertices stay unused.
                range.indexCount = count / 4 * 6;
                m_Device.DrawBuffers(GetQuadIndexBuffer(), &stream, 1, &range, 1, declaration, m_Channels);
            }
            else
            {
                range.topology = m_Mode;
                m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, m_Channels);
            }
        }
    }
    m_Write = nullptr;
    m_Count = 0;
}

// ---- Shapes ----
namespace
{
struct ShapeVertex
{
    float x, y, z;
};

// The unit dodecahedron's 12 faces of 5 vertices each, in winding order, built
// once: vertices are the 20 points (±1, ±1, ±1), (0, ±1/φ, ±φ), (±1/φ, ±φ, 0),
// (±φ, 0, ±1/φ); each face is centred on an icosahedron vertex direction.
struct DodecahedronFaces
{
    ShapeVertex faces[12][5];

    DodecahedronFaces()
    {
        const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
        const float inv = 1.0f / phi;
        ShapeVertex points[20];
        int n = 0;
        for (int i = 0; i < 8; ++i)
            points[n++] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
        for (int i = 0; i < 4; ++i)
        {
            const float a = i & 1 ? inv : -inv;
            const float b = i & 2 ? phi : -phi;
            points[n++] = {0.0f, a, b};
            points[n++] = {a, b, 0.0f};
            points[n++] = {b, 0.0f, a};
        }
        int face = 0;
        for (int i = 0; i < 4; ++i)
        {
            const float a = i & 1 ? 1.0f : -1.0f;
            const float b = i & 2 ? phi : -phi;
            const ShapeVertex normals[3] = {{0.0f, a, b}, {a, b, 0.0f}, {b, 0.0f, a}};
            for (const ShapeVertex& normal : normals)
                BuildFace(points, normal, faces[face++]);
        }
    }

    static void BuildFace(const ShapeVertex* points, const ShapeVertex& normal, ShapeVertex* out)
    {
        // The five points nearest the face direction, ordered counter-clockwise
        // around it.
        float best[20];
        for (int i = 0; i < 20; ++i)
            best[i] = points[i].x * normal.x + points[i].y * normal.y + points[i].z * normal.z;
        int chosen[5];
        bool taken[20] = {};
        for (int k = 0; k < 5; ++k)
        {
            int pick = -1;
            for (int i = 0; i < 20; ++i)
                if (!taken[i] && (pick < 0 || best[i] > best[pick]))
                    pick = i;
            taken[pick] = true;
            chosen[k] = pick;
        }
        ShapeVertex centre{0, 0, 0};
        for (int index : chosen)
        {
            centre.x += points[index].x / 5;
            centre.y += points[index].y / 5;
            centre.z += points[index].z / 5;
        }
        const ShapeVertex u{points[chosen[0]].x - centre.x, points[chosen[0]].y - centre.y,
                            points[chosen[0]].z - centre.z};
        const ShapeVertex v{normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z,
                            normal.x * u.y - normal.y * u.x};
        float angles[5];
        for (int k = 0; k < 5; ++k)
        {
            const ShapeVertex d{points[chosen[k]].x - centre.x, points[chosen[k]].y - centre.y,
                                points[chosen[k]].z - centre.z};
            angles[k] = std::atan2(d.x * v.x + d.y * v.y + d.z * v.z, d.x * u.x + d.y * u.y + d.z * u.z);
        }
        for (int k = 0; k < 5; ++k)
        {
            int rank = 0;
            for (int j = 0; j < 5; ++j)
                if (angles[j] < angles[k])
                    ++rank;
            out[rank] = points[chosen[k]];
        }
    }
};
} // namespace

void ImmediateModeCollector::DrawShape(int32_t shape, float x, float y, float z, float size)
{
    // An unknown shape is turned away before Begin, so no block is left open.
    if (shape != 0 && shape != 1)
    {
        LogMessage("Unknown ImmediateShape", 0, __FILE__, __LINE__, kLogModeFatalError);
        return;
    }
    if (shape == 0)
    {
        Begin(kPrimitiveQuads, nullptr);
        Normal(0.0f, 0.0f, 0.0f);
        // Each face: its axis, its sign, and four corners around it.
        for (int axis = 0; axis < 3; ++axis)
            for (int sign = -1; sign <= 1; sign += 2)
            {
                static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const auto& corner : kCorners)
                {
                    float p[3];
                    p[axis] = float(sign);
                    // Multiplying one coordinate by the sign reverses the corner order on the
                    // negative faces, which keeps all six counter-clockwise seen from outside in
                    // right-handed axes. For axis 0 and sign 1 the corners run (1,-1,-1),
                    // (1,1,-1), (1,1,1), (1,-1,1). As they lie at ±1, size is half the edge
                    // length.
                    p[(axis + 1) % 3] = corner[0] * float(sign);
                    p[(axis + 2) % 3] = corner[1];
                    Vertex(x + p[0] * size, y + p[1] * size, z + p[2] * size);
                }
            }
        End();
        return;
    }

    static const DodecahedronFaces kDodecahedron;
    // Unit vertices lie at √3 from the centre; the inscribed sphere gets radius size.
    const float scale = size * 1.2584079504f / std::sqrt(3.0f);
    Begin(kPrimitiveTriangles, nullptr);
    Normal(0.0f, 0.0f, 0.0f);
    for (const auto& face : kDodecahedron.faces)
        for (int triangle = 0; triangle < 3; ++triangle)
        {
            // A fan around corner 0 cuts the five corners into (0,1,2), (0,2,3) and (0,3,4).
            // Twelve faces make 12 * 3 * 3 = 108 vertices.
            const ShapeVertex* corners[3] = {&face[0], &face[triangle + 1], &face[triangle + 2]};
            for (const ShapeVertex* corner : corners)
                Vertex(x + corner->x * scale, y + corner->y * scale, z + corner->z * scale);
        }
    End();
}

// ---- Dynamic batching helpers ----
bool CanDynamicBatch(const VertexBufferData* vertices, uint32_t channelMask, uint32_t vertexCount)
{
    if (vertexCount > kDynamicBatchingMaxVertices || vertices == nullptr || vertices->data == nullptr)
        return false;
    // With 3 channels in the mask, 300 vertices just fit, at 900; with 4 channels the limit falls
    // to 225. The vertex test above keeps this product small, so it cannot overflow.
    return vertexCount * uint32_t(std::popcount(channelMask)) <= kDynamicBatchingMaxAttributes;
}

uint32_t CopyIndicesWithBase(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t base,
                             bool stripJoin, bool destinationHasIndices)
{
    uint16_t* out = destination;
    if (count == 0)
        return 0;
    // Joining reads the index in front of destination, so destination has to point directly behind
    // indices already written.
    if (stripJoin && destinationHasIndices)
    {
        // Repeat the last index and the first new one: two degenerate triangles.
        out[0] = out[-1];
        // With a last index of 7, the strip 0, 1, 2 and base 8 are written as 7, 8, 8, 9, 10, 10:
        // two joining indices, the strip's own three and one repeat for its odd count, so the
        // answer is 6.
        out[1] = uint16_t(source[0] + base);
        out += 2;
    }
    uint32_t i = 0;
    // Pairs as one 32-bit word with the base in both halves.
    const uint32_t doubleBase = (base & 0xFFFF) | ((base & 0xFFFF) << 16);
    for (; i + 1 < count; i += 2)
    {
        uint32_t pair;
        std::memcpy(&pair, source + i, 4);
        pair += doubleBase;
        std::memcpy(out + i, &pair, 4);
    }
    for (; i < count; ++i)
        out[i] = uint16_t(source[i] + base);
    out += count;
    // An odd strip keeps its winding when the next one joins.
    if (stripJoin && (count & 1) != 0)
    {
        // With the repeat a strip adds an even number of indices (a first strip of 3 takes 4
        // places), and the two joining indices keep the start of the next one even as well.
        out[0] = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

// The size is that of one component, so the caller multiplies it by the dimension. An unknown
// format counts as 0 bytes.
uint32_t GetVertexChannelFormatSize(uint8_t format)
{
    switch (format)
    {
    case kChannelFormatFloat:
        return 4;
    case kChannelFormatFloat16:
        return 2;
    case kChannelFormatColor:
        return 1;
    case kChannelFormatByte:
        return 1;
    case kChannelFormatUInt32:
        return 4;
    default:
        return 0;
    }
}

bool IsVertexLayoutBatchFriendly(const VertexChannelsLayout& layout)
{
    // DynamicBatchMesh reads these channels as raw floats, so any other format is refused. An
    // absent channel, with dimension 0, passes whatever its format says.
    for (int32_t channel : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent})
    {
        const VertexChannelInfo& info = layout.channels[channel];
        if (info.format != kChannelFormatFloat && info.dimension != 0)
            return false;
    }
    // The sum decides, not the single set: two sets of 3 half floats take 6 + 6 = 12 bytes and
    // pass, while one such set alone takes 6 and fails.
    uint32_t bytes = 0;
    for (int32_t channel = kShaderChannelTexCoord0; channel <= kShaderChannelTexCoord3; ++channel)
    {
        const VertexChannelInfo& info = layout.channels[channel];
        bytes += info.dimension * GetVertexChannelFormatSize(info.format);
    }
    return bytes % 4 == 0;
}

// ---- Dynamic batching ----
void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                     const VertexDeclaration* declaration, size_t maxVertices, size_t maxIndices,
                                     int32_t topology)
{
    DynamicBatchingState& batch = m_Batching;
    batch = DynamicBatchingState{};
    batch.startTicks = GetMonotonicTicks();
    batch.channels = channels;
    batch.channelMask = channelMask;
    batch.stride = stride;
    batch.declaration = declaration;
    batch.maxVertices = uint32_t(maxVertices);
    batch.topology = topology;
    int32_t chunkTopology = topology;
    if (topology == kPrimitiveQuads)
    {
        // Room is needed for the indices after expansion: 400 quad indices become 600.
        // batch.topology still says quads, which tells DynamicBatchMesh to expand and
        // EndDynamicBatching how to count.
        maxIndices = maxIndices / 4 * 6;
        chunkTopology = kPrimitiveTriangles;
    }
    batch.maxIndices = uint32_t(maxIndices);
    if (!GetDynamicVBO().GetChunk(stride, uint32_t(maxVertices), uint32_t(maxIndices), chunkTopology, &batch.chunk))
    {
        // The failure is not reported to the caller. vertexWrite stays null, so DynamicBatchMesh
        // returns at once, and the blank handle is what EndDynamicBatching tests.
        batch.chunk = DynamicVBOChunkHandle{};
        return;
    }
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vertices);
    batch.indexWrite = static_cast<uint16_t*>(batch.chunk.indices);
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndex,
                                 uint32_t indexCount)
{
    DynamicBatchingState& batch = m_Batching;
    if (!batch.chunk.IsValid() || batch.vertexWrite == nullptr)
        return;
    ROVED_CHECK_VOID(batch.vertexCount + vertexCount <= batch.maxVertices, "Dynamic batch holds %u vertices",
                     batch.maxVertices);

    // Quads become two triangles each first.
    const uint16_t* source = indices.indices + firstIndex;
    uint32_t count = indexCount;
    uint16_t expanded[kDynamicBatchingMaxVertices / 4 * 6 + 6];
    if (batch.topology == kPrimitiveQuads)
    {
        count = 0;
        for (uint32_t q = 0; q + 3 < indexCount && count + 6 <= std::size(expanded); q += 4)
        {
            const uint16_t* k = source + q;
            // The quad is cut along the diagonal from its first to its third corner, as in
            // GetQuadIndexBuffer.
            const uint16_t quad[6] = {k[0], k[1], k[2], k[0], k[2], k[3]};
            std::memcpy(expanded + count, quad, sizeof(quad));
            count += 6;
        }
        source = expanded;
    }
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    // CopyIndicesWithBase can add 3 indices to a strip, 2 for the join and 1 for an odd count.
    // They are reserved up front, though a first or an even strip needs fewer.
    const uint32_t extra = strip ? 3 : 0;
    ROVED_CHECK_VOID(batch.indexCount + count + extra <= batch.maxIndices, "Dynamic batch holds %u indices",
                     batch.maxIndices);
    if (batch.indexWrite != nullptr)
    {
        // An index count above 0 means there is an earlier index to join onto. The answer includes
        // the joining indices, so indexCount moves on by it and not by count.
        const uint32_t written = CopyIndicesWithBase(batch.indexWrite + batch.indexCount, source, count,
                                                     batch.vertexCount - firstVertex, strip, batch.indexCount != 0);
        batch.indexCount += written;
    }

    // Vertices: copied, then position, normal and tangent transformed.
    const VertexChannelsLayout& layout = vertices.layout;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* in = vertices.data + size_t(firstVertex + v) * vertices.stride;
        uint8_t* out = batch.vertexWrite + size_t(batch.vertexCount + v) * batch.stride;
        // Copying the shorter of the two strides keeps the read inside the source vertex and the
        // write inside the batch vertex.
        std::memcpy(out, in, std::min(vertices.stride, batch.stride));
        const VertexChannelInfo& position = layout.channels[kShaderChannelVertex];
        if (position.dimension >= 3 && (batch.channelMask & 1u) != 0)
        {
            Vector3f p;
            // The position is read from the source, not back from the chunk, and memcpy makes no
            // demand on the alignment of the offset. The result goes to the same offset in the
            // batch vertex, so both have to share the layout.
            std::memcpy(&p, in + position.offset, sizeof(p));
            p = matrix.MultiplyPoint3(p);
            std::memcpy(out + position.offset, &p, sizeof(p));
        }
        for (int32_t channel : {kShaderChannelNormal, kShaderChannelTangent})
        {
            const VertexChannelInfo& info = layout.channels[channel];
            if (info.dimension < 3 || (batch.channelMask & (1u << channel)) == 0)
                continue;
            Vector3f d;
            std::memcpy(&d, in + info.offset, sizeof(d));
            // Three components are transformed; a fourth, as a tangent may have, stays as the
            // vertex copy above left it.
            d = matrix.MultiplyVector3(d);
            std::memcpy(out + info.offset, &d, sizeof(d));
        }
    }
    // The count moves on last, because the write addresses above start from its old value.
    batch.vertexCount += vertexCount;
    ++batch.meshCount;
}

void GfxDevice::EndDynamicBatching(uint32_t transformType)
{
    DynamicBatchingState& batch = m_Batching;
    if (!batch.chunk.IsValid())
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(batch.chunk, batch.vertexCount, batch.indexCount);
    // The mesh matrices went into the vertices in DynamicBatchMesh, so the whole batch can be
    // drawn under one world matrix.
    SetWorldMatrixAndType(Matrix4x4f(), transformType);
    vbo.DrawChunk(batch.chunk, batch.channels, batch.channelMask, const_cast<VertexDeclaration*>(batch.declaration));

    GfxDeviceStats::DrawCounters& draws = m_Stats.draws;
    ++draws.batches;
    draws.batchedDrawCalls += int32_t(batch.meshCount);
    // Quads are stored as triangles by now, so GetPrimitiveCount with the quad topology would
    // miscount: 12 indices are 2 quads and count as 4 triangles here. For strips the degenerate
    // joining triangles are counted too.
    const uint32_t primitives = batch.topology == kPrimitiveQuads ? batch.indexCount / 6 * 2
                                                                  : GetPrimitiveCount(batch.topology, batch.indexCount);
    draws.batchedPrimitives += int32_t(primitives);
    draws.batchedVertices += int32_t(batch.vertexCount);
    // The time runs from BeginDynamicBatching, so it covers the copying of the meshes and whatever
    // the caller did in between.
    draws.dynamicBatchingTicks += int64_t(GetMonotonicTicks() - batch.startTicks);
    batch.chunk = DynamicVBOChunkHandle{};
    batch.vertexWrite = nullptr;
    batch.indexWrite = nullptr;
}
