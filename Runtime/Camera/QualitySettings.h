#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <vector>

// One named quality level: what the rendering code reads of the current one.
struct QualitySetting
{
    EngineString name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 2.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Clamps every value into its range.
    void CheckConsistency();
};

// The named quality levels and the current one (manager-context slot 11). A level
// kept in the player preferences under "RovedGraphicsQuality" overrides the stored
// current level when the settings load.
class QualitySettings : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, ClassID::QualitySettings)
    ROVED_DECLARE_TRANSFER()
public:
    static constexpr const char* kQualityPreferenceKey = "RovedGraphicsQuality";

    QualitySettings(MemoryLabel label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // The six default levels, "Fantastic" current.
    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    int32_t GetLevelCount() const { return int32_t(m_QualitySettings.size()); }
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    void SetShadowDistance(float distance);
    // Pushes the current level into the texture filtering, the texture mip limit
    // and the level-of-detail selection.
    void ApplySettings();

    std::vector<QualitySetting> m_QualitySettings;

private:
    template <class TransferFunction> void TransferOldLayout(TransferFunction& transfer);

public:
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// The manager of manager-context slot 11, or null.
QualitySettings* GetQualitySettings();
