/*
 * Turns a canvas's draw records into a draw order, then into batches, draw calls and vertex
 * transfers. ComputeDrawRecordDepths raises a record above overlapped ones it cannot batch with,
 * then sorts by depth, material, texture and own index, so that records able to share a draw call
 * come together. BuildBatches walks that sorted output, cuts it by material and batch key, and
 * moves each valid record's vertex data reference into its transfer. Sheets, draw calls and
 * buffers stay in CanvasBatchData until ResetBatchData waits for the jobs and releases them.
 * Property names and default materials are shared by all canvases.
 */
#include "Runtime/UI/CanvasBatching.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

namespace UI
{
// ---- Shader property names ----------------------------------------------------------------------

namespace
{
// Static storage: the names are queued until the property-name registry exists.
UIShaderPropertyNames gNames;
bool gNamesRequested = false;
} // namespace

void InitUIShaderPropertyNames()
{
    // A repeated call returns here, so each name is queued once whether the static initialiser
    // below or another caller comes first.
    if (gNamesRequested)
        return;
    gNamesRequested = true;
    gNames.mainTex.Init("_MainTex");
    gNames.alphaTex.Init("_AlphaTex");
    gNames.mainTexTexelSize.Init("_MainTex_TexelSize");
    gNames.textureSampleAdd.Init("_TextureSampleAdd");
    gNames.useClipRect.Init("_UseClipRect");
    gNames.clipRect.Init("_ClipRect");
    gNames.guiZTestMode.Init("roved_GUIZTestMode");
}

const UIShaderPropertyNames& GetUIShaderPropertyNames()
{
    return gNames;
}

// Runs the queueing during static initialisation. It has to stay below gNames: objects of one
// source file are initialised in the order of their definitions, so the names exist before Init
// touches them.
[[maybe_unused]] const bool gUIShaderPropertyNamesQueued = (InitUIShaderPropertyNames(), true);

// ---- Overlap helpers ----------------------------------------------------------------------------

OverlapVectors MakeOverlapVectors(const MinMaxAABB& bounds)
{
    // Two rectangles overlap when every component of one's first vector is less than the same
    // component of the other's second. Negating the far edges turns "max > min" into the same
    // less-than test. The test is strict, so touching edges do not count: for x ranges 0..10 and
    // 10..20 the third component compares -10 < -10, which fails.
    return OverlapVectors{Vector4f{bounds.m_Min.x, bounds.m_Min.y, -bounds.m_Max.x, -bounds.m_Max.y},
                          Vector4f{bounds.m_Max.x, bounds.m_Max.y, -bounds.m_Min.x, -bounds.m_Min.y}};
}

bool IsFlat(const MinMaxAABB& bounds)
{
    // Both z ends must lie near the plane z = 0, so an element that is tilted or moved off the
    // plane is not flat. A NaN fails the comparison and also counts as not flat.
    return std::fabs(bounds.m_Min.z) <= 0.001f && std::fabs(bounds.m_Max.z) <= 0.001f;
}

void RenderEntry::ReleaseVertexData()
{
    // The pointer is cleared after the release, so a second call gives nothing back twice.
    if (vertexData != nullptr)
        vertexData->Release(kMemVertexData);
    vertexData = nullptr;
}

bool IsSameBatchKey(const DrawRecord& a, const DrawRecord& b)
{
    if (a.material != b.material || a.clipEnabled != b.clipEnabled || a.mainTexture != b.mainTexture ||
        a.alphaOnly != b.alphaOnly)
        return false;
    // Both sides have the same clipEnabled by now, so testing one is enough. Without clipping the
    // rectangles are unused and may differ.
    if (a.clipEnabled == 0)
        return true;
    return std::fabs(a.clipRect.x - b.clipRect.x) <= 1e-6f && std::fabs(a.clipRect.y - b.clipRect.y) <= 1e-6f &&
           std::fabs(a.clipRect.width - b.clipRect.width) <= 1e-6f &&
           std::fabs(a.clipRect.height - b.clipRect.height) <= 1e-6f;
}

// ---- Depth pass ---------------------------------------------------------------------------------

namespace
{
// The grid spans at most this many cells per axis: a record is appended to every
// cell it covers, so tiny cells over a large canvas would cost without end. Since two
// records overlap only where they share a cell, larger cells change no depth.
constexpr int32_t kMaxCellsPerAxis = 64;

bool IsFiniteRect(const MinMaxAABB& bounds)
{
    // Only x and y are tested, because the grid never uses z.
    return std::isfinite(bounds.m_Min.x) && std::isfinite(bounds.m_Min.y) && std::isfinite(bounds.m_Max.x) &&
           std::isfinite(bounds.m_Max.y);
}

// Records that fail this test never enter the grid; ComputeDrawRecordOrder gives each a new depth
// above everything before it.
bool IsPlacedInGrid(const DrawRecord& record)
{
    return record.flat != 0 && record.nestedCanvas == 0;
}

// The upper ends are exclusive, so equal ends mean that no cell is covered.
struct CellSpan
{
    int32_t x0, x1, y0, y1; // [x0, x1) x [y0, y1), relative to the grid's origin
};

// The dense grid over the placed records' bounds. Each cell keeps its records in a
// chain of chunks, so that a cell's records lie together in memory however the
// placements of other cells interleave with them. A cell's chain is valid only
// while its stamp equals the current generation, so emptying the grid is one step.
class DepthGrid
{
public:
    // The grid keeps the records pointer and reads through it on every placement, so the array
    // must outlive the grid and stay unchanged.
    DepthGrid(const DrawRecord* records, int32_t count, int32_t cellSize)
        : m_Records(records), m_Heads(kMemTempAlloc), m_Stamps(kMemTempAlloc), m_Chunks(kMemTempAlloc)
    {
        MinMaxAABB area;
        for (int32_t i = 0; i < count; ++i)
            if (IsPlacedInGrid(records[i]) && IsFiniteRect(records[i].bounds))
            {
                area.Encapsulate(records[i].bounds.m_Min);
                area.Encapsulate(records[i].bounds.m_Max);
            }
        m_CellSize = double(std::max(cellSize, 1));
        // With no finite record to place, the grid keeps no cells; Span then returns an empty span
        // and every placement yields depth 0.
        if (!(area.m_Min.x <= area.m_Max.x))
            return;
        const double extent = std::max(double(area.m_Max.x) - area.m_Min.x, double(area.m_Max.y) - area.m_Min.y);
        // Dividing by two less than the limit leaves room for the partly covered cells at both
        // ends. With cellSize 100 and x from -50 to 12350, the extent 12400 / 62 gives cells of
        // 200; the origin is floor(-0.25) = -1, the end ceil(61.75) = 62, and the width 62 + 1 + 1
        // = 64, just within the limit.
        m_CellSize = std::max(m_CellSize, std::ceil(extent / double(kMaxCellsPerAxis - 2)));
        m_OriginX = std::floor(double(area.m_Min.x) / m_CellSize);
        m_OriginY = std::floor(double(area.m_Min.y) / m_CellSize);
        m_Width = int32_t(std::ceil(double(area.m_Max.x) / m_CellSize) - m_OriginX) + 1;
        m_Height = int32_t(std::ceil(double(area.m_Max.y) / m_CellSize) - m_OriginY) + 1;
        m_Width = std::clamp(m_Width, 1, kMaxCellsPerAxis);
        m_Height = std::clamp(m_Height, 1, kMaxCellsPerAxis);
        // The heads may stay uninitialised: the stamps start at 0 and the generation at 1, so Head
        // writes -1 into a cell before its value is first read.
        m_Heads.resize_uninitialized(size_t(m_Width) * size_t(m_Height));
        m_Stamps.resize(size_t(m_Width) * size_t(m_Height), 0u);
        // This is only a starting estimate. A record covering many cells is stored once per cell,
        // and the array then grows.
        m_Chunks.reserve(size_t(count) * 2 / kChunkSize + m_Heads.size());
    }

