#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Jobs/JobBatchQueue.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/SkinnedMesh/RegisterSkinnedMeshClasses.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/Hash/CRC32.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PhysicsStandIn.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A physics module that keeps what a cloth renderer hands its cloth.
class ClothRecordingPhysics final : public PhysicsStandIn
{
public:
    // Keeps the raw pointers and copies no vertices, so a test can read the skinned positions and
    // also write through them as a cloth step would. They are good only while the memory behind
    // them stays in place.
    void UpdateClothFromSkinning(Cloth& cloth, Vector3f* positions, Vector3f* normals, int32_t stride,
                                 bool writeBack) override
    {
        handed.push_back({&cloth, positions, normals, stride, writeBack});
    }

    struct Handed
    {
        Cloth* cloth;
        Vector3f* positions;
        Vector3f* normals;
        int32_t stride;
        bool writeBack;
    };
    std::vector<Handed> handed;
};

// An animation module whose skeleton has a node for every bone name: node = name
// hash % 100.
class SkeletonAnimation final : public IAnimation
{
public:
    bool BindSkeletonBones(Object&, const int32_t* boneIDs, int32_t count, uint16_t* nodeIndices) override
    {
        // Copies the IDs, so the request can be checked after the caller's array is gone. Later
        // tests rely on the order of the requests.
        requests.emplace_back(boneIDs, boneIDs + count);
        // Hash 111 gives node 11 and 222 gives node 22. The cast to unsigned comes before the
        // remainder, as a hash with its top bit set would otherwise give a negative one.
        for (int32_t i = 0; i < count; ++i)
            nodeIndices[i] = uint16_t(uint32_t(boneIDs[i]) % 100);
        return true;
    }
    void RegisterAnimationBinding(int32_t, int32_t, IAnimationBinding*) override {}
    // One fence serves every object. A test can look at it to see that a pose job was recorded
    // there.
    void* GetJobFence(Object&) override { return &fence; }

    std::vector<std::vector<int32_t>> requests;
    JobGroupFence fence;
};

// The pose job of that skeleton: node n is a move by (n, 0, 0).
void MoveByNodeIndexPoseJob(void* data)
{
    // The bone indices are the nodes that BindSkeletonBones handed out, so the x of each output
    // matrix tells which node the renderer asked for.
    auto* job = static_cast<SkinningPoseJob*>(data);
    for (int32_t i = 0; i < job->boneCount; ++i)
    {
        job->output[i] = Matrix4x4f();
        // Elements 12, 13 and 14 hold the translation; node 11 therefore moves a vertex by (11, 0,
        // 0).
        job->output[i].m_Data[12] = float(job->boneIndices[i]);
    }
    // The job function frees its own data, so nobody may touch the job structure once it has run.
    DeleteWithLabel(job, kMemTempJobAlloc);
}

// A device that skins on the GPU and records what it is asked.
class GPUSkinningDevice final : public RecordingGfxDevice
{
public:
    class Poses final : public GPUSkinPoseBuffer
    {
    public:
        int32_t GetBoneCapacity() const override { return 64; }
    };
    GPUSkinPoseBuffer* CreateGPUSkinningPoseBuffer() override { return new Poses(); }
    void DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer) override { delete buffer; }
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f* poses, int32_t boneCount) override
    {
        // Each upload replaces the one before. After a pass over several renderers only the poses
        // of the last are left to check.
        uploadedPoses.assign(poses, poses + boneCount);
    }
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GPUSkinPoseBuffer* poses,
                   GfxBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask,
                   bool lastThisFrame) override
    {
        // Only the stride of the vertex source is kept. The buffer pointers serve for comparison
        // and are not owned here.
        skins.push_back(
            {source.stride, influences, poses, destination, vertexCount, bonesPerVertex, channelMask, lastThisFrame});
    }

    struct Skin
    {
        uint32_t stride;
        GfxBuffer* influences;
        GPUSkinPoseBuffer* poses;
        GfxBuffer* destination;
        int32_t vertexCount;
        int32_t bonesPerVertex;
        uint32_t channelMask;
        bool lastThisFrame;
    };
    std::vector<Matrix4x4f> uploadedPoses;
    std::vector<Skin> skins;
};

