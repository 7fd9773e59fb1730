// Meshes: shared data and copy on write, uploads to the device, and the editing
// operations with the messages scripts see when they misuse them.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PhysicsStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// ---- Shared data and uploads ----

namespace
{
// Rebuilds the mesh as a quad that many times, each snapshot held and then let
// go: the kept snapshots are that many small free ones.
void LeaveSmallSnapshots(Mesh& mesh, int32_t count)
{
    const Vector3f quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<SharedMeshData*> small;
    for (int32_t i = 0; i < count; ++i)
    {
        mesh.Clear(true);
        mesh.SetVertices(quad, 4);
        small.push_back(mesh.AcquireSharedMeshData());
    }
    for (SharedMeshData* snapshot : small)
        snapshot->Release(kMemVertexData);
}
} // namespace

TEST_F(MeshTest, NewMeshHasOneEmptySubmeshAndDrawsNothing)
{
    Mesh* mesh = NewMesh();
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(mesh->GetLocalAABB(), AABB::zero);
    MeshBufferSet buffers;
    EXPECT_FALSE(mesh->GetDeviceBuffers(buffers, 0x01));
    EXPECT_EQ(buffers.streamCount, 0u);
}

TEST_F(MeshTest, AHolderKeepsItsSnapshotWhileTheMeshIsEdited)
{
    Mesh* mesh = NewQuad();
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const Vector3f moved[4] = {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}};
    mesh->SetVertices(moved, 4);

    EXPECT_NE(&mesh->GetSharedMeshData(), held);
    Vector3f heldFirst;
    std::memcpy(&heldFirst, held->vertexData.GetChannelPointer(kShaderChannelVertex), sizeof(heldFirst));
    EXPECT_EQ(heldFirst, (Vector3f{0, 0, 0}));
    EXPECT_EQ(held->GetIndexCount(), 6u);
    Vector3f now[4];
    mesh->GetVertices(now);
    EXPECT_EQ(now[0], moved[0]);
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release(kMemVertexData);
}

// A renderer holds the last contents of a mesh rebuilt every frame (Clear, then
// the vertices, colours and triangles anew) and lets the older ones go.
TEST_F(MeshTest, ClearingAHeldMeshLeavesTheHolderAloneAndSettlesIntoNoNewBlocks)
{
    Mesh* mesh = NewQuad();
    Matrix4x4f pose;
    pose.SetIdentity();
    mesh->SetBindPose(&pose, 1);
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    const ColorRGBA8 colors[4] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int32_t frame = 1; frame <= 4; ++frame)
    {
        SCOPED_TRACE(frame);
        const float z = float(frame);
        const Vector3f positions[4] = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
        const uint64_t before = MemoryManager::GetThreadAllocationCount();
        mesh->Clear(true);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetChannelMask(), held->vertexData.GetChannelMask()) << "the layout stays";
        EXPECT_EQ(mesh->GetBindPose().size(), 1u) << "the bind poses stay";
        mesh->SetVertices(positions, 4);
        mesh->SetColors(colors, 4);
        ASSERT_TRUE(mesh->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true));
        if (frame > 1)
            EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);

        // The holder's contents are the last frame's, whole.
        Vector3f heldFirst;
        std::memcpy(&heldFirst, held->vertexData.GetChannelPointer(kShaderChannelVertex), sizeof(heldFirst));
        EXPECT_EQ(heldFirst, (Vector3f{0, 0, z - 1}));
        EXPECT_EQ(held->GetIndexCount(), 6u);
        Vector3f now[4];
        mesh->GetVertices(now);
        EXPECT_EQ(now[2], positions[2]);
        ColorRGBA8 nowColors[4];
        mesh->GetColors32(nowColors);
        EXPECT_EQ(nowColors[3], colors[3]);
        EXPECT_EQ(mesh->GetSharedMeshData().GetIndexCount(), 6u);
        held->Release(kMemVertexData);
        held = mesh->AcquireSharedMeshData();
    }
    held->Release(kMemVertexData);
}


