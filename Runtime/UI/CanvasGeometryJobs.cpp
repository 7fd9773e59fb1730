/*
 * Turns a canvas's render entries into batches and a filled vertex and index buffer, off the
 * calling thread. ScheduleGeometry allocates one GeometryChain block and queues the steps behind
 * each other's fences: entries expand into draw records in parallel ranges, the ranges are joined,
 * the records are sorted, batches are cut, and a device callback writes the transformed vertices.
 * A mesh reference is taken when a record is accepted, passes to its transfer during batch
 * building and is released by the callback, which then frees the block. The entries and the batch
 * data must stay in place until WaitForGeometry has returned.
 */
#include "Runtime/UI/CanvasGeometryJobs.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace UI
{
namespace
{
constexpr int32_t kMinimumEntriesPerRange = 1024;
// Length of the chain's per-range arrays. ScheduleGeometry clamps the split's result to it, so no
// range job indexes past them.
constexpr int32_t kMaxRanges = 16;

// What one range job found. Each job builds its own on the stack and stores it at the end, so
// parallel jobs share no counter; CombineDrawRecords adds them up afterwards.
struct RangeResult
{
    // Records kept, packed without gaps from the range's first slot.
    int32_t validCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    MinMaxAABB bounds;
    // Counts refused submeshes, not entries: an entry with three submeshes and bad bounds adds 3.
    int32_t nonFiniteCount = 0;
};

// Everything one canvas's chain passes between its jobs and the fill command, in
// one block of the job-temp memory; the fill command, its last user, frees it.
struct GeometryChain
{
    GeometryJobData output; // the device sets the destinations before the fill runs
    // Shared by all steps.
    uint32_t indexTotal = 0;
    uint32_t vertexTotal = 0;
    // Valid records once the ranges are joined. The sort, the batch step and the fill use it as
    // the length of the three arrays below, which are sized for all slots and may be longer.
    int32_t recordCount = 0;
    // This and the next two arrays belong to the batch data and must not be resized while the
    // chain runs.
    DrawRecord* records = nullptr;
    DrawRecord* sorted = nullptr;
    VertexTransfer* transfers = nullptr;
    // Union of the bounds of the records that have geometry; nested canvases add nothing. The sort
    // takes its cell size from it.
    MinMaxAABB bounds;
    // Record expansion.
    JobRange ranges[kMaxRanges] = {};
    uint32_t recordStarts[kMaxRanges] = {}; // each range's first record slot
    RangeResult results[kMaxRanges];
    int32_t rangeCount = 0;
    bool notWorldSpace = true;
    // Borrowed from the caller and read by the range jobs after ScheduleGeometry has returned, so
    // it must outlive them unchanged.
    const RenderEntry* entries = nullptr;
    const uint8_t* materialLoaded = nullptr; // per record slot, in entry order
    // Depth sort.
    float normalizedBucketSize = 0.0f;
    // Lower limit of the sort's cell size; normalizedBucketSize can only raise it.
    int32_t bucketPixelSize = 0;
    // Batches.
    ColorRGBA8 canvasColor;
    CanvasBatchData* batchData = nullptr;
    // Fill.
    bool linearColorSpace = false;
    // The default UI material's instance ID (0: none made).
    int32_t defaultMaterial = 0;
};

bool ShowsNoVertex(const DrawRecord& record);

// The lines of a mesh's header that the jobs read: its count, its vertex layout
// and block, and its index array.
void PrefetchMeshHeader(const SharedMeshData* mesh)
{
    if (mesh == nullptr)
        return;
    const auto* header = reinterpret_cast<const char*>(mesh);
    const auto* end = reinterpret_cast<const char*>(&mesh->indexBuffer + 1);
    for (const char* line = header; line < end; line += 64)
        __builtin_prefetch(line);
    // The header need not start on a 64-byte line, so the loop can miss the last one. With 100
    // bytes starting 48 into a line, the loop touches offsets 48 and 112, while the last byte,
    // 147, lies in a third line.
    __builtin_prefetch(end - 1);
}

// ---- Record expansion ----

// Entries lie in order, but each one's mesh header is a block of its own: asked
// for this many entries ahead.
constexpr uint64_t kEntryLead = 8;

// Writes one range's records into that range's own slots. The slot pointer moves on only when a
// record is kept, so a refused one is overwritten by the next: with a start slot of 10 and the
// second of three submeshes refused, the kept records land in 10 and 11 and validCount is 2.
void FillDrawRecords(void* userData, uint32_t rangeIndex)
{
    auto& chain = *static_cast<GeometryChain*>(userData);
    const JobRange& range = chain.ranges[rangeIndex];
    RangeResult result;
    DrawRecord* slot = chain.records + chain.recordStarts[rangeIndex];
    const uint8_t* materialLoaded = chain.materialLoaded + chain.recordStarts[rangeIndex];
    for (uint64_t e = range.start; e < range.start + range.count; ++e)
    {
        if (e + kEntryLead < range.start + range.count)
            PrefetchMeshHeader(chain.entries[e + kEntryLead].vertexData);
        const RenderEntry& entry = chain.entries[e];
        // An entry without used submeshes still gets one pass, because a nested canvas needs a
        // record to hold its place. ScheduleGeometry counts slots by the same rule, and the two
        // must stay equal.
        const uint32_t subMeshes = std::max(entry.usedSubMeshCount, 1u);
        for (uint32_t k = 0; k < subMeshes; ++k)
        {
            bool nonFinite = false;
            // The flag pointer advances for refused submeshes too, unlike the slot pointer. The
            // flags were stored per submesh in entry order, so skipping one would shift all later
            // answers in the range.
            if (!MakeDrawRecord(*slot, entry, k, chain.notWorldSpace, *materialLoaded++ != 0, nonFinite))
            {
                result.nonFiniteCount += nonFinite ? 1 : 0;
                continue;
            }
            // The default material blends by the vertex alpha: an element whose
            // vertices are all transparent (an input area, a text not yet
            // revealed) leaves every pixel as it was, and is not drawn.
            if (slot->nestedCanvas == 0 && slot->material == chain.defaultMaterial && ShowsNoVertex(*slot))
            {
                // MakeDrawRecord has already taken a mesh reference for this record. No transfer
                // will ever come from it, so the reference has to be given back here or the mesh
                // would never be freed.
                slot->valid = 0;
                slot->vertexData->Release(kMemVertexData);
                slot->vertexData = nullptr;
                continue;
            }
            // Its place once the ranges are joined, unless a range before it lost records.
            slot->ownIndex = int32_t(slot - chain.records);
            ++result.validCount;
            result.indexCount += uint32_t(slot->indexCount);
            result.vertexCount += uint32_t(slot->vertexCount);
            // A nested canvas has no geometry of its own; counting its bounds would stretch the
            // extent that the sort's cell size is derived from.
            if (slot->nestedCanvas == 0)
            {
                result.bounds.Encapsulate(slot->bounds.m_Min);
                result.bounds.Encapsulate(slot->bounds.m_Max);
            }
            ++slot;
        }
    }
    chain.results[rangeIndex] = result;
}

// Runs once all range jobs are done and closes the gaps their refused records left. If the first
// range starts at slot 0 and kept 1400 of 1500 records, the second range's records move from slot
// 1500 down to 1400.
void CombineDrawRecords(void* userData)
{
    auto& chain = *static_cast<GeometryChain*>(userData);
    int32_t count = 0;
    int32_t nonFinite = 0;
    for (int32_t r = 0; r < chain.rangeCount; ++r)
    {
        const RangeResult& result = chain.results[r];
        DrawRecord* source = chain.records + chain.recordStarts[r];
        if (source != chain.records + count && result.validCount > 0)
        {
            // Source and destination can overlap, hence memmove. Going through the ranges in
            // ascending order only moves records down, so a range not yet handled is never
            // overwritten.
            std::memmove(static_cast<void*>(chain.records + count), source,
                         size_t(result.validCount) * sizeof(DrawRecord));
            // The range job numbered these records by their old slots; after the move they must be
            // numbered by the new ones. A range that did not move keeps its numbers.
            for (int32_t i = count; i < count + result.validCount; ++i)
                chain.records[i].ownIndex = i;
        }
        count += result.validCount;
        chain.indexTotal += result.indexCount;
        chain.vertexTotal += result.vertexCount;
        chain.bounds.Encapsulate(result.bounds.m_Min);
        chain.bounds.Encapsulate(result.bounds.m_Max);
        nonFinite += result.nonFiniteCount;
    }
    chain.recordCount = count;
    // A mesh with positions that are not numbers would put its element nowhere: it is
    // left out, and said so once per canvas.
    if (nonFinite > 0 && !chain.batchData->reportedNonFiniteBounds)
    {
        chain.batchData->reportedNonFiniteBounds = true;
        WarningString(Format("A canvas element has bounds that are not finite (%d submeshes); it is not drawn.",
                             nonFinite));
    }
}

// Picks the cell size as the larger of the fixed pixel size and a share of the canvas's longer
// side. A share of 0.125 on a canvas 1920 wide and 1080 high gives 240, which wins over a fixed
// size of 100.
void SortDrawRecordsJob(void* userData)
{
    auto& chain = *static_cast<GeometryChain*>(userData);
    // Without records the bounds were never filled, so their difference would mean nothing.
    const float extent =
        chain.recordCount > 0 ? std::max(chain.bounds.m_Max.x - chain.bounds.m_Min.x, chain.bounds.m_Max.y - chain.bounds.m_Min.y)
                              : 0.0f;
    const float scaled = chain.normalizedBucketSize * extent;
    // Converting a float outside the int range is undefined in C++. The limit stays below
    // 2147483647, and anything refused becomes 0, so that the fixed pixel size decides.
    const int32_t fromBounds = scaled >= 0.0f && scaled < 2.0e9f ? int32_t(scaled) : 0; // not NaN either
    const int32_t bucketSize = std::max(chain.bucketPixelSize, fromBounds);
    ComputeDrawRecordDepths(chain.records, chain.recordCount, chain.sorted, bucketSize, &chain.batchData->depthOrder);
}

// Cuts the sorted records into the batch data's batches and draw calls and fills the transfers for
// the vertex fill. The canvas colour is white with the canvas alpha, so as a tint it changes alpha
// alone.
void BuildBatchesJob(void* userData)
{
    auto& chain = *static_cast<GeometryChain*>(userData);
    const ColorRGBA8& c = chain.canvasColor;
    BuildBatches(*chain.batchData, chain.sorted, chain.transfers, chain.recordCount,
                 ColorRGBAf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f});
}

// ---- Vertex fill ----

// The destination layout: position, normal, colour, uv0, uv1, tangent.
struct CanvasVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA8 color;
    float uv0[2];
    float uv1[2];
    Vector4f tangent;
};
// The fill steps through the buffer by kCanvasVertexSize but writes through CanvasVertex, and the
// buffers are reserved by the constant, so padding or a new field would misplace every vertex
// after the first.
static_assert(sizeof(CanvasVertex) == kCanvasVertexSize);

