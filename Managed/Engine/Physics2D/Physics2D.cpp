/*
 * Describes the 2D physics classes and records to the managed runtime and works out which object a
 * collision or ray hit belongs to. Collision2D and RaycastHit2D both prefer the rigid body to the
 * collider, so a compound object answers with its body's transform. They part ways when there is
 * no collider: the collision goes through LivingBodyOrCollider, which raises, while the ray hit
 * answers null, since a miss is an ordinary result.
 */
#include "Managed/Engine/Physics2D/Physics2D.h"

#include "Managed/Engine/BaseClasses/GameObject.h"

using namespace ri2var;

namespace RovedEngine
{
void Rigidbody2D::Describe(ClassBuilder<Rigidbody2D>& c)
{
    c.Name("RovedEngine", "Rigidbody2D").Parent<Component>().Sealed();
}

void Collider2D::Describe(ClassBuilder<Collider2D>& c)
{
    using Self = Collider2D;
    c.Name("RovedEngine", "Collider2D")
        .Parent<Behaviour>()
        .RI2VAR_METHOD(get_offset)
        .RI2VAR_METHOD(set_offset)
        .RI2VAR_METHOD(get_attachedRigidbody);
}

void BoxCollider2D::Describe(ClassBuilder<BoxCollider2D>& c)
{
    using Self = BoxCollider2D;
    c.Name("RovedEngine", "BoxCollider2D").Parent<Collider2D>().Sealed().RI2VAR_METHOD(get_size).RI2VAR_METHOD(set_size);
}

void PolygonCollider2D::Describe(ClassBuilder<PolygonCollider2D>& c)
{
    c.Name("RovedEngine", "PolygonCollider2D").Parent<Collider2D>().Sealed();
}

void ContactPoint2D::Describe(ClassBuilder<ContactPoint2D>& c)
{
    using Self = ContactPoint2D;
    c.Name("RovedEngine", "ContactPoint2D")
        .RI2VAR_FIELD(m_Point, kFieldPrivate)
        .RI2VAR_FIELD(m_Normal, kFieldPrivate)
        .RI2VAR_FIELD(m_Collider, kFieldPrivate)
        .RI2VAR_FIELD(m_OtherCollider, kFieldPrivate)
        .RI2VAR_METHOD(get_point)
        .RI2VAR_METHOD(get_normal);
}

// ---- Collision2D ----

ri2var::Ref<Transform> Collision2D::get_transform()
{
    // The result is dereferenced without a check because the helper raises on a null collider
    // instead of returning null.
    return LivingBodyOrCollider(m_Rigidbody, m_Collider)->get_transform();
}

ri2var::Ref<GameObject> Collision2D::get_gameObject()
{
    return LivingBodyOrCollider(m_Rigidbody, m_Collider)->get_gameObject();
}

void Collision2D::Describe(ClassBuilder<Collision2D>& c)
{
    using Self = Collision2D;
    // m_Enabled is registered as the 32-bit integer the record holds; get_enabled turns any
    // nonzero value into true.
    c.Name("RovedEngine", "Collision2D")
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(m_Rigidbody, kFieldPrivate)
        .RI2VAR_FIELD(m_Collider, kFieldPrivate)
        .RI2VAR_FIELD(m_Contacts, kFieldPrivate)
        .RI2VAR_FIELD(m_RelativeVelocity, kFieldPrivate)
        .RI2VAR_FIELD(m_Enabled, kFieldPrivate)
        .RI2VAR_METHOD(get_enabled)
        .RI2VAR_METHOD(get_rigidbody)
        .RI2VAR_METHOD(get_collider)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(get_contacts)
        .RI2VAR_METHOD(get_relativeVelocity);
}

// ---- RaycastHit2D ----

Rigidbody2D* RaycastHit2D::get_rigidbody()
{
    // The test goes through Object's operator and not a plain pointer compare, so a destroyed
    // collider counts as null too.
    return Object::op_Inequality(m_Collider, nullptr) ? m_Collider->get_attachedRigidbody() : nullptr;
}

Transform* RaycastHit2D::get_transform()
{
    // A collider on a child whose body sits on the parent yields the parent's transform; a
    // collider with no body yields its own; a miss yields null.
    Rigidbody2D* body = get_rigidbody();
    if (Object::op_Inequality(body, nullptr))
        return body->get_transform();
    // Tested again because a null body has two causes: no living collider, or a living collider
    // attached to no body.
    if (Object::op_Inequality(m_Collider, nullptr))
        return m_Collider->get_transform();
    return nullptr;
}

void RaycastHit2D::Describe(ClassBuilder<RaycastHit2D>& c)
{
    using Self = RaycastHit2D;
    c.Name("RovedEngine", "RaycastHit2D")
        .RI2VAR_FIELD(centroid, kFieldPrivate)
        .RI2VAR_FIELD(point, kFieldPrivate)
        .RI2VAR_FIELD(normal, kFieldPrivate)
        .RI2VAR_FIELD(distance, kFieldPrivate)
        .RI2VAR_FIELD(fraction, kFieldPrivate)
        .RI2VAR_FIELD(m_Collider, kFieldPrivate)
        .RI2VAR_METHOD(get_point)
        .RI2VAR_METHOD(get_normal)
        .RI2VAR_METHOD(get_fraction)
        .RI2VAR_METHOD(get_collider)
        .RI2VAR_METHOD(get_rigidbody)
        .RI2VAR_METHOD(get_transform);
}

void Physics2D::Describe(ClassBuilder<Physics2D>& c)
{
    using Self = Physics2D;
    // Abstract and sealed together are how the runtime's metadata marks a static class. Raycast is
    // overloaded, so each entry spells out its signature to pick one.
    c.Name("RovedEngine", "Physics2D")
        .Abstract()
        .Sealed()
        .RI2VAR_OVERLOAD(Raycast, RaycastHit2D(Vector2, Vector2, float, int32_t))
        .RI2VAR_OVERLOAD(Raycast, RaycastHit2D(Vector2, Vector2, float, int32_t, float, float))
        .RI2VAR_METHOD(Internal_Raycast)
        .RI2VAR_METHOD(GetRayIntersectionAll);
}
} // namespace RovedEngine
