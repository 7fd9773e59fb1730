/*
 * Expands 16-bit triangle strips into index lists and merges duplicate mesh vertices in place. The
 * strip functions share one walker that drops degenerate triangles and fixes the winding, so the
 * count and both expansions agree on which triangles exist. Welding first checks the whole mesh,
 * then hashes each vertex by position, looks for an equal kept vertex in that bucket, compacts the
 * arrays as it goes and rewrites the indices last.
 */
#include "Runtime/Geometry/TriangleStrips.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || a == c || b == c;
}

// Calls emit(a, b, c) for every triangle of the strip in order.
template <typename Emit> void ForEachStripTriangle(const uint16_t* strip, int32_t count, Emit emit)
{
    for (int32_t i = 0; i + 2 < count; ++i)
    {
        uint16_t a = strip[i];
        uint16_t b = strip[i + 1];
        uint16_t c = strip[i + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // Each step along a strip flips the winding, so odd positions swap their first two
        // indices: the strip 0 1 2 3 gives (0,1,2) and then (2,1,3). The parity comes from i, so a
        // skipped triangle still counts.
        if (i % 2 == 0)
            emit(a, b, c);
        else
            emit(b, a, c);
    }
}

uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

uint32_t PositionBucket(const Vector3f& position, uint32_t mask)
{
    uint32_t h = (Bits(position.x) + 11u * Bits(position.y) - 17u * Bits(position.z)) & 0x7FFFFFFFu;
    return mask & (h ^ (h >> 12) ^ (h >> 22));
}

bool SamePosition(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool SameAttributes(const float* a, const float* b)
{
    for (int k = 0; k < 4; ++k)
    {
        // The negated comparison makes a NaN among the first four count as different. The last
        // four compare by bits, so 0.0 and -0.0 differ there while identical NaN patterns match.
        if (!(std::fabs(a[k] - b[k]) <= 1e-6) || Bits(a[k + 4]) != Bits(b[k + 4]))
            return false;
    }
    return true;
}

bool CanWeld(size_t vertexCount, const dynamic_array<float>& attributes, const dynamic_array<uint16_t>& indices)
{
    ROVED_CHECK(attributes.empty() || attributes.size() == vertexCount * kWeldAttributesPerVertex, false,
                "Cannot weld a mesh of %zu vertices with %zu attribute values: %d per vertex expected.", vertexCount,
                attributes.size(), kWeldAttributesPerVertex);
    ROVED_CHECK(vertexCount <= size_t(kMaxWeldVertexCount), false,
                "Cannot weld a mesh of %zu vertices: 16-bit indices reach at most %d.", vertexCount,
                kMaxWeldVertexCount);
    for (uint16_t index : indices)
    {
        // Checked here because the rewrite at the end of WeldVertices looks into remap with each
        // index without another test.
        ROVED_CHECK(index < vertexCount, false, "Cannot weld a mesh whose index %u names no vertex (%zu vertices).",
                    unsigned(index), vertexCount);
    }
    return true;
}
} // namespace

int32_t CountTrianglesInStrip(const uint16_t* strip, int32_t count)
{
    int32_t triangles = 0;
    ForEachStripTriangle(strip, count, [&](uint16_t, uint16_t, uint16_t) { ++triangles; });
    return triangles;
}

void AppendStripTriangles(const uint16_t* strip, int32_t count, dynamic_array<uint32_t>& out)
{
    out.reserve(out.size() + 3 * size_t(CountTrianglesInStrip(strip, count)));
    ForEachStripTriangle(strip, count,
                         [&](uint16_t a, uint16_t b, uint16_t c)
                         {
                             out.push_back(a);
                             out.push_back(b);
                             out.push_back(c);
                         });
}

void DestripifyToUInt16(const uint16_t* strip, int32_t count, uint16_t* out)
{
    ForEachStripTriangle(strip, count,
                         [&](uint16_t a, uint16_t b, uint16_t c)
                         {
                             *out++ = a;
                             *out++ = b;
                             *out++ = c;
                         });
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<float>& attributes, dynamic_array<uint16_t>& remap,
                  dynamic_array<uint16_t>& indices)
{
    const size_t n = positions.size();
    if (!CanWeld(n, attributes, indices))
    {
        remap.clear();
        return false;
    }
    const bool hasAttributes = !attributes.empty();
    // A power of two lets a mask replace the modulo: five vertices get 8 buckets, mask 7 and a
    // table of 13 entries. An empty mesh still gets one bucket.
    const uint32_t buckets = std::bit_ceil(uint32_t(std::max<size_t>(n, 1)));
    const uint32_t mask = buckets - 1;
    // Bucket heads (-1: empty), then one chain link per kept vertex.
    dynamic_array<int32_t> table(buckets + n, -1, kMemDefault);
    int32_t* heads = table.data();
    int32_t* links = table.data() + buckets;
    remap.resize(n);

    uint32_t kept = 0;
    // kept never exceeds i, so compacting in place overwrites no vertex that is still to be read.
    // Positions A B A C give remap 0 1 0 2 and leave A B C.
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f position = positions[i];
        const float* vertexAttributes = hasAttributes ? &attributes[i * kWeldAttributesPerVertex] : nullptr;
        const uint32_t bucket = PositionBucket(position, mask);
        int32_t match = -1;
        // The chains hold kept vertices only, so the tolerance does not add up: first attributes
        // of 0, 0.8e-6 and 1.6e-6, all else equal, merge the second into the first but keep the
        // third.
        for (int32_t f = heads[bucket]; f != -1; f = links[f])
        {
            if (SamePosition(positions[f], position) &&
                (!hasAttributes || SameAttributes(vertexAttributes, &attributes[size_t(f) * kWeldAttributesPerVertex])))
            {
                match = f;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = uint16_t(match);
            continue;
        }
        remap[i] = uint16_t(kept);
        positions[kept] = position;
        if (hasAttributes)
        {
            // Source and destination are the same address until the first merge, which memcpy does
            // not allow.
            std::memmove(&attributes[kept * kWeldAttributesPerVertex], vertexAttributes,
                         sizeof(float) * kWeldAttributesPerVertex);
        }
        links[kept] = heads[bucket];
        heads[bucket] = int32_t(kept);
        ++kept;
    }

    if (kept == n)
        return false;
    positions.resize(kept);
    if (hasAttributes)
        attributes.resize(size_t(kept) * kWeldAttributesPerVertex);
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}

bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& remap,
                         dynamic_array<uint16_t>& indices)
{
    dynamic_array<float> noAttributes(kMemDynamicArray);
    return WeldVertices(positions, noAttributes, remap, indices);
}
