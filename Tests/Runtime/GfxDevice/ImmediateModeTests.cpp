/*
 * Drives a recording device through immediate-mode drawing and dynamic batching, then checks the
 * blocks, indices and counters that come out. Immediate vertices collect between ImmediateBegin
 * and ImmediateEnd and end up as draw records on the device or, when so switched, on its dynamic
 * vertex buffer. The batching tests first check the helpers that decide what may batch and how
 * indices are joined, then send two meshes through one batch, where those index rules meet the
 * vertex transform and the statistics. Vertices are read back as raw bytes, so the expectations
 * depend on the layout inside a vertex.
 */
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The x position of vertex i of a drawn block.
float PositionX(const std::vector<uint8_t>& vertices, uint32_t i)
{
    float x;
    // The position comes first in a vertex, so x is its first four bytes. Copying them avoids
    // reading a float through a byte pointer.
    std::memcpy(&x, vertices.data() + size_t(i) * ImmediateModeCollector::kVertexSize, 4);
    return x;
}

TEST(ImmediateMode, ALongStripContinuesFromItsLastTwoVertices)
{
    // Both output paths must cut the strip at the same place, so the same expectations run for
    // each.
    for (bool dynamicVBO : {false, true})
    {
        RecordingGfxDevice device;
        device.SetImmediateUsesDynamicVBO(dynamicVBO);
        device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
        for (int i = 0; i < 1000; ++i)
            device.ImmediateVertex(float(i), 0.0f, 0.0f);
        device.ImmediateEnd();

        std::vector<uint32_t> counts;
        std::vector<std::vector<uint8_t>> blocks;
        if (dynamicVBO)
            for (const auto& draw : device.GetHostDynamicVBO()->draws)
            {
                counts.push_back(draw.vertexCount);
                blocks.push_back(draw.vertices);
            }
        else
            for (const auto& draw : device.draws)
            {
                counts.push_back(draw.ranges[0].vertexCount);
                blocks.push_back(draw.vertices);
                EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangleStrip);
                EXPECT_EQ(draw.stride, ImmediateModeCollector::kVertexSize);
            }
        // The first block takes 768 vertices. The second repeats the last two of them and adds the
        // 232 left over: 2 + 232 = 234. Without the repeat, the two triangles that span the cut
        // would be missing.
        ASSERT_EQ(counts, (std::vector<uint32_t>{768, 234})) << "DynamicVBO " << dynamicVBO;
        // The second block starts with vertices 767 and 768 (counted from 1).
        EXPECT_EQ(PositionX(blocks[1], 0), 766.0f);
        EXPECT_EQ(PositionX(blocks[1], 1), 767.0f);
        EXPECT_EQ(PositionX(blocks[1], 2), 768.0f);
        // Index 233 is the last of the second block: 766 + 233 = 999, the last vertex sent.
        EXPECT_EQ(PositionX(blocks[1], 233), 999.0f);
    }
}

