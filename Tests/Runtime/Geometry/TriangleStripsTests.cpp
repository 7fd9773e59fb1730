/*
 * Checks the conversion of triangle strips to lists and the welding of duplicate mesh vertices.
 * Strip cases go through counting, appending and 16-bit output, which have to agree with each
 * other. Welding works in place: positions shrink, the remap array gives the new index of each old
 * vertex, and the index list is rewritten through it. The return value tells whether anything
 * merged, and refused input must leave positions and indices as they were.
 */
#include "Runtime/Geometry/TriangleStrips.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Copies into a standard vector so that whole arrays can be compared and printed by the
// assertions.
template <typename T> std::vector<T> AsVector(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}
} // namespace

// Position i yields the triangle (i, i+1, i+2), with its first two corners swapped when i is odd
// so that the winding stays the same. Triangles with a repeated index are dropped. Parity follows
// the position in the strip, not the number of triangles emitted: in the second case position 3
// holds (2, 3, 4) and comes out as (3, 2, 4).
TEST(TriangleStripsTest, StripsBecomeTrianglesWithTheFirstTrianglesWinding)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        // The repeated pair joins two strips: positions 1 and 2 are skipped, position 3 is odd.
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{5, 6, 7, 8, 9}, {5, 6, 7, 7, 6, 8, 7, 8, 9}},
        {{4, 4, 4, 4}, {}},
        {{}, {}},
        {{0}, {}},
        {{0, 1}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.strip));
        const auto count = int32_t(c.strip.size());
        // The count leaves out degenerate triangles, so it matches what is written, not the strip
        // length minus two.
        EXPECT_EQ(int32_t(c.triangles.size() / 3), CountTrianglesInStrip(c.strip.data(), count));

        dynamic_array<uint32_t> appended({77, 88}, kMemDynamicArray);
        AppendStripTriangles(c.strip.data(), count, appended);
        std::vector<uint32_t> expected = {77, 88};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(expected, AsVector(appended)) << "appended after what was there";

        // One extra element holds a marker that reveals a write past the end. It also gives the
        // empty cases a real buffer.
        std::vector<uint16_t> narrow(c.triangles.size() + 1, 0xBEEF);
        DestripifyToUInt16(c.strip.data(), count, narrow.data());
        EXPECT_EQ(std::vector<uint16_t>(c.triangles.begin(), c.triangles.end()),
                  std::vector<uint16_t>(narrow.begin(), narrow.end() - 1));
        EXPECT_EQ(0xBEEF, narrow.back()) << "nothing written past the triangles";
    }
}

// Vertex 2 repeats vertex 0, so the remap becomes 0, 1, 0. The first occurrence survives, and the
// vertices that remain keep their order.
TEST(WeldVerticesTest, DuplicatePositionsMergeAndIndicesFollow)
{
    dynamic_array<Vector3f> positions({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, kMemDynamicArray);
    dynamic_array<uint16_t> remap;
    dynamic_array<uint16_t> indices({0, 1, 2}, kMemDynamicArray);

    EXPECT_TRUE(WeldVertexPositions(positions, remap, indices));
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(1.0f, positions[1].x);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0}), AsVector(remap));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0}), AsVector(indices));
}

// The remap is still filled in, as the identity, when nothing merges, and the reversed indices
// show that the list is not reordered.
TEST(WeldVerticesTest, NothingToMergeLeavesTheMeshAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    dynamic_array<Vector3f> positions({{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}, {nan, 0, 0}}, kMemDynamicArray);
    dynamic_array<uint16_t> remap;
    dynamic_array<uint16_t> indices({3, 2, 1, 0}, kMemDynamicArray);

    EXPECT_FALSE(WeldVertexPositions(positions, remap, indices)) << "NaN positions never weld";
    EXPECT_EQ(4u, positions.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3}), AsVector(remap));
    EXPECT_EQ((std::vector<uint16_t>{3, 2, 1, 0}), AsVector(indices));
}