    // The old chunks stay allocated but can no longer be reached, since every stamp is now out of
    // date.
    void Empty() { ++m_Generation; }

    // Places the record and returns its depth in the grid (0 when it covers no cell).
    int32_t PlaceInDepthGrid(int32_t recordIndex)
    {
        const DrawRecord& record = m_Records[recordIndex];
        const CellSpan span = Span(record.bounds);
        int32_t depth = 0;
        // The depth is settled over all covered cells before anything is stored. A record that
        // gets 1 in one cell and 0 in the next must be stored as 1 in both; storing it during this
        // pass would leave too low a depth in the cells visited first.
        for (int32_t x = span.x0; x < span.x1; ++x)
            for (int32_t y = span.y0; y < span.y1; ++y)
                depth = std::max(depth, DepthInCell(CellIndex(x, y), record));
        for (int32_t x = span.x0; x < span.x1; ++x)
            for (int32_t y = span.y0; y < span.y1; ++y)
            {
                const int32_t cell = CellIndex(x, y);
                int32_t head = Head(cell);
                // A new chunk goes to the front of the chain, so only the head can be partly
                // filled and this one check finds the free slot.
                if (head < 0 || m_Chunks[size_t(head)].count == kChunkSize)
                {
                    m_Chunks.emplace_back();
                    m_Chunks.back().count = 0;
                    m_Chunks.back().next = head;
                    head = int32_t(m_Chunks.size()) - 1;
                    m_Heads[size_t(cell)] = head;
                }
                // The reference is taken after the append above, which may move the whole chunk
                // array.
                Chunk& chunk = m_Chunks[size_t(head)];
                const int32_t at = chunk.count++;
                chunk.minX[at] = record.overlap.first.x;
                chunk.minY[at] = record.overlap.first.y;
                chunk.negMaxX[at] = record.overlap.first.z;
                chunk.negMaxY[at] = record.overlap.first.w;
                chunk.depth[at] = depth;
                chunk.record[at] = recordIndex;
            }
        return depth;
    }

private:
    // A chunk keeps its entries' first overlap vectors component by component, so
    // that one comparison tests four entries against the record being placed.
    static constexpr int32_t kChunkSize = 32;
    // The arrays are aligned to 16 bytes because _mm_load_ps requires it; offsets that are
    // multiples of four floats keep that alignment.
    struct Chunk
    {
        alignas(16) float minX[kChunkSize];
        alignas(16) float minY[kChunkSize];
        alignas(16) float negMaxX[kChunkSize];
        alignas(16) float negMaxY[kChunkSize];
        int32_t depth[kChunkSize];
        int32_t record[kChunkSize];
        int32_t count;
        int32_t next;
    };
    // Entries are read in groups of four even when the last group is partly filled; a size
    // divisible by four keeps those reads inside the arrays.
    static_assert(kChunkSize % 4 == 0);

