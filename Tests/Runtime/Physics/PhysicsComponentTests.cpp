/*
 * Exercises rigid bodies, box colliders and the character controller callbacks, mostly by changing
 * a component and reading the result back from it or from the kit shape and actor behind it.
 * Objects come from the fixture's helpers, and Step runs the simulation where a result depends on
 * it. Most checks need no step, because setters are expected to act at once. The test that uses
 * the module interface starts the module and shuts it down itself.
 */
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Physics/CharacterControllerGlue.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <vector>

TEST_F(PhysicsTest, MassAndVelocityKeepTheirBoundsAndFrozenAxes)
{
    GameObject& die = MakeBox("Die", Vector3f{0, 3, 0});
    Rigidbody& body = AddBody(die);
    // Mass is held between 1e-7 and 1e9: 0 is raised to the lower bound, 1e12 cut to the upper
    // one, and 2.5 kept as given.
    for (auto [given, stored] : {std::pair{0.0f, 1e-7f}, {1e12f, 1e9f}, {2.5f, 2.5f}})
    {
        body.SetMass(given);
        EXPECT_EQ(stored, body.GetMass()) << given;
    }
    body.SetConstraints(Rigidbody::kFreezePositionY);
    // The constraint is already in place, so the y part is dropped as the velocity is set: (3, 4,
    // 5) reads back as (3, 0, 5) with no step.
    body.SetVelocity(Vector3f{3, 4, 5});
    const Vector3f velocity = body.GetVelocity();
    EXPECT_EQ(3.0f, velocity.x);
    EXPECT_EQ(0.0f, velocity.y);
    EXPECT_EQ(5.0f, velocity.z);
}

TEST_F(PhysicsTest, RotationsMustBeUnitQuaternions)
{
    GameObject& die = MakeBox("Die", Vector3f{0, 3, 0});
    Rigidbody& body = AddBody(die);
    LogCapture log;
    // A length of 2 is refused with a message, and the body keeps its identity rotation, whose w
    // is 1.
    body.MoveRotation(Quaternionf{0, 0, 0, 2});
    EXPECT_EQ(1u, log.CountContaining("Rotation quaternions must be unit length."));
    EXPECT_EQ(1.0f, body.GetRotation().w);
    log.Clear();
    // The length is about 1.005, so it is accepted. The tolerance below passes whether or not the
    // stored rotation has been normalised.
    body.MoveRotation(Quaternionf{0.0998f, 0, 0, 1.0f});
    EXPECT_EQ(0u, log.Count()) << "a length within 0.01 of 1 is taken";
    EXPECT_NEAR(0.0995f, body.GetRotation().x, 1e-3f);
}

TEST_F(PhysicsTest, BoxExtentsStayPositiveAndNegativeScaleWarnsOncePerStepWithThePath)
{
    GameObject& flat = MakeBox("Flat", Vector3f{0, 0, 0}, Vector3f{0, 0, 0});
    const Vector3f tiny = FromKit(static_cast<BoxCollider*>(flat.QueryComponentExactClassID(ClassID::BoxCollider))
                                      ->GetShape()
                                      ->getGeometry()
                                      .halfExtents);
    // This is the float epsilon, 2 to the power of -23. A size of 0 is raised to it because a box
    // shape needs extents above 0.
    EXPECT_EQ(1.1920929e-7f, tiny.x);
    EXPECT_EQ(1.1920929e-7f, tiny.z);

    GameObject& parent = MakeObject("Shelf");
    GameObject& mirrored = MakeObject("Mirrored", &T(parent));
    T(mirrored).SetLocalScale(Vector3f{-1, 1, 1});
    BoxCollider& box = AddBox(mirrored, Vector3f{2, 2, 2});
    // The sign of the scale is dropped: 2 x 1 / 2 gives a half extent of 1.
    EXPECT_EQ(1.0f, box.GetShape()->getGeometry().halfExtents.x);
    AddBody(MakeBox("Faller", Vector3f{10, 10, 10}));
    // The capture begins after the box was made, so just what the two steps log is counted.
    LogCapture log;
    Step(2);
    EXPECT_EQ(1u, log.CountContaining("BoxColliders does not support negative scale or size."));
    EXPECT_EQ(1u, log.CountContaining("Scene hierarchy path \"Shelf/Mirrored\""));
}