// One mesh refilled for many holders in turn (the UI's shared mesh, one canvas
// renderer after the other), each holder letting its previous contents go when it
// takes the new ones; some holders never take again. Once every holder has had a
// turn, the refills reuse the contents let go and make no new blocks, and every
// holder still sees what it was given.
TEST_F(MeshTest, AMeshRefilledForHoldersInTurnReusesTheContentsTheyLetGo)
{
    struct Case
    {
        const char* name;
        int32_t rotating;  // holders that take the new contents every round
        int32_t keepers;   // holders that took contents once and keep them
    };
    const Case cases[] = {
        {"one holder", 1, 0},
        {"many holders", 50, 0},
        {"many holders beside ones that keep theirs", 20, 30},
    };
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Mesh* mesh = NewQuad();
        std::vector<SharedMeshData*> kept, held;
        auto refill = [&](float z)
        {
            const Vector3f positions[4] = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
            mesh->Clear(true);
            mesh->SetVertices(positions, 4);
            ASSERT_TRUE(mesh->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true));
        };
        auto firstZ = [](const SharedMeshData* record)
        {
            Vector3f first;
            std::memcpy(&first, record->vertexData.GetChannelPointer(kShaderChannelVertex), sizeof(first));
            return first.z;
        };
        for (int32_t k = 0; k < entry.keepers; ++k)
        {
            refill(-1.0f - float(k));
            kept.push_back(mesh->AcquireSharedMeshData());
        }
        for (int32_t round = 0; round < 6; ++round)
        {
            SCOPED_TRACE(round);
            const uint64_t before = MemoryManager::GetThreadAllocationCount();
            for (int32_t h = 0; h < entry.rotating; ++h)
            {
                refill(float(round * 1000 + h));
                if (size_t(h) < held.size())
                {
                    EXPECT_EQ(firstZ(held[size_t(h)]), float((round - 1) * 1000 + h));
                    held[size_t(h)]->Release(kMemVertexData);
                    held[size_t(h)] = mesh->AcquireSharedMeshData();
                }
                else
                    held.push_back(mesh->AcquireSharedMeshData());
            }
            // The keepers' contents may take a few rounds to be passed over.
            if (round >= 3)
                EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
        }
        for (int32_t k = 0; k < entry.keepers; ++k)
            EXPECT_EQ(firstZ(kept[size_t(k)]), -1.0f - float(k));
        for (SharedMeshData* record : kept)
            record->Release(kMemVertexData);
        for (SharedMeshData* record : held)
            record->Release(kMemVertexData);
    }
}

// One mesh rebuilt for several holders, each keeping the snapshot made for it
// (the UI's shared mesh, every graphic's canvas renderer holding its own): once
// there is a snapshot for each, rebuilding takes no new block, and every holder
// keeps the contents of its own frame.
TEST_F(MeshTest, AMeshRebuiltForSeveralHoldersGoesRoundItsSnapshots)
{
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    // 1,000 holders: a canvas of that many graphics, more than a fixed short list
    // of snapshots would keep.
    for (const size_t holders : {size_t(2), size_t(4), size_t(1000)})
    {
        SCOPED_TRACE(holders);
        Mesh* mesh = NewQuad();
        std::vector<SharedMeshData*> held; // the oldest first
        for (int32_t frame = 1; frame <= int32_t(holders) + 8; ++frame)
        {
            SCOPED_TRACE(frame);
            const float z = float(frame);
            const Vector3f positions[4] = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
            const uint64_t before = MemoryManager::GetThreadAllocationCount();
            mesh->Clear(true);
            mesh->SetVertices(positions, 4);
            ASSERT_TRUE(mesh->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true));
            if (size_t(frame) > holders + 1)
            {
                EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
            }
            for (size_t i = 0; i < held.size(); ++i)
            {
                Vector3f first;
                std::memcpy(&first, held[i]->vertexData.GetChannelPointer(kShaderChannelVertex), sizeof(first));
                EXPECT_EQ(first.z, z - float(held.size() - i)) << "holder " << i;
            }
            if (held.size() == holders)
            {
                held.front()->Release(kMemVertexData);
                held.erase(held.begin());
            }
            held.push_back(mesh->AcquireSharedMeshData());
        }
        for (SharedMeshData* snapshot : held)
            snapshot->Release(kMemVertexData);
    }
}

