// Per-frame chunks: packing into pool buffers, quads on devices without them,
// and chunk handles across frames.

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
class GenericDynamicVBOTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedQuads = GetGraphicsCapabilities().hasNativeQuads;
        GetGraphicsCapabilities().hasNativeQuads = false;
        DynamicVBO::BeginFrame();
    }
    void TearDown() override { GetGraphicsCapabilities().hasNativeQuads = m_SavedQuads; }

    // Gets, fills with a byte pattern and releases a non-indexed chunk.
    static DynamicVBOChunkHandle WriteChunk(GenericDynamicVBO& vbo, uint32_t stride, uint32_t vertexCount)
    {
        DynamicVBOChunkHandle chunk;
        EXPECT_TRUE(vbo.GetChunk(stride, vertexCount, 0, kPrimitiveTriangles, &chunk));
        EXPECT_EQ(chunk.indices, nullptr);
        if (chunk.vertices != nullptr)
            std::memset(chunk.vertices, 0x5A, size_t(stride) * vertexCount);
        vbo.ReleaseChunk(chunk, vertexCount, 0);
        return chunk;
    }

    RecordingGfxDevice device;

private:
    bool m_SavedQuads = false;
};
} // namespace

TEST_F(GenericDynamicVBOTest, PackedChunksStartOnTheirStrideAndEndInsideTheirBuffer)
{
    GenericDynamicVBO vbo(device, 2, 0x100000, 0x10000);
    const DynamicVBOChunkHandle first = WriteChunk(vbo, 20, 5); // 100 bytes
    const DynamicVBOChunkHandle second = WriteChunk(vbo, 24, 2);
    EXPECT_EQ(vbo.GetChunkRecord(first, false)->vertexByteOffset, 0u);
    EXPECT_EQ(vbo.GetChunkRecord(second, false)->vertexByteOffset, 120u);
    EXPECT_EQ(vbo.GetVertexPoolBuffer(0)->GetSize(), 0x100000u);

    vbo.EndFrame(0);
    DynamicVBO::BeginFrame();
    WriteChunk(vbo, 1, 1000000);
    // Ending exactly at 1,048,576 is not strictly inside the buffer.
    const DynamicVBOChunkHandle exact = WriteChunk(vbo, 1, 48576);
    EXPECT_EQ(vbo.GetChunkRecord(exact, false)->vertexBuffer, vbo.GetVertexPoolBuffer(1));
    EXPECT_EQ(vbo.GetChunkRecord(exact, false)->vertexByteOffset, 0u);
    const DynamicVBOChunkHandle fits = WriteChunk(vbo, 1, 100);
    EXPECT_EQ(vbo.GetChunkRecord(fits, false)->vertexBuffer, vbo.GetVertexPoolBuffer(1));
}

TEST_F(GenericDynamicVBOTest, QuadsAreDrawnAsTriangleLists)
{
    GenericDynamicVBO vbo(device, 2, 0x100000, 0x10000);
    struct Case
    {
        const char* name;
        uint32_t vertexCount;
        std::vector<uint16_t> quadIndices;
        std::vector<uint16_t> drawn;
    };
    const Case cases[] = {
        {"indexed, two left over", 4, {0, 1, 2, 3, 1, 2}, {0, 1, 2, 0, 2, 3}},
        {"vertices only", 8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"three vertices", 3, {}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        device.draws.clear();
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(12, test.vertexCount, uint32_t(test.quadIndices.size()), kPrimitiveQuads, &chunk));
        if (!test.quadIndices.empty())
            std::memcpy(chunk.indices, test.quadIndices.data(), test.quadIndices.size() * 2);
        vbo.ReleaseChunk(chunk, test.vertexCount, uint32_t(test.quadIndices.size()));
        vbo.DrawChunk(chunk, ChannelAssigns(), 0x01, nullptr);
        if (test.drawn.empty())
        {
            EXPECT_TRUE(device.draws.empty());
            continue;
        }
        ASSERT_EQ(device.draws.size(), 1u);
        const RecordingGfxDevice::DrawRecord& draw = device.draws[0];
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
        ASSERT_EQ(draw.ranges[0].indexCount, test.drawn.size());
        const uint32_t first = draw.ranges[0].firstIndexByte / 2;
        ASSERT_LE(first + test.drawn.size(), draw.indices.size());
        EXPECT_EQ(std::vector<uint16_t>(draw.indices.begin() + first, draw.indices.begin() + first + test.drawn.size()),
                  test.drawn);
    }
}

