// Sprite nodes drawn on the recording device: one at a time with mirroring,
// linear colour and the layout the pass reads; in batches split at the vertex
// limit, with every job's indices pointing at its own vertices.

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Sprites/SpriteDrawing.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace
{
// Handed with HasSRGB to SetActiveColorSpaceSources, it makes the active colour space linear until
// TearDown puts empty sources back.
bool LinearSettings(int32_t& colorSpace)
{
    colorSpace = kLinearColorSpace;
    return true;
}
bool HasSRGB()
{
    return true;
}

// Swaps a recording device in for the current one and fills a node queue by hand, without
// renderers. Node i's customData points into m_Records, so that vector must not be resized while
// its nodes are still to be drawn.
class SpriteDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = FindGfxDevice();
        SetGfxDevice(&m_Device);
        // A quad one unit wide around its pivot.
        m_Quad = new SharedSpriteRenderData();
        m_Quad->vertices.resize(4);
        // Top row first, left to right, so bit 0 of the index gives u and the index halved gives
        // v: corner 3, bottom right, gets (1, 1).
        const Vector3f corners[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};
        for (int i = 0; i < 4; ++i)
            m_Quad->vertices[size_t(i)] = SpriteVertex{corners[i], Vector2f{float(i & 1), float(i >> 1)}};
        m_Quad->indices = {0, 1, 2, 2, 1, 3};
    }
    void TearDown() override
    {
        // The queue goes first, since its nodes point at records that point at the quad.
        m_Queue.Clear();
        m_Quad->ReleaseSelfDeleting();
        SetActiveColorSpaceSources(ActiveColorSpaceSources{});
        SetGfxDevice(m_Previous);
    }

    // count quad nodes, node i moved to x = i, as node preparation leaves them.
    std::vector<int32_t> QuadNodes(int32_t count, bool flipX = false, ColorRGBAf color = {1, 1, 1, 1})
    {
        m_Queue.ResizeZeroed(count);
        std::vector<int32_t> indices;
        // Sized before the loop takes addresses: growing it inside could move the records away
        // from nodes already set.
        m_Records.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            RenderNode& node = m_Queue.GetNode(i);
            node.worldMatrix.SetIdentity();
            // The x translation: node 5's quad spans 4.5 to 5.5, so a vertex tells which node it
            // came from.
            node.worldMatrix.Get(0, 3) = float(i);
            m_Records[size_t(i)] = SpriteDrawRecord{m_Quad, uint8_t(flipX), 0, color};
            node.customData = &m_Records[size_t(i)];
            indices.push_back(i);
        }
        return indices;
    }

    static ChannelAssigns PassReading(uint32_t channelMask)
    {
        ChannelAssigns channels;
        channels.sourceMask = channelMask;
        return channels;
    }

    const std::vector<RecordingGfxDevice::HostDynamicVBO::ChunkDraw>& Draws()
    {
        return m_Device.GetHostDynamicVBO()->draws;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    SharedSpriteRenderData* m_Quad = nullptr;
    RenderNodeQueue m_Queue;
    std::vector<SpriteDrawRecord> m_Records;
};

