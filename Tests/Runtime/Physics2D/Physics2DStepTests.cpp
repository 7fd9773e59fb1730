/*
 * Steps the 2D world and compares what components and transforms show with the Box2D bodies behind
 * them: poses, velocities, frozen axes, masses, joint breaks and interpolation. Further tests
 * cover repeatable runs, renewal of the world, a body deleted without deactivation, and step
 * listeners. The joint tests share two globals with a message handler, so they set them before
 * stepping and install the handler by rebuilding the message table. Where gravity would disturb a
 * result it is set to zero and pushed to the world with AwakeAfterLoad.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr float kPi = 3.14159265f;

Quaternionf AboutX(float degrees)
{
    // A quaternion uses half the angle, so the conversion divides by 360 rather than 180: 30
    // degrees give 0.2618 radians.
    const float half = degrees * kPi / 360.0f;
    return Quaternionf{std::sin(half), 0, 0, std::cos(half)};
}

// Written by CountBreak and read by the joint tests. The flag outlives a test, so whoever sets it
// must clear it again.
int gBreaks = 0;
bool gDestroyInBreak = false;

// The broken joint travels in the message data; the receiver is the component that listens. With
// the flag set, the joint is destroyed while the step that sent the message is still running.
void CountBreak(Object* receiver, int32_t, MessageData& data)
{
    ++gBreaks;
    if (gDestroyInBreak)
        DestroyObjectWithChecks(data.GetObject(), true);
    (void)receiver;
}

void AddBreakHandler()
{
    AddClassMessageHandler(ContactLog2D::kClassID, kOnJointBreak2D, &CountBreak, 0);
}
} // namespace

TEST_F(Physics2DTest, TheWriteBackKeepsZAndTiltAndTurnsOnlyTheTwistAboutZ)
{
    GameObject& object = MakeObject("Body");
    T(object).SetPosition(Vector3f{1, 2, 7});
    T(object).SetRotation(AboutX(30));
    PhysicsBody2D& body = AddBody(object);
    AddBox(object);
    body.SetAngularVelocity(90);
    Step(10);
    const Vector3f position = T(object).GetPosition();
    EXPECT_EQ(7.0f, position.z);
    EXPECT_LT(position.y, 2.0f) << "fell";
    EXPECT_NEAR(body.GetBody()->GetPosition().y, position.y, 1e-5f);
    // The body's x axis turned about Z, the tilt of its y axis out of the plane stayed.
    const Vector3f up = RotateVectorByQuat(T(object).GetRotation(), Vector3f{0, 0, 1});
    // A turn about Z cannot change the z part of any vector, so the rotated Z axis must keep cos
    // 30 = 0.866 there. A changed value would mean that the tilt was lost.
    const Vector3f tiltedUp = RotateVectorByQuat(AboutX(30), Vector3f{0, 0, 1});
    EXPECT_NEAR(tiltedUp.z, up.z, 1e-4f);
    const Quaternionf rotation = T(object).GetRotation();
    // Takes the turn about Z out of the full rotation. A quaternion and its negative are the same
    // rotation, so the sign is flipped when w is negative, which keeps the angle between -pi and
    // pi and comparable with the body's.
    const float twist = 2.0f * std::atan2(rotation.w < 0 ? -rotation.z : rotation.z, std::fabs(rotation.w));
    EXPECT_NEAR(body.GetBody()->GetAngle(), twist, 1e-3f);
}

TEST_F(Physics2DTest, AngularVelocityReadsInDegreesPerSecond)
{
    GameObject& object = MakeObject("Body");
    PhysicsBody2D& body = AddBody(object);
    // Box2D counts in radians, so pi set on the body reads as 180 through the component.
    body.GetBody()->SetAngularVelocity(kPi);
    EXPECT_NEAR(180.0f, body.GetAngularVelocity(), 1e-3f);
    body.SetAngularVelocity(90.0f);
    EXPECT_NEAR(90.0f, body.GetAngularVelocity(), 1e-4f) << "the pending value until the step";
}

TEST_F(Physics2DTest, PendingVelocityWakesASleepingBodyOnlyWhenNotZero)
{
    GameObject& object = MakeObject("Body");
    PhysicsBody2D& body = AddBody(object);
    for (auto [velocity, awake] : {std::pair{Vector2f{0, 0}, false}, {Vector2f{1, 0}, true}})
    {
        body.SetSleeping(true);
        body.SetVelocity(velocity);
        // Applied directly, without a step, so nothing but the pending velocity can wake the body.
        body.ApplyPendingVelocity();
        EXPECT_EQ(awake, !body.IsSleeping()) << velocity.x;
    }
}

TEST_F(Physics2DTest, FreezeBitsHoldTheBodyWithWheelJointsToTheGround)
{
    struct Case
    {
        int32_t constraints;
        bool fallsY, holdsX;
    };
    for (const Case& c : {Case{PhysicsBody2D::kFreezePositionX | PhysicsBody2D::kFreezePositionY, false, true},
                          Case{PhysicsBody2D::kFreezePositionX, true, true}})
    {
        GameObject& object = MakeObject("Body");
        PhysicsBody2D& body = AddBody(object);
        AddBox(object);
        body.SetConstraints(c.constraints);
        // Unchecked, 3 units/s would carry the body 1.5 units sideways in the 25 steps of 0.02 s
        // below; the joint has to hold it within 0.01.
        body.SetVelocity(Vector2f{3, 0});
        // Each frozen axis has its own joint, made as soon as the constraints are set: bit 1 for x
        // and bit 2 for y.
        EXPECT_EQ((c.constraints & 1) != 0, body.GetFreezeJointX() != nullptr);
        EXPECT_EQ((c.constraints & 2) != 0, body.GetFreezeJointY() != nullptr);
        Step(25);
        EXPECT_EQ(c.fallsY, T(object).GetPosition().y < -0.5f) << c.constraints;
        EXPECT_NEAR(0.0f, T(object).GetPosition().x, 0.01f) << c.constraints;
        // Clears the spot at the origin, where the next case puts its body.
        DestroyObject(object);
    }
}

TEST_F(Physics2DTest, TheMassPassSkipsTriggersAndClampsAnAutomaticMass)
{
    GameObject& object = MakeObject("Body");
    PhysicsBody2D& body = AddBody(object);
    body.SetUseAutoMass(true);
    BoxCollider2D& solid = AddBox(object, Vector2f{2, 1});
    const float solidMass = body.GetMass();
    EXPECT_NEAR(2.0f, solidMass, 0.1f);
    // Had the trigger counted, it would have added 16 units of area to the mass of 2.
    AddBox(object, Vector2f{4, 4}, true);
    EXPECT_EQ(solidMass, body.GetMass()) << "a trigger adds no mass";
    // The area of 2 times this density gives 0.00001, which is below the limit of 0.0001.
    solid.SetDensity(0.000005f);
    EXPECT_EQ(0.0001f, body.GetMass()) << "a mass of 0.00001 is raised to the smallest";
    EXPECT_EQ(0.0001f, body.GetBody()->GetMass());
    solid.SetDensity(0.0f);
    // Zero is a case of its own and is not raised to the smallest mass.
    EXPECT_EQ(1.0f, body.GetMass()) << "no mass at all counts as 1";
}

TEST_F(Physics2DTest, JointsBreakOnlyBySignedTorqueAboveTheLimit)
{
    // The break handler has to be in the dispatch table before a break message is sent, and the
    // collider and body handlers are added again because the table is built anew.
    RebuildSceneMessageDispatchTable([] {
        InitializeCollider2DClass();
        InitializePhysicsBody2DHandlers();
        AddBreakHandler();
    });
    Settings().SetGravity(Vector2f{0, 0});
    Settings().AwakeAfterLoad(0);
    // The motor may use up to 50, well above the break torque of 5, in either direction. Only the
    // positive sign breaks the joint, since the torque is compared with its sign and not by its
    // size.
    for (auto [speed, breaks] : {std::pair{-10.0f, false}, {10.0f, true}})
    {
        gBreaks = 0;
        GameObject& object = MakeObject("Wheel");
        AddBody(object);
        AddBox(object);
        AddLog(object);
        auto& joint = AddComponent<TestJoint2D>(object);
        joint.motorSpeed = speed;
        joint.maxMotorTorque = 50.0f;
        joint.SetBreakTorque(5.0f);
        joint.Recreate(false); // the joint was made when the component was added
        ASSERT_NE(nullptr, joint.GetJoint());
        // The ID is taken before the step because the joint may be gone after it; the map can then
        // be asked without touching the old reference.
        const int32_t id = joint.GetInstanceID();
        Step();
        EXPECT_EQ(breaks ? 1 : 0, gBreaks) << speed;
        EXPECT_EQ(!breaks, GetInstanceIDMap().Find(id) != nullptr) << speed;
        DestroyObject(object);
    }
}

TEST_F(Physics2DTest, AJointDestroyedByItsBreakMessageIsNotDestroyedAgain)
{
    RebuildSceneMessageDispatchTable([] {
        InitializeCollider2DClass();
        InitializePhysicsBody2DHandlers();
        AddBreakHandler();
    });
    gBreaks = 0;
    // The handler now destroys the joint itself, so the step must notice on return that it no
    // longer exists.
    gDestroyInBreak = true;
    GameObject& object = MakeObject("Wheel");
    AddBody(object);
    AddBox(object);
    AddLog(object);
    auto& joint = AddComponent<TestJoint2D>(object);
    joint.motorSpeed = 10.0f;
    joint.maxMotorTorque = 50.0f;
    joint.SetBreakTorque(5.0f);
    joint.Recreate(false);
    const int32_t id = joint.GetInstanceID();
    Step();
    // Cleared right after the step, before the checks, so the flag cannot leak into another test.
    gDestroyInBreak = false;
    EXPECT_EQ(1, gBreaks);
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(id));
    EXPECT_EQ(nullptr, object.QueryComponentExactClassID(TestJoint2D::kClassID));
}

TEST_F(Physics2DTest, InterpolationBlendsBetweenTheLastTwoStepsAndExtrapolationFollowsTheVelocity)
{
    Settings().SetGravity(Vector2f{0, 0});
    Settings().AwakeAfterLoad(0);
    GameObject& object = MakeObject("Body");
    PhysicsBody2D& body = AddBody(object);
    AddBox(object);
    body.SetInterpolation(PhysicsBody2D::kInterpolate);
    body.SetVelocity(Vector2f{10, 0});
    // Two steps are needed so that both recorded poses come from motion: 10 units/s * 0.02 s puts
    // them 0.2 apart.
    Step(2);
    const float previous = body.GetInterpolationRecord().previousPosition.x;
    const float current = body.GetInterpolationRecord().currentPosition.x;
    ASSERT_NEAR(0.2f, current - previous, 1e-4f);
    // Interpolation shows the world one step late: with no time elapsed the blend sits entirely on
    // the previous pose. Extrapolation starts from the current pose instead, and adds nothing for
    // zero time.
    Manager().UpdateTransforms();
    // The test's clock stands still: no time has passed since the step.
    EXPECT_NEAR(previous, T(object).GetPosition().x, 1e-5f);
    body.SetInterpolation(PhysicsBody2D::kExtrapolate);
    Step();
    Manager().UpdateTransforms();
    EXPECT_NEAR(body.GetInterpolationRecord().currentPosition.x, T(object).GetPosition().x, 1e-5f);
}

TEST_F(Physics2DTest, ADropOfTestBodiesRunsBitIdenticallyTwice)
{
    const auto run = [&] {
        GameObject& ground = MakeBox("Ground", Vector3f{0, -1, 0}, Vector2f{20, 1});
        std::vector<GameObject*> boxes;
        for (int i = 0; i < 6; ++i)
        {
            GameObject& box = MakeObject("Box");
            // Three columns at x -0.7, 0 and 0.7, each box 1.1 higher than the last; box 4, for
            // example, starts at (0, 5.4). The growing tilt makes them tumble and hit each other,
            // so the contacts are far from trivial.
            T(box).SetPosition(Vector3f{float(i % 3) * 0.7f - 0.7f, float(i) * 1.1f + 1.0f, 0});
            T(box).SetRotation(Quaternionf{0, 0, std::sin(0.1f * float(i)), std::cos(0.1f * float(i))});
            AddBody(box);
            AddBox(box);
            boxes.push_back(&box);
        }
        Step(120);
        std::vector<float> poses;
        for (GameObject* box : boxes)
        {
            const Vector3f p = T(*box).GetPosition();
            const Quaternionf q = T(*box).GetRotation();
            // Seven floats per box, so index 1 of the list is the y of the first box.
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            DestroyObject(*box);
        }
        DestroyObject(ground);
        RecreateEmptyPhysics2DWorld(); // as a scene unload does: the next run starts from a fresh world
        return poses;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compares the bytes and not the values, so even a difference in the last bit fails.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
    EXPECT_GT(first[1], -1.0f) << "the boxes rest on the ground";
}

TEST_F(Physics2DTest, AnEmptyWorldIsRenewedAfterTheSceneChangeUnloadButOneWithABodyStays)
{
    // The settings' class start-up hangs the renewal on the scene-change unload step,
    // which runs once per step; one scene's own unload (an additive scene going)
    // leaves the world as it is.
    CleanupPhysics2DSettingsClass();
    InitializePhysics2DSettingsClass();
    Settings().SetGravity(Vector2f{0, -2});
    // A gravity only the old world has: a renewed world takes the settings' one.
    GetPhysics2DWorld()->world->SetGravity(b2Vec2(0, -5));
    GameObject& object = MakeObject("Body");
    AddBody(object);
    GetGlobalCallbacks().previousSceneUnloaded.Invoke();
    EXPECT_EQ(-5.0f, GetPhysics2DWorld()->world->GetGravity().y) << "a world with a body stays";
    DestroyObject(object);
    GetGlobalCallbacks().sceneUnloaded.Invoke(1);
    EXPECT_EQ(-5.0f, GetPhysics2DWorld()->world->GetGravity().y) << "one scene's own unload renews nothing";
    GetGlobalCallbacks().previousSceneUnloaded.Invoke();
    EXPECT_EQ(-2.0f, GetPhysics2DWorld()->world->GetGravity().y);
    // Empty means without bodies of the scene: a world keeps one ground body of its own, so the
    // renewed one counts 1.
    EXPECT_EQ(1, GetPhysics2DWorld()->world->GetBodyCount());
}

TEST_F(Physics2DTest, ABodyComponentDeletedWithoutDeactivationTakesItsBodyOutOfTheWorld)
{
    GameObject& object = MakeObject("Body");
    PhysicsBody2D& body = AddBody(object);
    AddBox(object);
    ASSERT_EQ(2, GetPhysics2DWorld()->world->GetBodyCount());
    // The body was added just before the box, so it is second from the end. It has to leave the
    // object's list first, or the object would keep a pointer to the deleted component.
    object.RemoveComponentAtIndex(object.GetComponentCount() - 2);
    DeleteObject(&body);
    EXPECT_EQ(1, GetPhysics2DWorld()->world->GetBodyCount()) << "only the ground body";
    // The box collider is still on the object after its body went, and the world has to step with
    // it.
    Step();
}

namespace
{
// Notes the step it was called with and where the body stood then.
struct RecordingStepListener final : Physics2DStepListener
{
    std::vector<float> steps;
    std::vector<float> bodyY;
    const Transform* watched = nullptr;
    void FixedStep(float step) override
    {
        steps.push_back(step);
        // Reads the transform during the call, so the entry shows whether the pose was written
        // before or after the listener ran. The watched transform must outlive the listener's last
        // step.
        bodyY.push_back(watched != nullptr ? watched->GetPosition().y : 0.0f);
    }
};
} // namespace

TEST_F(Physics2DTest, StepListenersHoldingTheirObjectRunOncePerStepAfterTheWriteBack)
{
    GameObject& object = MakeObject("Body");
    AddBody(object);
    AddBox(object);
    RecordingStepListener holding, empty;
    holding.watched = &T(object);
    // Pointing at itself is enough to count as holding an object. The other listener leaves the
    // field unset and is never called, although it is added in the same way.
    holding.physicsObject = &holding;
    Manager().AddStepListener(holding);
    Manager().AddStepListener(empty);
    Step(2);
    EXPECT_TRUE(empty.steps.empty());
    ASSERT_EQ(2u, holding.steps.size());
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), holding.steps[0]);
    EXPECT_EQ(T(object).GetPosition().y, holding.bodyY[1]) << "the pose of this step was written first";
    {
        // This listener is destroyed while still added, so the following step must not reach it;
        // the other one simply gets its third entry.
        RecordingStepListener gone;
        gone.physicsObject = &gone;
        Manager().AddStepListener(gone);
    }
    Step();
    EXPECT_EQ(3u, holding.steps.size());
}
