#pragma once

// A game object's collision shape in the 3D scene: the shape hangs on the rigid
// body of the game object or of its nearest ancestor that has one, or on a static
// actor of its own placed at the transform. The shape carries the filter words
// the pair filter reads (layer and wanted contact messages, the collider's
// identity, body kind and continuous collision). BoxCollider is the one shape.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class Rigidbody;
class Transform;

// Word 0 bits 8 and up of a shape's filter data: the contact messages scripts want.
uint32_t ContactMessageRequest(uint32_t gameObjectMessageMask);

class Collider : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(Collider, Roved::Component, ClassID::Collider)
    ROVED_DECLARE_TRANSFER()
public:
    Collider(MemoryLabel label, ObjectCreationMode mode);
    ~Collider() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void SupportedMessagesChanged(uint32_t gameObjectMask) override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;
    void CleanupBeforeDelete() override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    virtual Rigidbody* GetAttachedRigidbody() const;
    // World bounds: centre and extents.
    virtual void GetBounds(Vector3f& centre, Vector3f& extents) const;
    virtual void Create(const Rigidbody* ignore) = 0;
    virtual void ScaleChanged() = 0;
    virtual void DestroyShape();
    void RecreateShape();
    void CreateShapeIfActive();
    virtual void CalculateWorldPose(Vector3f& position, Quaternionf& rotation) const;
    virtual void TransformChanged(uint32_t bits);
    virtual void UpdateStaticActorPose();

    void SetMaterial(const PhysicMaterialReference& material);
    int32_t GetMaterialReference() const { return m_Material.instanceID; }
    void UpdateLayer();
    void UpdateBodyMass();
    bool IsIgnoring(const Collider& other) const;
    // Keeps both sets sorted and symmetric.
    void IgnoreCollision(Collider& other, bool ignore);
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignore) const;

    PhysicsKit::Shape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }

protected:
    void CreateWithGeometry(const PhysicsKit::Geometry& geometry, const Rigidbody* ignore);
    // The shape's pose in the body's frame; false (logged) when not finite.
    bool CalculateLocalPose(const Transform& bodyTransform, PhysicsKit::Pose& pose) const;
    void ApplyTriggerFlags();
    bool IsOnStaticActor() const { return m_Shape != nullptr && !m_Shape->getActor()->isDynamic(); }

    PhysicMaterialReference m_Material;
    PhysicsKit::Shape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    dynamic_array<Collider*> m_IgnoredColliders{kMemPhysics};
    float m_ContactOffset = 0.0f;

private:
    void SetupShape(const PhysicsKit::Geometry& geometry, PhysicsKit::RigidActor& actor, int32_t detectionMode,
                    bool collisionsDisabled);
    // The supported-message mask whose contact requests this shape carries.
    uint32_t ContactListenersMask() const;
};

class BoxCollider final : public Collider
{
    ROVED_DECLARE_OBJECT_CLASS(BoxCollider, Collider, ClassID::BoxCollider)
    ROVED_DECLARE_TRANSFER()
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode);
    ~BoxCollider() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    void ResetFromContext() override;

    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void DestroyShape() override;
    void CalculateWorldPose(Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(uint32_t bits) override;
    void UpdateStaticActorPose() override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f GetScaledHalfExtents(const Vector3f& extraScale);
    bool IsNegativeSizeWarningQueued() const { return m_NegativeSizeWarning.node.IsInList(); }

private:
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    PendingWarning m_NegativeSizeWarning;
    PendingWarning m_StaticBatchWarning;
};

// Class initialisation of Collider: its message handlers.
void InitializeColliderClass();