// Copies the bytes out, so offset need not be aligned for T. Nothing checks bounds: offset +
// sizeof(T) must stay within bytes.
template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST_F(SpriteDrawingTest, OneNodeIsMirroredAndColouredInTheLayoutThePassReads)
{
    // In linear space the green 0.5 becomes about 0.214, and 0.214 * 255 rounds to the 55 expected
    // below.
    SetActiveColorSpaceSources(ActiveColorSpaceSources{&LinearSettings, &HasSRGB});
    QuadNodes(1, true, ColorRGBAf{1, 0.5f, 0, 1});
    ChannelAssigns plain = PassReading(0x0D);
    DrawSpriteNode(m_Queue, 0, &plain, 0);
    ASSERT_EQ(Draws().size(), 1u);
    const auto& draw = Draws()[0];
    EXPECT_EQ(draw.vertexCount, 4u);
    // 24 bytes a vertex: three position floats, four colour bytes at offset 12 and eight bytes for
    // the two texture coordinates.
    ASSERT_EQ(draw.vertices.size(), 4u * 24);
    EXPECT_FLOAT_EQ(At<float>(draw.vertices, 0), 0.5f); // vertex 0 at x -0.5, mirrored
    const uint8_t color[4] = {draw.vertices[12], draw.vertices[13], draw.vertices[14], draw.vertices[15]};
    EXPECT_EQ(std::vector<uint8_t>(color, color + 4), (std::vector<uint8_t>{255, 55, 0, 255}));
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));

    // A pass reading tangents but not normals gets 40-byte vertices with the tangent.
    ChannelAssigns tangents = PassReading(0x8D);
    DrawSpriteNode(m_Queue, 0, &tangents, 0);
    ASSERT_EQ(Draws().size(), 2u);
    // Bit 0x80 of the mask adds the tangent's four floats, 24 + 16 = 40, so byte 36 holds its
    // fourth. Bit 0x02, set in the mask 0x8F below, adds the normal's three: 40 + 12 = 52.
    ASSERT_EQ(Draws()[1].vertices.size(), 4u * 40);
    EXPECT_FLOAT_EQ(At<float>(Draws()[1].vertices, 24), -1.0f); // the mirrored x axis
    EXPECT_FLOAT_EQ(At<float>(Draws()[1].vertices, 36), -1.0f);
    ChannelAssigns all = PassReading(0x8F);
    DrawSpriteNode(m_Queue, 0, &all, 0);
    EXPECT_EQ(Draws()[2].vertices.size(), 4u * 52);
}

TEST_F(SpriteDrawingTest, BatchesSplitAtTheVertexLimitAndEveryJobIndexesItsOwnVertices)
{
    struct Case
    {
        int32_t quads;
        int32_t workers;
        std::vector<uint32_t> drawVertices;
    };
    // 8,191 quads make 32,764 vertices; one more would reach 32,768. Of 10,000 quads 1,809 are
    // left for the second draw. The two rows of 200 show that the worker count does not change the
    // draws.
    const Case cases[] = {
        {200, 1, {800}},
        {200, 4, {800}},
        {10000, 4, {8191 * 4, 1809 * 4}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.quads << " quads, " << test.workers << " workers");
        if (test.workers > 0)
            CreateJobSystem(test.workers);
        m_Device.GetHostDynamicVBO()->draws.clear();
        const std::vector<int32_t> nodes = QuadNodes(test.quads);
        ChannelAssigns plain = PassReading(0x0D);
        DrawSpriteBatch(m_Queue, nodes.data(), int32_t(nodes.size()), &plain, true);
        if (test.workers > 0)
            DestroyJobSystem();
        ASSERT_EQ(Draws().size(), test.drawVertices.size());
        int32_t quad = 0;
        for (size_t d = 0; d < Draws().size(); ++d)
        {
            const auto& draw = Draws()[d];
            EXPECT_EQ(draw.vertexCount, test.drawVertices[d]);
            ASSERT_EQ(draw.indices.size(), size_t(draw.vertexCount / 4 * 6));
            for (uint32_t k = 0; k < draw.vertexCount / 4; ++k, ++quad)
            {
                const uint16_t base = uint16_t(k * 4);
                // For quad 64, base is 256 and index 389 must be 259. A job that ignored the
                // vertices of the job before it would write 3 there.
                ASSERT_EQ(draw.indices[k * 6 + 5], base + 3) << "quad " << k;
                // World space: quad k of the run sits at x = its node's index.
                ASSERT_FLOAT_EQ(At<float>(draw.vertices, size_t(base) * 24), float(quad) - 0.5f) << "quad " << k;
            }
        }
        m_Queue.Clear();
    }
}
} // namespace