// Snapshots too large to keep one for each holder: the mesh keeps no more bytes
// of them than its bound, lets the oldest go to their holders alone, and still
// rebuilds into one kept once its holder lets go.
TEST_F(MeshTest, TheSnapshotsAMeshKeepsStayWithinItsBoundAndAreStillRebuiltInto)
{
    std::vector<Vector3f> positions(60000, Vector3f{1, 2, 3});
    Mesh* mesh = NewQuad();
    std::vector<SharedMeshData*> held;
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        mesh->Clear(true);
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        held.push_back(mesh->AcquireSharedMeshData());
    }
    size_t keptBytes = 0, kept = 0;
    for (SharedMeshData* snapshot : held)
    {
        // Held by the test and kept by the mesh (the last is the mesh's present data).
        if (snapshot->GetRefCount() == 2 && snapshot != held.back())
        {
            keptBytes += snapshot->GetHeldBytes();
            ++kept;
        }
    }
    EXPECT_LE(keptBytes, Mesh::kMaxRetiredGeometryBytes);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, held.size() - 1);
    // The oldest were let go to their holder: only the test holds them now.
    EXPECT_EQ(held.front()->GetRefCount(), 1);

    for (SharedMeshData* snapshot : held)
        snapshot->Release(kMemVertexData);
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    mesh->Clear(true);
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
}

// Small graphics let go of their snapshots together (their canvas disabled); a
// larger graphic rebuilt after them goes round snapshots of its own size and
// does not grow a small one every frame.
TEST_F(MeshTest, ALargerGraphicRebuiltAfterSmallOnesLetGoRebuildsIntoItsOwnSize)
{
    Mesh* mesh = NewQuad();
    LeaveSmallSnapshots(*mesh, 20);

    const std::vector<Vector3f> large(400, Vector3f{1, 2, 3});
    SharedMeshData* held = nullptr;
    for (int32_t frame = 0; frame < 8; ++frame)
    {
        SCOPED_TRACE(frame);
        const uint64_t before = MemoryManager::GetThreadAllocationCount();
        mesh->Clear(true);
        mesh->SetVertices(large.data(), uint32_t(large.size()));
        if (frame >= 3)
        {
            EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
        }
        if (held != nullptr)
            held->Release(kMemVertexData);
        held = mesh->AcquireSharedMeshData();
    }
    held->Release(kMemVertexData);
}

// The small snapshots no rebuild takes (their graphics not drawn any more) are
// freed once a larger graphic has gone round past them twice, so that its
// rebuilds stop looking through them; the larger one still rebuilds in place.
TEST_F(MeshTest, FreeSnapshotsNoRebuildTakesAreFreedAfterTwoRounds)
{
    Mesh* mesh = NewQuad();
    LeaveSmallSnapshots(*mesh, 20);
    EXPECT_EQ(mesh->GetRetiredGeometryCount(), 19u);

    const std::vector<Vector3f> large(400, Vector3f{1, 2, 3});
    SharedMeshData* held = nullptr;
    uint64_t lastAllocations = 0;
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        const uint64_t before = MemoryManager::GetThreadAllocationCount();
        mesh->Clear(true);
        mesh->SetVertices(large.data(), uint32_t(large.size()));
        lastAllocations = MemoryManager::GetThreadAllocationCount() - before;
        if (held != nullptr)
            held->Release(kMemVertexData);
        held = mesh->AcquireSharedMeshData();
    }
    EXPECT_LE(mesh->GetRetiredGeometryCount(), 2u);
    EXPECT_EQ(lastAllocations, 0u);
    held->Release(kMemVertexData);
}

