/*
 * Declares two launchers with one flow: Start may call Boot, Boot hands the engine its sources,
 * and a coroutine starts the game after booting. The first chooses between scenario sources and
 * resource locations; the second uses a settings name and a single directory. The setters only
 * store values that Boot or the coroutine reads later, so call them before booting. Code that
 * configures a launcher after its Start has run needs automatic booting turned off first, and then
 * calls Boot itself.
 */
#pragma once

// Scene components that boot the engine from what the scene author set (a
// scenario project asset or a chapter file at a URL; resources from a local
// folder or a server) and optionally start the game once the boot has ended.

#include "Game/ADV/File/Language.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct AdvEngine;
struct AdvScenarioBooksAsset;

struct AdvEngineLauncher : RovedEngine::MonoBehaviour
{
    bool _isAutomaticBoot;
    bool _isAutomaticStartGame;
    // Label to start from; null or empty starts the game without one.
    String* _startScenario;
    ri2var::Ref<AdvEngine> _engine; // serialized: set in the scene, or found
    int32_t _scenarioDataLoadType; // 0 project asset, 1 chapter URL, other: no boot
    String* _chapterUrl;
    // Passed on by Start and by Boot without arguments; an explicit argument to Boot takes its
    // place without changing this field.
    int32_t _chapterVersion;
    // Read only when the load type is 0, where it must be set or the boot is abandoned.
    AdvScenarioBooksAsset* _scenarioDataProject;
    int32_t _resourceLocation; // 1 server, anything else local
    // Only one of the two roots is in use at a time, picked by _resourceLocation; the other keeps
    // its value.
    String* _serverResourceUrl;
    String* _localResourceDir;
    // Of each local and server pair, MakeManifestList reads just the one that matches the
    // location.
    bool _readFolderManifestLocal;
    bool _readFolderManifestServer;
    bool _readPlatformManifestLocal;
    bool _readPlatformManifestServer;
    // While this is false the two load types below have no effect and the asset manager keeps its
    // setting.
    bool _applyLoadType;
    // Held as a plain integer and cast to AssetFileLoadType when booting.
    int32_t _localLoadType;
    int32_t _serverLoadType;

    static constexpr const char* kFolderManifestJoin = "/manifest";
    static constexpr const char* kManifestSuffix = ".manifest";
    // Where the scenario data comes from (`get_ScenarioDataLoadType`).
    static constexpr int32_t kLocalScenarioData = 0;
    static constexpr int32_t kServerScenarioData = 1;

    void Ctor();
    ri2var::Ref<AdvEngine> get_Engine();
    void Start();
    void Boot() { Boot(_chapterVersion); }
    void Boot(int32_t version);
    void StartWaitBootAndGame();
    ri2var::Coroutine CoWaitBootAndStartGame();

    String* get_RootResourceDir() { return _resourceLocation == 1 ? _serverResourceUrl : _localResourceDir; }
    void set_RootResourceDir(String* dir);
    int32_t get_ScenarioDataLoadType() { return _scenarioDataLoadType; }
    void set_ScenarioDataLoadType(int32_t type) { _scenarioDataLoadType = type; }
    String* get_Url() { return _chapterUrl; }
    void set_Url(String* url) { _chapterUrl = url; }
    int32_t get_Version() { return _chapterVersion; }
    void set_Version(int32_t version) { _chapterVersion = version; }
    AdvScenarioBooksAsset* get_ScenarioDataProject() { return _scenarioDataProject; }
    void set_ScenarioDataProject(AdvScenarioBooksAsset* asset) { _scenarioDataProject = asset; }
    int32_t get_ResourceLocation() { return _resourceLocation; }
    // Also switches which root directory get_RootResourceDir and set_RootResourceDir work on, so
    // call it before setting the root.
    void set_ResourceLocation(int32_t location) { _resourceLocation = location; }
    void set_IsAutomaticBoot(bool value) { _isAutomaticBoot = value; }
    void set_IsAutomaticStartGame(bool value) { _isAutomaticStartGame = value; }
    void set_StartScenario(String* label) { _startScenario = label; }
    void set_ApplyLoadType(bool value) { _applyLoadType = value; }
    void set_ServerLoadType(int32_t type) { _serverLoadType = type; }
    void set_LocalLoadType(int32_t type) { _localLoadType = type; }
    void set_ReadFolderManifest(bool local, bool server)
    {
        _readFolderManifestLocal = local;
        _readFolderManifestServer = server;
    }
    void set_ReadPlatformManifest(bool local, bool server)
    {
        _readPlatformManifestLocal = local;
        _readPlatformManifestServer = server;
    }

    static void Describe(ri2var::ClassBuilder<AdvEngineLauncher>& c);

private:
    StringList* MakeManifestList();
};

// The simpler launcher: no manifests are listed, and one directory serves as the resource root.
struct AdvEngineAppLauncher : RovedEngine::MonoBehaviour
{
    // Given to the engine together with the resource directory to boot from settings.
    String* _name;
    bool _isAutomaticBoot;
    bool _isAutomaticStartGame;
    String* _startScenario;
    ri2var::Ref<AdvEngine> _engine; // serialized: set in the scene, or found
    String* _resourceDir;

    static constexpr const char* kDefaultResourceDir = "Resources";

    void Ctor();
    ri2var::Ref<AdvEngine> get_Engine();
    void Start();
    void Boot();
    void StartWaitBootAndGame();
    ri2var::Coroutine CoWaitBootAndStartGame();
    String* get_ResourceDir() { return _resourceDir; }
    void set_ResourceDir(String* dir) { _resourceDir = dir; }
    void set_IsAutomaticBoot(bool value) { _isAutomaticBoot = value; }
    void set_IsAutomaticStartGame(bool value) { _isAutomaticStartGame = value; }
    void set_StartScenario(String* label) { _startScenario = label; }

    static void Describe(ri2var::ClassBuilder<AdvEngineAppLauncher>& c);
};
} // namespace Zurad
