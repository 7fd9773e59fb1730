/*
 * Sets up and tears down the physics manager, answers its layer and material questions and moves
 * its settings to and from their stored form. The constructor prepares the matrix and the list
 * heads first and, if the physics kit is running, hooks the manager's event callback into the main
 * scene. Transfer fills the members; gravity and the bounce threshold reach the scene in
 * AwakeAfterLoad, so that has to follow a load. CleanupBeforeDelete undoes the links to bodies,
 * warnings and scene, and the destructor then frees the contact reports.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cmath>

ROVED_IMPLEMENT_OBJECT_CLASS(PhysicsManager, "PhysicsManager", false)

namespace
{
constexpr uint32_t kSettingMetaFlags = 0x800;
constexpr uint32_t kGravityNodeFlags = 0x800 | 0x200000;
// One row of the matrix with all 32 bits set: the layer collides with every other.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Stored iteration counts are kept in 1..255.
int32_t ClampIterations(int32_t value)
{
    // For example, 0 and -3 become 1, 6 stays 6 and 300 becomes 255.
    return value <= 0 ? 1 : (value >= 256 ? 255 : value);
}
} // namespace

// Gives null for ID 0, for an unregistered material class, for an ID that no longer resolves and
// for an object of another type, since an instance ID alone does not say what it names.
Object* PhysicMaterialReference::Resolve() const
{
    if (instanceID == 0 || Object::GetRTTIByClassID(ClassID::PhysicMaterial) == nullptr)
        return nullptr;
    Object* object = DereferenceInstanceID(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID::PhysicMaterial) ? object : nullptr;
}

// Accepts a length within 0.01 of one: 1.005 passes, 1.02 does not. The zero quaternion has length
// 0 and fails, as does one with a NaN or infinite part.
bool IsUnitQuaternion(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(std::sqrt(Dot(q, q)) - 1.0f) < 0.01f;
}

// Dereferences without a test, so the slot must hold a physics manager. Code that may run without
// one uses GetPhysicsManagerIfExists.
PhysicsManager& GetPhysicsManager()
{
    return *GetPhysicsManagerIfExists();
}

// The slot holds whatever the global managers stored there: only a physics manager counts.
PhysicsManager* GetPhysicsManagerIfExists()
{
    GameManager* manager = GetManagerPtrBySlot(kPhysicsManagerSlot);
    return manager != nullptr && manager->GetDynamicClassID() == ClassID::PhysicsManager
               ? static_cast<PhysicsManager*>(manager)
               : nullptr;
}

// ---- Object ------------------------------------------------------------------------

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    // The heads must be made empty before anything is linked or walked, and this happens ahead of
    // the early return, so it holds without the kit as well.
    m_InterpolationList.MakeEmptyHead();
    for (ListNode<Rigidbody>& list : m_DepthLists)
        list.MakeEmptyHead();
    m_Warnings.MakeEmptyHead();
    m_RaycastResults.reserve(128);
    if (GetPhysicsSDK() == nullptr)
        return;
    ApplyDefaultMaterial();
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
    {
        scene->setSimulationEventCallback(nullptr);
        scene->setSimulationEventCallback(&m_EventCallback);
    }
    Object::CollectDerivedClassIDs(ClassID::Collider, m_ColliderClassIDs, false);
    m_RigidbodyClassPresent = Object::GetRTTIByClassID(ClassID::Rigidbody) != nullptr;
}

// A report is in one of the two lists at a time, buffered or spare, so deleting both lists frees
// each report once.
PhysicsManager::~PhysicsManager()
{
    for (ContactReport* report : m_ContactReports)
        DeleteWithLabel(report, kMemPhysics);
    for (ContactReport* report : m_SpareReports)
        DeleteWithLabel(report, kMemPhysics);
}

// The list nodes live inside other objects that may outlast the manager, so they are unlinked here
// rather than left pointing at heads that are about to go. Removing a node changes the list, so
// the loops take the first node again until the head is empty.
void PhysicsManager::CleanupBeforeDelete()
{
    while (!m_InterpolationList.IsEmptyHead())
        m_InterpolationList.next->RemoveFromList();
    for (ListNode<Rigidbody>& list : m_DepthLists)
    {
        while (!list.IsEmptyHead())
            list.next->RemoveFromList();
    }
    while (!m_Warnings.IsEmptyHead())
        m_Warnings.next->RemoveFromList();
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
    {
        // The callback is taken off only if it is still this manager's: another one may have been
        // set since, and that must keep working.
        if (scene->getSimulationEventCallback() == &m_EventCallback)
            scene->setSimulationEventCallback(nullptr);
    }
    Super::CleanupBeforeDelete();
}

void PhysicsManager::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The kit is tested before the scene is asked for. The cloth scene is given the gravity only
    // if it already exists.
    if (PhysicsKit::Scene* scene = GetPhysicsSDK() != nullptr ? GetPhysicsScene() : nullptr)
    {
        scene->setGravity(ToKit(m_Gravity));
        scene->setBounceThresholdVelocity(m_BounceThreshold);
        if (PhysicsKit::Scene* cloth = GetExistingClothScene())
            cloth->setGravity(ToKit(m_Gravity));
    }
    if (GetManagerPtrBySlot(kPhysicsManagerSlot) != nullptr)
        ApplyDefaultMaterial();
}

void PhysicsManager::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Without the kit the settings and trigger pairs below keep their values.
    if (GetPhysicsSDK() == nullptr)
        return;
    m_Gravity = Vector3f{0.0f, -9.81f, 0.0f};
    m_BounceThreshold = 2.0f;
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    m_SolverIterationCount = 6;
    m_SolverVelocityIterations = 1;
    ClearTriggerPairs();
}

// ---- Settings ----------------------------------------------------------------------

bool PhysicsManager::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    ROVED_CHECK(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount, false,
                "layer numbers must be between 0 and %d", kLayerCount - 1);
    // A clear bit means the layers ignore each other: if row 3 is 0xFFFFFFDF, bit 5 is clear and
    // layers 3 and 5 do not collide. Only the row of layerA is read, so both orders agree only
    // while the matrix is symmetric. A layer outside 0..31 yields false.
    return (m_LayerCollisionMatrix[size_t(layerA)] & (1u << uint32_t(layerB))) == 0;
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // Zero, negative and NaN values fail the comparison and leave the old offset in place.
    ROVED_CHECK_VOID(value > 0.0f, "The default contact offset must be greater than zero");
    m_DefaultContactOffset = value;
}

// Changes the kit's material 0 in place and creates none. The stored reference is resolved even
// when the kit is not running.
void PhysicsManager::ApplyDefaultMaterial()
{
    m_ResolvedDefaultMaterial = m_DefaultMaterial.Resolve();
    PhysicsKit::Physics* physics = GetPhysicsSDK();
    PhysicsKit::Material* first = physics != nullptr ? physics->getMaterial(0) : nullptr;
    if (first == nullptr)
        return;
    // No material class is registered, so an unresolved reference is the only case.
    first->dynamicFriction = 0.6f;
    first->staticFriction = 0.6f;
    first->restitution = 0.0f;
}

// ---- Stored form ---------------------------------------------------------------------

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    const bool kitRunning = GetPhysicsSDK() != nullptr;

    transfer.Transfer(m_Gravity, "m_Gravity", kGravityNodeFlags);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kSettingMetaFlags);
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kSettingMetaFlags);

    // Goes through a local so that a read can tell a stored value from a missing one and apply it
    // conditionally below. On a write the local carries the current value.
    float sleepThreshold = m_SleepThreshold;
    const bool sleepPresent = TransferReportingPresence(transfer, sleepThreshold, "m_SleepThreshold", 0);
    float contactOffset = m_DefaultContactOffset;
    const bool offsetPresent = TransferReportingPresence(transfer, contactOffset, "m_DefaultContactOffset", 0);
    int32_t positionIterations = m_SolverIterationCount;
    const bool positionPresent =
        TransferReportingPresence(transfer, positionIterations, "m_SolverIterationCount", 0);
    int32_t velocityIterations = m_SolverVelocityIterations;
    const bool velocityPresent =
        TransferReportingPresence(transfer, velocityIterations, "m_SolverVelocityIterations", 0);

    const char* queriesName = "m_QueriesHitTriggers";
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Data stored as version 1 has this setting under its earlier name. Other transfers use
        // the current one.
        if (transfer.StoredVersionEquals(1))
            queriesName = "m_RaycastsHitTriggers";
    }
    transfer.Transfer(m_QueriesHitTriggers, queriesName);
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    // The two bools before this take a byte each, so the stream is realigned before the matrix.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);

    if constexpr (TransferFunction::kIsReading)
    {
        if (kitRunning && sleepPresent)
            m_SleepThreshold = sleepThreshold;
        // No test of the kit here, because the setter makes its own. A stored offset of 0 is
        // refused there and the present one is kept.
        if (offsetPresent)
            SetDefaultContactOffset(contactOffset);
        if (kitRunning && positionPresent)
            m_SolverIterationCount = ClampIterations(positionIterations);
        if (kitRunning && velocityPresent)
            m_SolverVelocityIterations = ClampIterations(velocityIterations);
        // Every user indexes rows 0..31: shorter stored matrices are padded with
        // rows that collide with everything.
        if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
            m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    }
}

ROVED_IMPLEMENT_TRANSFER(PhysicsManager)