TEST_F(GenericDynamicVBOTest, ExactSizeModeTakesANewBufferPerChunkAndRestartsAtOne)
{
    GenericDynamicVBO vbo(device, 1, 0, 0);
    std::vector<DynamicVBOChunkHandle> frame;
    for (uint32_t size : {16u, 32u, 48u})
        frame.push_back(WriteChunk(vbo, 4, size / 4));
    for (size_t i = 0; i < frame.size(); ++i)
        EXPECT_EQ(vbo.GetChunkRecord(frame[i], false)->vertexBuffer, vbo.GetVertexPoolBuffer(i));
    EXPECT_EQ(vbo.GetVertexPoolBuffer(2)->GetSize(), 48u);

    vbo.EndFrame(1);
    DynamicVBO::BeginFrame();
    const DynamicVBOChunkHandle next = WriteChunk(vbo, 4, 2);
    EXPECT_EQ(vbo.GetChunkRecord(next, false)->vertexBuffer, vbo.GetVertexPoolBuffer(1));
    EXPECT_EQ(vbo.GetVertexPoolBuffer(1)->GetSize(), 8u); // resized to the chunk exactly
    EXPECT_EQ(vbo.GetVertexPoolSize(), 3u);
}

TEST_F(GenericDynamicVBOTest, HandlesBelongToTheirFrame)
{
    GenericDynamicVBO vbo(device, 2, 0x1000, 0x1000);
    DynamicVBOChunkHandle chunk = WriteChunk(vbo, 8, 4);
    const int32_t number = chunk.number;
    EXPECT_TRUE(DynamicVBO::IsChunkHandleValid(vbo, chunk));
    ASSERT_TRUE(vbo.GetChunk(8, 2, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.number, number); // the same frame reuses the record
    vbo.ReleaseChunk(chunk, 2, 0);

    vbo.EndFrame(0);
    DynamicVBO::BeginFrame();
    EXPECT_FALSE(DynamicVBO::IsChunkHandleValid(vbo, chunk));
    device.draws.clear();
    vbo.DrawChunk(chunk, ChannelAssigns(), 0x01, nullptr);
    EXPECT_TRUE(device.draws.empty());
    const uint32_t oldTag = chunk.frameTag;
    ASSERT_TRUE(vbo.GetChunk(8, 2, 0, kPrimitiveTriangles, &chunk));
    EXPECT_NE(chunk.frameTag, oldTag);
    EXPECT_TRUE(DynamicVBO::IsChunkHandleValid(vbo, chunk));
    vbo.ReleaseChunk(chunk, 2, 0);
}

// Records alternate between the lists of even and odd frames; an object used
// off the main thread numbers its chunks itself and keeps a handle the main
// thread made, even once the main thread's frame has moved on, so the render
// thread finds a chunk again under the handle the main thread holds.
TEST_F(GenericDynamicVBOTest, FrameListsAndOffThreadHandles)
{
    GenericDynamicVBO vbo(device, 2, 0x1000, 0x1000);
    if (DynamicVBO::GetFrameCounter() % 2 != 0)
        DynamicVBO::BeginFrame();
    const DynamicVBOChunkHandle even = WriteChunk(vbo, 8, 4);
    DynamicVBO::BeginFrame();
    const DynamicVBOChunkHandle odd = WriteChunk(vbo, 8, 4);
    vbo.EndFrame(7);
    EXPECT_EQ(vbo.GetChunkRecord(odd, false), nullptr);
    ASSERT_NE(vbo.GetChunkRecord(even, false), nullptr);
    EXPECT_EQ(vbo.GetChunkRecord(even, false)->vertexCount, 4u);

    GenericDynamicVBO renderThread(device, 2, 0x1000, 0x1000, true);
    const DynamicVBOChunkHandle own[2] = {WriteChunk(renderThread, 8, 1), WriteChunk(renderThread, 8, 2)};
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(own[i].number, i);
        EXPECT_EQ(own[i].frameTag, DynamicVBO::kOffThreadTag);
    }
    DynamicVBOChunkHandle sent;
    DynamicVBO::NewChunkHandle(vbo, sent);
    const DynamicVBOChunkHandle made = sent;
    DynamicVBO::BeginFrame();
    ASSERT_TRUE(renderThread.GetChunk(12, 3, 0, kPrimitiveTriangles, &sent));
    EXPECT_EQ(sent.number, made.number);
    EXPECT_EQ(sent.frameTag, made.frameTag);
    renderThread.ReleaseChunk(sent, 3, 0);
    EXPECT_TRUE(DynamicVBO::IsChunkHandleValid(renderThread, made));
    device.draws.clear();
    renderThread.DrawChunk(made, ChannelAssigns(), 0x01, nullptr);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].vertexCount, 3u);
    // Its frame end empties the off-thread list and numbers from 0 again.
    renderThread.EndFrame(made.frameTag);
    EXPECT_EQ(renderThread.GetChunkRecord(own[1], false), nullptr);
    EXPECT_EQ(WriteChunk(renderThread, 8, 1).number, 0);
}