// Reads up to four components of a channel as floats; absent components keep out's values.
void ReadPackedChannel(const ChannelInfo& info, const uint8_t* at, float out[4])
{
    // The output holds four floats, so a larger dimension must not be followed.
    const int32_t count = std::min<int32_t>(info.dimension, 4);
    for (int32_t i = 0; i < count; ++i)
    {
        switch (info.format)
        {
        case kChannelFormatFloat:
            std::memcpy(&out[i], at + i * 4, 4);
            break;
        case kChannelFormatFloat16:
        {
            // Copied rather than read through a cast pointer, since a packed channel gives no
            // promise of alignment.
            uint16_t half;
            std::memcpy(&half, at + i * 2, 2);
            out[i] = HalfToFloat(half);
            break;
        }
        case kChannelFormatColor:
        case kChannelFormatByte:
            out[i] = float(at[i]) / 255.0f;
            break;
        default:
            // An unknown format leaves the components at the defaults the caller put in.
            return;
        }
    }
}

// Float channels (the usual case) are copied in place, a fixed size at a time;
// the packed formats convert element by element.
inline void ReadChannel(const ChannelInfo& info, const uint8_t* at, float out[4])
{
    if (info.format != kChannelFormatFloat)
    {
        ReadPackedChannel(info, at, out);
        return;
    }
    switch (info.dimension)
    {
    case 1:
        std::memcpy(out, at, 4);
        break;
    case 2:
        std::memcpy(out, at, 8);
        break;
    case 3:
        std::memcpy(out, at, 12);
        break;
    // A channel with no components acts like a missing one: the caller's defaults stand.
    case 0:
        break;
    default:
        std::memcpy(out, at, 16);
        break;
    }
}

