/*
 * Holds the 2D physics settings, carries them into Box2D and ties the lifetime of the physics
 * world to the registration of the settings class. The solver values live in process-wide Box2D
 * variables, which PushTuning overwrites from the fields; ResetToDefaults and AwakeAfterLoad call
 * it, so a field changed in another way has no effect on Box2D before the next push. Gravity takes
 * a separate path, going to the world only in AwakeAfterLoad. CheckConsistency is where loaded
 * numbers are brought into range, as PushTuning copies them without checking. The layer matrix is
 * not pushed at all but read by the contact filter for each pair.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics2D/Physics2DGlue.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <box2d/box2d.h>

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(Physics2DSettings, "Physics2DSettings", false)

namespace
{
// A layer's row has one bit per other layer, and a set bit means that the two collide, so this
// value collides with everything.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kGravityNodeFlags = 0x200000;

// Kept outside the object so that it can be read when no settings exist; until the first push it
// equals the default.
float gVelocityThreshold = 1.0f;

float ClampSetting(float value, float low, float high)
{
    return std::clamp(value, low, high);
}
} // namespace

float GetPhysics2DVelocityThreshold()
{
    return gVelocityThreshold;
}

// Gives null for an empty reference, for an unregistered material class, and for an ID that now
// leads to an object of another class.
Object* PhysicsMaterial2DReference::Resolve() const
{
    if (instanceID == 0 || Object::GetRTTIByClassID(ClassID::PhysicsMaterial2D) == nullptr)
        return nullptr;
    Object* object = DereferenceInstanceID(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID::PhysicsMaterial2D) ? object : nullptr;
}

// The slot holds whatever the global managers stored there: only 2D settings count.
Physics2DSettings* GetPhysics2DSettingsIfExists()
{
    GameManager* manager = GetManagerPtrBySlot(kPhysics2DSettingsSlot);
    return manager != nullptr && manager->GetDynamicClassID() == ClassID::Physics2DSettings
               ? static_cast<Physics2DSettings*>(manager)
               : nullptr;
}

// ---- Object ------------------------------------------------------------------------

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label)
{
}

Physics2DSettings::~Physics2DSettings() = default;

// The angular values are in degrees here and are converted when pushed. The solver variables
// change at once, but the world's gravity does not.
void Physics2DSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Gravity = Vector2f{0.0f, -9.81f};
    m_DefaultMaterial = PhysicsMaterial2DReference{};
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // Emptied first because resize fills only the rows it adds; without this, existing rows would
    // keep their old bits.
    m_LayerCollisionMatrix.clear();
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    PushTuning();
}

// Raises iteration counts to at least 1 and keeps the other solver values above zero, so a stored
// sleep time of 0 becomes 0.0001. The penetration value has its own, much lower upper limit of 1.
// Gravity is left as stored.
void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    m_MinPenetrationForPenalty = ClampSetting(m_MinPenetrationForPenalty, 0.0001f, 1.0f);
    for (float* value : {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection,
                         &m_MaxTranslationSpeed, &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale,
                         &m_TimeToSleep, &m_LinearSleepTolerance, &m_AngularSleepTolerance})
        *value = ClampSetting(*value, 0.0001f, 1000000.0f);
}

void Physics2DSettings::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (Physics2DWorld* holder = GetPhysics2DWorld())
    {
        holder->world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
        if (m_Gravity.x != 0.0f || m_Gravity.y != 0.0f)
        {
            // Box2D does not integrate sleeping bodies, so they would hang where they are under a
            // new gravity until something touched them. Bodies that gravity does not move are left
            // asleep, and with zero gravity there is nothing to wake for.
            for (b2Body* body = holder->world->GetBodyList(); body != nullptr; body = body->GetNext())
                if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
                    body->SetAwake(true);
        }
    }
    PushTuning();
}

// The squared limits are separate Box2D variables and must change together with their bases. The
// rotation is squared after its conversion: 360 degrees become about 6.283 radians and then 39.48.
void Physics2DSettings::PushTuning() const
{
    gVelocityThreshold = m_VelocityThreshold;
    b2_maxLinearCorrection = m_MaxLinearCorrection;
    b2_maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    b2_maxTranslation = m_MaxTranslationSpeed;
    b2_maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    b2_maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    b2_maxRotationSquared = b2_maxRotation * b2_maxRotation;
    b2_linearSlop = m_MinPenetrationForPenalty;
    b2_baumgarte = m_BaumgarteScale;
    b2_toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    b2_timeToSleep = m_TimeToSleep;
    b2_linearSleepTolerance = m_LinearSleepTolerance;
    b2_angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
}

// ---- Layers --------------------------------------------------------------------------

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    ROVED_CHECK(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount, false,
                "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
    return (m_LayerCollisionMatrix[size_t(layerA)] & (1u << uint32_t(layerB))) == 0;
}

void Physics2DSettings::SetIgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore)
{
    ROVED_CHECK_VOID(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount,
                     "Failed SetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
    // Clears or sets a single bit and leaves the row's other layers alone. It runs for both rows
    // so that the answer does not depend on the order of the layers; for a layer paired with
    // itself the second run changes nothing.
    const auto set = [&](int32_t row, int32_t column) {
        uint32_t& bits = m_LayerCollisionMatrix[size_t(row)];
        bits = ignore ? (bits & ~(1u << uint32_t(column))) : (bits | (1u << uint32_t(column)));
    };
    set(layerA, layerB);
    set(layerB, layerA);
}

// ---- Stored form ---------------------------------------------------------------------

template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored data, so moving one changes the layout
    // for formats that are read by position.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kGravityNodeFlags);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");

    const char* hitTriggersName = "m_QueriesHitTriggers";
    const char* startInCollidersName = "m_QueriesStartInColliders";
    // Version 1 data holds the two query switches under older names. Only a converting read looks
    // fields up by name, so the other transfer kinds compile without this test and use the current
    // names.
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        if (transfer.StoredVersionEquals(1))
        {
            hitTriggersName = "m_RaycastsHitTriggers";
            startInCollidersName = "m_RaycastsStartInColliders";
        }
    }
    transfer.Transfer(m_QueriesHitTriggers, hitTriggersName);
    transfer.Transfer(m_QueriesStartInColliders, startInCollidersName);
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // Three one-byte switches precede this point, so the stream is padded before the matrix.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::kIsReading)
    {
        // Every user indexes rows 0..31: a shorter stored matrix is padded with
        // rows that collide with everything instead of being read past its end.
        if (m_LayerCollisionMatrix.size() < size_t(kLayerCount))
            m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    }
}

ROVED_IMPLEMENT_TRANSFER(Physics2DSettings)

// ---- Class registration --------------------------------------------------------------

void InitializePhysics2DSettingsClass()
{
    // This older name is mapped by registration and not by version number, unlike the two query
    // switches in Transfer.
    RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GetGlobalCallbacks().previousSceneUnloaded.Register(&RecreateEmptyPhysics2DWorld);
    // Uses the same gravity as ResetToDefaults, so a world exists before any settings are loaded;
    // AwakeAfterLoad then puts the stored gravity in its place.
    CreatePhysics2DWorld(Vector2f{0.0f, -9.81f});
}

void CleanupPhysics2DSettingsClass()
{
    // Unregistered before the world is destroyed, so that a later scene unload cannot create a new
    // one.
    GetGlobalCallbacks().previousSceneUnloaded.Unregister(&RecreateEmptyPhysics2DWorld);
    DestroyPhysics2DWorld();
}
