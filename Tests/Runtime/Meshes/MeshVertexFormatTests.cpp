// Shared vertex formats, their declarations, and the streams a mesh draw binds.

#include "Runtime/Meshes/MeshDrawBuffers.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Checks how vertex layouts become shared formats, how a format turns requested channels into a
// device declaration, and which streams a mesh or a captured draw binds. Most tests set the
// graphics capabilities, ask a mesh or the format manager for buffers, and then read the layout
// back from the recording device's declaration. The manager is reached through a global accessor,
// so the tests compare pointers and relative ids.
const ChannelLayout& DeclaredLayout(const VertexDeclaration* declaration)
{
    // The cast is unchecked, so the declaration must have been made by a RecordingGfxDevice.
    return static_cast<const RecordingGfxDevice::RecordedDeclaration*>(declaration)->layout;
}

// Lays the masked channels out one after another in their default formats: with 0x0D, position
// takes 12 bytes and colour 4, so the texture coordinates start at 16.
ChannelLayout PackedLayout(uint32_t mask)
{
    ChannelLayout layout;
    BuildDefaultChannelLayout(mask, kDefaultChannelFormats, layout.channels);
    return layout;
}
} // namespace

using MeshVertexFormatTest = MeshTest;

TEST_F(MeshVertexFormatTest, IdenticalLayoutsShareOneFormat)
{
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    Mesh* first = NewQuad();
    Mesh* second = NewQuad();
    MeshBufferSet buffers;
    first->GetDeviceBuffers(buffers, 0x05);
    second->GetDeviceBuffers(buffers, 0x05);
    // Read after both meshes have fetched their device buffers with the same channels.
    const MeshVertexFormat* shared = first->GetRenderingData().vertexFormat;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(second->GetRenderingData().vertexFormat, shared);

    ChannelLayout changed = shared->GetLayout();
    changed.channels[kShaderChannelColor].offset += 4; // one byte differs
    const MeshVertexFormat* other = manager.GetVertexFormat(changed);
    EXPECT_NE(other, shared);
    // Ids are handed out in sequence, so this holds only while no other format is created between
    // the two lookups.
    EXPECT_EQ(other->GetFormatID(), shared->GetFormatID() + 1);
    // Asking again for the changed layout must find the entry just made and not add another.
    EXPECT_EQ(manager.GetVertexFormat(changed), other);
}

TEST_F(MeshVertexFormatTest, MissingTexCoordsReadTheLastLowerSet)
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(PackedLayout(0x09));
    // The format holds position and the first texture set (0x09); 0x19 also asks for the second,
    // which it lacks and must take from the first, at byte 12.
    const ChannelLayout& declared = DeclaredLayout(format->GetVertexDeclaration(0x19, nullptr));
    EXPECT_TRUE(std::memcmp(&declared.channels[kShaderChannelTexCoord1], &declared.channels[kShaderChannelTexCoord0],
                            sizeof(ChannelInfo)) == 0);
    EXPECT_EQ(declared.channels[kShaderChannelTexCoord1].offset, 12);
    // The same request with an extra format is a second cache entry.
    MeshVertexFormat* extra = GetMeshVertexFormatManager().GetVertexFormat(PackedLayout(0x02));
    format->GetVertexDeclaration(0x19, extra);
    format->GetVertexDeclaration(0x19, nullptr);
    // Three requests leave two entries, because the last repeats the first.
    EXPECT_EQ(format->GetCachedDeclarationCount(), 2u);
}

TEST_F(MeshVertexFormatTest, MissingChannelsTakeTheDefaultStreams)
{
    GetGraphicsCapabilities().defaultVertexChannelMask = 0x86; // normal, colour, tangent
    Mesh* mesh = NewMesh();
    const Vector3f positions[3] = {};
    mesh->SetVertices(positions, 3);

    struct Case
    {
        uint32_t requested;
        uint32_t streams;
    };
    // The mesh has positions only. 0x05 adds colour from a default stream, two in all; 0x87 adds
    // one stream shared by normal and tangent and another for colour, three in all.
    for (const Case& test : {Case{0x05, 2}, Case{0x87, 3}})
    {
        SCOPED_TRACE(test.requested);
        MeshBufferSet buffers;
        ASSERT_TRUE(mesh->GetDeviceBuffers(buffers, test.requested));
        EXPECT_EQ(buffers.streamCount, test.streams);
        const ChannelLayout& declared = DeclaredLayout(buffers.declaration);
        if (test.requested & 0x02)
        {
            // Normal comes first in channel order and opens the stream it shares with the tangent.
            EXPECT_EQ(declared.channels[kShaderChannelNormal].stream, 1);
            EXPECT_EQ(declared.channels[kShaderChannelTangent].stream, 1);
            // The default normal takes the first four bytes of the shared stream.
            EXPECT_EQ(declared.channels[kShaderChannelTangent].offset, 4);
            EXPECT_EQ(declared.channels[kShaderChannelColor].stream, 2);
        }
        else
        {
            EXPECT_EQ(declared.channels[kShaderChannelColor].stream, 1);
        }
        EXPECT_EQ(declared.channels[kShaderChannelColor].format, kChannelFormatColor);
        // Holds for both cases, though stream 1 carries colour in the first and normal with
        // tangent in the second.
        EXPECT_EQ(buffers.streams[1].stride, 8u);
    }
}

