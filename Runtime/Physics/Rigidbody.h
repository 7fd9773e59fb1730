#pragma once

// A simulated or kinematic body in the 3D scene: one dynamic kit actor on which the
// colliders of its game object (and of descendants without a nearer body) hang.
// Setters store the field and push it into the actor when one exists; the actor is
// rebuilt from the fields when made.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Utilities/Containers/ListNode.h"

struct AnimatorMoveBuiltinData;

class Rigidbody final : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(Rigidbody, Roved::Component, ClassID::Rigidbody)
    ROVED_DECLARE_TRANSFER()
public:
    enum Constraints : int32_t
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezeRotation = 112,
    };
    // Pending flag: the kinematic target came from the transform during this step.
    static constexpr uint32_t kTargetFromTransform = 1;

    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void CleanupBeforeDelete() override;
    void SupportedMessagesChanged(uint32_t gameObjectMask) override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;

    void Create(bool addToScene);
    void ReleaseActor(bool recreateColliders);
    void UpdateMassDistribution();
    void ApplyConstraints();
    void TransformChanged(uint32_t bits);

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool useGravity);
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    void SetSolverIterations(int32_t count);
    void SetSolverVelocityIterations(int32_t count);
    void SetInertiaTensor(const Vector3f& tensor);
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    void SetCenterOfMass(const Vector3f& centre);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void AddForce(const Vector3f& force, int32_t mode);
    // Root motion of the game object's animator: the body moves itself and marks the record handled.
    void ApplyRootMotion(AnimatorMoveBuiltinData& record);
    void WakeUp();

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    bool IsSleeping() const;

    PhysicsKit::RigidActor* GetActor() const { return m_Actor; }
    // The index of the vehicle this body drives, -1 for none.
    int32_t GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicleIndex(int32_t index) { m_VehicleIndex = index; }
    bool IsInScene() const { return m_InScene; }
    uint32_t GetPendingFlags() const { return m_PendingFlags; }
    void ClearPendingFlags() { m_PendingFlags = 0; }
    InterpolationInfo* GetInterpolationInfo() const { return m_Interpolation; }
    ListNode<Rigidbody>& GetDepthNode() { return m_DepthNode; }

private:
    void UpdateInterpolationInfo();
    void RecreateAttachedColliders();
    void ApplyAllSettings();
    void SetSolverCounts(uint32_t position, uint32_t velocity);
    void SetPoseParts(const Vector3f* position, const Quaternionf* rotation);
    void MovePoseParts(const Vector3f* position, const Quaternionf* rotation);

    ListNode<Rigidbody> m_DepthNode{this};
    PhysicsKit::RigidActor* m_Actor = nullptr;
    int32_t m_VehicleIndex = -1;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    bool m_ImplicitInertia = true;
    bool m_ImplicitCenterOfMass = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    uint8_t m_Interpolate = 0;
    uint32_t m_PendingFlags = 0;
    InterpolationInfo* m_Interpolation = nullptr;
};

// Class initialisation of Rigidbody: its message handlers.
void InitializeRigidbodyClass();