TEST_F(MeshTest, StripsAndQuadsUploadTriangleListCopies)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        std::vector<uint32_t> indices;
        std::vector<uint16_t> listCopy;
    };
    const Case cases[] = {
        // Positions 1 and 2 are degenerate; position 3 is odd and swaps its first two.
        {"strip", kMeshTopologyTriangleStrip, {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        // The last two indices fill no quad.
        {"quads", kMeshTopologyQuads, {0, 1, 2, 3, 4, 1}, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* mesh = NewMesh();
        const Vector3f positions[5] = {};
        mesh->SetVertices(positions, 5);
        ASSERT_TRUE(mesh->SetIndicesChecked(test.indices.data(), uint32_t(test.indices.size()), 0, test.topology, true));
        MeshBufferSet buffers;
        ASSERT_TRUE(mesh->GetDeviceBuffers(buffers, 0x01));

        const std::vector<uint16_t> uploaded = UploadedIndices(*mesh);
        ASSERT_EQ(uploaded.size(), test.indices.size() + test.listCopy.size());
        EXPECT_EQ(std::vector<uint16_t>(uploaded.begin() + test.indices.size(), uploaded.end()), test.listCopy);
        const SubMeshDrawRange asList = mesh->GetSubMeshDrawRange(0, test.topology == kMeshTopologyTriangleStrip);
        EXPECT_EQ(asList.topology, kMeshTopologyTriangles);
        EXPECT_EQ(asList.firstByte, 2 * test.indices.size());
        EXPECT_EQ(asList.indexCount, test.listCopy.size());
    }
}

TEST_F(MeshTest, HalfChannelsBecomeFloatOnDevicesWithoutHalfInput)
{
    GetGraphicsCapabilities().hasHalfVertexFormat = false;
    Mesh* mesh = NewMesh();
    ChannelFormats formats = {};
    formats[kShaderChannelVertex] = {kChannelFormatFloat, 3};
    formats[kShaderChannelNormal] = {kChannelFormatFloat16, 4};
    formats[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    mesh->ResizeVertices(2, 0x0B, 0x0B, formats);
    uint8_t* normal = mesh->GetWritableVertexData().GetChannelPointer(kShaderChannelNormal);
    const uint16_t half[4] = {0x3C00, 0xBC00, 0x3800, 0x3C00}; // 1, -1, 0.5, 1
    std::memcpy(normal, half, sizeof(half));

    mesh->UploadMeshData(false);
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).format, kChannelFormatFloat);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).dimension, 3);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).format, kChannelFormatFloat);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).dimension, 2);
    Vector3f normals[2];
    mesh->GetNormals(normals);
    EXPECT_EQ(normals[0], (Vector3f{1.0f, -1.0f, 0.5f}));
    EXPECT_EQ(mesh->GetStateBits() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
}