// Two bones, one at (10, 0, 0) and one at (0, 20, 0), each moving the vertex it
// holds alone; the third vertex hangs half on each.
class SkinnedMeshRendererTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        RenderingTest::SetUp();
        // Class registration lasts for the whole process, so it runs only if an earlier test has
        // not done it. Mesh is checked separately because another fixture may have registered it
        // alone.
        if (Object::GetRTTIByClassID(ClassID::SkinnedMeshRenderer) == nullptr)
        {
            if (Object::GetRTTIByClassID(ClassID::Mesh) == nullptr)
                RegisterRuntimeMeshesClasses();
            RegisterRuntimeSkinnedMeshClasses();
            RunClassRegistrations();
        }
        SetGfxDevice(&device);
        // Skin jobs run on workers, as in the player.
        CreateJobSystem(2);
    }
    void TearDown() override
    {
        // The meshes are deleted after the base fixture has torn down but while the job system and
        // the device are still in place, so neither is missing if freeing a mesh needs it.
        RenderingTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        DestroyJobSystem();
        SetGfxDevice(nullptr);
    }

    // Builds one triangle with a unit point on each axis. Bind poses are left at their default, so
    // a bone's movement shows up unchanged in the vertices. The counts are separate parameters so
    // that a test can make bind poses, bone names and influences disagree. The fixture owns the
    // result, and a test must not delete it.
    Mesh& MakeMesh(uint32_t bindPoseCount, uint32_t boneNameHashCount, const std::vector<BoneInfluence>& skin)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->ResetToDefaults();
        const Vector3f positions[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetVertices(positions, 3);
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, 0);
        mesh->SetSkin(skin.data(), uint32_t(skin.size()));
        const std::vector<Matrix4x4f> bindPoses(bindPoseCount);
        mesh->SetBindPose(bindPoses.data(), bindPoseCount);
        // All names get the same hash; a test that binds by name has to set distinct ones itself.
        const std::vector<uint32_t> hashes(boneNameHashCount, 7u);
        mesh->SetBoneNameHashes(hashes.data(), boneNameHashCount);
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    static std::vector<BoneInfluence> TwoBoneSkin()
    {
        // The weights come first, then the bone indices. Vertex 0 hangs wholly on bone 0, vertex 1
        // wholly on bone 1, and vertex 2 has weight 0.5 on each.
        return {BoneInfluence{{1, 0, 0, 0}, {0, 1, 0, 0}}, BoneInfluence{{1, 0, 0, 0}, {1, 0, 0, 0}},
                BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}};
    }

    SkinnedMeshRenderer& MakeSkinnedRenderer(Mesh& mesh, bool withBones)
    {
        GameObject& root = MakeObject("Skinned");
        auto& renderer = AddComponent<SkinnedMeshRenderer>(root);
        renderer.SetSharedMesh(&mesh);
        if (withBones)
        {
            GameObject& first = MakeObject("First", &T(root));
            GameObject& second = MakeObject("Second", &T(root));
            T(first).SetPosition({10, 0, 0});
            T(second).SetPosition({0, 20, 0});
            // The position in this list is the bone index that the influences use, so swapping the
            // two would swap the expected results.
            renderer.SetBones({PPtr<Transform>(&T(first)), PPtr<Transform>(&T(second))});
        }
        // Comes after the mesh and the bones are set, so that waking sees the finished set-up.
        renderer.AwakeAfterLoad(kAwakeDefault);
        return renderer;
    }

    // The renderer's output after its skin job: the next release of its handle
    // waits for the job and ends the write.
    std::vector<Vector3f> ReadOutput(SkinnedMeshRenderer& renderer)
    {
        device.EndGeometryJob(renderer.GetSkinHandle());
        const auto& buffer =
            static_cast<const RecordingGfxDevice::HostBuffer&>(*renderer.GetOutputBuffer()->GetBuffer());
        // The output holds positions only, 12 bytes for each vertex, so 36 bytes give three
        // vectors. Other vertex channels would break this division.
        std::vector<Vector3f> out(buffer.bytes.size() / sizeof(Vector3f));
        std::memcpy(out.data(), buffer.bytes.data(), out.size() * sizeof(Vector3f));
        return out;
    }

    RecordingGfxDevice device;
    std::vector<Mesh*> m_Meshes;
};

