#include "Runtime/GI/Enlighten/RadiosityDataManager.h"

#include <cstring>

// ---- RadiosityData ----
namespace
{
constexpr const char* kTextureDataDescription = "width*height*4 16";

void* KitAllocate(size_t size, const char* description)
{
    return Geo::GeoAlignedMalloc(size, 16, description);
}

template <class T> void KitFree(T*& pointer, const char* description)
{
    Geo::GeoAlignedFree(pointer, description);
    pointer = nullptr;
}
} // namespace

bool RadiosityData::GetOutputTextureSize(int32_t& width, int32_t& height) const
{
    if (system == nullptr)
        return false;
    return Enlighten::GetTextureSize(system, Enlighten::kTextureKindIrradiance, width, height);
}

bool RadiosityData::CreateMaterialBuffers()
{
    if (system == nullptr || materialData == nullptr || inputWorkspace == nullptr)
        return false;
    if (dynamicMaterialWorkspace == nullptr)
        dynamicMaterialWorkspace = Enlighten::CreateDynamicMaterialWorkspace(
            KitAllocate(Enlighten::CalcDynamicMaterialWorkspaceSize(materialData), "dynamicMaterialWorkspaceSize 16"),
            materialData);
    if (albedoBuffer == nullptr)
        albedoBuffer = Enlighten::CreateAlbedoBuffer(
            KitAllocate(Enlighten::CalcAlbedoBufferSize(inputWorkspace), "albedoBuffersSize 16"), inputWorkspace);
    if (emissiveBuffer == nullptr)
        emissiveBuffer = Enlighten::CreateEmissiveBuffer(
            KitAllocate(Enlighten::CalcEmissiveBufferSize(inputWorkspace), "emissiveBuffersSize 16"), inputWorkspace);
    int32_t width = 0, height = 0;
    Enlighten::GetTextureSize(system, Enlighten::kTextureKindIrradiance, width, height);
    KitFree(albedoTextureData, kTextureDataDescription);
    KitFree(emissiveTextureData, kTextureDataDescription);
    const size_t bytes = size_t(width) * size_t(height) * 4;
    albedoTextureData = static_cast<uint8_t*>(KitAllocate(bytes, kTextureDataDescription));
    emissiveTextureData = static_cast<uint8_t*>(KitAllocate(bytes, kTextureDataDescription));
    if (albedoTextureData != nullptr)
        std::memset(albedoTextureData, 0, bytes);
    if (emissiveTextureData != nullptr)
        std::memset(emissiveTextureData, 0, bytes);
    return dynamicMaterialWorkspace != nullptr && albedoBuffer != nullptr && emissiveBuffer != nullptr &&
           albedoTextureData != nullptr && emissiveTextureData != nullptr;
}

namespace
{
template <class T> T* GetOrCreate(RadiosityData& data, T* RadiosityData::*field)
{
    if (data.*field == nullptr && !data.CreateMaterialBuffers())
        return nullptr;
    return data.*field;
}
} // namespace

uint8_t* RadiosityData::GetAlbedoTextureData()
{
    return GetOrCreate(*this, &RadiosityData::albedoTextureData);
}

uint8_t* RadiosityData::GetEmissiveTextureData()
{
    return GetOrCreate(*this, &RadiosityData::emissiveTextureData);
}

void* RadiosityData::GetAlbedoBuffer()
{
    return GetOrCreate(*this, &RadiosityData::albedoBuffer);
}

void* RadiosityData::GetEmissiveBuffer()
{
    return GetOrCreate(*this, &RadiosityData::emissiveBuffer);
}

void* RadiosityData::GetDynamicMaterialWorkspace()
{
    return GetOrCreate(*this, &RadiosityData::dynamicMaterialWorkspace);
}

void RadiosityData::Release()
{
    Enlighten::FreeInputWorkspace(inputWorkspace);
    inputWorkspace = nullptr;
    Enlighten::FreeVisibilityData(visibilityData);
    visibilityData = nullptr;
    Enlighten::FreeRadSystemCore(system);
    system = nullptr;
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(materialData);
    materialData = nullptr;
    if (rgbxTexture != nullptr)
        rgbxTexture->Release();
    rgbxTexture = nullptr;
    ReleaseTexelIdMap(texelIdMap);
    texelIdMap = nullptr;
    KitFree(dynamicMaterialWorkspace, "dynamicMaterialWorkspaceSize 16");
    KitFree(albedoBuffer, "albedoBuffersSize 16");
    KitFree(emissiveBuffer, "emissiveBuffersSize 16");
    KitFree(albedoTextureData, kTextureDataDescription);
    KitFree(emissiveTextureData, kTextureDataDescription);
}

void ProbeSetData::Release()
{
    Enlighten::FreeRadProbeSetCore(core);
    core = nullptr;
    ReleaseProbeSetPositions(positions);
    positions = nullptr;
}

// ---- Manager ----
bool RadiosityDataManager::LoadInputWorkspace(const std::string& folder, const Hash128& hash)
{
    Enlighten::InputWorkspace* workspace = nullptr;
    if (!LoadInputWorkspaceFile(workspace, folder, hash))
        return false;
    m_SystemData[hash].inputWorkspace = workspace;
    return true;
}