    // Bit i set: entry at + i overlaps the record whose second vector is given.
    static uint32_t OverlapMask(const Chunk& chunk, int32_t at, __m128 secondX, __m128 secondY, __m128 secondZ,
                                __m128 secondW)
    {
        const __m128 x = _mm_cmplt_ps(_mm_load_ps(chunk.minX + at), secondX);
        const __m128 y = _mm_cmplt_ps(_mm_load_ps(chunk.minY + at), secondY);
        const __m128 z = _mm_cmplt_ps(_mm_load_ps(chunk.negMaxX + at), secondZ);
        const __m128 w = _mm_cmplt_ps(_mm_load_ps(chunk.negMaxY + at), secondW);
        return uint32_t(_mm_movemask_ps(_mm_and_ps(_mm_and_ps(x, y), _mm_and_ps(z, w))));
    }

    int32_t CellIndex(int32_t x, int32_t y) const { return y * m_Width + x; }

    int32_t Head(int32_t cell)
    {
        // The first touch of a cell in a generation drops its old chain. DepthInCell and
        // PlaceInDepthGrid must therefore read heads through here and not from m_Heads directly.
        if (m_Stamps[size_t(cell)] != m_Generation)
        {
            m_Stamps[size_t(cell)] = m_Generation;
            m_Heads[size_t(cell)] = -1;
        }
        return m_Heads[size_t(cell)];
    }

    // Cells from floor(min / s) up to, not including, ceil(max / s) on each axis.
    CellSpan Span(const MinMaxAABB& bounds) const
    {
        // A record with infinite or NaN bounds covers no cell: it gets depth 0 and is never
        // stored, so later records do not see it.
        if (m_Heads.empty() || !IsFiniteRect(bounds))
            return CellSpan{0, 0, 0, 0};
        // The clamp is done in double, before the conversion, so that a position far outside the
        // grid cannot overflow the int32_t.
        auto cell = [](double index, double origin, int32_t size)
        { return int32_t(std::clamp(index - origin, 0.0, double(size))); };
        // With cells of 100 and origin 0, x from 50 to 250 gives floor(0.5) = 0 and ceil(2.5) = 3,
        // so cells 0, 1 and 2. A zero-width record at x = 200 gives 2 and 2 and covers nothing.
        return CellSpan{cell(FloorOf(double(bounds.m_Min.x) / m_CellSize), m_OriginX, m_Width),
                        cell(CeilOf(double(bounds.m_Max.x) / m_CellSize), m_OriginX, m_Width),
                        cell(FloorOf(double(bounds.m_Min.y) / m_CellSize), m_OriginY, m_Height),
                        cell(CeilOf(double(bounds.m_Max.y) / m_CellSize), m_OriginY, m_Height)};
    }