// Allows for rounding in the matrix and weight arithmetic.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
} // namespace

// ---- The frame's pass ----

TEST_F(SkinnedMeshRendererTest, ATwoBoneMeshIsSkinnedIntoItsOutputBuffer)
{
    struct Case
    {
        int32_t bonesPerVertex;
        Vector3f shared; // the vertex half on each bone
    };
    // With two or four bones the third vertex (0, 0, 1) is the mean of (10, 0, 1) and (0, 20, 1),
    // which is (5, 10, 1). With one bone it follows bone 0 alone at full weight and ends at (10,
    // 0, 1) instead of being pulled halfway to the origin.
    const Case cases[] = {{1, {10, 0, 1}}, {2, {5, 10, 1}}, {4, {5, 10, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bonesPerVertex);
        SkinnedMeshRenderer& renderer = MakeSkinnedRenderer(MakeMesh(2, 2, TwoBoneSkin()), true);
        renderer.SetQuality(c.bonesPerVertex);
        std::vector<SkinnedMeshRenderer*> skinned;
        SkinAllRenderers(true, &skinned);
        ASSERT_EQ(skinned, std::vector<SkinnedMeshRenderer*>{&renderer});
        ASSERT_NE(renderer.GetSkinHandle(), 0u);
        const std::vector<Vector3f> out = ReadOutput(renderer);
        ASSERT_EQ(out.size(), 3u);
        ExpectNear(out[0], {11, 0, 0});
        ExpectNear(out[1], {0, 21, 0});
        ExpectNear(out[2], c.shared);
        // Destroyed within the loop, as the next case expects its own renderer to be the only one
        // in the pass.
        DestroyObject(renderer.GetGameObject());
    }
}

TEST_F(SkinnedMeshRendererTest, BonesAreSkinnedRelativeToTheRootAndEachFrameAnew)
{
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer(MakeMesh(2, 2, TwoBoneSkin()), true);
    renderer.SetQuality(4);
    T(renderer.GetGameObject()).SetPosition({1, 0, 0}); // the bones move with it
    SkinAllRenderers(true, nullptr);
    const uint32_t firstHandle = renderer.GetSkinHandle();
    // Bone 0 is now at (11, 0, 0) in the world but still (10, 0, 0) from the root. Vertex 0
    // therefore stays at (11, 0, 0); skinning in world space would give (12, 0, 0).
    ExpectNear(ReadOutput(renderer)[0], {11, 0, 0});

    // Moving one bone: the next frame releases the last command and writes anew.
    renderer.GetBones()[0]->SetPosition({1, 0, 5});
    SkinAllRenderers(true, nullptr);
    EXPECT_NE(renderer.GetSkinHandle(), firstHandle);
    const std::vector<Vector3f> out = ReadOutput(renderer);
    // The bone's world position (1, 0, 5) less the root's (1, 0, 0) leaves a move of (0, 0, 5),
    // which takes vertex 0 from (1, 0, 0) to (1, 0, 5). Vertex 1 hangs on the other bone and keeps
    // its place.
    ExpectNear(out[0], {1, 0, 5});
    ExpectNear(out[1], {0, 21, 0});
}

TEST_F(SkinnedMeshRendererTest, MoreCommandsThanTheStackHoldsAreAllExecuted)
{
    Mesh& mesh = MakeMesh(2, 2, TwoBoneSkin());
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int32_t i = 0; i < 50; ++i)
        renderers.push_back(&MakeSkinnedRenderer(mesh, true));
    SkinAllRenderers(true, nullptr);
    // The renderers share one mesh but each has its own output. Reading all of them shows that no
    // command was dropped: vertex 1 at (0, 1, 0) moves by (0, 20, 0).
    for (SkinnedMeshRenderer* renderer : renderers)
        ExpectNear(ReadOutput(*renderer)[1], {0, 21, 0});
}

// A device that notes a buffer resized while a write into it is still open.
class ResizeWatchingDevice final : public RecordingGfxDevice
{
public:
    void UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data,
                      uint32_t flags) override
    {
        // Tested before the base call handles the update. Once set the flag stays set, so a single
        // early resize cannot be hidden by later updates.
        resizedWhileMapped = resizedWhileMapped || static_cast<HostBuffer*>(buffer)->mapped;
        RecordingGfxDevice::UpdateBuffer(buffer, usage, mode, size, data, flags);
    }
    bool resizedWhileMapped = false;
};

