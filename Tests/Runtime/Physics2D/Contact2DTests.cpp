/*
 * Checks how Box2D contacts become enter and exit messages on game objects, and how effectors take
 * part in them. A world step lets Box2D begin and end contacts, which the listener collects in a
 * map with one entry per collider pair; ReportCollisions later sends the messages, which
 * ContactLog2D records in a log shared by all receivers. Step is used where a test wants messages
 * straight away, while StepWorldOnly lets several steps pass before one report. Tests that check
 * more than one phase clear the log between them or expect the earlier messages as well.
 */
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace
{
// Steps the world without the report, so that several steps fall between reports.
void StepWorldOnly()
{
    // Advances 0.02 seconds with 8 velocity and 3 position iterations. Contact callbacks run
    // during this call, but no messages go out until ReportCollisions.
    GetPhysics2DWorld()->world->Step(0.02f, 8, 3);
}

class Contact2DTest : public Physics2DTest
{
protected:
    // Without gravity, boxes stay where a test puts them unless it gives them a velocity or a
    // contact pushes them apart.
    void SetUp() override
    {
        Physics2DTest::SetUp();
        Settings().SetGravity(Vector2f{0, 0});
        Settings().AwakeAfterLoad(0);
    }
    GameObject& MakeMover(const char* name, const Vector3f& position, const Vector2f& size = Vector2f{1, 1})
    {
        // The position is set before the body and box are added, so both start out in the right
        // place.
        GameObject& object = MakeObject(name);
        T(object).SetPosition(position);
        AddBody(object);
        AddBox(object, size);
        AddLog(object);
        return object;
    }
    GameObject& MakeStill(const char* name, const Vector3f& position, bool trigger = false)
    {
        GameObject& object = MakeBox(name, position, Vector2f{1, 1}, trigger);
        AddLog(object);
        return object;
    }
    // Keeps the order in which messages arrived, so comparing with a list also checks that enter
    // comes before exit.
    static std::vector<std::string> Messages(const std::string& receiver)
    {
        std::vector<std::string> messages;
        for (const ContactLog2D::Event& event : ContactLog2D::Log())
            if (event.receiver == receiver)
                messages.push_back(event.message + ":" + event.other);
        return messages;
    }
};
} // namespace

TEST_F(Contact2DTest, ATriggerTouchThatBeginsAndEndsBetweenReportsSendsEnterThenExitToBothSides)
{
    GameObject& gate = MakeStill("Gate", Vector3f{0, 0, 0}, true);
    GameObject& mover = MakeMover("Mover", Vector3f{0.5f, 0, 0});
    // The first step begins the touch and the second, after the move, ends it. The single report
    // that follows must still send both messages in order, although nothing touches any more.
    StepWorldOnly();
    T(mover).SetPosition(Vector3f{10, 0, 0});
    StepWorldOnly();
    Listener().ReportCollisions();
    const std::vector<std::string> expected{"OnTriggerEnter2D:Gate", "OnTriggerExit2D:Gate"};
    EXPECT_EQ(expected, Messages("Mover"));
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter2D:Mover", "OnTriggerExit2D:Mover"}), Messages("Gate"));
    // The entry leaves the map once its exit has been reported.
    EXPECT_EQ(0u, Listener().GetContactMap().size());

    ContactLog2D::Log().clear();
    T(mover).SetPosition(Vector3f{0.5f, 0, 0});
    Step();
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter2D:Gate"}), Messages("Mover")) << "a step later";
    T(mover).SetPosition(Vector3f{10, 0, 0});
    Step();
    // The log was not cleared after the previous step, so the earlier enter is expected here too.
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter2D:Gate", "OnTriggerExit2D:Gate"}), Messages("Mover"));
    (void)gate;
}

