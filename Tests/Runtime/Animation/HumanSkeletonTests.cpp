#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Runtime/Animation/vuzezuz/human/HumanSkeleton.h"
#include "Runtime/Animation/vuzezuz/math/FastMath.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vuzezuz;

namespace
{
using Body = HumanBodyFixture;

// A muscle that bends the bone (its z, else y, degree of freedom).
int32_t BendMuscle(int bone)
{
    const int32_t* muscles = HumanBoneMuscles(bone);
    return muscles[2] >= 0 ? muscles[2] : muscles[1];
}

struct Converted
{
    HumanPose work;
    std::vector<Xform> local;
};

Converted Convert(Body& body, const HumanPose& base, const HumanPose* detail, const Xform& x = XformIdentity())
{
    Converted out;
    HumanPoseToSkeleton(*body.human, base, detail, x, out.work, *body.local, *body.global);
    out.local.assign(body.local->values.Get(), body.local->values.Get() + body.local->count);
    return out;
}

void ExpectSameXform(const Xform& expected, const Xform& actual, const char* what)
{
    SCOPED_TRACE(what);
    ExpectNear4(expected.t, actual.t, 1e-5f);
    ExpectSameRotation(expected.q, actual.q, 1e-5f);
}
} // namespace

TEST(HumanPoseToSkeletonTest, WithADetailPoseTheHipsFollowTheBaseAndTheBonesTheDetail)
{
    Body body;
    HumanPose base, detail;
    HumanPoseInit(base);
    HumanPoseInit(detail);
    // The base bends a leg (which moves the centre of mass, so the hips); the
    // detail bends an arm and the other leg instead.
    base.muscles[BendMuscle(kHumanLeftUpperLeg)] = 0.9f;
    base.muscles[BendMuscle(kHumanLeftLowerLeg)] = -0.8f;
    detail.muscles[BendMuscle(kHumanLeftLowerArm)] = 0.7f;
    detail.muscles[BendMuscle(kHumanRightUpperLeg)] = -0.6f;

    const Converted baseOnly = Convert(body, base, nullptr);
    const Converted detailOnly = Convert(body, detail, nullptr);
    const Converted both = Convert(body, base, &detail);

    EXPECT_GT(std::fabs(baseOnly.local[Body::kLeftUpperLeg].q.z) + std::fabs(baseOnly.local[Body::kLeftUpperLeg].q.y),
              0.1f)
        << "without a detail pose the bones follow the base";
    EXPECT_GT(Length3(baseOnly.local[Body::kHips].t - detailOnly.local[Body::kHips].t), 1e-3f)
        << "the two poses place the hips apart";
    ExpectSameXform(baseOnly.local[Body::kHips], both.local[Body::kHips], "hips");
    for (int32_t node = Body::kLeftUpperLeg; node < Body::kNodeCount; ++node)
    {
        SCOPED_TRACE(node);
        ExpectSameRotation(detailOnly.local[uint32_t(node)].q, both.local[uint32_t(node)].q, 1e-5f);
    }
}

TEST(HumanPoseToSkeletonTest, TheBodyAndGoalsArePlacedByTheAvatarAndTheFeetBackByTheirLength)
{
    Body body;
    body.human->bodyScale = 2.0f;
    HumanPose pose;
    HumanPoseInit(pose);
    pose.rootX.t = float4{0, 1, 0, 0};
    pose.goals[kGoalLeftFoot].x.t = float4{0.5f, 0, 0, 0};
    pose.goals[kGoalLeftHand].x.t = float4{0, 0, 1, 0};
    Xform x;
    x.t = float4{1, 0, 0, 0};
    x.q = AxisAngle(0, 1, 0, kPi / 2);

    const Converted out = Convert(body, pose, nullptr, x);
    // (0, 1, 0) doubled, turned about y and moved by (1, 0, 0).
    ExpectSameXform(Xform{{1, 2, 0, 0}, x.q, {1, 1, 1, 1}}, out.local[0], "body node");
    ExpectSameXform(out.work.rootX, out.local[0], "work root");
    ExpectNear4(float4{3, 0, 0, 0}, out.work.goals[kGoalLeftHand].x.t, 1e-5f);
    // The foot: (1, 0, 0) turned to (0, 0, -1), moved by (1, 0, 0), then back
    // along the turned x axis by the foot's length.
    const float length = body.Axes(Body::kLeftFoot).length;
    ExpectNear4(float4{1, 0, -1 + length, 0}, out.work.goals[kGoalLeftFoot].x.t, 1e-5f);

    body.human->bodyScale = 1.0f;
    HumanPoseInit(pose);
    const Converted plain = Convert(body, pose, nullptr);
    ExpectNear4(float4{-length, 0, 0, 0}, plain.work.goals[kGoalRightFoot].x.t, 1e-6f);
}