// A borrowed view of one channel that starts at the record's first vertex. Null data means the
// mesh lacks the channel; the view is good only while the mesh is referenced.
struct SourceChannel
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    ChannelInfo info;
};

// Adds the record's first vertex to the pointer, so callers count vertices from 0. With
// firstVertex 4 and a stride of 32, the data starts 128 bytes into the channel.
SourceChannel ChannelOf(const VertexData& vertices, int32_t channel, int32_t firstVertex)
{
    SourceChannel source;
    if (!vertices.HasChannel(channel))
        return source;
    source.stride = vertices.GetChannelStride(channel);
    source.data = vertices.GetChannelPointer(channel) + size_t(firstVertex) * source.stride;
    source.info = vertices.GetChannel(channel);
    return source;
}

// Every vertex of the record has a colour alpha that the fill writes as 0.
bool ShowsNoVertex(const DrawRecord& record)
{
    // Needs a mesh, so nested canvas records must be ruled out first, as FillDrawRecords does.
    const SourceChannel colors = ChannelOf(record.vertexData->vertexData, kShaderChannelColor, record.firstVertex);
    if (colors.data == nullptr)
        return false; // opaque white
    const bool byteColors = colors.info.format == kChannelFormatColor;
    for (int32_t v = 0; v < record.vertexCount; ++v)
    {
        const uint8_t* at = colors.data + size_t(v) * colors.stride;
        if (byteColors)
        {
            // The first vertex with any alpha ends the scan, so an ordinary visible element costs
            // a single read here.
            if (at[3] != 0)
                return false;
            continue;
        }
        // The default alpha of 1 makes a colour channel with only three components count as
        // visible.
        float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        ReadChannel(colors.info, at, values);
        // Tested after conversion to a byte, not against exact zero: an alpha of 0.001 is about a
        // quarter of one step and counts as transparent.
        if (FloatToUNorm8(values[3]) != 0)
            return false;
    }
    return true;
}

// Gamma-to-linear of every byte value, made once.
const float* GammaToLinearTable()
{
    // Fills can run on several threads. C++ runs a local static's initialiser once and makes other
    // callers wait, so no thread sees a half-filled table.
    static const float* table = [] {
        static float values[256];
        for (int32_t i = 0; i < 256; ++i)
            values[i] = GammaToLinear(float(i) / 255.0f);
        return values;
    }();
    return table;
}

// Every byte value over 255, made once: a look-up in place of four divisions per vertex.
const float* ByteToUnitTable()
{
    static const float* table = [] {
        static float values[256];
        for (int32_t i = 0; i < 256; ++i)
            values[i] = float(i) / 255.0f;
        return values;
    }();
    return table;
}
} // namespace