TEST_F(GenericDynamicVBOTest, ChunkRangesDrawFromTheirOffsets)
{
    GenericDynamicVBO vbo(device, 2, 0x1000, 0x1000);
    WriteChunk(vbo, 16, 3); // moves the write offset to 48
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 8, 12, kPrimitiveTriangles, &chunk));
    const uint16_t written[12] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    std::memcpy(chunk.indices, written, sizeof(written));
    vbo.ReleaseChunk(chunk, 8, 12);
    const ChunkDrawRange ranges[2] = {{16, 0, 4, 0, 6}, {16, 64, 4, 12, 6}};
    device.draws.clear();
    vbo.DrawChunk(chunk, ChannelAssigns(), 0x01, nullptr, ranges, 2);
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].ranges.size(), 2u);
    EXPECT_EQ(device.draws[0].ranges[0].baseVertex, 3u);
    EXPECT_EQ(device.draws[0].ranges[1].baseVertex, 7u);
    EXPECT_EQ(device.draws[0].ranges[1].firstIndexByte, 12u);
}

// A chunk drawn whole draws what was released of it, from its place in the
// pool buffer: vertex numbers for vertices only, the index bytes and a base
// vertex for indexed chunks.
TEST_F(GenericDynamicVBOTest, WholeChunksDrawWhatWasReleasedFromTheirPlace)
{
    struct Case
    {
        const char* name;
        uint32_t indexCount;
        uint32_t releasedVertices;
        uint32_t releasedIndices;
        DrawBuffersRange drawn;
    };
    const Case cases[] = {
        {"vertices only", 0, 5, 0, {kPrimitiveTriangles, 0, 0, 0, 4, 5, 0, 0}},
        {"vertices only, fewer released", 0, 2, 0, {kPrimitiveTriangles, 0, 0, 0, 4, 2, 0, 0}},
        {"indexed", 9, 5, 9, {kPrimitiveTriangles, 16, 9, 4, 0, 5, 0, 0}},
        {"indexed, fewer released", 9, 5, 3, {kPrimitiveTriangles, 16, 3, 4, 0, 5, 0, 0}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        DynamicVBO::BeginFrame();
        GenericDynamicVBO vbo(device, 2, 0x1000, 0x1000);
        WriteChunk(vbo, 16, 3);
        // The next chunk's vertices start at byte 64 (vertex 4), its indices at
        // byte 16 (the index offset too is rounded up to the stride).
        DynamicVBOChunkHandle before;
        ASSERT_TRUE(vbo.GetChunk(16, 1, 2, kPrimitiveTriangles, &before));
        vbo.ReleaseChunk(before, 1, 2);
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(16, 5, test.indexCount, kPrimitiveTriangles, &chunk));
        vbo.ReleaseChunk(chunk, test.releasedVertices, test.releasedIndices);
        device.draws.clear();
        vbo.DrawChunk(chunk, ChannelAssigns(), 0x01, nullptr);
        ASSERT_EQ(device.draws.size(), 1u);
        ASSERT_EQ(device.draws[0].ranges.size(), 1u);
        const DrawBuffersRange& range = device.draws[0].ranges[0];
        EXPECT_EQ(device.draws[0].indexed, test.indexCount != 0);
        EXPECT_EQ(range.topology, test.drawn.topology);
        EXPECT_EQ(range.firstIndexByte, test.drawn.firstIndexByte);
        EXPECT_EQ(range.indexCount, test.drawn.indexCount);
        EXPECT_EQ(range.baseVertex, test.drawn.baseVertex);
        EXPECT_EQ(range.firstVertex, test.drawn.firstVertex);
        EXPECT_EQ(range.vertexCount, test.drawn.vertexCount);
        vbo.EndFrame(0);
    }
}

