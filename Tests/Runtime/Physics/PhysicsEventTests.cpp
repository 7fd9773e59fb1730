/*
 * Checks which contact and trigger messages reach which game objects, and how the pair filter
 * decides whether shapes interact. The scene tests build boxes, bodies and listeners through the
 * fixture, run fixed steps, then count entries in the shared listener log by message and receiver
 * name. Two tests bypass the simulation: one calls the filter shader directly with hand-built
 * filter words, the other feeds a contact report to the event callback and dispatches it.
 * Listeners influence the filter words of shapes, so what a shape asks for changes as scripts come
 * and go.
 */
#include "Runtime/Physics/PhysicsFilter.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace PhysicsKit;

TEST_F(PhysicsTest, TheFilterSuppressesByMatrixIgnoreSetAndNoContactBitAndElseComposesPairFlags)
{
    GameObject& a = MakeBox("A", Vector3f{0, 0, 0});
    GameObject& b = MakeBox("B", Vector3f{5, 0, 0});
    auto& boxA = *static_cast<Collider*>(a.QueryComponentExactClassID(ClassID::BoxCollider));
    auto& boxB = *static_cast<Collider*>(b.QueryComponentExactClassID(ClassID::BoxCollider));
    // Builds filter data the way the shader reads it: the collider's address is split over words 1
    // and 3, low half first, which lets the shader look up ignored pairs. A null collider leaves
    // both words zero, so the table's cases depend on the remaining words alone.
    auto words = [](Collider* collider, uint32_t word0, uint32_t word2)
    {
        // Widened to 64 bits first, because shifting a 32-bit uintptr_t by 32 would be undefined.
        const uint64_t address = reinterpret_cast<uintptr_t>(collider);
        return FilterData{word0, uint32_t(address), word2, uint32_t(address >> 32)};
    };
    struct Case
    {
        const char* what;
        FilterData first, second;
        uint32_t attributes;
        uint32_t filterFlags, pairFlags;
    };
    // Contact requests sit in word 0 above its low byte: 0x21400 | 0x21C00 is 0x21C00, and shifted
    // down by 8 it gives the 0x21C in the expected flags. In word 2 the rows use 1 for static, 2
    // for dynamic, 4 for continuous and 12 for continuous dynamic. The 2049 is added for
    // continuous against static and for continuous dynamic against dynamic, but not when two plain
    // continuous bodies meet.
    const Case cases[] = {
        {"two plain shapes", words(nullptr, 0, 2), words(nullptr, 0, 1), 0, 0, 1025},
        {"contact requests", words(nullptr, 0x21400, 2), words(nullptr, 0x21C00, 1), 0, 0, 0x21C | 1025},
        {"a trigger", words(nullptr, 0, 2), words(nullptr, 0, 1), kFilterObjectTrigger, 0, 20},
        {"continuous against static", words(nullptr, 0, 2 | 4), words(nullptr, 0, 1), 0, 0, 1025 | 2049},
        {"continuous dynamic against dynamic", words(nullptr, 0, 2 | 12), words(nullptr, 0, 2), 0, 0, 1025 | 2049},
        {"two continuous bodies", words(nullptr, 0, 2 | 4), words(nullptr, 0, 2 | 4), 0, 0, 1025},
        {"no-contact bit", words(nullptr, 0, 2 | 0x10), words(nullptr, 0, 1), 0, kFilterSuppress, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t pairFlags = 0;
        EXPECT_EQ(c.filterFlags, PhysicsFilterShader(c.attributes, c.first, 0, c.second, pairFlags)) << c.what;
        EXPECT_EQ(c.pairFlags, pairFlags) << c.what;
    }
    uint32_t pairFlags = 0;
    // Called on one side only, yet the other side must report the pair as ignored and the shader
    // must suppress it. Lifting it brings the flags back to 0, which shows that the two filter
    // words alone do not suppress this pair.
    boxA.IgnoreCollision(boxB, true);
    EXPECT_TRUE(boxB.IsIgnoring(boxA));
    EXPECT_EQ(kFilterSuppress, PhysicsFilterShader(0, words(&boxA, 0, 1), 0, words(&boxB, 0, 2), pairFlags));
    boxA.IgnoreCollision(boxB, false);
    EXPECT_EQ(0u, PhysicsFilterShader(0, words(&boxA, 0, 1), 0, words(&boxB, 0, 2), pairFlags));
}

TEST_F(PhysicsTest, AChildCollidersCollisionGoesToTheBodysGameObjectOnly)
{
    GameObject& floor = MakeBox("Floor", Vector3f{0, -0.5f, 0}, Vector3f{10, 1, 10});
    AddListener(floor);
    GameObject& body = MakeObject("Body");
    // The floor's top is at y = 0 and the child's unit box reaches down to 0.6 - 0.5 = 0.1, so the
    // shapes start apart and the contact begins during the steps.
    T(body).SetPosition(Vector3f{0, 0.6f, 0});
    AddBody(body);
    AddListener(body);
    GameObject& child = MakeObject("Child", &T(body));
    AddBox(child, Vector3f{1, 1, 1});
    AddListener(child);
    Step(60);
    EXPECT_EQ(1, ContactListener::Count("OnCollisionEnter", "Body"));
    EXPECT_EQ(1, ContactListener::Count("OnCollisionEnter", "Floor"));
    EXPECT_EQ(0, ContactListener::Count("OnCollisionEnter", "Child"));
    // The static floor's side sees the body's velocity negated, the body's side as stored.
    for (const ContactListener::Event& e : ContactListener::Log())
    {
        // Exit or stay entries, if logged, may carry other point counts, so the checks are limited
        // to enter events.
        if (e.message != "OnCollisionEnter")
            continue;
        // The floor came first: it is side A, told about the body at side 0.
        EXPECT_EQ(e.receiver == "Floor" ? "side 0" : "side 1", e.other);
        EXPECT_GT(e.points, 0u);
        EXPECT_LE(e.points, PhysicsManager::kMaxContactPoints);
    }
}

TEST_F(PhysicsTest, AChildCollidersShapeAsksForTheContactsThatItsBodysScriptsAndItsOwnHandle)
{
    // Nothing on the floor asks for contacts: only the child shape's request can bring them.
    MakeBox("Floor", Vector3f{0, -0.5f, 0}, Vector3f{10, 1, 10});
    GameObject& body = MakeObject("Body");
    T(body).SetPosition(Vector3f{0, 0.6f, 0});
    AddBody(body);
    ContactListener& bodyListener = AddListener(body, 2);
    GameObject& child = MakeObject("Child", &T(body));
    BoxCollider& box = AddBox(child);
    // Fetches the shape anew on each call, since disabling and enabling the collider replaces it
    // and a kept pointer would go stale. The mask drops the low byte of word 0, leaving the
    // contact request.
    auto request = [&] { return box.GetShape()->getSimulationFilterData().word0 & ~0xFFu; };
    EXPECT_EQ(0x21400u, request()) << "created after the body's script";
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_EQ(0x21400u, request()) << "recreated";
    // The stay script adds bit 0x800 to the body's request: 0x21400 | 0x800 = 0x21C00. That value
    // already contains the body's bits, so removing the body's script below leaves it unchanged.
    ContactListener& childListener = AddListener(child, 1);
    EXPECT_EQ(0x21C00u, request()) << "the child's own stay script";
    bodyListener.mask = 0;
    // Writing the mask does not notify anything by itself; this call makes the game object collect
    // its messages again and refreshes the request on the child's shape.
    body.UpdateSupportedMessages();
    EXPECT_EQ(0x21C00u, request()) << "the body's script gone, the child's kept";
    childListener.mask = 0;
    child.UpdateSupportedMessages();
    EXPECT_EQ(0u, request()) << "nobody asks";
    bodyListener.mask = 2;
    body.UpdateSupportedMessages();
    EXPECT_EQ(0x21400u, request()) << "the body's script back";
    Step(60);
    EXPECT_EQ(1, ContactListener::Count("OnCollisionEnter", "Body"));
}

TEST_F(PhysicsTest, ATriggerChildNotifiesBothItsOwnAndTheBodysGameObject)
{
    // A solid child of a body enters a static trigger: the body hears of it, the child does not.
    GameObject& zone = MakeObject("Zone");
    AddBox(zone, Vector3f{4, 4, 4}, true);
    AddListener(zone);
    GameObject& body = MakeObject("Body");
    // The zone's top is at y = 2 and the solid child's underside at 2.1, so the body has to fall
    // into the trigger.
    T(body).SetPosition(Vector3f{0, 2.6f, 0});
    AddBody(body);
    AddListener(body);
    GameObject& solid = MakeObject("Solid", &T(body));
    AddBox(solid);
    AddListener(solid);
    // A trigger child of a body reaches a static floor: both the child and the body hear of it.
    GameObject& floor = MakeBox("Floor", Vector3f{10, 0, 0}, Vector3f{4, 4, 4});
    AddListener(floor);
    GameObject& rover = MakeObject("Rover");
    // The sensor's underside is at 2.9 - 1 = 1.9, already 0.1 inside the floor, whose top is at 2.
    // The zone and the floor are 10 apart in x, so the two halves of the test cannot mix.
    T(rover).SetPosition(Vector3f{10, 2.9f, 0});
    AddBody(rover);
    AddListener(rover);
    GameObject& sensor = MakeObject("Sensor", &T(rover));
    AddBox(sensor, Vector3f{2, 2, 2}, true);
    AddListener(sensor);
    GameObject& wheel = MakeObject("Wheel", &T(rover));
    // A solid shape for the rover to land on, as its trigger does not hold it up.
    AddBox(wheel, Vector3f{0.5f, 0.5f, 0.5f});
    Step(30);
    EXPECT_EQ(1, ContactListener::Count("OnTriggerEnter", "Zone"));
    EXPECT_EQ(1, ContactListener::Count("OnTriggerEnter", "Body"));
    EXPECT_EQ(0, ContactListener::Count("OnTriggerEnter", "Solid"));
    EXPECT_EQ(1, ContactListener::Count("OnTriggerEnter", "Sensor"));
    EXPECT_EQ(1, ContactListener::Count("OnTriggerEnter", "Rover"));
    EXPECT_EQ(1, ContactListener::Count("OnTriggerEnter", "Floor"));
}

TEST_F(PhysicsTest, PairsWithoutStayListenersGetEnterAndExitButNoStayUntilPromoted)
{
    GameObject& zone = MakeObject("Zone");
    BoxCollider& trigger = AddBox(zone, Vector3f{2, 2, 2}, true);
    AddListener(zone);
    GameObject& body = MakeBox("Body", Vector3f{0, 0, 0});
    Rigidbody& rigidbody = AddBody(body);
    rigidbody.SetUseGravity(false);
    AddListener(body);
    Step(3);
    EXPECT_EQ(1, ContactListener::Count("OnTriggerEnter", "Zone"));
    EXPECT_EQ(0, ContactListener::Count("OnTriggerStay", "Zone"));
    EXPECT_EQ(0u, Manager().GetStayTriggerPairCount());
    // Moves the existing pair among those that get stay messages without a new enter. The
    // listener's handler records a message whatever its mask says, so the two steps that follow
    // give exactly two stays.
    Manager().PromoteTriggerPairsOfCollider(trigger);
    Step(2);
    EXPECT_EQ(2, ContactListener::Count("OnTriggerStay", "Zone"));
    // The boxes stop overlapping beyond 1 + 0.5 = 1.5 along x, so 20 is well clear and ends the
    // pair.
    rigidbody.SetPosition(Vector3f{20, 0, 0});
    Step(2);
    EXPECT_EQ(1, ContactListener::Count("OnTriggerExit", "Zone"));
}

TEST_F(PhysicsTest, DisablingAColliderInsideATriggerSendsNoExit)
{
    GameObject& zone = MakeObject("Zone");
    AddBox(zone, Vector3f{2, 2, 2}, true);
    AddListener(zone);
    GameObject& body = MakeBox("Body", Vector3f{0, 0, 0});
    AddBody(body).SetUseGravity(false);
    Step(2);
    // Asserted because a missing enter would make the absence of an exit below meaningless.
    ASSERT_EQ(1, ContactListener::Count("OnTriggerEnter", "Zone"));
    static_cast<Collider*>(body.QueryComponentExactClassID(ClassID::BoxCollider))->SetEnabled(false);
    Step(3);
    EXPECT_EQ(0, ContactListener::Count("OnTriggerExit", "Zone"));
    // The pair is dropped silently rather than left behind, so it cannot produce a message later.
    EXPECT_EQ(0u, Manager().GetTriggerPairCount());
}

TEST_F(PhysicsTest, AContactPairKeepsItsFirstSixteenPoints)
{
    GameObject& a = MakeBox("A", Vector3f{0, 0, 0});
    GameObject& b = MakeBox("B", Vector3f{0, 1, 0});
    Rigidbody& body = AddBody(b);
    auto* shapeA = static_cast<Collider*>(a.QueryComponentExactClassID(ClassID::BoxCollider))->GetShape();
    auto* shapeB = static_cast<Collider*>(b.QueryComponentExactClassID(ClassID::BoxCollider))->GetShape();
    ContactPairPoint points[20];
    for (int i = 0; i < 20; ++i)
        points[i] = ContactPairPoint{Vec3{float(i), 0, 0}, -0.01f, Vec3{0, 1, 0}, 0, 0, Vec3{0, 1, 0}};
    // Hands over 20 points, four more than the pair is expected to keep. No step runs in this
    // test, so the report is the sole source of events.
    ContactPair pair{{shapeA, shapeB}, kPairNotifyTouchFound, 0, 20, true, points};
    ContactPairHeader header{{shapeA->getActor(), body.GetActor()}, 0};
    Manager().GetEventCallback().onContact(header, &pair, 1);
    // Added after the report but before the dispatch: the callback just queues the pair, and
    // receivers are sought when the events are sent.
    AddListener(a);
    Manager().DispatchEvents();
    ASSERT_EQ(1, ContactListener::Count("OnCollisionEnter", "A"));
    EXPECT_EQ(16u, ContactListener::Log()[0].points);
}