TEST_F(SkinnedMeshRendererTest, AMeshThatGrowsFinishesLastFramesSkinBeforeItsBufferIsResized)
{
    ResizeWatchingDevice watching;
    // Installed before the mesh and renderer are made, so the buffers they use come from this
    // device and pass through its check.
    SetGfxDevice(&watching);
    Mesh& mesh = MakeMesh(2, 2, TwoBoneSkin());
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer(mesh, true);
    SkinAllRenderers(true, nullptr); // its command stays open until the next frame
    const Vector3f positions[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 2}};
    mesh.SetVertices(positions, 4);
    std::vector<BoneInfluence> skin = TwoBoneSkin();
    // The new vertex (0, 0, 2) takes over the influence of vertex 1, so it hangs wholly on bone 1
    // and should end at (0, 20, 2).
    skin.push_back(skin[1]);
    mesh.SetSkin(skin.data(), 4);
    SkinAllRenderers(true, nullptr);
    EXPECT_FALSE(watching.resizedWhileMapped);
    watching.EndGeometryJob(renderer.GetSkinHandle());
    const auto& buffer = static_cast<const RecordingGfxDevice::HostBuffer&>(*renderer.GetOutputBuffer()->GetBuffer());
    // Four vertices of 12 bytes make 48, and the fourth starts at byte 36.
    ASSERT_EQ(buffer.bytes.size(), 48u);
    Vector3f last;
    std::memcpy(&last, buffer.bytes.data() + 36, sizeof(last));
    ExpectNear(last, {0, 20, 2});
    // The renderer's output buffer came from the local device, so the renderer goes while that
    // device is still installed. The fixture's device returns to the slot before the local one is
    // destroyed.
    DestroyObject(renderer.GetGameObject());
    SetGfxDevice(&device);
}

TEST_F(SkinnedMeshRendererTest, AnEmptyListSkinsNothingAndLeavesTheOutListAlone)
{
    // Starts with one entry, so that clearing the list and appending to it would both change its
    // size.
    std::vector<SkinnedMeshRenderer*> skinned(1, nullptr);
    device.calls.clear();
    SkinAllRenderers(true, &skinned);
    SkinAllRenderers(false, &skinned);
    EXPECT_EQ(skinned.size(), 1u);
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(SkinnedMeshRendererTest, RenderersOffTheSceneOrWithoutMeshAreLeftOut)
{
    Mesh& mesh = MakeMesh(2, 2, TwoBoneSkin());
    // Each renderer is set up in full and then taken out in one way only: disabled, on an inactive
    // object, or with its mesh removed. Any one of these must be enough on its own.
    SkinnedMeshRenderer& disabled = MakeSkinnedRenderer(mesh, true);
    disabled.SetEnabled(false);
    SkinnedMeshRenderer& inactive = MakeSkinnedRenderer(mesh, true);
    inactive.GetGameObject().SetActive(false);
    SkinnedMeshRenderer& withoutMesh = MakeSkinnedRenderer(mesh, true);
    withoutMesh.SetSharedMesh(nullptr);
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinAllRenderers(true, &skinned);
    EXPECT_TRUE(skinned.empty());
    // A renderer that is left out does not get an output buffer either.
    EXPECT_EQ(disabled.GetOutputBuffer(), nullptr);
}

// ---- Stored form ----

TEST_F(SkinnedMeshRendererTest, StoredFieldsRoundTripAndStoredBonesTooFewForTheMeshSkinNothing)
{
    SkinnedMeshRenderer& written = MakeSkinnedRenderer(MakeMesh(2, 2, TwoBoneSkin()), true);
    written.SetQuality(2);
    const float weights[2] = {0.25f, 0.5f};
    written.SetBlendShapeWeights(weights, 2);
    written.SetRootBone(written.GetBones()[1]);
    written.SetLocalAABB(AABB{{1, 2, 3}, {4, 5, 6}});
    const std::vector<uint8_t> bytes = WriteObjectBytes(written, 0);

    // The bytes are read into a fresh component on another object, so every matching value must
    // have come from the stored form.
    auto& read = AddComponent<SkinnedMeshRenderer>(MakeObject("Read"));
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source, 0, bytes.size());
    read.TransferRead(transfer);
    // Mesh and bones are compared as references: both renderers point at the same live objects,
    // not at copies.
    EXPECT_EQ(read.GetSharedMesh(), written.GetSharedMesh());
    EXPECT_EQ(read.GetBones(), written.GetBones());
    EXPECT_EQ(&read.GetRootBoneTransform(), written.GetBones()[1].Get());
    EXPECT_EQ(read.GetQuality(), 2);
    EXPECT_EQ(read.GetLocalAABB(), written.GetLocalAABB());
    EXPECT_EQ(read.CountActiveBlendShapes(), 0u) << "the mesh has no blend-shape channels";

    // Damaged: one bone transform for the mesh's two bind poses.
    read.SetBones({read.GetBones()[0]});
    // Wakes the renderer again so that it takes in the shortened bone list.
    read.AwakeAfterLoad(kAwakeDefault);
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinAllRenderers(true, &skinned);
    // The intact renderer is in the scene too, so the list is searched for each one instead of
    // being compared as a whole.
    EXPECT_EQ(std::count(skinned.begin(), skinned.end(), &read), 0);
    EXPECT_EQ(read.GetSkinHandle(), 0u);
    EXPECT_EQ(std::count(skinned.begin(), skinned.end(), &written), 1);
    // Only the intact renderer has a command open, and its write is ended before tear-down.
    device.EndGeometryJob(written.GetSkinHandle());
}