    // std::floor and std::ceil, inline: without SSE4.1 the library's are calls, four
    // per placed record. A double of magnitude 2^52 or more is an integer already.
    static double FloorOf(double value)
    {
        // The negated comparison also catches NaN and infinity, which must not reach the integer
        // conversion.
        if (!(std::fabs(value) < 4503599627370496.0))
            return value;
        // The conversion cuts towards zero, which is too high for negative fractions: -0.5 becomes
        // 0, is found greater than the value, and is lowered to -1.
        const double truncated = double(int64_t(value));
        return truncated > value ? truncated - 1.0 : truncated;
    }
    static double CeilOf(double value)
    {
        if (!(std::fabs(value) < 4503599627370496.0))
            return value;
        const double truncated = double(int64_t(value));
        return truncated < value ? truncated + 1.0 : truncated;
    }

    // The depth the record takes in one cell: 0 over nothing; over the highest
    // overlapped depth t, t when every record there shares its batch key, else t + 1.
    int32_t DepthInCell(int32_t cell, const DrawRecord& record)
    {
        // Starting at -1 tells "nothing overlapped" apart from an overlapped record at depth 0.
        int32_t top = -1;
        bool allSameKey = true;
        const Vector4f& second = record.overlap.second;
        const __m128 secondX = _mm_set1_ps(second.x), secondY = _mm_set1_ps(second.y);
        const __m128 secondZ = _mm_set1_ps(second.z), secondW = _mm_set1_ps(second.w);
        for (int32_t c = Head(cell); c >= 0; c = m_Chunks[size_t(c)].next)
        {
            const Chunk& chunk = m_Chunks[size_t(c)];
            for (int32_t at = 0; at < chunk.count; at += 4)
            {
                // The comparison handles four entries at once. With 6 entries and at = 4, two are
                // left and the mask is cut to its lowest two bits.
                uint32_t mask = OverlapMask(chunk, at, secondX, secondY, secondZ, secondW);
                if (chunk.count - at < 4)
                    mask &= (1u << (chunk.count - at)) - 1u; // the slots past the last entry hold nothing
                // Clearing the lowest set bit on each turn visits just the overlapping entries.
                for (; mask != 0; mask &= mask - 1)
                {
                    const int32_t i = at + __builtin_ctz(mask);
                    const int32_t depth = chunk.depth[i];
                    // An entry below the highest depth found cannot change the result, so its key
                    // is not compared.
                    if (depth < top)
                        continue;
                    const bool same = IsSameBatchKey(m_Records[chunk.record[i]], record);
                    if (depth > top)
                    {
                        // A higher depth starts the key check afresh, whatever the lower records
                        // had. Over two records at depth 2, one with the same key and one without,
                        // the result is 3; if both share the key it is 2, and the own index then
                        // keeps them in order within that depth.
                        top = depth;
                        allSameKey = same;
                    }
                    else
                        allSameKey = allSameKey && same;
                }
            }
        }
        if (top < 0)
            return 0;
        return allSameKey ? top : top + 1;
    }

    const DrawRecord* m_Records;
    double m_CellSize = 1.0;
    double m_OriginX = 0.0;
    double m_OriginY = 0.0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // Must differ from the 0 the stamps are filled with, or cells never touched would pass as
    // valid.
    uint32_t m_Generation = 1;
    dynamic_array<int32_t> m_Heads;
    dynamic_array<uint32_t> m_Stamps;
    dynamic_array<Chunk> m_Chunks;
};

// Depth, material (both signed), main texture (unsigned), own index (signed), as two
// words compared unsigned.
struct DepthSortKey
{
    uint64_t high;
    uint64_t low;
    int32_t position;

