#pragma once

// The managed faces of the 3D physics components a character-controller
// collision names: the collider (with the rigid body it belongs to), the rigid
// body and the character controller. Their engine side is the physics module's.

#include "Managed/Engine/Component.h"
#include "Managed/Engine/Quaternion.h"
#include "Managed/Engine/Vector3.h"

namespace RovedEngine
{
struct Collider;
struct Rigidbody;

namespace ColliderCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Collider::get_attachedRigidbody()", Rigidbody*(Collider*)>
    get_attachedRigidbody;
} // namespace ColliderCalls

struct Collider : Component
{
    // The rigid body the collider belongs to, or null.
    Rigidbody* get_attachedRigidbody() { return ColliderCalls::get_attachedRigidbody(this); }

    static void Describe(ri2var::ClassBuilder<Collider>& c);
};

struct Rigidbody : Component
{
    // Until the physics module moves bodies, a move sets the pose at once.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    static void Describe(ri2var::ClassBuilder<Rigidbody>& c);
};

struct CharacterController : Collider
{
    static void Describe(ri2var::ClassBuilder<CharacterController>& c);
};
} // namespace RovedEngine