// ---- Refusals ----

TEST_F(SkinnedMeshRendererTest, MismatchedBonesAreReportedAndNotSkinned)
{
    // Five bind poses allow the indices 0 to 4, so 5 is the first one out of range.
    std::vector<BoneInfluence> boneFive = TwoBoneSkin();
    boneFive[2].boneIndex[1] = 5;
    struct Case
    {
        const char* message;
        uint32_t bindPoses;
        uint32_t boneNames;
        std::vector<BoneInfluence> skin;
        bool withBones;
        bool skinned; // still skinned, as an unskinned mesh
    };
    // The first mesh has three bind poses but two bone names, so binding fails, yet the mesh is
    // still output unmoved. The second has as many names as bind poses but an influence out of
    // range, and is not skinned at all.
    const Case cases[] = {
        // No bone transforms: the skeleton binding checks the names first.
        {"Bones do not match bindpose.", 3, 2, TwoBoneSkin(), false, true},
        {"Bone influences do not match bones.", 5, 5, boneFive, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        SkinnedMeshRenderer& renderer = MakeSkinnedRenderer(MakeMesh(c.bindPoses, c.boneNames, c.skin), c.withBones);
        // Capturing starts after the set-up, so the message has to come from the pass itself, and
        // exactly once.
        LogCapture log;
        std::vector<SkinnedMeshRenderer*> skinned;
        SkinAllRenderers(true, &skinned);
        EXPECT_EQ(log.CountContaining(c.message), 1u);
        EXPECT_FALSE(renderer.IsSkeletonBound());
        EXPECT_EQ(!skinned.empty(), c.skinned);
        if (c.skinned)
        {
            // The unskinned mesh's vertices as they are.
            const std::vector<Vector3f> out = ReadOutput(renderer);
            ExpectNear(out[1], {0, 1, 0});
        }
        DestroyObject(renderer.GetGameObject());
    }
}

TEST_F(SkinnedMeshRendererTest, BlendShapesCountUpToTheLastWeightAboveTheThreshold)
{
    Mesh& mesh = MakeMesh(2, 2, TwoBoneSkin());
    BlendShapeData shapes;
    // Three channels set the upper limit for every count below.
    shapes.channels.resize(3);
    mesh.SetBlendShapes(shapes);
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer(mesh, true);
    struct Case
    {
        std::vector<float> weights;
        uint32_t active;
    };
    // The count is the index of the last weight above the threshold plus one, so {0, 0.5} gives 2
    // although the first weight is zero. A weight of exactly 0.0001 does not count as above it.
    const Case cases[] = {
        {{0.5f, 0.00005f, 0.0f}, 1},
        {{0.00005f}, 0},
        {{0.0f, 0.5f}, 2},
        {{0.0f, 0.0f, 0.0001f}, 0},
        // Weights past the mesh's channels are not counted.
        {{0.0f, 0.0f, 0.0f, 0.9f}, 0},
        {{}, 0},
    };
    for (const Case& c : cases)
    {
        renderer.SetBlendShapeWeights(c.weights.data(), uint32_t(c.weights.size()));
        EXPECT_EQ(renderer.CountActiveBlendShapes(), c.active) << c.weights.size();
    }
}

// ---- Cloth ----

TEST_F(SkinnedMeshRendererTest, ClothRenderersHandTheirSkinToTheClothAndUploadItAfterTheStep)
{
    ClothRecordingPhysics physics;
    IPhysics* saved = GetIPhysics();
    SetIPhysics(&physics);
    SkinnedMeshRenderer& plain = MakeSkinnedRenderer(MakeMesh(2, 2, TwoBoneSkin()), true);
    SkinnedMeshRenderer& clothed = MakeSkinnedRenderer(MakeMesh(2, 2, TwoBoneSkin()), true);
    // Four bones for each vertex let the third vertex blend both bones, which gives the (5, 10, 1)
    // checked below.
    clothed.SetQuality(4);
    Cloth cloth;
    clothed.SetCloth(&cloth);

    // The frame's pass leaves the cloth renderer to the cloth frame, and that one
    // only it.
    std::vector<SkinnedMeshRenderer*> skinned;
    SkinAllRenderers(true, &skinned);
    EXPECT_EQ(skinned, std::vector<SkinnedMeshRenderer*>{&plain});
    EXPECT_TRUE(physics.handed.empty());
    // Emptied so that the cloth pass can be checked on its own.
    skinned.clear();
    SkinAllRenderers(false, &skinned);
    ASSERT_EQ(skinned, std::vector<SkinnedMeshRenderer*>{&clothed});
    ASSERT_EQ(physics.handed.size(), 1u);
    const ClothRecordingPhysics::Handed& handed = physics.handed[0];
    EXPECT_EQ(handed.cloth, &cloth);
    // The cloth works directly on the renderer's CPU output, not on a copy. That output holds
    // positions only, hence the null normals and the stride of 12.
    EXPECT_EQ(handed.positions, reinterpret_cast<const Vector3f*>(clothed.GetCPUOutput().data()));
    EXPECT_EQ(handed.normals, nullptr);
    EXPECT_EQ(handed.stride, 12);
    EXPECT_FALSE(handed.writeBack);
    ExpectNear(handed.positions[2], {5, 10, 1});

    // The step writes the simulated positions into the same bytes; the finish
    // uploads them.
    handed.positions[0] = Vector3f{7, 7, 7};
    // Takes the list filled by the cloth pass. The buffer must then hold the simulated (7, 7, 7)
    // for vertex 0, not its skinned position (11, 0, 0).
    UpdateClothSkinnedOutput(skinned);
    const auto& buffer = static_cast<const RecordingGfxDevice::HostBuffer&>(*clothed.GetOutputBuffer()->GetBuffer());
    ASSERT_EQ(buffer.bytes.size(), 36u);
    Vector3f first;
    std::memcpy(&first, buffer.bytes.data(), sizeof(first));
    ExpectNear(first, {7, 7, 7});
    SetIPhysics(saved);
    clothed.SetCloth(nullptr);
}

// ---- Skeletons and the GPU ----

// A rig with an animator above a renderer whose mesh names bones 111 and 222: the
// skeleton stand-in gives them nodes 11 and 22, the pose job moves by the node.
class AnimatedSkinnedMeshRendererTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        if (Object::GetRTTIByClassID(ClassID::Animator) == nullptr)
        {
            RegisterRuntimeAnimationClasses();
            RunClassRegistrations();
        }
        // The present module and job are kept so that TearDown can put them back; later tests in
        // the process use the same slots.
        m_SavedAnimation = GetIAnimation();
        m_SavedJob = GetSkinningPoseJob();
        SetIAnimation(&animation);
        SetSkinningPoseJob(&MoveByNodeIndexPoseJob);
    }
    void TearDown() override
    {
        SetIAnimation(m_SavedAnimation);
        SetSkinningPoseJob(m_SavedJob);
        SkinnedMeshRendererTest::TearDown();
    }

    // Sets no bone transforms, so the renderer has to find its bones by name through the animator
    // on the parent object. Also stores that animator in the fixture for the test to use.
    SkinnedMeshRenderer& MakeAnimatedRenderer()
    {
        GameObject& rig = MakeObject("Rig");
        animator = &AddComponent<Animator>(rig);
        GameObject& body = MakeObject("Body", &T(rig));
        Mesh& mesh = MakeMesh(2, 2, TwoBoneSkin());
        const uint32_t names[2] = {111, 222};
        // Replaces the equal hashes from MakeMesh, which would lead both bones to the same node.
        mesh.SetBoneNameHashes(names, 2);
        auto& renderer = AddComponent<SkinnedMeshRenderer>(body);
        renderer.SetSharedMesh(&mesh);
        renderer.SetQuality(4);
        renderer.AwakeAfterLoad(kAwakeDefault);
        return renderer;
    }

    SkeletonAnimation animation;
    // Null until MakeAnimatedRenderer has run.
    Animator* animator = nullptr;