TEST(ImmediateMode, QuadsDrawAsIndexedTriangles)
{
    RecordingGfxDevice device;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int i = 0; i < 8; ++i)
        device.ImmediateVertex(float(i), 0.0f, 0.0f);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    const RecordingGfxDevice::DrawRecord& draw = device.draws[0];
    ASSERT_TRUE(draw.indexed);
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.ranges[0].indexCount, 12u);
    // The draw carries the whole shared quad index list; the range's indexCount limits it to the
    // 12 indices that two quads need.
    ASSERT_EQ(draw.indices.size(), ImmediateModeCollector::kQuadIndexCount);
    // Quad q uses vertices 4q to 4q + 3 as the triangles (1, 2, 0) and (2, 3, 0), each plus 4q.
    // For q = 1 that gives 5, 6, 4 and 6, 7, 4.
    EXPECT_EQ(std::vector<uint16_t>(draw.indices.begin(), draw.indices.begin() + 12),
              (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
}

TEST(ImmediateMode, AttributesFollowTheCurrentVertexAndTooFewVerticesDrawNothing)
{
    RecordingGfxDevice device;
    device.ImmediateVertex(1, 2, 3); // without Begin: dropped
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    device.ImmediateColor(0.5f, 0.25f, 0.125f, 1.0f);
    device.ImmediateTexCoord(1, 7, 8, 9);
    device.ImmediateTexCoord(4, 5, 5, 5); // no such set
    for (int i = 0; i < 3; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    // A vertex read as 22 floats: the colour is at 6 to 9, and texture coordinate set s starts at
    // 10 + 3s, so set 1 is at 13 and set 3 at 19.
    float vertex[22];
    std::memcpy(vertex, device.draws[0].vertices.data(), sizeof(vertex));
    EXPECT_EQ(vertex[6], 0.5f);
    EXPECT_EQ(vertex[9], 1.0f);
    EXPECT_EQ(vertex[13], 7.0f); // texture coordinates 1 at byte 52
    EXPECT_EQ(vertex[10], 0.0f); // set 0 untouched
    EXPECT_EQ(vertex[19], 0.0f); // set 3 untouched by the ignored set 4

    // An incomplete primitive must leave no record behind, so the count stays at the one draw made
    // above.
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateEnd();
    EXPECT_EQ(device.draws.size(), 1u) << "two vertices make no triangle";
}

TEST(ImmediateMode, ShapesAndUnknownShapes)
{
    RecordingGfxDevice device;
    device.DrawImmediateShape(0, 0, 0, 0, 0, 0, 1);
    ASSERT_EQ(device.draws.size(), 1u);
    // 24 vertices are 6 quads, and each quad takes 6 indices: 6 × 6 = 36.
    EXPECT_EQ(device.draws[0].ranges[0].indexCount, 36u) << "24 cube vertices as quads";

    device.DrawImmediateShape(1, 0, 0, 1, 2, 3, 2);
    ASSERT_EQ(device.draws.size(), 2u);
    // Twelve pentagons of three triangles each make 12 × 3 × 3 = 108 vertices, drawn without
    // indices.
    EXPECT_EQ(device.draws[1].ranges[0].vertexCount, 108u);
    // Every dodecahedron vertex lies at 1.2584 × size from the centre.
    for (uint32_t i = 0; i < 108; ++i)
    {
        float p[3];
        std::memcpy(p, device.draws[1].vertices.data() + size_t(i) * ImmediateModeCollector::kVertexSize, 12);
        // Subtracting the centre (1, 2, 3) passed to the draw leaves the offset, whose length
        // scales with the size 2: about 2.5168.
        const float dx = p[0] - 1, dy = p[1] - 2, dz = p[2] - 3;
        ASSERT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2 * 1.2584079504f, 1e-4f) << "vertex " << i;
    }

    LogCapture log;
    device.DrawImmediateShape(7, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(log.CountContaining("Unknown ImmediateShape"), 1u);
    // An unknown shape is logged and adds no draw.
    EXPECT_EQ(device.draws.size(), 2u);
}

// ---- Dynamic batching ----
TEST(DynamicBatching, SmallMeshesOnly)
{
    const uint8_t data[4] = {};
    VertexBufferData vertices;
    // A buffer without data is refused, as the end of the test shows, so the table needs a
    // non-null pointer for its counts and masks to decide the result.
    vertices.data = data;
    struct Case
    {
        uint32_t vertexCount;
        uint32_t channelMask;
        bool batchable;
    };
    // The cases fit two limits, 300 vertices and 900 vertices times channels. Mask 0x7 has three
    // channels: 300 × 3 = 900 passes. Mask 0xF has four: 300 × 4 = 1200 fails, while 225 × 4 = 900
    // passes. An empty mesh passes with eight channels.
    const Case cases[] = {
        {301, 0x1, false}, {300, 0x7, true}, {300, 0xF, false}, {225, 0xF, true}, {0, 0xFF, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CanDynamicBatch(&vertices, test.channelMask, test.vertexCount), test.batchable)
            << test.vertexCount << " vertices, mask " << test.channelMask;
    EXPECT_FALSE(CanDynamicBatch(nullptr, 1, 3));
    VertexBufferData empty;
    EXPECT_FALSE(CanDynamicBatch(&empty, 1, 3));
}

TEST(DynamicBatching, IndicesGetTheirBaseAndStripsJoinWithDegenerateTriangles)
{
    uint16_t buffer[32] = {};
    const uint16_t first[] = {0, 1, 2};
    const uint16_t second[] = {0, 1, 2, 3};
    uint32_t written = CopyIndicesWithBase(buffer, first, 3, 10, true, false);
    // The extra index makes the count even, so the next strip starts at an even position and its
    // triangles keep their winding.
    EXPECT_EQ(written, 4u) << "an odd strip repeats its last index";
    // Joining repeats the index just before the destination (12) and the new strip's first index
    // (20), then copies the four: 6 more, 10 in total. The destination must therefore directly
    // follow the strip already written.
    written += CopyIndicesWithBase(buffer + written, second, 4, 20, true, true);
    EXPECT_EQ(std::vector<uint16_t>(buffer, buffer + written),
              (std::vector<uint16_t>{10, 11, 12, 12, 12, 20, 20, 21, 22, 23}));

    uint16_t list[8] = {};
    const uint16_t triangles[] = {0, 1, 2, 2, 1, 3, 4};
    // For lists the joining flag adds nothing: seven indices go in and seven come out, each with
    // the base added, even though seven is no multiple of three.
    EXPECT_EQ(CopyIndicesWithBase(list, triangles, 7, 0x100, false, true), 7u);
    EXPECT_EQ(list[6], 0x104);
    EXPECT_EQ(list[1], 0x101);
}

TEST(DynamicBatching, LayoutsBatchOnlyWithFloatGeometryAndAlignedTexCoords)
{
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
    EXPECT_TRUE(IsVertexLayoutBatchFriendly(layout));
    // One 16-bit float takes 2 bytes, which is no multiple of 4; with dimension 2 the channel
    // takes 4 bytes and the layout passes again.
    layout.channels[kShaderChannelTexCoord1] = {0, 20, kChannelFormatFloat16, 1};
    EXPECT_FALSE(IsVertexLayoutBatchFriendly(layout)) << "2 bytes leave the texture coordinates unaligned";
    layout.channels[kShaderChannelTexCoord1].dimension = 2;
    EXPECT_TRUE(IsVertexLayoutBatchFriendly(layout));
    // Four half floats are 8 bytes and aligned, yet refused: a normal has to be full float because
    // batching transforms it on the CPU.
    layout.channels[kShaderChannelNormal] = {0, 24, kChannelFormatFloat16, 4};
    EXPECT_FALSE(IsVertexLayoutBatchFriendly(layout));
}

TEST(DynamicBatching, TwoStripsAreTransformedJoinedDrawnAndCounted)
{
    RecordingGfxDevice device;
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    VertexBufferData vertices;
    vertices.data = reinterpret_cast<const uint8_t*>(positions);
    vertices.layout = layout;
    vertices.stride = 12;
    vertices.vertexCount = 4;
    const uint16_t strip[4] = {0, 1, 2, 3};
    const IndexBufferData indices{strip, 4};

    ChannelAssigns channels;
    device.BeginDynamicBatching(channels, 1, 12, nullptr, 8, 16, kPrimitiveTriangleStrip);
    Matrix4x4f shifted;
    shifted.SetTranslate(Vector3f{10, 0, 0});
    device.DynamicBatchMesh(Matrix4x4f(), vertices, 0, 4, indices, 0, 4);
    device.DynamicBatchMesh(shifted, vertices, 0, 4, indices, 0, 4);
    device.EndDynamicBatching(0);

    // A reference, so the last check below also sees what happens after the batch has ended.
    const auto& draws = device.GetHostDynamicVBO()->draws;
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertexCount, 8u);
    // Four is even, so no index is repeated for padding. The join adds 3 and 4 between the strips,
    // and the second mesh's indices start at base 4, behind the first mesh's vertices.
    EXPECT_EQ(draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
    float x;
    // Vertex 5 is vertex 1 of the second mesh: its x of 1 moved by 10 gives 11.
    std::memcpy(&x, draws[0].vertices.data() + 5 * 12, 4);
    EXPECT_EQ(x, 11.0f) << "the second mesh went through its matrix";
    const GfxDeviceStats::DrawCounters& stats = device.GetFrameStats().draws;
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedDrawCalls, 2);
    EXPECT_EQ(stats.batchedVertices, 8);
    // A strip of 10 indices counts as 10 - 2 = 8 primitives, the degenerate joining triangles
    // included.
    EXPECT_EQ(stats.batchedPrimitives, 8);

    device.DynamicBatchMesh(Matrix4x4f(), vertices, 0, 4, indices, 0, 4); // no open batch: dropped
    device.EndDynamicBatching(0);
    EXPECT_EQ(draws.size(), 1u);
}
} // namespace