namespace
{
// What a missing channel reads as: stride 0 repeats it for every vertex.
const float kDefaultNormal[3] = {0.0f, 0.0f, -1.0f};
const float kDefaultTangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
const float kDefaultUV[2] = {0.0f, 0.0f};
// Looks up as 1 in the unit table, so a mesh without colours shows the tint alone.
const uint8_t kWhite[4] = {255, 255, 255, 255};

// Whether the channel is absent or floats of at least `dimension` components
// (exactly that many when `exact`).
bool IsFloatChannel(const SourceChannel& channel, int32_t dimension, bool exact)
{
    if (channel.data == nullptr)
        return true;
    // The plain path copies a fixed number of leading floats, so extra components are harmless
    // there and are skipped by the stride.
    return channel.info.format == kChannelFormatFloat &&
           (exact ? channel.info.dimension == dimension : channel.info.dimension >= dimension);
}

// The usual element's channels: float positions, normals, tangents and texture
// coordinates, byte colours, each present or missing.
bool IsPlainLayout(const SourceChannel& positions, const SourceChannel& normals, const SourceChannel& tangents,
                   const SourceChannel& colors, const SourceChannel& uv0, const SourceChannel& uv1)
{
    // Positions are the one channel that must exist, as they have no default to read from. A
    // single packed channel, such as half-float texture coordinates, sends the whole record to the
    // general loop.
    return positions.data != nullptr && IsFloatChannel(positions, 3, false) && IsFloatChannel(normals, 3, false) &&
           IsFloatChannel(tangents, 4, true) && IsFloatChannel(uv0, 2, false) && IsFloatChannel(uv1, 2, false) &&
           (colors.data == nullptr || colors.info.format == kChannelFormatColor);
}

// Returns where to read and how far to step. The stride of 0 keeps the pointer on the default
// while the loop advances all channels alike.
const uint8_t* OrDefault(const SourceChannel& channel, const void* fallback, uint32_t& stride)
{
    stride = channel.data != nullptr ? channel.stride : 0;
    return channel.data != nullptr ? channel.data : static_cast<const uint8_t*>(fallback);
}

// The vertices of a plain layout: the same arithmetic as the general loop below,
// with missing channels read from their defaults instead of tested per vertex.
void WritePlainVertices(const VertexTransfer& transfer, CanvasVertex* out, const SourceChannel& positions,
                        const SourceChannel& normals, const SourceChannel& tangents, const SourceChannel& colors,
                        const SourceChannel& uv0, const SourceChannel& uv1, float normalScale, bool linearColorSpace)
{
    uint32_t normalStride, tangentStride, colorStride, uv0Stride, uv1Stride;
    const uint8_t* normal = OrDefault(normals, kDefaultNormal, normalStride);
    const uint8_t* tangent = OrDefault(tangents, kDefaultTangent, tangentStride);
    const uint8_t* color = OrDefault(colors, kWhite, colorStride);
    const uint8_t* a = OrDefault(uv0, kDefaultUV, uv0Stride);
    const uint8_t* b = OrDefault(uv1, kDefaultUV, uv1Stride);
    const uint8_t* position = positions.data;
    const Matrix4x4f& m = transfer.matrix;
    const ColorRGBAf& tint = transfer.color;
    const float* linearTable = GammaToLinearTable();
    const float* unitTable = ByteToUnitTable();
    const float* colorTable = linearColorSpace ? linearTable : unitTable; // alpha is never linearised
    // A missing normal or tangent (the usual UI mesh has neither) turns the same
    // way for every vertex: once.
    Vector3f n, t;
    // The first vertex is read here before the loop tests the count, so the transfer needs at
    // least one. MakeDrawRecord refuses records with none.
    std::memcpy(&n, normal, sizeof n);
    std::memcpy(&t, tangent, sizeof t);
    const Vector3f fixedNormal = m.MultiplyVector3(n) * normalScale;
    const Vector3f fixedTangent = m.MultiplyVector3(t) * normalScale;
    for (int32_t v = 0; v < transfer.vertexCount; ++v)
    {
        CanvasVertex& vertex = out[v];
        Vector3f p;
        float tw;
        std::memcpy(&p, position, sizeof p);
        // The fourth tangent component is carried over as it is; the matrix and the scale apply to
        // the first three. For a missing tangent it comes from the default, -1.
        std::memcpy(&tw, tangent + 12, sizeof tw);
        vertex.position = m.MultiplyPoint3(p);
        if (normalStride == 0)
            vertex.normal = fixedNormal;
        else
        {
            std::memcpy(&n, normal, sizeof n);
            vertex.normal = m.MultiplyVector3(n) * normalScale;
        }
        Vector3f turned = fixedTangent;
        if (tangentStride != 0)
        {
            std::memcpy(&t, tangent, sizeof t);
            turned = m.MultiplyVector3(t) * normalScale;
        }
        vertex.tangent = Vector4f{turned.x, turned.y, turned.z, tw};
        // Alpha goes through the unit table in both colour spaces, because it is coverage and not
        // light.
        const ColorRGBAf c{colorTable[color[0]], colorTable[color[1]], colorTable[color[2]], unitTable[color[3]]};
        // The tint is applied before rounding to a byte, so precision is lost once. In gamma space
        // a channel of 128 under a tint of 0.5 gives 0.251 and is stored as 64.
        vertex.color = ColorRGBA8(FloatToByte(c.r * tint.r), FloatToByte(c.g * tint.g), FloatToByte(c.b * tint.b),
                                  FloatToByte(c.a * tint.a));
        std::memcpy(vertex.uv0, a, sizeof vertex.uv0);
        std::memcpy(vertex.uv1, b, sizeof vertex.uv1);
        position += positions.stride;
        normal += normalStride;
        tangent += tangentStride;
        color += colorStride;
        a += uv0Stride;
        b += uv1Stride;
    }
}
} // namespace

