/*
 * Registers the 3D physics types and implements the parts of Collision that need logic. The
 * transform and game object of a collision come from its rigid body if that is alive, otherwise
 * from its collider. ContactEnumerator walks the contact array for managed foreach loops: MoveNext
 * advances an index and get_Current boxes the contact at that index.
 */
#include "Managed/Engine/Physics/Physics.h"

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/Transform.h"

using namespace ri2var;

namespace RovedEngine
{
void ContactPoint::Describe(ClassBuilder<ContactPoint>& c)
{
    using Self = ContactPoint;
    c.Name("RovedEngine", "ContactPoint")
        .RI2VAR_FIELD(m_Point, kFieldPrivate)
        .RI2VAR_FIELD(m_Normal, kFieldPrivate)
        .RI2VAR_FIELD(m_ThisColliderInstanceID, kFieldPrivate)
        .RI2VAR_FIELD(m_OtherColliderInstanceID, kFieldPrivate)
        .RI2VAR_FIELD(m_Separation, kFieldPrivate);
}

// Chooses the component that stands for the other side of a collision. The result is never null:
// it is the living body, the collider, or a raised null reference error.
Component* LivingBodyOrCollider(Component* body, Component* collider)
{
    // Engine inequality, not a pointer test, so a destroyed body is passed over in favour of the
    // collider.
    if (Object::op_Inequality(body, nullptr))
        return body;
    // A bare null test, so a destroyed collider that is still referenced is returned.
    if (collider == nullptr)
        RaiseNullReference();
    return collider;
}

ri2var::Ref<Transform> Collision::get_transform()
{
    return LivingBodyOrCollider(m_Rigidbody, m_Collider)->get_transform();
}

ri2var::Ref<GameObject> Collision::get_gameObject()
{
    return LivingBodyOrCollider(m_Rigidbody, m_Collider)->get_gameObject();
}

// Valid only after a MoveNext that returned true; it does not move the index, so repeated reads
// give the same contact.
System::Object* Collision::ContactEnumerator::get_Current()
{
    // Covers the position before the first contact, the one past the last, and a null array. The
    // null test comes first because Length is read in the same condition.
    if (contacts == nullptr || currentIndex < 0 || currentIndex >= int32_t(contacts->Length()))
        ri2var::Throw<System::InvalidOperationException>("Enumeration has either not started or has already finished.");
    // ContactPoint is a value while the enumerator interface hands out object references, hence
    // the box.
    return ri2var::Box((*contacts)[size_t(currentIndex)]);
}

// Steps forward and tells whether a contact is there. With two contacts and an index of -1,
// successive calls give 0 and true, 1 and true, then 2 and false. A null array counts as empty.
bool Collision::ContactEnumerator::MoveNext()
{
    const int32_t count = contacts != nullptr ? int32_t(contacts->Length()) : 0;
    // Stops the index at count, so further calls after the end keep returning false and the index
    // cannot grow without bound.
    if (currentIndex < count)
        ++currentIndex;
    return currentIndex < count;
}

void Collision::ContactEnumerator::Describe(ClassBuilder<ContactEnumerator>& c)
{
    using Self = ContactEnumerator;
    c.Name("", "ContactEnumerator")
        .Implements<System::Collections::IEnumerator>()
        .RI2VAR_FIELD(contacts, kFieldPrivate)
        .RI2VAR_FIELD(currentIndex, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(MoveNext)
        .RI2VAR_METHOD(Reset);
}

void Collision::Describe(ClassBuilder<Collision>& c)
{
    using Self = Collision;
    // Nested ties the enumerator type to Collision. Each obsolete notice follows the legacy getter
    // it belongs to, so the order of these entries matters.
    c.Name("RovedEngine", "Collision")
        .Implements<System::Collections::IEnumerable>()
        .Nested<ContactEnumerator>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(m_Impulse, kFieldPrivate)
        .RI2VAR_FIELD(m_RelativeVelocity, kFieldPrivate)
        .RI2VAR_FIELD(m_Rigidbody, kFieldPrivate)
        .RI2VAR_FIELD(m_Collider, kFieldPrivate)
        .RI2VAR_FIELD(m_Contacts, kFieldPrivate)
        .RI2VAR_METHOD(get_impulse)
        .RI2VAR_METHOD(get_relativeVelocity)
        .RI2VAR_METHOD(get_rigidbody)
        .RI2VAR_METHOD(get_collider)
        .RI2VAR_METHOD(get_contactPoints)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(GetEnumerator)
        .RI2VAR_METHOD(get_legacyVelocity)
        .Attribute<System::ObsoleteAttribute>("Use Collision.relativeVelocity instead.")
        .RI2VAR_METHOD(get_legacyZeroForce)
        .Attribute<System::ObsoleteAttribute>("Will always return zero.")
        .RI2VAR_METHOD(get_legacyBody)
        .Attribute<System::ObsoleteAttribute>(
            "Please use Collision.rigidbody, Collision.transform or Collision.collider instead");
}

void RaycastHit::Describe(ClassBuilder<RaycastHit>& c)
{
    using Self = RaycastHit;
    c.Name("RovedEngine", "RaycastHit")
        .RI2VAR_FIELD(point, kFieldPrivate)
        .RI2VAR_FIELD(normal, kFieldPrivate)
        .RI2VAR_FIELD(faceIndex, kFieldPrivate)
        .RI2VAR_FIELD(distance, kFieldPrivate)
        .RI2VAR_FIELD(triangleCoordinates, kFieldPrivate)
        .RI2VAR_FIELD(m_Collider, kFieldPrivate)
        .RI2VAR_METHOD(get_point)
        .RI2VAR_METHOD(get_normal)
        .RI2VAR_METHOD(get_distance)
        .RI2VAR_METHOD(get_collider);
}

void Physics::Describe(ClassBuilder<Physics>& c)
{
    using Self = Physics;
    // Abstract and sealed together are how the runtime expresses a static class: it can be neither
    // created nor derived from. Raycast and RaycastAll each have several forms, so every entry
    // spells out the full signature to select one.
    c.Name("RovedEngine", "Physics")
        .Abstract()
        .Sealed()
        .RI2VAR_OVERLOAD(Raycast, bool(Vector3, Vector3, RaycastHit&, float, int32_t, QueryTriggerInteraction))
        .RI2VAR_OVERLOAD(Raycast, bool(Ray, RaycastHit&, float, int32_t, QueryTriggerInteraction))
        .RI2VAR_OVERLOAD(Raycast, bool(Ray, RaycastHit&, float, int32_t))
        .RI2VAR_OVERLOAD(RaycastAll, Array<RaycastHit>*(Vector3, Vector3, float, int32_t, QueryTriggerInteraction))
        .RI2VAR_OVERLOAD(RaycastAll, Array<RaycastHit>*(Ray, float, int32_t, QueryTriggerInteraction))
        .RI2VAR_OVERLOAD(RaycastAll, Array<RaycastHit>*(Ray, float, int32_t));
}
} // namespace RovedEngine