// The two zeros compare equal but differ in their bits, so matching vertices by raw bytes alone
// would miss this pair.
TEST(WeldVerticesTest, ZeroAndNegativeZeroWeld)
{
    dynamic_array<Vector3f> positions({{0.0f, 1, 2}, {-0.0f, 1, 2}}, kMemDynamicArray);
    dynamic_array<uint16_t> remap;
    dynamic_array<uint16_t> indices({1}, kMemDynamicArray);
    EXPECT_TRUE(WeldVertexPositions(positions, remap, indices));
    EXPECT_EQ(1u, positions.size());
    EXPECT_EQ((std::vector<uint16_t>{0}), AsVector(indices));
}

TEST(WeldVerticesTest, AttributesWeldWithinToleranceForTheFirstFourAndExactlyForTheLastFour)
{
    struct Case
    {
        int attribute;
        float difference;
        bool welds;
    };
    // Floats just above 0.5 are about 6e-8 apart, so adding 1e-7 really changes the stored value,
    // by two steps. Attributes 0 and 3 absorb that, 4 and 7 do not, and 1e-3 is too much even for
    // attribute 2.
    const Case cases[] = {
        {0, 1e-7f, true}, {3, 1e-7f, true}, {2, 1e-3f, false}, {4, 1e-7f, false}, {7, 1e-7f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attribute " << c.attribute << " differs by " << c.difference);
        dynamic_array<Vector3f> positions({{1, 2, 3}, {1, 2, 3}}, kMemDynamicArray);
        dynamic_array<float> attributes(2 * kWeldAttributesPerVertex, 0.5f);
        // Changes the second vertex, whose attributes follow the whole block of the first.
        attributes[kWeldAttributesPerVertex + c.attribute] += c.difference;
        dynamic_array<uint16_t> remap;
        dynamic_array<uint16_t> indices({0, 1}, kMemDynamicArray);

        EXPECT_EQ(c.welds, WeldVertices(positions, attributes, remap, indices));
        EXPECT_EQ(c.welds ? 1u : 2u, positions.size());
        // Attributes have to shrink together with the positions, or later vertices would read the
        // wrong block.
        EXPECT_EQ(positions.size() * kWeldAttributesPerVertex, attributes.size());
    }
}

TEST(WeldVerticesTest, MeshesBeyondSixteenBitIndicesAreRefusedUntouched)
{
    // 65,536 vertices still fit 16-bit indices; one more would wrap them around.
    for (size_t count : {size_t(65536), size_t(65537)})
    {
        SCOPED_TRACE(count);
        dynamic_array<Vector3f> positions(count);
        // Grid coordinates keep the points distinct, so the copy made after the loop is the one
        // duplicate.
        for (size_t i = 0; i < count; ++i)
            positions[i] = Vector3f{float(i % 1000), float(i / 1000), 0};
        positions.back() = positions.front();
        dynamic_array<uint16_t> remap;
        // For 65,537 vertices the last index, 65,536, wraps to 0 in this cast. Both indices then
        // name real vertices, so the refusal can come only from the vertex count.
        dynamic_array<uint16_t> indices({0, uint16_t(count - 1)}, kMemDynamicArray);

        LogCapture log;
        bool welded = WeldVertexPositions(positions, remap, indices);
        if (count == 65536)
        {
            EXPECT_TRUE(welded);
            EXPECT_EQ(count - 1, positions.size());
            EXPECT_EQ((std::vector<uint16_t>{0, 0}), AsVector(indices));
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            EXPECT_FALSE(welded);
            EXPECT_EQ(count, positions.size());
            EXPECT_EQ((std::vector<uint16_t>{0, uint16_t(count - 1)}), AsVector(indices));
            EXPECT_EQ(1u, log.CountContaining("Cannot weld a mesh of 65537 vertices"));
        }
    }
}

TEST(WeldVerticesTest, IndexNamingNoVertexIsRefusedUntouched)
{
    // The two positions are equal and would otherwise merge, so the unchanged count shows that the
    // bad index stops the weld before anything is modified.
    dynamic_array<Vector3f> positions({{0, 0, 0}, {0, 0, 0}}, kMemDynamicArray);
    dynamic_array<uint16_t> remap;
    dynamic_array<uint16_t> indices({0, 1, 5}, kMemDynamicArray);

    LogCapture log;
    EXPECT_FALSE(WeldVertexPositions(positions, remap, indices));
    EXPECT_EQ(2u, positions.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 5}), AsVector(indices));
    EXPECT_TRUE(log.Contains("index 5 names no vertex"));
}