TEST_F(Contact2DTest, APairWithoutBodyOwnersReportsItsEnterOnceAndNoStay)
{
    GameObject& wall = MakeStill("Wall", Vector3f{0, 0, 0});
    // Far away, so the collider's own fixture can't reach the wall; only the extra fixture below
    // does.
    GameObject& loose = MakeStill("Loose", Vector3f{50, 50, 0});
    // A dynamic body without owner carrying a fixture of the loose collider.
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    // The body starts at the origin, on top of the wall, and its user data stays empty, so it has
    // no owner to look up.
    b2Body* body = GetPhysics2DWorld()->world->CreateBody(&definition);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    // The user data names the loose collider, so Box2D's contact between this fixture and the wall
    // is reported as Wall against Loose.
    fixture.userData.pointer =
        reinterpret_cast<uintptr_t>(loose.QueryComponentExactClassID(ClassID::BoxCollider2D));
    body->CreateFixture(&fixture);
    Step(5);
    EXPECT_EQ(1, ContactLog2D::Count("OnCollisionEnter2D", "Wall"));
    EXPECT_EQ(1, ContactLog2D::Count("OnCollisionEnter2D", "Loose"));
    EXPECT_EQ(0, ContactLog2D::Count("OnCollisionStay2D", "Wall"));
    // Destroyed by hand, since no component owns it and its fixture still points at the loose
    // collider.
    GetPhysics2DWorld()->world->DestroyBody(body);
    (void)wall;
}

TEST_F(Contact2DTest, TwoFixturesOfOneColliderMakeOneEntryThatExitsWhenBothContactsEnd)
{
    GameObject& shape = MakeObject("Shape");
    const PolygonCollider2D& polygon = AddPolygon(shape, {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}});
    ASSERT_GE(polygon.GetFixtures().size(), 2u);
    AddLog(shape);
    // Spans 0.7 to 1.3 on both axes, across the inner corner of the L, and so touches more than
    // one of its pieces.
    GameObject& mover = MakeMover("Mover", Vector3f{1, 1, 0}, Vector2f{0.6f, 0.6f});
    Step();
    ASSERT_EQ(1u, Listener().GetContactMap().size());
    const auto key = ContactMap2D::MakeKey(
        const_cast<PolygonCollider2D*>(&polygon),
        static_cast<Collider2D*>(mover.QueryComponentExactClassID(ClassID::BoxCollider2D)));
    ASSERT_NE(nullptr, Listener().GetContactMap().Find(key));
    // The entry counts touching fixture pairs, and the messages follow that count: enter on the
    // first touch, exit only when it falls back to zero.
    EXPECT_GE(Listener().GetContactMap().Find(key)->touchingCount, 2);
    EXPECT_EQ(1, ContactLog2D::Count("OnCollisionEnter2D", "Mover"));

    // Now x runs from 1.5 to 2.1 and y from 0.2 to 0.8, over the lower arm only. Some contacts
    // end, but the pair still touches.
    T(mover).SetPosition(Vector3f{1.8f, 0.5f, 0});
    Step();
    ASSERT_NE(nullptr, Listener().GetContactMap().Find(key));
    EXPECT_EQ(0, ContactLog2D::Count("OnCollisionExit2D", "Mover")) << "one fixture still touches";
    T(mover).SetPosition(Vector3f{10, 10, 0});
    Step();
    EXPECT_EQ(1, ContactLog2D::Count("OnCollisionExit2D", "Mover"));
    EXPECT_EQ(1, ContactLog2D::Count("OnCollisionExit2D", "Shape"));
}

TEST_F(Contact2DTest, DisablingOrDeactivatingATouchingColliderSendsNoExit)
{
    for (bool deactivate : {false, true})
    {
        GameObject& wall = MakeStill(deactivate ? "WallD" : "Wall", Vector3f{0, 0, 0});
        GameObject& mover = MakeMover("Mover", Vector3f{0.5f, 0, 0});
        Step();
        ASSERT_EQ(1, ContactLog2D::Count("OnCollisionEnter2D", wall.GetName()));
        auto& box = *static_cast<Collider2D*>(wall.QueryComponentExactClassID(ClassID::BoxCollider2D));
        if (deactivate)
            wall.SetActive(false);
        else
            box.SetEnabled(false);
        // Two steps, so an exit sent one report late would show up as well. The pair's entry is
        // gone from the map all the same.
        Step(2);
        EXPECT_EQ(0, ContactLog2D::Count("OnCollisionExit2D", "Mover")) << deactivate;
        EXPECT_EQ(0, ContactLog2D::Count("OnCollisionExit2D", wall.GetName())) << deactivate;
        EXPECT_EQ(0u, Listener().GetContactMap().size());
        // The next round needs a new mover and an empty log. The first wall stays in the scene,
        // but it is disabled and can't touch anything.
        DestroyObject(mover);
        ContactLog2D::Log().clear();
    }
}

