#pragma once

// ControllerColliderHit: one collision of a character controller as its scripts'
// OnControllerColliderHit receives it. The physics module fills the fields (found
// by name, in this order); scripts read them, and may set whether to push.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Physics/Collider.h"

namespace RovedEngine
{
struct ControllerColliderHit : System::Object
{
    CharacterController* m_Controller;
    Collider* m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    bool m_Push;

    void Ctor() {}

    CharacterController* get_controller() { return m_Controller; }
    Collider* get_collider() { return m_Collider; }
    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    Vector3 get_moveDirection() { return m_MoveDirection; }
    float get_moveLength() { return m_MoveLength; }
    bool get_push() { return m_Push; }
    void set_push(bool value) { m_Push = value; }
    // Through the collider: a null collider raises NullReferenceException.
    Rigidbody* get_rigidbody() { return RequireCollider()->get_attachedRigidbody(); }
    GameObject* get_gameObject() { return RequireCollider()->get_gameObject(); }
    Transform* get_transform() { return RequireCollider()->get_transform(); }

    static void Describe(ri2var::ClassBuilder<ControllerColliderHit>& c);

private:
    Collider* RequireCollider();
};
} // namespace RovedEngine
