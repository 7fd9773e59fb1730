// Combining meshes into one, deforming stream 0 by bones and blend shapes, and
// moving vertices to world space for batches.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Meshes/BatchVertexTransform.h"
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <chrono>
#include <thread>
#include <vector>

using MeshCombineTest = MeshTest;

// A negative scale turns triangles inside out, so the combiner has to flip the index order of a
// mirrored instance to keep its faces outward. The second instance's indices move up by the
// first's four vertices, giving 4, 5, 6, 4, 6, 7, and that list read backwards is the expected 7,
// 6, 4, 6, 5, 4.
TEST_F(MeshCombineTest, MirroredInstancesReverseTheirWinding)
{
    Mesh* quad = NewQuad();
    Mesh* target = NewMesh();
    // A default Matrix4x4f is the identity, which the expectations in these tests depend on.
    // Negating element (0, 0) alone mirrors along x.
    Matrix4x4f mirror;
    mirror.Get(0, 0) = -1.0f;
    std::vector<MeshCombineInstance> instances = {{quad, 0, Matrix4x4f()}, {quad, 0, mirror}};
    CombineMeshesInto(instances, *target, true, true);

    ASSERT_EQ(target->GetVertexCount(), 8u);
    EXPECT_EQ(Triangles(*target, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 7, 6, 4, 6, 5, 4}));
    Vector3f positions[8];
    target->GetVertices(positions);
    // Vertex 5 is the second instance's vertex 1, its x negated by the mirror. Colours are no
    // direction or position, so vertex 4 keeps the red of the quad's vertex 0.
    EXPECT_EQ(positions[5], (Vector3f{-1, 0, 0}));
    ColorRGBA8 colors[8];
    target->GetColors32(colors);
    EXPECT_EQ(colors[4], (ColorRGBA8{255, 0, 0, 255}));

    // Without merging, each instance gets a submesh of its own in the same vertex buffer, so the
    // second one still indexes from 4. The reversed order is expected here too, although the last
    // argument is now false.
    CombineMeshesInto(instances, *target, false, false);
    EXPECT_EQ(target->GetSubMeshCount(), 2u);
    EXPECT_EQ(Triangles(*target, 1), (std::vector<uint32_t>{7, 6, 4, 6, 5, 4}));
}

// The combined layout is the union of what the inputs carry: a channel found in one mesh exists
// for every vertex of the result, and vertices whose mesh lacks it need a defined value. The first
// mesh fills vertices 0 to 3 and the second 4 to 6, so the checks on index 4 and above look at the
// filled-in values.
TEST_F(MeshCombineTest, ChannelsAMeshLacksGetDefaults)
{
    Mesh* textured = NewQuad();
    const float uv0[12] = {0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};
    textured->SetUV(0, uv0, 3, 4);
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    textured->SetNormals(normals, 4);
    Mesh* plain = NewMesh();
    const Vector3f positions[3] = {};
    const uint32_t triangle[3] = {0, 1, 2};
    // Two components per vertex, against three in the other mesh. The combined channel takes the
    // wider size, so these pairs must be spread out to three floats each and not copied as one
    // block.
    const float uv2[6] = {0.5f, 0.25f, 0, 0, 0, 0};
    plain->SetVertices(positions, 3);
    plain->SetUV(0, uv2, 2, 3);
    plain->SetIndicesChecked(triangle, 3, 0, kMeshTopologyTriangles, true);

    Mesh* target = NewMesh();
    CombineMeshesInto({{textured, 0, Matrix4x4f()}, {plain, 0, Matrix4x4f()}}, *target, true, false);
    ASSERT_EQ(target->GetVertexCount(), 7u);
    EXPECT_EQ(target->GetVertexData().GetChannel(kShaderChannelTexCoord0).dimension, 3);
    float uvs[21];
    target->GetUV(0, uvs, 3);
    EXPECT_EQ(uvs[4 * 3 + 0], 0.5f);
    EXPECT_EQ(uvs[4 * 3 + 2], 0.0f); // the missing third component
    Vector3f combinedNormals[7];
    target->GetNormals(combinedNormals);
    // The default normal is +y and not a zero vector; the default colour below is opaque white.
    EXPECT_EQ(combinedNormals[5], (Vector3f{0, 1, 0}));
    ColorRGBA8 colors[7];
    target->GetColors32(colors);
    EXPECT_EQ(colors[6], (ColorRGBA8{255, 255, 255, 255}));
    // The combined colours are bytes in the device's order, as the state says on a device that uses it.
    for (const bool deviceOrder : {true, false})
    {
        // This changes the shared capabilities, not a copy. The same target is combined into
        // twice, so the second round also shows that the state bit is cleared again when the
        // device doesn't use that order. The loop leaves the setting at false.
        GetGraphicsCapabilities().usesDeviceColorOrder = deviceOrder;
        CombineMeshesInto({{textured, 0, Matrix4x4f()}, {plain, 0, Matrix4x4f()}}, *target, true, false);
        EXPECT_EQ((target->GetStateBits() & Mesh::kDeviceColorOrder) != 0, deviceOrder);
    }
}