TEST(HumanTwistTest, FactorZeroMovesTheTwistIntoTheChildWhichKeepsItsOrientation)
{
    for (const float factor : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(factor);
        Body body;
        SkeletonPose& local = *body.local;
        BoneAxes& axes = body.Axes(Body::kLeftLowerArm);
        axes.preQ = AxisAngle(0, 0, 1, 0.3f);
        axes.postQ = AxisAngle(0, 1, 0, 0.2f);
        SkeletonNodeFromDoF(*body.skeleton, local, float4{0.6f, 0, 0.4f, 0}, Body::kLeftLowerArm);
        local.values[Body::kLeftHand].q = AxisAngle(0, 1, 0, 0.25f);
        local.values[Body::kLeftUpperArm].q = AxisAngle(1, 0, 0, 0.5f);
        const float4 lowerBefore = local.values[Body::kLeftLowerArm].q;
        const float4 handBefore = SkeletonPoseGetGlobalRotation(*body.skeleton, local, Body::kLeftHand);

        HumanTwistBone(*body.human, local, *body.global, kHumanLeftLowerArm, kHumanLeftHand, factor);

        const float4 dof = SkeletonNodeToDoF(*body.skeleton, local, Body::kLeftLowerArm);
        EXPECT_NEAR(0.6f * factor, dof.x, 2e-3f) << "the twist left in the bone";
        ExpectSameRotation(handBefore, SkeletonPoseGetGlobalRotation(*body.skeleton, local, Body::kLeftHand), 1e-5f);
        // The bone still points where it did: only its twist changed.
        const auto boneAxis = [&](const float4& q)
        { return QuatRotate(QuatNormalize(QuatMul(q, axes.postQ)), float4{1, 0, 0, 0}); };
        ExpectNear4(boneAxis(lowerBefore), boneAxis(local.values[Body::kLeftLowerArm].q), 1e-4f);
        if (factor == 1.0f)
            ExpectSameRotation(lowerBefore, local.values[Body::kLeftLowerArm].q, 1e-4f);
    }
}

TEST(HumanBodyTest, WithoutAChestTheSpineCentreLeansOnTheUpperArms)
{
    Body body;
    SkeletonPoseComputeGlobal(*body.skeleton, *body.local, *body.global);
    const auto p = [&](int32_t node) { return body.global->values[uint32_t(node)].t; };
    ExpectNear4(p(Body::kSpine) * 0.1f + (p(Body::kLeftUpperArm) + p(Body::kRightUpperArm)) * 0.45f,
                HumanBoneMassCenter(*body.human, *body.global, kHumanSpine), 1e-6f);
    // The left forearm's centre spans the whole arm, the right one only the forearm.
    ExpectNear4((p(Body::kLeftUpperArm) + p(Body::kLeftHand)) * 0.5f,
                HumanBoneMassCenter(*body.human, *body.global, kHumanLeftLowerArm), 1e-6f);
    ExpectNear4((p(Body::kRightLowerArm) + p(Body::kRightHand)) * 0.5f,
                HumanBoneMassCenter(*body.human, *body.global, kHumanRightLowerArm), 1e-6f);
}

