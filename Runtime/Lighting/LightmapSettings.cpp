/*
 * Keeps the lightmaps, light probes and realtime-GI mapping of the loaded scenes, and hands out a
 * reference-counted record of their texture ids. Scene callbacks drive it: an additive load
 * appends the new scene's data to the active settings and moves its renderers' indices, an unload
 * cuts the scene's range out and shifts the indices behind it, and a change of active scene copies
 * the collected state to the new scene's settings. Before the record is changed, UnshareSharedData
 * makes sure nobody else holds it. UpdateLightmapTextureIDs has to follow a change of m_Lightmaps,
 * or the record's ids no longer match the list.
 */
#include "Runtime/Lighting/LightmapSettings.h"

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(LightmapSettings, "LightmapSettings", false)

namespace
{
constexpr int16_t kLightmapSettingsVersion = 7;
constexpr int16_t kGISettingsVersion = 2;
} // namespace

// Dereferences the slot without a test, so it is for callers that know a settings manager exists;
// others use GetLightmapSettingsPtr and check for null.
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

// The incoming cell is the walk's starting hint, so passing back the last result shortens the next
// search. With no probes or no cells it returns false and leaves cell, weights and t as they were;
// a failed walk returns false with cell at -1.
bool LocateSceneLightProbe(const Vector3f& position, int32_t& cell, float weights[4], float& t)
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr || probes->m_Data.m_Tetrahedralization.m_Tetrahedra.empty())
        return false;
    LightProbeData::LocateTetrahedron(probes->m_Data, position, cell, weights, t);
    return cell >= 0;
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
    // Drops this object's reference only: a holder that got the record from AcquireSharedData can
    // keep using it after the settings are gone.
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
    // The record holds ids, not texture references, so it has to be filled once the lightmap
    // references have been loaded.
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
        // A local copy is written so that saving does not alter the object: with baked lightmaps
        // off, a mode of 1 is stored as 0 while the member stays 1.
        uint32_t stored = !m_EnableBakedLightmaps && m_EnvironmentLightingMode == 1 ? 0 : m_EnvironmentLightingMode;
        transfer.Transfer(stored, "m_EnvironmentLightingMode");
    }
    else
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // Pads after the bools, so the data that follows starts on an aligned offset.
    transfer.Align();
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Version 1 data held a bool in place of the mode: a stored false becomes mode 1, while
        // true or a missing field becomes 0. This runs after the normal transfers so that its
        // result is the one that stays.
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
        // A remapping pass touches the record only when it writes values back, so a pass that just
        // looks at the references costs no copy.
        if (transfer.IsWritingBack())
            UnshareSharedData();
    }
    Super::Transfer(transfer);
    transfer.SetVersion(kLightmapSettingsVersion);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    // This field lives in the shared record, not in the object, which is why the record has to be
    // unshared before this point.
    transfer.Transfer(GetSharedData().lightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // The upgrades are cumulative: version 1 data passes both tests, version 3 data the first
        // alone. They come after the m_GISettings transfer, which would otherwise overwrite the
        // two flags set here.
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
    // Creates the record on demand, so callers get a valid reference even when none is held.
    if (m_SharedData == nullptr)
        m_SharedData = new SharedLightmapSettingsData();
    return *m_SharedData;
}

// The caller receives its own reference and has to release it. While it is held, the count is
// above 1 and the next change here goes to a copy, so the caller's record keeps its contents.
SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    SharedLightmapSettingsData& data = GetSharedData();
    data.AddRef();
    return &data;
}

// Copy on write: a count of 1 means this object is the sole holder and may change the record in
// place. Otherwise it moves to a copy and the other holders keep the old one. References from
// GetSharedData taken before this call may point to the old record, so fetch them afterwards.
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
    // Entry i belongs to m_Lightmaps[i], the position renderers store as their lightmap index. An
    // entry with a missing texture gets the black texture's id instead of being dropped, which
    // would shift the entries behind it.
    data.lightmapTextureIDs.assign(m_Lightmaps.size(), SharedLightmapSettingsData::StaticLightmap{});
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        data.lightmapTextureIDs[i].lightmap = GetTextureIDOrBlack(m_Lightmaps[i].m_Lightmap);
        data.lightmapTextureIDs[i].indirect = GetTextureIDOrBlack(m_Lightmaps[i].m_IndirectLightmap);
    }
}

