// The Animator's recorder and what skinned meshes reach through the animation
// module's interface: the mapping of bones onto the avatar skeleton, the job
// fence, and the skinning matrices with and without a pose.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorSkinning.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/skeleton/Skeleton.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace vuzezuz;

// ---- Recorder ----

TEST(AvatarPlaybackTest, ARingKeepsTheNewestFramesAndPlaysTheOneBeforeTheRequestedTime)
{
    // Five frames, one unit of time apart and starting at 0, go into room for three. Times 0 and 1
    // are overwritten, which leaves start index 2 and end time 4.
    AvatarPlayback recorder(kMemAnimation);
    recorder.SetFrameCapacity(3);
    AvatarMotionState state;
    for (int i = 0; i < 5; ++i)
    {
        state.m_PivotWeight = float(i);
        recorder.RecordFrame(state, nullptr, 1.0f);
    }
    EXPECT_EQ(2, recorder.GetStartIndex());
    EXPECT_EQ(4.0f, recorder.GetEndTime());

    struct Case
    {
        float requested;
        float played;
    };
    // Frames 3, 4 and 5 (times 2, 3, 4) are kept; before the oldest, the oldest.
    for (const Case& c : {Case{1.5f, 2.0f}, Case{3.5f, 3.0f}, Case{9.0f, 4.0f}})
    {
        const AvatarMotionState* motion = nullptr;
        // A pointer value that is not null, so the check below proves that PlayFrame overwrites it
        // with the null controller memory that was recorded.
        ControllerMemory* controller = reinterpret_cast<ControllerMemory*>(1);
        EXPECT_EQ(c.played, recorder.PlayFrame(c.requested, motion, controller)) << c.requested;
        ASSERT_NE(nullptr, motion);
        EXPECT_EQ(c.played, motion->m_PivotWeight) << "frame i holds the state recorded i-th";
        EXPECT_EQ(nullptr, controller);
        // The cursor stands at the time of the frame that was played, not at the requested one:
        // asking for 3.5 leaves it at 3.
        EXPECT_EQ(c.played, recorder.GetCursorTime());
    }
}

TEST(AvatarPlaybackTest, RecordingWithoutFrameStorageWarnsAndAnEmptyRecorderPlaysNothing)
{
    AvatarPlayback recorder(kMemAnimation);
    LogCapture log;
    const AvatarMotionState state;
    // No capacity has been set, so there is no storage to record into: the frame is dropped with a
    // warning and the recorder stays empty.
    recorder.RecordFrame(state, nullptr, 0.5f);
    EXPECT_TRUE(log.Contains("Could not record Animator. Frame allocation has failed."));
    // Starts as a valid pointer, so the null found afterwards was written by PlayFrame. An empty
    // recorder answers time 0 and leaves its cursor at -1.
    const AvatarMotionState* motion = &state;
    ControllerMemory* controller = nullptr;
    EXPECT_EQ(0.0f, recorder.PlayFrame(1.0f, motion, controller));
    EXPECT_EQ(nullptr, motion);
    EXPECT_EQ(-1.0f, recorder.GetCursorTime());

    // Unbounded: the first frame is at 0 whatever the step.
    recorder.SetFrameCapacity(0);
    // Four frames half a second apart lie at 0, 0.5, 1 and 1.5. With capacity 0 none of them is
    // dropped, so the start index stays 0.
    for (int i = 0; i < 4; ++i)
        recorder.RecordFrame(state, nullptr, 0.5f);
    EXPECT_EQ(0, recorder.GetStartIndex());
    EXPECT_EQ(1.5f, recorder.GetEndTime());
}

// ---- Module interface ----