// Writes one transfer's vertices and indices at the given places. vertexBase is the number of
// vertices already written to the whole buffer, which the indices need. A plain layout goes
// through WritePlainVertices; other layouts take the general loop, whose defaults must match the
// constants above or a missing channel would look different on the two paths.
void WriteTransferGeometry(const VertexTransfer& transfer, uint8_t* vertices, uint16_t* indices, int32_t vertexBase,
                           bool linearColorSpace)
{
    const SharedMeshData& mesh = *transfer.vertexData;
    const VertexData& source = mesh.vertexData;
    const Matrix4x4f& m = transfer.matrix;
    // The length of the matrix's first column is its scale along x. Dividing by it undoes a
    // uniform scale: at scale 2 the normal (0, 0, -1) turns into (0, 0, -2), and the factor 0.5
    // brings it back to length 1.
    const float columnLength = std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
    // A column of almost no length would make the division blow up, so such a matrix keeps a
    // factor of 1.
    const float normalScale = columnLength > 1e-6f ? 1.0f / columnLength : 1.0f;
    const SourceChannel positions = ChannelOf(source, kShaderChannelVertex, transfer.firstVertex);
    const SourceChannel normals = ChannelOf(source, kShaderChannelNormal, transfer.firstVertex);
    const SourceChannel colors = ChannelOf(source, kShaderChannelColor, transfer.firstVertex);
    const SourceChannel uv0 = ChannelOf(source, kShaderChannelTexCoord0, transfer.firstVertex);
    const SourceChannel uv1 = ChannelOf(source, kShaderChannelTexCoord1, transfer.firstVertex);
    const SourceChannel tangents = ChannelOf(source, kShaderChannelTangent, transfer.firstVertex);
    const bool byteColors = colors.data != nullptr && colors.info.format == kChannelFormatColor;
    const float* linearTable = GammaToLinearTable();
    const ColorRGBAf& tint = transfer.color;

    auto* out = reinterpret_cast<CanvasVertex*>(vertices);
    const bool plain = IsPlainLayout(positions, normals, tangents, colors, uv0, uv1);
    if (plain)
        WritePlainVertices(transfer, out, positions, normals, tangents, colors, uv0, uv1, normalScale,
                           linearColorSpace);
    for (int32_t v = 0; !plain && v < transfer.vertexCount; ++v)
    {
        CanvasVertex& vertex = out[v];
        // Components the channel lacks keep these values, so a two-component position lies at z =
        // 0.
        float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (positions.data != nullptr)
            ReadChannel(positions.info, positions.data + size_t(v) * positions.stride, p);
        vertex.position = m.MultiplyPoint3(Vector3f{p[0], p[1], p[2]});
        float n[4] = {0.0f, 0.0f, -1.0f, 0.0f};
        if (normals.data != nullptr)
            ReadChannel(normals.info, normals.data + size_t(v) * normals.stride, n);
        vertex.normal = m.MultiplyVector3(Vector3f{n[0], n[1], n[2]}) * normalScale;
        float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
        if (tangents.data != nullptr)
            ReadChannel(tangents.info, tangents.data + size_t(v) * tangents.stride, t);
        const Vector3f tangent = m.MultiplyVector3(Vector3f{t[0], t[1], t[2]}) * normalScale;
        vertex.tangent = Vector4f{tangent.x, tangent.y, tangent.z, t[3]};

        ColorRGBAf c{1.0f, 1.0f, 1.0f, 1.0f};
        if (byteColors)
        {
            const uint8_t* bytes = colors.data + size_t(v) * colors.stride;
            c = linearColorSpace ? ColorRGBAf{linearTable[bytes[0]], linearTable[bytes[1]], linearTable[bytes[2]],
                                              float(bytes[3]) / 255.0f}
                                 : ColorRGBAf{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f,
                                              bytes[3] / 255.0f};
        }
        else if (colors.data != nullptr)
        {
            float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            ReadChannel(colors.info, colors.data + size_t(v) * colors.stride, values);
            c = ColorRGBAf{values[0], values[1], values[2], values[3]};
            // Float colours are linearised before the tint is multiplied in, in the same order as
            // byte colours, which get it from the table.
            if (linearColorSpace)
                c = GammaToLinearSpace(c);
        }
        vertex.color = ConvertColorToRGBA8(ColorRGBAf{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});

        float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (uv0.data != nullptr)
            ReadChannel(uv0.info, uv0.data + size_t(v) * uv0.stride, a);
        vertex.uv0[0] = a[0];
        vertex.uv0[1] = a[1];
        float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (uv1.data != nullptr)
            ReadChannel(uv1.info, uv1.data + size_t(v) * uv1.stride, b);
        vertex.uv1[0] = b[0];
        vertex.uv1[1] = b[1];
    }

    // Indices relative to the first vertex of the record's draw call.
    const auto* sourceIndices = reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data() + transfer.firstIndex);
    // Moves an index from the source mesh's numbering to that of the draw call. With firstVertex
    // 100, vertexBase 70 and destinationBaseVertex 40 the offset is -70: source index 105, the
    // record's vertex 5, sits at 75 in the buffer and becomes 35. Counting from the draw call lets
    // the whole buffer hold more vertices than 16 bits can number.
    const int32_t offset = vertexBase - transfer.firstVertex - transfer.destinationBaseVertex;
    for (int32_t i = 0; i < transfer.indexCount; ++i)
        indices[i] = uint16_t(int32_t(sourceIndices[i]) + offset);
}

