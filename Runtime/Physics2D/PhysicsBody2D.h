#pragma once

// The glue of the components that own Box2D bodies and joints: the body the
// fixed step writes back and interpolates, its velocity caches, the engine's mass
// pass (run after every change of a body's fixtures) and the joints that freeze a
// body's position; the joint base whose breaking the step checks. The player
// registers neither class; tests and the physics tool register the body (and a
// joint of their own) to drive contacts, the mass pass, freezing, write-back and
// interpolation.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Utilities/Containers/ListNode.h"

#include <cstdint>
#include <limits>

class b2Body;
class b2Joint;
class PhysicsBody2D;

namespace ClassID
{
inline constexpr int32_t PhysicsJoint2D = 230;
}

// A body's poses for the fixed step and the per-frame interpolation, and its
// pending velocities.
struct Physics2DInterpolation
{
    ListNode<Physics2DInterpolation> node{this};
    PhysicsBody2D* body = nullptr;
    Vector3f previousPosition;
    Quaternionf previousRotation;
    Vector3f lastPosition;
    Quaternionf lastRotation;
    Vector3f currentPosition;
    Quaternionf currentRotation;
    Vector2f pendingVelocity;
    float pendingAngularVelocity = 0.0f; // radians per second
    uint8_t writing = 0;
    uint8_t valid = 0;
    uint8_t hasPendingVelocity = 0;
    uint8_t hasPendingAngularVelocity = 0;
};

class PhysicsBody2D : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(PhysicsBody2D, Behaviour, ClassID::PhysicsBody2D)
public:
    enum Constraints : int32_t
    {
        kFreezePositionX = 1,
        kFreezePositionY = 2,
        kFreezeRotation = 4,
    };
    enum Interpolation : uint8_t
    {
        kNone = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    PhysicsBody2D(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsBody2D() override;

    void AddToManagers() override;
    void RemoveFromManagers() override;
    // A body deleted without being deactivated first still leaves the world.
    void CleanupBeforeDelete() override;

    bool IsSleeping() const;
    bool IsBodyActive() const;
    Vector2f GetVelocity() const;
    // Degrees per second.
    float GetAngularVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    // Degrees per second.
    void SetAngularVelocity(float degreesPerSecond);
    void ApplyPendingVelocity();
    void ApplyPendingAngularVelocity();
    void SetSleeping(bool sleep);
    void ResetBody();
    void RecreateJoints();
    // The owner's constraints: fixed rotation, and (when rebuild) the freeze joints.
    void ApplyMassSettings(bool rebuildJoints);
    // The transform moved outside the write-back: the body follows it.
    void TransformChanged(uint32_t mask);

    b2Body* GetBody() const { return m_Body; }
    float GetMass() const { return m_Mass; }
    void SetMass(float mass) { m_Mass = mass; }
    bool GetUseAutoMass() const { return m_UseAutoMass != 0; }
    void SetUseAutoMass(bool value) { m_UseAutoMass = value ? 1 : 0; }
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    uint8_t GetInterpolation() const { return m_Interpolation; }
    void SetInterpolation(uint8_t mode);
    bool HasInertia() const { return m_HasInertia != 0; }
    float GetInertia() const { return m_Inertia; }
    void SetInertia(float inertia)
    {
        m_Inertia = inertia;
        m_HasInertia = 1;
    }
    bool HasCentreOfMass() const { return m_HasCentreOfMass != 0; }
    const Vector2f& GetCentreOfMass() const { return m_CentreOfMass; }
    void SetCentreOfMass(const Vector2f& centre)
    {
        m_CentreOfMass = centre;
        m_HasCentreOfMass = 1;
    }
    float GetLinearDrag() const { return m_LinearDrag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    b2Joint* GetFreezeJointX() const { return m_FreezeJointX; }
    b2Joint* GetFreezeJointY() const { return m_FreezeJointY; }
    Physics2DInterpolation& GetInterpolationRecord() { return m_Record; }
    ListNode<PhysicsBody2D>& GetBucketNode() { return m_BucketNode; }
    // The colliders of the game object and its children that have no body nearer.
    void RecreateColliders(const PhysicsBody2D* excluded);

private:
    void MoveFixturesOff();

    float m_Mass = 1.0f;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    uint8_t m_UseAutoMass = 0;
    int32_t m_Constraints = 0;
    uint8_t m_Interpolation = kNone;
    uint8_t m_HasCentreOfMass = 0;
    uint8_t m_HasInertia = 0;
    Vector2f m_CentreOfMass;
    float m_Inertia = 0.0f;
    b2Body* m_Body = nullptr;
    b2Joint* m_FreezeJointX = nullptr;
    b2Joint* m_FreezeJointY = nullptr;
    Physics2DInterpolation m_Record;
    ListNode<PhysicsBody2D> m_BucketNode{this};
};

// The engine's mass pass for a body's fixtures (trigger and zero-density fixtures
// add nothing), then the owner's mass settings; Box2D's own for bodies without
// owner and for static and kinematic bodies.
void ResetBodyMass2D(b2Body& body);

// The base of the joint components: the manager checks their break force and
// torque after each step.
class PhysicsJoint2D : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(PhysicsJoint2D, Behaviour, ClassID::PhysicsJoint2D)
public:
    PhysicsJoint2D(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsJoint2D() override;

    void AddToManagers() override;
    void RemoveFromManagers() override;
    void CleanupBeforeDelete() override;

    void Recreate(bool keepReaction);
    Vector2f GetReactionForce(float step) const;
    float GetReactionTorque(float step) const;
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float value) { m_BreakForce = value; }
    void SetBreakTorque(float value) { m_BreakTorque = value; }
    b2Joint* GetJoint() const { return m_Joint; }
    ListNode<PhysicsJoint2D>& GetListNode() { return m_ListNode; }

    void DestroyJoint(bool keepReaction);

protected:
    // Makes the Box2D joint (null when it cannot be made).
    virtual b2Joint* CreateJoint() = 0;

private:
    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    b2Joint* m_Joint = nullptr;
    ListNode<PhysicsJoint2D> m_ListNode{this};
};

// Registers the body class (ClassID 50) and the joint base; for tests and tools,
// never the player. The body's transform handler joins a dispatch table through
// InitializePhysicsBody2DHandlers.
void RegisterPhysicsBody2DClass();
void InitializePhysicsBody2DHandlers();
