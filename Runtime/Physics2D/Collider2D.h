#pragma once

// The 2D colliders: a collider turns its stored description into Box2D fixtures
// on a body of the 2D world (its PhysicsBody2D's, else the static ground body in
// world coordinates) and keeps them in step with its transform, layer, enabled
// state and activity. BoxCollider2D is the rectangle form; PolygonCollider2D
// (its own header) the path form.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
class PhysicsBody2D;
class Polygon2D;

// Two 2D vectors count as equal within this squared distance.
inline constexpr float kVector2EqualitySquared = 9.9999994e-11f;

// True under the conditions Box2D's polygon set-up succeeds with: 3..8 points,
// welded points dropped, a convex hull of at least 3 points, edges longer than the
// float epsilon and an area above it.
bool IsValidConvexPolygon2D(const Vector2f* points, int32_t count);
// The hull Box2D's polygon set-up makes of the points, in its order: welded points
// dropped, then gift-wrapped counter-clockwise from the rightmost point (lowest on
// ties). Its count (at most 8), or 0 when the set-up would refuse the points.
int32_t Box2DPolygonHull2D(const Vector2f* points, int32_t count, Vector2f* hull);

// The first active PhysicsBody2D (other than the excluded one) on the game object
// or its nearest ancestor that has one.
PhysicsBody2D* FindAttachedBody2D(GameObject& gameObject, const PhysicsBody2D* excluded);

class Collider2D : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(Collider2D, Behaviour, ClassID::Collider2D)
    ROVED_DECLARE_TRANSFER()
public:
    Collider2D(MemoryLabel label, ObjectCreationMode mode);
    ~Collider2D() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnGameObjectDeactivated(int32_t deactivationMode) override;
    void CleanupBeforeDelete() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    virtual void CreateShapes(const PhysicsBody2D* excludedOwner) = 0;
    // Fits the collider to the paths ("OnSetPolygon2D").
    virtual void SetPolygon(const Polygon2D& polygon) = 0;
    void RecreateShapes(bool reuseContacts, const PhysicsBody2D* excludedOwner);
    void DestroyShapes(bool reuseContacts);
    // One fixture from the definition's shape (shapes null), or one per listed shape.
    void CreateFixtures(const Matrix4x4f& bodyMatrix, b2FixtureDef& definition, b2Body* body,
                        const dynamic_array<b2Shape*>* shapes);
    // The body the shapes hang on and the matrix from collider to body space.
    void GetBodyTransform(b2Body*& body, Matrix4x4f& matrix, const PhysicsBody2D* excludedOwner) const;
    PhysicsBody2D* GetAttachedBody(bool searchHierarchy) const;
    void GetFrictionAndBounciness(float& friction, float& bounciness) const;
    bool OverlapPoint(const Vector2f& worldPoint) const;
    void TransformChanged(uint32_t mask);
    void LayersChanged();
    void WakeTouchingBodies();

    void SetOffset(const Vector2f& offset);
    const Vector2f& GetOffset() const { return m_Offset; }
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used; }
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    Object* GetEffector() const { return m_Effector; }
    void SetEffector(Object* effector) { m_Effector = effector; }
    float GetTransformZ() const;

protected:
    void CacheBodyState(const Matrix4x4f& matrix);
    Vector3f GetOwnerScale(const PhysicsBody2D* owner) const;

    float m_Density = 1.0f;
    PhysicsMaterial2DReference m_Material;
    bool m_IsTrigger = false;
    bool m_UsedByEffector = false;
    Vector2f m_Offset{0.0f, 0.0f};

    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_CachedBodyMatrix;
    Vector3f m_CachedBodyScale{1.0f, 1.0f, 1.0f};
    Object* m_Effector = nullptr;
};

class BoxCollider2D final : public Collider2D
{
    ROVED_DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D, ClassID::BoxCollider2D)
    ROVED_DECLARE_TRANSFER()
public:
    BoxCollider2D(MemoryLabel label, ObjectCreationMode mode);
    ~BoxCollider2D() override;

    void CheckConsistency() override;
    void ResetToDefaults() override;
    void ResetFromContext() override;
    void CreateShapes(const PhysicsBody2D* excludedOwner) override;
    void SetPolygon(const Polygon2D& polygon) override;

    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }

private:
    Vector2f m_Size{1.0f, 1.0f};
};

// Class initialisation of Collider2D: its message handlers.
void InitializeCollider2DClass();
