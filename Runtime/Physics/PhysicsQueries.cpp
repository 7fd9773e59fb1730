// Ray queries against the main scene: the closest hit, all hits, the shared
// filter (triggers, detect-collisions switch, ignore sets, layer mask, hits from
// inside a shape dropped), and the module interface the camera uses.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace PhysicsKit;

namespace
{
// Both filter bits are needed for CastFilter to take part. Without the prefilter bit layers,
// triggers and ignore sets would go unchecked; without the postfilter bit hits at distance 0 would
// be kept.
constexpr uint32_t kAllQueryFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter | kQueryPostfilter;
// The size of one batch, not a limit on the results: 300 touches reach processTouches in at least
// three calls.
constexpr uint32_t kTouchBufferSize = 128;

// One filter serves both ray methods, and m_Type decides the outcome for an accepted shape:
// kHitBlock leaves the closest hit, kHitTouch reports the shape and lets the ray go on.
class CastFilter : public QueryFilterCallback
{
public:
    CastFilter(QueryHitType type, uint32_t layerMask, bool hitTriggers)
        : m_Type(type), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }

    // Runs for a shape before the exact intersection test, so a rejected shape costs no further
    // work. The early checks can only reject; the layer mask gives the final answer.
    QueryHitType preFilter(const FilterData& query, const Shape& shape, const RigidActor& actor) override
    {
        if (shape.isTrigger() && !m_HitTriggers)
            return kHitNone;
        if (const auto* body = static_cast<const Rigidbody*>(actor.userData); body != nullptr &&
                                                                               !body->GetDetectCollisions())
            return kHitNone;
        // The ignore set counts when the query data names a collider and the shape has one too; if
        // either is null the check is passed over.
        const Collider* own = ColliderFromFilterData(query);
        const auto* other = static_cast<const Collider*>(shape.userData);
        if (own != nullptr && other != nullptr && own->IsIgnoring(*other))
            return kHitNone;
        // The layer is the low byte of word0, taken modulo 32 to keep the shift within the mask.
        // With mask 0x200, layer 9 passes because 1 << 9 is 0x200, while layer 8 gives 0x100 and
        // is dropped.
        const uint32_t layer = shape.getQueryFilterData().word0 & 0xFF;
        return (m_LayerMask & (1u << (layer % 32))) != 0 ? m_Type : kHitNone;
    }