TEST_F(MeshTest, UnreadableMeshesDropWhatTheyDoNotKeepAndStillDraw)
{
    struct Case
    {
        const char* name;
        bool keepVertices;
        bool keepIndices;
    };
    for (const Case& test : {Case{"neither", false, false}, Case{"vertices", true, false}, Case{"indices", false, true}})
    {
        SCOPED_TRACE(test.name);
        Mesh* mesh = NewQuad();
        mesh->SetIsReadable(false);
        mesh->SetKeepVertices(test.keepVertices);
        mesh->SetKeepIndices(test.keepIndices);
        mesh->AwakeAfterLoad(0);

        EXPECT_EQ(mesh->GetVertexData().GetData() != nullptr, test.keepVertices);
        EXPECT_EQ(mesh->GetSharedMeshData().GetIndexCount() != 0, test.keepIndices);
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
        MeshBufferSet buffers;
        ASSERT_TRUE(mesh->GetDeviceBuffers(buffers, 0x05));
        EXPECT_NE(buffers.indexBuffer, nullptr);
        EXPECT_EQ(buffers.streamCount, 1u);
        EXPECT_EQ(UploadedIndices(*mesh), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    }
}

// Released buffers come back on the next use, named after the mesh.
TEST_F(MeshTest, ReleasedBuffersAreRebuiltOnNextUse)
{
    Mesh* mesh = NewQuad();
    mesh->SetName("Hull");
    MeshBufferSet buffers;
    ASSERT_TRUE(mesh->GetDeviceBuffers(buffers, 0x05));
    const size_t live = device.GetLiveBufferCount();
    mesh->ReleaseDeviceBuffers();
    EXPECT_EQ(device.GetLiveBufferCount(), live - 2);
    EXPECT_TRUE(mesh->GetDeviceBuffers(buffers, 0x05));
    EXPECT_EQ(device.GetLiveBufferCount(), live);
    EXPECT_EQ(static_cast<RecordingGfxDevice::HostBuffer*>(buffers.indexBuffer)->name, "Hull");
    EXPECT_EQ(static_cast<RecordingGfxDevice::HostBuffer*>(buffers.streams[0].buffer)->name, "Hull");
}

// ---- Vertices ----

TEST_F(MeshTest, VertexCountsAboveSixteenBitIndicesAreRefused)
{
    struct Case
    {
        uint32_t count;
        bool taken;
    };
    for (const Case& test : {Case{65536, false}, Case{65535, true}})
    {
        SCOPED_TRACE(test.count);
        Mesh* mesh = NewMesh();
        std::vector<Vector3f> positions(test.count);
        LogCapture log;
        mesh->SetVertices(positions.data(), positions.size());
        EXPECT_EQ(mesh->GetVertexCount(), test.taken ? test.count : 0u);
        EXPECT_EQ(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."),
                  !test.taken);
    }
}

TEST_F(MeshTest, ShrinkingBelowAnIndexInUseIsRefused)
{
    Mesh* mesh = NewQuad();
    const Vector3f three[3] = {};
    LogCapture log;
    mesh->SetVertices(three, 3);
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small."));
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
}

TEST_F(MeshTest, BoundsFollowVertexCountChangesOnly)
{
    Mesh* mesh = NewQuad();
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, (Vector3f{0.5f, 0.5f, 0.0f}));
    const Vector3f moved[4] = {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}};
    mesh->SetVertices(moved, 4);
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, (Vector3f{0.5f, 0.5f, 0.0f}));
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, (Vector3f{10.5f, 0.5f, 0.0f}));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Extent, (Vector3f{0.5f, 0.5f, 0.0f}));
}

TEST_F(MeshTest, ChannelArraysMustMatchTheVertexCount)
{
    Mesh* mesh = NewQuad();
    const Vector3f normals[3] = {};
    LogCapture log;
    mesh->SetNormals(normals, 3);
    EXPECT_TRUE(log.Contains("Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                             "Mesh.vertices array."));
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));

    // Sets and dimensions outside the table do nothing at all.
    const float uv[16] = {};
    log.Clear();
    mesh->SetUV(4, uv, 2, 4);
    mesh->SetUV(0, uv, 5, 4);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(mesh->GetChannelMask(), 0x05u);

    mesh->SetUV(1, uv, 3, 4);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 3);
    mesh->SetColors(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelColor));
    Vector3f positions[4];
    mesh->GetVertices(positions);
    EXPECT_EQ(positions[2], (Vector3f{1, 1, 0}));
}

// ---- Indices ----