namespace
{
// Each element's mesh is a block of its own: reading its header, then its vertices
// and indices, is a chain of misses per element. The fill asks for the headers of
// the elements kHeaderLead ahead, and for the vertices and indices (whose places
// those headers give) of the elements kDataLead ahead, so the loads overlap.
constexpr int32_t kHeaderLead = 16;
// Must stay below kHeaderLead: finding the vertices means reading the header, and the gap of 8
// elements gives that header time to arrive.
constexpr int32_t kDataLead = 8;

void PrefetchMeshData(const VertexTransfer& transfer)
{
    if (transfer.valid == 0 || transfer.vertexData == nullptr)
        return;
    const SharedMeshData& mesh = *transfer.vertexData;
    const VertexData& vertices = mesh.vertexData;
    if (vertices.HasChannel(kShaderChannelVertex))
        __builtin_prefetch(vertices.GetChannelPointer(kShaderChannelVertex) +
                           size_t(transfer.firstVertex) * vertices.GetChannelStride(kShaderChannelVertex));
    __builtin_prefetch(mesh.indexBuffer.data() + transfer.firstIndex);
}

// The device's callback, run after the batches are built. It packs the valid transfers end to end
// in draw order, drops their mesh references and frees the chain, so nothing may use the chain
// once this has been scheduled.
void WriteCanvasGeometry(GeometryJobData* data)
{
    auto* chain = static_cast<GeometryChain*>(data->userData);
    auto* vertices = static_cast<uint8_t*>(data->vertexData);
    auto* indices = static_cast<uint16_t*>(data->indexData);
    int32_t written = 0;
    int32_t indexWritten = 0;
    for (int32_t i = 0; i < chain->recordCount; ++i)
    {
        if (i + kHeaderLead < chain->recordCount)
        {
            const VertexTransfer& ahead = chain->transfers[i + kHeaderLead];
            PrefetchMeshHeader(ahead.valid != 0 ? ahead.vertexData : nullptr);
        }
        if (i + kDataLead < chain->recordCount)
            PrefetchMeshData(chain->transfers[i + kDataLead]);
        VertexTransfer& transfer = chain->transfers[i];
        // An invalid transfer owns no mesh reference, so there is nothing to write or release.
        if (transfer.valid == 0)
            continue;
        // Without destination memory nothing is written and the counts stay 0, but the loop still
        // runs so that every valid transfer's reference is released.
        if (vertices != nullptr && indices != nullptr)
        {
            WriteTransferGeometry(transfer, vertices + size_t(written) * kCanvasVertexSize, indices + indexWritten,
                                  written, chain->linearColorSpace);
            written += transfer.vertexCount;
            indexWritten += transfer.indexCount;
        }
        transfer.vertexData->Release(kMemVertexData);
        transfer.vertexData = nullptr;
    }
    // What was really written, which falls below the scheduled sizes when records were refused.
    data->vertexCount = uint32_t(written);
    data->indexCount = uint32_t(indexWritten);
    // The chain was built by placement new in raw memory, so its destructor has to be called by
    // hand before the block is returned.
    chain->~GeometryChain();
    ROVED_FREE(kMemTempJobAlloc, chain);
}

// The canvas vertex format's layout and declaration, made once per canvas.
void PrepareBuffers(GfxDevice& device, CanvasBatchData& batchData, int32_t vertexCount, int32_t indexCount)
{
    if (batchData.vertexDeclaration == nullptr)
    {
        VertexChannelsLayout layout;
        batchData.vertexStride = BuildDefaultChannelLayout(kCanvasVertexChannels, kDefaultChannelFormats, layout.channels);
        batchData.vertexDeclaration = device.GetVertexDeclaration(layout);
    }
    auto prepare = [&device](SharedGfxBuffer*& buffer, GfxBufferKind kind, size_t size)
    {
        // A buffer an intermediate renderer of an earlier frame still draws from is left to it.
        buffer = buffer != nullptr ? SharedGfxBuffer::Unshare(buffer) : SharedGfxBuffer::Create(device, kind);
        // Can be null after a failed attempt; ScheduleGeometry tests both buffers before it queues
        // any work.
        if (buffer != nullptr)
            buffer->Reserve(size);
    };
    prepare(batchData.vertexBuffer, kGfxBufferKindVertex, size_t(vertexCount) * kCanvasVertexSize);
    prepare(batchData.indexBuffer, kGfxBufferKindIndex, size_t(indexCount) * 2);
}

// Drops the last build's draw calls and batches before new ones are made. Each call owns one
// reference to its sheet, and the pointer is cleared so that it cannot be released twice. The call
// array keeps its storage; only the count goes to 0.
void ReleaseDrawCallSheets(CanvasBatchData& batchData)
{
    for (int32_t i = 0; i < batchData.drawCallCount; ++i)
    {
        DrawCall& call = batchData.drawCalls[size_t(i)];
        if (call.properties != nullptr)
            call.properties->Release(kMemShader);
        call.properties = nullptr;
    }
    batchData.drawCallCount = 0;
    batchData.batches.clear();
    batchData.bounds = MinMaxAABB();
}
} // namespace

// Looks through a small ring of recent answers before taking the registry lock, which pays off as
// neighbouring elements often share a material. Answers are not refreshed, so ScheduleGeometry
// makes a new cache for each build.
bool LoadedMaterialCache::IsLoaded(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    for (const Known& known : m_Known)
        if (known.instanceID == instanceID)
            return known.loaded;
    bool loaded;
    {
        ObjectRegistryLock lock;
        loaded = GetInstanceIDMap().Find(instanceID) != nullptr;
    }
    // Overwrites the oldest answer when the ring is full; a material dropped this way is simply
    // looked up again.
    m_Known[m_Next] = Known{instanceID, loaded};
    m_Next = (m_Next + 1) % kKnownCount;
    return loaded;
}