TEST_F(Contact2DTest, EachSideSeesTheNormalFromTheOtherAndItsOwnVelocityLessTheOther)
{
    GameObject& ground = MakeStill("Ground", Vector3f{0, 0, 0});
    // The ball's lower edge is at 0.7 and the ground's top at 0.5; at speed 5 the gap of 0.2
    // closes in 0.04 seconds.
    GameObject& ball = MakeMover("Ball", Vector3f{0, 1.2f, 0});
    auto& body = *static_cast<PhysicsBody2D*>(ball.QueryComponentExactClassID(ClassID::PhysicsBody2D));
    body.SetVelocity(Vector2f{0, -5});
    Step(3);
    const ContactLog2D::Event* groundSide = nullptr;
    const ContactLog2D::Event* ballSide = nullptr;
    for (const ContactLog2D::Event& event : ContactLog2D::Log())
    {
        if (event.message != "OnCollisionEnter2D")
            continue;
        (event.receiver == "Ground" ? groundSide : ballSide) = &event;
    }
    ASSERT_NE(nullptr, groundSide);
    ASSERT_NE(nullptr, ballSide);
    EXPECT_NEAR(-1.0f, groundSide->normal.y, 1e-4f) << "from the ball down to the ground";
    EXPECT_NEAR(1.0f, ballSide->normal.y, 1e-4f);
    // Ground at rest less ball moving down is 0 - (-5), so positive; the ball sees the opposite
    // sign.
    EXPECT_GT(groundSide->relativeVelocity.y, 0.0f);
    EXPECT_LT(ballSide->relativeVelocity.y, 0.0f);
    (void)ground;
}

TEST_F(Contact2DTest, APendingRecordGoneBeforeItsTurnIsDropped)
{
    GameObject& wall = MakeStill("Wall", Vector3f{0, 0, 0});
    GameObject& other = MakeStill("Other", Vector3f{0, 3, 0});
    // At 2.2 high the mover spans y from 0.4 to 2.6, overlapping Wall's top at 0.5 and Other's
    // bottom at 2.5 by 0.1 each, so both pairs wait in the same report.
    MakeMover("Mover", Vector3f{0, 1.5f, 0}, Vector2f{1, 2.2f});
    // The first callback disables the collider of the other pair.
    ContactLog2D::OnMessage() = [&](const ContactLog2D::Event& event) {
        if (event.message == "OnCollisionEnter2D")
        {
            // The order of the two pairs is not assumed: whichever is reported first, the still
            // box of the other pair is switched off.
            GameObject& target = event.receiver == "Wall" || event.other == "Wall" ? other : wall;
            static_cast<Collider2D*>(target.QueryComponentExactClassID(ClassID::BoxCollider2D))->SetEnabled(false);
            ContactLog2D::OnMessage() = nullptr;
        }
    };
    Step();
    EXPECT_EQ(1, ContactLog2D::Count("OnCollisionEnter2D", "Mover")) << "one pair only";
    EXPECT_EQ(0, ContactLog2D::Count("OnCollisionStay2D", "Mover"));
}

TEST_F(Contact2DTest, APairLandsInTheBucketOfTheInstanceIDHash)
{
    GameObject& wall = MakeStill("Wall", Vector3f{0, 0, 0});
    GameObject& mover = MakeMover("Mover", Vector3f{0.5f, 0, 0});
    Step();
    auto* a = static_cast<Collider2D*>(wall.QueryComponentExactClassID(ClassID::BoxCollider2D));
    auto* b = static_cast<Collider2D*>(mover.QueryComponentExactClassID(ClassID::BoxCollider2D));
    const ContactMap2D::Key key = ContactMap2D::MakeKey(a, b);
    // MakeKey puts the collider with the lower instance ID first, compared as signed numbers, so a
    // pair has the same key whichever way round it is given.
    const uint32_t first = uint32_t(key.first->GetInstanceID()), second = uint32_t(key.second->GetInstanceID());
    EXPECT_LT(int32_t(first), int32_t(second));
    // The mix is written out here, so a change to the map's hash shows up as a different bucket.
    // The arithmetic is unsigned and wraps, and it treats the two IDs differently, so their order
    // matters.
    uint32_t h = first + (first << 12) + 0x7ed55d16u;
    h = (h ^ second) ^ (h >> 19) ^ 0xc761c23cu;
    h = h + (h << 5);
    const uint32_t hash = (h + 0xe9f8cc1du) ^ ((h << 9) + 0xaccf6200u);
    // Checked first, because the expected bucket is the hash modulo this count.
    ASSERT_EQ(32u, Listener().GetContactMap().bucket_count());
    EXPECT_EQ(int64_t(hash % 32u), Listener().GetContactMap().BucketOf(key));
}

