/*
 * Declares the manager that stands between the physics kit and the scripts, with the records it
 * buffers for them. During a step the kit calls the EventForwarder, which passes trigger, contact
 * and constraint events to the manager's On methods, and these only record them. DispatchEvents
 * later turns the records into messages, so scripts do not run inside the kit's callbacks.
 * Touching trigger pairs outlive a step in two maps, one for pairs whose objects want stay
 * messages and one for the rest. Removal from them is marked first and carried out after the
 * dispatch.
 */
#pragma once

// The project's 3D physics manager: its stored settings (gravity, thresholds,
// solver iterations, the layer collision matrix), the per-step state (rigid-body
// depth lists, interpolation, deferred collider warnings), the event buffers and
// trigger pairs of the contact events, and the ray queries of the main scene.

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Physics/PhysicsTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Containers/ListNode.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <map>
#include <string>

class Collider;
class Rigidbody;

// Repeats the colliders of its pair, so a point can be read without the report it came from.
struct ContactReportPoint
{
    Collider* colliderA;
    Collider* colliderB;
    Vector3f point;
    Vector3f normal;
    float separation;
};

// One reported contact pair, the argument of the collision messages (kind 100004).
struct ContactReport
{
    uint32_t events = 0; // 4 touch found, 8 persists, 16 lost
    uint8_t side = 0;    // which body the script is told about (set while dispatching)
    // Null when the actor has no rigid body component. Messages for that side then go to the
    // collider's game object.
    Rigidbody* rigidbodyA = nullptr;
    Rigidbody* rigidbodyB = nullptr;
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    // Sum of the impulses at the points, zero when the kit reports none.
    Vector3f totalImpulse;
    // Velocity of A minus velocity of B, whichever side is being told. An actor that is not
    // dynamic counts as zero.
    Vector3f relativeVelocity;
    // Reserved once for kMaxContactPoints and cleared without being freed, as reports are reused
    // from step to step.
    dynamic_array<ContactReportPoint> points{kMemPhysics};
};

// A collider's warning, printed once per fixed step by the manager while queued.
struct PendingWarning
{
    // The node is part of the warning and points back to it, so queuing links this very object. It
    // must be unlinked before it is destroyed.
    ListNode<PendingWarning> node{this};
    std::string message;
    Object* context = nullptr;
    bool isWarning = true;
};

// The node of an interpolated rigid body.
struct InterpolationInfo
{
    // Linked into the manager's interpolation list in place, so this record has to stay at its
    // address while it is queued.
    ListNode<InterpolationInfo> node{this};
    Vector3f previousPosition;
    Quaternionf previousRotation;
    Rigidbody* body = nullptr;
    uint32_t reset = 1;
};

// The int32_t base matches the type of the triggerRule parameter of the ray queries.
enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// Found through the manager slot by GetPhysicsManagerIfExists. The main scene holds a pointer to
// its event callback, so an instance must stay where it was created, and CleanupBeforeDelete has
// to run before it goes away.
class PhysicsManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager, ClassID::PhysicsManager)
    ROVED_DECLARE_TRANSFER()