namespace
{
// The submesh's index and vertex ranges lie inside the mesh's data.
bool IsSubMeshInside(const SharedMeshData& mesh, const SubMesh& subMesh)
{
    // Summed in 64 bits so that a huge offset cannot wrap and pass the test: 4294967288 plus 10
    // indices of 2 bytes would come out as 12 in 32 bits.
    const uint64_t indexEnd = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2;
    const uint64_t vertexEnd = uint64_t(subMesh.firstVertex) + subMesh.vertexCount;
    // Indices are read as 16-bit values, so they must start at an even byte. A range that ends
    // exactly at the end of the data is accepted.
    return subMesh.firstByte % 2 == 0 && indexEnd <= mesh.indexBuffer.size() &&
           vertexEnd <= mesh.vertexData.GetVertexCount();
}
} // namespace

// Used for both the loaded flags and the records, so the two speak of the same material. A slot
// without a used submesh gets 0, which the cache reports as not loaded.
int32_t SubMeshMaterial(const RenderEntry& entry, uint32_t subMesh)
{
    return subMesh < entry.usedSubMeshCount ? entry.materials[subMesh] : 0;
}

// Copies the entry's state into the record and decides whether it is drawn. True means the record
// is valid and, unless it is a nested canvas, holds one mesh reference that the caller must pass
// on or release. False leaves it invalid without a mesh or a reference. nonFinite is not written
// for a nested canvas, so the caller sets it beforehand.
bool MakeDrawRecord(DrawRecord& record, const RenderEntry& entry, uint32_t subMesh, bool notWorldSpace,
                    bool materialLoaded, bool& nonFinite)
{
    const bool used = subMesh < entry.usedSubMeshCount;
    static const SubMesh kDefaultSubMesh;
    const SubMesh& descriptor = used ? entry.subMeshes[subMesh] : kDefaultSubMesh;
    record.material = SubMeshMaterial(entry, subMesh);
    record.mainTexture = entry.mainTexture;
    record.alphaTexture = entry.alphaTexture;
    record.texelSize = entry.texelSize;
    record.vertexData = entry.vertexData;
    // A byte offset in spite of the field's name: WriteTransferGeometry adds it to the index
    // buffer's byte pointer before casting.
    record.firstIndex = int32_t(descriptor.firstByte);
    record.indexCount = int32_t(descriptor.indexCount);
    record.firstVertex = int32_t(descriptor.firstVertex);
    record.vertexCount = int32_t(descriptor.vertexCount);
    record.matrix = entry.matrix;
    record.overlap = entry.overlap;
    record.bounds = entry.canvasBounds;
    record.color = entry.color;
    record.groupAlpha = entry.groupAlpha;
    record.clipRect = entry.clipRect;
    record.alphaOnly = entry.alphaOnly;
    record.clipEnabled = entry.clipEnabled;
    record.nestedCanvas = entry.nestedCanvas;
    record.flat = entry.flat;
    record.cull = entry.cull;
    record.valid = 1;
    // Skips all the tests below, since a nested canvas has no mesh or material to check, yet its
    // record must keep its place in the draw order.
    if (record.nestedCanvas != 0)
    {
        record.vertexData = nullptr;
        return true;
    }
    const Vector4f& a = record.overlap.first;
    const Vector4f& b = record.overlap.second;
    // One component without extent is enough: a rectangle from x = 10 to x = 10 is empty. This
    // rules out a record only on canvases that are not in world space.
    const bool emptyRect = a.x >= b.x || a.y >= b.y || a.z >= b.z || a.w >= b.w;
    // An element without geometry (a cleared one has empty, infinite bounds) has nothing to misplace.
    const bool hasGeometry = record.vertexData != nullptr && record.indexCount != 0 && record.vertexCount != 0;
    nonFinite = hasGeometry && !(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(a.w));
    // The mesh is looked into last. hasGeometry has by then proved the pointer is not null, and
    // the fill relies on the range test because it reads vertices and indices without checking
    // them again.
    const bool drawn = hasGeometry && !nonFinite && !(notWorldSpace && emptyRect) && record.cull == 0 &&
                       record.groupAlpha > 0.0f && record.color.a > 0.0f && materialLoaded &&
                       IsSubMeshInside(*record.vertexData, descriptor);
    if (!drawn)
    {
        record.valid = 0;
        record.vertexData = nullptr;
        return false;
    }
    // Taken once per record, so a mesh drawn with three submeshes gets three references. They keep
    // it alive until the fill, even if the element drops its mesh meanwhile.
    record.vertexData->AddRef();
    return true;
}

