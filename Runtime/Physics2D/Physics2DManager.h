#pragma once

// The 2D physics module: the one implementation of IPhysics2D. It owns the fixed
// step of the 2D world (Box2D's step, the write-back of body poses, joint breaks
// and the dispatch of collision messages), the per-frame interpolation of body
// poses, the pairs of colliders that never collide, and the interface's queries.

#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Physics2D/PhysicsBody2D.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <set>
#include <utility>

class Collider2D;

// Something that acts once per fixed step, after the bodies' poses are written
// back, for as long as it holds its Box2D object (a listener whose object is gone
// is skipped, not unlinked).
class Physics2DStepListener
{
public:
    virtual ~Physics2DStepListener() = default;
    virtual void FixedStep(float step) = 0;

    ListNode<Physics2DStepListener> node{this};
    void* physicsObject = nullptr;
};

class Physics2DManager final : public IPhysics2D
{
public:
    static constexpr int32_t kBucketCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;

    // ---- IPhysics2D ----
    void Simulate() override;
    void UpdateTransforms() override;
    ri2var::Object* GetCollisionObject(ContactRecord2D& record) override;
    bool RaycastTest(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask, RaycastHit2D& hit,
                     float distance) override;
    GameObject* GetColliderOwner(const RaycastHit2D& hit) override;
    int32_t WriteRaycastHits(const dynamic_array<RaycastSegment2D>& segments, RaycastHitRecord2D* hits,
                             uint32_t layerMask, int32_t maxCount) override;
    int32_t ResolveInstanceIDs(const int32_t* instanceIDs, Object** colliders, int32_t count) override;
    void ConvertContacts(SegmentContact2D* records, int32_t recordCount, Object* const* colliders,
                         int32_t colliderCount) override;

    // ---- Ignored pairs ----
    bool IsPairIgnored(const Collider2D* a, const Collider2D* b) const;
    void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore);
    void ForgetCollider(const Collider2D& collider);

    // ---- Members ----
    void AddBody(PhysicsBody2D& body, int32_t bucket);
    void AddJoint(PhysicsJoint2D& joint);
    // Listeners leave the list when destroyed or unlinked.
    void AddStepListener(Physics2DStepListener& listener);
    void RequestInterpolationRebuild() { m_RebuildInterpolation = 1; }
    bool AreTransformMessagesOn() const { return m_TransformMessagesOn != 0; }
    const ListNode<Physics2DInterpolation>& GetInterpolationList() const { return m_InterpolationList; }

private:
    void SetColliderTransformMessages(bool on);
    void WriteBackBodies();
    void WriteBackBody(PhysicsBody2D& body);
    void CallStepListeners(float step);
    void BreakJoints(float step);

    using Pair = std::pair<const Collider2D*, const Collider2D*>;
    static Pair MakePair(const Collider2D* a, const Collider2D* b);

    std::set<Pair> m_IgnoredPairs;
    ListNode<PhysicsBody2D> m_Buckets[kBucketCount];
    ListNode<Physics2DStepListener> m_StepListeners;
    ListNode<PhysicsJoint2D> m_Joints;
    ListNode<Physics2DInterpolation> m_InterpolationList;
    dynamic_array<int32_t> m_ColliderClassIDs;
    uint8_t m_TransformMessagesOn = 1;
    uint8_t m_RebuildInterpolation = 1;
};

// The module object (null before engine start-up and after shutdown).
Physics2DManager* GetPhysics2DManager();
// Installs the module's creation and shutdown in the engine's module list.
void RegisterPhysics2DModule();
// Creates and destroys the module directly (tests and tools without the module list).
void CreatePhysics2DModule();
void DestroyPhysics2DModule();
