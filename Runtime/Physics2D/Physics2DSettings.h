#pragma once

// The project's 2D physics settings: gravity, solver iterations, the tuning of the
// solver, the query switches and the layer collision matrix. Every 2D piece reads
// them live; loading pushes gravity into the world and the tuning into the glue.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

namespace ClassID
{
inline constexpr int32_t PhysicsBody2D = 50;
inline constexpr int32_t PhysicsMaterial2D = 62;
inline constexpr int32_t Effector2D = 248;
} // namespace ClassID

// A stored reference to a 2D physics material (a class this player does not
// register, so it never resolves).
struct PhysicsMaterial2DReference
{
    int32_t instanceID = 0;
    Object* Resolve() const;
};

template <> struct SerializeTraits<PhysicsMaterial2DReference>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static const char* GetTypeString() { return "PPtr<PhysicsMaterial2D>"; }
    template <class TransferFunction> static void Transfer(PhysicsMaterial2DReference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};

// The speed below which collisions are inelastic. Box2D takes it per fixture, so
// the colliders read it here; the other tuning values are pushed into the library's
// tuning variables (b2_common.h).
float GetPhysics2DVelocityThreshold();

class Physics2DSettings : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager, ClassID::Physics2DSettings)
    ROVED_DECLARE_TRANSFER()
public:
    static constexpr int32_t kLayerCount = 32;

    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode);
    ~Physics2DSettings() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // True when the two layers do not collide; out-of-range layers log and answer false.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    void SetIgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore);

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity) { m_Gravity = gravity; }
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { m_QueriesHitTriggers = value; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    void SetQueriesStartInColliders(bool value) { m_QueriesStartInColliders = value; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }
    const PhysicsMaterial2DReference& GetDefaultMaterial() const { return m_DefaultMaterial; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

private:
    void PushTuning() const;

    Vector2f m_Gravity{0.0f, -9.81f};
    PhysicsMaterial2DReference m_DefaultMaterial;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
};

// The settings of the manager slot, or null while none is loaded.
Physics2DSettings* GetPhysics2DSettingsIfExists();

// Class initialisation and cleanup: the stored-name rename, the scene-unload
// callback and the world holder.
void InitializePhysics2DSettingsClass();
void CleanupPhysics2DSettingsClass();