// Starts a new build and returns without waiting for it. vertexCount and indexCount set the size
// of the destination buffers, so they must cover everything the accepted records will write. If
// there is no device or nothing to draw, the batch data is left with no batches and no pending
// fill.
void ScheduleGeometry(CanvasBatchData& batchData, int32_t entryCount, const RenderEntry* entries, int32_t vertexCount,
                      int32_t indexCount, const GeometrySettings& settings, float alpha)
{
    GfxDevice* device = FindGfxDevice();
    // The earlier fill must end first: it still reads the transfers and writes the buffers that
    // are about to be reused.
    if (batchData.deviceHandle != 0 && device != nullptr)
        device->EndGeometryJob(batchData.deviceHandle);
    batchData.deviceHandle = 0;
    // Done before the device test, so that without a device no stale batches remain.
    ReleaseDrawCallSheets(batchData);
    if (device == nullptr)
        return;
    PrepareBuffers(*device, batchData, vertexCount, indexCount);
    if (entryCount <= 0 || vertexCount <= 0 || indexCount <= 0 || batchData.vertexBuffer == nullptr ||
        batchData.indexBuffer == nullptr)
        return;
    ROVED_CHECK_VOID(GetJobSystemQueue() != nullptr, "Canvas geometry needs the job system");

    void* block = ROVED_MALLOC(kMemTempJobAlloc, sizeof(GeometryChain));
    auto* chain = new (block) GeometryChain();
    // Adding 0.5 before the floor rounds to the nearest byte: an alpha of 0.5 gives 128. The clamp
    // keeps the conversion inside a byte.
    chain->canvasColor = ColorRGBA8(255, 255, 255, uint8_t(std::floor(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f)));
    chain->entries = entries;
    chain->notWorldSpace = settings.notWorldSpace;
    chain->normalizedBucketSize = settings.normalizedBucketSize;
    chain->bucketPixelSize = settings.bucketPixelSize;
    chain->batchData = &batchData;
    chain->rangeCount = SplitIntoJobRanges(chain->ranges, entryCount, kMinimumEntriesPerRange);
    chain->rangeCount = std::clamp(chain->rangeCount, 1, kMaxRanges);
    // A slot per submesh an entry draws: each range's records start after those of
    // the ranges before it. Whether each slot's material is loaded is asked here,
    // never by the jobs (see LoadedMaterialCache).
    uint32_t recordTotal = 0;
    LoadedMaterialCache materials;
    batchData.materialLoaded.clear();
    for (int32_t r = 0; r < chain->rangeCount; ++r)
    {
        chain->recordStarts[r] = recordTotal;
        const JobRange& range = chain->ranges[r];
        for (uint64_t e = range.start; e < range.start + range.count; ++e)
        {
            // Entries with 0, 1 and 3 used submeshes take 1 + 1 + 3 = 5 slots. FillDrawRecords
            // walks them by the same rule; a difference would let one range write into the next.
            const uint32_t subMeshes = std::max(entries[e].usedSubMeshCount, 1u);
            for (uint32_t k = 0; k < subMeshes; ++k)
                batchData.materialLoaded.push_back(materials.IsLoaded(SubMeshMaterial(entries[e], k)) ? 1 : 0);
            recordTotal += subMeshes;
        }
    }
    // Taken after the last push_back, because a growing array may move its data.
    chain->materialLoaded = batchData.materialLoaded.data();
    // The slots start out without values. The range jobs fill the ones they keep, and later steps
    // stop at recordCount, so nothing reads an unwritten record.
    batchData.records.resize_uninitialized(recordTotal);
    batchData.sortedRecords.resize_uninitialized(recordTotal);
    batchData.transfers.resize_uninitialized(recordTotal);
    chain->records = batchData.records.data();
    chain->sorted = batchData.sortedRecords.data();
    chain->transfers = batchData.transfers.data();
    // Read once here, so all vertices of a build use the same colour space even if the setting
    // changes before the fill.
    chain->linearColorSpace = GetActiveColorSpace() == kLinearColorSpace;
    if (const Material* material = GetDefaultCanvasMaterial())
        chain->defaultMaterial = material->GetInstanceID();

    JobGroupFence ranges;
    QueueJobForEach(ranges, &FillDrawRecords, chain, chain->rangeCount, &CombineDrawRecords);
    JobGroupFence sorted;
    QueueJobAfter(sorted, &SortDrawRecordsJob, chain, ranges);
    JobGroupFence built;
    QueueJobAfter(built, &BuildBatchesJob, chain, sorted);
    // Covers the jobs up to the batches but not the vertex fill, which is tracked by deviceHandle.
    batchData.fence = built;

    chain->output.userData = chain;
    GeometryJobInstruction fill;
    fill.handle = device->AllocateGeometryJobHandle();
    // The fill reads the transfers that the batch job writes, so it may not start earlier.
    fill.dependency = built;
    fill.vertexBuffer = batchData.vertexBuffer->GetBuffer();
    fill.vertexSize = uint32_t(vertexCount) * kCanvasVertexSize;
    fill.indexBuffer = batchData.indexBuffer->GetBuffer();
    fill.indexSize = uint32_t(indexCount) * 2;
    fill.output = &chain->output;
    batchData.deviceHandle = fill.handle;
    // From here on the fill may run at any moment and free the chain, so this has to be the last
    // step that uses it.
    device->ScheduleGeometryJobs(&WriteCanvasGeometry, &fill, 1);
}

// Waits for the jobs first, after which the batches and draw calls can be read, and then for the
// device's fill of the buffers. Clearing the handle means a second call has no fill left to end.
void WaitForGeometry(CanvasBatchData& batchData)
{
    WaitForJobGroupFence(batchData.fence);
    if (batchData.deviceHandle == 0)
        return;
    if (GfxDevice* device = FindGfxDevice())
        device->EndGeometryJob(batchData.deviceHandle);
    batchData.deviceHandle = 0;
}
} // namespace UI
