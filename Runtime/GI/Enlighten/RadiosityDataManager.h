#pragma once

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/Hash128Set.h"

#include <map>
#include <string>

// Everything loaded from one GI system's data files, and the material buffers that
// albedo and emission updates write into (created on first use). Owns every pointer.
struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    void* visibilityData = nullptr;
    Enlighten::RadSystemCore* system = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    TexelIdMap* texelIdMap = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    void* dynamicMaterialWorkspace = nullptr;
    void* albedoBuffer = nullptr;
    void* emissiveBuffer = nullptr;

    bool GetOutputTextureSize(int32_t& width, int32_t& height) const;
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissiveTextureData();
    void* GetAlbedoBuffer();
    void* GetEmissiveBuffer();
    void* GetDynamicMaterialWorkspace();
    // Needs the core, the material data and the input workspace; false creates nothing.
    bool CreateMaterialBuffers();
    void Release();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* core = nullptr;
    ProbeSetPositions* positions = nullptr;

    void Release();
};

struct Hash128Less
{
    bool operator()(const Hash128& a, const Hash128& b) const { return GIKeys::Less(GIKeys::KeyOf(a), GIKeys::KeyOf(b)); }
};

// The loaded GI data of every system and probe set, keyed by hash, and the sets
// that say which of them are loaded. Main thread only.
class RadiosityDataManager
{
public:
    RadiosityDataManager() = default;
    RadiosityDataManager(const RadiosityDataManager&) = delete;
    RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;
    // Releases what is still loaded (Reset).
    ~RadiosityDataManager() { Reset(); }

    // A system loads in this order; each creates its entry when absent.
    bool LoadInputWorkspace(const std::string& folder, const Hash128& hash);
    bool LoadVisibilityData(const std::string& folder, const Hash128& hash);
    // "rsc", then "rgb" and "ecm"; when either of those fails, or the files do not
    // describe one system (the core names another, a count or size of "iws",
    // "vis", "rgb" or "ecm" is not the core's), the system is unloaded.
    bool LoadSystemCore(const std::string& folder, const Hash128& hash);
    // Material data whose counts or size are not the loaded core's is not kept.
    bool LoadMaterialData(const std::string& folder, const Hash128& hash);
    // "rpc", then "pos"; a core that names another probe set, or positions of
    // another count, unload the set.
    bool LoadProbeSet(const std::string& folder, const Hash128& hash);

    void CommitLoaded();
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    // Unloads the loaded systems the wanted set does not name, and every entry that
    // is in no set at all (a system whose core failed to load is otherwise held for
    // ever).
    void UnloadSystemsNotIn(Hash128Set& wanted);
    void UnloadProbeSetsNotIn(Hash128Set& wanted);

    RadiosityData* FindRadiosityData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);
    // Releases every entry, loaded or not, and empties the sets; the owner calls it
    // once no update reads the data any more.
    void Reset();

    Hash128Set& LoadedSystems() { return m_LoadedSystems; }
    Hash128Set& NewSystems() { return m_NewSystems; }
    Hash128Set& LoadedProbeSets() { return m_LoadedProbeSets; }
    Hash128Set& NewProbeSets() { return m_NewProbeSets; }
    size_t SystemEntryCount() const { return m_SystemData.size(); }
    size_t ProbeSetEntryCount() const { return m_ProbeSetData.size(); }

private:
    Hash128Set m_LoadedSystems{kMemDefault};
    Hash128Set m_NewSystems{kMemDefault};
    std::map<Hash128, RadiosityData, Hash128Less> m_SystemData;
    Hash128Set m_LoadedProbeSets{kMemDefault};
    Hash128Set m_NewProbeSets{kMemDefault};
    std::map<Hash128, ProbeSetData, Hash128Less> m_ProbeSetData;
};