    QueryHitType postFilter(const FilterData&, const QueryHit& hit) override
    {
        // The distance is not known until the exact test has run, hence this second stage. A
        // distance of 0 is dropped, 0.001 is kept.
        return hit.distance > 0.0f ? m_Type : kHitNone;
    }

private:
    QueryHitType m_Type;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

// Two of the rule's values decide at once; any other value defers to the manager's setting, and
// without a manager triggers are hit.
bool HitsTriggers(int32_t triggerRule)
{
    if (triggerRule == kQueryTriggerIgnore)
        return false;
    if (triggerRule == kQueryTriggerCollide)
        return true;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

// The kit wants a finite length, so infinity becomes the largest finite float. Other values pass
// through unchanged.
float ReachOf(float maxDistance)
{
    return maxDistance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : maxDistance;
}

RaycastHit ToEngineHit(const QueryHit& hit)
{
    RaycastHit result;
    result.point = FromKit(hit.position);
    result.normal = FromKit(hit.normal);
    result.distance = hit.distance;
    result.uv = Vector2f{hit.u, hit.v};
    result.collider = static_cast<Collider*>(hit.shape->userData);
    // -1 means no face. Cooking may reorder triangles, so the kit's face index goes through the
    // remap table to get the index in the source mesh: if entry 5 holds 2, a hit on face 5 gives
    // faceID 2. Geometry other than a triangle mesh keeps -1.
    result.faceID = -1;
    if (hit.faceIndex != 0xFFFFFFFFu && hit.shape->getGeometry().type == GeometryType::kTriangleMesh)
        result.faceID = int32_t(hit.shape->getGeometry().triangleMesh->getTrianglesRemap()[hit.faceIndex]);
    return result;
}

// Empties the kit's touch buffer into the manager's result list as it fills.
class RaycastCallback final : public HitCallback
{
public:
    // The base is constructed before m_Buffer, so it may keep the address and size here but not
    // touch the elements. The result list is borrowed and must outlive the query.
    explicit RaycastCallback(dynamic_array<RaycastHit>& results) : HitCallback(m_Buffer, kTouchBufferSize), m_Results(results)
    {
    }
    bool processTouches(const QueryHit* hits, uint32_t count) override
    {
        // Converted at once, because the kit reuses the buffer for the next batch.
        for (uint32_t i = 0; i < count; ++i)
            m_Results.push_back(ToEngineHit(hits[i]));
        // True lets the query go on; false would end it with the touches delivered so far.
        return true;
    }

private:
    QueryHit m_Buffer[kTouchBufferSize];
    dynamic_array<RaycastHit>& m_Results;
};
} // namespace

bool PhysicsManager::Raycast(const Vector3f& origin, const Vector3f& unitDirection, RaycastHit& hit,
                             uint32_t layerMask, int32_t triggerRule, float maxDistance)
{
    Scene* scene = GetPhysicsSDK() != nullptr ? GetPhysicsScene() : nullptr;
    if (scene == nullptr)
        return false;
    // No touch buffer is needed: the filter answers with blocks, and the callback object itself
    // holds the closest one.
    HitCallback single(nullptr, 0);
    CastFilter filter(kHitBlock, layerMask, HitsTriggers(triggerRule));
    QueryFilterData data;
    data.flags = kAllQueryFlags;
    scene->raycast(ToKit(origin), ToKit(unitDirection), ReachOf(maxDistance), single, data, &filter);
    // The output is written after this test, so on a false return the caller's hit keeps its old
    // value.
    if (!single.hasBlock || single.block.shape == nullptr)
        return false;
    hit = ToEngineHit(single.block);
    return true;
}

const dynamic_array<RaycastHit>& PhysicsManager::RaycastAll(const Vector3f& origin, const Vector3f& unitDirection,
                                                            uint32_t layerMask, int32_t triggerRule,
                                                            float maxDistance)
{
    // The list is a member reused by every call. The returned reference shows new contents after
    // the next RaycastAll, so hits that must last have to be copied. Nothing here sorts them by
    // distance.
    m_RaycastResults.clear();
    Scene* scene = GetPhysicsSDK() != nullptr ? GetPhysicsScene() : nullptr;
    if (scene == nullptr)
        return m_RaycastResults;
    RaycastCallback touches(m_RaycastResults);
    CastFilter filter(kHitTouch, layerMask, HitsTriggers(triggerRule));
    QueryFilterData data;
    data.flags = kAllQueryFlags;
    scene->raycast(ToKit(origin), ToKit(unitDirection), ReachOf(maxDistance), touches, data, &filter);
    return m_RaycastResults;
}

// ---- The module interface ------------------------------------------------------------------

namespace
{
// The single-ray methods forward to PhysicsManager, whereas RaycastBatch and RaycastSorted work on
// kit shapes directly and sweep a sphere along each segment.
class PhysXRaycast final : public IRaycast
{
public:
    int32_t RaycastBatch(const RaycastSegment* segments, int32_t count, dynamic_array<RaycastBatchHit>& hits,
                         uint32_t layerMask, bool includeDynamic, int32_t capacity, int32_t triggerRule,
                         bool acceptInitialOverlap) override;
    void RaycastSorted(const RaycastSegment* segments, uint8_t* hitBytes, int32_t count, Collider* const* colliders,
                       int32_t colliderCount) override;
    bool Raycast(const Vector3f& origin, const Vector3f& unitDirection, RaycastHit& hit, uint32_t layerMask,
                 int32_t triggerRule, float maxDistance) override
    {
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        return manager != nullptr && manager->Raycast(origin, unitDirection, hit, layerMask, triggerRule, maxDistance);
    }
    void RaycastAll(const Vector3f& origin, const Vector3f& unitDirection, uint32_t layerMask, int32_t triggerRule,
                    float maxDistance, dynamic_array<RaycastHit>& hits) override
    {
        // Emptied first, so that a missing manager yields no hits and not the caller's old ones.
        hits.clear();
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        {
            const auto& found = manager->RaycastAll(origin, unitDirection, layerMask, triggerRule, maxDistance);
            hits.assign(found.begin(), found.end());
        }
    }
    GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        if (hit.collider == nullptr)
            return nullptr;
        // A body made of several colliders answers as one object: a hit on a child collider
        // returns the GameObject that carries the Rigidbody. The collider's own object is the
        // fallback.
        if (Rigidbody* body = hit.collider->GetAttachedRigidbody())
            return body->GetGameObjectPtr();
        return hit.collider->GetGameObjectPtr();
    }
};

PhysXRaycast* gRaycast = nullptr;

struct SegmentBox
{
    Vector3f minimum, maximum;
};

// Sorts the ends per axis, so a segment may run in either direction: x from 3 to 1 with a growth
// of 0.5 gives 0.5 to 3.5.
SegmentBox BoundsOf(const RaycastSegment& segment, float grow)
{
    SegmentBox box;
    for (int axis = 0; axis < 3; ++axis)
    {
        (&box.minimum.x)[axis] = std::min(segment.start[axis], segment.end[axis]) - grow;
        (&box.maximum.x)[axis] = std::max(segment.start[axis], segment.end[axis]) + grow;
    }
    return box;
}

// The comparisons are inclusive, so boxes that just touch overlap. This is a cheap rejection; the
// sphere sweep decides the hit.
bool Overlaps(const SegmentBox& a, const Bounds& b)
{
    return a.minimum.x <= b.maximum.x && a.maximum.x >= b.minimum.x && a.minimum.y <= b.maximum.y &&
           a.maximum.y >= b.minimum.y && a.minimum.z <= b.maximum.z && a.maximum.z >= b.minimum.z;
}

// Chains the shape's local pose onto its actor's. The local offset is turned by the actor's
// rotation before it is added, and the actor's rotation stands on the left of the product;
// swapping them would misplace shapes on rotated actors.
Pose WorldPoseOf(const Shape& shape)
{
    const Pose actor = shape.getActor()->getGlobalPose();
    const Pose local = shape.getLocalPose();
    const Quaternionf rotation = FromKit(actor.q);
    return MakePose(FromKit(actor.p) + RotateVectorByQuat(rotation, FromKit(local.p)), rotation * FromKit(local.q));
}

// Files every shape the box query lets through, height fields apart from the
// other shapes, each list up to the capacity; the query itself gets no hit.
class CollectBroadphaseTerrain final : public CastFilter
{
public:
    // The capacity must not be negative, as the conversion to size_t would make it huge;
    // RaycastBatch returns early for zero and below.
    CollectBroadphaseTerrain(uint32_t layerMask, bool hitTriggers, int32_t capacity)
        : CastFilter(kHitTouch, layerMask, hitTriggers), m_Capacity(size_t(capacity))
    {
    }

