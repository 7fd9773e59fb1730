/*
 * Covers scene queries, stepping, vehicle shape data, pose interpolation, body ordering and the
 * behaviour when the physics kit cannot be created. Ray tests place boxes along the z axis and
 * compare which collider is hit, with trigger rule, layer mask and length as the inputs. Stepping
 * tests drive the manager through the fixture and read the poses written to transforms. The
 * failed-kit test replaces the fixture's manager and relies on the fixture's teardown to restore a
 * working kit.
 */
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <limits>

// The ray starts in the middle of the first box, which must not be reported. The next box spans z
// = 9 to 11, so the hit is at distance 9 on the face looking back along the ray, and a ray of
// length 5 ends before it.
TEST_F(PhysicsTest, ARayFromInsideABoxHitsOnlyTheNextAndInfiniteLengthReachesFar)
{
    MakeBox("Inside", Vector3f{0, 0, 0}, Vector3f{2, 2, 2});
    MakeBox("Next", Vector3f{0, 0, 10}, Vector3f{2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Manager().Raycast(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, hit, 0xFFFFFFFFu, 0,
                                  std::numeric_limits<float>::infinity()));
    EXPECT_STREQ("Next", hit.collider->GetGameObject().GetName());
    EXPECT_NEAR(9.0f, hit.distance, 1e-3f);
    EXPECT_NEAR(-1.0f, hit.normal.z, 1e-4f);
    // A box has no triangle to name, so the face is -1.
    EXPECT_EQ(-1, hit.faceID);
    EXPECT_EQ(1u, Manager().RaycastAll(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, 0xFFFFFFFFu, 0,
                                       std::numeric_limits<float>::infinity())
                      .size());
    EXPECT_FALSE(Manager().Raycast(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, hit, 0xFFFFFFFFu, 0, 5.0f));
}

TEST_F(PhysicsTest, TriggerRulesAndLayerMasksDecideWhatARayHits)
{
    GameObject& zone = MakeObject("Zone");
    T(zone).SetPosition(Vector3f{0, 0, 5});
    AddBox(zone, Vector3f{2, 2, 2}, true);
    GameObject& wall = MakeBox("Wall", Vector3f{0, 0, 10});
    // Puts the wall on the top bit of the mask, so 0x7FFFFFFF leaves out just this layer.
    wall.SetLayer(31);
    struct Case
    {
        bool managerHitsTriggers;
        int32_t rule;
        uint32_t mask;
        const char* expected;
    };
    // Rule 0 follows the manager's switch, 1 skips triggers and 2 hits them whatever the switch
    // says. The zone is nearer, so it wins whenever triggers count. With mask 0x7FFFFFFF the wall
    // is filtered out and the switch is off, so nothing is left to hit.
    const Case cases[] = {
        {false, 0, 0xFFFFFFFFu, "Wall"}, {false, 2, 0xFFFFFFFFu, "Zone"}, {true, 0, 0xFFFFFFFFu, "Zone"},
        {true, 1, 0xFFFFFFFFu, "Wall"},  {false, 0, 0x7FFFFFFFu, nullptr}, {false, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Set again for each case, because the switch stays on the manager between rows.
        PhysicsManagerAccess::SetQueriesHitTriggers(Manager(), c.managerHitsTriggers);
        RaycastHit hit;
        const bool found = Manager().Raycast(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, hit, c.mask, c.rule, 100.0f);
        ASSERT_EQ(c.expected != nullptr, found) << c.rule << " " << c.mask;
        if (found)
        {
            EXPECT_STREQ(c.expected, hit.collider->GetGameObject().GetName());
        }
    }
}

TEST_F(PhysicsTest, ARayThroughThreeHundredCollidersReportsEveryOne)
{
    // Slabs 0.5 thick with centres 1 apart never touch, and the last centre is at 2 + 299 = 301,
    // within the ray's 1000. The large count shows that the result list is not cut off at a
    // smaller fixed size.
    for (int i = 0; i < 300; ++i)
        MakeBox("Slab", Vector3f{0, 0, 2.0f + float(i)}, Vector3f{1, 1, 0.5f});
    EXPECT_EQ(300u, Manager().RaycastAll(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, 0xFFFFFFFFu, 0, 1000.0f).size());
}

TEST_F(PhysicsTest, TheHitGameObjectOfAChildColliderIsItsBodys)
{
    GameObject& body = MakeObject("Body");
    T(body).SetPosition(Vector3f{0, 0, 5});
    AddBody(body).SetUseGravity(false);
    GameObject& child = MakeObject("Child", &T(body));
    AddBox(child);
    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(nullptr, raycast);
    RaycastHit hit;
    ASSERT_TRUE(raycast->Raycast(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, hit, 0xFFFFFFFFu, 0, 100.0f));
    // The hit keeps the collider that was struck, which belongs to the child; the lookup then goes
    // on to the body that owns the shape. A hit without a collider gives null.
    EXPECT_EQ(&child, hit.collider->GetGameObjectPtr());
    EXPECT_EQ(&body, raycast->GetHitGameObject(hit));
    EXPECT_EQ(nullptr, raycast->GetHitGameObject(RaycastHit()));
}

TEST_F(PhysicsTest, StaticsAloneDoNotSimulateAndADroppedBoxSettlesOnTheFloor)
{
    MakeBox("Floor", Vector3f{0, -0.5f, 0}, Vector3f{10, 1, 10});
    // Steps with nothing but a static floor in the scene, so the die added afterwards must still
    // start to move.
    Step(5);
    GameObject& die = MakeBox("Die", Vector3f{0, 3, 0}, Vector3f{0.2f, 0.2f, 0.2f});
    AddBody(die);
    Step(1);
    EXPECT_LT(T(die).GetPosition().y, 3.0f) << "the pose is written back";
    // 200 steps of 0.02 are 4 seconds, while a fall of 2.9 takes about 0.8. The rest height is
    // half the die's 0.2 edge above the floor's top at y = 0.
    Step(200);
    EXPECT_NEAR(0.1f, T(die).GetPosition().y, 0.03f);
}

// A vehicle's shapes carry its index + 1 in the upper half of query word 2 once
// the step after it was marked dirty has run (its lower half kept); a shape added
// to its body marks it again; a wheel standing on a collider that lets go of its
// shape is in the air.
TEST_F(PhysicsTest, VehicleShapesTakeTheirIndexAndWheelsLeaveACollidersShape)
{
    GameObject& ground = MakeBox("Ground", Vector3f{0, -0.5f, 0}, Vector3f{10, 1, 10});
    GameObject& car = MakeBox("Car", Vector3f{0, 1, 0});
    Rigidbody& body = AddBody(car);
    BoxCollider& chassis = *static_cast<BoxCollider*>(car.QueryComponentDerivedFrom(ClassID::BoxCollider));
    GameObject& wheel = MakeBox("Wheel", Vector3f{0.5f, 0.6f, 0}, Vector3f{0.3f, 0.3f, 0.3f}, &T(car));
    BoxCollider& wheelCollider = *static_cast<BoxCollider*>(wheel.QueryComponentDerivedFrom(ClassID::BoxCollider));
    PhysicsKit::FilterData lowWord = chassis.GetShape()->getQueryFilterData();
    // A recognisable lower half: after the step, word 2 must be 0x10000 | 0x1234, where 0x10000 is
    // (index 0 + 1) shifted up by 16.
    lowWord.word2 = 0x1234;
    chassis.GetShape()->setQueryFilterData(lowWord);

    PhysicsKit::Shape* wheelShapes[] = {wheelCollider.GetShape()};
    PhysicsKit::Vehicle vehicle{body.GetActor(), wheelShapes, 1};
    const int32_t index = RegisterVehicle(vehicle);
    EXPECT_EQ(0, index);
    body.SetVehicleIndex(index);
    // Kept as a reference to the stored result, so the assignment and the checks further down act
    // on what the engine itself reads and resets.
    PhysicsKit::WheelQueryResult& result = GetWheelQueryResults(index)[0];
    EXPECT_TRUE(result.isInAir);

    MarkVehicleDirty(index);
    // Marking twice must be harmless: a single step still clears the dirty state.
    MarkVehicleDirty(index);
    Step();
    EXPECT_EQ(0x10000u | 0x1234u, chassis.GetShape()->getQueryFilterData().word2);
    EXPECT_EQ(0x10000u, wheelCollider.GetShape()->getQueryFilterData().word2 & 0xFFFF0000u);
    EXPECT_FALSE(IsAnyVehicleDirty());

    GameObject& bumper = MakeObject("Bumper", &T(car));
    BoxCollider& bumperCollider = AddBox(bumper);
    EXPECT_TRUE(IsAnyVehicleDirty()) << "a new shape on the vehicle's body";
    Step();
    EXPECT_EQ(0x10000u, bumperCollider.GetShape()->getQueryFilterData().word2 & 0xFFFF0000u);

    BoxCollider& groundCollider = *static_cast<BoxCollider*>(ground.QueryComponentDerivedFrom(ClassID::BoxCollider));
    // Puts the wheel on the ground by hand, as no suspension query runs here. Disabling the
    // chassis must not touch this result; disabling the ground collider must clear its shape and
    // actor, which would otherwise point at a released shape.
    result = PhysicsKit::WheelQueryResult{groundCollider.GetShape(), groundCollider.GetShape()->getActor(), false};
    chassis.SetEnabled(false);
    EXPECT_FALSE(result.isInAir) << "another collider's shape leaves the wheel where it stands";
    groundCollider.SetEnabled(false);
    EXPECT_TRUE(result.isInAir);
    EXPECT_EQ(nullptr, result.tireContactShape);
    EXPECT_EQ(nullptr, result.tireContactActor);
}

TEST_F(PhysicsTest, InterpolationBlendsFromTheLastStepAndClampsItsFraction)
{
    GameObject& die = MakeBox("Die", Vector3f{0, 3, 0});
    Rigidbody& body = AddBody(die);
    body.SetInterpolation(1);
    // Two steps give the interpolation two different poses; the assertion below makes sure that
    // they do differ.
    Step(1);
    const float before = body.GetPosition().y;
    Step(1);
    const float after = body.GetPosition().y;
    ASSERT_LT(after, before);
    struct Case
    {
        double frameTimeMinusFixed;
        float expected;
    };
    // The fraction is the first value over the 0.02 step: 0.05 / 0.02 = 2.5 is held at 1 and gives
    // the newer pose, -0.01 / 0.02 = -0.5 is held at 0 and gives the older one.
    for (const Case& c : {Case{0.0, before}, Case{0.05, after}, Case{-0.01, before}})
    {
        Manager().InterpolatePoses(float(c.frameTimeMinusFixed), 0.02f);
        EXPECT_FLOAT_EQ(c.expected, T(die).GetPosition().y) << c.frameTimeMinusFixed;
    }
}

TEST_F(PhysicsTest, SeventyNestedBodiesLogTheDepthMessageAndAreWrittenLast)
{
    Transform* parent = nullptr;
    GameObject* deepest = nullptr;
    LogCapture log;
    // Makes 71 bodies, each the child of the one before. The deepest has 70 ancestors but must be
    // found in list 63, so depths beyond that share the last list.
    for (int depth = 0; depth <= 70; ++depth)
    {
        deepest = &MakeObject("Link", parent);
        AddBody(*deepest).SetUseGravity(false);
        parent = &T(*deepest);
    }
    EXPECT_GE(log.CountContaining("Too deep hierarchy to perform rigidbody ordering."), 1u);
    EXPECT_TRUE(PhysicsManagerAccess::IsInDepthList(Manager(), *static_cast<Rigidbody*>(
                                                                   deepest->QueryComponentExactClassID(ClassID::Rigidbody)),
                                                    63));
}

TEST_F(PhysicsTest, AFailedKitStillLoadsTheManagerAndQueriesMiss)
{
    // The slot is emptied before the manager is deleted, so no lookup meets a dead object. The
    // manager goes before the kit is cleaned up, the same order as in the fixture's teardown.
    SetManagerBySlot(kPhysicsManagerSlot, nullptr);
    DeleteObject(m_Manager);
    CleanupPhysics();
    PhysicsKit::SetFoundationCreationFails(true);
    LogCapture log;
    InitializePhysics();
    EXPECT_EQ(1u, log.CountContaining("Couldn't load physics"));
    EXPECT_EQ(nullptr, GetPhysicsSDK());
    // Stored in the fixture's member so that the helpers use it and teardown deletes it in place
    // of the manager deleted above.
    m_Manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_Manager->ResetToDefaults();
    SetManagerBySlot(kPhysicsManagerSlot, m_Manager);
    // Colliders, bodies and steps must cope with having no SDK behind them; the queries then
    // report no hit.
    GameObject& box = MakeBox("Box", Vector3f{0, 0, 5});
    AddBody(box);
    Step(2);
    RaycastHit hit;
    EXPECT_FALSE(Manager().Raycast(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, hit, 0xFFFFFFFFu, 0, 100.0f));
    EXPECT_TRUE(Manager().RaycastAll(Vector3f{0, 0, 0}, Vector3f{0, 0, 1}, 0xFFFFFFFFu, 0, 100.0f).empty());
}

TEST_F(PhysicsTest, KitReportsGoToTheLogByCode)
{
    struct Case
    {
        int32_t code;
        size_t entries;
    };
    for (const Case& c : {Case{PhysicsKit::kDebugInfo, 1}, Case{PhysicsKit::kDebugWarning, 0},
                          Case{PhysicsKit::kPerfWarning, 0}, Case{PhysicsKit::kInvalidParameter, 1}})
    {
        // A new capture per case, so that a message from one row cannot count towards the next.
        LogCapture log;
        PhysicsKit::GetFoundation()->report(c.code, "kit says", "kit.cpp", 7);
        EXPECT_EQ(c.entries, log.CountContaining("kit says")) << c.code;
    }
}
