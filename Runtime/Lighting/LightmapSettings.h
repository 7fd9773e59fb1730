#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class AwakeOrderQueue;
class Texture2D;

// The settings of the realtime GI solver and which kinds of lightmap are in use.
struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0: the sky lighting is realtime GI, 1: it is baked.
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    bool IsEnvironmentRealtime() const
    {
        return m_EnableRealtimeLightmaps && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One baked lightmap: its colour texture and its indirect texture.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The scene's baked and realtime lightmaps, its light probes, the GI settings and
// the realtime GI scene mapping. The active scene's sits in manager-context slot
// 25. What renderers read every frame lives in a shared, copy-on-write record.
class LightmapSettings : public LevelGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager, ClassID::LightmapSettings)
    ROVED_DECLARE_TRANSFER()
public:
    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    void ResetToDefaults() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    // ---- The shared render record ----
    SharedLightmapSettingsData& GetSharedData();
    // A reference for a render loop, released with ThreadSharedObject::Release.
    SharedLightmapSettingsData* AcquireSharedData();
    // Makes the record private before the main thread changes it.
    void UnshareSharedData();
    void UpdateLightmapTextureIDs();
    void SetRealtimeLightmapTextureIDs(const SharedLightmapSettingsData::DynamicLightmap* triples, size_t count);

    // ---- Loaded scenes ----
    // The hooks keep the active settings valid for every loaded scene: an added
    // scene's lightmaps and GI mapping are appended (its renderers' indices moved
    // past the active ones), an unloaded scene's are cut out again.
    static void RegisterSceneCallbacks();
    static void UnregisterSceneCallbacks();
    static void OnSceneLoaded(int32_t sceneHandle, AwakeOrderQueue& loadedObjects, int32_t loadMode);
    static void OnSceneUnloaded(int32_t sceneHandle);
    static void OnActiveSceneChanged(int32_t previousScene, int32_t newScene);

    // At most this many lightmaps in total.
    static constexpr int32_t kMaxLightmapCount = 65533;
    // False (and the error logged) when the total would pass the limit.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    PackedIndexShift RemoveSceneLightmaps(int32_t sceneHandle);
    void ResetSceneRanges(int32_t sceneHandle);
    void MergeAdditiveScene(int32_t sceneHandle, AwakeOrderQueue& loadedObjects);
    // Takes over the merged state of the previously active settings.
    void TakeOverLoadedScenes(LightmapSettings& previous);

    // ---- Queries ----
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    LightProbes* GetLightProbes() const { return m_LightProbes.Get(); }
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    TextureDecodeValues GetLightmapDecodeValues() const;
    static TextureDecodeValues GetDynamicLightmapDecodeValues();

    // ---- Serialized ----
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    // Not serialized: which part of m_Lightmaps came from which loaded scene.
    dynamic_array<SceneRange> sceneLightmapRanges;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;

private:
    SharedLightmapSettingsData* m_SharedData = nullptr;
};

// The active scene's settings (manager-context slot 25); the Ptr form answers
// null while none are installed.
LightmapSettings& GetLightmapSettings();
LightmapSettings* GetLightmapSettingsPtr();
// The installed settings' GI settings, the defaults while none are installed.
const GISettings& GetGISettings();
// The active scene's light probes, null without settings or probes.
LightProbes* GetLightProbes();
// The active scene's light-probe cell holding the position, walked to from the
// cell given (in/out), with its weights; false when the scene has no cells.
bool LocateSceneLightProbe(const Vector3f& position, int32_t& cell, float weights[4], float& t);
// The first loaded manager deriving from LightmapSettings, or null.
LightmapSettings* FindLightmapSettingsInLoadedObjects(const AwakeOrderQueue& loadedObjects);
// The texture's ID, or the black texture's when there is no texture.
TextureID GetTextureIDOrBlack(const Texture2D* texture);