TEST_F(MeshTest, IndexChecksRefuseWithTheirMessages)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        int32_t topology;
        uint32_t subMesh;
        const char* message;
    };
    const Case cases[] = {
        {"index equal to the vertex count", {0, 1, 4}, kMeshTopologyTriangles, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
        {"not a multiple of 3", {0, 1, 2, 3}, kMeshTopologyTriangles, 0,
         "The number of supplied triangle indices must be a multiple of 3."},
        {"submesh out of range", {0, 1, 2}, kMeshTopologyTriangles, 1,
         "Failed setting triangles. Submesh index is out of bounds."},
        {"quads take any count", {0, 1, 2, 3}, kMeshTopologyQuads, 0, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* mesh = NewQuad();
        LogCapture log;
        const bool taken = mesh->SetIndicesChecked(test.indices.data(), uint32_t(test.indices.size()), test.subMesh,
                                                   test.topology, true);
        EXPECT_EQ(taken, test.message == nullptr);
        if (test.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(test.message));
            EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 6u);
        }
    }
}

// A mesh that never had indices has an index buffer without storage: giving it
// none, as a graphic with nothing to draw does, must not touch that storage.
TEST_F(MeshTest, NoIndicesForAMeshWithoutAnyLeaveItEmpty)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[3] = {};
    mesh->SetVertices(positions, 3);
    const uint32_t none[1] = {};
    ASSERT_TRUE(mesh->SetIndicesChecked(none, 0, 0, kMeshTopologyTriangles, true));
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(Triangles(*mesh, 0), std::vector<uint32_t>{});
}

TEST_F(MeshTest, GrowingASubmeshMovesTheNextOne)
{
    Mesh* mesh = NewQuad();
    mesh->SetSubMeshCount(2, true);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 2, 1}, grown[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh->SetIndicesChecked(first, 3, 0, kMeshTopologyTriangles, true));
    ASSERT_TRUE(mesh->SetIndicesChecked(second, 3, 1, kMeshTopologyTriangles, true));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    ASSERT_TRUE(mesh->SetIndicesChecked(grown, 6, 0, kMeshTopologyTriangles, true));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(Triangles(*mesh, 1), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 1u);
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 3u);

    // More submeshes start empty at the end of the index buffer.
    mesh->SetSubMeshCount(4, false);
    EXPECT_EQ(mesh->GetSubMesh(3).firstByte, 18u);
    mesh->SetSubMeshCount(1, false);
    EXPECT_EQ(mesh->GetSharedMeshData().GetIndexCount(), 6u);
}

TEST_F(MeshTest, TrianglesOfEachTopology)
{
    Mesh* mesh = NewQuad();
    const uint32_t quads[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    ASSERT_TRUE(mesh->SetIndicesChecked(quads, 8, 0, kMeshTopologyQuads, true));
    EXPECT_EQ(Triangles(*mesh, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 3, 2, 1, 3, 1, 0}));

    const uint32_t points[2] = {0, 3};
    ASSERT_TRUE(mesh->SetIndicesChecked(points, 2, 0, kPrimitivePoints, true));
    LogCapture log;
    EXPECT_TRUE(Triangles(*mesh, 0).empty());
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh topology is lines or points."));
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 3}));
}

// Alone or held by another (Clear then rebuilds in a new snapshot), the cleared
// mesh keeps or drops its layout alike, and a holder keeps what it held.
TEST_F(MeshTest, ClearKeepsOrDropsTheLayout)
{
    for (bool held : {false, true})
        for (bool keepLayout : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "held " << held << ", keep layout " << keepLayout);
            Mesh* mesh = NewQuad();
            mesh->SetSubMeshCount(2, true);
            SharedMeshData* holder = held ? mesh->AcquireSharedMeshData() : nullptr;
            mesh->Clear(keepLayout);
            EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
            EXPECT_EQ(mesh->GetSharedMeshData().GetIndexCount(), 0u);
            EXPECT_EQ(mesh->GetVertexCount(), 0u);
            EXPECT_EQ(mesh->GetChannelMask(), keepLayout ? 0x05u : 0u);
            if (holder != nullptr)
            {
                EXPECT_EQ(holder->vertexData.GetVertexCount(), 4u);
                holder->Release(kMemVertexData);
            }
        }
}

