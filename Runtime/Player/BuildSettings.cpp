/*
 * Holds the settings stored with a build and answers other modules' questions about scenes, type
 * hashes, debug mode and dynamic batching. Class initialization installs plain functions and a
 * scene list in those modules; they look the settings object up at each call and give a fallback
 * answer while none is loaded. Transfer fills the stored fields, after which AwakeAfterLoad
 * derives the level names from the scenes. Clean-up withdraws everything that initialization
 * installed.
 */
#include "Runtime/Player/BuildSettings.h"

#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utility/CoreStringUtility.h"
#include "Runtime/CoreBindings/DebugBuildQuery.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Rendering/DynamicBatchingSetting.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneLoading.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(BuildSettings, "BuildSettings", false)

namespace
{
constexpr int16_t kBuildSettingsVersion = 2;

std::string ShortSceneName(const std::string& path)
{
    return RemovePathExtension(GetLastPathComponent(path));
}

// The path without its extension and without its first folder ("Assets/").
std::string LongSceneName(const std::string& path)
{
    // "Assets/Levels/Intro.scene" becomes "Levels/Intro". A path without a slash has no long name
    // and yields an empty string.
    const size_t slash = path.find('/');
    if (slash == std::string::npos)
        return std::string();
    return RemovePathExtension(std::string_view(path).substr(slash + 1));
}

// The scene manager's view of the build's scenes: those of the loaded build settings.
class BuildSettingsSceneList final : public ISceneBuildList
{
public:
    int32_t GetSceneCount() override
    {
        BuildSettings* settings = GetBuildSettings();
        return settings != nullptr ? settings->GetSceneCount() : 0;
    }
    int32_t GetSceneIndex(const char* name) override
    {
        BuildSettings* settings = GetBuildSettings();
        return settings != nullptr ? settings->GetSceneIndex(name) : -1;
    }
    std::string GetScenePath(int32_t index) override
    {
        BuildSettings* settings = GetBuildSettings();
        // The range is checked here before the path is fetched, whereas GetLevelFileName leaves
        // that check to GetLevelPathName.
        if (settings == nullptr || index < 0 || index >= settings->GetSceneCount())
            return std::string();
        return settings->GetScenePath(index);
    }
    std::string GetLevelFileName(int32_t index) override
    {
        BuildSettings* settings = GetBuildSettings();
        return settings != nullptr ? settings->GetLevelPathName(index) : std::string();
    }
};

// The scene manager keeps this object's address, so it has static lifetime. It has no state of its
// own and follows whichever settings are loaded.
BuildSettingsSceneList gSceneList;

bool FindBuildClassHash(int32_t classID, Hash128& hash)
{
    const BuildSettings* settings = GetBuildSettings();
    // Reset first, because without settings the lookup is skipped and the caller would otherwise
    // keep an old value.
    hash = Hash128();
    return settings != nullptr && settings->FindRuntimeClassHash(classID, hash);
}

bool FindBuildScriptHash(const Hash128& key, Hash128& hash)
{
    const BuildSettings* settings = GetBuildSettings();
    hash = Hash128();
    return settings != nullptr && settings->FindScriptHash(key, hash);
}

void InstallSceneList()
{
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->SetBuildList(&gSceneList);
}
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

BuildSettings::~BuildSettings() = default;

// Reading and writing share this function, so the order of the fields and of the Align calls is
// the layout of the binary data. Moving a line changes that layout.
template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBuildSettingsVersion);
    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Align();
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(scriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}

ROVED_IMPLEMENT_TRANSFER(BuildSettings)

void BuildSettings::AwakeAfterLoad(int32_t awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    // Plug-ins may register only the VR devices the build enables.
    SetEnabledVRDevices(enabledVRDevices);
    // Cleared first, so a repeated awake does not append a second set. Three scenes give level0,
    // level1 and level2; the number is the scene's index, not part of its name.
    m_LevelNames.clear();
    m_LevelNames.reserve(scenes.size());
    for (size_t index = 0; index < scenes.size(); ++index)
        m_LevelNames.push_back(Format("level%d", int(index)));
}