    QueryHitType preFilter(const FilterData& query, const Shape& shape, const RigidActor& actor) override
    {
        if (CastFilter::preFilter(query, shape, actor) == kHitNone)
            return kHitNone;
        dynamic_array<Shape*>& list =
            shape.getGeometry().type == GeometryType::kHeightField ? m_HeightFields : m_Others;
        if (list.size() < m_Capacity)
            list.push_back(const_cast<Shape*>(&shape));
        // The two lists are the real result. Answering kHitNone even for a shape just filed spares
        // the kit the exact overlap test.
        return kHitNone;
    }

    // The other shapes from the front, then the height fields from the last slot
    // backwards (so they stay when the two lists together overflow the capacity).
    void FillCandidates(dynamic_array<Shape*>& candidates) const
    {
        // With a capacity of 4, three other shapes and two height fields, count is 4. The others
        // fill slots 0 to 2, then the height fields take slot 3 and slot 2, so the third of the
        // others is lost and both height fields stay.
        const size_t count = std::min(m_Others.size() + m_HeightFields.size(), m_Capacity);
        candidates.resize_uninitialized(count);
        std::copy(m_Others.begin(), m_Others.begin() + std::min(m_Others.size(), count), candidates.begin());
        for (size_t i = 0; i < m_HeightFields.size() && i < count; ++i)
            candidates[count - 1 - i] = m_HeightFields[i];
    }

private:
    size_t m_Capacity;
    dynamic_array<Shape*> m_HeightFields{kMemTempAlloc};
    dynamic_array<Shape*> m_Others{kMemTempAlloc};
};

} // namespace

