/*
 * Loads the GI data files of systems and probe sets into maps keyed by hash, checks that the files
 * of one hash fit together, and frees them again. The input workspace and visibility data go into
 * a system's entry first, so that loading the core can compare them with it; material data follows
 * and is compared with the core in turn. A system or probe set that passes is listed as new until
 * CommitLoaded moves it to the loaded set. The material buffers are created later, when a getter
 * first asks for one. Every way out, whether a failed check, an unload or Reset, ends in the
 * entry's Release.
 */
#include "Runtime/GI/Enlighten/RadiosityDataManager.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstring>

// ---- RadiosityData ----
namespace
{
// Shared by the allocation and the free of both texture buffers. The other descriptions are
// written out twice, in CreateMaterialBuffers and in Release, and should be changed together.
constexpr const char* kTextureDataDescription = "width*height*4 16";

void* KitAllocate(size_t size, const char* description)
{
    return Geo::GeoAlignedMalloc(size, 16, description);
}

// Takes the pointer by reference and clears it, so the owner's field never keeps a freed address
// and a later null test creates the buffer anew.
template <class T> void KitFree(T*& pointer, const char* description)
{
    Geo::GeoAlignedFree(pointer, description);
    pointer = nullptr;
}
} // namespace

// Without a core it returns false and leaves width and height as the caller set them.
bool RadiosityData::GetOutputTextureSize(int32_t& width, int32_t& height) const
{
    if (system == nullptr)
        return false;
    return Enlighten::GetTextureSize(system, Enlighten::kTextureKindIrradiance, width, height);
}

// The workspace and the two kit buffers are created only where missing, so a call after a partial
// failure fills the gaps. The two texture buffers are replaced on every call that gets past the
// first test: their contents are lost, and pointers handed out earlier by their getters are no
// longer valid.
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
    // Four bytes per texel. The casts come before the multiplication, so the product is formed in
    // size_t and not in int32_t: 64 x 32 texels take 8192 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    albedoTextureData = static_cast<uint8_t*>(KitAllocate(bytes, kTextureDataDescription));
    emissiveTextureData = static_cast<uint8_t*>(KitAllocate(bytes, kTextureDataDescription));
    // Cleared so that a texel no update has written yet reads as 0 and not as leftover memory.
    if (albedoTextureData != nullptr)
        std::memset(albedoTextureData, 0, bytes);
    if (emissiveTextureData != nullptr)
        std::memset(emissiveTextureData, 0, bytes);
    // True only when all five exist. After a false, those that were created stay in their fields
    // until Release.
    return dynamicMaterialWorkspace != nullptr && albedoBuffer != nullptr && emissiveBuffer != nullptr &&
           albedoTextureData != nullptr && emissiveTextureData != nullptr;
}

