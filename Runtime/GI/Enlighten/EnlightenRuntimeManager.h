#pragma once

#include "External/GIKit/EnlightenUpdate.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/GI/Enlighten/Hash128Set.h"
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"
#include "Runtime/Lighting/GIChangeHashes.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/SphericalHarmonics.h"

#include <atomic>
#include <map>
#include <string>

class AtlasedSystem;
class HLRTManager;
class EnlightenSceneMapping;
class Light;
class Texture2D;
struct EnlightenRendererInformation;

// One input point of a system as the GI debug view reads it: a word of the point's
// index (low 24 bits) with the top byte 1, its lit colour with alpha 1, its
// position (w 1), its cluster and its spare word.
struct InputLightingPoint
{
    uint32_t id = 0;
    float lit[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 0, 1};
    uint32_t cluster = 0;
    uint32_t reserved = 0;
};

// The output textures of one lightmap atlas, shared by its systems: 0 irradiance,
// 1 the directional output's irradiance, 2 directionality.
struct AtlasTextures
{
    int32_t m_Textures[3] = {0, 0, 0};
    uint8_t m_Changed[3] = {0, 0, 0};
    std::atomic<int32_t> m_SystemReferences{1};
    std::atomic<int32_t> m_OtherReferences{0};

    // Destroys the textures unless a system still writes into them (then logs).
    void Release();
};