    bool operator<(const DepthSortKey& other) const
    {
        return high != other.high ? high < other.high : low < other.low;
    }
};

constexpr uint32_t Biased(int32_t value)
{
    // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF and 0
    // becomes 0x80000000.
    return uint32_t(value) ^ 0x80000000u;
}
} // namespace

namespace
{
// The positions of the records in draw order.
void ComputeDrawRecordOrder(const DrawRecord* records, int32_t count, int32_t cellSize, int32_t* order)
{
    // Walks the records in input order, as a later record is drawn over an earlier one. Suppose
    // two flat records get depths 0 and 1 and two that are not flat follow: these get 2 and 3. The
    // next flat record empties the grid and sets base to 4, so it lies above them even where
    // nothing overlaps.
    DepthGrid grid(records, count, cellSize);
    dynamic_array<DepthSortKey> keys(kMemTempAlloc);
    keys.resize_uninitialized(size_t(count));
    int32_t base = 0;
    int32_t highest = 0;
    bool inRun = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const DrawRecord& record = records[i];
        int32_t depth;
        if (IsPlacedInGrid(record))
        {
            // A run of records that are not flat (or markers) ended: everything
            // from here lies above it.
            if (inRun)
            {
                grid.Empty();
                base = highest + 1;
                inRun = false;
            }
            depth = base + grid.PlaceInDepthGrid(i);
            highest = std::max(highest, depth);
        }
        else
        {
            // Each such record takes a depth of its own above all earlier ones, so the sort cannot
            // move it past its neighbours to group materials.
            depth = ++highest;
            inRun = true;
        }
        keys[size_t(i)] = DepthSortKey{uint64_t(Biased(depth)) << 32 | Biased(record.material),
                                       uint64_t(uint32_t(record.mainTexture)) << 32 | Biased(record.ownIndex), i};
    }
    std::sort(keys.begin(), keys.end());
    for (int32_t i = 0; i < count; ++i)
        order[i] = keys[size_t(i)].position;
}

DepthOrderInput DepthOrderInputOf(const DrawRecord& record)
{
    // Colour and group alpha are left out, as they have no part in the order; a change to them
    // alone keeps the memo valid. Anything new that DepthInCell or the sort key reads belongs here
    // too, or a stale order would be kept.
    DepthOrderInput input;
    input.bounds[0] = record.bounds.m_Min.x;
    input.bounds[1] = record.bounds.m_Min.y;
    input.bounds[2] = record.bounds.m_Max.x;
    input.bounds[3] = record.bounds.m_Max.y;
    std::memcpy(input.overlap, &record.overlap.first, sizeof(Vector4f));
    std::memcpy(input.overlap + 4, &record.overlap.second, sizeof(Vector4f));
    input.clipRect[0] = record.clipRect.x;
    input.clipRect[1] = record.clipRect.y;
    input.clipRect[2] = record.clipRect.width;
    input.clipRect[3] = record.clipRect.height;
    input.material = record.material;
    input.mainTexture = record.mainTexture;
    // Each flag gets eight bits of its own, so two different sets of flag values below 256 cannot
    // give the same word.
    input.flags = uint32_t(record.alphaOnly) | uint32_t(record.clipEnabled) << 8 | uint32_t(record.nestedCanvas) << 16 |
                  uint32_t(record.flat) << 24;
    return input;
}

// The records are read in draw order, out of memory order: each is asked for a few
// records ahead.
constexpr int32_t kCopyLead = 8;

void PrefetchRecord(const DrawRecord& record)
{
    const char* ahead = reinterpret_cast<const char*>(&record);
    for (size_t line = 0; line < sizeof(DrawRecord); line += 64)
        __builtin_prefetch(ahead + line);
    // A record that does not start on a 64-byte boundary can end one line beyond the last one the
    // loop asked for.
    __builtin_prefetch(ahead + sizeof(DrawRecord) - 1);
}

void CopyInOrder(const DrawRecord* records, const int32_t* order, int32_t count, DrawRecord* output)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (i + kCopyLead < count)
            PrefetchRecord(records[order[i + kCopyLead]]);
        output[i] = records[order[i]];
    }
}

// Bitwise equality of two inputs, a word at a time and inline: every frame that
// keeps its order compares every record, and a library memcmp call each was a
// visible share of the canvas frame.
bool SameInputBits(const DepthOrderInput& a, const DepthOrderInput& b)
{
    constexpr size_t kWords = sizeof(DepthOrderInput) / sizeof(uint32_t);
    static_assert(kWords * sizeof(uint32_t) == sizeof(DepthOrderInput), "an input is whole 32-bit fields");
    uint32_t left[kWords], right[kWords];
    // The copies let the floats be read as integers without breaking the aliasing rules. Comparing
    // bits makes 0.0 and -0.0 differ, which costs only a new sort, while a NaN with the same bits
    // still matches.
    std::memcpy(left, &a, sizeof left);
    std::memcpy(right, &b, sizeof right);
    uint32_t differ = 0;
    for (size_t i = 0; i < kWords; ++i)
        differ |= left[i] ^ right[i];
    return differ == 0;
}