// A caller holding only the base drives a chunk's storage steps itself: the
// steps find the chunk by its handle, and a handle without a record gets nothing.
TEST_F(GenericDynamicVBOTest, StorageStepsThroughTheBaseFindTheChunkByItsHandle)
{
    GenericDynamicVBO generic(device, 2, 0x1000, 0x1000);
    DynamicVBO& vbo = generic;
    const DynamicVBOChunkHandle none;
    EXPECT_EQ(vbo.GetChunkRecord(none, true), nullptr);
    EXPECT_EQ(vbo.MapVertexStorage(64, none), nullptr);
    EXPECT_EQ(vbo.MapIndexStorage(64, none), nullptr);
    vbo.UnmapChunkStorage(none, 4, 6);
    EXPECT_EQ(generic.GetVertexPoolSize(), 0u) << "a handle without a record took a pool buffer";

    WriteChunk(generic, 20, 5); // 100 bytes: the next chunk of stride 24 starts at 120
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(24, 4, 6, kPrimitiveTriangles, &chunk));
    const DynamicVBOChunkRecord* record = vbo.GetChunkRecord(chunk, false);
    ASSERT_NE(record, nullptr);
    auto* vertexBuffer = static_cast<RecordingGfxDevice::HostBuffer*>(record->vertexBuffer);
    ASSERT_NE(vertexBuffer, nullptr);
    EXPECT_TRUE(vertexBuffer->mapped);
    EXPECT_EQ(static_cast<uint8_t*>(chunk.vertices), vertexBuffer->bytes.data() + 120);
    const uint16_t written[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(chunk.indices, written, sizeof(written));
    vbo.UnmapChunkStorage(chunk, 4, 6);
    EXPECT_FALSE(vertexBuffer->mapped);
    EXPECT_EQ(record->vertexByteOffset, 120u);
    EXPECT_EQ(record->indexByteOffset, 0u);

    // Device ranges carry byte offsets inside the chunk; the step turns them
    // into vertex numbers of the pool buffer and index bytes after the chunk's.
    DrawBuffersRange ranges[2];
    ranges[0].indexCount = 3;
    ranges[0].vertexCount = 3;
    ranges[1].firstIndexByte = 6;
    ranges[1].indexCount = 3;
    ranges[1].baseVertex = 24;
    ranges[1].vertexCount = 3;
    device.draws.clear();
    vbo.DrawChunkRanges(chunk, ChannelAssigns(), 0x01, nullptr, ranges, 2, 24);
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].ranges.size(), 2u);
    EXPECT_EQ(device.draws[0].ranges[0].baseVertex, 5u);
    EXPECT_EQ(device.draws[0].ranges[1].baseVertex, 6u);
    EXPECT_EQ(device.draws[0].ranges[1].firstIndexByte, 6u);
    EXPECT_EQ(device.draws[0].stride, 24u);
    device.draws.clear();
    vbo.DrawChunkRanges(none, ChannelAssigns(), 0x01, nullptr, ranges, 2, 24);
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(GenericDynamicVBOTest, ChunksLargerThanABufferCanBeAreRefused)
{
    GenericDynamicVBO vbo(device, 2, 0x1000, 0x1000);
    const struct
    {
        uint32_t stride, vertexCount, indexCount;
        int32_t topology;
    } cases[] = {
        {0x10000, 0x10001, 0, kPrimitiveTriangles},     // 2^32 + 64 KiB of vertices, 64 KiB in 32 bits
        {16, 4, 0x80000004u, kPrimitiveTriangles},      // 2^32 + 8 bytes of indices
        {1, 0x80000000u, 0, kPrimitiveQuads},           // 2 GiB of vertices, 6 GiB of triangle indices
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vertexCount);
        LogCapture log;
        DynamicVBOChunkHandle chunk;
        chunk.vertices = chunk.indices = &chunk;
        EXPECT_FALSE(vbo.GetChunk(c.stride, c.vertexCount, c.indexCount, c.topology, &chunk));
        EXPECT_EQ(chunk.vertices, nullptr);
        EXPECT_EQ(chunk.indices, nullptr);
        EXPECT_FALSE(vbo.LastChunkOK());
        EXPECT_TRUE(log.Contains("larger than a buffer can be"));
        vbo.ReleaseChunk(chunk, c.vertexCount, c.indexCount); // nothing to release
    }
    // Nothing was taken from the pools: the next chunk starts at their beginning.
    const DynamicVBOChunkHandle next = WriteChunk(vbo, 16, 4);
    EXPECT_EQ(vbo.GetChunkRecord(next, false)->vertexByteOffset, 0u);
    EXPECT_EQ(vbo.GetChunkRecord(next, false)->vertexBuffer, vbo.GetVertexPoolBuffer(0));
}