// Replaces the whole list; a null pointer or a zero count empties it. The triples must not point
// into this object's own record, since the unshare may release it and assigning a vector from its
// own elements is not allowed.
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
    // The first lightmap stands for the whole list, so the lightmaps are expected to share one
    // format and color space. An empty list or a missing first texture gives the values for usage
    // mode 0.
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : m_Lightmaps[0].m_Lightmap.Get();
    if (first == nullptr)
        return GetTextureDecodeValues(0, false);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace && first->GetStoredColorSpace() != 0;
    return GetTextureDecodeValues(first->GetLightmapFormat(), linear);
}

TextureDecodeValues LightmapSettings::GetDynamicLightmapDecodeValues()
{
    // The exponent is about 0.4545 in gamma space and 1 in linear space, where no conversion is
    // wanted.
    const float exponent = GetActiveColorSpace() == kGammaColorSpace ? static_cast<float>(1.0 / 2.2) : 1.0f;
    return TextureDecodeValues{5.0f, exponent, 0.0f, 0.0f};
}

// ---- Loaded scenes -----------------------------------------------------------------------

namespace
{
constexpr int32_t kManagerCategory = 0;
// Indices 0xFFFE and 0xFFFF are markers, not positions in the lightmap list, so they must never be
// shifted.
constexpr uint16_t kFirstReservedLightmapIndex = 0xFFFE;

bool IsAdditiveLoad(int32_t loadMode)
{
    return loadMode == 1 || loadMode == 5;
}

// Tests the class before the cast, so callers can pass an object of another class, or null, and
// get null back.
LightmapSettings* AsLightmapSettings(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID::LightmapSettings))
        return nullptr;
    return static_cast<LightmapSettings*>(object);
}

LightmapSettings* SceneLightmapSettings(int32_t sceneHandle)
{
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    RuntimeScene* scene = manager != nullptr ? manager->FindSceneByHandle(sceneHandle) : nullptr;
    return scene != nullptr ? AsLightmapSettings(scene->GetLevelGameManager(kLightmapSettingsSlot)) : nullptr;
}

// Visits the live renderers among the loaded objects.
template <class Visit> void ForEachLoadedRenderer(const AwakeOrderQueue& loadedObjects, Visit&& visit)
{
    for (int32_t category = 0; category < AwakeOrderQueue::kCategoryCount; ++category)
        for (const AwakeOrderQueue::Entry& entry : loadedObjects.GetCategory(category))
        {
            // The class test uses the id stored in the queue entry, which avoids a lookup for
            // other objects and makes the cast below valid. Entries whose object is no longer
            // registered are skipped.
            if (!Object::IsDerivedFromClassID(entry.classID, ClassID::Renderer))
                continue;
            if (Object* object = GetInstanceIDMap().Find(entry.instanceID))
                visit(*static_cast<Renderer*>(object));
        }
}

// With an amount of 4, index 2 becomes 6 while 0xFFFF stays 0xFFFF.
uint16_t MoveIndex(uint16_t index, int32_t amount)
{
    return index >= kFirstReservedLightmapIndex ? index : uint16_t(index + amount);
}
} // namespace

// Returns the first match in the manager category, or null when the scene brought no settings of
// its own.
LightmapSettings* FindLightmapSettingsInLoadedObjects(const AwakeOrderQueue& loadedObjects)
{
    for (const AwakeOrderQueue::Entry& entry : loadedObjects.GetCategory(kManagerCategory))
        if (LightmapSettings* settings = AsLightmapSettings(DereferenceInstanceID(entry.instanceID)))
            return settings;
    return nullptr;
}

namespace
{
void RegisterLightmapSceneCallbacks(void*)
{
    LightmapSettings::RegisterSceneCallbacks();
}

void UnregisterLightmapSceneCallbacks(void*)
{
    LightmapSettings::UnregisterSceneCallbacks();
}

// The scene hooks are in place from the process's start-up, before any class or
// scene exists, and leave at its cleanup.
[[maybe_unused]] const int gLightmapSceneCallbacksRegistration =
    (RegisterStaticInitAndCleanup(&RegisterLightmapSceneCallbacks, &UnregisterLightmapSceneCallbacks, 0), 0);
} // namespace

void LightmapSettings::RegisterSceneCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneObjectsAwoken.Register(&LightmapSettings::OnSceneLoaded);
    callbacks.sceneUnloaded.Register(&LightmapSettings::OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&LightmapSettings::OnActiveSceneChanged);
}

// Mirrors RegisterSceneCallbacks entry by entry; a callback added there has to be removed here
// too.
void LightmapSettings::UnregisterSceneCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneObjectsAwoken.Unregister(&LightmapSettings::OnSceneLoaded);
    callbacks.sceneUnloaded.Unregister(&LightmapSettings::OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&LightmapSettings::OnActiveSceneChanged);
}

