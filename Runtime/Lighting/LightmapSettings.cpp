#include "Runtime/Lighting/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

ROVED_IMPLEMENT_OBJECT_CLASS(LightmapSettings, "LightmapSettings", false)

namespace
{
constexpr int16_t kLightmapSettingsVersion = 7;
constexpr int16_t kGISettingsVersion = 2;
} // namespace

LightmapSettings& GetLightmapSettings()
{
    return *GetLightmapSettingsPtr();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrBySlot(kLightmapSettingsSlot));
}

const GISettings& GetGISettings()
{
    // Before any scene is loaded there are no settings: the defaults stand in.
    static const GISettings kDefaults;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetGISettings() : kDefaults;
}

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

TextureID GetTextureIDOrBlack(const Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_SharedData(new SharedLightmapSettingsData())
{
}

LightmapSettings::~LightmapSettings()
{
    if (m_SharedData != nullptr)
        m_SharedData->ReleaseSelfDeleting();
}

void LightmapSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

void LightmapSettings::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UpdateLightmapTextureIDs();
}

// ---- Serialization -----------------------------------------------------------------------

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kGISettingsVersion);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    // Baked sky lighting means nothing without baked lightmaps: such data stores
    // the realtime mode, and the object keeps what it holds.
    if constexpr (TransferFunction::kIsWriting)
    {
        uint32_t stored = !m_EnableBakedLightmaps && m_EnvironmentLightingMode == 1 ? 0 : m_EnvironmentLightingMode;
        transfer.Transfer(stored, "m_EnvironmentLightingMode");
    }
    else
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        if (transfer.StoredVersionAtMost(1))
        {
            bool dynamicEnvironment = true;
            const bool present = transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = present && !dynamicEnvironment ? 1 : 0;
        }
    }
}

template <class TransferFunction> void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // A read lands in a record no render loop holds.
    if constexpr (TransferFunction::kIsReading)
        UnshareSharedData();
    else if constexpr (TransferFunction::kIsRemapping)
    {
        if (transfer.IsWritingBack())
            UnshareSharedData();
    }
    Super::Transfer(transfer);
    transfer.SetVersion(kLightmapSettingsVersion);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(GetSharedData().lightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        if (transfer.StoredVersionAtMost(3))
            GetSharedData().lightmapsMode = 1;
        if (transfer.StoredVersionAtMost(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
}

ROVED_IMPLEMENT_TRANSFER(LightmapSettings)

// ---- The shared render record ------------------------------------------------------------

SharedLightmapSettingsData& LightmapSettings::GetSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = new SharedLightmapSettingsData();
    return *m_SharedData;
}

SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    SharedLightmapSettingsData& data = GetSharedData();
    data.AddRef();
    return &data;
}

void LightmapSettings::UnshareSharedData()
{
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    SharedLightmapSettingsData* copy = new SharedLightmapSettingsData(*m_SharedData);
    m_SharedData->ReleaseSelfDeleting();
    m_SharedData = copy;
}

void LightmapSettings::UpdateLightmapTextureIDs()
{
    UnshareSharedData();
    SharedLightmapSettingsData& data = GetSharedData();
    data.lightmapTextureIDs.assign(m_Lightmaps.size(), SharedLightmapSettingsData::StaticLightmap{});
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        data.lightmapTextureIDs[i].lightmap = GetTextureIDOrBlack(m_Lightmaps[i].m_Lightmap);
        data.lightmapTextureIDs[i].indirect = GetTextureIDOrBlack(m_Lightmaps[i].m_IndirectLightmap);
    }
}

void LightmapSettings::SetRealtimeLightmapTextureIDs(const SharedLightmapSettingsData::DynamicLightmap* triples,
                                                     size_t count)
{
    UnshareSharedData();
    SharedLightmapSettingsData& data = GetSharedData();
    if (count == 0 || triples == nullptr)
        data.realtimeLightmapTextureIDs.clear();
    else
        data.realtimeLightmapTextureIDs.assign(triples, triples + count);
}

// ---- Queries -----------------------------------------------------------------------------

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->m_Data.m_Tetrahedralization.m_Tetrahedra.empty();
}

// ---- Decode values -----------------------------------------------------------------------

TextureDecodeValues LightmapSettings::GetLightmapDecodeValues() const
{
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : m_Lightmaps[0].m_Lightmap.Get();
    if (first == nullptr)
        return GetTextureDecodeValues(0, false);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace && first->GetStoredColorSpace() != 0;
    return GetTextureDecodeValues(first->GetLightmapFormat(), linear);
}

TextureDecodeValues LightmapSettings::GetDynamicLightmapDecodeValues()
{
    const float exponent = GetActiveColorSpace() == kGammaColorSpace ? static_cast<float>(1.0 / 2.2) : 1.0f;
    return TextureDecodeValues{5.0f, exponent, 0.0f, 0.0f};
}