private:
    IAnimation* m_SavedAnimation = nullptr;
    SkinningPoseJobFunction m_SavedJob = nullptr;
};

TEST_F(AnimatedSkinnedMeshRendererTest, AnAnimatorAboveBindsTheBoneNamesAndItsPoseJobMovesThem)
{
    SkinnedMeshRenderer& renderer = MakeAnimatedRenderer();

    SkinAllRenderers(true, nullptr);
    // The root: the mesh names none, so the path from the animator to the renderer.
    const uint32_t bodyPath = CRCDone(CRCFeed(CRCBegin(), "Body", 4));
    // The root is asked for first, as a request of its own, and then the bones in the order in
    // which the mesh names them.
    ASSERT_EQ(animation.requests.size(), 2u);
    EXPECT_EQ(animation.requests[0], std::vector<int32_t>{int32_t(bodyPath)});
    EXPECT_EQ(animation.requests[1], (std::vector<int32_t>{111, 222}));
    EXPECT_TRUE(renderer.IsSkeletonBound());
    EXPECT_FALSE(animation.fence.IsEmpty()) << "the next pose job follows this one";
    const std::vector<Vector3f> out = ReadOutput(renderer);
    // Node 11 moves (1, 0, 0) to (12, 0, 0), and node 22 moves (0, 1, 0) to (22, 1, 0).
    ExpectNear(out[0], {12, 0, 0});
    ExpectNear(out[1], {22, 1, 0});

    // The animator's skeleton going away unbinds the renderer.
    Object::FireEventCallbacks(animator, 3);
    EXPECT_FALSE(renderer.IsSkeletonBound());
}

