#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Script hashes are kept in order of the key's first 64-bit word, then its second.
struct ScriptHashKeyLess
{
    bool operator()(const Hash128& a, const Hash128& b) const
    {
        return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
    }
};

// What the build wrote about itself into "globalgamemanagers": the scenes in build
// order, the plug-ins and VR devices it was made with, a few build options, its
// version text and the type hashes that asset bundles are checked against.
class BuildSettings : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, ClassID::BuildSettings)
    ROVED_DECLARE_TRANSFER()
public:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Rebuilds the level names: "level0", "level1", ... one per scene.
    void AwakeAfterLoad(int32_t awakeMode) override;

    // The level name of the build index; empty outside the scene list.
    std::string GetLevelPathName(int32_t index) const;
    // The build index of the first scene whose short name (file name without
    // extension) or long name (path without extension and without its first
    // folder) matches, case-insensitively; -1 when none does.
    int32_t GetSceneIndex(const char* name) const;
    int32_t GetSceneCount() const { return int32_t(scenes.size()); }
    const std::string& GetScenePath(int32_t index) const { return scenes[size_t(index)]; }

    // The stored type hash of an engine class or of a script type; a zero hash
    // and false when the build did not store one.
    bool FindRuntimeClassHash(int32_t classID, Hash128& hash) const;
    bool FindScriptHash(const Hash128& key, Hash128& hash) const;

    std::vector<std::string> scenes;
    std::vector<std::string> preloadedPlugins;
    std::vector<std::string> enabledVRDevices;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    std::string m_Version = "1.6.0";
    std::string m_AuthToken;
    std::map<int32_t, Hash128> runtimeClassHashes;
    std::map<Hash128, Hash128, ScriptHashKeyLess> scriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;

private:
    std::vector<std::string> m_LevelNames;
};

// The build settings of manager-context slot 10, or null.
BuildSettings* GetBuildSettings();

// The class initialiser: once the first global managers are loaded, the scene
// manager resolves build scenes through the build settings. The cleanup undoes it.
void InitializeBuildSettingsClass();
void CleanupBuildSettingsClass();
