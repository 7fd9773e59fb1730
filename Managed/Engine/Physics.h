/*
 * Lays out the collision and ray hit records as fixed C++ structures and wraps two ray cast calls
 * into the engine. Physics takes vectors by value and passes their addresses to the call objects
 * in PhysicsCalls. A single cast fills a record owned by the caller, while RaycastAll returns a
 * managed array of records. Size assertions guard the two value records against layout changes.
 */
#pragma once

// The managed records of 3D physics that the engine fills: a collision as the
// collision messages receive it, its contact points, and a ray hit; and the
// static Physics class whose ray casts reach the engine.

#include "Managed/Engine/Camera.h"
#include "Managed/Engine/Collider.h"
#include "Managed/Engine/Vector2.h"
#include "Managed/Engine/Vector3.h"

namespace RovedEngine
{
// Names its two colliders by instance ID, not by pointer, so the record holds no managed
// references.
struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;

    static void Describe(ri2var::ClassBuilder<ContactPoint>& c);
};
// Two vectors of 12 bytes plus three 4-byte fields: 24 + 12 = 36, with no padding.
static_assert(sizeof(ContactPoint) == 36);

// A managed object handled by pointer, unlike the two value records. Its contacts sit by value
// inside one array.
struct Collision : System::Object
{
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Rigidbody* m_Rigidbody;
    Collider* m_Collider;
    ri2var::Array<ContactPoint>* m_Contacts;

    void Ctor() {}

    static void Describe(ri2var::ClassBuilder<Collision>& c);
};

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    Collider* m_Collider;

    static void Describe(ri2var::ClassBuilder<RaycastHit>& c);
};
// 12 + 12 + 4 + 4 + 8 puts the collider pointer at byte 40, already aligned to 8, and its 8 bytes
// make 48. The assertion thus holds only with 64-bit pointers.
static_assert(sizeof(RaycastHit) == 48);

namespace PhysicsCalls
{
// Each by-reference parameter in the signature text appears as a pointer in the C++ type, in the
// same order.
inline constexpr ri2var::InternalCall<
    "RovedEngine.Physics::INTERNAL_CALL_RaycastAll(RovedEngine.Vector3&,RovedEngine.Vector3&,System.Single,"
    "System.Int32,RovedEngine.QueryTriggerInteraction)",
    ri2var::Array<RaycastHit>*(Vector3*, Vector3*, float, int32_t, QueryTriggerInteraction)>
    INTERNAL_CALL_RaycastAll;
inline constexpr ri2var::InternalCall<
    "RovedEngine.Physics::INTERNAL_CALL_Internal_Raycast(RovedEngine.Vector3&,RovedEngine.Vector3&,"
    "RovedEngine.RaycastHit&,System.Single,System.Int32,RovedEngine.QueryTriggerInteraction)",
    bool(Vector3*, Vector3*, RaycastHit*, float, int32_t, QueryTriggerInteraction)>
    INTERNAL_CALL_Internal_Raycast;
} // namespace PhysicsCalls

struct Physics : System::Object
{
    // origin and direction are local copies, but &hitInfo is the address of the caller's own
    // record, so what the engine writes there is visible after the return.
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
    {
        return PhysicsCalls::INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hitInfo, maxDistance, layerMask,
                                                            queryTriggerInteraction);
    }
    static ri2var::Array<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
    {
        return PhysicsCalls::INTERNAL_CALL_RaycastAll(&origin, &direction, maxDistance, layerMask,
                                                      queryTriggerInteraction);
    }

    static void Describe(ri2var::ClassBuilder<Physics>& c);
};
} // namespace RovedEngine