namespace
{
// Takes the field as a member pointer, so one body serves all five getters. The buffers are
// created together: the first getter to find its field null pays for the whole set, and later
// calls just return the pointer. Null means that creation failed, for instance because the
// material data was not loaded.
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

// Must cope with a half-filled entry, because a failed load ends here too. Each field is cleared
// once freed, so a second call has only null pointers to deal with.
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
    // Tested because this is a call on the object itself; the other fields are passed to a
    // function as an argument.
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

// Also runs when LoadProbeSet gives up after the core was stored, so positions may still be null
// here.
void ProbeSetData::Release()
{
    Enlighten::FreeRadProbeSetCore(core);
    core = nullptr;
    ReleaseProbeSetPositions(positions);
    positions = nullptr;
}

// ---- Agreement between the files of a system or a probe set ----
// Each file reads on its own; together they must describe one system: the core
// names the system its files are named for, and the counts and sizes the other
// files repeat are the core's. A file that disagrees was damaged (or belongs
// elsewhere) and its system is not solved from it.
namespace
{
// Logs a file that disagrees with its core; false, the answer for that file. The
// messages are built only then: every load compares.
bool ReportDisagreement(const Hash128& hash, const std::string& extension, const std::string& held,
                        const std::string& coreExtension, const std::string& coreHolds)
{
    LogMessage(Format("The GI file '%s' holds %s where '%s' holds %s: the files do not belong together.\n",
                      GetGIFileRelativePath(hash, extension).c_str(), held.c_str(),
                      GetGIFileRelativePath(hash, coreExtension).c_str(), coreHolds.c_str()),
               kLogModeError);
    return false;
}

std::string Counted(int64_t count, const char* what)
{
    // The cast makes the argument match %lld where int64_t is a plain long. A count of 1 gives "1
    // cluster", 3 gives "3 clusters".
    return Format("%lld %s%s", static_cast<long long>(count), what, count == 1 ? "" : "s");
}

std::string Texels(int32_t width, int32_t height)
{
    return Format("%d x %d texels", width, height);
}

// The id is compared as raw bytes and copied into a Hash128 only for the message, so the header
// field needs neither that type nor its alignment.
bool NamesItsHash(const void* headerId, const Hash128& hash, const std::string& extension)
{
    if (std::memcmp(headerId, &hash, sizeof(hash)) == 0)
        return true;
    Hash128 named;
    std::memcpy(&named, headerId, sizeof(named));
    LogMessage(Format("The GI file '%s' belongs to %s, not to the %s its name gives.\n",
                      GetGIFileRelativePath(hash, extension).c_str(), Hash128ToString(named).c_str(),
                      Hash128ToString(hash).c_str()),
               kLogModeError);
    return false;
}

// The core, the direction texture and the texel id map must be present, since they are used
// without a test; LoadSystemCore calls this only after all three have loaded. The input workspace
// and visibility data may be null, as their loads are separate calls that can fail, and are then
// left out of the comparison.
bool SystemFilesAgree(const RadiosityData& data, const Hash128& hash)
{
    Enlighten::RadSystemHeader core;
    std::memcpy(&core, data.system->m_Header, sizeof(core));
    const std::string coreExtension = GetGIPlatformExtension("rsc");
    // A core with the wrong id ends the check, because comparing other files with it would say
    // nothing about them. The later mismatches only clear the result, so one load logs every file
    // that disagrees.
    if (!NamesItsHash(&core.systemId, hash, coreExtension))
        return false;
    const auto sameTexels = [&](int32_t width, int32_t height)
    { return width == core.outputWidth && height == core.outputHeight; };
    const auto coreTexels = [&] { return Texels(core.outputWidth, core.outputHeight); };
    bool agrees = true;
    if (data.inputWorkspace != nullptr)
    {
        Enlighten::InputWorkspaceHeader workspace;
        std::memcpy(&workspace, data.inputWorkspace->m_Header, sizeof(workspace));
        if (workspace.clusterCount != core.clusterCount)
            agrees = ReportDisagreement(hash, GetGIPlatformExtension("iws"), Counted(workspace.clusterCount, "cluster"),
                                        coreExtension, Counted(core.clusterCount, "cluster"));
    }
    if (data.visibilityData != nullptr && Enlighten::ViewSkyTransfer(data.visibilityData, core.clusterCount) == nullptr)
    {
        // The cluster count in the message is worked out from the data's length, at
        // kSHCoefficients values of 4 bytes per cluster. The division rounds down, so an
        // incomplete last cluster is not counted.
        const uint64_t length = Enlighten::GetVisibilityDataLength(data.visibilityData);
        agrees = ReportDisagreement(hash, "vis",
                                    "the sky transfer of " +
                                        Counted(int64_t(length / (Enlighten::kSHCoefficients * 4)), "cluster"),
                                    coreExtension, Counted(core.clusterCount, "cluster"));
    }
    const Geo::GeoRGBXTexture& directions = *data.rgbxTexture;
    if (!sameTexels(directions.GetWidth(), directions.GetHeight()))
        agrees = ReportDisagreement(hash, "rgb", Texels(directions.GetWidth(), directions.GetHeight()), coreExtension,
                                    coreTexels());
    // An empty map (a size of 0) names no texel: the meta pass dilates without it.
    const TexelIdMap& map = *data.texelIdMap;
    if (map.data != nullptr && !sameTexels(map.width, map.height))
        agrees = ReportDisagreement(hash, "ecm", Texels(map.width, map.height), coreExtension, coreTexels());
    return agrees;
}

// Stops at the first difference, cluster count before size, so a file gets one message at most.
bool MaterialDataAgrees(const Enlighten::ClusterAlbedoWorkspaceMaterialData& material,
                        const Enlighten::RadSystemCore& system, const Hash128& hash)
{
    Enlighten::RadSystemHeader core;
    std::memcpy(&core, system.m_Header, sizeof(core));
    Enlighten::AlbedoWorkspaceHeader albedo;
    std::memcpy(&albedo, material.m_Header, sizeof(albedo));
    const std::string coreExtension = GetGIPlatformExtension("rsc");
    if (albedo.clusterCount != core.clusterCount)
        return ReportDisagreement(hash, "caw", Counted(albedo.clusterCount, "cluster"), coreExtension,
                                  Counted(core.clusterCount, "cluster"));
    if (albedo.width != core.outputWidth || albedo.height != core.outputHeight)
        return ReportDisagreement(hash, "caw", Texels(albedo.width, albedo.height), coreExtension,
                                  Texels(core.outputWidth, core.outputHeight));
    return true;
}

// Uses both pointers untested; LoadProbeSet gets here only when the core and the positions have
// both loaded.
bool ProbeSetFilesAgree(const ProbeSetData& data, const Hash128& hash)
{
    Enlighten::ProbeSetHeader core;
    std::memcpy(&core, data.core->m_Header, sizeof(core));
    const std::string coreExtension = GetGIPlatformExtension("rpc");
    if (!NamesItsHash(&core.probeSetId, hash, coreExtension))
        return false;
    const size_t positions = data.positions->positions.size();
    if (int64_t(positions) != core.probeCount)
        return ReportDisagreement(hash, "pos", Counted(int64_t(positions), "probe"), coreExtension,
                                  Counted(core.probeCount, "probe"));
    return true;
}
} // namespace

// ---- Manager ----
bool RadiosityDataManager::LoadInputWorkspace(const std::string& folder, const Hash128& hash)
{
    // The file is read into a local first, so a failed read creates no entry. The entry must not
    // hold a workspace already, since the assignment below replaces the pointer without freeing
    // it.
    Enlighten::InputWorkspace* workspace = nullptr;
    if (!LoadInputWorkspaceFile(workspace, folder, hash))
        return false;
    m_SystemData[hash].inputWorkspace = workspace;
    return true;
}

// Works as LoadInputWorkspace does, with the same condition on the entry. It has to run before
// LoadSystemCore for the data to be compared with the core.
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
    // If the core itself does not read, an entry made by the two earlier loads stays behind in
    // neither set; UnloadSystemsNotIn collects it later.
    if (!LoadRadSystemCoreFile(core, folder, hash))
        return false;
    RadiosityData& data = m_SystemData[hash];
    // Stored before the other files are read, so that UnloadSystem frees the core as well when one
    // of them fails.
    data.system = core;
    // The order matters: the check runs last, and only if both loads succeeded, because it
    // dereferences what they produce.
    if (!LoadRGBXTextureFile(data.rgbxTexture, folder, hash) || !LoadTexelIdMapFile(data.texelIdMap, folder, hash) ||
        !SystemFilesAgree(data, hash))
    {
        // Erases the whole entry, including the input workspace and visibility data loaded
        // earlier. The reference data is dangling from here on.
        UnloadSystem(hash);
        return false;
    }
    m_NewSystems.Append(hash);
    return true;
}