// The engine's realtime GI runtime: keeps the kit holding exactly the systems and
// probe sets the loaded scenes need, feeds it lights, the sky and the solver
// settings, and turns its output into atlas textures and light-probe coefficients.
class EnlightenRuntimeManager : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    // ---- IEnlighten ----
    bool UpdateMaterials(Object* renderer, const float color[4]) override;
    bool RefreshSystem(int32_t rendererInstanceID) override;
    void LoadSystems(int32_t sceneHandle) override;
    void AddSystemData(const char* folderPath) override;
    void RefreshAllSystems() override;

    // ---- Per frame ----
    void Update();
    void RecreateUpdateManager();
    int32_t CalculateWorkerThreadCount(int32_t cpuCount) const;
    void UpdateSolverSettings(bool force);
    void ClearAll();

    // ---- Systems and probe sets ----
    void SyncSystems(Hash128Set& required, bool unload);
    void SyncProbeSets(Hash128Set& required, bool unload, const ProbeSetIndexMap& map);
    void SyncWithLoadedData(const ProbeSetIndexMap& map);
    void PublishOutputTextures();
    Hash128 GetSystemDataHash(const Geo::GeoGuid& guid) const;

    // ---- Output textures ----
    uint8_t* GetSystemOutputPointer(const Geo::GeoGuid& guid, AtlasedSystem& system, int32_t outputIndex);
    int32_t GetAtlasRowBytes(const Geo::GeoGuid& guid) const;
    Texture2D* GetAtlasOutputTexture(const Hash128& dataHash, int32_t textureIndex);
    void ReleaseAllAtlasTextures();

    // ---- Debug images (GITextureType: 1 albedo, 2 emission, 3 irradiance,
    // 4 directional irradiance, 7 input-point colours; 0 sizes like 3) ----
    bool GetDebugTextureSize(const Geo::GeoGuid& system, int32_t type, int32_t& width, int32_t& height);
    // A new hidden texture of the system's image, or null.
    Texture2D* CreateDebugTexture(const Geo::GeoGuid& system, int32_t type);
    // Changes whenever the image of that system and type may have changed.
    Hash128 GetDebugTextureHash(const Geo::GeoGuid& system, int32_t type) const;
    // The number of input points of the system, -1 when it or its workspace is not found.
    int32_t GetInputPointCount(const Geo::GeoGuid& system);
    // Every input point with its lit colour, in point order (copied from the kit after a flush).
    bool GetInputLightingDebugPoints(const Geo::GeoGuid& system, dynamic_array<InputLightingPoint>& points);
    // The pixels of an albedo, emission or input-lighting image of that size.
    // A terrain cut into chunk systems: the grid's first system (the one an image
    // is asked for), its size in chunks, the terrain (the first system's first
    // renderer) and the size of one chunk's image.
    struct TerrainChunkGrid
    {
        int32_t firstSystem = -1;
        int32_t numChunksInX = 1;
        int32_t numChunksInY = 1;
        int32_t terrainInstanceID = 0;
        int32_t chunkWidth = 0;
        int32_t chunkHeight = 0;
    };
    // Every chunk's image into its tile of the grid's image; false when a chunk
    // is missing, of another size or names no tile of the grid.
    bool FillTerrainGridPixels(const EnlightenSceneMapping& mapping, const TerrainChunkGrid& grid, int32_t type,
                               ColorRGBA8* pixels);
    bool FillDebugTexturePixels(const Geo::GeoGuid& system, int32_t type, int32_t width, int32_t height,
                                ColorRGBA8* pixels);

    // ---- Inputs ----
    // Re-renders the system's albedo and emission through the meta pass into its
    // material buffers.
    bool UpdateSystemAlbedo(const Geo::GeoGuid& system, bool renderEmission, bool bakedEmission);
    bool IssueAlbedoUpdate(const Geo::GeoGuid& system);
    // Makes the emission of the renderer's materials in the system dynamic and sets
    // it, without rendering; the emissive buffer is built again from the image and
    // takes the colour when the albedo update brings it up to date.
    bool UpdateRendererEmissiveColour(const Hash128& rendererGuid, RadiosityData* data, const float color[4]);
    void UpdateEnvironment();
    void UpdateLights();
    // Lights gone from the scene leave the kit; new or changed ones are sent.
    void ApplyLightChanges(const dynamic_array<LightEntry>& added, const dynamic_array<LightEntry>& removed);
    // Each system waiting for its materials computes its albedo now.
    void ProcessPendingMaterialRefresh();
    void RefreshSystemMaterials(const Hash128& system);
    // The falloff of the realtime lights, made on first use and kept while the
    // manager lives (queued light commands point at it).
    const Enlighten::FalloffTable* GetLightFalloffTable();

    // ---- State (tests and tools read it) ----
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    RadiosityDataManager& GetDataStore() { return m_DataStore; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    void SetCPUCount(int32_t count) { m_CPUCount = count; }
    // With a worker thread the kit queues every request and solves beside the main
    // thread; without, requests act at once and each tick solves one bounce before
    // Update returns (tests and reference frames). Taken by the next update manager.
    void SetUseWorkerThread(bool use) { m_UseWorkerThread = use; }
    bool GetUseWorkerThread() const { return m_UseWorkerThread; }
    const Enlighten::SolverSettings& GetSolverSettings() const { return m_SolverSettings; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }
    size_t GetAddedSystemCount() const { return m_AddedSystems.size(); }
    size_t GetAddedProbeSetCount() const { return m_AddedProbeSets.size(); }
    size_t GetAtlasCount() const { return m_AtlasTextures.size(); }
    AtlasTextures* FindAtlasTextures(const Hash128& atlasHash);
    size_t GetLightCount() { return m_Lights.size(); }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    int32_t GetOutputTextureUpdateCount() const { return m_OutputTextureUpdateCount; }
    const SortedHash128Vector& GetPendingMaterialRefresh() const { return m_PendingMaterialRefresh; }
    int32_t GetPublishCount() const { return m_PublishCount; }
    int32_t GetAlbedoUpdateCount() const { return m_AlbedoUpdateCount; }

private:
    void ApplySystemChanges(const dynamic_array<Hash128>& added, const dynamic_array<LoadedEntry>& removed);
    void ApplyProbeSetChanges(const dynamic_array<Hash128>& added, const dynamic_array<LoadedEntry>& removed,
                              const ProbeSetIndexMap& map);
    bool AddProbeSet(const Hash128& hash, ProbeSetData& data, const ProbeSetIndexMap& map);
    void LoadSystemData(const std::string& folder, Hash128Set& required);
    void LoadProbeSetData(const std::string& folder, Hash128Set& required);
    void ResizeProbeOutput(size_t count);
    void FlushAndWait();
    void UploadChangedTextures();
    void ReleaseUnreferencedAtlases();

    SortedHash128Vector m_PendingMaterialRefresh;
    SortedHash128Vector m_PendingAlbedoUpdates;
    int32_t m_AlbedoUpdateCount = 0;
    int32_t m_OutputTextureUpdateCount = 0;
    RadiosityDataManager m_DataStore;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    class HLRTThreadGroup* m_ThreadGroup = nullptr;
    Enlighten::SolverSettings m_SolverSettings;
    std::map<Geo::GeoGuid, Hash128> m_GuidToDataHash;
    std::map<Geo::GeoGuid, AtlasedSystem*> m_AddedSystems;
    std::map<Hash128, AtlasTextures*, Hash128Less> m_AtlasTextures;
    GuidSet<LightEntry> m_Lights{kMemDefault};
    // Scratch of UpdateLights, kept between frames.
    dynamic_array<Light*> m_CollectedLights{kMemGI};
    GuidSet<LightEntry> m_WantedLights{kMemGI};
    struct CachedLightHash
    {
        int32_t instanceID = 0;
        alignas(16) GILightHashInput input{};
        Hash128 hash;
    };
    dynamic_array<CachedLightHash> m_LightHashCache{kMemGI};
    std::map<Geo::GeoGuid, bool> m_AddedProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput{kMemDynamicArray};
    GuidSet<LoadedEntry> m_LoadedSystems{kMemDefault};
    GuidSet<LoadedEntry> m_LoadedProbeSets{kMemDefault};
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    int32_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentGuid{0, 8};
    int32_t m_CPUCount;
    Enlighten::FalloffTable* m_LightFalloffTable = nullptr;
    int32_t m_PublishCount = 0;
    bool m_UseWorkerThread = false;
};

// The kit system of the engine: marks its atlas textures when its output lands.
class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;
    ~AtlasedSystem() override;
    void CommitOutput() override;

    AtlasTextures* m_Atlas = nullptr;
};

// ---- Module ----
void InitializeEnlightenRuntime();
void CleanupEnlightenRuntime();
void UpdateEnlightenRuntime();
bool HasEnlightenRuntime();
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
// Installs the runtime at start-up and its per-frame hook (the player calls it).
void RegisterEnlightenRuntime();
