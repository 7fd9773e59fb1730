/*
 * Registers the collider, rigid body, character controller and controller hit types with the
 * runtime, and supplies the null check behind the hit's derived getters. Those getters for rigid
 * body, game object and transform go through RequireCollider before they touch the collider.
 */
#include "Managed/Engine/Physics/ControllerColliderHit.h"

#include "Managed/Engine/Transform/Transform.h"

using namespace ri2var;

namespace RovedEngine
{
void Collider::Describe(ClassBuilder<Collider>& c)
{
    using Self = Collider;
    c.Name("RovedEngine", "Collider").Parent<Component>().RI2VAR_METHOD(get_attachedRigidbody);
}

void Rigidbody::Describe(ClassBuilder<Rigidbody>& c)
{
    using Self = Rigidbody;
    c.Name("RovedEngine", "Rigidbody")
        .Parent<Component>()
        .Sealed()
        .RI2VAR_METHOD(MovePosition)
        .RI2VAR_METHOD(MoveRotation);
}

// Collider is its managed parent, matching the C++ base, which is why Collider itself is not
// registered as sealed while this type is.
void CharacterController::Describe(ClassBuilder<CharacterController>& c)
{
    c.Name("RovedEngine", "CharacterController").Parent<Collider>().Sealed();
}

// Tests only the reference. A collider that is set but whose native object is gone is returned as
// it is.
Collider* ControllerColliderHit::RequireCollider()
{
    if (m_Collider == nullptr)
        RaiseNullReference();
    return m_Collider;
}

// The fields are listed in the order of their declaration; keep both lists in step when adding
// one.
void ControllerColliderHit::Describe(ClassBuilder<ControllerColliderHit>& c)
{
    using Self = ControllerColliderHit;
    c.Name("RovedEngine", "ControllerColliderHit")
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(m_Controller, kFieldPrivate)
        .RI2VAR_FIELD(m_Collider, kFieldPrivate)
        .RI2VAR_FIELD(m_Point, kFieldPrivate)
        .RI2VAR_FIELD(m_Normal, kFieldPrivate)
        .RI2VAR_FIELD(m_MoveDirection, kFieldPrivate)
        .RI2VAR_FIELD(m_MoveLength, kFieldPrivate)
        .RI2VAR_FIELD(m_Push, kFieldPrivate)
        .RI2VAR_METHOD(get_controller)
        .RI2VAR_METHOD(get_collider)
        .RI2VAR_METHOD(get_rigidbody)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(get_point)
        .RI2VAR_METHOD(get_normal)
        .RI2VAR_METHOD(get_moveDirection)
        .RI2VAR_METHOD(get_moveLength)
        .RI2VAR_METHOD(get_push)
        .RI2VAR_METHOD(set_push);
}
} // namespace RovedEngine