std::string BuildSettings::GetLevelPathName(int32_t index) const
{
    // Before AwakeAfterLoad has run there are no names, so every index gives an empty string. The
    // sign is tested before the cast to an unsigned type.
    if (index < 0 || size_t(index) >= m_LevelNames.size())
        return std::string();
    return m_LevelNames[size_t(index)];
}

// Ignores case and returns the first scene whose short or long name matches, or -1. With
// "Assets/A/Intro.scene" and "Assets/B/Intro.scene", "intro" gives 0 and "b/intro" gives 1, so
// scenes with the same short name need the long one.
int32_t BuildSettings::GetSceneIndex(const char* name) const
{
    for (size_t index = 0; index < scenes.size(); ++index)
    {
        if (StrICmp(name, ShortSceneName(scenes[index]).c_str()) == 0 ||
            StrICmp(name, LongSceneName(scenes[index]).c_str()) == 0)
            return int32_t(index);
    }
    return -1;
}

bool BuildSettings::FindRuntimeClassHash(int32_t classID, Hash128& hash) const
{
    auto found = runtimeClassHashes.find(classID);
    // A miss also overwrites hash, so the return value, not the hash, tells a missing entry from a
    // stored empty one.
    hash = found != runtimeClassHashes.end() ? found->second : Hash128();
    return found != runtimeClassHashes.end();
}

bool BuildSettings::FindScriptHash(const Hash128& key, Hash128& hash) const
{
    auto found = scriptHashes.find(key);
    hash = found != scriptHashes.end() ? found->second : Hash128();
    return found != scriptHashes.end();
}

BuildSettings* GetBuildSettings()
{
    // The slot hands out a general GameManager, so its class is checked before the static cast; an
    // empty slot or another class gives null.
    GameManager* manager = GetManagerPtrBySlot(kBuildSettingsSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID::BuildSettings) ? static_cast<BuildSettings*>(manager)
                                                                                : nullptr;
}

namespace
{
// Read at every call: the settings arrive with the global managers, after start-up.
bool BuildSettingsSayDebugBuild()
{
    const BuildSettings* settings = GetBuildSettings();
    // Without settings the answer is no, the opposite fallback to the batching query below.
    return settings != nullptr && settings->isDebugBuild;
}
// A player without build settings keeps the setting's default, on.
bool BuildSettingsAllowDynamicBatching()
{
    const BuildSettings* settings = GetBuildSettings();
    return settings == nullptr || settings->enableDynamicBatching;
}
} // namespace

void InitializeBuildSettingsClass()
{
    // Bundles without type trees are checked against the hashes this build stored.
    BundleTypeHashSource hashes;
    // These functions can be installed before any settings exist, since they fetch them only when
    // called.
    hashes.findClassHash = &FindBuildClassHash;
    hashes.findScriptHash = &FindBuildScriptHash;
    SetBundleTypeHashSource(hashes);
    SetDebugBuildQuery(&BuildSettingsSayDebugBuild);
    SetDynamicBatchingSettingQuery(&BuildSettingsAllowDynamicBatching);
    // The scene list has to wait for this callback, because InstallSceneList needs the scene
    // manager to exist and does nothing without it.
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Register(&InstallSceneList);
}

void CleanupBuildSettingsClass()
{
    // An empty source and null queries take back the function pointers set during initialization.
    // A hook added there needs its counterpart here.
    SetBundleTypeHashSource(BundleTypeHashSource());
    SetDebugBuildQuery(nullptr);
    SetDynamicBatchingSettingQuery(nullptr);
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Unregister(&InstallSceneList);
    // The scene manager may already be gone. If it is not, it must drop its pointer to gSceneList.
    if (RuntimeSceneManager* scenes = GetRuntimeSceneManager())
        scenes->SetBuildList(nullptr);
}
