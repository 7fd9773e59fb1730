/*
 * Drives realtime global illumination: it supplies the kit's update manager with systems, probe
 * sets, lights, environment and material colours, and brings the results back into textures and
 * probe coefficients. AddSystemData takes a scene's data in, comparing the required hashes with
 * the loaded ones and applying only the difference. Update, called from the player loop, queues
 * changed inputs, steps the manager, commits the outputs, uploads changed atlases and frees unused
 * ones. Systems write straight into atlas texture memory and probe sets into m_ProbeOutput, so the
 * sync functions flush before they unload data, and ResizeProbeOutput before it resizes.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "External/Platform/SystemInfo.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/GIBindings.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/LightUpdateCommands.h"
#include "Runtime/GI/Enlighten/RovedGPUTexture.h"
#include "Runtime/Lighting/GIChangeHashes.h"
#include "Runtime/Lighting/GIEnvironmentCapture.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/SceneManager/RuntimeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{
EnlightenRuntimeManager* gManager = nullptr;
// The kit allocates through this object, so it is installed before the manager is built and
// destroyed after it. Both globals are null outside that span.
Geo::AnsiAllocator* gKitAllocator = nullptr;

// Copies the 16 bytes as they stand, so the source needs no particular alignment. A Hash128 and a
// GeoGuid can be turned into each other this way without loss; HashOf is the inverse.
Geo::GeoGuid GuidOf(const void* bytes)
{
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), bytes, 16);
    return guid;
}

Hash128 HashOf(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    std::memcpy(&hash, &guid, 16);
    return hash;
}

// Null while no lightmap settings exist, so callers test it before use. The pointer leads into the
// settings object and is fetched anew per call rather than kept.
const EnlightenSceneMapping* Mapping()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

GISettings CurrentGISettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetGISettings() : GISettings{};
}

// Atlases remember their textures by instance ID, not by pointer. A texture destroyed elsewhere,
// or an ID that names another type of object, therefore gives null here instead of a dangling
// pointer.
Texture2D* LiveTexture(int32_t instanceID)
{
    Object* object = FindLoadedObjectByInstanceID(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID::Texture2D) ? static_cast<Texture2D*>(object) : nullptr;
}

// The largest emission the kit's emissive buffers hold.
constexpr float kEmissiveFixedPointMaximum = 97.0f;

// Describes four-byte texels in rows without padding, so a width of 64 gives 256 row bytes. The
// pixels are borrowed and must stay valid while the result is used.
Enlighten::TextureParameters TextureParametersOf(const uint8_t* pixels, int32_t width, int32_t height)
{
    Enlighten::TextureParameters texture;
    texture.data = pixels;
    texture.width = width;
    texture.height = height;
    texture.rowBytes = width * 4;
    return texture;
}

Hash128Set ToSet(const dynamic_array<Hash128>& hashes)
{
    Hash128Set set(kMemTempAlloc);
    set.Append(hashes.data(), hashes.size());
    return set;
}
} // namespace

// ---- Atlas textures ----
void AtlasTextures::Release()
{
    // The callers here see to this beforehand: ReleaseUnreferencedAtlases tests for zero and
    // ClearAll stores it. Deleting a texture that a system still writes to would leave the kit
    // with a pointer into freed pixels.
    ROVED_CHECK_VOID(m_SystemReferences.load() <= 0,
                     "Attempting to release atlas texture that is in use. Cannot release texture.");
    for (int32_t& id : m_Textures)
    {
        if (Texture2D* texture = LiveTexture(id))
            DeleteObject(texture);
        id = 0;
    }
}

AtlasedSystem::~AtlasedSystem()
{
    if (m_Atlas != nullptr)
    {
        // Two subtractions for the two output slots that ApplySystemChanges sets up for a system.
        // The count is atomic, as systems can be destroyed on the worker while the main thread
        // reads it.
        m_Atlas->m_SystemReferences.fetch_sub(1);
        m_Atlas->m_SystemReferences.fetch_sub(1);
    }
}

void AtlasedSystem::CommitOutput()
{
    Enlighten::CpuSystemSolutionSpace* space = GetSolutionSpace(0);
    if (space == nullptr || !space->HasPendingOutput())
        return;
    space->CommitOutput();
    // Marks slots 0 and 1, the ones the kit writes. Slot 2 is copied from loaded data in
    // GetSystemOutputPointer and marked there, so a commit leaves it alone.
    if (m_Atlas != nullptr)
        m_Atlas->m_Changed[0] = m_Atlas->m_Changed[1] = 1;
}

// ---- Manager ----
EnlightenRuntimeManager::EnlightenRuntimeManager() : m_CPUCount(GetCPUCount()) {}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The probes hold a bare pointer to m_ProbeOutput, which dies with this object. It is detached
    // only if it is still ours, so that an array set by someone else stays in place.
    if (LightProbes* probes = GetLightProbes())
        if (probes->GetRealtimeCoefficients() == &m_ProbeOutput)
            probes->SetRealtimeCoefficients(nullptr);
    // The update manager goes first: its worker destroys the systems it still
    // holds (one whose solution space failed was never recorded, so no sync
    // removes it), and each lets go of its atlas, which the clearing frees.
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    ClearAll();
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Release();
    ROVED_FREE(kMemGI, m_EnvironmentBuffer);
    ROVED_FREE(kMemGI, m_LightFalloffTable);
}

int32_t EnlightenRuntimeManager::CalculateWorkerThreadCount(int32_t cpuCount) const
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // A usage of 25 stands in while no settings are loaded. Update compares the result with the
    // count in use and rebuilds the manager when they differ.
    const float usage = settings != nullptr ? float(settings->m_RuntimeCPUUsage) : 25.0f;
    return ComputeGIWorkerThreadCount(cpuCount, usage);
}

void EnlightenRuntimeManager::FlushAndWait()
{
    // Waits until the kit has worked off its queue, after which removed systems no longer touch
    // their data. Without a manager there is nothing to wait for.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushAndWait();
}

void EnlightenRuntimeManager::RecreateUpdateManager()
{
    // Takes systems and probe sets out of the manager but keeps their data in m_DataStore (unload
    // is false), so that the last step can add them to the new manager without reading files
    // again.
    Hash128Set none(kMemTempAlloc);
    SyncSystems(none, false);
    SyncProbeSets(none, false, ProbeSetIndexMap{});
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->FlushAndWait();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    if (m_ThreadGroup != nullptr)
    {
        m_ThreadGroup->Release();
        m_ThreadGroup = nullptr;
    }
    // The new manager knows no lights and no environment. With both records emptied, the next
    // Update finds them changed and sends them again.
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
    m_WorkerThreadCount = CalculateWorkerThreadCount(m_CPUCount);
    m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = m_ThreadGroup;
    properties.m_UseWorkerThread = m_UseWorkerThread;
    m_UpdateManager = HLRTManager::Create(properties);
    UpdateSolverSettings(true);
    LightProbes* probes = GetLightProbes();
    // m_UpdateManager has to be set by now, because SyncWithLoadedData calls this function back
    // when it is null.
    SyncWithLoadedData(probes != nullptr ? probes->GetProbeSetIndexMap() : ProbeSetIndexMap{});
}

void EnlightenRuntimeManager::UpdateSolverSettings(bool force)
{
    const GISettings settings = CurrentGISettings();
    Enlighten::SolverSettings& s = m_SolverSettings;
    // The comparisons let a steady frame pass without a command. Force is for a new manager, which
    // has received no settings even though m_SolverSettings may already match.
    if (!force && s.resend == 0 && s.mode == 2 && s.bounceScale == settings.m_BounceScale &&
        s.outputScale == settings.m_IndirectOutputScale && s.temporalThreshold == settings.m_TemporalCoherenceThreshold)
        return;
    s.mode = 2;
    s.outputScale = settings.m_IndirectOutputScale;
    s.bounceScale = settings.m_BounceScale;
    s.temporalThreshold = settings.m_TemporalCoherenceThreshold;
    s.reserved16 = 0.2f;
    s.resend = 0;
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->EnqueueSetSolverSettings(s);
        m_UpdateManager->EnqueueSetUpdateCounter(-1);
    }
}

void EnlightenRuntimeManager::ClearAll()
{
    Hash128Set none(kMemTempAlloc);
    SyncSystems(none, true);
    SyncProbeSets(none, true, ProbeSetIndexMap{});
    if (m_UpdateManager != nullptr)
    {
        // Carries out the queued removals, so that the systems are destroyed and have let go of
        // their atlases before the textures are deleted below.
        m_UpdateManager->Update();
        m_UpdateManager->FlushAndWait();
    }
    m_PendingMaterialRefresh.Clear();
    m_PendingAlbedoUpdates.Clear();
    // Release refuses an atlas whose count is above zero; everything is going here, so the count
    // is cleared first.
    for (auto& item : m_AtlasTextures)
        item.second->m_SystemReferences.store(0);
    ReleaseAllAtlasTextures();
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
    m_DataStore.Reset();
}

void EnlightenRuntimeManager::RefreshSystemMaterials(const Hash128& system)
{
    // The hash carries the bytes of the system's GUID, not its data hash. The command to the kit
    // is left to Update: a system joins m_PendingAlbedoUpdates only if its images could be
    // rendered.
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), &system, 16);
    if (UpdateSystemAlbedo(guid, true, false))
        m_PendingAlbedoUpdates.Insert(system);
}

const Enlighten::FalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
    if (m_LightFalloffTable != nullptr)
        return m_LightFalloffTable;
    // The engine's own attenuation at the kit's sample distances; nothing reaches
    // past the range's edge, and the light's own point keeps the kit's full value.
    m_LightFalloffTable = new (ROVED_MALLOC(kMemGI, sizeof(Enlighten::FalloffTable)))
        Enlighten::FalloffTable(Enlighten::FalloffTable::Default());
    m_LightFalloffTable->values[0] = m_LightFalloffTable->values[1] = 0.0f;
    // The loop runs from 2 to kSize - 2, so the last entry keeps the kit's default. The curve
    // takes a squared distance: a sample at 0.5 is looked up at 0.25.
    for (int i = 2; i < Enlighten::FalloffTable::kSize - 1; ++i)
    {
        const float d = Enlighten::FalloffTable::kSampleDistances[i];
        m_LightFalloffTable->values[i] = LightAttenuationCurve(d * d);
    }
    return m_LightFalloffTable;
}

void EnlightenRuntimeManager::ProcessPendingMaterialRefresh()
{
    // RefreshSystemMaterials inserts into m_PendingAlbedoUpdates, not into the set being walked. A
    // system that fails is dropped with the rest and has to be asked for again.
    for (const Hash128& system : m_PendingMaterialRefresh.Items())
        RefreshSystemMaterials(system);
    m_PendingMaterialRefresh.Clear();
}

void EnlightenRuntimeManager::Update()
{
    if (!CurrentGISettings().m_EnableRealtimeLightmaps || m_UpdateManager == nullptr)
        return;
    // The CPU share can change while running, but the thread count is fixed when the group is
    // created, so a change means a full rebuild.
    if (m_WorkerThreadCount != CalculateWorkerThreadCount(m_CPUCount))
        RecreateUpdateManager();
    // While the manager is saturated the rest of the frame is skipped. The pending sets stay as
    // they are, and lights and environment are compared with their last sent state, so changes go
    // out in a later frame.
    if (m_UpdateManager->IsSaturated())
        return;
    // Refresh comes first because it fills m_PendingAlbedoUpdates, which is emptied further down
    // in the same frame.
    ProcessPendingMaterialRefresh();
    UpdateEnvironment();
    UpdateLights();
    UpdateSolverSettings(false);
    if (!m_PendingAlbedoUpdates.Items().empty())
    {
        for (const Hash128& system : m_PendingAlbedoUpdates.Items())
        {
            Geo::GeoGuid guid;
            std::memcpy(static_cast<void*>(&guid), &system, 16);
            if (!IssueAlbedoUpdate(guid))
                ErrorString("Failed to issue albedo update.");
        }
        ++m_AlbedoUpdateCount;
        // Cleared whatever the result, so a system that failed is reported once and not tried
        // again on each frame.
        m_PendingAlbedoUpdates.Clear();
    }
    m_UpdateManager->Update();
    // Without a worker thread the queued work is finished here, so the commit below picks up this
    // frame's results rather than an earlier frame's.
    if (!m_UpdateManager->HasWorkerThread())
        m_UpdateManager->FlushAndWait();
    Enlighten::CommitCounts counts;
    // A commit raises the m_Changed flags (see AtlasedSystem::CommitOutput), and
    // UploadChangedTextures reads and clears them, so the upload has to follow.
    m_UpdateManager->CommitOutputs(&counts);
    UploadChangedTextures();
    ReleaseUnreferencedAtlases();
    if (counts.probeSets > 0)
        GetGlobalCallbacks().lightProbesUpdated.Invoke();
}

void EnlightenRuntimeManager::UploadChangedTextures()
{
    bool changed = false;
    for (auto& item : m_AtlasTextures)
        for (int i = 0; i < 3; ++i)
        {
            AtlasTextures& atlas = *item.second;
            if (atlas.m_Changed[i] == 0)
                continue;
            // Cleared even when the texture no longer exists, so that a lost one does not count as
            // changed on each frame.
            atlas.m_Changed[i] = 0;
            if (Texture2D* texture = LiveTexture(atlas.m_Textures[i]))
                texture->UploadTexture(true);
            changed = true;
        }
    if (changed)
        ++m_OutputTextureUpdateCount;
}

void EnlightenRuntimeManager::ReleaseUnreferencedAtlases()
{
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
    {
        AtlasTextures* atlas = it->second;
        if (atlas->m_SystemReferences.load() != 0 || atlas->m_OtherReferences.load() != 0)
        {
            ++it;
            continue;
        }
        // Both counts are zero here, so Release passes its check. The record came from placement
        // new, which is why the destructor is called by hand before its memory is freed.
        atlas->Release();
        atlas->~AtlasTextures();
        ROVED_FREE(kMemGI, atlas);
        it = m_AtlasTextures.erase(it);
    }
}

void EnlightenRuntimeManager::ReleaseAllAtlasTextures()
{
    for (auto& item : m_AtlasTextures)
    {
        // ClearAll zeroes m_SystemReferences first; m_OtherReferences is not consulted here, so
        // every record goes.
        item.second->Release();
        item.second->~AtlasTextures();
        ROVED_FREE(kMemGI, item.second);
    }
    m_AtlasTextures.clear();
}

AtlasTextures* EnlightenRuntimeManager::FindAtlasTextures(const Hash128& atlasHash)
{
    auto found = m_AtlasTextures.find(atlasHash);
    return found == m_AtlasTextures.end() ? nullptr : found->second;
}

// ---- IEnlighten ----
bool EnlightenRuntimeManager::UpdateMaterials(Object* renderer, const float color[4])
{
    // Goes from the renderer to its information, to the index of its system, to that system's
    // radiosity data. Two hashes are in play: radiositySystemHash finds the data, while
    // inputSystemHash holds the GUID bytes under which Update issues the albedo command.
    const EnlightenSceneMapping* mapping = Mapping();
    const EnlightenRendererInformation* info =
        mapping != nullptr && renderer != nullptr ? mapping->FindRendererInformation(renderer->GetInstanceID()) : nullptr;
    if (info == nullptr || info->systemId < 0 || size_t(info->systemId) >= mapping->m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping->m_Systems[size_t(info->systemId)];
    RadiosityData* data = m_DataStore.FindRadiosityData(system.radiositySystemHash);
    if (!UpdateRendererEmissiveColour(info->instanceHash, data, color))
        return false;
    m_PendingAlbedoUpdates.Insert(system.inputSystemHash);
    return true;
}

bool EnlightenRuntimeManager::UpdateRendererEmissiveColour(const Hash128& rendererGuid, RadiosityData* data,
                                                           const float color[4])
{
    if (data == nullptr)
        return false;
    // The kit may still read the emissive buffer of the last update.
    FlushAndWait();
    void* workspace = data->GetDynamicMaterialWorkspace();
    uint8_t* emissive = data->GetEmissiveTextureData();
    if (workspace == nullptr || emissive == nullptr || data->GetEmissiveBuffer() == nullptr ||
        data->materialData == nullptr)
        return false;
    // The three colour channels are turned from gamma to linear; the fourth is passed on
    // unchanged.
    const float linear[4] = {GammaToLinearSpace(color[0]), GammaToLinearSpace(color[1]), GammaToLinearSpace(color[2]),
                             color[3]};
    const Geo::GeoGuid renderer = GuidOf(&rendererGuid);
    void* lookup = Geo::GeoAlignedMalloc(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->materialData), 16,
                                         "Enlighten::CalcMaterialGuidsLookupWorkspaceSize (radData->materialData) 16");
    // The material is made dynamic before it is given a colour, hence the short-circuit that skips
    // the second call when the first fails.
    const bool dynamic = Enlighten::InitialiseMaterialEmissiveAsDynamic(
        workspace, data->materialData, renderer, Enlighten::kAnyGuid, Enlighten::kAnyGuid, lookup);
    const bool coloured = dynamic && Enlighten::SetMaterialEmissiveColour(workspace, data->materialData, renderer,
                                                                          Enlighten::kAnyGuid, Enlighten::kAnyGuid,
                                                                          linear, lookup);
    // Freed before the results are looked at, so that the early return below leaks nothing.
    Geo::GeoAlignedFree(lookup, "emissiveWorkspaceMemory");
    int32_t width = 0, height = 0;
    if (!coloured || !data->GetOutputTextureSize(width, height) || width <= 0 || height <= 0)
        return false;
    return Enlighten::InitialiseEmissiveBufferFromTexture(workspace, data->materialData,
                                                          TextureParametersOf(emissive, width, height), 1.0f,
                                                          data->GetEmissiveBuffer(), kEmissiveFixedPointMaximum);
}

bool EnlightenRuntimeManager::RefreshSystem(int32_t rendererInstanceID)
{
    const EnlightenSceneMapping* mapping = Mapping();
    const Hash128 system = mapping != nullptr ? mapping->GetInputSystemHashForRenderer(rendererInstanceID) : Hash128();
    if (!system.IsValid())
        return false;
    m_PendingMaterialRefresh.Insert(system);
    return true;
}

void EnlightenRuntimeManager::RefreshAllSystems()
{
    for (const auto& item : m_AddedSystems)
        m_PendingMaterialRefresh.Insert(HashOf(item.first));
}

void EnlightenRuntimeManager::LoadSystems(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* scene = scenes != nullptr ? scenes->FindSceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return;
    // A scene with a valid build index takes its path from the build settings. "Levels/Town.scene"
    // then leads to the folder "Levels/GI/Town": the parent, plus "GI", plus the name without its
    // extension.
    std::string path = scene->GetPath().c_str();
    if (scene->GetBuildIndex() != -1)
        if (BuildSettings* build = GetBuildSettings())
            if (scene->GetBuildIndex() < build->GetSceneCount())
                path = build->GetScenePath(scene->GetBuildIndex());
    const std::string folder =
        JoinPath(JoinPath(RemoveLastPathComponent(path), "GI"), RemovePathExtension(GetLastPathComponent(path)));
    AddSystemData(folder.c_str());
}

void EnlightenRuntimeManager::LoadSystemData(const std::string& folder, Hash128Set& required)
{
    for (const Hash128& hash : required.Items())
    {
        if (m_DataStore.FindRadiosityData(hash) != nullptr)
            continue;
        // All four parts are tried before the test, so one that fails does not stop the others
        // from loading, and each hash gives a single error.
        const bool workspace = m_DataStore.LoadInputWorkspace(folder, hash);
        const bool visibility = m_DataStore.LoadVisibilityData(folder, hash);
        const bool core = m_DataStore.LoadSystemCore(folder, hash);
        const bool material = m_DataStore.LoadMaterialData(folder, hash);
        if (!(workspace && visibility && core && material))
            ErrorString(Format("Failed loading Enlighten system data for hash: 0x%s", Hash128ToString(hash).c_str()));
    }
}

// A probe set without data is reported when it is added, not here.
void EnlightenRuntimeManager::LoadProbeSetData(const std::string& folder, Hash128Set& required)
{
    for (const Hash128& hash : required.Items())
        if (m_DataStore.FindProbeSetData(hash) == nullptr)
            m_DataStore.LoadProbeSet(folder, hash);
}

void EnlightenRuntimeManager::ResizeProbeOutput(size_t count)
{
    // The kit writes into this array: every probe set is removed first and added
    // again at the new address (the array may move).
    FlushAndWait();
    Hash128Set none(kMemTempAlloc);
    SyncProbeSets(none, false, ProbeSetIndexMap{});
    m_ProbeOutput.resize(count);
    // All entries are cleared, old ones included, since the probe sets are added anew. An empty
    // array is skipped because its data pointer may be null.
    if (count != 0)
        std::memset(static_cast<void*>(m_ProbeOutput.data()), 0, count * sizeof(SphericalHarmonicsL2));
}

void EnlightenRuntimeManager::AddSystemData(const char* folderPath)
{
    FlushAndWait();
    const EnlightenSceneMapping* mapping = Mapping();
    dynamic_array<Hash128> systemHashes(kMemTempAlloc), probeSetHashes(kMemTempAlloc);
    if (mapping != nullptr)
    {
        mapping->GetRadiositySystemHashes(systemHashes);
        mapping->GetProbesetHashes(probeSetHashes);
    }
    // A scene without realtime GI starts nothing (no update manager, no threads).
    if (m_UpdateManager == nullptr && systemHashes.empty() && probeSetHashes.empty())
        return;
    Hash128Set requiredSystems = ToSet(systemHashes);
    Hash128Set requiredProbeSets = ToSet(probeSetHashes);
    LightProbes* probes = GetLightProbes();
    if (probes != nullptr)
        probes->RebuildProbeSetIndexMap();
    const std::string folder = folderPath != nullptr ? folderPath : "";
    if (!folder.empty())
    {
        LoadSystemData(folder, requiredSystems);
        LoadProbeSetData(folder, requiredProbeSets);
    }
    const size_t probeCount = probes != nullptr ? size_t(probes->GetProbeCount()) : 0;
    // Runs before probe sets are added below, because AddProbeSet hands the kit addresses inside
    // m_ProbeOutput that must not move afterwards. The same count with another list of sets also
    // counts as a change, since the offsets may differ.
    if (probeCount != m_ProbeOutput.size() ||
        !Hash128SetsEqual(requiredProbeSets, m_DataStore.LoadedProbeSets()))
        ResizeProbeOutput(probeCount);
    const ProbeSetIndexMap map = probes != nullptr ? probes->GetProbeSetIndexMap() : ProbeSetIndexMap{};
    if (m_UpdateManager == nullptr)
        RecreateUpdateManager();
    SyncSystems(requiredSystems, true);
    SyncProbeSets(requiredProbeSets, true, map);
    m_DataStore.CommitLoaded();
    m_DataStore.UnloadSystemsNotIn(requiredSystems);
    m_DataStore.UnloadProbeSetsNotIn(requiredProbeSets);
    SyncWithLoadedData(map);
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_ProbeOutput);
    if (CurrentGISettings().m_EnableRealtimeLightmaps)
    {
        RefreshAllSystems();
        // All bits set differs from the default hash that stands for no environment, so the next
        // UpdateEnvironment acts whether it has a cube to send or one to remove. Resetting to the
        // default hash would hide the second case.
        m_EnvironmentHash = Hash128(~0ull, ~0ull);
    }
    PublishOutputTextures();
}

void EnlightenRuntimeManager::SyncWithLoadedData(const ProbeSetIndexMap& map)
{
    if (m_UpdateManager == nullptr)
    {
        RecreateUpdateManager(); // re-adds through this function
        return;
    }
    // SyncSystems takes its set by non-const reference and may unload data from the store while it
    // runs, so it gets copies rather than the store's own sets.
    Hash128Set systems(kMemTempAlloc), probeSets(kMemTempAlloc);
    systems.Append(m_DataStore.LoadedSystems().Items().data(), m_DataStore.LoadedSystems().size());
    probeSets.Append(m_DataStore.LoadedProbeSets().Items().data(), m_DataStore.LoadedProbeSets().size());
    SyncSystems(systems, true);
    SyncProbeSets(probeSets, true, map);
}

void EnlightenRuntimeManager::SyncSystems(Hash128Set& required, bool unload)
{
    dynamic_array<Hash128> added(kMemTempAlloc);
    dynamic_array<LoadedEntry> removed(kMemTempAlloc);
    // With A and B loaded and B and C required, C is added and A removed while B is left running.
    if (GuidSet<LoadedEntry>::Diff(m_LoadedSystems, required, added, removed) == 0)
        return;
    ApplySystemChanges(added, removed);
    if (unload)
        for (const LoadedEntry& entry : removed)
        {
            // The removal was only queued, and the worker may read the data until it has been
            // carried out, so it is waited for before the memory goes.
            FlushAndWait();
            m_DataStore.UnloadSystem(entry.dataHash);
        }
}

void EnlightenRuntimeManager::ApplySystemChanges(const dynamic_array<Hash128>& added,
                                                 const dynamic_array<LoadedEntry>& removed)
{
    // Removals come before additions so that a GUID whose data has changed is unused again when
    // its new version is added: the update manager refuses a GUID it already has.
    for (const LoadedEntry& entry : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveSystem(entry.guid);
        m_GuidToDataHash.erase(entry.guid);
        m_AddedSystems.erase(entry.guid);
        m_LoadedSystems.Remove(entry.dataHash);
    }
    // The removals above are recorded even without a manager. Additions are not, so their hashes
    // stay out of m_LoadedSystems and the next sync offers them again.
    if (m_UpdateManager == nullptr)
        return;
    for (const Hash128& hash : added)
    {
        const std::string text = Hash128ToString(hash);
        RadiosityData* data = m_DataStore.FindRadiosityData(hash);
        if (data == nullptr || data->system == nullptr)
        {
            WarningString(Format("Error adding Enlighten system data: %s. RadiosityData is missing.", text.c_str()));
            // A skipped hash never reaches m_LoadedSystems, so a later sync finds it absent and
            // tries it again. The same holds for the other early exits of this loop.
            continue;
        }
        // The manager knows a system by the GUID in its data header, the store by its data hash.
        // m_GuidToDataHash links the two.
        const Geo::GeoGuid guid = GuidOf(data->system->m_Header);
        Enlighten::SystemDescription description;
        description.id = guid;
        description.core = data->system;
        description.workspace = data->inputWorkspace;
        description.visibility = data->visibilityData;
        auto* system = static_cast<AtlasedSystem*>(m_UpdateManager->CreateSystem(description));
        if (system == nullptr)
        {
            ErrorString(Format("Error adding Enlighten system %s: Failed to allocate system.", text.c_str()));
            continue;
        }
        // A second system of a GUID already added is refused and freed; the
        // first stays, since removing the GUID would take it away too.
        if (!m_UpdateManager->EnqueueAddCreatedSystem(system))
        {
            m_UpdateManager->DestroyCreatedSystem(system);
            ErrorString(Format("Error adding Enlighten system %s: Failed to add system to manager.", text.c_str()));
            continue;
        }
        int32_t width = 0, height = 0;
        data->GetOutputTextureSize(width, height);
        Enlighten::IGpuTexture* textures[2] = {nullptr, nullptr};
        for (int32_t output = 0; output < 2; ++output)
        {
            uint8_t* pixels = GetSystemOutputPointer(guid, *system, output);
            if (pixels != nullptr)
                textures[output] = RovedGPUTexture::Create(RovedGPUTextureUpdater::Create(
                    3, GetAtlasRowBytes(guid), pixels, width, height, GetActiveColorSpace(), 5, output));
        }
        if (m_UpdateManager->AllocateSystemSolutionSpace(guid, data->system, textures) == nullptr)
        {
            ErrorString(
                Format("Error adding Enlighten system %s: Failed to allocate system solution space.", text.c_str()));
            continue;
        }
        // Each system refers to the environment by the one GUID that UpdateEnvironment fills or
        // removes, so a new environment needs no command per system.
        Enlighten::SendWorkerCommand(*m_UpdateManager,
                                     Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
                                         guid, m_EnvironmentGuid, &Enlighten::BaseSystem::SetEnvironmentGuid));
        PrintConsole("GI: added system %s, output %dx%d.\n", text.c_str(), width, height);
        // Recorded only after the steps that can fail, so the maps name just the systems that are
        // fully set up.
        m_LoadedSystems.Append(LoadedEntry{hash, guid});
        m_AddedSystems[guid] = system;
        m_GuidToDataHash[guid] = hash;
        m_PendingMaterialRefresh.Insert(HashOf(guid));
    }
    if (!removed.empty() || !added.empty())
        m_UpdateManager->EnqueueSetUpdateCounter(-1);
}

void EnlightenRuntimeManager::SyncProbeSets(Hash128Set& required, bool unload, const ProbeSetIndexMap& map)
{
    // The same scheme as SyncSystems, with the map added to tell where in m_ProbeOutput each set's
    // probes begin.
    dynamic_array<Hash128> added(kMemTempAlloc);
    dynamic_array<LoadedEntry> removed(kMemTempAlloc);
    if (GuidSet<LoadedEntry>::Diff(m_LoadedProbeSets, required, added, removed) == 0)
        return;
    ApplyProbeSetChanges(added, removed, map);
    if (unload)
        for (const LoadedEntry& entry : removed)
        {
            FlushAndWait();
            m_DataStore.UnloadProbeSet(entry.dataHash);
        }
}

void EnlightenRuntimeManager::ApplyProbeSetChanges(const dynamic_array<Hash128>& added,
                                                   const dynamic_array<LoadedEntry>& removed,
                                                   const ProbeSetIndexMap& map)
{
    for (const LoadedEntry& entry : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->EnqueueRemoveProbeSet(entry.guid);
        m_GuidToDataHash.erase(entry.guid);
        m_AddedProbeSets.erase(entry.guid);
        m_LoadedProbeSets.Remove(entry.dataHash);
    }
    if (m_UpdateManager == nullptr)
        return;
    for (const Hash128& hash : added)
    {
        ProbeSetData* data = m_DataStore.FindProbeSetData(hash);
        if (data == nullptr || data->core == nullptr)
        {
            WarningString(Format("Error adding Enlighten probeset %s: Data not available.", Hash128ToString(hash).c_str()));
            continue;
        }
        if (AddProbeSet(hash, *data, map))
            m_LoadedProbeSets.Append(LoadedEntry{hash, GuidOf(data->core->m_Header)});
    }
    if (!removed.empty() || !added.empty())
        m_UpdateManager->EnqueueSetUpdateCounter(-1);
}

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, ProbeSetData& data, const ProbeSetIndexMap& map)
{
    const int32_t offset = LightProbes::FindProbeSetOffset(map, hash);
    if (offset < 0)
        return false;
    const Geo::GeoGuid guid = GuidOf(data.core->m_Header);
    Enlighten::ProbeSetView view;
    // The probe set writes its probes' 27 floats from its offset on: it must fit.
    ROVED_CHECK(Enlighten::ViewRadProbeSetCore(*data.core, view) &&
                    size_t(offset) + size_t(view.header.probeCount) <= m_ProbeOutput.size(),
                false, "Error adding Enlighten probe set: Failed to allocate probe set %s.",
                Hash128ToString(hash).c_str());
    // The kit gets a bare address and writes there on its own. An offset of 10 with 6 probes fills
    // entries 10 to 15, so the array needs at least 16.
    ROVED_CHECK(m_UpdateManager->EnqueueAddProbeSet(guid, data.core, m_ProbeOutput[size_t(offset)].sh), false,
                "Error adding Enlighten probe set: Failed to add probe set %s to update manager.",
                Hash128ToString(hash).c_str());
    Enlighten::SendWorkerCommand(*m_UpdateManager, Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
                                                       guid, m_EnvironmentGuid, &Enlighten::BaseProbeSet::SetEnvironmentGuid));
    m_AddedProbeSets[guid] = true;
    m_GuidToDataHash[guid] = hash;
    return true;
}

Hash128 EnlightenRuntimeManager::GetSystemDataHash(const Geo::GeoGuid& guid) const
{
    // An unknown GUID gives the default hash. The map covers probe sets as well as systems.
    auto found = m_GuidToDataHash.find(guid);
    return found == m_GuidToDataHash.end() ? Hash128() : found->second;
}

void EnlightenRuntimeManager::PublishOutputTextures()
{
    const EnlightenSceneMapping* mapping = Mapping();
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (mapping == nullptr || settings == nullptr)
        return;
    dynamic_array<SharedLightmapSettingsData::DynamicLightmap> triples(kMemTempAlloc);
    const TextureID black = GetBlackTextureID();
    for (const EnlightenSystemAtlasInformation& atlas : mapping->m_SystemAtlases)
    {
        // Starts as black in all three places and is appended whatever happens, so the position in
        // the list stays equal to the atlas's index in the mapping.
        SharedLightmapSettingsData::DynamicLightmap triple{black, black, black};
        if (atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping->m_Systems.size())
        {
            const EnlightenSystemInformation& system = mapping->m_Systems[size_t(atlas.firstSystemId)];
            // Systems of one atlas share its textures, so the first one stands for all.
            Texture2D* textures[3];
            for (int i = 0; i < 3; ++i)
                textures[i] = GetAtlasOutputTexture(system.radiositySystemHash, i);
            if (textures[0] == nullptr)
                WarningString(Format("GI output for inputsystem: %s (%s) is missing.",
                                     Hash128ToString(system.inputSystemHash).c_str(),
                                     Hash128ToString(system.radiositySystemHash).c_str()));
            TextureID* slots[3] = {&triple.lightmap, &triple.directionality, &triple.normal};
            for (int i = 0; i < 3; ++i)
                *slots[i] = textures[i] != nullptr ? textures[i]->GetTextureID() : black;
            std::string shown;
            for (int i = 0; i < 3; ++i)
            {
                if (i != 0)
                    shown += ", ";
                shown += textures[i] == nullptr ? std::string("black")
                                                : Format("\"%s\" %dx%d", textures[i]->GetName(),
                                                         textures[i]->GetDataWidth(), textures[i]->GetDataHeight());
            }
            PrintConsole("GI: atlas %zu publishes %s.\n", triples.size(), shown.c_str());
        }
        triples.push_back(triple);
    }
    settings->SetRealtimeLightmapTextureIDs(triples.data(), triples.size());
    ++m_PublishCount;
}

// ---- Output textures ----
int32_t EnlightenRuntimeManager::GetAtlasRowBytes(const Geo::GeoGuid& guid) const
{
    const EnlightenSceneMapping* mapping = Mapping();
    const EnlightenSystemAtlasInformation* atlas = mapping != nullptr ? mapping->FindSystemAtlas(HashOf(guid)) : nullptr;
    return atlas != nullptr ? atlas->atlasSize * 4 : 0;
}

uint8_t* EnlightenRuntimeManager::GetSystemOutputPointer(const Geo::GeoGuid& guid, AtlasedSystem& system,
                                                         int32_t outputIndex)
{
    // Finds the system's rectangle, creates the atlas record and textures on demand and gives the
    // address of the rectangle's first texel. As side effects it adds a reference to a record that
    // already exists and stores the record in system.m_Atlas.
    const int32_t slot = outputIndex == 1 ? 1 : 0;
    const EnlightenSceneMapping* mapping = Mapping();
    const EnlightenSystemInformation* info = mapping != nullptr ? mapping->FindSystem(HashOf(guid)) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? mapping->GetSystemAtlas(info) : nullptr;
    const RadiosityData* data = info != nullptr ? m_DataStore.FindRadiosityData(info->radiositySystemHash) : nullptr;
    int32_t width = 0, height = 0;
    const bool sized = data != nullptr && data->GetOutputTextureSize(width, height);
    // A rectangle that does not fit its atlas would be written past the texture.
    if (atlas == nullptr || !sized || info->atlasOffsetX < 0 || info->atlasOffsetY < 0 ||
        int64_t(info->atlasOffsetX) + width > atlas->atlasSize || int64_t(info->atlasOffsetY) + height > atlas->atlasSize)
    {
        // ApplySystemChanges calls this for outputs 0 and 1 in turn, so only the first reports and
        // a misfit gives one message.
        if (atlas != nullptr && outputIndex == 0)
            ErrorString(Format("Enlighten system %s does not fit its atlas: it gets no output.",
                               Hash128ToString(HashOf(guid)).c_str()));
        system.m_Atlas = nullptr;
        return nullptr;
    }
    AtlasTextures* record = FindAtlasTextures(atlas->atlasHash);
    if (record == nullptr)
    {
        record = new (ROVED_MALLOC(kMemGI, sizeof(AtlasTextures))) AtlasTextures();
        m_AtlasTextures[atlas->atlasHash] = record;
    }
    else
        record->m_SystemReferences.fetch_add(1);
    // Also true when the texture of an older record has been destroyed; a new one then takes its
    // place.
    if (LiveTexture(record->m_Textures[slot]) == nullptr)
    {
        Texture2D* texture = CreateGITexture(atlas->atlasSize, atlas->atlasSize, kGITextureIrradiance,
                                             "Roved GI SystemTex RGBM");
        record->m_Textures[slot] = texture != nullptr ? texture->GetInstanceID() : 0;
        record->m_Changed[slot] = 1;
    }
    if (slot == 1)
    {
        if (LiveTexture(record->m_Textures[2]) == nullptr)
        {
            Texture2D* texture = CreateGITexture(atlas->atlasSize, atlas->atlasSize, kGITextureDirectionality,
                                                 "Roved GI SystemTex Directionality");
            record->m_Textures[2] = texture != nullptr ? texture->GetInstanceID() : 0;
        }
        Texture2D* directionality = LiveTexture(record->m_Textures[2]);
        ImageReference target;
        if (directionality != nullptr && data->rgbxTexture != nullptr &&
            directionality->GetWriteImageReference(target, 0, 0))
        {
            // Copies the system's stored texels into its rectangle, clamped to the texture on both
            // axes: an image 32 wide at offset 500 in a 512 texture gets 12 columns.
            const Geo::GeoRGBXTexture& image = *data->rgbxTexture;
            for (int32_t y = 0; y < image.GetHeight() && info->atlasOffsetY + y < target.height; ++y)
            {
                const int32_t columns = std::min(image.GetWidth(), target.width - info->atlasOffsetX);
                if (columns > 0)
                    std::memcpy(target.GetRow(info->atlasOffsetY + y) + info->atlasOffsetX * 4,
                                image.GetTexels() + size_t(y) * size_t(image.GetWidth()), size_t(columns) * 4);
            }
            record->m_Changed[2] = 1;
        }
    }
    Texture2D* texture = LiveTexture(record->m_Textures[slot]);
    // Set before the tests below, so that the system's destructor returns its references even when
    // no pixels can be had.
    system.m_Atlas = record;
    if (texture == nullptr)
        return nullptr;
    // Done before the address is taken, since the kit keeps that address and writes its output
    // through it later.
    texture->UnshareTextureData();
    ImageReference pixels;
    if (!texture->GetWriteImageReference(pixels, 0, 0) || pixels.pixels == nullptr)
        return nullptr;
    // At offset (8, 4) in a 512 atlas this is 4 * 512 * 4 + 8 * 4 = 8224 bytes in.
    return pixels.pixels + size_t(info->atlasOffsetY) * size_t(atlas->atlasSize) * 4 + size_t(info->atlasOffsetX) * 4;
}

Texture2D* EnlightenRuntimeManager::GetAtlasOutputTexture(const Hash128& dataHash, int32_t textureIndex)
{
    if (textureIndex < 0 || textureIndex > 2)
        return nullptr;
    // Looks the system up by data hash, then by GUID, since m_LoadedSystems and m_AddedSystems use
    // different keys.
    for (const LoadedEntry& entry : m_LoadedSystems.Items())
    {
        if (entry.dataHash != dataHash)
            continue;
        auto found = m_AddedSystems.find(entry.guid);
        if (found == m_AddedSystems.end() || found->second->m_Atlas == nullptr)
            return nullptr;
        return LiveTexture(found->second->m_Atlas->m_Textures[textureIndex]);
    }
    return nullptr;
}

// ---- Inputs ----
bool EnlightenRuntimeManager::UpdateSystemAlbedo(const Geo::GeoGuid& system, bool renderEmission, bool bakedEmission)
{
    // Draws the system's renderers into its albedo and emission images, then builds the kit's
    // buffers from them. No command is sent from here: IssueAlbedoUpdate does that.
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(system));
    if (data == nullptr || data->materialData == nullptr)
        return false;
    // The kit may still read the images of the last update.
    FlushAndWait();
    uint8_t* albedo = data->GetAlbedoTextureData();
    uint8_t* emissive = data->GetEmissiveTextureData();
    if (albedo == nullptr || emissive == nullptr || data->GetAlbedoBuffer() == nullptr ||
        data->GetEmissiveBuffer() == nullptr || data->GetDynamicMaterialWorkspace() == nullptr)
        return false;
    int32_t width = 0, height = 0;
    if (!data->GetOutputTextureSize(width, height) || width <= 0 || height <= 0)
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;

    // The system's renderers with their places in its texture.
    dynamic_array<MetaPassObject> objects(kMemTempAlloc);
    if (const EnlightenSceneMapping* mapping = Mapping())
    {
        const int32_t index = mapping->FindSystemIndex(HashOf(system));
        const EnlightenRendererInformation* renderers = index >= 0 ? mapping->GetSystemRenderers(index) : nullptr;
        const int32_t count = index >= 0 ? mapping->GetSystemRendererCount(index) : 0;
        for (int32_t i = 0; renderers != nullptr && i < count; ++i)
        {
            MetaPassObject object;
            object.rendererInstanceID = renderers[i].renderer.GetInstanceID();
            const Vector4f& st = renderers[i].dynamicLightmapSTInSystem;
            const float scaleOffset[4] = {st.x, st.y, st.z, st.w};
            std::memcpy(object.lightmapScaleOffset, scaleOffset, 16);
            objects.push_back(object);
        }
    }
    const uint32_t* identifiers =
        data->texelIdMap != nullptr && data->texelIdMap->width == width * 2 && data->texelIdMap->height == height * 2
            ? data->texelIdMap->data
            : nullptr;
    // The renders are asked for at twice the output size each way but fill an image of output
    // size: for 64x32 the render is 128x64 and the image 8192 bytes. It is a scratch copy, so a
    // failed render leaves the matching stored image as it was.
    std::vector<uint8_t> image(bytes, 0);
    if (!RenderGIAlbedo(width * 2, height * 2, objects.data(), objects.size(), image.data(), bytes, 1, 1, 1, true,
                        identifiers))
        return false;
    std::memcpy(albedo, image.data(), bytes);
    if (renderEmission)
    {
        if (!RenderGIEmission(width * 2, height * 2, objects.data(), objects.size(), image.data(), bytes, 1, 1,
                              bakedEmission ? 6 : 2, true, identifiers))
            return false;
        std::memcpy(emissive, image.data(), bytes);
    }
    else
        std::memset(emissive, 0, bytes);
    // Both buffers are needed; if the albedo one fails, the emissive one is not attempted, and
    // RefreshSystemMaterials does not queue the system.
    return Enlighten::InitialiseAlbedoBufferFromTexture(data->GetDynamicMaterialWorkspace(), data->materialData,
                                                        TextureParametersOf(albedo, width, height), 1.0f,
                                                        data->GetAlbedoBuffer()) &&
           Enlighten::InitialiseEmissiveBufferFromTexture(data->GetDynamicMaterialWorkspace(), data->materialData,
                                                          TextureParametersOf(emissive, width, height), 1.0f,
                                                          data->GetEmissiveBuffer(), kEmissiveFixedPointMaximum);
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Geo::GeoGuid& system)
{
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(system));
    if (data == nullptr || m_UpdateManager == nullptr)
        return false;
    void* albedoBuffer = data->GetAlbedoBuffer();
    void* emissiveBuffer = data->GetEmissiveBuffer();
    void* workspace = data->GetDynamicMaterialWorkspace();
    if (albedoBuffer == nullptr || emissiveBuffer == nullptr || workspace == nullptr || data->materialData == nullptr)
        return false;
    // The buffers are made current here, on the main thread; the system then takes
    // them as they are.
    if (!Enlighten::UpdateAlbedoBuffer(workspace, data->materialData, albedoBuffer) ||
        !Enlighten::UpdateEmissiveBuffer(workspace, data->materialData, emissiveBuffer))
        return false;
    // Only pointers travel with the command, and a worker thread reads the buffers later. That is
    // why UpdateSystemAlbedo and UpdateRendererEmissiveColour call FlushAndWait before they
    // rewrite them.
    Enlighten::SystemAlbedoData albedo;
    albedo.m_AlbedoBuffer = albedoBuffer;
    albedo.m_EmissiveBuffer = emissiveBuffer;
    albedo.m_BuffersReady = 1;
    Enlighten::SendWorkerCommand(*m_UpdateManager,
                                 Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
                                     system, albedo, &Enlighten::BaseSystem::SetAlbedoData));
    return true;
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    RenderSettings* render = GetRenderSettings();
    // The default hash stands for no realtime environment, either because the settings turn it off
    // or because there are no render settings.
    const Hash128 hash =
        CurrentGISettings().IsEnvironmentRealtime() && render != nullptr ? ComputeEnvironmentHash(*render) : Hash128();
    if (hash == m_EnvironmentHash)
        return;
    if (hash.IsValid())
    {
        const int32_t size = int32_t(GetGIEnvironmentBufferSize(m_EnvironmentResolution));
        // The buffer is reused from change to change while its size stays the same. After a failed
        // allocation the stored size is 0, so the next change tries again.
        if (size != m_EnvironmentBufferSize)
        {
            ROVED_FREE(kMemGI, m_EnvironmentBuffer);
            m_EnvironmentBuffer = static_cast<float*>(ROVED_MALLOC_ALIGNED(kMemGI, size_t(size), 16));
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? size : 0;
        }
        if (CaptureGIEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer))
            m_UpdateManager->EnqueueSetEnvironmentCube(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
        else
            m_UpdateManager->EnqueueRemoveEnvironment(m_EnvironmentGuid);
    }
    else
        m_UpdateManager->EnqueueRemoveEnvironment(m_EnvironmentGuid);
    m_UpdateManager->EnqueueSetUpdateCounter(-1);
    // Recorded even after a failed capture, so a capture is attempted once per change and not on
    // each frame.
    m_EnvironmentHash = hash;
}

void EnlightenRuntimeManager::UpdateLights()
{
    // The collection and the wanted set keep their storage from frame to frame, so
    // that a steady frame allocates nothing.
    dynamic_array<Light*>& lights = m_CollectedLights;
    lights.reserve(std::max<size_t>(m_Lights.size(), 8));
    CollectGILights(lights, 4, false);
    GuidSet<LightEntry>& wanted = m_WantedLights;
    wanted.Reset();
    wanted.Reserve(lights.size());
    // A light whose hash input is what it was last frame keeps its hash.
    if (m_LightHashCache.size() != lights.size())
        m_LightHashCache.resize(lights.size(), CachedLightHash{});
    for (size_t i = 0; i < lights.size(); ++i)
    {
        // The cache goes by position in the list, so the instance ID is compared too: when lights
        // shift places, a slot may hold another light's hash.
        CachedLightHash& cached = m_LightHashCache[i];
        alignas(16) GILightHashInput input;
        GatherLightHashInput(*lights[i], input);
        const int32_t id = lights[i]->GetInstanceID();
        if (cached.instanceID != id || !(cached.input == input))
        {
            cached.instanceID = id;
            cached.input = input;
            cached.hash = HashLightInput(input);
        }
        // The hash is both the light's identity and its state. A light whose hash input changes
        // gets a new hash and shows up as one removal and one addition, so there is no separate
        // path for updates.
        wanted.Append(LightEntry{cached.hash, id, 0});
    }
    dynamic_array<LightEntry> added(kMemTempAlloc), removed(kMemTempAlloc);
    if (GuidSet<LightEntry>::Diff(m_Lights, wanted, added, removed) == 0)
        return;
    ApplyLightChanges(added, removed);
}

void EnlightenRuntimeManager::ApplyLightChanges(const dynamic_array<LightEntry>& added,
                                                const dynamic_array<LightEntry>& removed)
{
    dynamic_array<Hash128> removedKeys(kMemTempAlloc);
    for (const LightEntry& entry : removed)
    {
        Geo::GeoGuid guid;
        std::memcpy(static_cast<void*>(&guid), &entry.parameterHash, 16);
        // The light's GUID in the kit is its parameter hash, so the old hash alone is enough to
        // remove it.
        m_UpdateManager->EnqueueRemoveLight(guid);
        removedKeys.push_back(entry.parameterHash);
    }
    m_Lights.RemoveMany(removedKeys.data(), removedKeys.size());
    for (const LightEntry& entry : added)
    {
        // Recorded even if the light itself can no longer be found, so that m_Lights equals the
        // wanted set and the next comparison starts from it.
        m_Lights.Append(entry);
        if (Light* light = FindLightByInstanceID(entry.instanceID))
            IssueLightUpdate(entry.parameterHash, *light, m_UpdateManager);
    }
}

// ---- Module ----
void InitializeEnlightenRuntime()
{
    if (gManager != nullptr)
        return;
    InstallGIKitLogHandler();
    gKitAllocator = new (ROVED_MALLOC(kMemGI, sizeof(Geo::AnsiAllocator))) Geo::AnsiAllocator();
    Geo::SetMemoryAllocator(gKitAllocator);
    gManager = new (ROVED_MALLOC_ALIGNED(kMemGI, sizeof(EnlightenRuntimeManager), 16)) EnlightenRuntimeManager();
    // The player solves beside its frames unless asked for repeatable frames.
    gManager->SetUseWorkerThread(!IsRealtimeGISynchronous());
    SetIEnlighten(gManager);
    // Cleanup has to run while objects still exist, because the manager deletes its textures and
    // detaches itself from the light probes.
    GetGlobalCallbacks().beforeCleanupAllObjects.Register(&CleanupEnlightenRuntime);
    GetPlayerLoopHooks().globalIlluminationUpdate = &UpdateEnlightenRuntime;
}

void CleanupEnlightenRuntime()
{
    if (gManager == nullptr)
        return;
    // Undoes the setup from the outside in: first the callbacks and the interface, so that no call
    // arrives through them, then the manager, and last the allocator, which the kit may still use
    // while the manager is destroyed.
    GetGlobalCallbacks().beforeCleanupAllObjects.Unregister(&CleanupEnlightenRuntime);
    // Cleared only if the hook still points here; another function put there since is left alone.
    if (GetPlayerLoopHooks().globalIlluminationUpdate == &UpdateEnlightenRuntime)
        GetPlayerLoopHooks().globalIlluminationUpdate = nullptr;
    SetIEnlighten(nullptr);
    gManager->~EnlightenRuntimeManager();
    ROVED_FREE(kMemGI, gManager);
    gManager = nullptr;
    Geo::SetMemoryAllocator(nullptr);
    gKitAllocator->~AnsiAllocator();
    ROVED_FREE(kMemGI, gKitAllocator);
    gKitAllocator = nullptr;
}

void UpdateEnlightenRuntime()
{
    if (gManager != nullptr)
        gManager->Update();
}

bool HasEnlightenRuntime()
{
    return gManager != nullptr;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return gManager;
}

void RegisterEnlightenRuntime()
{
    AddModuleInternalCalls(&RegisterGIInternalCalls);
    // Only registers; the manager is made when static initialisation runs. No cleanup function is
    // passed, as InitializeEnlightenRuntime registers its own with the global callbacks.
    RegisterStaticInitAndCleanup([](void*) { InitializeEnlightenRuntime(); }, nullptr, 0, nullptr);
}