TEST_F(PhysicsTest, ABoxResetOnADrawnObjectWrapsTheRenderersLocalBounds)
{
    // Class registration outlives a single test, so it is done only if no earlier test has done
    // it. The camera classes go in first when they are missing, and the new callback counts once
    // RunClassRegistrations has run.
    if (Object::GetRTTIByClassID(TestRenderer::kClassID) == nullptr)
    {
        if (Object::GetRTTIByClassID(ClassID::Camera) == nullptr)
            RegisterRuntimeCameraClasses();
        RegisterClassCallback(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegistrations();
    }
    struct Case
    {
        const char* name;
        bool withRenderer;
        AABB bounds;
        Vector3f size, centre;
    };
    // Bounds hold a centre and half sizes, so extents of (0.5, 1, 2) become a box of (1, 2, 4)
    // around the same centre. Empty or non-finite bounds, or no renderer, give a unit box at the
    // origin.
    const Case cases[] = {
        {"drawn", true, AABB{Vector3f{1, 2, 3}, Vector3f{0.5f, 1, 2}}, Vector3f{1, 2, 4}, Vector3f{1, 2, 3}},
        {"drawing nothing", true, AABB{Vector3f{1, 2, 3}, Vector3f{0, 0, 0}}, Vector3f{1, 1, 1}, Vector3f{0, 0, 0}},
        {"bounds not finite", true, AABB{Vector3f{0, 0, 0}, Vector3f{NAN, 1, 1}}, Vector3f{1, 1, 1}, Vector3f{0, 0, 0}},
        {"no renderer", false, AABB{}, Vector3f{1, 1, 1}, Vector3f{0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        GameObject& object = MakeObject(c.name);
        if (c.withRenderer)
            AddComponent<TestRenderer>(object).localBounds = c.bounds;
        // The sevens and the fives below match no expected result, so a reset that leaves a field
        // alone shows up.
        BoxCollider& box = AddBox(object, Vector3f{7, 7, 7});
        box.SetCenter(Vector3f{5, 5, 5});
        box.ResetFromContext();
        EXPECT_EQ(c.size, box.GetSize()) << c.name;
        EXPECT_EQ(c.centre, box.GetCenter()) << c.name;
        if (c.withRenderer)
            EXPECT_EQ(c.size.y * 0.5f, box.GetShape()->getGeometry().halfExtents.y) << c.name << ": the live shape follows";
    }
}

TEST_F(PhysicsTest, RootMotionMovesAKinematicBodyByTargetAndADynamicOneByVelocityWithItsGravityWeight)
{
    // Two updates are needed for a delta of 0.02, the time by which the animation's displacement
    // is divided to give a velocity.
    m_Time->Update();
    m_Time->Update();
    ASSERT_NEAR(0.02f, m_Time->GetDeltaTime(), 1e-6f);
    // The message carries the record's address as an integer, and the handler writes its handled
    // flag back through it. The record must therefore live until SendMessage returns.
    auto send = [](GameObject& object, AnimatorMoveBuiltinData& record)
    {
        MessageData data{kOnAnimatorMoveBuiltin.parameterClassID, int64_t(reinterpret_cast<intptr_t>(&record)),
                         nullptr};
        object.SendMessage(kOnAnimatorMoveBuiltin, data);
    };
    const Quaternionf quarterTurn{0, std::sqrt(0.5f), 0, std::sqrt(0.5f)};

    GameObject& lift = MakeBox("Lift", Vector3f{0, 3, 0});
    Rigidbody& kinematic = AddBody(lift);
    kinematic.SetIsKinematic(true);
    AnimatorMoveBuiltinData step{Vector3f{1, 0, 0}, quarterTurn, 0.0f, 0};
    send(lift, step);
    EXPECT_EQ(1, step.handled);
    // The target can be read from the body at once, without a step, while the transform checked
    // below still stands at 0.
    EXPECT_NEAR(1.0f, kinematic.GetPosition().x, 1e-5f);
    EXPECT_NEAR(3.0f, kinematic.GetPosition().y, 1e-5f);
    EXPECT_NEAR(quarterTurn.y, kinematic.GetRotation().y, 1e-5f);
    EXPECT_EQ(0.0f, T(lift).GetPosition().x) << "the body moves, the animator does not teleport its transform";
    AnimatorMoveBuiltinData done{Vector3f{5, 0, 0}, Quaternionf{}, 0.0f, 1};
    send(lift, done);
    EXPECT_NEAR(1.0f, kinematic.GetPosition().x, 1e-5f) << "a record already applied moves nothing";

    // Walking: the fall keeps a quarter of its speed, the rest follows the animation.
    GameObject& walker = MakeBox("Walker", Vector3f{0, 10, 0});
    Rigidbody& dynamic = AddBody(walker);
    dynamic.SetVelocity(Vector3f{0, -2, 0});
    // Over 0.02 seconds the displacement gives 0.06 / 0.02 = 3 in x and 0.08 / 0.02 = 4 in y. The
    // weight of 0.25 mixes just the vertical part, 0.25 x -2 + 0.75 x 4 = 2.5, and x stays at the
    // full 3.
    AnimatorMoveBuiltinData walk{Vector3f{0.06f, 0.08f, 0}, quarterTurn, 0.25f, 0};
    send(walker, walk);
    EXPECT_EQ(1, walk.handled);
    EXPECT_NEAR(3.0f, dynamic.GetVelocity().x, 1e-4f);
    EXPECT_NEAR(0.25f * -2.0f + 0.75f * 4.0f, dynamic.GetVelocity().y, 1e-4f);
    EXPECT_NEAR(0.0f, dynamic.GetVelocity().z, 1e-4f);
    EXPECT_NEAR(quarterTurn.y, dynamic.GetRotation().y, 1e-5f);

    // A gravity weight of 0 cancels the fall for the step; 1 leaves it whole.
    GameObject& floating = MakeBox("Floating", Vector3f{20, 10, 0});
    Rigidbody& hover = AddBody(floating);
    GameObject& falling = MakeBox("Falling", Vector3f{40, 10, 0});
    Rigidbody& drop = AddBody(falling);
    AnimatorMoveBuiltinData still{Vector3f{}, Quaternionf{}, 0.0f, 0};
    AnimatorMoveBuiltinData heavy{Vector3f{}, Quaternionf{}, 1.0f, 0};
    // Both records are sent before the step, so the weight is in force while gravity acts. One
    // step would otherwise add -9.81 x 0.02, about -0.196, which is what the second body shows.
    send(floating, still);
    send(falling, heavy);
    Step();
    EXPECT_NEAR(0.0f, hover.GetVelocity().y, 1e-4f);
    EXPECT_NEAR(-9.81f * 0.02f, drop.GetVelocity().y, 1e-3f);
}

TEST_F(PhysicsTest, ACompoundBodyOfManyShapesRebuildsAndWeighsThemAll)
{
    GameObject& root = MakeObject("Hull");
    Rigidbody& body = AddBody(root);
    // Seventy triggers first: the one solid block after them still sets the centre of mass.
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 70; ++i)
        boxes.push_back(&AddBox(MakeObject("Sensor", &T(root)), Vector3f{1, 1, 1}, true));
    GameObject& block = MakeObject("Block", &T(root));
    T(block).SetLocalPosition(Vector3f{5, 0, 0});
    boxes.push_back(&AddBox(block));
    // Triggers add no mass. If they did, the centre would lie near 5 / 71 = 0.07, and if the 71st
    // shape were missed, the block would not count at all.
    EXPECT_NEAR(5.0f, body.GetActor()->getCMassLocalPose().p.x, 1e-4f);
    // Past 256 shapes every collider is still rebuilt when the body's settings ask for it.
    while (boxes.size() < 300)
        boxes.push_back(&AddBox(MakeObject("Plate", &T(root))));
    // Switching this off must reach the filter data of each of the 300 shapes. The loop counts
    // those with bit 0x10 set in word2, so a smaller count means that some were passed over.
    body.SetDetectCollisions(false);
    size_t withoutContacts = 0;
    for (BoxCollider* box : boxes)
        withoutContacts += (box->GetShape()->getSimulationFilterData().word2 & 0x10u) != 0;
    EXPECT_EQ(boxes.size(), withoutContacts);
}

TEST_F(PhysicsTest, ACollidersShapeHangsOnItsNearestAncestorsBody)
{
    GameObject& root = MakeObject("Cart");
    Rigidbody& body = AddBody(root);
    // This object has neither a body nor a collider, so the search for a body must go past it to
    // the root.
    GameObject& middle = MakeObject("Frame", &T(root));
    GameObject& wheel = MakeObject("Wheel", &T(middle));
    BoxCollider& box = AddBox(wheel);
    EXPECT_EQ(&body, box.GetAttachedRigidbody());
    EXPECT_TRUE(box.GetShape()->getActor()->isDynamic());
    // While the body lets its actor go, the collider becomes static.
    body.ReleaseActor(true);
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    // The collider does not lose its shape along with the body: it has one on a static actor.
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_FALSE(box.GetShape()->getActor()->isDynamic());
}

TEST_F(PhysicsTest, TheModuleSetsAndReadsBackABodysStateWithFrozenAxesZeroed)
{
    // The interface exists only between the create and shutdown callbacks, as the null check at
    // the end shows.
    RegisterPhysicsModule();
    EngineModuleCallbacks block;
    InitializeEngineModules(block);
    block.moduleCreate.Invoke();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);
    GameObject& die = MakeBox("Die", Vector3f{0, 3, 0});
    Rigidbody& body = AddBody(die);
    body.SetConstraints(Rigidbody::kFreezePositionX | Rigidbody::kFreezeRotationZ);
    // The order is position, rotation, velocity, angular velocity. The frozen x axis turns the
    // velocity of 4 into 0 but still lets the position be set to 1; the frozen z rotation turns
    // the angular 9 into 0.
    const RigidbodyState set{{1, 2, 3}, {0, 0, 0, 1}, {4, 5, 6}, {7, 8, 9}};
    physics->SetRigidbodyState(body, set);
    RigidbodyState got{};
    physics->GetRigidbodyState(body, got);
    EXPECT_EQ(1.0f, got.position[0]);
    EXPECT_EQ(3.0f, got.position[2]);
    EXPECT_EQ(0.0f, got.velocity[0]);
    EXPECT_EQ(5.0f, got.velocity[1]);
    EXPECT_EQ(0.0f, got.angularVelocity[2]);
    EXPECT_EQ(8.0f, got.angularVelocity[1]);
    // Null is accepted and does nothing that this test would notice.
    physics->FreeCookedData(nullptr);
    block.moduleShutdown.Invoke();
    EXPECT_EQ(nullptr, GetIPhysics());
}

TEST_F(PhysicsTest, ControllersCollideUnlessTheirLayersOrCollidersSayOtherwise)
{
    GameObject& a = MakeBox("A", Vector3f{0, 0, 0});
    GameObject& b = MakeBox("B", Vector3f{5, 0, 0});
    a.SetLayer(8);
    b.SetLayer(9);
    // The filter takes plain components as controllers, so listeners will do here; what matters is
    // the object they sit on, for its layer, and the colliders passed beside them.
    ContactListener& controllerA = AddListener(a);
    ContactListener& controllerB = AddListener(b);
    auto& colliderA = *static_cast<Collider*>(a.QueryComponentExactClassID(ClassID::BoxCollider));
    auto& colliderB = *static_cast<Collider*>(b.QueryComponentExactClassID(ClassID::BoxCollider));
    const ControllerFilterCallback& filter = GetControllerFilterCallback();
    EXPECT_TRUE(filter.filter(controllerA, &colliderA, controllerB, &colliderB));
    EXPECT_TRUE(filter.filter(controllerA, nullptr, controllerB, nullptr));

    colliderA.IgnoreCollision(colliderB, true);
    EXPECT_FALSE(filter.filter(controllerA, &colliderA, controllerB, &colliderB)) << "the colliders ignore each other";
    // The same two objects pass when no colliders are given, since the ignored pair is known by
    // its colliders. Only the layers are left to decide.
    EXPECT_TRUE(filter.filter(controllerA, nullptr, controllerB, nullptr));
    colliderA.IgnoreCollision(colliderB, false);

    // The stored matrix is the only way to change it; layers 8 and 9 stop colliding.
    auto& matrix = const_cast<dynamic_array<uint32_t>&>(Manager().GetLayerCollisionMatrix());
    // Each layer has one word with a bit for every other layer. Both entries are cleared so that
    // the answer is the same whichever layer is looked up first.
    matrix[8] &= ~(1u << 9);
    matrix[9] &= ~(1u << 8);
    EXPECT_FALSE(filter.filter(controllerA, nullptr, controllerB, nullptr));
}

TEST_F(PhysicsTest, ControllerHitsAreKeptOnlyForObjectsThatHandleTheMessage)
{
    GameObject& listening = MakeBox("Listening", Vector3f{0, 0, 0});
    GameObject& silent = MakeBox("Silent", Vector3f{5, 0, 0});
    ContactListener& controller = AddListener(listening);
    // The silent object's only component, its collider, does not handle the message.
    auto& wall = *static_cast<Collider*>(silent.QueryComponentExactClassID(ClassID::BoxCollider));
    // The collider itself plays the silent controller, so one component serves as both the
    // reporter and the thing hit.
    Collider& silentController = wall;
    // Brings the object's list of handled messages up to date with its components before the
    // report asks for it.
    silent.UpdateSupportedMessages();
    ControllerHitReport& report = GetControllerHitReport();
    // The report is shared beyond this test, so its hits are cleared here and again at the end.
    report.GetHits().clear();

    // Points arrive as doubles and are kept as floats. Floats just above 1 are about 1.2e-7 apart,
    // so 1.0000000001 becomes exactly 1.
    const double point[3] = {1.0000000001, 2.5, -3.0};
    report.onShapeHit(controller, wall, point, Vector3f{0, 1, 0}, Vector3f{1, 0, 0}, 0.5f);
    report.onControllerHit(controller, silentController, point, Vector3f{0, 0, 1}, Vector3f{0, 0, -1}, 0.25f);
    // Dropped, because the controller's own object does not handle the message. In the two calls
    // above it is the object hit that is silent, which does not matter. The obstacle call adds
    // nothing either, so two hits remain.
    report.onShapeHit(silentController, wall, point, Vector3f{0, 1, 0}, Vector3f{1, 0, 0}, 0.5f);
    report.onObstacleHit();
    ASSERT_EQ(2u, report.GetHits().size());
    EXPECT_EQ(&wall, report.GetHits()[0].hitObject);
    EXPECT_EQ(1.0f, report.GetHits()[0].point.x);
    EXPECT_EQ(-3.0f, report.GetHits()[0].point.z);
    EXPECT_EQ(0.5f, report.GetHits()[0].moveLength);
    EXPECT_EQ(&silentController, report.GetHits()[1].hitObject);
    EXPECT_EQ(-1.0f, report.GetHits()[1].moveDirection.z);
    report.GetHits().clear();
}