bool RadiosityDataManager::LoadVisibilityData(const std::string& folder, const Hash128& hash)
{
    void* visibility = nullptr;
    if (!LoadVisibilityFile(visibility, folder, hash))
        return false;
    m_SystemData[hash].visibilityData = visibility;
    return true;
}

bool RadiosityDataManager::LoadSystemCore(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadSystemCore* core = nullptr;
    if (!LoadRadSystemCoreFile(core, folder, hash))
        return false;
    RadiosityData& data = m_SystemData[hash];
    data.system = core;
    if (!LoadRGBXTextureFile(data.rgbxTexture, folder, hash) || !LoadTexelIdMapFile(data.texelIdMap, folder, hash))
    {
        UnloadSystem(hash);
        return false;
    }
    m_NewSystems.Append(hash);
    return true;
}

bool RadiosityDataManager::LoadMaterialData(const std::string& folder, const Hash128& hash)
{
    Enlighten::ClusterAlbedoWorkspaceMaterialData* material = nullptr;
    if (!LoadMaterialDataFile(material, folder, hash))
        return false;
    m_SystemData[hash].materialData = material;
    return true;
}

bool RadiosityDataManager::LoadProbeSet(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!LoadRadProbeSetCoreFile(core, folder, hash))
        return false;
    ProbeSetData& data = m_ProbeSetData[hash];
    data.core = core;
    if (!LoadProbeSetPositionsFile(data.positions, folder, hash))
    {
        UnloadProbeSet(hash);
        return false;
    }
    m_NewProbeSets.Append(hash);
    return true;
}

void RadiosityDataManager::CommitLoaded()
{
    m_LoadedSystems.Append(m_NewSystems.Items().data(), m_NewSystems.size());
    m_NewSystems.Clear();
    m_LoadedProbeSets.Append(m_NewProbeSets.Items().data(), m_NewProbeSets.size());
    m_NewProbeSets.Clear();
}

void RadiosityDataManager::Reset()
{
    for (auto& entry : m_SystemData)
        entry.second.Release();
    m_SystemData.clear();
    for (auto& entry : m_ProbeSetData)
        entry.second.Release();
    m_ProbeSetData.clear();
    m_LoadedSystems.Clear();
    m_NewSystems.Clear();
    m_LoadedProbeSets.Clear();
    m_NewProbeSets.Clear();
}

void RadiosityDataManager::UnloadSystem(const Hash128& hash)
{
    auto found = m_SystemData.find(hash);
    if (found != m_SystemData.end())
    {
        found->second.Release();
        m_SystemData.erase(found);
    }
    m_LoadedSystems.Remove(hash);
    m_NewSystems.Remove(hash);
}

void RadiosityDataManager::UnloadProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSetData.find(hash);
    if (found != m_ProbeSetData.end())
    {
        found->second.Release();
        m_ProbeSetData.erase(found);
    }
    m_LoadedProbeSets.Remove(hash);
    m_NewProbeSets.Remove(hash);
}

namespace
{
// Entries that neither the loaded nor the new set names and that the wanted set
// does not ask for: what a failed load left behind.
template <class Map> dynamic_array<Hash128> StrayEntries(Map& map, Hash128Set& loaded, Hash128Set& fresh, Hash128Set& wanted)
{
    dynamic_array<Hash128> stray(kMemTempAlloc);
    for (const auto& item : map)
        if (loaded.Find(item.first) == loaded.size() && fresh.Find(item.first) == fresh.size() &&
            wanted.Find(item.first) == wanted.size())
            stray.push_back(item.first);
    return stray;
}
} // namespace

void RadiosityDataManager::UnloadSystemsNotIn(Hash128Set& wanted)
{
    dynamic_array<Hash128> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    Hash128Set::Diff(m_LoadedSystems, wanted, toAdd, toRemove);
    for (const Hash128& hash : toRemove)
        UnloadSystem(hash);
    for (const Hash128& hash : StrayEntries(m_SystemData, m_LoadedSystems, m_NewSystems, wanted))
        UnloadSystem(hash);
}

void RadiosityDataManager::UnloadProbeSetsNotIn(Hash128Set& wanted)
{
    dynamic_array<Hash128> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    Hash128Set::Diff(m_LoadedProbeSets, wanted, toAdd, toRemove);
    for (const Hash128& hash : toRemove)
        UnloadProbeSet(hash);
    for (const Hash128& hash : StrayEntries(m_ProbeSetData, m_LoadedProbeSets, m_NewProbeSets, wanted))
        UnloadProbeSet(hash);
}

RadiosityData* RadiosityDataManager::FindRadiosityData(const Hash128& hash)
{
    auto found = m_SystemData.find(hash);
    return found == m_SystemData.end() ? nullptr : &found->second;
}

ProbeSetData* RadiosityDataManager::FindProbeSetData(const Hash128& hash)
{
    auto found = m_ProbeSetData.find(hash);
    return found == m_ProbeSetData.end() ? nullptr : &found->second;
}