int32_t PhysXRaycast::RaycastBatch(const RaycastSegment* segments, int32_t count, dynamic_array<RaycastBatchHit>& hits,
                                   uint32_t layerMask, bool includeDynamic, int32_t capacity, int32_t triggerRule,
                                   bool acceptInitialOverlap)
{
    // On an early return hits is left as it was. Otherwise entries are appended without clearing
    // the list, and the return value counts the ones added by this call.
    Scene* scene = GetPhysicsSDK() != nullptr ? GetPhysicsScene() : nullptr;
    if (scene == nullptr || capacity <= 0 || count <= 0)
        return 0;
    float radius = 0.0f;
    // Seeded with the first segment, which the check on count above guarantees to exist.
    SegmentBox all = BoundsOf(segments[0], 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        const SegmentBox box = BoundsOf(segments[i], 0.0f);
        all.minimum = Vector3f{std::min(all.minimum.x, box.minimum.x), std::min(all.minimum.y, box.minimum.y),
                               std::min(all.minimum.z, box.minimum.z)};
        all.maximum = Vector3f{std::max(all.maximum.x, box.maximum.x), std::max(all.maximum.y, box.maximum.y),
                               std::max(all.maximum.z, box.maximum.z)};
        radius = std::max(radius, segments[i].radius);
    }
    // One box covers all segments, widened by the largest radius and a small margin. Segments
    // spanning 0 to 10 in x with a largest radius of 0.5 give a half extent of about 5.5 in x.
    const Vector3f half = (all.maximum - all.minimum) * 0.5f + Vector3f{radius + 1e-5f, radius + 1e-5f, radius + 1e-5f};
    CollectBroadphaseTerrain collector(layerMask, HitsTriggers(triggerRule), capacity);
    HitCallback noHits(nullptr, 0);
    QueryFilterData data;
    // The collector does all its work in preFilter, so the postfilter bit is left out. Without
    // includeDynamic the kit offers static shapes alone.
    data.flags = includeDynamic ? (kQueryStatic | kQueryDynamic | kQueryPrefilter) : (kQueryStatic | kQueryPrefilter);
    scene->overlapBox(ToKit(half), MakePose((all.minimum + all.maximum) * 0.5f, Quaternionf{}), noHits, data,
                      &collector);
    dynamic_array<Shape*> candidates(kMemTempAlloc);
    collector.FillCandidates(candidates);
    dynamic_array<Bounds> bounds(kMemTempAlloc);
    for (Shape* shape : candidates)
    {
        // Computed once per candidate, as the loop below tests these bounds against every segment
        // that is long enough to sweep.
        Bounds b = GetGeometryBounds(shape->getGeometry(), WorldPoseOf(*shape), 1.0f);
        b.minimum = ToKit(FromKit(b.minimum) - Vector3f{1e-5f, 1e-5f, 1e-5f});
        b.maximum = ToKit(FromKit(b.maximum) + Vector3f{1e-5f, 1e-5f, 1e-5f});
        bounds.push_back(b);
    }
    int32_t found = 0;
    for (int32_t s = 0; s < count; ++s)
    {
        const RaycastSegment& segment = segments[s];
        const Vector3f start{segment.start[0], segment.start[1], segment.start[2]};
        const Vector3f end{segment.end[0], segment.end[1], segment.end[2]};
        const Vector3f along = end - start;
        // The limit applies to the squared length, so segments up to 1e-6 long are skipped. That
        // also keeps the division by length away from zero.
        if (SqrMagnitude(along) <= 1e-12f)
            continue;
        const float length = Magnitude(along);
        const Vector3f direction = along / length;
        const SegmentBox swept = BoundsOf(segment, segment.radius + 1e-5f);
        bool hasBest = false;
        QueryHit best;
        float bestDistance = 0.0f;
        for (size_t c = 0; c < candidates.size(); ++c)
        {
            if (!Overlaps(swept, bounds[c]) || candidates[c]->isTrigger())
                continue;
            QueryHit hit;
            if (!SweepSphere(segment.radius, ToKit(start), ToKit(direction), length, *candidates[c],
                             WorldPoseOf(*candidates[c]), hit))
                continue;
            // Without acceptInitialOverlap the sphere has to travel before it hits. With it,
            // distances at or below 0 count as well, down to but not including -1.
            if (!(hit.distance > (acceptInitialOverlap ? -1.0f : 0.0f)))
                continue;
            // A sphere that already overlaps at the start has no usable contact, so one is built:
            // the normal points from the reported position to the start, or straight up when they
            // lie within 1e-5, and the point is placed on the sphere's surface against that
            // normal.
            if (hit.distance <= 0.0f)
            {
                Vector3f toStart = start - FromKit(hit.position);
                const float l = Magnitude(toStart);
                const Vector3f normal = l < 1e-5f ? Vector3f{0, 1, 0} : toStart / l;
                hit.normal = ToKit(normal);
                hit.position = ToKit(start - normal * segment.radius);
            }
            // Candidates are ranked by the squared distance from the start to the contact point,
            // not by the sweep length. A sphere of radius 0.5 that travels 2 to a facing wall
            // touches it at 2.5 and scores 6.25. On a tie the earlier candidate stays.
            const float distance = SqrMagnitude(FromKit(hit.position) - start);
            if (!hasBest || distance < bestDistance)
            {
                best = hit;
                bestDistance = distance;
                hasBest = true;
            }
        }
        if (!hasBest)
            continue;
        const auto* collider = static_cast<const Collider*>(best.shape->userData);
        const Rigidbody* body = collider->GetAttachedRigidbody();
        // The segment's index is stored because segments without a hit leave no entry: if of three
        // segments just the last one hits, the list gains one entry with index 2. A collider
        // without a body repeats its own id in the body field.
        RaycastBatchHit out{s,
                            {best.position.x, best.position.y, best.position.z},
                            {best.normal.x, best.normal.y, best.normal.z},
                            collider->GetInstanceID(),
                            body != nullptr ? body->GetInstanceID() : collider->GetInstanceID()};
        hits.push_back(out);
        ++found;
    }
    return found;
}

