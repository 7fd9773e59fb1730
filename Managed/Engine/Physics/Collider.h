#pragma once

// The managed faces of the 3D physics components a character-controller
// collision names: the collider (with the rigid body it belongs to), the rigid
// body and the character controller. Their engine side is the physics module's.

#include "Managed/Engine/BaseClasses/Component.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Vector3.h"

namespace RovedEngine
{
struct Collider;
struct Rigidbody;

namespace ColliderCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Collider::get_attachedRigidbody()", Rigidbody*(Collider*)>
    get_attachedRigidbody;
} // namespace ColliderCalls

namespace RigidbodyCalls
{
inline constexpr ri2var::InternalCall<
    "RovedEngine.Rigidbody::INTERNAL_CALL_MovePosition(RovedEngine.Rigidbody,RovedEngine.Vector3&)",
    void(Rigidbody*, Vector3*)>
    INTERNAL_CALL_MovePosition;
inline constexpr ri2var::InternalCall<
    "RovedEngine.Rigidbody::INTERNAL_CALL_MoveRotation(RovedEngine.Rigidbody,RovedEngine.Quaternion&)",
    void(Rigidbody*, Quaternion*)>
    INTERNAL_CALL_MoveRotation;
} // namespace RigidbodyCalls

struct Collider : Component
{
    // The rigid body the collider belongs to, or null.
    Rigidbody* get_attachedRigidbody() { return ColliderCalls::get_attachedRigidbody(this); }

    static void Describe(ri2var::ClassBuilder<Collider>& c);
};

struct Rigidbody : Component
{
    // Kinematic bodies get a target for the next step; others are placed at once.
    void MovePosition(Vector3 position) { RigidbodyCalls::INTERNAL_CALL_MovePosition(this, &position); }
    void MoveRotation(Quaternion rotation) { RigidbodyCalls::INTERNAL_CALL_MoveRotation(this, &rotation); }

    static void Describe(ri2var::ClassBuilder<Rigidbody>& c);
};

struct CharacterController : Collider
{
    static void Describe(ri2var::ClassBuilder<CharacterController>& c);
};
} // namespace RovedEngine
