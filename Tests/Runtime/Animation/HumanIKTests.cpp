#include "Runtime/Animation/vuzezuz/human/HumanIK.h"
#include "Runtime/Animation/vuzezuz/human/HumanPoseBlend.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vuzezuz;

namespace
{
using Body = HumanBodyFixture;

// The body bent at the knees and elbows (about the joints' z axes), globals current,
// and a scratch pose.
struct Solver : Body
{
    SkeletonPose* scratch;
    HumanPose pose;

    Solver()
    {
        scratch = CreateSkeletonPose(*skeleton, allocator);
        HumanPoseInit(pose);
        for (int32_t node : {kLeftLowerLeg, kRightLowerLeg})
            local->values[uint32_t(node)].q = AxisAngle(0, 0, 1, -0.4f);
        for (int32_t node : {kLeftLowerArm, kRightLowerArm})
            local->values[uint32_t(node)].q = AxisAngle(0, 0, 1, 0.5f);
        Update();
    }
    ~Solver() { DestroySkeletonPose(scratch, allocator); }
    void Update() { SkeletonPoseComputeGlobal(*skeleton, *local, *global); }
    void Solve()
    {
        HumanSolveIK(*human, pose, *local, *global, *scratch);
        Update();
    }
    const Xform& G(int32_t node) const { return global->values[uint32_t(node)]; }
    float4 FacingOfHead() const
    {
        return QuatRotate(QuatMul(G(kHead).q, Axes(kHead).postQ), float4{0, -1, 0, 0});
    }
    const BoneAxes& Axes(int32_t node) const
    {
        static const BoneAxes none;
        const int32_t id = skeleton->nodes[uint32_t(node)].axesId;
        return id >= 0 ? skeleton->axes[uint32_t(id)] : none;
    }
};
} // namespace

TEST(HumanIKTest, AFullHeadWeightTurnsTheHeadToFaceTheTarget)
{
    Solver solver;
    const float4 head = solver.G(Body::kHead).t;
    ExpectNear4(float4{0, -1, 0, 0}, solver.FacingOfHead(), 1e-6f);
    solver.pose.lookAtPosition = head + float4{2, 0, -1, 0};
    solver.pose.lookAtWeight = float4{0, 0, 1, 0};
    solver.Solve();
    ExpectNear4(Normalize3(float4{2, 0, -1, 0}), solver.FacingOfHead(), 1e-4f);
    ExpectNear4(head, solver.G(Body::kHead).t, 1e-6f);
    ExpectSameRotation(QuatIdentity(), solver.local->values[Body::kSpine].q, 0.0f); // no body weight

    // Half the body weight on the spine (there is no chest) turns the spine half way.
    Solver body;
    body.pose.lookAtPosition = head + float4{2, 0, -1, 0};
    body.pose.lookAtWeight = float4{0, 1, 0, 0};
    body.Solve();
    EXPECT_GT(std::fabs(body.local->values[Body::kSpine].q.z) + std::fabs(body.local->values[Body::kSpine].q.x),
              0.1f);
}

TEST(HumanIKTest, TheClampWeightKeepsTheTargetInsideAConeAboutTheHeadsForwardLine)
{
    // The head faces -y; targets are placed at an angle from that towards +x.
    const auto at = [](float degrees) {
        const float radians = degrees * 3.14159265f / 180.0f;
        return float4{std::sin(radians), -std::cos(radians), 0, 0};
    };
    const struct
    {
        float clamp, target, facing;
    } cases[] = {
        {1.0f, 60.0f, 0.0f},   // a cone of 0 degrees: the target is pulled onto the forward line
        {0.5f, 135.0f, 90.0f}, // 90 degrees either side: the target is turned back onto the edge
        {0.5f, 60.0f, 60.0f},  // inside the cone: left alone
        {0.0f, 135.0f, 135.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "clamp " << c.clamp << " target " << c.target);
        Solver solver;
        solver.pose.lookAtPosition = solver.G(Body::kHead).t + at(c.target) * float4{2, 2, 2, 0};
        solver.pose.lookAtWeight = float4{c.clamp, 0, 1, 0};
        solver.Solve();
        ExpectNear4(at(c.facing), solver.FacingOfHead(), 2e-3f);
    }
}

TEST(HumanIKTest, LimbGoalsMoveTheEndsAndTurnThemWhileTheMiddleTakesTheTwist)
{
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
    {
        SCOPED_TRACE(goal);
        Solver solver;
        const int32_t ends[] = {Body::kLeftFoot, Body::kRightFoot, Body::kLeftHand, Body::kRightHand};
        const int32_t tops[] = {Body::kLeftUpperLeg, Body::kRightUpperLeg, Body::kLeftUpperArm, Body::kRightUpperArm};
        const int32_t end = ends[goal];
        const float4 start = solver.G(end).t;
        const float4 toTop = solver.G(tops[goal]).t - start;
        HumanGoal& g = solver.pose.goals[goal];
        g.x.t = start + toTop * 0.15f + float4{0, 0, 0.08f, 0}; // within reach
        g.x.q = AxisAngle(0, 0, 1, 0.3f);
        g.weightT = 1.0f;
        g.weightR = 1.0f;
        solver.Solve();
        ExpectNear4(g.x.t, solver.G(end).t, 5e-3f);
        ExpectSameRotation(g.x.q, QuatMul(solver.G(end).q, solver.Axes(end).postQ), 1e-4f);

        // A goal with no weight changes nothing.
        Solver idle;
        idle.pose.goals[goal].x.t = g.x.t;
        idle.Solve();
        ExpectNear4(start, idle.G(end).t, 0.0f);
    }
}

