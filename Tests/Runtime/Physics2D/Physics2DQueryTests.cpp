/*
 * Checks the native 2D queries (rays, depth rays and circle casts) and the rules that decide which
 * colliders meet at all. The scenes are a few boxes at round positions, so each expected distance
 * follows from a centre and a half size. Hits are written to the caller's buffer in order of
 * distance, with the count returned, and the tests read the first and last entries from that.
 * Settings such as start-in-colliders and hit-triggers are shared state, changed between calls to
 * show their effect on the same scene.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Tests/Runtime/Physics2D/Physics2DTestSupport.h"

#include <limits>

namespace
{
// Passed as -kInfinity and kInfinity, it leaves the depth range of a query open.
const float kInfinity = std::numeric_limits<float>::infinity();

// Finds a collider of whatever derived class and gives null when the object has none. The result
// is const to match the hits, so a test that changes the collider has to cast that away.
const Collider2D* ColliderOf(GameObject& object)
{
    return static_cast<const Collider2D*>(object.QueryComponentDerivedFrom(ClassID::Collider2D));
}
} // namespace

TEST_F(Physics2DTest, ARayFromInsideAColliderReportsItFirstOnlyWithStartInColliders)
{
    GameObject& inside = MakeBox("Inside", Vector3f{0, 0, 0});
    GameObject& ahead = MakeBox("Ahead", Vector3f{5, 0, 0});
    RaycastHit2D hits[4];
    for (bool startIn : {true, false})
    {
        Settings().SetQueriesStartInColliders(startIn);
        const int32_t count = Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{1, 0}, ~0u, nullptr, false, hits, 4,
                                                        20.0f, -kInfinity, kInfinity);
        ASSERT_EQ(startIn ? 2 : 1, count) << startIn;
        const RaycastHit2D& first = hits[0];
        // A ray starting inside a box has no entry point, so the hit is made up from the ray
        // itself: fraction 0, the origin as point, and the reversed direction (-1, 0) as normal.
        if (startIn)
        {
            EXPECT_EQ(ColliderOf(inside), first.collider);
            EXPECT_EQ(0.0f, first.fraction);
            EXPECT_EQ(0.0f, first.distance);
            EXPECT_EQ((Vector2f{0, 0}), first.point);
            EXPECT_EQ((Vector2f{-1, 0}), first.normal);
        }
        // The box ahead is the last hit in both cases, at index 1 behind the enclosing box or at
        // index 0 alone.
        EXPECT_EQ(ColliderOf(ahead), hits[count - 1].collider);
        // The near face lies at 5 - 0.5 = 4.5, and the fraction is that distance over the ray
        // length of 20, or 0.225.
        EXPECT_NEAR(4.5f / 20.0f, hits[count - 1].fraction, 1e-3f);
        EXPECT_NEAR(4.5f, hits[count - 1].distance, 1e-2f);
    }
}

TEST_F(Physics2DTest, AnInfiniteRayScalesItsFractionsToDistancesAndAHugeOneDoesNot)
{
    MakeBox("Ahead", Vector3f{5, 0, 0});
    RaycastHit2D hit;
    // The direction (2, 0) is not of unit length, yet the fraction equals the plain distance of
    // 4.5, so the direction's length does not enter the result.
    ASSERT_EQ(1, Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{2, 0}, ~0u, nullptr, false, &hit, 1, kInfinity,
                                           -kInfinity, kInfinity));
    EXPECT_NEAR(4.5f, hit.fraction, 1e-2f);
    ASSERT_EQ(1, Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{2, 0}, ~0u, nullptr, false, &hit, 1,
                                           3.4028235e38f, -kInfinity, kInfinity));
    // A finite but huge length is cut to 100000 and the fraction stays relative to it: 4.5 /
    // 100000 = 0.000045. Only true infinity turns fractions into distances.
    EXPECT_NEAR(4.5f / 100000.0f, hit.fraction, 1e-6f);
}

TEST_F(Physics2DTest, DepthLimitsGivenReversedActAsTheirRange)
{
    GameObject& near = MakeBox("Near", Vector3f{3, 0, 0});
    GameObject& far = MakeBox("Far", Vector3f{6, 0, 9});
    RaycastHit2D hits[2];
    const int32_t count =
        Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{1, 0}, ~0u, nullptr, false, hits, 2, 20.0f, 5.0f, 1.0f);
    EXPECT_EQ(0, count) << "z 0 and 9 both lie outside [1, 5]";
    // Both boxes now lie exactly on a limit, z 5 and z 1, and both count: the range includes its
    // ends.
    T(near).SetPosition(Vector3f{3, 0, 5});
    T(far).SetPosition(Vector3f{6, 0, 1});
    EXPECT_EQ(2, Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{1, 0}, ~0u, nullptr, false, hits, 2, 20.0f, 5.0f,
                                           1.0f));
}

TEST_F(Physics2DTest, TriggersAndLayersOutsideTheMaskAreInvisibleToQueries)
{
    GameObject& trigger = MakeBox("Trigger", Vector3f{2, 0, 0}, Vector2f{1, 1}, true);
    GameObject& hidden = MakeBox("Hidden", Vector3f{4, 0, 0});
    hidden.SetLayer(3);
    RaycastHit2D hits[3];
    // Triggers are hit by default and the mask ~0u lets every layer through, so both boxes are
    // found.
    EXPECT_EQ(2, Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{1, 0}, ~0u, nullptr, false, hits, 3, 10.0f,
                                           -kInfinity, kInfinity));
    Settings().SetQueriesHitTriggers(false);
    ASSERT_EQ(1, Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{1, 0}, ~0u, nullptr, false, hits, 3, 10.0f,
                                           -kInfinity, kInfinity));
    EXPECT_EQ(ColliderOf(hidden), hits[0].collider);
    // The mask without bit 3 drops the box on layer 3, and the trigger is still switched off, so
    // nothing remains.
    EXPECT_EQ(0, Physics2DQueries::Raycast(Vector2f{0, 0}, Vector2f{1, 0}, ~(1u << 3), nullptr, false, hits, 3, 10.0f,
                                           -kInfinity, kInfinity));
    (void)trigger;
}

TEST_F(Physics2DTest, RayIntersectionsFollowTheRaysDepthOrder)
{
    // The boxes are made from back to front, so the order expected below can come only from
    // sorting along the ray, not from the order of creation.
    GameObject& back = MakeBox("Back", Vector3f{0, 0, 8}, Vector2f{2, 2});
    GameObject& middle = MakeBox("Middle", Vector3f{0, 0, 4}, Vector2f{2, 2});
    GameObject& front = MakeBox("Front", Vector3f{0, 0, 1}, Vector2f{2, 2});
    // This box spans x 4.5 to 5.5, so its depth lies on the ray's path but its outline does not.
    MakeBox("Aside", Vector3f{5, 0, 2});
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    ASSERT_EQ(3, Physics2DQueries::GetRayIntersectionAll(Vector3f{0.2f, 0.1f, -10}, Vector3f{0, 0, 1}, ~0u, nullptr,
                                                         hits, kInfinity));
    EXPECT_EQ(ColliderOf(front), hits[0].collider);
    EXPECT_EQ(ColliderOf(middle), hits[1].collider);
    EXPECT_EQ(ColliderOf(back), hits[2].collider);
    // From z -10 to the plane at z 1 is 11 units.
    EXPECT_EQ(11.0f, hits[0].distance) << "the distance along the ray when it is unbounded";
    EXPECT_EQ((Vector2f{0.2f, 0.1f}), hits[0].point);

    ASSERT_EQ(3, Physics2DQueries::GetRayIntersectionAll(Vector3f{0, 0, 20}, Vector3f{0, 0, -1}, ~0u, nullptr, hits,
                                                         40.0f));
    EXPECT_EQ(ColliderOf(back), hits[0].collider);
    // Coming down from z 20, the plane at z 8 is met after 12 of 40 units, a fraction of 0.3. With
    // a finite length the fraction is relative again.
    EXPECT_EQ(12.0f / 40.0f, hits[0].fraction);
    EXPECT_EQ(0, Physics2DQueries::GetRayIntersectionAll(Vector3f{0, 0, 20}, Vector3f{1, 0, 0}, ~0u, nullptr, hits,
                                                         40.0f))
        << "a ray that keeps its z meets nothing";

    RaycastHit2D first;
    // The manager's test reports a single hit, the nearest one, and the owner is looked up from
    // that hit's collider.
    ASSERT_TRUE(Manager().RaycastTest(Vector3f{0, 0, -10}, Vector3f{0, 0, 1}, ~0u, first, 100.0f));
    EXPECT_EQ(&front, Manager().GetColliderOwner(first));
}

TEST_F(Physics2DTest, CircleCastsFindTheFirstTouchAndSkipAStartOverlapUnlessAsked)
{
    GameObject& wall = MakeBox("Wall", Vector3f{5, 0, 0});
    GameObject& start = MakeBox("Start", Vector3f{0, 0, 0});
    RaycastHit2D hits[2];
    // The wall stands in the way, so the 0 comes from the radius: one of 0.0001 is too small to be
    // cast.
    EXPECT_EQ(0, Physics2DQueries::CircleCast(Vector2f{0, 0}, Vector2f{1, 0}, ~0u, nullptr, 0, hits, 2, 0.0001f,
                                              10.0f, -kInfinity, kInfinity));
    for (bool startIn : {false, true})
    {
        Settings().SetQueriesStartInColliders(startIn);
        const int32_t count = Physics2DQueries::CircleCast(Vector2f{0, 0}, Vector2f{1, 0}, ~0u, nullptr, 0, hits, 2,
                                                           0.5f, 10.0f, -kInfinity, kInfinity);
        ASSERT_EQ(startIn ? 2 : 1, count);
        const RaycastHit2D& hit = hits[count - 1];
        EXPECT_EQ(ColliderOf(wall), hit.collider);
        // The circle stops when its edge reaches the wall's face at 4.5, which puts its centre at
        // 4.5 - 0.5 = 4. The centroid is that centre and the point is the touch itself.
        EXPECT_NEAR(4.0f, hit.centroid.x, 0.05f);
        EXPECT_NEAR(4.5f, hit.point.x, 0.05f);
        EXPECT_NEAR(-1.0f, hit.normal.x, 1e-3f) << "away from the wall";
        if (startIn)
        {
            // The overlap at the start is reported ahead of the wall, which is why the wall is
            // read at count - 1.
            EXPECT_EQ(ColliderOf(start), hits[0].collider);
        }
    }
}

TEST_F(Physics2DTest, StaticPairsCollideOnlyThroughATrigger)
{
    Settings().SetGravity(Vector2f{0, 0});
    GameObject& a = MakeBox("A", Vector3f{0, 0, 0});
    AddLog(a);
    GameObject& b = MakeBox("B", Vector3f{0.5f, 0, 0});
    AddLog(b);
    Step();
    // The two boxes overlap by half a unit, but neither has a body, so no contact message is sent.
    EXPECT_TRUE(ContactLog2D::Log().empty());
    GameObject& mover = MakeObject("Mover");
    T(mover).SetPosition(Vector3f{0.4f, 0, 0});
    AddBody(mover);
    AddBox(mover);
    AddLog(mover);
    // The mover overlaps both boxes, and each pair is shut off in its own way: the one with a by
    // an ignored collider pair, the one with b by an ignored pair of layers, 0 and 5.
    Manager().IgnoreCollision(*const_cast<Collider2D*>(ColliderOf(a)), *const_cast<Collider2D*>(ColliderOf(mover)),
                              true);
    Settings().SetIgnoreLayerCollision(0, 5, true);
    b.SetLayer(5);
    static_cast<Collider2D*>(b.QueryComponentExactClassID(ClassID::BoxCollider2D))->LayersChanged();
    Step();
    EXPECT_EQ(0, ContactLog2D::Count("OnCollisionEnter2D", "Mover")) << "an ignored pair and an ignored layer";
    Manager().IgnoreCollision(*const_cast<Collider2D*>(ColliderOf(a)), *const_cast<Collider2D*>(ColliderOf(mover)),
                              false);
    // Box2D looks for new pairs only among fixtures that moved or were touched, so boxes at rest
    // need this nudge once their pair is no longer ignored.
    static_cast<Collider2D*>(a.QueryComponentExactClassID(ClassID::BoxCollider2D))->LayersChanged();
    Step(2); // Box2D finds the new pair at the end of one step and touches it in the next
    // Only the pair with a was released; b stays on the ignored layer, so the count is 1 and not
    // 2.
    EXPECT_EQ(1, ContactLog2D::Count("OnCollisionEnter2D", "Mover"));
}