void LightmapSettings::OnSceneLoaded(int32_t sceneHandle, AwakeOrderQueue& loadedObjects, int32_t loadMode)
{
    if (LightmapSettings* active = GetLightmapSettingsPtr())
    {
        // An additive scene joins what is already loaded. For other modes the active settings
        // already hold just this scene's data, so its ranges are rebuilt to cover the whole lists.
        if (IsAdditiveLoad(loadMode))
            active->MergeAdditiveScene(sceneHandle, loadedObjects);
        else
            active->ResetSceneRanges(sceneHandle);
    }
    // Comes last, when the active settings already hold the new scene's ranges, and runs even when
    // there are no active settings.
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->LoadSystems(sceneHandle);
}

void LightmapSettings::OnSceneUnloaded(int32_t sceneHandle)
{
    LightmapSettings* active = GetLightmapSettingsPtr();
    if (active == nullptr)
        return;
    EnlightenSceneMapping& mapping = active->m_EnlightenSceneMapping;
    PackedIndexShift systemShift = kNoIndexShift;
    const int32_t range = mapping.FindSceneRange(sceneHandle);
    if (range != -1)
    {
        systemShift = mapping.RemoveScene(range);
        if (IEnlighten* enlighten = GetIEnlighten())
            enlighten->AddSystemData("");
    }
    // Lightmaps and realtime systems are tracked in separate range lists, so a scene may have one,
    // both or neither, and each removal yields its own shift.
    const PackedIndexShift lightmapShift = active->RemoveSceneLightmaps(sceneHandle);
    // Without a shift, no remaining renderer's index has moved, and the walk over all renderers
    // can be skipped.
    if (IndexShiftAmount(systemShift) == 0 && IndexShiftAmount(lightmapShift) == 0)
        return;

    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Renderer, renderers, false);
    for (Object* object : renderers)
    {
        // Persistent objects are not part of a loaded scene, so their indices were never moved and
        // must not be shifted.
        if (object->IsPersistent())
            continue;
        Renderer& renderer = *static_cast<Renderer*>(object);
        renderer.SetLightmapIndex(ApplyIndexShift(renderer.GetLightmapIndex(), lightmapShift));
        renderer.SetDynamicLightmapIndex(ApplyIndexShift(renderer.GetDynamicLightmapIndex(), systemShift));
    }
}

void LightmapSettings::OnActiveSceneChanged(int32_t previousScene, int32_t newScene)
{
    // A handle of 0 on either side means there is no pair of scenes to hand over between.
    if (previousScene == 0 || newScene == 0)
        return;
    LightmapSettings* previous = SceneLightmapSettings(previousScene);
    LightmapSettings* next = SceneLightmapSettings(newScene);
    if (previous != nullptr && next != nullptr)
        next->TakeOverLoadedScenes(*previous);
}

// The active settings collect the data of every loaded scene, so the next active one must take
// over the lists together with their ranges; renderer indices then stay valid unchanged. The
// source is left as it was.
void LightmapSettings::TakeOverLoadedScenes(LightmapSettings& previous)
{
    m_LightProbes = previous.m_LightProbes;
    if (&previous != this)
    {
        m_Lightmaps = previous.m_Lightmaps;
        sceneLightmapRanges = previous.sceneLightmapRanges;
        m_EnlightenSceneMapping = previous.m_EnlightenSceneMapping;
    }
    // Runs before the source record is fetched below, because it can replace this object's record,
    // which is also the source's when both are the same object.
    UpdateLightmapTextureIDs();
    // A copy: the previous record may be the one being assigned into.
    const SharedLightmapSettingsData& source = previous.GetSharedData();
    const auto triples = source.realtimeLightmapTextureIDs;
    SetRealtimeLightmapTextureIDs(triples.data(), triples.size());
}

// Adds all of the scene's lightmaps or none. An empty list succeeds without recording a range,
// which is why RemoveSceneLightmaps accepts a scene it can't find.
bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int32_t count = int32_t(lightmaps.size());
    if (count <= 0)
        return true;
    // Summed in 64 bits so that the limit test itself can't overflow.
    const int64_t total = int64_t(count) + int64_t(m_Lightmaps.size());
    ROVED_CHECK(total <= kMaxLightmapCount, false,
                "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", count,
                kMaxLightmapCount);
    const int32_t first = int32_t(m_Lightmaps.size());
    for (const LightmapData& lightmap : lightmaps)
        m_Lightmaps.push_back(lightmap);
    AddSceneRange(sceneHandle, first, count, sceneLightmapRanges);
    UpdateLightmapTextureIDs();
    return true;
}

