/*
 * Answers ray, circle and point queries against the Box2D world and decides which fixture pairs
 * may collide. A query turns its arguments into one QueryFilter, lets Box2D's broad phase call
 * back once per fixture found, and gathers the accepted ones in temporary arrays that are sorted
 * and then copied to the caller. Raycast and GetRayIntersectionAll both go through RunRaycast,
 * which first asks RunOverlapPoint for the colliders around the start. CircleCast instead gathers
 * candidates by box, sweeps each for its hit time, and builds a contact manifold at that time for
 * the point and normal. Nothing is kept between queries; the filter reads the settings object
 * afresh each time and counts triggers when there is none.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DGlue.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsBody2D.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Stands in for an infinite distance, since Box2D needs a finite end point. CopyHits multiplies
// fractions by the same value, so the two uses must stay equal.
constexpr float kUnboundedLength = 100000.0f;
// Compared with a squared length, so segments shorter than about 1.2e-7 count as having no
// direction.
constexpr float kShortestSegmentSquared = 1.4210855e-14f;
constexpr float kLargestFloat = 3.4028235e38f;
constexpr float kSmallestRadius = 0.0001f;
constexpr float kTouchingTime = 1.1920929e-6f;
constexpr float kSeparationTolerance = 0.000025f;
constexpr float kShortestZ = 0.000001f;

// ---- Filters ----

struct QueryFilter
{
    uint32_t layerMask = ~0u;
    float minDepth = -kLargestFloat;
    float maxDepth = kLargestFloat;
    const Collider2D* ignore = nullptr;
    bool hitTriggers = true;
    // The range spans every depth, so no transform needs to be read for it.
    bool anyDepth = true;
};

// Builds the filter from the caller's depths in either order: 5 and 2 become the range 2 to 5.
// Infinite bounds become the largest float, so that the equality test below recognises a range
// that is open at both ends and sets anyDepth.
QueryFilter MakeFilter(uint32_t layerMask, const Collider2D* ignore, float minDepth, float maxDepth)
{
    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.ignore = ignore;
    filter.minDepth = minDepth == -std::numeric_limits<float>::infinity() ? -kLargestFloat : minDepth;
    filter.maxDepth = maxDepth == std::numeric_limits<float>::infinity() ? kLargestFloat : maxDepth;
    if (!(filter.minDepth < filter.maxDepth))
        std::swap(filter.minDepth, filter.maxDepth);
    filter.anyDepth = filter.minDepth == -kLargestFloat && filter.maxDepth == kLargestFloat;
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    filter.hitTriggers = settings == nullptr || settings->GetQueriesHitTriggers();
    return filter;
}


// The fixture's collider when it has a game object on a layer of the mask and a
// transform z inside the depth range (reading the transform, which dominates a
// query's cost, only when the range is bounded).
Collider2D* AcceptedCollider(const b2Fixture* fixture, const QueryFilter& filter)
{
    Collider2D* collider = ColliderOfFixture(fixture);
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    // A layer selects one bit of the mask, so layer 5 needs bit value 32; the remainder keeps the
    // shift inside the 32-bit word.
    if ((filter.layerMask & (1u << (collider->GetGameObject().GetLayer() % 32))) == 0)
        return nullptr;
    if (filter.anyDepth)
        return collider;
    const float z = collider->GetTransformZ();
    return z >= filter.minDepth && z <= filter.maxDepth ? collider : nullptr;
}

// A caller can switch this on but not off: passing false leaves the decision to the settings, and
// without settings the answer is true.
bool StartsInColliders(bool requested)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    return requested || settings == nullptr || settings->GetQueriesStartInColliders();
}

// A zero vector stays zero instead of dividing by zero, so a cast without direction ends where it
// starts.
Vector2f Normalized(const Vector2f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v * (1.0f / length) : Vector2f{0.0f, 0.0f};
}

b2Vec2 ToBox(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

Vector2f FromBox(const b2Vec2& v)
{
    return Vector2f{v.x, v.y};
}


RaycastHit2D* FindRecord(dynamic_array<RaycastHit2D>& records, const Collider2D* collider)
{
    for (RaycastHit2D& record : records)
        if (record.collider == collider)
            return &record;
    return nullptr;
}

// Copies the first records, so the caller must have put them in the wanted order. For an unbounded
// cast the fraction becomes a length along the ray: 0.0005 of the 100000-unit segment is returned
// as 50.
int32_t CopyHits(const dynamic_array<RaycastHit2D>& records, RaycastHit2D* hits, int32_t maxCount, bool unbounded)
{
    const int32_t count = std::min(maxCount, int32_t(records.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        hits[i] = records[size_t(i)];
        if (unbounded)
            hits[i].fraction *= kUnboundedLength;
    }
    return count;
}

// Records with equal fractions end up in no particular order, because std::sort is not stable.
void SortByFraction(dynamic_array<RaycastHit2D>& records)
{
    std::sort(records.begin(), records.end(),
              [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
}

// ---- Query callbacks ----

class Raycast2DQuery final : public b2RayCastCallback
{
public:
    // Whether the ray starts inside something is read from the records at construction, so
    // RunRaycast must add the start colliders before it creates the query.
    Raycast2DQuery(const QueryFilter& filter, const Vector2f& start, dynamic_array<RaycastHit2D>& records)
        : m_Filter(filter), m_Start(start), m_Records(records), m_StartedInside(!records.empty())
    {
    }

    // Box2D clips or ends the ray according to the returned value. Both values used here, -1 (skip
    // this fixture) and 1 (go on unclipped), let the cast continue to its full length, so that
    // every collider along it is collected and not just the nearest.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        if (fixture->IsSensor() && !m_Filter.hitTriggers)
            return -1.0f;
        if (ColliderOfFixture(fixture) != nullptr && ColliderOfFixture(fixture) == m_Filter.ignore)
            return 1.0f;
        Collider2D* collider = AcceptedCollider(fixture, m_Filter);
        if (collider == nullptr)
            return -1.0f;
        const Vector2f hitPoint = FromBox(point);
        const float distance = fraction > 0.0f ? Magnitude(hitPoint - m_Start) : 0.0f;
        // A collider of one single-child fixture is reported once per ray, unless
        // it already is among the colliders the ray starts in.
        const bool reportedOnce = collider->GetFixtures().size() == 1 && fixture->GetShape()->GetChildCount() == 1;
        // The search through the records is skipped when this collider cannot have one yet.
        // Otherwise the smaller fraction wins: a collider recorded at 0.6 is overwritten by a
        // fixture hit at 0.4, while one the ray starts in stays at 0.
        RaycastHit2D* record = reportedOnce && !m_StartedInside ? nullptr : FindRecord(m_Records, collider);
        if (record == nullptr)
            record = &m_Records.emplace_back();
        else if (!(record->fraction > fraction))
            return 1.0f;
        *record = RaycastHit2D{hitPoint, hitPoint, FromBox(normal), distance, fraction, collider};
        return 1.0f;
    }

private:
    // Held by reference, as are the records, so both must outlive the query object; the callers
    // keep them as locals around the world call.
    const QueryFilter& m_Filter;
    Vector2f m_Start;
    dynamic_array<RaycastHit2D>& m_Records;
    bool m_StartedInside;
};

class OverlapPointQuery2D final : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const QueryFilter& filter, const Vector2f& point, dynamic_array<Collider2D*>& colliders)
        : m_Filter(filter), m_Point(point), m_Colliders(colliders)
    {
    }

    // Returning true keeps Box2D's box query running. A collider with several fixtures is added
    // once, and the search for it comes before the point test so that its remaining fixtures are
    // not tested again.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (fixture->IsSensor() && !m_Filter.hitTriggers)
            return true;
        if (ColliderOfFixture(fixture) == m_Filter.ignore)
            return true;
        Collider2D* collider = AcceptedCollider(fixture, m_Filter);
        if (collider == nullptr || std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            return true;
        // The box query compares only enlarged bounding boxes, so the exact shape decides here.
        // Box2D's edge and chain shapes contain no point and so are not found.
        if (fixture->TestPoint(ToBox(m_Point)))
            m_Colliders.push_back(collider);
        return true;
    }

private:
    const QueryFilter& m_Filter;
    Vector2f m_Point;
    dynamic_array<Collider2D*>& m_Colliders;
};

void RunOverlapPoint(const Vector2f& point, const QueryFilter& filter, dynamic_array<Collider2D*>& colliders)
{
    // Cleared before the world check, so the caller gets an empty list instead of stale colliders
    // when there is no world.
    colliders.clear();
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return;
    OverlapPointQuery2D query(filter, point, colliders);
    b2AABB box;
    // A box of zero size is enough, because it meets each stored box that covers the point.
    box.lowerBound = box.upperBound = ToBox(point);
    world->QueryAABB(&query, box);
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->GetTransformZ() < b->GetTransformZ(); });
}

// The ray cast's records from start to end, sorted by fraction.
void RunRaycast(const Vector2f& start, const Vector2f& end, const QueryFilter& filter, bool startInColliders,
                dynamic_array<RaycastHit2D>& records)
{
    const Vector2f segment = end - start;
    const float segmentSquared = Dot(segment, segment);
    // Box2D's ray cast reports no hit for a circle or polygon that the ray starts in, so those
    // colliders are added by hand at fraction 0, with a normal pointing back along the ray.
    if (startInColliders)
    {
        dynamic_array<Collider2D*> inside(kMemTempAlloc);
        RunOverlapPoint(start, filter, inside);
        const Vector2f normal =
            segmentSquared > kShortestSegmentSquared ? Normalized(start - end) : Vector2f{0.0f, 0.0f};
        for (Collider2D* collider : inside)
            records.push_back(RaycastHit2D{start, start, normal, 0.0f, 0.0f, collider});
    }
    b2World* world = GetBox2DWorld();
    // Box2D's tree asserts on a ray of zero length. Leaving here still returns the start
    // colliders, which GetRayIntersectionAll relies on for a ray straight along z.
    if (world == nullptr || !(segmentSquared > kShortestSegmentSquared))
        return;
    Raycast2DQuery query(filter, start, records);
    world->RayCast(&query, ToBox(start), ToBox(end));
    SortByFraction(records);
}

// ---- Circle cast ----

struct CastCandidate
{
    // A fixture waiting to be swept. The child stays -1 until SweepCandidate finds a hit, and
    // castTransform has no usable value before that, since Box2D's default constructor leaves it
    // unset.
    b2Fixture* fixture = nullptr;
    int32_t child = -1;
    float fraction = 0.0f;
    float distance = 0.0f;
    b2Transform castTransform;
};

// Gathers the fixtures whose boxes meet the swept box of a moving shape; the
// kind of cast decides the shape that sweeps.
class Cast2DQueryBase : public b2QueryCallback
{
public:
    Cast2DQueryBase(const QueryFilter& filter, const b2Body* ignoredBody, dynamic_array<CastCandidate>& candidates)
        : m_Filter(filter), m_IgnoredBody(ignoredBody), m_Candidates(candidates)
    {
    }

    // Box2D calls this once for each child box that meets the query, so a fixture with several
    // children can be gathered more than once; CircleCast merges the results per collider.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (fixture->IsSensor() && !m_Filter.hitTriggers)
            return true;
        if (ColliderOfFixture(fixture) == m_Filter.ignore || fixture->GetBody() == m_IgnoredBody)
            return true;
        if (AcceptedCollider(fixture, m_Filter) != nullptr)
            m_Candidates.push_back(CastCandidate{fixture});
        return true;
    }

    // The shape that sweeps, at the cast origin.
    virtual const b2Shape& GetCastShape() const = 0;

private:
    const QueryFilter& m_Filter;
    const b2Body* m_IgnoredBody;
    dynamic_array<CastCandidate>& m_Candidates;
};

class CircleCast2DQuery final : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(float radius, const QueryFilter& filter, const b2Body* ignoredBody,
                      dynamic_array<CastCandidate>& candidates)
        : Cast2DQueryBase(filter, ignoredBody, candidates)
    {
        m_Circle.m_radius = radius;
    }
    const b2Shape& GetCastShape() const override { return m_Circle; }
    const b2CircleShape& GetCircle() const { return m_Circle; }

private:
    b2CircleShape m_Circle;
};

// Picks the body whose fixtures are skipped: that of the collider's first fixture, else its
// attached body's Box2D body, else the world's ground body. In the last case everything attached
// to the ground body is left out of the cast.
const b2Body* IgnoredBodyOf(const Collider2D* ignore, uint32_t flags)
{
    if (ignore == nullptr || (flags & 1u) == 0)
        return nullptr;
    if (!ignore->GetFixtures().empty())
        return ignore->GetFixtures()[0]->GetBody();
    if (const PhysicsBody2D* body = ignore->GetAttachedBody(true); body != nullptr && body->GetBody() != nullptr)
        return body->GetBody();
    Physics2DWorld* holder = GetPhysics2DWorld();
    return holder != nullptr ? holder->groundBody : nullptr;
}

// Finds the earliest hit time of the sweeping circle against each child of the
// candidate's shape; false when no child is hit.
bool SweepCandidate(CastCandidate& candidate, const b2Shape& cast, const b2Vec2& start, const b2Vec2& end,
                    bool startInColliders)
{
    const b2Shape* shape = candidate.fixture->GetShape();
    const b2Transform& bodyTransform = candidate.fixture->GetBody()->GetTransform();
    b2Transform startTransform(start, b2Rot(0.0f));
    float maxTime = 1.0f;
    for (int32_t child = 0; child < shape->GetChildCount(); ++child)
    {
        // The cast shape moves from start to end without turning while the candidate stands still,
        // its sweep beginning and ending at the same pose. With a zero local centre the sweeps
        // describe the transforms' origins, so the body's position is used and not its centre of
        // mass.
        b2TOIInput input;
        input.proxyA.Set(&cast, 0);
        input.proxyB.Set(shape, child);
        input.sweepA.localCenter.SetZero();
        input.sweepA.c0 = start;
        input.sweepA.c = end;
        input.sweepA.a0 = input.sweepA.a = 0.0f;
        input.sweepA.alpha0 = 0.0f;
        input.sweepB.localCenter.SetZero();
        input.sweepB.c0 = input.sweepB.c = bodyTransform.p;
        input.sweepB.a0 = input.sweepB.a = bodyTransform.q.GetAngle();
        input.sweepB.alpha0 = 0.0f;
        // Each hit shortens the time searched for the following children: after one at 0.5, a
        // child that would be reached at 0.8 is reported as separated, so the last hit stored is
        // the earliest.
        input.tMax = maxTime;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        bool counts = false;
        // Touching at practically time 0 is dropped when starting in colliders is off and the
        // shapes really overlap there; a shape that is merely close at the start still counts. A
        // deeper initial overlap gets its own state with time 0 and counts only when the switch is
        // on.
        if (output.state == b2TOIOutput::e_touching)
            counts = !(output.t <= kTouchingTime && !startInColliders &&
                       b2TestOverlap(&cast, 0, shape, child, startTransform, bodyTransform));
        else if (output.state == b2TOIOutput::e_overlapped)
            counts = startInColliders;
        if (!counts)
            continue;
        const b2Vec2 position = start + output.t * (end - start);
        candidate.child = child;
        candidate.fraction = output.t;
        candidate.distance = (position - start).Length();
        candidate.castTransform.Set(position, 0.0f);
        maxTime = output.t;
    }
    return candidate.child >= 0;
}

// The manifold between the candidate's child (first) and the cast circle (second),
// so that its normal points away from the hit collider; false without points.
bool CastManifold(const CastCandidate& candidate, const b2CircleShape& cast, b2WorldManifold& world,
                  int32_t& pointCount)
{
    const b2Shape* shape = candidate.fixture->GetShape();
    const b2Transform& xfA = candidate.fixture->GetBody()->GetTransform();
    const b2Transform& xfB = candidate.castTransform;
    b2Manifold manifold;
    manifold.pointCount = 0;
    // Box2D has a separate collision routine for each shape type. A type outside these three gives
    // no manifold, so CircleCast leaves that candidate out.
    switch (shape->GetType())
    {
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), xfA, &cast, xfB);
        break;
    case b2Shape::e_circle:
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), xfA, &cast, xfB);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), xfA, &cast, xfB);
        break;
    default:
        return false;
    }
    pointCount = manifold.pointCount;
    if (pointCount == 0)
        return false;
    // The two radii move the points from the shapes' cores to their surfaces and give the
    // separations that CircleCast compares.
    world.Initialize(&manifold, xfA, shape->m_radius, xfB, cast.m_radius);
    return true;
}
} // namespace

// ---- Queries ---------------------------------------------------------------------------------

int32_t Physics2DQueries::Raycast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask,
                                  const Collider2D* ignore, bool startInColliders, RaycastHit2D* hits,
                                  int32_t maxCount, float distance, float minDepth, float maxDepth)
{
    const Vector2f unit = Normalized(direction);
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedLength : distance;
    Vector2f end = origin + unit * length;
    // A very large finite distance can overflow when its length is computed, so the ray is then
    // cut to the same length as an unbounded one.
    if (!std::isfinite(Magnitude(end - origin)))
        end = origin + unit * kUnboundedLength;
    const QueryFilter filter = MakeFilter(layerMask, ignore, minDepth, maxDepth);
    dynamic_array<RaycastHit2D> records(kMemTempAlloc);
    RunRaycast(origin, end, filter, StartsInColliders(startInColliders), records);
    return CopyHits(records, hits, maxCount, unbounded);
}

// Casts the ray's projection on the xy plane to find candidates, then tests each one at the point
// where the ray crosses its z. From z -10 along +z with distance 20, a collider at z 0 gives t =
// 10 and fraction 0.5, provided it contains the point.
int32_t Physics2DQueries::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction,
                                                uint32_t layerMask, const Collider2D* ignore,
                                                dynamic_array<RaycastHit2D>& hits, float distance)
{
    hits.clear();
    const float directionLength = Magnitude(direction);
    const Vector3f unit = directionLength > 0.0f ? direction / directionLength : Vector3f{};
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedLength : distance;
    const float endZ = origin.z + length * unit.z;
    // A ray that stays in one z plane crosses no collider's plane. This also covers distance 0, so
    // the division by distance further down cannot be by zero.
    if (std::fabs(origin.z - endZ) <= kShortestZ)
        return 0;
    const Vector2f start{origin.x, origin.y};
    const Vector2f end = start + Vector2f{unit.x, unit.y} * length;
    // The z span of the ray serves as depth range, so colliders before its origin or beyond its
    // end are rejected during the cast.
    const QueryFilter filter = MakeFilter(layerMask, ignore, std::min(origin.z, endZ), std::max(origin.z, endZ));
    dynamic_array<RaycastHit2D> records(kMemTempAlloc);
    RunRaycast(start, end, filter, true, records);

    const bool ascending = origin.z < endZ;
    // Replaces the order by 2D fraction, which says nothing about depth, with the order in which
    // the ray passes the colliders' planes.
    std::sort(records.begin(), records.end(), [ascending](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = static_cast<const Collider2D*>(a.collider)->GetTransformZ();
        const float zb = static_cast<const Collider2D*>(b.collider)->GetTransformZ();
        return ascending ? za < zb : za > zb;
    });
    // Guards the division by unit.z below. The earlier test does not cover it: a slope of 1e-7
    // over 100000 units still spans 0.01 in z.
    if (!(std::fabs(unit.z) > kShortestZ))
        return 0;
    for (const RaycastHit2D& record : records)
    {
        const auto* collider = static_cast<const Collider2D*>(record.collider);
        const float t = (collider->GetTransformZ() - origin.z) / unit.z;
        // A collider lying exactly at the origin's z has t = 0 and is left out.
        if (!(t > 0.0f))
            continue;
        const Vector2f point = start + Vector2f{unit.x, unit.y} * t;
        if (!collider->OverlapPoint(point))
            continue;
        const float fraction = unbounded ? t : t / distance;
        hits.push_back(RaycastHit2D{record.centroid, point, record.normal, fraction, fraction, record.collider});
    }
    return int32_t(hits.size());
}

int32_t Physics2DQueries::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                                             const Collider2D* ignore, RaycastHit2D* hits, int32_t maxCount,
                                             float distance)
{
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    GetRayIntersectionAll(origin, direction, layerMask, ignore, all, distance);
    // Unbounded fractions are already lengths along the ray here, so they must not be scaled
    // again.
    return CopyHits(all, hits, maxCount, false);
}

int32_t Physics2DQueries::CircleCast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask,
                                     const Collider2D* ignore, uint32_t flags, RaycastHit2D* hits, int32_t maxCount,
                                     float radius, float distance, float minDepth, float maxDepth)
{
    b2World* world = GetBox2DWorld();
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!(radius > kSmallestRadius) || maxCount == 0 || world == nullptr)
        return 0;
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedLength : distance;
    const b2Vec2 start = ToBox(origin);
    const b2Vec2 end = ToBox(origin + Normalized(direction) * length);
    const QueryFilter filter = MakeFilter(layerMask, ignore, minDepth, maxDepth);

    dynamic_array<CastCandidate> candidates(kMemDynamicArray);
    CircleCast2DQuery query(radius, filter, IgnoredBodyOf(ignore, flags), candidates);
    const b2Shape& sweeping = query.GetCastShape();
    const b2CircleShape& cast = query.GetCircle();
    b2AABB startBox, endBox, sweptBox;
    sweeping.ComputeAABB(&startBox, b2Transform(start, b2Rot(0.0f)), 0);
    sweeping.ComputeAABB(&endBox, b2Transform(end, b2Rot(0.0f)), 0);
    // The box around both end positions also covers corners that a diagonal sweep does not reach,
    // so its fixtures are only candidates until SweepCandidate has tested them.
    sweptBox.Combine(startBox, endBox);
    world->QueryAABB(&query, sweptBox);

    const bool startInColliders = StartsInColliders(false);
    dynamic_array<CastCandidate> counted(kMemTempAlloc);
    for (CastCandidate& candidate : candidates)
        if (SweepCandidate(candidate, sweeping, start, end, startInColliders))
            counted.push_back(candidate);
    // Sorting before the records are built makes the first record of a collider its earliest hit,
    // and makes a small maxCount keep the nearest colliders.
    std::sort(counted.begin(), counted.end(),
              [](const CastCandidate& a, const CastCandidate& b) { return a.fraction < b.fraction; });

    dynamic_array<RaycastHit2D> records(kMemTempAlloc);
    for (const CastCandidate& candidate : counted)
    {
        b2WorldManifold manifold;
        int32_t pointCount = 0;
        if (!CastManifold(candidate, cast, manifold, pointCount))
            continue;
        // Of two points the deeper one is taken, so separations -0.01 and -0.002 choose the first;
        // when they differ by no more than the tolerance, the midpoint avoids an arbitrary choice.
        b2Vec2 point = manifold.points[0];
        if (pointCount == 2)
            point = std::fabs(manifold.separations[0] - manifold.separations[1]) <= kSeparationTolerance
                        ? 0.5f * (manifold.points[0] + manifold.points[1])
                        : (manifold.separations[0] < manifold.separations[1] ? manifold.points[0]
                                                                             : manifold.points[1]);
        Collider2D* collider = ColliderOfFixture(candidate.fixture);
        const RaycastHit2D hit{FromBox(candidate.castTransform.p), FromBox(point), FromBox(manifold.normal),
                               candidate.distance, candidate.fraction, collider};
        RaycastHit2D* existing = FindRecord(records, collider);
        if (existing == nullptr)
            records.push_back(hit);
        else if (candidate.fraction < existing->fraction)
            *existing = hit;
    }
    return CopyHits(records, hits, maxCount, unbounded);
}

int32_t Physics2DQueries::OverlapPoint(const Vector2f& point, uint32_t layerMask, const Collider2D* ignore,
                                       dynamic_array<Collider2D*>& colliders, float minDepth, float maxDepth)
{
    RunOverlapPoint(point, MakeFilter(layerMask, ignore, minDepth, maxDepth), colliders);
    return int32_t(colliders.size());
}

// ---- Contact filter -------------------------------------------------------------------------------

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    const Collider2D* a = ColliderOfFixture(fixtureA);
    const Collider2D* b = ColliderOfFixture(fixtureB);
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    // When an effector decides for either collider, its answer takes the place of the layer
    // matrix, which is not consulted here for that pair.
    if (IsDecidedByEffector2D(*a) || IsDecidedByEffector2D(*b))
    {
        if (!ShouldCollideWithEffectors2D(*a, *b))
            return false;
    }
    else if (const Physics2DSettings* settings = GetPhysics2DSettingsIfExists())
    {
        if (settings->GetIgnoreLayerCollision(int32_t(a->GetGameObject().GetLayer()),
                                              int32_t(b->GetGameObject().GetLayer())))
            return false;
    }
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr || !manager->IsPairIgnored(a, b);
}