TEST(HumanBodyTest, ADescriptionLackingABoneItUsesMakesANonHumanAvatarWithOneError)
{
    struct Case
    {
        const char* name;
        std::function<void(Body&)> damage;
    };
    const Case cases[] = {
        {"LeftHand", [](Body& b) { b.human->boneNodes[kHumanLeftHand] = -1; }},
        {"Hips", [](Body& b) { b.human->boneNodes[kHumanHips] = -1; }},
        {"Head", [](Body& b) { b.human->boneNodes[kHumanHead] = 99; }},
        {"RightLowerLeg", [](Body& b) { b.skeleton->nodes[Body::kRightLowerLeg].axesId = -1; }},
        {"skeleton", [](Body& b) { b.human->defaultLocalPose = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Body body;
        AvatarConstant* whole = CreateAvatarConstant(body.skeleton, body.defaultPose, nullptr, body.human, nullptr, -1,
                                                     XformIdentity(), body.allocator);
        EXPECT_TRUE(AvatarIsHuman(*whole));
        DestroyAvatarConstant(whole, body.allocator);

        c.damage(body);
        LogCapture capture;
        AvatarConstant* avatar = CreateAvatarConstant(body.skeleton, body.defaultPose, nullptr, body.human, nullptr,
                                                      -1, XformIdentity(), body.allocator);
        EXPECT_FALSE(AvatarIsHuman(*avatar));
        EXPECT_EQ(0u, avatar->m_HumanToAvatarIndices.count);
        EXPECT_EQ(1u, capture.Count());
        EXPECT_TRUE(capture.Contains(std::string("lacks ") + c.name));
        DestroyAvatarConstant(avatar, body.allocator);
    }
}

TEST(HumanBodyTest, TheBodyTurnsWithHipsAndShouldersLessTheReferenceRotation)
{
    // Turning the whole body node turns the frame the legs and arms span; every
    // branch of the matrix-to-rotation choice is met by one of the half turns.
    const float4 turns[] = {{0, 0, 0, 1},
                            AxisAngle(0, 1, 0, 0.5f * kPi),
                            AxisAngle(0, 1, 0, kPi),
                            AxisAngle(0, 0, 1, kPi),
                            AxisAngle(1, 0, 0, kPi)};
    for (const float4& turn : turns)
    {
        SCOPED_TRACE(testing::Message() << turn.x << " " << turn.y << " " << turn.z << " " << turn.w);
        Body body;
        SkeletonPoseCopy(*body.defaultPose, *body.local);
        body.local->values[Body::kBody].q = turn;
        SkeletonPoseComputeGlobal(*body.skeleton, *body.local, *body.global);
        ExpectSameRotation(turn, HumanComputeBodyRotation(*body.human, *body.global), 1e-5f);
        body.human->referenceX.q = turn;
        ExpectSameRotation({0, 0, 0, 1}, HumanComputeBodyRotation(*body.human, *body.global), 1e-5f);
    }
}

TEST(HumanBodyTest, TranslationOffsetsMoveBonesInTheirReferenceFrameByTheBodyScale)
{
    Body body;
    body.human->bodyScale = 2.0f;
    SkeletonPoseCopy(*body.defaultPose, *body.local);
    // The hips turned a quarter about y: the offsets of bones placed in the hips'
    // frame come out the same in the local pose, whatever the hips' rotation.
    body.local->values[Body::kHips].q = AxisAngle(0, 1, 0, 0.5f * kPi);
    HumanPose pose;
    pose.tdof[0] = float4{0.1f, 0, 0, 0};  // "Spine", in the hips' frame
    pose.tdof[1] = float4{5, 5, 5, 0};     // "Chest": the body has none
    pose.tdof[3] = float4{0, 0.05f, 0, 0}; // "LeftUpperLeg", in the hips' frame
    HumanApplyTDoF(*body.human, pose, *body.local, *body.global);
    ExpectNear4({0.2f, 0.2f, 0, 0}, body.local->values[Body::kSpine].t, 1e-6f);
    ExpectNear4({-0.1f, 0.1f, 0, 0}, body.local->values[Body::kLeftUpperLeg].t, 1e-6f);
    ExpectNear4({0.1f, 0, 0, 0}, body.local->values[Body::kRightUpperLeg].t, 0.0f); // no offset
    ExpectNear4({0, 0.4f, 0, 0}, body.local->values[Body::kHead].t, 0.0f);

    // A reference with a joint frame takes the offset in that frame: a post-rotation
    // of a quarter about z turns +x into +y.
    body.skeleton->nodes[Body::kHips].axesId = Body::kHips;
    body.skeleton->axes[Body::kHips].postQ = AxisAngle(0, 0, 1, 0.5f * kPi);
    SkeletonPoseCopy(*body.defaultPose, *body.local);
    pose.tdof[0] = float4{};
    pose.tdof[3] = float4{0.1f, 0, 0, 0};
    HumanApplyTDoF(*body.human, pose, *body.local, *body.global);
    ExpectNear4({-0.1f, 0.2f, 0, 0}, body.local->values[Body::kLeftUpperLeg].t, 1e-6f);
}
