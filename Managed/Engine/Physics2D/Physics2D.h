#pragma once

// The managed side of 2D physics: the collider wrappers (offset, box size, the
// traced polygon, the attached body), the 2D body, the records the engine builds for collision
// messages and queries, and the static Physics2D queries.

#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/Geometry/Ray.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Transform/Transform.h"

#include <limits>

namespace RovedEngine
{
struct Collider2D;
struct BoxCollider2D;
struct Rigidbody2D;
struct RaycastHit2D;

namespace Collider2DCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Collider2D::INTERNAL_get_offset(RovedEngine.Vector2&)",
                              void(Collider2D*, Vector2*)>
    INTERNAL_get_offset;
inline constexpr InternalCall<"RovedEngine.Collider2D::INTERNAL_set_offset(RovedEngine.Vector2&)",
                              void(Collider2D*, Vector2*)>
    INTERNAL_set_offset;
inline constexpr InternalCall<"RovedEngine.Collider2D::get_attachedRigidbody()", Rigidbody2D*(Collider2D*)>
    get_attachedRigidbody;
inline constexpr InternalCall<"RovedEngine.BoxCollider2D::INTERNAL_get_size(RovedEngine.Vector2&)",
                              void(BoxCollider2D*, Vector2*)>
    INTERNAL_get_size;
inline constexpr InternalCall<"RovedEngine.BoxCollider2D::INTERNAL_set_size(RovedEngine.Vector2&)",
                              void(BoxCollider2D*, Vector2*)>
    INTERNAL_set_size;
} // namespace Collider2DCalls

namespace Physics2DCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(RovedEngine.Vector2&,"
                              "RovedEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,"
                              "RovedEngine.RaycastHit2D&)",
                              void(Vector2*, Vector2*, float, int32_t, float, float, RaycastHit2D*)>
    INTERNAL_CALL_Internal_Raycast;
inline constexpr InternalCall<"RovedEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(RovedEngine.Ray&,"
                              "System.Single,System.Int32)",
                              ri2var::Array<RaycastHit2D>*(Ray*, float, int32_t)>
    INTERNAL_CALL_GetRayIntersectionAll;
} // namespace Physics2DCalls

// The 2D rigid body: its engine side is the physics module's body component.
struct Rigidbody2D : Component
{
    static void Describe(ri2var::ClassBuilder<Rigidbody2D>& c);
};

struct Collider2D : Behaviour
{
    Vector2 get_offset()
    {
        Vector2 offset{};
        Collider2DCalls::INTERNAL_get_offset(this, &offset);
        return offset;
    }
    void set_offset(Vector2 value) { Collider2DCalls::INTERNAL_set_offset(this, &value); }
    // The 2D rigid body the collider belongs to, or null.
    Rigidbody2D* get_attachedRigidbody() { return Collider2DCalls::get_attachedRigidbody(this); }

    static void Describe(ri2var::ClassBuilder<Collider2D>& c);
};

struct BoxCollider2D : Collider2D
{
    Vector2 get_size()
    {
        Vector2 size{};
        Collider2DCalls::INTERNAL_get_size(this, &size);
        return size;
    }
    void set_size(Vector2 value) { Collider2DCalls::INTERNAL_set_size(this, &value); }

    static void Describe(ri2var::ClassBuilder<BoxCollider2D>& c);
};

// The 2D collider whose outline the engine traces from the object's sprite when
// the collider is added (a five-sided shape over the renderer's bounds without one).
struct PolygonCollider2D : Collider2D
{
    static void Describe(ri2var::ClassBuilder<PolygonCollider2D>& c);
};

struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Collider2D* m_Collider;
    Collider2D* m_OtherCollider;

    Vector2 get_point() { return m_Point; }
    Vector2 get_normal() { return m_Normal; }
    static void Describe(ri2var::ClassBuilder<ContactPoint2D>& c);
};
static_assert(sizeof(ContactPoint2D) == 32);

// The record of one 2D collision as its receiving side sees it: the other body
// and collider.
struct Collision2D : System::Object
{
    Rigidbody2D* m_Rigidbody;
    Collider2D* m_Collider;
    ri2var::Array<ContactPoint2D>* m_Contacts;
    Vector2 m_RelativeVelocity;
    int32_t m_Enabled;

    void Ctor() {}
    bool get_enabled() { return m_Enabled != 0; }
    Rigidbody2D* get_rigidbody() { return m_Rigidbody; }
    Collider2D* get_collider() { return m_Collider; }
    // The body's transform while the body lives, else the collider's.
    ri2var::Ref<Transform> get_transform();
    ri2var::Ref<GameObject> get_gameObject();
    ri2var::Array<ContactPoint2D>* get_contacts() { return m_Contacts; }
    Vector2 get_relativeVelocity() { return m_RelativeVelocity; }

    static void Describe(ri2var::ClassBuilder<Collision2D>& c);
};

struct RaycastHit2D
{
    Vector2 centroid;
    Vector2 point;
    Vector2 normal;
    float distance;
    float fraction;
    Collider2D* m_Collider; // null when nothing was hit

    Vector2 get_point() { return point; }
    Vector2 get_normal() { return normal; }
    float get_fraction() { return fraction; }
    Collider2D* get_collider() { return m_Collider; }
    // The collider's body while the collider lives, else null.
    Rigidbody2D* get_rigidbody();
    // The body's transform when it lives, else the collider's, else null.
    Transform* get_transform();

    static void Describe(ri2var::ClassBuilder<RaycastHit2D>& c);
};
static_assert(sizeof(RaycastHit2D) == 40);

struct Physics2D : System::Object
{
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
    {
        return Raycast(origin, direction, distance, layerMask, -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity());
    }
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth)
    {
        RaycastHit2D hit{};
        Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
        return hit;
    }
    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& hit)
    {
        Physics2DCalls::INTERNAL_CALL_Internal_Raycast(&origin, &direction, distance, layerMask, minDepth, maxDepth,
                                                       &hit);
    }
    static ri2var::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
    {
        return Physics2DCalls::INTERNAL_CALL_GetRayIntersectionAll(&ray, distance, layerMask);
    }

    static void Describe(ri2var::ClassBuilder<Physics2D>& c);
};
} // namespace RovedEngine
