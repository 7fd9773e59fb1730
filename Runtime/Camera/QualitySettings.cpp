/*
 * Holds the table of named quality levels and the index of the one in use. A loaded object is
 * transferred, with older stored layouts converted on the way. AwakeAfterLoad then lets the player
 * preference replace the index, and ApplySettings pushes that level into the texture and
 * level-of-detail code. Everything that reads the current level indexes the list without a check,
 * so the list must be non-empty and the index inside it before any such read; CheckConsistency
 * establishes both.
 */
#include "Runtime/Camera/QualitySettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/PlayerPreferences.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(QualitySettings, "QualitySettings", false)

namespace
{
// Stored versions of the whole list and of one level. They are compared separately:
// TransferOldLayout runs for list versions up to 4, and the v-sync conversion for level versions
// up to 1.
constexpr int16_t kQualitySettingsVersion = 5;
constexpr int16_t kQualitySettingVersion = 2;

// 3 becomes 2 (cascades and bone weights come in 1, 2 and 4).
int32_t OneTwoOrFour(int32_t value)
{
    // Clamping comes first, so that 3 is the one value left to correct: 0 becomes 1, 9 becomes 4,
    // and 3 drops to 2.
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to a sample count of 0, 2, 4 or 8. For example 1 gives 0, 3 gives 2, 7 gives 4 and
// 16 gives 8; negative input gives 0 as well.
int32_t AntiAliasingSamples(int32_t value)
{
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}

// Fields without a parameter keep the defaults of the struct, such as shadowProjection 1 and
// maximumLODLevel 0. The single fromGood argument drives three switches that change together from
// "Good" upwards.
QualitySetting MakeLevel(const char* name, int32_t pixelLights, int32_t shadows, int32_t shadowResolution,
                         int32_t shadowCascades, float shadowDistance, int32_t blendWeights, int32_t textureQuality,
                         int32_t anisotropic, int32_t antiAliasing, int32_t vSync, bool softParticles, bool fromGood,
                         float lodBias, int32_t raycastBudget)
{
    QualitySetting level;
    level.name = name;
    level.pixelLightCount = pixelLights;
    level.shadows = shadows;
    level.shadowResolution = shadowResolution;
    level.shadowCascades = shadowCascades;
    level.shadowDistance = shadowDistance;
    level.blendWeights = blendWeights;
    level.textureQuality = textureQuality;
    level.anisotropicTextures = anisotropic;
    level.antiAliasing = antiAliasing;
    level.vSyncCount = vSync;
    level.softParticles = softParticles;
    level.softVegetation = fromGood;
    level.realtimeReflectionProbes = fromGood;
    level.billboardsFaceCameraPosition = fromGood;
    level.lodBias = lodBias;
    level.particleRaycastBudget = raycastBudget;
    return level;
}

// Kept apart from the list because it is needed twice: as the fourth default level, and as the one
// level CheckConsistency puts into an empty list.
QualitySetting GoodLevel()
{
    return MakeLevel("Good", 2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 256);
}
} // namespace

template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kQualitySettingVersion);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation");
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    // Ends the run of bools, so that the integers and floats after it start aligned in the stored
    // data. A bool added to this level belongs above this call.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // The first layout stored v-sync as a switch.
        if (transfer.StoredVersionAtMost(1))
        {
            // The switch is seeded from the count already held, then turned back into one. An old
            // level therefore ends with 0 or 1, even though vSyncCount may go up to 2.
            bool syncToVBL = vSyncCount != 0;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}
ROVED_INSTANTIATE_TRANSFER(QualitySetting)

void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = std::clamp(shadowProjection, 0, 1);
    // Cascades and bone weights share the same rounding, so a stored 3 becomes 2 in both.
    shadowCascades = OneTwoOrFour(shadowCascades);
    antiAliasing = AntiAliasingSamples(antiAliasing);
    shadowDistance = std::max(shadowDistance, 0.0f);
    shadowNearPlaneOffset = std::max(shadowNearPlaneOffset, 0.0f);
    blendWeights = OneTwoOrFour(blendWeights);
    textureQuality = std::clamp(textureQuality, 0, 10);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 2);
    vSyncCount = std::clamp(vSyncCount, 0, 2);
    // Written as a comparison so that a NaN also ends up as 0, because NaN > 0 is false.
    lodBias = lodBias > 0.0f ? lodBias : 0.0f;
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

QualitySettings::~QualitySettings() = default;

namespace
{
// The order matters: TransferOldLayout pairs each entry with kDefaultLevelNames by position, and
// the indices 2, 3 and 5 used as defaults in this file mean "Simple", "Good" and "Fantastic".
std::vector<QualitySetting> MakeDefaultQualityLevels()
{
    return {
        MakeLevel("Fastest", 0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 4),
        MakeLevel("Fast", 0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 16),
        MakeLevel("Simple", 1, 1, 0, 1, 20, 2, 0, 1, 0, 1, false, false, 0.7f, 64),
        GoodLevel(),
        MakeLevel("Beautiful", 3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 1024),
        MakeLevel("Fantastic", 4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 4096),
    };
}
} // namespace