// A false result leaves the system itself loaded, but CreateMaterialBuffers then has no material
// data and the buffer getters return null. With no core in the entry there is nothing to compare
// with, and the data is kept unchecked.
bool RadiosityDataManager::LoadMaterialData(const std::string& folder, const Hash128& hash)
{
    Enlighten::ClusterAlbedoWorkspaceMaterialData* material = nullptr;
    if (!LoadMaterialDataFile(material, folder, hash))
        return false;
    RadiosityData& data = m_SystemData[hash];
    // Material data of another system is treated as material data that did not read.
    if (data.system != nullptr && !MaterialDataAgrees(*material, *data.system, hash))
    {
        // The entry does not own the material yet, so it has to be freed here.
        Enlighten::FreeClusterAlbedoWorkspaceMaterialData(material);
        return false;
    }
    data.materialData = material;
    return true;
}

// Reads both files in one call, so unlike a system a new probe set leaves no partial entry: a core
// that does not read creates none, and a later failure unloads it.
bool RadiosityDataManager::LoadProbeSet(const std::string& folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!LoadRadProbeSetCoreFile(core, folder, hash))
        return false;
    ProbeSetData& data = m_ProbeSetData[hash];
    data.core = core;
    if (!LoadProbeSetPositionsFile(data.positions, folder, hash) || !ProbeSetFilesAgree(data, hash))
    {
        UnloadProbeSet(hash);
        return false;
    }
    m_NewProbeSets.Append(hash);
    return true;
}