namespace
{
class AnimatorModuleTest : public LegacyAnimationTest
{
protected:
    void TearDown() override
    {
        // The objects go first, because an Animator's avatar still refers to m_Avatar. The
        // constant then goes before the pose and skeleton it was made from. Pointers a test did
        // not fill are null here.
        LegacyAnimationTest::TearDown();
        DestroyAvatarConstant(m_Avatar, m_Allocator);
        DestroySkeletonPose(m_Pose, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
    }

    // An Animator whose avatar has a skeleton of three nodes with IDs 11, 12, 13.
    Animator& MakeAnimator(bool transformHierarchy)
    {
        m_Skeleton = CreateSkeleton(3, 0, m_Allocator);
        for (uint32_t i = 0; i < 3; ++i)
        {
            m_Skeleton->ids[i] = 11 + i;
            // Gives the parents -1, 0 and 1: a plain chain with the root first.
            m_Skeleton->nodes[i].parentId = int32_t(i) - 1;
        }
        m_Pose = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        // One pose serves as both the rest pose and the second pose, so TearDown destroys it once.
        m_Avatar = CreateAvatarConstant(m_Skeleton, m_Pose, m_Pose, nullptr, nullptr, -1, XformIdentity(), m_Allocator);
        GameObject& rig = MakeObject("Rig");
        auto& animator = AddComponent<Animator>(rig);
        animator.SetHasTransformHierarchy(transformHierarchy);
        SetAvatarConstantOf(animator, m_Avatar);
        return animator;
    }

    CountingAllocator m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Pose = nullptr;
    AvatarConstant* m_Avatar = nullptr;
};
} // namespace

TEST_F(AnimatorModuleTest, BonesBindOntoTheAvatarSkeletonOnlyWhenEveryOneIsFound)
{
    Animator& real = MakeAnimator(true);
    uint16_t nodes[3] = {};
    const int32_t ids[] = {13, 11};
    // With a transform hierarchy there is nothing to map onto the avatar skeleton: the call
    // answers false even though both IDs exist.
    EXPECT_FALSE(BindAnimatorSkeletonBones(real, ids, 2, nodes));

    real.SetHasTransformHierarchy(false);
    // An empty bone list counts as found. IDs 13 and 11 are the third and the first node, hence 2
    // and 0.
    EXPECT_TRUE(BindAnimatorSkeletonBones(real, nullptr, 0, nodes));
    ASSERT_TRUE(BindAnimatorSkeletonBones(real, ids, 2, nodes));
    EXPECT_EQ(2, nodes[0]);
    EXPECT_EQ(0, nodes[1]);

    LogCapture log;
    // Two of the three IDs are unknown, yet the mismatch is reported once for the whole list and
    // not once for each bone.
    const int32_t unknown[] = {12, 99, 77};
    EXPECT_FALSE(BindAnimatorSkeletonBones(real, unknown, 3, nodes));
    EXPECT_EQ(1u, log.CountContaining("The input bones do not match the skeleton of the Avatar(TestAvatar)."));
    // The interface is null when no animation module has been created, so this part runs only
    // where one exists. It must answer like the direct calls.
    if (IAnimation* module = GetIAnimation())
    {
        EXPECT_TRUE(module->BindSkeletonBones(real, ids, 2, nodes));
        EXPECT_EQ(&real.GetJobFence(), module->GetJobFence(real));
    }
}

TEST_F(AnimatorModuleTest, WithoutAPoseTheSkinningMatricesAreTheIdentity)
{
    GameObject& rig = MakeObject("Bare");
    auto& bare = AddComponent<Animator>(rig);
    Matrix4x4f output[2];
    // A value the identity does not have, so the 1 read afterwards shows that the job wrote the
    // matrix.
    output[0].m_Data[0] = 7.0f;
    const uint16_t bones[2] = {0, 1};
    SkinningPoseJob job;
    job.animator = &bare;
    job.boneIndices = bones;
    job.boneCount = 2;
    job.output = output;
    LogCapture log;
    ComputeSkinningMatrices(job);
    EXPECT_TRUE(log.Contains("no animated pose. thread failure."));
    EXPECT_EQ(1.0f, output[0].m_Data[0]);

}

TEST_F(AnimatorModuleTest, AnUnwrittenAnimatorSkinsWithTheSecondPoseRelativeToTheRootOrGlobally)
{
    // Node 1 sits 9 up in the rest pose and 2 up in the second pose: an Animator
    // whose pose was not written (culled) skins with the second one.
    m_Skeleton = CreateSkeleton(2, 0, m_Allocator);
    m_Skeleton->ids[0] = 11;
    m_Skeleton->ids[1] = 12;
    m_Skeleton->nodes[0].parentId = -1;
    m_Skeleton->nodes[1].parentId = 0;
    // Two different poses are needed here, so they are locals that the test destroys itself. The
    // fixture's m_Pose stays null.
    SkeletonPose* rest = CreateSkeletonPose(*m_Skeleton, m_Allocator);
    SkeletonPose* second = CreateSkeletonPose(*m_Skeleton, m_Allocator);
    for (SkeletonPose* pose : {rest, second})
        for (uint32_t i = 0; i < 2; ++i)
            pose->values[i] = XformIdentity();
    rest->values[1].t = float4{0, 9, 0, 0};
    second->values[1].t = float4{0, 2, 0, 0};
    m_Avatar = CreateAvatarConstant(m_Skeleton, rest, second, nullptr, nullptr, -1, XformIdentity(), m_Allocator);
    GameObject& rig = MakeObject("Culled");
    T(rig).SetPosition(Vector3f{3.0f, 0.0f, 0.0f});
    auto& animator = AddComponent<Animator>(rig);
    animator.SetHasTransformHierarchy(false);
    SetAvatarConstantOf(animator, m_Avatar);

    // The mesh binds its bones first, which builds the Animator's avatar data.
    uint16_t bones[2] = {};
    const int32_t ids[] = {11, 12};
    ASSERT_TRUE(BindAnimatorSkeletonBones(animator, ids, 2, bones));
    Matrix4x4f output[2];
    Matrix4x4f bindPoses[2];
    bindPoses[0].SetIdentity();
    // A bind pose is applied before the bone's matrix: node 1 stands at (0, 2, 0), and the shift
    // by 5 along z makes that (0, 2, 5).
    bindPoses[1].SetTranslate(Vector3f{0.0f, 0.0f, 5.0f});
    SkinningPoseJob job;
    job.animator = &animator;
    job.boneIndices = bones;
    job.boneCount = 2;
    job.output = output;

    const struct
    {
        bool global;
        const Matrix4x4f* bindPoses;
        Vector3f relativeBone; // node 1's position, where node 0 is the origin
    } cases[] = {
        {false, nullptr, {0.0f, 2.0f, 0.0f}},
        {false, bindPoses, {0.0f, 2.0f, 5.0f}},
        {true, nullptr, {0.0f, 2.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "global " << c.global << ", bind poses " << (c.bindPoses != nullptr));
        job.global = c.global;
        job.bindPoses = c.bindPoses;
        LogCapture log;
        ComputeSkinningMatrices(job);
        EXPECT_FALSE(log.Contains("no animated pose"));
        // Relative to the root the root bone is the identity; globally it is where
        // the root is, and node 1 follows it.
        const Vector3f bone = c.global ? output[0].MultiplyPoint3(c.relativeBone) : c.relativeBone;
        EXPECT_NEAR(bone.x, output[1].m_Data[12], 1e-5f);
        EXPECT_NEAR(bone.y, output[1].m_Data[13], 1e-5f);
        EXPECT_NEAR(bone.z, output[1].m_Data[14], 1e-5f);
        // Elements 12 to 14 hold the translation. Elements 3 and 15 belong to the bottom row, and
        // 0 and 1 there mean the matrix stays affine.
        EXPECT_EQ(0.0f, output[1].m_Data[3]);
        EXPECT_EQ(1.0f, output[1].m_Data[15]);
        if (!c.global)
        {
            EXPECT_NEAR(0.0f, output[0].m_Data[12], 1e-5f);
        }
    }
    DestroySkeletonPose(rest, m_Allocator);
    DestroySkeletonPose(second, m_Allocator);
}

TEST_F(AnimatorModuleTest, TheClassInitialisationRegistersTheConstantsFormerFieldNames)
{
    // The fixture runs the Animator's class initialisation as the player does. The
    // table holds, per type and current name, the names it was stored under before.
    const struct
    {
        const char* type;
        const char* former;
        const char* current;
    } renames[] = {
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"StateConstant", "m_ID", "m_PathID"},
    };
    for (const auto& rename : renames)
    {
        // The lookup goes by the current field name and returns the set of former ones, so a count
        // of 1 means the old name still leads to the field.
        const auto* former = FindFieldRenames(&GetFieldRenameTable(), rename.type, rename.current);
        ASSERT_NE(nullptr, former) << rename.type << "." << rename.current;
        EXPECT_EQ(1u, former->count(rename.former)) << rename.type << "." << rename.current;
    }
}