// A refusal has to be decided before the target is touched. The target starts as a quad with known
// triangles, and the cases share it, so a partial write in one of them would show in the vertex
// count or the index list.
TEST_F(MeshCombineTest, RefusalsLeaveTheTargetAsItWas)
{
    Mesh* quad = NewQuad();
    Mesh* target = NewQuad();
    target->SetName("target");
    // One mesh of 40000 vertices is within the reach of 16-bit indices, but two make 80000, past
    // the 65536 they can address. The limit therefore concerns the sum and not a single input.
    const std::vector<Vector3f> many(40000);
    Mesh* large = NewMesh();
    large->SetVertices(many.data(), many.size());
    Mesh* hidden = NewQuad();
    hidden->SetIsReadable(false);

    struct Case
    {
        const char* name;
        std::vector<MeshCombineInstance> instances;
        // Part of the expected log text; it is searched for, not compared as a whole.
        const char* message;
    };
    const Case cases[] = {
        {"target among the inputs", {{quad, 0, {}}, {target, 0, {}}},
         "Cannot combine into a mesh that is also in the CombineInstances input: target"},
        {"more vertices than 16-bit indices reach", {{large, 0, {}}, {large, 0, {}}}, "more than a mesh may have"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A fresh capture for each case, so that a message logged by an earlier case can't satisfy
        // this one.
        LogCapture log;
        CombineMeshesInto(test.instances, *target, true, true);
        EXPECT_TRUE(log.Contains(test.message));
        EXPECT_EQ(target->GetVertexCount(), 4u);
        EXPECT_EQ(Triangles(*target, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    }

    // Skipped instances only warn.
    LogCapture log;
    // Each of the first three instances is unusable for a different reason: no mesh, a submesh
    // index out of range, and a mesh whose data can't be read. The combination still goes ahead
    // with the last one, whose four vertices are all the target holds.
    CombineMeshesInto({{nullptr, 0, {}}, {quad, 3, {}}, {hidden, 0, {}}, {quad, 0, {}}}, *target, true, false);
    EXPECT_TRUE(log.Contains("Combine mesh instance 0 is null."));
    EXPECT_TRUE(log.Contains("Submesh index 3 is invalid for mesh"));
    EXPECT_TRUE(log.Contains("Cannot combine mesh that does not allow access"));
    EXPECT_EQ(target->GetVertexCount(), 4u);
}

// Bones of later instances follow those of earlier ones: their indices move up by
// the bind poses before them, a mesh without weights gets zeros, and bone names
// come along only where they pair one to one with the bind poses.
TEST_F(MeshCombineTest, BonesOfEachInstanceFollowThoseBeforeIt)
{
    const Matrix4x4f poses[2];
    Mesh* first = NewQuad();
    // All four vertices lean on bone 1 first and bone 0 second, so an index that was shifted by
    // mistake for the first instance would be noticed.
    const std::vector<BoneInfluence> firstSkin(4, BoneInfluence{{0.75f, 0.25f, 0, 0}, {1, 0, 0, 0}});
    const uint32_t firstNames[2] = {11, 22};
    first->SetSkin(firstSkin.data(), 4);
    first->SetBindPose(poses, 2);
    first->SetBoneNameHashes(firstNames, 2);
    first->SetRootBoneNameHash(7);
    // Placed between the two skinned meshes: it adds four vertices but no bind poses, so the bone
    // offset of the mesh after it must not grow.
    Mesh* unskinned = NewQuad();
    Mesh* last = NewQuad();
    const std::vector<BoneInfluence> lastSkin(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    // Two names for a single bind pose don't pair up, so neither is taken over and the bone gets
    // the hash 0 in the combined list.
    const uint32_t unpairedNames[2] = {1, 2};
    last->SetSkin(lastSkin.data(), 4);
    last->SetBindPose(poses, 1);
    last->SetBoneNameHashes(unpairedNames, 2);
    last->SetRootBoneNameHash(9);

    Mesh* target = NewMesh();
    CombineMeshesInto({{first, 0, Matrix4x4f()}, {unskinned, 0, Matrix4x4f()}, {last, 0, Matrix4x4f()}}, *target,
                      true, false);
    // The skin covers all three quads, four entries each: 0 to 3 from the first, 4 to 7 zeroed for
    // the unskinned one, 8 to 11 from the last.
    ASSERT_EQ(target->GetSkin().size(), 12u);
    EXPECT_EQ(target->GetSkin()[3].weight[0], 0.75f);
    EXPECT_EQ(target->GetSkin()[3].boneIndex[0], 1);
    EXPECT_EQ(target->GetSkin()[5].weight[0], 0.0f);
    EXPECT_EQ(target->GetSkin()[5].boneIndex[0], 0);
    EXPECT_EQ(target->GetSkin()[8].weight[0], 1.0f);
    // Bone 0 of the last mesh becomes 0 + 2, for the two bind poses of the first mesh and none of
    // the second.
    EXPECT_EQ(target->GetSkin()[8].boneIndex[0], 2);
    EXPECT_EQ(target->GetBindPose().size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(target->GetBoneNameHashes().begin(), target->GetBoneNameHashes().end()),
              (std::vector<uint32_t>{11, 22, 0}));
    // The root bone's name is that of the first instance; the 9 of the last one is dropped.
    EXPECT_EQ(target->GetRootBoneNameHash(), 7u);
}

// A combination redone every frame with the same instances (a script rebuilding
// a batch each frame) reuses what the first one took: a steady frame takes no
// heap block, whether the submeshes merge or not and with every channel and
// bone weights present.
TEST_F(MeshCombineTest, ASteadyFrameTakesNoHeapBlock)
{
    Mesh* quad = NewQuad();
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    quad->SetNormals(normals, 4);
    quad->SetTangents(tangents, 4);
    quad->SetUV(0, uv, 2, 4);
    quad->SetUV(1, uv, 2, 4);
    Mesh* skinned = NewQuad();
    const std::vector<BoneInfluence> skin(4, BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}});
    const Matrix4x4f poses[2];
    skinned->SetSkin(skin.data(), 4);
    skinned->SetBindPose(poses, 2);
    // The three instances below take an identity, a stretching and a mirroring matrix, so the
    // measured frame includes the transform of normals and tangents and the reversal of indices.
    Matrix4x4f scaled;
    scaled.Get(0, 0) = 2.0f;
    Matrix4x4f mirror;
    mirror.Get(1, 1) = -1.0f;
    const std::vector<MeshCombineInstance> instances = {{quad, 0, Matrix4x4f()}, {quad, 0, scaled}, {quad, 0, mirror}};
    const std::vector<MeshCombineInstance> withBones = {{skinned, 0, Matrix4x4f()}, {skinned, 0, scaled}};
    for (const std::vector<MeshCombineInstance>* frame : {&instances, &withBones})
        for (const bool merge : {true, false})
        {
            SCOPED_TRACE(testing::Message() << (frame == &instances ? "channels" : "bones") << (merge ? ", merged" : ""));
            // Each combination of inputs and merging starts from an empty target, so nothing
            // reserved for one layout can help the next.
            Mesh* target = NewMesh();
            target->SetName("batch");
            // These calls are the warm-up: buffers may grow here, and only the third call with the
            // same input is measured.
            CombineMeshesInto(*frame, *target, merge, true);
            CombineMeshesInto(*frame, *target, merge, true);
            const uint64_t before = MemoryManager::GetThreadAllocationCount();
            CombineMeshesInto(*frame, *target, merge, true);
            // The counter is read again before any other expectation runs, so that only the
            // combination lies between the two readings.
            EXPECT_EQ(MemoryManager::GetThreadAllocationCount() - before, 0u);
            EXPECT_EQ(target->GetVertexCount(), uint32_t(4 * frame->size()));
            EXPECT_EQ(target->GetSubMeshCount(), merge ? 1u : uint32_t(frame->size()));
            EXPECT_STREQ(target->GetName(), "batch");
        }
}

// ---- Skinning ----
class SkinJobTest : public MeshTest
{
protected:
    // A mesh of three vertices (position and normal) bound half and half to two bones.
    Mesh* NewSkinnedMesh()
    {
        Mesh* mesh = NewMesh();
        const Vector3f positions[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        // The weights are equal and bone 0 comes first. With one bone per vertex the whole weight
        // goes to bone 0; with two or four the result is the average of both bones.
        std::vector<BoneInfluence> skin(3, BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}});
        mesh->SetSkin(skin.data(), 3);
        mesh->SetVertices(positions, 3);
        mesh->SetNormals(normals, 3);
        return mesh;
    }
};

TEST_F(SkinJobTest, EveryVertexIsSkinnedWithoutLeavingTheBuffers)
{
    Mesh* mesh = NewSkinnedMesh();
    // Twelve bytes of position and twelve of normal. The byte offsets used throughout these tests
    // rest on this layout.
    ASSERT_EQ(mesh->GetVertexData().GetStream(0).stride, 24);
    for (int bones : {1, 2, 4})
    {
        SCOPED_TRACE(bones);
        // The first count reserves bone matrices and the second blend shape weights. Two matrices
        // are needed here because the skin refers to bones 0 and 1.
        SkinJobRecord* record = SkinJobRecord::Create(2, 0, 0);
        ASSERT_TRUE(PrepareSkinJobRecord(*record, *mesh, bones));
        record->boneMatrices[0].Get(0, 3) = 2.0f; // bone 0 moves along x
        record->boneMatrices[1].Get(1, 3) = 4.0f; // bone 1 along y
        // Exactly the output's bytes: any write past them is caught by the sanitizers.
        std::vector<uint8_t> output(size_t(record->outputStride) * 3);
        record->output = output.data();
        // By default the job frees its record when it finishes. Clearing this keeps the record
        // with the test, which must then destroy it itself.
        record->freeWhenDone = 0;
        SkinJob(record);
        Vector3f last;
        std::memcpy(&last, output.data() + 2 * 24, sizeof(last));
        // The last vertex is (0, 0, 1). Bone 0 takes it to (2, 0, 1) and bone 1 to (0, 4, 1); half
        // of each gives (1, 2, 1), while one bone per vertex gives bone 0's position alone.
        const Vector3f expected = bones == 1 ? Vector3f{2, 0, 1} : Vector3f{1, 2, 1};
        EXPECT_EQ(last, expected);
        Vector3f normal;
        std::memcpy(&normal, output.data() + 2 * 24 + 12, sizeof(normal));
        // Both bones only move, and a translation must not reach a direction, so the normal stays
        // as it was for every bone count.
        EXPECT_EQ(normal, (Vector3f{0, 0, 1}));
        SkinJobRecord::Destroy(record);
    }
}

// The channel has two frames, full at 50 and at 100. Up to the first full weight, frame 0 fades in
// from nothing; between the two, the frames are mixed. A weight of 75 lies halfway, so z becomes
// 0.5 * 1 + 0.5 * 10 = 5.5, and 25 gives half of frame 0, 0.5.
TEST_F(SkinJobTest, BlendShapeFramesShareAWeightBetweenThem)
{
    struct Case
    {
        float weight;
        float expectedZ; // frame 0 adds 1 to z, frame 1 adds 10
    };
    Mesh* mesh = NewSkinnedMesh();
    BlendShapeData shapes;
    shapes.vertices.push_back(BlendShapeVertex{{0, 0, 1}, {}, {}, 0});
    shapes.vertices.push_back(BlendShapeVertex{{0, 0, 10}, {}, {}, 0});
    // Each frame names its range in the shared vertex array by first entry and count, so the
    // second starts at 1. The channel then covers frames 0 and 1 in the same way, and the full
    // weights run parallel to the frames.
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.shapes.push_back(MeshBlendShape{1, 1, false, false});
    shapes.channels.push_back(MeshBlendShapeChannel{"open", 1, 0, 2});
    shapes.fullWeights.push_back(50.0f);
    shapes.fullWeights.push_back(100.0f);
    mesh->SetBlendShapes(shapes);
    for (const Case& test : {Case{75, 0.5f + 5.0f}, Case{25, 0.5f}, Case{100, 10.0f}, Case{0, 0.0f}})
    {
        SCOPED_TRACE(test.weight);
        SkinJobRecord* record = SkinJobRecord::Create(0, 1, 0);
        ASSERT_TRUE(PrepareSkinJobRecord(*record, *mesh, 4));
        record->blendShapeWeights[0] = test.weight;
        std::vector<uint8_t> output(size_t(record->outputStride) * 3);
        // The output belongs to the test and not to the record, which is why it can still be read
        // after the job has freed the record. The record itself must not be touched past that
        // call.
        record->output = output.data();
        SkinJob(record); // frees itself
        float z;
        // Byte 8 is the z of vertex 0, which is 0 in the mesh, so the value read is the blend
        // shape's contribution alone.
        std::memcpy(&z, output.data() + 8, sizeof(z));
        EXPECT_FLOAT_EQ(z, test.expectedZ);
    }
}

// The weight is 150 on a frame that is full at 100. The delta is applied once, giving z = 1 and
// not 1.5. The record has no bone matrices, so the mesh's bone weights play no part.
TEST_F(SkinJobTest, OneFrameAppliesFullyPastItsWeightAndShapesWithoutBonesLeaveTheRestAsInput)
{
    Mesh* mesh = NewSkinnedMesh();
    BlendShapeData shapes;
    // The last value is the mesh vertex the delta belongs to. A shape lists just the vertices it
    // moves, so vertices 0 and 2 have no entry.
    shapes.vertices.push_back(BlendShapeVertex{{0, 0, 1}, {}, {}, 1});
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.channels.push_back(MeshBlendShapeChannel{"raise", 1, 0, 1});
    shapes.fullWeights.push_back(100.0f);
    mesh->SetBlendShapes(shapes);
    SkinJobRecord* record = SkinJobRecord::Create(0, 1, 0);
    ASSERT_TRUE(PrepareSkinJobRecord(*record, *mesh, 4));
    record->blendShapeWeights[0] = 150.0f;
    std::vector<uint8_t> output(size_t(record->outputStride) * 3);
    record->output = output.data();
    // The expected bytes are taken from the record's input pointer after the job has run, so the
    // record has to outlive it.
    record->freeWhenDone = 0;
    SkinJob(record);
    // Vertex 1 (0, 1, 0) raised by the whole delta, every other byte the input's.
    std::vector<uint8_t> expected(record->inputVertices, record->inputVertices + output.size());
    const float raisedZ = 1.0f;
    // One vertex of 24 bytes is skipped, then the x and y of the next.
    std::memcpy(expected.data() + 24 + 8, &raisedZ, 4);
    EXPECT_EQ(output, expected);
    SkinJobRecord::Destroy(record);
}

TEST_F(SkinJobTest, ABoneCountPerVertexOtherThanOneTwoOrFourWritesNothing)
{
    Mesh* mesh = NewSkinnedMesh();
    BlendShapeData shapes;
    shapes.vertices.push_back(BlendShapeVertex{{0, 0, 1}, {}, {}, 0});
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.channels.push_back(MeshBlendShapeChannel{"raise", 1, 0, 1});
    shapes.fullWeights.push_back(100.0f);
    mesh->SetBlendShapes(shapes);
    // Both routes are tried, bones alone and bones after a blend shape, since an unsupported count
    // must stop the second one before it writes blended vertices as well.
    for (uint32_t activeShapes : {0u, 1u})
    {
        SCOPED_TRACE(activeShapes);
        SkinJobRecord* record = SkinJobRecord::Create(2, activeShapes, 0);
        ASSERT_TRUE(PrepareSkinJobRecord(*record, *mesh, 4));
        // Set after preparing with a valid count, so that it is the job that meets the 3 and not
        // the preparation.
        record->bonesPerVertex = 3;
        // The record has room for as many weights as it was created with, so with none there is no
        // element 0 to write.
        if (activeShapes != 0)
            record->blendShapeWeights[0] = 100.0f;
        // A fill value the skinning wouldn't produce across the buffer; every byte must still hold
        // it afterwards.
        std::vector<uint8_t> output(size_t(record->outputStride) * 3, 0xCD);
        record->output = output.data();
        record->freeWhenDone = 0;
        SkinJob(record);
        EXPECT_EQ(output, std::vector<uint8_t>(output.size(), 0xCD));
        SkinJobRecord::Destroy(record);
    }
}

namespace
{
// Stands in for the pose job: writes bone 0's matrix late, then says it is done.
struct LatePose
{
    SkinJobRecord* record;
    // Set on the worker and read on the test's thread, hence atomic.
    std::atomic<bool> written{false};
    static void Run(void* data)
    {
        auto* pose = static_cast<LatePose*>(data);
        // Long enough that skinning or destroying without waiting for the fence would get ahead of
        // the write below.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pose->record->boneMatrices[0].Get(0, 3) = 2.0f;
        // Stored after the matrix, so seeing true means the record has been written to for the
        // last time.
        pose->written.store(true);
    }
};
} // namespace

TEST_F(SkinJobTest, SkinningAndDestroyingWaitForThePoseJobBehindTheFence)
{
    // One worker runs the pose job while the test's thread goes on to skin or destroy. The system
    // is taken down at the end of the test, after both records are gone.
    CreateJobSystem(1);
    Mesh* mesh = NewSkinnedMesh();
    std::vector<uint8_t> output(size_t(mesh->GetVertexData().GetStream(0).stride) * 3);
    {
        SkinJobRecord* record = SkinJobRecord::Create(2, 0, 0);
        ASSERT_TRUE(PrepareSkinJobRecord(*record, *mesh, 1));
        record->output = output.data();
        record->freeWhenDone = 0;
        // The job gets a pointer to this local, so it must have finished before the block ends;
        // the wait on the fence inside the calls below ensures that.
        LatePose pose{record};
        QueueJob(record->fence, &LatePose::Run, &pose, kJobQueueImmediate);
        // The output is read straight after this call, so it must return only when the pose is
        // written and the vertices are done. With bone 0's matrix still the identity, the first
        // vertex would come out as (1, 0, 0).
        DeformSkinnedMesh(*record);
        Vector3f first;
        std::memcpy(&first, output.data(), sizeof(first));
        EXPECT_EQ(first, (Vector3f{3, 0, 0})); // (1, 0, 0) moved by bone 0's late matrix
        SkinJobRecord::Destroy(record);
    }
    {
        // This record is never skinned, so it needs no preparation or output. What matters is that
        // destroying it waits for the job that still holds a pointer to it.
        SkinJobRecord* record = SkinJobRecord::Create(2, 0, 0);
        LatePose pose{record};
        QueueJob(record->fence, &LatePose::Run, &pose, kJobQueueImmediate);
        SkinJobRecord::Destroy(record); // the pose job writes into the record's block
        EXPECT_TRUE(pose.written.load());
    }
    DestroyJobSystem();
}

TEST(BlendShapeData, ClearingGivesTheArraysMemoryBack)
{
    BlendShapeData shapes;
    shapes.vertices.resize(64);
    shapes.shapes.resize(8);
    shapes.channels.resize(4, MeshBlendShapeChannel{"open", 1, 0, 2});
    shapes.fullWeights.resize(8);
    shapes.Clear();
    EXPECT_TRUE(shapes.vertices.empty() && shapes.shapes.empty() && shapes.channels.empty() &&
                shapes.fullWeights.empty());
    // Being empty isn't enough: an array that is merely cleared may keep its block, so the
    // capacities are summed and must come to zero.
    EXPECT_EQ(shapes.vertices.capacity() + shapes.shapes.capacity() + shapes.channels.capacity() +
                  shapes.fullWeights.capacity(),
              0u);
}

// ---- Batch transform ----

TEST(BatchVertexTransform, MovesPositionsTransformsDirectionsAndFillsWhatIsMissing)
{
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        float uv[2];
    };
    const Vertex input[2] = {{{1, 2, 3}, {1, 0, 0}, {0.25f, 0.5f}}, {{0, 0, 0}, {0, 1, 0}, {1, 1}}};
    Matrix4x4f matrix;
    // Together with the stretch below, x becomes 2 * 1 + 10 = 12 for the first vertex, while y and
    // z stay 2 and 3.
    matrix.Get(0, 3) = 10.0f; // moved along x
    matrix.Get(0, 0) = 2.0f;  // stretched along x
    struct Case
    {
        const char* name;
        int32_t normalOffset;
        uint32_t flags;
        Vector3f firstNormal;
    };
    // The stretch by 2 tells the two normal modes apart: the upper 3x3 turns (1, 0, 0) into (2, 0,
    // 0), the inverse transpose into (0.5, 0, 0). An offset of -1 says the source has no normals,
    // and the fill flag then supplies +z.
    const Case cases[] = {
        {"normals by the upper 3x3", 12, 0, {2, 0, 0}},
        {"normals by the inverse transpose, not renormalised", 12, kBatchNormalsInverseTranspose, {0.5f, 0, 0}},
        {"filled normal", -1, kBatchFillNormal, {0, 0, 1}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        BatchVertexSource source;
        source.input = reinterpret_cast<const uint8_t*>(input);
        source.normalOffset = test.normalOffset;
        source.stride = sizeof(Vertex);
        // The tail is a block of bytes copied unchanged, with its own pointer and stride. Here it
        // starts at the first vertex's uv and steps by whole vertices.
        source.tail = reinterpret_cast<const uint8_t*>(&input[0].uv);
        source.tailSize = 8;
        source.tailStride = sizeof(Vertex);
        uint8_t output[2 * 32 + 16] = {};
        const uint8_t* end = TransformVerticesForBatch(output, matrix, 2, source, test.flags | kBatchFillColor);
        // Each vertex is written packed as position, normal, colour and tail, 36 bytes in all, and
        // the returned pointer is just past the last one.
        ASSERT_EQ(end - output, 2 * (12 + 12 + 4 + 8));
        Vector3f position, normal;
        std::memcpy(&position, output, 12);
        std::memcpy(&normal, output + 12, 12);
        EXPECT_EQ(position, (Vector3f{12, 2, 3}));
        EXPECT_EQ(normal, test.firstNormal);
        uint32_t color;
        std::memcpy(&color, output + 24, 4);
        EXPECT_EQ(color, 0xFFFFFFFFu);
        float uv[2];
        // Skips the first vertex's 36 bytes, then 28 bytes of position, normal and colour, to
        // reach the uv of the second.
        std::memcpy(uv, output + 36 + 28, 8);
        EXPECT_EQ(uv[0], 1.0f);
    }
}

namespace
{
// Position, normal, six words of colour and texture coordinates, tangent.
struct WideVertex
{
    float position[3];
    float normal[3];
    uint32_t words[6];
    float tangent[4];
};

std::vector<WideVertex> WideVertices(int count)
{
    std::vector<WideVertex> vertices;
    vertices.resize(size_t(count));
    for (int v = 0; v < count; ++v)
    {
        const float f = float(v);
        // Positions and the first word change with the index, so a vertex read from the wrong
        // place shows up. The normal and tangent are of unit length, and the tangent's fourth
        // component is negative so that losing its sign would be noticed.
        vertices[size_t(v)] = WideVertex{{1 + f, 2 - f, 0.5f * f},
                                         {0, 0.6f, 0.8f},
                                         {0x01020304u + uint32_t(v), 1, 2, 3, 4, 0xA0B0C0D0u},
                                         {0.8f, 0, 0.6f, -1}};
    }
    return vertices;
}

Matrix4x4f TurnedScaledAndMoved()
{
    Matrix4x4f m;
    // With x and y swapped and scaled differently, a mix-up of rows and columns changes the
    // result: x' = -2y + 5, y' = 1.5x - 1, z' = 3z + 0.25.
    m.Get(0, 0) = 0.0f, m.Get(0, 1) = -2.0f, m.Get(1, 0) = 1.5f, m.Get(1, 1) = 0.0f, m.Get(2, 2) = 3.0f;
    m.Get(0, 3) = 5.0f, m.Get(1, 3) = -1.0f, m.Get(2, 3) = 0.25f;
    return m;
}
} // namespace

// The vector kernels take a tail in the vertex's stream; a tail elsewhere (or
// one of 24 bytes) goes through the portable loop, which must write the same.
TEST(BatchVertexTransform, BothPathsWriteTheSameBytes)
{
    const int count = 5;
    const std::vector<WideVertex> vertices = WideVertices(count);
    std::vector<uint32_t> separateTail; // the words as a stream of their own, 24 bytes apart
    for (const WideVertex& v : vertices)
        separateTail.insert(separateTail.end(), v.words, v.words + 6);
    const Matrix4x4f matrix = TurnedScaledAndMoved();
    struct Case
    {
        const char* name;
        bool normals, tangents;
        uint32_t tailSize;
    };
    const Case cases[] = {
        {"positions, two words", false, false, 8},    {"positions and normals, one word", true, false, 4},
        {"all three, five words", true, true, 20},     {"all three, six words", true, true, 24},
        {"positions and normals, six words", true, false, 24},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        BatchVertexSource inStream;
        inStream.input = reinterpret_cast<const uint8_t*>(vertices.data());
        inStream.stride = sizeof(WideVertex);
        inStream.normalOffset = test.normals ? int32_t(offsetof(WideVertex, normal)) : -1;
        inStream.tangentOffset = test.tangents ? int32_t(offsetof(WideVertex, tangent)) : -1;
        inStream.tail = reinterpret_cast<const uint8_t*>(vertices[0].words);
        inStream.tailSize = test.tailSize;
        inStream.tailStride = sizeof(WideVertex);
        // Everything but the tail's place is the same in both sources, so any difference in the
        // output comes from the path taken.
        BatchVertexSource elsewhere = inStream;
        elsewhere.tail = reinterpret_cast<const uint8_t*>(separateTail.data());
        elsewhere.tailStride = 24;
        // The tail sits between the normal and the tangent. With all three vectors and six words a
        // vertex takes 12 + 12 + 24 + 16 = 64 bytes; with positions and two words, 20.
        const size_t vertexSize = 12 + (test.normals ? 12 : 0) + test.tailSize + (test.tangents ? 16 : 0);
        // Exactly the written bytes: the sanitizers catch a write past them.
        std::vector<uint8_t> a(vertexSize * count), b(vertexSize * count);
        EXPECT_EQ(TransformVerticesForBatch(a.data(), matrix, count, inStream, 0), a.data() + a.size());
        EXPECT_EQ(TransformVerticesForBatch(b.data(), matrix, count, elsewhere, 0), b.data() + b.size());
        EXPECT_EQ(a, b);
        Vector3f last;
        std::memcpy(&last, a.data() + vertexSize * (count - 1), 12);
        // Equal outputs could still share a mistake, so the last vertex is also checked against
        // the matrix itself: (5, -2, 2) goes to (9, 6.5, 6.25).
        EXPECT_EQ(last, matrix.MultiplyPoint3(Vector3f{5, -2, 2}));
        uint32_t lastWord;
        std::memcpy(&lastWord, a.data() + vertexSize * (count - 1) + 12 + (test.normals ? 12 : 0), 4);
        EXPECT_EQ(lastWord, 0x01020304u + uint32_t(count - 1));
    }
}

TEST(BatchVertexTransform, AMoveAloneLeavesNormalsAndTextureCoordinatesAsTheyWere)
{
    const std::vector<WideVertex> vertices = WideVertices(3);
    Matrix4x4f moved;
    moved.Get(0, 3) = 4.0f, moved.Get(1, 3) = -3.0f, moved.Get(2, 3) = 2.0f;
    BatchVertexSource source;
    source.input = reinterpret_cast<const uint8_t*>(vertices.data());
    source.stride = sizeof(WideVertex);
    source.normalOffset = int32_t(offsetof(WideVertex, normal));
    // Starts at the second word, so the tail doesn't begin right after the normal in the source.
    source.tail = reinterpret_cast<const uint8_t*>(&vertices[0].words[1]); // one uv pair
    source.tailSize = 8;
    source.tailStride = sizeof(WideVertex);
    std::vector<uint8_t> output(32 * 3);
    TransformVerticesForBatch(output.data(), moved, 3, source, 0);
    for (int v = 0; v < 3; ++v)
    {
        SCOPED_TRACE(v);
        const uint8_t* at = output.data() + 32 * v;
        Vector3f position, normal;
        std::memcpy(&position, at, 12);
        std::memcpy(&normal, at + 12, 12);
        const float* p = vertices[size_t(v)].position;
        EXPECT_EQ(position, (Vector3f{p[0] + 4, p[1] - 3, p[2] + 2}));
        EXPECT_EQ(normal, (Vector3f{0, 0.6f, 0.8f}));
        // Compared as bytes because these words hold small integers. Read as floats they are
        // subnormal numbers, which arithmetic may flush to zero, so the tail has to be copied and
        // not computed with.
        EXPECT_EQ(std::memcmp(at + 24, &vertices[size_t(v)].words[1], 8), 0);
    }
}

TEST_F(SkinJobTest, SkinBuffersHoldEachFormOnce)
{
    Mesh* mesh = NewSkinnedMesh();
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetIndicesChecked(triangle, 3, 0, kMeshTopologyTriangles, true);
    struct Case
    {
        int bones;
        size_t bytes;
    };
    // For three vertices this is 32, 16 and 4 bytes each. At four bytes per weight and per index,
    // the four- and two-bone forms hold both, while the one-bone form has room for a single value.
    for (const Case& test : {Case{4, 96}, Case{2, 48}, Case{1, 12}})
    {
        SCOPED_TRACE(test.bones);
        GfxBuffer* buffer = mesh->GetSkinDataBuffer(test.bones);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetSize(), test.bytes);
        // Asking again for the same form must return the buffer already made, not build another.
        EXPECT_EQ(mesh->GetSkinDataBuffer(test.bones), buffer);
    }
    EXPECT_EQ(mesh->GetSkinDataBuffer(3), nullptr);
    // Every vertex has weight on two bones, so two slots hold the skin without loss and one
    // doesn't.
    EXPECT_TRUE(mesh->SkinBonesFitIn(2));
    EXPECT_FALSE(mesh->SkinBonesFitIn(1));
}