namespace
{
// Serves both as the field keys of the six fixed levels in the oldest layouts and as the names
// given back to a six-level list. Must match the order of MakeDefaultQualityLevels.
const char* const kDefaultLevelNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
}

// Older layouts: a default level per platform (the mobile one is current here)
// and, before that, six fixed fields instead of a list.
template <class TransferFunction> void QualitySettings::TransferOldLayout(TransferFunction& transfer)
{
    int32_t standaloneQuality = 3;
    int32_t webPlayerQuality = 3;
    int32_t mobileQuality = 2;
    int32_t editorQuality = 3;
    transfer.Transfer(standaloneQuality, "m_DefaultStandaloneQuality");
    transfer.Transfer(webPlayerQuality, "m_DefaultWebPlayerQuality");
    transfer.Transfer(mobileQuality, "m_DefaultMobileQuality");
    transfer.Transfer(editorQuality, "m_EditorQuality");
    if (transfer.StoredVersionAtMost(3))
    {
        // Each level begins as the default of its position before its old field is transferred
        // over it; at i = 3, for instance, the field "Good" goes into the fourth level.
        std::vector<QualitySetting> levels = MakeDefaultQualityLevels();
        for (size_t i = 0; i < levels.size(); ++i)
        {
            transfer.Transfer(levels[i], kDefaultLevelNames[i]);
            // Levels from list version 2 or older are forced to projection 0, where a newly made
            // level has 1.
            if (transfer.StoredVersionAtMost(2))
                levels[i].shadowProjection = 0;
        }
        m_QualitySettings = levels;
    }
    // Replaces the index that Transfer has just handled, which is why the conversion has to run
    // after the regular fields.
    m_CurrentQuality = mobileQuality;
    // Applies to version 4 data too: a stored list of exactly six levels takes the default names,
    // while a list of another length keeps its own.
    if (m_QualitySettings.size() == 6)
        for (size_t i = 0; i < 6; ++i)
            m_QualitySettings[i].name = EngineString(kDefaultLevelNames[i]);
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kQualitySettingsVersion);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    if constexpr (TransferFunction::kIsConvertingRead)
        if (transfer.StoredVersionAtMost(4))
            TransferOldLayout(transfer);
}

ROVED_IMPLEMENT_TRANSFER(QualitySettings)



void QualitySettings::ResetToDefaults()
{
    m_QualitySettings = MakeDefaultQualityLevels();
    m_CurrentQuality = 5;
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GoodLevel());
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    // Needs at least one level, which the check at the top ensures; with none the upper bound
    // would be -1, below the lower one, and std::clamp would be undefined.
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::AwakeAfterLoad(int32_t awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    // A level list that never went through the consistency check may be empty.
    if (m_QualitySettings.empty())
        CheckConsistency();
    // The loaded index is the fallback passed along with the key. The result is then forced into
    // the list: with six levels, 9 becomes 5 and -1 becomes 0.
    const int32_t preferred = GetPrefInt(kQualityPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = preferred < 0 ? 0 : std::min(GetLevelCount() - 1, preferred);
    ApplySettings();
}

void QualitySettings::SetShadowDistance(float distance)
{
    // Changes the current level itself, so the distance stays with that level when another one
    // becomes current. Negative values and NaN are stored as 0. The list must not be empty.
    m_QualitySettings[size_t(m_CurrentQuality)].shadowDistance = std::max(0.0f, distance);
}

void QualitySettings::ApplySettings()
{
    // GetCurrent would index an empty vector, so nothing is applied until there is a level.
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& current = GetCurrent();
    Texture::SetAnisotropicFiltering(current.anisotropicTextures);
    Texture::SetMasterTextureLimit(current.textureQuality, true);
    Texture2D::SetAsyncUploadBufferSize(current.asyncUploadBufferSize);
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
    {
        lod->SetLODBias(current.lodBias);
        int32_t maximumLevel = current.maximumLODLevel;
        // In play mode the limit cannot fall below the stripped level: with a level's 0 and a
        // stripped 2, 2 is set. Outside play mode the level's own 0 is used.
        if (GetPlayModeFlag())
            maximumLevel = std::max(maximumLevel, m_StrippedMaximumLODLevel);
        lod->SetMaximumLODLevel(maximumLevel);
    }
}

QualitySettings* GetQualitySettings()
{
    GameManager* manager = GetManagerPtrBySlot(kQualitySettingsSlot);
    // The slot hands out the base type, so the class is checked before the cast; a missing manager
    // or one of another class gives null.
    return manager != nullptr && manager->IsDerivedFrom(ClassID::QualitySettings)
               ? static_cast<QualitySettings*>(manager)
               : nullptr;
}