// Returns the shift for renderers behind the removed range. With ranges of 3, 2 and 4 lightmaps,
// removing the second erases entries 3 and 4, moves the third range's start from 5 to 3 and
// returns a shift of -2 from index 5 on, so lightmap 6 becomes 4.
PackedIndexShift LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    const int32_t index = FindSceneRange(sceneLightmapRanges, sceneHandle);
    if (index == -1)
        return kNoIndexShift;
    const SceneRange range = sceneLightmapRanges[size_t(index)];
    // Both ends are clamped to the list, so a range that reaches past it erases just the entries
    // that exist, and the shift uses that real number.
    const size_t first = std::min<size_t>(size_t(range.firstIndex), m_Lightmaps.size());
    const size_t last = std::min<size_t>(first + size_t(range.count), m_Lightmaps.size());
    m_Lightmaps.erase(m_Lightmaps.begin() + ptrdiff_t(first), m_Lightmaps.begin() + ptrdiff_t(last));
    sceneLightmapRanges.erase(sceneLightmapRanges.begin() + index);
    // After the erase, index names the range that followed the removed one. This relies on the
    // range list being in the same order as the lightmaps.
    for (size_t i = size_t(index); i < sceneLightmapRanges.size(); ++i)
        sceneLightmapRanges[i].firstIndex -= int32_t(last - first);
    UpdateLightmapTextureIDs();
    // The removed range was the last, so no lightmap behind it has moved.
    if (size_t(index) == sceneLightmapRanges.size())
        return kNoIndexShift;
    return MakeIndexShift(uint32_t(last), -int32_t(last - first));
}

void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.ResetSceneRanges(sceneHandle);
    ResetSceneRangeList(sceneHandle, int32_t(m_Lightmaps.size()), sceneLightmapRanges);
}

void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, AwakeOrderQueue& loadedObjects)
{
    LightmapSettings* loaded = FindLightmapSettingsInLoadedObjects(loadedObjects);
    if (loaded == nullptr)
        return;
    EnlightenSceneMapping& loadedMapping = loaded->m_EnlightenSceneMapping;
    if (!loaded->m_Lightmaps.empty() || !loadedMapping.m_Systems.empty())
    {
        const int32_t activeMode = GetSharedData().lightmapsMode;
        const int32_t loadedMode = loaded->GetSharedData().lightmapsMode;
        if (activeMode != loadedMode)
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: "
                                 "%d. Loaded: %d. Will use: %d.",
                                 activeMode, loadedMode, activeMode));

        // The limit is tested before any index moves: a refused scene's renderers
        // get no lightmap instead of pointing past the end.
        const int32_t lightmapOffset = int32_t(m_Lightmaps.size());
        // Both offsets are read before anything is appended, as the sizes grow below. With 4
        // lightmaps already present, the loaded scene's lightmap 1 becomes 5.
        const int32_t atlasOffset = int32_t(m_EnlightenSceneMapping.m_SystemAtlases.size());
        const bool lightmapsFit = AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        ForEachLoadedRenderer(loadedObjects, [&](Renderer& renderer) {
            const uint16_t index = renderer.GetLightmapIndex();
            if (!lightmapsFit && index < kFirstReservedLightmapIndex)
                renderer.SetLightmapIndex(0xFFFF);
            else
                renderer.SetLightmapIndex(MoveIndex(index, lightmapOffset));
            // Shifted even when the lightmaps were refused, since the realtime systems are
            // appended separately and don't depend on that limit.
            renderer.SetDynamicLightmapIndex(MoveIndex(renderer.GetDynamicLightmapIndex(), atlasOffset));
        });

        if (!loadedMapping.m_Systems.empty())
        {
            // A mapping that has systems but no ranges yet is given ranges for this scene first,
            // so that AppendScene has them to work with.
            if (loadedMapping.sceneSystemRanges.empty())
                loadedMapping.ResetSceneRanges(sceneHandle);
            m_EnlightenSceneMapping.AppendScene(sceneHandle, loadedMapping);
        }
    }
    // Probe sets are replaced, not merged: the latest additive scene with probes wins, and a scene
    // without them leaves the current ones in place.
    if (loaded->m_LightProbes.Get() != nullptr)
        m_LightProbes = loaded->m_LightProbes;
}