void PhysXRaycast::RaycastSorted(const RaycastSegment* segments, uint8_t* hitBytes, int32_t count,
                                 Collider* const* colliders, int32_t colliderCount)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    for (int32_t s = 0; s < count; ++s)
    {
        const RaycastSegment& segment = segments[s];
        const Vector3f start{segment.start[0], segment.start[1], segment.start[2]};
        const Vector3f end{segment.end[0], segment.end[1], segment.end[2]};
        Vector3f along = end - start;
        const float length = Magnitude(along);
        // A segment of zero length gets an arbitrary direction, so the sweep still tests for
        // overlap at the start, where RaycastBatch would skip it.
        const Vector3f direction = length > 0.0f ? along / length : Vector3f{0, 1, 0};
        const SegmentBox swept = BoundsOf(segment, segment.radius + 1e-5f);
        bool hit = false;
        // Stops at the first collider hit, since the result is a plain yes or no; the order of the
        // colliders affects the cost, not the answer.
        for (int32_t c = 0; c < colliderCount && !hit; ++c)
        {
            const Collider* collider = colliders[c];
            if (collider == nullptr || !collider->IsActiveInHierarchy() || collider->GetShape() == nullptr)
                continue;
            const Shape& shape = *collider->GetShape();
            if (!Overlaps(swept, GetGeometryBounds(shape.getGeometry(), WorldPoseOf(shape), 1.0f)))
                continue;
            QueryHit result;
            hit = SweepSphere(segment.radius, ToKit(start), ToKit(direction), length, shape, WorldPoseOf(shape),
                              result);
        }
        hitBytes[s] = hit ? 1 : 0;
    }
}

void CreatePhysXRaycast()
{
    // A second call keeps the existing object and just installs it again.
    if (gRaycast == nullptr)
        gRaycast = NewWithLabel<PhysXRaycast>(kMemPhysics);
    SetIRaycast(gRaycast);
}

void DestroyPhysXRaycast()
{
    // Withdrawn before deletion, so the interface does not point at a freed object.
    SetIRaycast(nullptr);
    DeleteWithLabel(gRaycast, kMemPhysics);
    gRaycast = nullptr;
}
