/*
 * Calls the managed physics classes straight from C++ and checks what a script would see of
 * raycasts and collisions. Each test starts the scripting runtime before it touches a managed
 * object. Collisions go from a hand-filled ContactReport through CreateScriptCollision to a
 * managed object, whose fields, getters and enumerator are then read.
 */
#include "Managed/Engine/Physics/Physics.h"
#include "Runtime/Physics/PhysicsBindings.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <vector>

TEST_F(PhysicsTest, ADirectionOfLengthOneHundredThousandthIsTooShortAndLeavesNoCollider)
{
    StartScriptingRuntimeForTests();
    // The wall stands right in the ray's path and within its 100 units, so a miss can come only
    // from the direction being too short.
    MakeBox("Wall", Vector3f{0, 0, 5});
    RovedEngine::RaycastHit hit{};
    // Any non-null address will do, as it is never followed: it proves that the failed raycast
    // clears the field.
    hit.m_Collider = reinterpret_cast<RovedEngine::Collider*>(&hit);
    EXPECT_FALSE(RovedEngine::Physics::Raycast(RovedEngine::Vector3{0, 0, 0},
                                                        RovedEngine::Vector3{0, 0, 1e-5f}, hit, 100.0f, -1,
                                                        RovedEngine::QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(nullptr, hit.m_Collider);
    // A zero direction gives an empty array and not null, since the length is read from the
    // result.
    EXPECT_EQ(0, RovedEngine::Physics::RaycastAll(RovedEngine::Vector3{0, 0, 0}, RovedEngine::Vector3{0, 0, 0},
                                                  100.0f, -1, RovedEngine::QueryTriggerInteraction::UseGlobal)
                     ->Length());
}

TEST_F(PhysicsTest, TheManagedCollisionTellsOfTheOtherSide)
{
    StartScriptingRuntimeForTests();
    ContactReport report;
    report.relativeVelocity = Vector3f{0, -2, 0};
    report.totalImpulse = Vector3f{0, 3, 0};
    report.points.push_back(ContactReportPoint{nullptr, nullptr, Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, -0.01f});
    struct Case
    {
        uint8_t side;
        float velocityY, normalY;
    };
    // The report holds one velocity of -2 and one normal of 1. Side 0 gets the velocity turned
    // round and the normal as it is, side 1 the reverse, while the impulse stays 3 for both.
    for (const Case& c : {Case{0, 2.0f, 1.0f}, Case{1, -2.0f, -1.0f}})
    {
        report.side = c.side;
        auto* collision = reinterpret_cast<RovedEngine::Collision*>(CreateScriptCollision(report));
        ASSERT_NE(nullptr, collision);
        EXPECT_EQ(c.velocityY, collision->m_RelativeVelocity.y) << int(c.side);
        EXPECT_EQ(3.0f, collision->m_Impulse.y);
        ASSERT_EQ(1, collision->m_Contacts->Length());
        EXPECT_EQ(c.normalY, (*collision->m_Contacts)[0].m_Normal.y) << int(c.side);
        EXPECT_EQ(1.0f, (*collision->m_Contacts)[0].m_Point.x);
        EXPECT_EQ(-0.01f, (*collision->m_Contacts)[0].m_Separation);
    }
}

TEST_F(PhysicsTest, TheManagedCollisionsOlderGettersAndItsEnumeration)
{
    StartScriptingRuntimeForTests();
    ContactReport report;
    report.relativeVelocity = Vector3f{0, -2, 0};
    report.points.push_back(ContactReportPoint{nullptr, nullptr, Vector3f{1, 0, 0}, Vector3f{0, 1, 0}, -0.01f});
    report.points.push_back(ContactReportPoint{nullptr, nullptr, Vector3f{2, 0, 0}, Vector3f{0, 1, 0}, -0.02f});
    auto* collision = reinterpret_cast<RovedEngine::Collision*>(CreateScriptCollision(report));
    ASSERT_NE(nullptr, collision);
    EXPECT_EQ(collision->get_relativeVelocity().y, collision->get_legacyVelocity().y);
    const RovedEngine::Vector3 zero = collision->get_legacyZeroForce();
    EXPECT_EQ(0.0f, zero.x + zero.y + zero.z);

    std::vector<float> pointsX;
    System::Collections::IEnumerator* contacts = collision->GetEnumerator();
    while (contacts->MoveNext())
        pointsX.push_back(ri2var::Unbox<RovedEngine::ContactPoint>(contacts->get_Current()).m_Point.x);
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), pointsX);
    // Past the end MoveNext keeps returning false, and reading the current item throws.
    EXPECT_FALSE(contacts->MoveNext());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this exception's name.
    EXPECT_EQ(0u, ManagedExceptionOf([&] { contacts->get_Current(); }).rfind("System.InvalidOperationException", 0));

    // Without a living body or a collider there is nothing to name.
    collision->m_Rigidbody = nullptr;
    collision->m_Collider = nullptr;
    EXPECT_EQ(0u, ManagedExceptionOf([&] { collision->get_legacyBody(); }).rfind("System.NullReferenceException", 0));
}