TEST_F(AnimatedSkinnedMeshRendererTest, APoseJobWaitsInTheGivenBatchUntilTheBatchIsHandedOver)
{
    SkinnedMeshRenderer& renderer = MakeAnimatedRenderer();
    // Does not send its jobs off by itself, so the pose job stays pending until Kick is called.
    JobBatchQueue batch(0, JobBatchQueue::kNeverKick);

    // Prepares the record without running the whole pass. The test holds the record and has to
    // destroy it.
    SkinJobRecord* record = renderer.PrepareSkin(kSkinNoOutputBuffer, &batch);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(batch.GetPendingCount(), 1) << "the pose job is held in the batch";
    batch.Kick();
    // The wait follows Kick because the job does not reach the workers before that, and it
    // precedes the reads because the job writes the matrices.
    WaitForJobGroupFence(record->fence);
    EXPECT_EQ(record->boneMatrices[0].m_Data[12], 11.0f);
    EXPECT_EQ(record->boneMatrices[1].m_Data[12], 22.0f);
    // Destroyed only after the wait, as the pose job writes into the record's matrices until its
    // fence is done.
    SkinJobRecord::Destroy(record);

    // Without a batch the job is queued at once.
    record = renderer.PrepareSkin(kSkinNoOutputBuffer);
    ASSERT_NE(record, nullptr);
    // The batch from before stays empty, which shows that the second job did not go through it.
    EXPECT_EQ(batch.GetPendingCount(), 0);
    WaitForJobGroupFence(record->fence);
    EXPECT_EQ(record->boneMatrices[1].m_Data[12], 22.0f);
    SkinJobRecord::Destroy(record);
}