// Copies the records in the memo's order while checking that each one's input is
// the one the memo holds for its place (compared as bytes: the same bits give the
// same order), so the records are read once. False at the first difference: the
// output is then incomplete and the order must be made again.
bool CopyInKeptOrder(const DrawRecord* records, int32_t count, int32_t cellSize, const DepthOrderMemo& memo,
                     DrawRecord* output)
{
    // The count must match before the kept order is used, since its entries index into records;
    // the cell size must match because it was part of how the order was made.
    if (memo.cellSize != cellSize || memo.order.size() != size_t(count) || memo.inputs.size() != size_t(count))
        return false;
    const int32_t* order = memo.order.data();
    for (int32_t i = 0; i < count; ++i)
    {
        if (i + kCopyLead < count)
            PrefetchRecord(records[order[i + kCopyLead]]);
        const DrawRecord& record = records[order[i]];
        const DepthOrderInput input = DepthOrderInputOf(record);
        if (!SameInputBits(memo.inputs[size_t(i)], input))
            return false;
        output[i] = record;
    }
    return true;
}

// Keeps the inputs in draw order, beside the order they gave.
void RememberDepthOrder(DepthOrderMemo& memo, const DrawRecord* records, int32_t count, int32_t cellSize)
{
    // Reads memo.order, so the new order has to be in place before this is called.
    memo.cellSize = cellSize;
    memo.inputs.resize_uninitialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        memo.inputs[size_t(i)] = DepthOrderInputOf(records[memo.order[size_t(i)]]);
}
} // namespace

void ComputeDrawRecordDepths(const DrawRecord* records, int32_t count, DrawRecord* output, int32_t cellSize,
                             DepthOrderMemo* memo)
{
    // An empty canvas also empties the memo, so no inputs are kept from records that are gone.
    if (count <= 0)
    {
        if (memo != nullptr)
        {
            memo->inputs.clear();
            memo->order.clear();
        }
        return;
    }
    if (memo == nullptr)
    {
        dynamic_array<int32_t> order(kMemTempAlloc);
        order.resize_uninitialized(size_t(count));
        ComputeDrawRecordOrder(records, count, cellSize, order.data());
        // The copy reads records out of order, so output must be a separate array; in place, it
        // would overwrite records not yet read.
        CopyInOrder(records, order.data(), count, output);
        return;
    }
    // An unchanged order is not computed again: a canvas rebuilt for new colours
    // (the usual steady change) sorts nothing.
    if (CopyInKeptOrder(records, count, cellSize, *memo, output))
        return;
    // A failed attempt may have filled part of the output; the final copy overwrites all of it.
    memo->order.resize_uninitialized(size_t(count));
    ComputeDrawRecordOrder(records, count, cellSize, memo->order.data());
    RememberDepthOrder(*memo, records, count, cellSize);
    CopyInOrder(records, memo->order.data(), count, output);
}

// ---- Batch pass ---------------------------------------------------------------------------------

float GammaToLinear(float value)
{
    return GammaToLinearSpace(value);
}

// The pool holds one reference to each sheet and a draw call using it holds another, so a count
// below 2 means the sheet is free. The caller must add its reference before asking again, or it
// would get the same sheet twice.
ShaderPropertySheet* AcquirePropertySheet(CanvasBatchData& batchData)
{
    for (ShaderPropertySheet* sheet : batchData.sheetPool)
        if (sheet->GetRefCount() < 2)
            return sheet;
    auto* sheet = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    batchData.sheetPool.push_back(sheet);
    return sheet;
}