namespace
{
class Effector2DTest : public Contact2DTest
{
protected:
    // A still box used by a test effector of its own game object.
    TestEffector2D& MakeZone(const char* name, const Vector3f& position)
    {
        GameObject& object = MakeObject(name);
        T(object).SetPosition(position);
        auto& effector = AddComponent<TestEffector2D>(object);
        BoxCollider2D& box = AddBox(object);
        // Marks the box as used by the effector before it is awoken.
        box.SetUsedByEffector(true);
        box.AwakeAfterLoad(0);
        AddLog(object);
        return effector;
    }
};
} // namespace

TEST_F(Effector2DTest, TheHooksCallTheEffectorAndItsListHoldsTheAcceptedContactsUntilTheyEnd)
{
    TestEffector2D& zone = MakeZone("Zone", Vector3f{0, 0, 0});
    zone.rejected = "Refused";
    // Each mover overlaps the zone by 0.1, one on either side: this one spans x from 0.4 to 1.4
    // against the zone's edge at 0.5.
    GameObject& kept = MakeMover("Kept", Vector3f{0.9f, 0, 0});
    MakeMover("Refused", Vector3f{-0.9f, 0, 0});
    StepWorldOnly();
    const std::vector<std::string>& calls = zone.calls;
    for (const char* call : {"begin Zone Kept", "begin Zone Refused", "presolve Zone Kept", "presolve Zone Refused"})
        EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), call)) << call;
    // The refused contact got both hook calls too, but only the accepted one enters the list.
    ASSERT_EQ(1u, zone.GetContacts().size());
    EXPECT_EQ(std::string("Kept"), zone.GetContacts()[0].otherCollider->GetGameObject().GetName());
    EXPECT_EQ(std::string("Zone"), zone.GetContacts()[0].ownCollider->GetGameObject().GetName());

    // A disabled effector keeps its list but is not called.
    zone.calls.clear();
    zone.SetEnabled(false);
    StepWorldOnly();
    EXPECT_TRUE(zone.calls.empty());
    // Ending the contact clears the entry even though the effector is disabled; only the hook
    // calls stop.
    T(kept).SetPosition(Vector3f{10, 0, 0});
    StepWorldOnly();
    EXPECT_TRUE(zone.GetContacts().empty());
}

TEST_F(Effector2DTest, AnEffectorsColliderMaskAndIgnoreTestDecideInsteadOfTheLayerMatrix)
{
    TestEffector2D& zone = MakeZone("Zone", Vector3f{0, 0, 0});
    zone.SetUseColliderMask(true);
    // All layers except 8, so Masked is refused by the mask and Ignored by its name.
    zone.SetColliderMask(~(1u << 8));
    zone.ignored = "Ignored";
    // The layer matrix alone would now keep layer 0 apart from itself, so Default's enter shows
    // that the mask has taken its place.
    Settings().SetIgnoreLayerCollision(0, 0, true);
    MakeMover("Default", Vector3f{0.9f, 0, 0});
    GameObject& masked = MakeMover("Masked", Vector3f{-0.9f, 0, 0});
    masked.SetLayer(8);
    MakeMover("Ignored", Vector3f{0, 0.9f, 0});
    StepWorldOnly();
    Listener().ReportCollisions();
    // Neighbouring movers overlap each other at their corners too, so only the zone's messages are
    // compared.
    EXPECT_EQ((std::vector<std::string>{"OnCollisionEnter2D:Default"}), Messages("Zone"));

    // Without the mask the layer matrix decides again: layer 0 ignores itself.
    ContactLog2D::Log().clear();
    zone.SetUseColliderMask(false);
    MakeMover("Late", Vector3f{0, -0.9f, 0});
    StepWorldOnly();
    Listener().ReportCollisions();
    // Messages from the earlier movers may still arrive here; only Late must be missing.
    for (const std::string& message : Messages("Zone"))
        EXPECT_EQ(std::string::npos, message.find("Late")) << message;
}