TEST(HumanIKTest, TransferringTheEndTwistKeepsTheEndsOrientationAndTheMiddlesDirection)
{
    Solver solver;
    BoneAxes& hand = solver.skeleton->axes[Body::kLeftHand];
    hand.preQ = AxisAngle(0, 0, 1, 0.2f);
    SkeletonNodeFromDoF(*solver.skeleton, *solver.local, float4{0.7f, 0.2f, 0, 0}, Body::kLeftHand);
    solver.Update();
    const float4 handBefore = solver.G(Body::kLeftHand).q;
    const float4 forearmAxis = QuatRotate(solver.G(Body::kLeftLowerArm).q, float4{1, 0, 0, 0});

    HumanTransferEndTwist(*solver.human, *solver.local, *solver.scratch, kHumanLeftLowerArm, kHumanLeftHand, 1,
                          0.05f);
    solver.Update();
    ExpectSameRotation(handBefore, solver.G(Body::kLeftHand).q, 1e-5f);
    ExpectNear4(forearmAxis, QuatRotate(solver.G(Body::kLeftLowerArm).q, float4{1, 0, 0, 0}), 1e-4f);
    EXPECT_LT(std::fabs(SkeletonNodeToDoF(*solver.skeleton, *solver.local, Body::kLeftHand).x), 0.1f)
        << "most of the hand's twist (0.7) went into the forearm";
}

TEST(HumanIKTest, HintsStartAtTheElbowsAndBesideTheKnees)
{
    Body solver;
    solver.human->bodyScale = 2.0f;
    SkeletonPoseComputeGlobal(*solver.skeleton, *solver.local, *solver.global);
    const auto G = [&](int32_t node) { return solver.global->values[uint32_t(node)]; };
    ExpectNear4(G(Body::kLeftLowerArm).t,
                HumanComputeHintPosition(*solver.human, *solver.global, kGoalLeftHand), 0.0f);
    // At rest the foot's frame turns its y axis onto the world's x.
    ExpectNear4(G(Body::kRightLowerLeg).t - float4{0.5f, 0, 0, 0},
                HumanComputeHintPosition(*solver.human, *solver.global, kGoalRightFoot), 1e-6f);
}

// The look-at rotation turns the bone so that its eye's line (the frame's axis,
// reversed, as far out as the target) ends at the target: at full weight the aim
// from the bone turns onto the target; weight 0 turns nothing; a part weight turns
// about the same axis, part of the way.
TEST(HumanIKTest, TheLookAtRotationTurnsTheEyesLineOntoTheTargetByItsWeight)
{
    const struct
    {
        float4 bone, eye, frame, axis, target;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, -1, 0, 0}, {2, 1, -1, 0}},
        {{0, 0, 0, 0}, {0, 0.5f, 0.1f, 0}, {0, 0, 0, 1}, {0, 0, -1, 0}, {-1, 3, 2, 0}},
        {{1, 2, 3, 0}, {1, 2.5f, 3, 0}, AxisAngle(0, 0, 1, 0.7f), {0, -1, 0, 0}, {4, 0, 1, 0}},
        {{0, 0, 0, 0}, {0.2f, 1, 0, 0}, AxisAngle(1, 0, 0, -0.4f), {1, 0, 0, 0}, {0, 1, 5, 0}},
    };
    for (const auto& c : cases)
    {
        const float4 aim = c.eye - QuatRotate(c.frame, c.axis * Length3(c.target - c.eye)) - c.bone;
        const float4 full = LookAtRotation(c.bone, c.eye, c.frame, c.axis, c.target, 1.0f);
        ExpectNear4(Normalize3(c.target - c.bone), Normalize3(QuatRotate(full, aim)), 1e-5f);

        ExpectNear4(float4{0, 0, 0, 1}, LookAtRotation(c.bone, c.eye, c.frame, c.axis, c.target, 0.0f), 1e-6f);

        const float4 half = LookAtRotation(c.bone, c.eye, c.frame, c.axis, c.target, 0.5f);
        const auto axisOf = [](const float4& q) { return Normalize3(float4{q.x, q.y, q.z, 0}); };
        ExpectNear4(axisOf(full), axisOf(half), 1e-5f);
        EXPECT_GT(half.w, full.w); // a smaller turn
        EXPECT_LT(half.w, 1.0f);
    }
}