namespace
{
float ToByteAndBack(float value)
{
    // Rounds to the 256 levels of a byte channel, so 0.5 comes back as a nearby multiple of 1/255.
    return float(FloatToUNorm8(value)) / 255.0f;
}

void FillDrawCallProperties(ShaderPropertySheet& sheet, const DrawRecord& record)
{
    const UIShaderPropertyNames& names = GetUIShaderPropertyNames();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // A sheet from the pool may still hold the values of an earlier draw call.
    sheet.Clear(true);
    sheet.ReservePropertyCount(6);
    sheet.SetTextureID(names.mainTex, record.mainTexture, kTexDim2D);
    sheet.SetTextureID(names.alphaTex, record.alphaTexture, kTexDim2D);
    sheet.SetVector(names.mainTexTexelSize, record.texelSize, kShaderPropertyFlagNone);
    const float add = record.alphaOnly != 0 ? 1.0f : 0.0f;
    sheet.SetVector(names.textureSampleAdd, Vector4f{add, add, add, 0.0f}, kShaderPropertyFlagNone);
    sheet.SetFloat(names.useClipRect, kShaderPropertyFlagNone, record.clipEnabled != 0 ? 1.0f : 0.0f);
    const Rectf& clip = record.clipRect;
    // The rectangle is passed as its min and max corners: x 10, y 20, width 100, height 50 becomes
    // 10, 20, 110, 70. Without clipping the infinite corners contain every point.
    sheet.SetVector(names.clipRect,
                    record.clipEnabled != 0
                        ? Vector4f{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height}
                        : Vector4f{-kInfinity, -kInfinity, kInfinity, kInfinity},
                    kShaderPropertyFlagNone);
}

// Whether q continues the draw call p started (the vertex limit aside).
bool ContinuesDrawCall(const DrawRecord& p, const DrawRecord& q)
{
    // p stays the first record of the call and is not replaced by the previous one, so the small
    // tolerance on clip rectangles cannot add up along a run.
    return q.nestedCanvas == 0 && IsSameBatchKey(p, q);
}

ColorRGBAf FinalColor(const ColorRGBAf& tint, const DrawRecord& record, bool linear)
{
    ColorRGBAf t = tint;
    ColorRGBAf c = record.color;
    if (linear)
    {
        // Both colours are converted before they are multiplied, since the product of converted
        // colours is not the converted product in general. The group alpha scales alpha only and
        // is used as it is.
        t = GammaToLinearSpace(t);
        c = GammaToLinearSpace(c);
    }
    return ColorRGBAf{t.r * c.r, t.g * c.g, t.b * c.b, t.a * c.a * record.groupAlpha};
}
} // namespace

// Vertex and index offsets start at 0 here, while batches are appended and draw calls numbered on
// from batchData's count, so it must arrive with no batches and a count of 0. Each transfer sits
// at the same index as its sorted record.
void BuildBatches(CanvasBatchData& batchData, DrawRecord* sortedRecords, VertexTransfer* transfers, int32_t count,
                  const ColorRGBAf& tint)
{
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const ColorRGBAf t{ToByteAndBack(tint.r), ToByteAndBack(tint.g), ToByteAndBack(tint.b), ToByteAndBack(tint.a)};
    MinMaxAABB bounds;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    int32_t i = 0;
    while (i < count)
    {
        DrawRecord& p = sortedRecords[i];
        if (p.nestedCanvas != 0)
        {
            // A nested canvas gets a batch without draw calls, which holds its place in the order
            // and separates the batches on either side even when their material is the same.
            batchData.batches.push_back(Batch{1, 0, 0, 0, 0});
            transfers[i].valid = 0;
            ++i;
            continue;
        }
        batchData.batches.push_back(Batch{0, 0, p.material, batchData.drawCallCount, 0});
        // This reference stays valid through the inner loop because nothing is appended to the
        // batches there.
        Batch& batch = batchData.batches.back();
        while (i < count && sortedRecords[i].nestedCanvas == 0 && sortedRecords[i].material == batch.material)
        {
            const int32_t start = i;
            const DrawRecord& first = sortedRecords[start];
            ShaderPropertySheet* sheet = AcquirePropertySheet(batchData);
            // Taken at once, so that the next call to AcquirePropertySheet skips this sheet.
            sheet->AddRef();
            FillDrawCallProperties(*sheet, first);
            batch.clipsRect |= first.clipEnabled != 0 ? 1 : 0;
            // The array only grows; entries beyond drawCallCount are reused. An old entry's sheet
            // pointer is overwritten without a release, so its reference must have been given back
            // before.
            if (size_t(batchData.drawCallCount) == batchData.drawCalls.size())
                batchData.drawCalls.push_back(DrawCall{});
            DrawCall& call = batchData.drawCalls[size_t(batchData.drawCallCount)];
            // The index start is a byte offset, two bytes per index, while the vertex start is a
            // count of vertices.
            call = DrawCall{sheet, indexTotal * 2, 0, vertexTotal, 0, {0, 0}, first.alphaOnly != 0 ? uint8_t(1) : uint8_t(0)};
            int32_t q = start;
            for (; q < count; ++q)
            {
                DrawRecord& record = sortedRecords[q];
                // The starting record passes both break tests, so every turn of the outer loop
                // consumes at least one record, even one that alone exceeds the vertex limit.
                if (q != start && !ContinuesDrawCall(first, record))
                    break;
                VertexTransfer& transfer = transfers[q];
                // An invalid record adds no geometry but does not split the call either. If no
                // valid record follows it, the call ends with zero vertices.
                if (record.valid == 0)
                {
                    transfer.valid = 0;
                    continue;
                }
                // The record that would not fit is left untouched and opens the next draw call,
                // still in the same batch if the material matches.
                if (q != start && uint32_t(vertexTotal - call.firstVertex + record.vertexCount) >
                                      kMaxVerticesPerDrawCall)
                    break;
                transfer = VertexTransfer{record.vertexData, record.firstVertex, record.vertexCount,
                                          record.firstIndex,  record.indexCount,  record.matrix,
                                          FinalColor(t, record, linear), call.firstVertex, 1};
                record.vertexData = nullptr; // the transfer holds the reference now
                vertexTotal += record.vertexCount;
                indexTotal += record.indexCount;
                bounds.Encapsulate(record.bounds.m_Min);
                bounds.Encapsulate(record.bounds.m_Max);
            }
            i = q;
            // The counts come from the running totals. If 8 vertices and 12 indices came before,
            // the call starts at vertex 8 and byte 24; after two quads of 4 vertices and 6 indices
            // the totals are 16 and 24, giving 8 vertices and 24 - 12 = 12 indices.
            call.vertexCount = vertexTotal - call.firstVertex;
            call.indexCount = indexTotal - call.firstIndex / 2;
            ++batchData.drawCallCount;
            ++batch.drawCallCount;
        }
    }
    batchData.bounds = bounds;
}