TEST_F(GenericDynamicVBOTest, DevicesHandOutTheseBuffersOnceTheFactoryIsInstalled)
{
    SetDynamicVBOFactory(&CreateGenericDynamicVBO);
    RecordingGfxDevice withFactory;
    auto* vbo = dynamic_cast<GenericDynamicVBO*>(&withFactory.GetDynamicVBO());
    SetDynamicVBOFactory(nullptr);
    ASSERT_NE(vbo, nullptr);
    WriteChunk(*vbo, 16, 4);
    EXPECT_EQ(vbo->GetVertexPoolBuffer(0)->GetSize(), 0x100000u);
}

// Two objects drawing in one frame take chunk numbers from the shared counter:
// every handle keeps its own record in the shared lists, and a new frame
// numbers from 0 again.
TEST_F(GenericDynamicVBOTest, InterleavedObjectsKeepTheirChunksApart)
{
    GenericDynamicVBO first(device, 2, 0x10000, 0x1000);
    GenericDynamicVBO second(device, 2, 0x10000, 0x1000);
    std::vector<DynamicVBOChunkHandle> firstChunks, secondChunks;
    for (uint32_t i = 0; i < 150; ++i) // more than one block of numbers each
    {
        firstChunks.push_back(WriteChunk(first, 4, 1 + i % 3));
        secondChunks.push_back(WriteChunk(second, 8, 1 + i % 5));
    }
    for (const auto* chunks : {&firstChunks, &secondChunks})
    {
        std::vector<int32_t> ids;
        for (const DynamicVBOChunkHandle& chunk : *chunks)
            ids.push_back(chunk.number);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a chunk number was handed out twice";
    }
    for (uint32_t i = 0; i < 150; ++i)
    {
        EXPECT_EQ(first.GetChunkRecord(firstChunks[i], false)->vertexCount, 1 + i % 3) << i;
        EXPECT_EQ(second.GetChunkRecord(secondChunks[i], false)->vertexCount, 1 + i % 5) << i;
    }

    first.EndFrame(0);
    second.EndFrame(0);
    DynamicVBO::BeginFrame();
    EXPECT_EQ(WriteChunk(first, 4, 1).number, 0);
}

// Offsets and vertex numbers are divided by the stride without a divide
// instruction; the quotient must be exact for every stride and value.
TEST(StrideDivider, DividesExactlyAcrossStridesAndValues)
{
    const uint32_t strides[] = {1, 2, 3, 7, 12, 20, 24, 36, 44, 48, 4096, 65535, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    StrideDivider divider;
    uint32_t state = 7;
    for (uint32_t stride : strides)
    {
        std::vector<uint32_t> values = {0, 1, stride - 1, stride, stride + 1, 1000003, 0xFFFFFFFEu, 0xFFFFFFFFu};
        for (int i = 0; i < 200; ++i)
        {
            state = state * 1664525u + 1013904223u;
            values.push_back(state);
        }
        for (uint32_t value : values)
        {
            ASSERT_EQ(divider.Divide(value, stride), value / stride) << value << " / " << stride;
            // Changing strides back and forth must not leave a stale reciprocal.
            ASSERT_EQ(divider.Divide(value, 3), value / 3) << value;
        }
    }
    EXPECT_EQ(divider.RoundUp(100, 24), 120u);
    EXPECT_EQ(divider.RoundUp(120, 24), 120u);
    EXPECT_EQ(divider.RoundUp(5, 0), 5u);
}