public:
    // Tied to the width of a matrix row: one bit per layer in a uint32_t. A larger count would
    // need wider rows.
    static constexpr int32_t kLayerCount = 32;
    // Number of depth lists, so the usable depths are 0 to 63.
    static constexpr int32_t kMaxDepth = 64;
    // Size of the buffer the points of a pair are extracted into and of the storage reserved in
    // each report.
    static constexpr uint32_t kMaxContactPoints = 16;

    PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void ResetToDefaults() override;
    void CleanupBeforeDelete() override;

    // ---- Settings ----
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    // Ignored when the kit is not running or the value is not above zero.
    void SetDefaultContactOffset(float value);
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    const Vector3f& GetGravity() const { return m_Gravity; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    int32_t GetSolverIterationCount() const { return m_SolverIterationCount; }
    int32_t GetSolverVelocityIterations() const { return m_SolverVelocityIterations; }
    // Rows are indexed by layer, and a set bit means the two layers collide. A read pads short
    // matrices, so at least 32 rows can be relied on afterwards.
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void ApplyDefaultMaterial();

    // ---- Step (fixed step, pose write-back, interpolation) ----
    void FixedUpdate();
    void RestoreBodyPoses();
    void UpdateInterpolation();
    // The poses between the last two steps (elapsed: time since the last step).
    void InterpolatePoses(float elapsed, float fixedStep);
    void SetRigidbodyDepth(ListNode<Rigidbody>& node, int32_t depth);
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    void QueueWarning(PendingWarning& warning);
    ListNode<InterpolationInfo>& GetInterpolationList() { return m_InterpolationList; }

    // ---- Events ----
    void OnTriggerPairs(PhysicsKit::TriggerPair* pairs, uint32_t count);
    void OnContactPairs(const PhysicsKit::ContactPairHeader& header, const PhysicsKit::ContactPair* pairs,
                        uint32_t count);
    void OnConstraintBreak(PhysicsKit::ConstraintInfo* constraints, uint32_t count);
    // Bodies falling asleep or waking take no part in the scripts' events.
    void OnWake(PhysicsKit::RigidActor**, uint32_t) {}
    void OnSleep(PhysicsKit::RigidActor**, uint32_t) {}
    // Runs scripts, so it belongs after the step has finished and the poses are written back. It
    // empties the event buffers and purges the removed trigger pairs.
    void DispatchEvents();
    // Sends no exit message and leaves the entry in its map, marked, so it may be called from a
    // script during the dispatch.
    void ForgetTriggerPairsOfCollider(Collider& collider);
    void ForgetTriggerPairsOfRigidbody(Rigidbody& body);
    // For a collider whose objects come to want stay messages while it is already touching
    // something. Pairs are otherwise sorted into a map just once, when the touch is found.
    void PromoteTriggerPairsOfCollider(Collider& collider);
    void PromoteTriggerPairsOfRigidbody(Rigidbody& body);
    void ClearTriggerPairs();
    PhysicsKit::SimulationEventCallback& GetEventCallback() { return m_EventCallback; }

    // ---- Queries ----
    bool Raycast(const Vector3f& origin, const Vector3f& unitDirection, RaycastHit& hit, uint32_t layerMask,
                 int32_t triggerRule, float maxDistance);
    // Valid until the next call.
    const dynamic_array<RaycastHit>& RaycastAll(const Vector3f& origin, const Vector3f& unitDirection,
                                                uint32_t layerMask, int32_t triggerRule, float maxDistance);

    // Read by tests and the sample's tool: the events of the last step.
    size_t GetBufferedTriggerEventCount() const { return m_TriggerEvents.size(); }
    size_t GetStayTriggerPairCount() const;
    // Counts map entries: a promoted pair is in both maps and counts twice, and marked entries
    // count until the purge.
    size_t GetTriggerPairCount() const { return m_TriggerPairsStay.size() + m_TriggerPairsOther.size(); }

private:
    friend struct PhysicsManagerAccess;

    // Holds plain collider pointers from the step to the dispatch, where both shapes are checked
    // again before the event is used.
    struct TriggerEvent
    {
        uint32_t status;
        Collider* trigger;
        Collider* other;
    };
    using TriggerKey = std::pair<const void*, const void*>;
    // The map key is the pair of shape addresses, trigger first, and is only compared, never
    // dereferenced. The colliders are kept here so that they can still be named after a shape is
    // gone.
    struct TriggerPairEntry
    {
        // Set instead of erasing, so loops over the map stay valid while scripts run. A marked
        // entry gets no more stay messages.
        bool removed = false;
        Collider* trigger = nullptr;
        Collider* other = nullptr;
    };
    using TriggerMap = std::map<TriggerKey, TriggerPairEntry>;

    // Keeps the kit's callback interface out of the manager's own base classes. It stores nothing
    // but the owner and forwards the calls unchanged.
    class EventForwarder final : public PhysicsKit::SimulationEventCallback
    {
    public:
        explicit EventForwarder(PhysicsManager& owner) : m_Owner(owner) {}
        void onConstraintBreak(PhysicsKit::ConstraintInfo* constraints, uint32_t count) override
        {
            m_Owner.OnConstraintBreak(constraints, count);
        }
        void onWake(PhysicsKit::RigidActor** actors, uint32_t count) override { m_Owner.OnWake(actors, count); }
        void onSleep(PhysicsKit::RigidActor** actors, uint32_t count) override { m_Owner.OnSleep(actors, count); }
        void onContact(const PhysicsKit::ContactPairHeader& header, const PhysicsKit::ContactPair* pairs,
                       uint32_t count) override
        {
            m_Owner.OnContactPairs(header, pairs, count);
        }
        void onTrigger(PhysicsKit::TriggerPair* pairs, uint32_t count) override { m_Owner.OnTriggerPairs(pairs, count); }

    private:
        // Bound to the manager that contains the forwarder, so the two live and die together.
        PhysicsManager& m_Owner;
    };

    void WriteBackPoses();
    void ReportDeferredWarnings();
    void DispatchTriggerEnterExit();
    void DispatchTriggerStay();
    void DispatchCollisions();
    void DispatchJointBreaks();
    void PurgeRemovedTriggerPairs();
    // Does nothing for an unknown key or an entry already marked, so a caller may try both maps in
    // turn.
    void MarkRemoved(TriggerMap& map, dynamic_array<TriggerKey>& removals, const TriggerKey& key);
    template <class Predicate> void ForgetTriggerPairs(Predicate matches);
    template <class Predicate> void PromoteTriggerPairs(Predicate matches);

    // Settings, in stored order where they are stored.
    Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    float m_BounceThreshold = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    // Kept as an instance ID and looked up on demand, so it may name an object that does not
    // exist.
    PhysicMaterialReference m_DefaultMaterial;
    // The result of the last ApplyDefaultMaterial, null if the reference did not resolve. It does
    // not follow later changes of the reference by itself.
    Object* m_ResolvedDefaultMaterial = nullptr;
    int32_t m_SolverIterationCount = 6;
    int32_t m_SolverVelocityIterations = 1;
    dynamic_array<uint32_t> m_LayerCollisionMatrix{kMemPhysics};
    // Collected in the constructor, and left empty if the kit was not running then.
    dynamic_array<int32_t> m_ColliderClassIDs{kMemPhysics};
    bool m_RigidbodyClassPresent = false;

    // Step state.
    ListNode<InterpolationInfo> m_InterpolationList;
    // Indexed by depth. The bodies' own nodes are linked in, so the lists own nothing.
    ListNode<Rigidbody> m_DepthLists[kMaxDepth];
    ListNode<PendingWarning> m_Warnings;
    bool m_TransformMessageEnabled = true;

    // Event state.
    EventForwarder m_EventCallback{*this};
    dynamic_array<TriggerEvent> m_TriggerEvents{kMemPhysics};
    // Owned by the manager. After their messages the reports move to m_SpareReports, and the
    // destructor deletes those in either list.
    dynamic_array<ContactReport*> m_ContactReports{kMemPhysics};
    dynamic_array<ContactReport*> m_SpareReports{kMemPhysics};
    // Instance IDs rather than pointers, so an entry cannot dangle if its object is destroyed
    // before the dispatch.
    dynamic_array<int32_t> m_BrokenJoints{kMemPhysics};
    // Pairs that get a stay message at each dispatch.
    TriggerMap m_TriggerPairsStay;
    // Pairs for which nobody wanted stay messages when the touch was found. They are remembered so
    // that they can be promoted later and so that a removed shape can still be traced to its
    // colliders.
    TriggerMap m_TriggerPairsOther;
    // Keys of marked entries in the stay map, so the purge need not walk the whole map. A key may
    // be here although its entry has come back to life.
    dynamic_array<TriggerKey> m_StayRemovals{kMemPhysics};
    dynamic_array<TriggerKey> m_OtherRemovals{kMemPhysics};

    // Query state.
    dynamic_array<RaycastHit> m_RaycastResults{kMemPhysics};
};

// For callers that know the manager exists; the other function returns null when the slot is empty
// or holds a manager of another class.
PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerIfExists();