// ---- Batch data -------------------------------------------------------------------------------------

namespace
{
// Swapping with an empty local array frees the storage itself when the local goes out of scope.
template <typename T> void FreeArray(dynamic_array<T>& array)
{
    dynamic_array<T> empty(kMemRenderer);
    array.swap(empty);
}
} // namespace

void ResetBatchData(CanvasBatchData& batchData)
{
    // Must come first: the geometry jobs may still use the arrays and buffers released below.
    WaitForJobGroupFence(batchData.fence);
    if (batchData.deviceHandle != 0)
    {
        if (GfxDevice* device = FindGfxDevice())
            device->EndGeometryJob(batchData.deviceHandle);
        batchData.deviceHandle = 0;
    }
    // Gives back the draw calls' references, then the pool's. Only the first drawCallCount entries
    // are in use, so the count must not be reset before this loop.
    for (int32_t i = 0; i < batchData.drawCallCount; ++i)
        batchData.drawCalls[size_t(i)].properties->Release(kMemShader);
    for (ShaderPropertySheet* sheet : batchData.sheetPool)
        sheet->Release(kMemShader);
    if (batchData.vertexBuffer != nullptr)
        batchData.vertexBuffer->Release();
    if (batchData.indexBuffer != nullptr)
        batchData.indexBuffer->Release();
    FreeArray(batchData.batches);
    FreeArray(batchData.drawCalls);
    FreeArray(batchData.sheetPool);
    FreeArray(batchData.records);
    FreeArray(batchData.sortedRecords);
    FreeArray(batchData.transfers);
    FreeArray(batchData.depthOrder.inputs);
    FreeArray(batchData.depthOrder.order);
    batchData.depthOrder.cellSize = 0;
    // With the count, handles and pointers cleared, another call finds nothing left to release.
    batchData.drawCallCount = 0;
    batchData.bounds = MinMaxAABB();
    batchData.vertexBuffer = nullptr;
    batchData.indexBuffer = nullptr;
}

// ---- Default materials ------------------------------------------------------------------------------

namespace
{
Material* gDefaultMaterial = nullptr;
Material* gETC1Material = nullptr;
constexpr uint32_t kDefaultMaterialHideFlags = 61;

// Falls back to the error shader when there is no mapper or the named shader is not found, and
// returns null when that is missing too.
Material* CreateCanvasMaterial(const char* shaderName, const char* materialName)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kDefaultMaterialHideFlags);
    if (material != nullptr)
        material->SetName(materialName);
    return material;
}
} // namespace

Material* GetDefaultCanvasMaterial()
{
    // A null result is not remembered, so the next call tries again. A material made with the
    // error shader is kept until ForgetDefaultCanvasMaterials.
    if (gDefaultMaterial == nullptr)
        gDefaultMaterial = CreateCanvasMaterial("UI/Default", "Default UI Material");
    return gDefaultMaterial;
}

Material* GetETC1SupportedCanvasMaterial()
{
    if (gETC1Material == nullptr)
        gETC1Material = CreateCanvasMaterial("UI/DefaultETC1", "ETC1 Supported UI Material");
    return gETC1Material;
}

// Drops the pointers without destroying the materials; the next request for either one creates a
// new material.
void ForgetDefaultCanvasMaterials()
{
    gDefaultMaterial = nullptr;
    gETC1Material = nullptr;
}
} // namespace UI
