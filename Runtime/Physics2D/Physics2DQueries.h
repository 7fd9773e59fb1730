#pragma once

// The 2D queries (ray casts, 3D-ray intersections, circle casts, point overlaps)
// over Box2D's world ray cast and box query with the engine's filters (layer
// mask, depth range, trigger setting, an ignored collider or body), and the
// contact filter that decides which pairs of colliders may collide at all.

#include "Runtime/Geometry/RaycastHit2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <box2d/b2_world_callbacks.h>

#include <cstdint>

class Collider2D;

namespace Physics2DQueries
{
// Records copied (at most maxCount); with startInColliders (or the settings'
// switch) colliders containing the origin come first at fraction 0.
int32_t Raycast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, const Collider2D* ignore,
                bool startInColliders, RaycastHit2D* hits, int32_t maxCount, float distance, float minDepth,
                float maxDepth);
// A 3D ray against the colliders, each lying at its transform's z: the hits in the
// ray's z order.
int32_t GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                              const Collider2D* ignore, dynamic_array<RaycastHit2D>& hits, float distance);
int32_t GetRayIntersection(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                           const Collider2D* ignore, RaycastHit2D* hits, int32_t maxCount, float distance);
// flags bit 0: the ignored collider's body is ignored as well.
int32_t CircleCast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, const Collider2D* ignore,
                   uint32_t flags, RaycastHit2D* hits, int32_t maxCount, float radius, float distance,
                   float minDepth, float maxDepth);
// The colliders containing the point, by transform z ascending.
int32_t OverlapPoint(const Vector2f& point, uint32_t layerMask, const Collider2D* ignore,
                     dynamic_array<Collider2D*>& colliders, float minDepth, float maxDepth);
} // namespace Physics2DQueries

class ContactFilter2D final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