TEST_F(SkinnedMeshRendererTest, WithGPUSkinningEnabledTheDeviceSkinsFromTheUploadedPoses)
{
    GPUSkinningDevice gpu;
    SetGfxDevice(&gpu);
    auto* settings = static_cast<PlayerSettings*>(
        Object::CreateByClassID(ClassID::PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // The test switches on both the player setting and the transform feedback capability. The
    // capabilities are shared by the whole process, so the old value is kept and restored at the
    // end.
    settings->m_GPUSkinning = true;
    SetManagerBySlot(kPlayerSettingsSlot, settings);
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool hadTransformFeedback = caps.hasTransformFeedback;
    caps.hasTransformFeedback = true;

    SkinnedMeshRenderer& first = MakeSkinnedRenderer(MakeMesh(2, 2, TwoBoneSkin()), true);
    SkinnedMeshRenderer& second = MakeSkinnedRenderer(MakeMesh(2, 2, TwoBoneSkin()), true);
    first.SetQuality(2);
    second.SetQuality(2);
    // Blend shapes in use keep a renderer on the CPU.
    Mesh& shaped = MakeMesh(2, 2, TwoBoneSkin());
    BlendShapeData shapes;
    shapes.channels.resize(1);
    shaped.SetBlendShapes(shapes);
    SkinnedMeshRenderer& onCPU = MakeSkinnedRenderer(shaped, true);
    const float weight = 0.5f;
    onCPU.SetBlendShapeWeights(&weight, 1);

    // Reset just before the pass, so the statistics cover it alone: two meshes of three vertices
    // make 6.
    gpu.GetFrameStats().ResetFrame();
    SkinAllRenderers(true, nullptr);
    ASSERT_EQ(gpu.skins.size(), 2u);
    EXPECT_EQ(gpu.GetFrameStats().draws.further[GfxDeviceStats::kGPUSkinnedMeshes], 2) << "the frame's statistics";
    EXPECT_EQ(gpu.GetFrameStats().draws.further[GfxDeviceStats::kGPUSkinnedVertices], 6);
    // The flag is set on the last GPU skin of the pass only; the renderer that stays on the CPU
    // does not count as the last.
    EXPECT_FALSE(gpu.skins[0].lastThisFrame);
    EXPECT_TRUE(gpu.skins[1].lastThisFrame);
    EXPECT_EQ(gpu.skins[1].destination, second.GetOutputBuffer()->GetBuffer());
    EXPECT_EQ(gpu.skins[1].vertexCount, 3);
    EXPECT_EQ(gpu.skins[1].bonesPerVertex, 2);
    // A stride of 12 is one position of three floats, as the mesh has no other vertex channel.
    EXPECT_EQ(gpu.skins[1].stride, 12u);
    EXPECT_EQ(gpu.skins[1].channelMask, 1u);
    EXPECT_NE(gpu.skins[1].influences, nullptr);
    EXPECT_EQ(first.GetSkinHandle(), 0u) << "no CPU command";
    EXPECT_NE(onCPU.GetSkinHandle(), 0u);
    ASSERT_EQ(gpu.uploadedPoses.size(), 2u);
    // Element 13 is the y translation, so this is bone 1 at (0, 20, 0).
    EXPECT_EQ(gpu.uploadedPoses[1].m_Data[13], 20.0f);
    const auto& output = static_cast<const RecordingGfxDevice::HostBuffer&>(*second.GetOutputBuffer()->GetBuffer());
    EXPECT_EQ(output.usage, 3);

    // The CPU command is ended before its renderer is destroyed. The renderers go while the local
    // device that made their buffers is still installed, and the settings leave their slot before
    // they are deleted, so the slot does not point at a dead object.
    gpu.EndGeometryJob(onCPU.GetSkinHandle());
    for (SkinnedMeshRenderer* renderer : {&first, &second, &onCPU})
        DestroyObject(renderer->GetGameObject());
    caps.hasTransformFeedback = hadTransformFeedback;
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
    DeleteObject(settings);
    SetGfxDevice(&device);
}