// Ends the period in which a system or probe set counts as new. Each new set is appended before it
// is cleared, because the items are read straight from its storage. The data entries are not
// touched.
void RadiosityDataManager::CommitLoaded()
{
    m_LoadedSystems.Append(m_NewSystems.Items().data(), m_NewSystems.size());
    m_NewSystems.Clear();
    m_LoadedProbeSets.Append(m_NewProbeSets.Items().data(), m_NewProbeSets.size());
    m_NewProbeSets.Clear();
}

void RadiosityDataManager::Reset()
{
    // The entries have no destructor that frees their data, so each must be released before the
    // map is cleared.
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

// An unknown hash is harmless: find creates no entry, and the sets are still purged of it. The
// hash must not refer to the key inside the map, because it is used again after the entry is
// erased. The callers below pass elements of separate arrays for this reason.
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
template <class Map>
dynamic_array<Hash128> StrayEntries(Map& map, Hash128Set& loaded, Hash128Set& fresh, Hash128Set& wanted)
{
    // The hashes are copied out first, because unloading while walking the map would erase the
    // element the loop stands on. Find returns size() for a hash it does not hold. A wanted entry
    // is spared, as it may be a system whose core is still to be loaded.
    dynamic_array<Hash128> stray(kMemTempAlloc);
    for (const auto& item : map)
        if (loaded.Find(item.first) == loaded.size() && fresh.Find(item.first) == fresh.size() &&
            wanted.Find(item.first) == wanted.size())
            stray.push_back(item.first);
    return stray;
}
} // namespace

// With A and B loaded and B and C wanted, toRemove holds A and toAdd holds C; only toRemove is
// used here. The difference is complete before the first unload, so the loop may shrink
// m_LoadedSystems. Systems that are new and not yet committed stay, even when they are not wanted.
void RadiosityDataManager::UnloadSystemsNotIn(Hash128Set& wanted)
{
    dynamic_array<Hash128> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    Hash128Set::Diff(m_LoadedSystems, wanted, toAdd, toRemove);
    for (const Hash128& hash : toRemove)
        UnloadSystem(hash);
    // Runs after the first loop, so entries unloaded there are already out of the map.
    for (const Hash128& hash : StrayEntries(m_SystemData, m_LoadedSystems, m_NewSystems, wanted))
        UnloadSystem(hash);
}

// Follows the same two steps as UnloadSystemsNotIn, and likewise leaves uncommitted probe sets
// alone.
void RadiosityDataManager::UnloadProbeSetsNotIn(Hash128Set& wanted)
{
    dynamic_array<Hash128> toAdd(kMemTempAlloc), toRemove(kMemTempAlloc);
    Hash128Set::Diff(m_LoadedProbeSets, wanted, toAdd, toRemove);
    for (const Hash128& hash : toRemove)
        UnloadProbeSet(hash);
    for (const Hash128& hash : StrayEntries(m_ProbeSetData, m_LoadedProbeSets, m_NewProbeSets, wanted))
        UnloadProbeSet(hash);
}

// Finds entries that are new or only partly loaded too, so a caller must test the fields it needs.
// The pointer stays valid while other entries come and go, since std::map does not move its
// elements, and ends when this hash is unloaded or Reset runs.
RadiosityData* RadiosityDataManager::FindRadiosityData(const Hash128& hash)
{
    auto found = m_SystemData.find(hash);
    return found == m_SystemData.end() ? nullptr : &found->second;
}

// Null for an unknown hash; the lookup adds no entry. The pointer lasts until this probe set is
// unloaded or Reset runs.
ProbeSetData* RadiosityDataManager::FindProbeSetData(const Hash128& hash)
{
    auto found = m_ProbeSetData.find(hash);
    return found == m_ProbeSetData.end() ? nullptr : &found->second;
}