namespace
{
TEST_F(SpriteDrawingTest, ASpriteTooLargeForABatchIsDrawnOnItsOwn)
{
    // 40,000 vertices: more than one batched draw may hold.
    SharedSpriteRenderData* large = new SharedSpriteRenderData();
    large->vertices.resize(40000);
    large->indices = {0, 1, 2, 39997, 39998, 39999};
    std::vector<int32_t> nodes = QuadNodes(3);
    // In the middle, so the run breaks on both sides: quad, large sprite, quad, in node order.
    m_Records[1].renderData = large;
    CreateJobSystem(2);
    ChannelAssigns plain = PassReading(0x0D);
    DrawSpriteBatch(m_Queue, nodes.data(), int32_t(nodes.size()), &plain, true);
    DestroyJobSystem();
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0].vertexCount, 4u);
    EXPECT_EQ(Draws()[1].vertexCount, 40000u);
    EXPECT_EQ(Draws()[1].indices, (std::vector<uint16_t>{0, 1, 2, 39997, 39998, 39999}));
    EXPECT_EQ(Draws()[2].vertexCount, 4u);
    // Put back before large is released, so no record leads to a freed mesh when TearDown clears
    // the queue.
    m_Records[1].renderData = m_Quad;
    large->ReleaseSelfDeleting();
}
} // namespace

namespace
{
// The device's record of the jobs each batched draw was filled by.
class JobRecordingDevice : public RecordingGfxDevice
{
public:
    // Notes the vertex count of each job, then passes the same instructions to the base class,
    // which still records the draw. One call adds one entry, so the entries line up with the
    // draws.
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                        int32_t count, int32_t topology, DynamicVBOChunkHandle* chunk) override
    {
        std::vector<uint32_t> vertexCounts;
        for (int32_t i = 0; i < count; ++i)
            vertexCounts.push_back(instructions[i].vertexCount);
        jobVertexCounts.push_back(vertexCounts);
        RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(function, instructions, count, topology, chunk);
    }
    std::vector<std::vector<uint32_t>> jobVertexCounts;
};

// 256 is a full job, 64 quads of four vertices. FullJobsThen(3, 32) gives {256, 256, 256, 32}.
std::vector<uint32_t> FullJobsThen(size_t fullJobs, uint32_t lastJobVertices)
{
    std::vector<uint32_t> jobs(fullJobs, 256);
    jobs.push_back(lastJobVertices);
    return jobs;
}