// A captured draw binds what the mesh itself would (default streams included),
// holds one reference to each of the mesh's records, and binds nothing for a
// mesh without vertices.
TEST_F(MeshVertexFormatTest, CapturedDrawsBindAsTheMeshDoes)
{
    GetGraphicsCapabilities().defaultVertexChannelMask = 0x86;
    struct Case
    {
        const char* what;
        bool withVertices;
        uint32_t requested;
        uint32_t streams;
    };
    for (const Case& c : {Case{"positions", true, 0x01, 1}, Case{"with default colour", true, 0x05, 2},
                          Case{"no vertices", false, 0x05, 0}})
    {
        SCOPED_TRACE(c.what);
        Mesh* mesh = NewMesh();
        if (c.withVertices)
        {
            const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            mesh->SetVertices(positions, 4);
            ASSERT_TRUE(mesh->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true));
        }
        MeshBufferSet own;
        // The mesh binds for itself first; its result is the reference for everything the captured
        // record does below.
        const bool drawable = mesh->GetDeviceBuffers(own, c.requested);
        MeshDrawBuffers record;
        record.Capture(*mesh, 0);
        // One reference is the mesh's own and the other the record's, also for the mesh without
        // vertices.
        EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 2);
        EXPECT_EQ(mesh->GetRenderingData().GetRefCount(), 2);

        MeshBufferSet bound;
        bound.streamCount = 3; // left from an earlier bind: cleared or restarted
        SubMeshDrawRange range;
        // The record must succeed or fail just as the mesh did, and a failed bind must still bring
        // the old stream count of 3 down to 0.
        EXPECT_EQ(record.BindSubMesh(c.requested, 5, bound, range), drawable);
        EXPECT_EQ(bound.streamCount, c.streams);
        EXPECT_EQ(bound.indexBuffer, own.indexBuffer);
        EXPECT_EQ(bound.declaration, own.declaration);
        for (uint32_t s = 0; s < c.streams; ++s)
            EXPECT_EQ(bound.streams[s].buffer, own.streams[s].buffer);
        if (drawable)
        {
            EXPECT_EQ(range.indexCount, 6u) << "sub-mesh 5 clamped to the only one";
        }
        record.Release();
        // Release gives back exactly what Capture took, leaving the mesh as the sole holder.
        EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 1);
        EXPECT_EQ(mesh->GetRenderingData().GetRefCount(), 1);
    }
}

TEST_F(MeshVertexFormatTest, AFifthStreamIsRefusedAndLoggedOnce)
{
    MeshBufferSet buffers;
    LogCapture log;
    int added = 0;
    for (int i = 0; i < 7; ++i)
        added += buffers.AddStream(nullptr, 4) ? 1 : 0;
    EXPECT_EQ(added, 4);
    EXPECT_EQ(buffers.streamCount, 4u);
    // Three of the seven calls are refused but may log one message at most. None is accepted as
    // well, since a message logged once per process may already have appeared.
    EXPECT_LE(log.CountContaining("more than four vertex streams"), 1u);
}

TEST_F(MeshVertexFormatTest, RequestsResolveToOneStreamFormats)
{
    // Static because the request stays registered beyond this test: clearing the manager writes to
    // its format pointer.
    static VertexFormatRequest sprite;
    VertexFormatRequest::Register(sprite, 0x0D);
    ResolveVertexFormatRequests();
    ASSERT_NE(sprite.format, nullptr);
    EXPECT_EQ(sprite.format->GetChannelMask(), 0x0Du);
    EXPECT_EQ(sprite.format->GetLayout().channels[kShaderChannelTexCoord0].offset, 16);

    // Dropping the formats drops the requests' too; a draw then resolves its own.
    GetMeshVertexFormatManager().Clear();
    EXPECT_EQ(sprite.format, nullptr);
    EXPECT_EQ(sprite.GetFormat().GetChannelMask(), 0x0Du);
    // GetFormat fills the pointer again on demand, so later calls return the same format without
    // another resolve.
    EXPECT_EQ(sprite.format, &sprite.GetFormat());
}

// A device keeps a format of its own for its immediate-mode geometry, outside the
// manager: blocks draw with its cached declaration of the layout's own channels,
// made on the real device behind a threaded client.
TEST_F(MeshVertexFormatTest, ImmediateGeometryDrawsThroughTheDevicesOwnFormatOnTheRealDevice)
{
    // Two devices, so that the place where a declaration is created can be told apart from the
    // place where the draw is recorded.
    RecordingGfxDevice real;
    RecordingGfxDevice client;
    SetRealGfxDevice(&real);
    SetGfxDevice(&client);
    // The second block is there to show that the declaration is reused.
    for (int block = 0; block < 2; ++block)
    {
        client.ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int i = 0; i < 3; ++i)
            client.ImmediateVertex(float(i), 0.0f, 0.0f);
        client.ImmediateEnd();
    }
    // The globals are put back before the first assertion: a failing ASSERT returns at once, and
    // both local devices are destroyed on return.
    SetGfxDevice(&device);
    SetRealGfxDevice(nullptr);
    ASSERT_EQ(client.draws.size(), 2u);
    EXPECT_EQ(client.draws[0].declaration, client.draws[1].declaration) << "one cached declaration";
    EXPECT_EQ(real.GetDeclarationCache().created.load(), 1);
    EXPECT_EQ(client.GetDeclarationCache().created.load(), 0);
    const ChannelLayout& declared = DeclaredLayout(client.draws[0].declaration);
    // Colour follows 24 bytes of earlier channels, room for two of three floats each.
    EXPECT_EQ(declared.channels[kShaderChannelColor].offset, 24);
    EXPECT_EQ(declared.channels[kShaderChannelColor].dimension, 4);
    EXPECT_EQ(declared.channels[kShaderChannelTexCoord3].offset, 76);
    EXPECT_EQ(declared.channels[kShaderChannelTangent].dimension, 0) << "no default stream: one stream is bound";
}
