#pragma once

// The managed records of 3D physics that the engine fills: a collision as the
// collision messages receive it, its contact points, and a ray hit; and the
// static Physics class whose ray casts reach the engine (until a physics module
// registers its calls, the engine's answer is "no hit").

#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Geometry/Ray.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Physics/Collider.h"

namespace RovedEngine
{
struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;

    static void Describe(ri2var::ClassBuilder<ContactPoint>& c);
};
static_assert(sizeof(ContactPoint) == 36);

// The party a collision record names: the body while it lives (a destroyed one
// counts as absent), else the collider; a null collider raises.
Component* LivingBodyOrCollider(Component* body, Component* collider);

struct Collision : System::Object
{
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Rigidbody* m_Rigidbody;
    Collider* m_Collider;
    ri2var::Array<ContactPoint>* m_Contacts;

    // Enumerating a collision walks its contact points, each boxed.
    struct ContactEnumerator : System::Object
    {
        ri2var::Array<ContactPoint>* contacts;
        int32_t currentIndex;

        void Ctor(ri2var::Array<ContactPoint>* points)
        {
            contacts = points;
            currentIndex = -1;
        }
        System::Object* get_Current();
        bool MoveNext();
        void Reset() { currentIndex = -1; }

        static void Describe(ri2var::ClassBuilder<ContactEnumerator>& c);
    };

    void Ctor() {}
    Vector3 get_impulse() { return m_Impulse; }
    Vector3 get_relativeVelocity() { return m_RelativeVelocity; }
    Rigidbody* get_rigidbody() { return m_Rigidbody; }
    Collider* get_collider() { return m_Collider; }
    ri2var::Array<ContactPoint>* get_contactPoints() { return m_Contacts; }
    // The body's transform while the body lives, else the collider's.
    ri2var::Ref<Transform> get_transform();
    ri2var::Ref<GameObject> get_gameObject();
    System::Collections::IEnumerator* GetEnumerator()
    {
        return reinterpret_cast<System::Collections::IEnumerator*>(ri2var::New<ContactEnumerator>(m_Contacts));
    }
    // The older names, kept for scripts written against them.
    Vector3 get_legacyVelocity() { return m_RelativeVelocity; }
    Vector3 get_legacyZeroForce() { return Vector3{}; }
    Component* get_legacyBody() { return LivingBodyOrCollider(m_Rigidbody, m_Collider); }

    static void Describe(ri2var::ClassBuilder<Collision>& c);
};

struct RaycastHit
{
    Vector3 point;
    Vector3 normal;
    uint32_t faceIndex;
    float distance;
    Vector2 triangleCoordinates;
    Collider* m_Collider; // null when nothing was hit

    Vector3 get_point() { return point; }
    Vector3 get_normal() { return normal; }
    float get_distance() { return distance; }
    Collider* get_collider() { return m_Collider; }
    static void Describe(ri2var::ClassBuilder<RaycastHit>& c);
};
static_assert(sizeof(RaycastHit) == 48);

namespace PhysicsCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Physics::INTERNAL_CALL_Internal_Raycast(RovedEngine.Vector3&,"
                              "RovedEngine.Vector3&,RovedEngine.RaycastHit&,System.Single,System.Int32,"
                              "RovedEngine.QueryTriggerInteraction)",
                              bool(Vector3*, Vector3*, RaycastHit*, float, int32_t, QueryTriggerInteraction)>
    INTERNAL_CALL_Internal_Raycast;
inline constexpr InternalCall<"RovedEngine.Physics::INTERNAL_CALL_RaycastAll(RovedEngine.Vector3&,"
                              "RovedEngine.Vector3&,System.Single,System.Int32,RovedEngine.QueryTriggerInteraction)",
                              ri2var::Array<RaycastHit>*(Vector3*, Vector3*, float, int32_t, QueryTriggerInteraction)>
    INTERNAL_CALL_RaycastAll;
} // namespace PhysicsCalls

struct Physics : System::Object
{
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction)
    {
        return PhysicsCalls::INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hitInfo, maxDistance, layerMask,
                                                            queryTriggerInteraction);
    }
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction)
    {
        return Raycast(ray.origin, ray.direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
    }
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
    {
        return Raycast(ray, hitInfo, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    static ri2var::Array<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
    {
        return PhysicsCalls::INTERNAL_CALL_RaycastAll(&origin, &direction, maxDistance, layerMask,
                                                      queryTriggerInteraction);
    }
    static ri2var::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                                 QueryTriggerInteraction queryTriggerInteraction)
    {
        return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, queryTriggerInteraction);
    }
    static ri2var::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
    {
        return RaycastAll(ray, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }

    static void Describe(ri2var::ClassBuilder<Physics>& c);
};
} // namespace RovedEngine