TEST_F(SpriteDrawingTest, JobsTakeSixtyFourDrawnSpritesWhateverNodesDrawNothing)
{
    // A triangle with the quad's first three vertices.
    SharedSpriteRenderData* triangle = new SharedSpriteRenderData();
    triangle->vertices.assign(m_Quad->vertices.begin(), m_Quad->vertices.begin() + 3);
    triangle->indices = {0, 1, 2};
    struct Case
    {
        int32_t nodes;
        // Nodes whose record gets no render data. They do not count toward a job's 64 sprites: of
        // 130 nodes without 0, 64 and 129, 127 draw, in jobs of 64 and 63, the latter with 252
        // vertices.
        std::vector<int32_t> withoutMesh;
        // Nodes given the three-vertex mesh. In the last case the second draw starts at node 8191,
        // so node 8300 falls in its second job (8255 to 8318) and 8340 in its third (8319 to
        // 8382), each with 63 * 4 + 3 = 255 vertices.
        std::vector<int32_t> triangles;
        std::vector<std::vector<uint32_t>> jobVertices; // per draw
    };
    // 200 quads are three jobs of 64 and one of 8. A full draw of 8,191 quads is 127 jobs of 64
    // and one of 63. Of 8,299 drawn quads, 108 go to the second draw, as 64 and 44.
    const Case cases[] = {
        {200, {}, {}, {FullJobsThen(3, 32)}},
        // Empty nodes inside a job stretch it over more nodes.
        {130, {10, 100}, {}, {{256, 256}}},
        {130, {0, 64, 129}, {}, {{256, 252}}},
        // Past the first draw jobs start in the middle of the run's blocks.
        {8300, {8250}, {}, {FullJobsThen(127, 252), {256, 176}}},
        {8500, {}, {8300, 8340}, {FullJobsThen(127, 252), {256, 255, 255, 256, 212}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.nodes << " nodes");
        JobRecordingDevice device;
        SetGfxDevice(&device);
        CreateJobSystem(3);
        std::vector<int32_t> nodes = QuadNodes(test.nodes);
        for (int32_t empty : test.withoutMesh)
            m_Records[size_t(empty)].renderData = nullptr;
        for (int32_t node : test.triangles)
            m_Records[size_t(node)].renderData = triangle;
        ChannelAssigns plain = PassReading(0x0D);
        DrawSpriteBatch(m_Queue, nodes.data(), int32_t(nodes.size()), &plain, true);
        DestroyJobSystem();

        EXPECT_EQ(device.jobVertexCounts, test.jobVertices);
        // Every drawn sprite is its node's, in order, and indexes its own vertices.
        const auto& draws = device.GetHostDynamicVBO()->draws;
        size_t draw = 0;
        // Positions within the current draw. They advance by the mesh's own counts, since quads
        // and triangles differ.
        uint32_t vertex = 0, index = 0;
        for (int32_t node : nodes)
        {
            const SharedSpriteRenderData* mesh = m_Records[size_t(node)].renderData;
            if (mesh == nullptr)
                continue;
            // Tested before a sprite is read, not after one is added, so draw still names the last
            // draw when the loop ends and draw + 1 is their number.
            if (draw < draws.size() && vertex == draws[draw].vertexCount)
            {
                ++draw;
                vertex = index = 0;
            }
            ASSERT_LT(draw, draws.size()) << "node " << node;
            ASSERT_FLOAT_EQ(At<float>(draws[draw].vertices, size_t(vertex) * 24), float(node) - 0.5f)
                << "node " << node;
            // The third index is 2 in both meshes, so one check serves quads and triangles.
            ASSERT_EQ(draws[draw].indices[index + 2], uint16_t(vertex + 2)) << "node " << node;
            vertex += uint32_t(mesh->vertices.size());
            index += uint32_t(mesh->indices.size());
        }
        EXPECT_EQ(draw + 1, draws.size());
        SetGfxDevice(&m_Device);
        m_Queue.Clear();
    }
    triangle->ReleaseSelfDeleting();
}
} // namespace

namespace
{
size_t PropertySheetsApplied(const RecordingGfxDevice& device)
{
    return size_t(std::count_if(device.calls.begin(), device.calls.end(), [](const std::string& call) {
        // rfind limited to position 0 tests for a prefix, whatever text follows the call's name.
        return call.rfind("SetShaderPropertiesCopied", 0) == 0;
    }));
}

// The renderer's own sheet carries the sprite's texture: a sprite drawn without
// it samples whatever texture the pass left bound.
TEST_F(SpriteDrawingTest, TheNodesOwnPropertiesAreAppliedBeforeItsDraw)
{
    std::vector<int32_t> nodes = QuadNodes(3);
    m_Queue.GetNode(0).customProperties = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    ChannelAssigns plain = PassReading(0x0D);

    // Node 1 has no sheet and goes first: the calls pile up over both draws, so the count has to
    // go from 0 to 1.
    DrawSpriteNode(m_Queue, 1, &plain, 0);
    EXPECT_EQ(PropertySheetsApplied(m_Device), 0u);
    DrawSpriteNode(m_Queue, 0, &plain, 0);
    EXPECT_EQ(PropertySheetsApplied(m_Device), 1u);

    m_Device.calls.clear();
    CreateJobSystem(2);
    DrawSpriteBatch(m_Queue, nodes.data(), int32_t(nodes.size()), &plain, true);
    DestroyJobSystem();
    // One sheet for the batch of three, that of the node it starts at.
    EXPECT_EQ(PropertySheetsApplied(m_Device), 1u);
    // A batch starting at a node without a sheet applies none.
    m_Device.calls.clear();
    CreateJobSystem(2);
    DrawSpriteBatch(m_Queue, nodes.data() + 1, 2, &plain, true);
    DestroyJobSystem();
    EXPECT_EQ(PropertySheetsApplied(m_Device), 0u);
}
} // namespace