TEST_F(MeshTest, CopyTransformedMovesPositionsAndNormals)
{
    Mesh* source = NewQuad();
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    source->SetNormals(normals, 4);
    Matrix4x4f matrix;
    matrix.Get(0, 3) = 2.0f; // move along x
    matrix.Get(2, 2) = 4.0f; // stretch z
    Mesh* copy = NewMesh();
    copy->CopyTransformed(*source, matrix);
    Vector3f positions[4], copiedNormals[4];
    copy->GetVertices(positions);
    copy->GetNormals(copiedNormals);
    EXPECT_EQ(positions[1], (Vector3f{3, 0, 0}));
    EXPECT_EQ(copiedNormals[0], (Vector3f{0, 0, 1}));
    EXPECT_EQ(Triangles(*copy, 0), Triangles(*source, 0));
    ColorRGBA8 colors[4];
    copy->GetColors32(colors);
    EXPECT_EQ(colors[1], (ColorRGBA8{0, 255, 0, 255}));
}

TEST_F(MeshTest, AMeshUploadedWithoutADeviceKeepsItsDataForTheFirstDrawWithOne)
{
    Mesh* mesh = NewQuad();
    SetGfxDevice(nullptr);
    mesh->UploadMeshData(true); // also asked to drop its data: nothing was uploaded, so it stays
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(Triangles(*mesh, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    SetGfxDevice(&device);
    MeshBufferSet buffers;
    ASSERT_TRUE(mesh->GetDeviceBuffers(buffers, 1u << kShaderChannelVertex));
    EXPECT_EQ(UploadedIndices(*mesh), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

namespace
{
// A one-off renderer's view of the mesh: what it was told.
struct CountingWatcher : AssetUser
{
    AssetUserList link{this};
    int changes = 0;
    int deletions = 0;
    void OnAssetDeleted() override { ++deletions; }
    void OnAssetChanged() override { ++changes; }
};
} // namespace

TEST_F(MeshTest, WatchersHearOfNewBoundsAndDeletionAndUsersAreUnlinked)
{
    Mesh* mesh = CreateTestObject<Mesh>(ClassID::Mesh); // deleted here, not by the fixture
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    mesh->SetVertices(positions, 3);
    CountingWatcher first, second;
    mesh->AddRendererWatcher(first.link);
    mesh->AddRendererWatcher(second.link);
    ListNode<Object> user(mesh);
    mesh->AddObjectUser(user);

    // Each edit and whether it gives the mesh new bounds.
    const Vector3f moved[4] = {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}};
    const uint32_t triangle[3] = {0, 1, 2};
    struct Case
    {
        const char* edit;
        std::function<void()> apply;
        bool newBounds;
    };
    const Case cases[] = {
        {"as many positions as before", [&] { mesh->SetVertices(moved, 3); }, false},
        {"one more position", [&] { mesh->SetVertices(moved, 4); }, true},
        {"indices with bounds", [&] { mesh->SetIndicesChecked(triangle, 3, 0, kMeshTopologyTriangles, true); }, true},
        {"indices keeping bounds",
         [&] { mesh->SetIndicesChecked(triangle, 3, 0, kMeshTopologyTriangles, false); },
         false},
        {"bounds recalculated", [&] { mesh->RecalculateBounds(); }, true},
    };
    for (const Case& c : cases)
    {
        const int before = first.changes;
        c.apply();
        EXPECT_EQ(first.changes - before, c.newBounds ? 1 : 0) << c.edit;
        EXPECT_EQ(second.changes, first.changes) << c.edit;
    }

    DeleteObject(mesh);
    EXPECT_EQ(first.deletions, 1);
    EXPECT_EQ(second.deletions, 1);
    EXPECT_FALSE(first.link.IsInList());
    EXPECT_FALSE(second.link.IsInList());
    EXPECT_FALSE(user.IsInList());
}

TEST_F(MeshTest, ByteColoursRecordTheDeviceColourOrderFloatColoursNever)
{
    const ColorRGBA8 bytes[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const ColorRGBAf floats[4] = {};
    for (const bool deviceOrder : {true, false})
    {
        GetGraphicsCapabilities().usesDeviceColorOrder = deviceOrder;
        Mesh* mesh = NewQuad();
        mesh->SetColors(bytes, 4);
        EXPECT_EQ((mesh->GetStateBits() & Mesh::kDeviceColorOrder) != 0, deviceOrder);
        mesh->SetColorsFloat(floats, 4);
        EXPECT_EQ(mesh->GetStateBits() & Mesh::kDeviceColorOrder, 0);
    }
}

TEST_F(MeshTest, TrianglesAppendAndTheReplacingFormEmptiesFirst)
{
    Mesh* mesh = NewQuad();
    dynamic_array<uint32_t> out(kMemTempAlloc);
    out.push_back(99);
    mesh->GetTriangles(out, 0);
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), (std::vector<uint32_t>{99, 0, 1, 2, 0, 2, 3}));
    mesh->GetTrianglesReplace(out, 0);
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end()), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

namespace
{
// A physics module that hands out numbered meshes and records what it was asked.
class RecordingPhysics final : public PhysicsStandIn
{
public:
    void* ExtractCollisionMesh(Mesh&, bool convex, const Matrix4x4f&, uint32_t) override
    {
        calls.push_back(convex ? "extract convex" : "extract triangles");
        return Next();
    }
    void ReleaseConvexMesh(void*) override { calls.push_back("release convex"); }
    void ReleaseTriangleMesh(void*) override { calls.push_back("release triangles"); }
    void* CreateMeshFromCookedData(bool convex, const uint8_t*, uint32_t size) override
    {
        calls.push_back(std::string(convex ? "cooked convex " : "cooked triangles ") + std::to_string(size));
        return Next();
    }

    std::vector<std::string> calls;

private:
    void* Next() { return reinterpret_cast<void*>(++m_Made); }
    uintptr_t m_Made = 0;
};
} // namespace

TEST_F(MeshTest, UsageFlagsAskPhysicsForCollisionMeshesReleasedWithTheMesh)
{
    RecordingPhysics physics;
    IPhysics* saved = GetIPhysics();
    SetIPhysics(&physics);
    Mesh* mesh = CreateTestObject<Mesh>(ClassID::Mesh); // deleted here, not by the fixture
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    mesh->SetVertices(positions, 3);
    mesh->SetMeshUsageFlags(0x4 | 0x2);
    mesh->PrepareAfterRead();
    mesh->PrepareAfterRead(); // made once
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"extract triangles", "extract convex"}));
    EXPECT_EQ(mesh->GetCollisionCache().stale, 0);
    mesh->SetVertices(positions, 3);
    EXPECT_EQ(mesh->GetCollisionCache().stale, 1) << "an edit makes them stale";

    physics.calls.clear();
    DeleteObject(mesh);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"release triangles", "release convex"}));
    SetIPhysics(saved);
}

TEST_F(MeshTest, AwokenMeshesTakeDistinctHandlesAndGiveThemBack)
{
    Mesh* first = CreateTestObject<Mesh>(ClassID::Mesh); // deleted here, not by the fixture
    Mesh* second = NewMesh();
    EXPECT_EQ(first->GetMeshHandle(), 0u) << "none before waking";
    first->AwakeAfterLoad(0);
    second->AwakeAfterLoad(0);
    const uint32_t handle = first->GetMeshHandle();
    EXPECT_NE(handle, 0u);
    EXPECT_NE(second->GetMeshHandle(), 0u);
    const uint32_t secondHandle = second->GetMeshHandle();
    EXPECT_NE(secondHandle, handle);
    second->AwakeAfterLoad(0);
    EXPECT_EQ(second->GetMeshHandle(), secondHandle) << "a second wake keeps the handle";

    DeleteObject(first);
    Mesh* third = NewMesh();
    third->AwakeAfterLoad(0);
    EXPECT_EQ(third->GetMeshHandle(), handle) << "the freed slot is taken again";
}
