/*
 * Boots the engine from a scene component and, when asked, starts the game afterwards. Start calls
 * Boot if automatic booting is on; Boot finds the engine, gives it the start label, sets up the
 * asset manifests and calls the boot method that fits the settings. A failed check logs an error
 * and returns, so the automatic start is not reached. That start is a coroutine which polls the
 * engine until booting ends and then starts the game at the configured label. The two launchers
 * share this flow and the helpers below, but differ in where their data comes from.
 */
#include "Game/ADV/Engine/AdvEngineLauncher.h"

#include "Game/ADV/Asset/AssetFileInfo.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Data/AdvSmallComponents.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Attributes.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
constexpr const char* kProjectAssetMissing = "The launcher has no scenario project asset to boot from.";
constexpr const char* kResourceDirMissing = "The launcher has no resource directory to boot from.";
constexpr const char* kEngineMissing = "The launcher finds no AdvEngine to boot.";
constexpr const char* kChapterUrlMissing = "The launcher has no chapter URL to boot from.";

// The boxed zero is no wait instruction, so a coroutine yielding it simply resumes on the next
// frame.
System::Object* LauncherWaitFrame()
{
    int32_t zero = 0;
    return ValueBox(ClassOf<int32_t>(), &zero);
}

void StartEngineGame(AdvEngine* engine, String* startLabel)
{
    // A null or empty label selects the overload without a label, leaving the choice of the
    // starting point to the engine.
    if (String::IsNullOrEmpty(startLabel))
        engine->StartGame();
    else
        engine->StartGame(startLabel);
}
} // namespace

// ---- AdvEngineLauncher ----

void AdvEngineLauncher::Ctor()
{
    MonoBehaviour::Ctor();
    _isAutomaticBoot = true;
    _startScenario = StringEmpty();
    _chapterUrl = StringEmpty();
    // Start passes this value on unchanged unless the scene or a setter replaces it, so -1 reaches
    // both the manifests and the chapter boot.
    _chapterVersion = -1;
    _serverResourceUrl = StringEmpty();
    _localResourceDir = StringEmpty();
    _serverLoadType = 3;
}

ri2var::Ref<AdvEngine> AdvEngineLauncher::get_Engine()
{
    // The scene is searched only while the field is empty, and the result is kept. If nothing is
    // found the field stays null, so a later call searches again and Boot has to check the result.
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

// Writes the field that get_RootResourceDir reads for the current location, so the location must
// be set first. With location 1 the value goes to _serverResourceUrl; changing the location to 0
// afterwards makes the getter return _localResourceDir, which this call did not touch.
void AdvEngineLauncher::set_RootResourceDir(String* dir)
{
    if (_resourceLocation == 1)
        _serverResourceUrl = dir;
    else
        _localResourceDir = dir;
}

void AdvEngineLauncher::Start()
{
    if (_isAutomaticBoot)
        Boot(_chapterVersion);
}

// Lists the manifest files under the current root: one named after the root folder, one after the
// platform target, each behind its own flag for local or server use. With both flags off the list
// is empty, and Boot still hands it over.
StringList* AdvEngineLauncher::MakeManifestList()
{
    auto* manifests = New<StringList>();
    String* root = get_RootResourceDir();
    bool isServer = _resourceLocation == 1;
    if (isServer ? _readFolderManifestServer : _readFolderManifestLocal)
    {
        // The added segment makes the root itself the parent directory of the path, so its own
        // folder name comes back. A root of "Data/Story" gives "Story" and thus the file
        // "Story.manifest" inside that root.
        String* folder = FilePathUtil::GetParentDirectoryName(Concat({root, Str(kFolderManifestJoin)}));
        manifests->Add(FilePathUtil::Combine({root, Concat({folder, Str(kManifestSuffix)})}));
    }
    if (isServer ? _readPlatformManifestServer : _readPlatformManifestLocal)
    {
        // The target name serves as both folder and file name: a target T gives T/T.manifest below
        // the root.
        String* target = AssetBundleHelper::GetTargetName(AssetBundleHelper::GetCurrentTarget());
        manifests->Add(
            FilePathUtil::Combine({root, FilePathUtil::Combine({target, Concat({target, Str(kManifestSuffix)})})}));
    }
    return manifests;
}

// Load type and manifests are set before the engine is looked up, so they stay set even when a
// later check fails. The version goes to the manifests and, for a chapter URL, to the engine as
// well.
void AdvEngineLauncher::Boot(int32_t version)
{
    // Only locations 0 and 1 change the load type. A location of 2 still uses the local directory
    // and local manifest flags, but leaves the asset manager's load type as it was.
    if (_applyLoadType && (_resourceLocation == 0 || _resourceLocation == 1))
        AssetFileManager::SetResourceLoadType(
            AssetFileLoadType(_resourceLocation == 1 ? _serverLoadType : _localLoadType));
    AssetFileManager::InitManifests(MakeManifestList(), version);
    ri2var::Ref<AdvEngine> engine = get_Engine();
    // The engine object's own truth test also fails for a destroyed object, which a plain pointer
    // test would let through.
    if (!RovedEngine::Object::op_Implicit(engine))
    {
        RovedEngine::Debug::LogErrorWithContext(Str(kEngineMissing), this);
        return;
    }
    // Set before the boot call so the engine already has the label while booting; an empty setting
    // leaves the engine's own label alone.
    if (!String::IsNullOrEmpty(_startScenario))
        engine->set_StartLabel(_startScenario);
    String* root = get_RootResourceDir();
    switch (_scenarioDataLoadType)
    {
    case 0:
        if (!RovedEngine::Object::op_Implicit(_scenarioDataProject))
        {
            RovedEngine::Debug::LogErrorWithContext(Str(kProjectAssetMissing), this);
            return;
        }
        if (String::IsNullOrEmpty(root))
        {
            RovedEngine::Debug::LogErrorWithContext(Str(kResourceDirMissing), this);
            return;
        }
        engine->BootFromProjectAsset(_scenarioDataProject, root);
        break;
    case 1:
        // The chapter file and the resources are located separately, so this case needs both a URL
        // and a root directory.
        if (String::IsNullOrEmpty(_chapterUrl))
        {
            RovedEngine::Debug::LogErrorWithContext(Str(kChapterUrlMissing), this);
            return;
        }
        if (String::IsNullOrEmpty(root))
        {
            RovedEngine::Debug::LogErrorWithContext(Str(kResourceDirMissing), this);
            return;
        }
        engine->BootFromChapterUrl(_chapterUrl, root, version);
        break;
    // Any other load type boots nothing here, yet control still reaches the automatic start below,
    // which then depends on what the engine itself reports.
    default:
        break;
    }
    // Must follow the boot call: the coroutine starts the game at once if the engine is not
    // booting when it first looks.
    if (_isAutomaticStartGame)
        StartWaitBootAndGame();
}

// Can also be called directly when the automatic start is off. The coroutine belongs to this
// component, so deactivating its game object ends the wait and the game is not started.
void AdvEngineLauncher::StartWaitBootAndGame()
{
    StartCoroutine(CoWaitBootAndStartGame());
}

ri2var::Coroutine AdvEngineLauncher::CoWaitBootAndStartGame()
{
    while (get_Engine()->get_IsBooting())
        co_yield LauncherWaitFrame();
    // The label is read after the wait, so a change made to _startScenario during the boot still
    // decides where the game starts.
    StartEngineGame(get_Engine(), _startScenario);
}

// What the scene author sets is stored with the scene.
void AdvEngineLauncher::Describe(ClassBuilder<AdvEngineLauncher>& c)
{
    using Self = AdvEngineLauncher;
    // An Attribute call applies to the field registered just before it, so keep each pair together
    // when adding or moving fields. Both Boot overloads are registered by signature, since the
    // name alone is ambiguous.
    c.Name("Zurad", "AdvEngineLauncher")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/EngineStarter")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_isAutomaticBoot, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isAutomaticStartGame, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_startScenario, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioDataLoadType, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_chapterUrl, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_chapterVersion, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_scenarioDataProject, kFieldPrivate)
        .RI2VAR_FIELD(_resourceLocation, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_serverResourceUrl, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_localResourceDir, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_readFolderManifestLocal, kFieldPrivate)
        .RI2VAR_FIELD(_readFolderManifestServer, kFieldPrivate)
        .RI2VAR_FIELD(_readPlatformManifestLocal, kFieldPrivate)
        .RI2VAR_FIELD(_readPlatformManifestServer, kFieldPrivate)
        .RI2VAR_FIELD(_applyLoadType, kFieldPrivate)
        // The load types each location can use: the inspector offers only these.
        .RI2VAR_FIELD(_localLoadType, kFieldPrivate)
        .Attribute<EnumNameListAttribute>("Local", "LocalCompressed")
        .RI2VAR_FIELD(_serverLoadType, kFieldPrivate)
        .Attribute<EnumNameListAttribute>("Server", "ServerPure")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_OVERLOAD(Boot, void())
        .RI2VAR_OVERLOAD(Boot, void(int32_t))
        .RI2VAR_METHOD(StartWaitBootAndGame)
        .RI2VAR_METHOD(CoWaitBootAndStartGame)
        .RI2VAR_METHOD(get_RootResourceDir)
        .RI2VAR_METHOD(set_RootResourceDir);
}

// ---- AdvEngineAppLauncher ----

void AdvEngineAppLauncher::Ctor()
{
    MonoBehaviour::Ctor();
    _name = StringEmpty();
    _isAutomaticBoot = true;
    _startScenario = StringEmpty();
    // Starting with a directory that is not empty lets Boot pass its resource check without
    // further setup.
    _resourceDir = Str(kDefaultResourceDir);
}

ri2var::Ref<AdvEngine> AdvEngineAppLauncher::get_Engine()
{
    // Same caching as in the other launcher: a found engine is kept, a failed search is repeated
    // on the next call.
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

void AdvEngineAppLauncher::Start()
{
    if (_isAutomaticBoot)
        Boot();
}

// Boots from a settings name and one resource directory, with no choice of location, load type or
// version.
void AdvEngineAppLauncher::Boot()
{
    ri2var::Ref<AdvEngine> engine = get_Engine();
    if (!RovedEngine::Object::op_Implicit(engine))
    {
        RovedEngine::Debug::LogErrorWithContext(Str(kEngineMissing), this);
        return;
    }
    if (!String::IsNullOrEmpty(_startScenario))
        engine->set_StartLabel(_startScenario);
    // The empty list means that no manifest file is named for this kind of boot, whatever the
    // platform.
    AssetFileManager::InitManifests(New<StringList>(), 0);
    // Checked after the label and manifests are set, so those remain in place when the directory
    // is missing and only the engine's boot is skipped.
    if (String::IsNullOrEmpty(_resourceDir))
    {
        RovedEngine::Debug::LogErrorWithContext(Str(kResourceDirMissing), this);
        return;
    }
    engine->BootFromSettings(_name, _resourceDir);
    if (_isAutomaticStartGame)
        StartWaitBootAndGame();
}

void AdvEngineAppLauncher::StartWaitBootAndGame()
{
    StartCoroutine(CoWaitBootAndStartGame());
}

ri2var::Coroutine AdvEngineAppLauncher::CoWaitBootAndStartGame()
{
    // The engine is fetched anew on each pass, and at least one check is made before the game
    // starts.
    while (get_Engine()->get_IsBooting())
        co_yield LauncherWaitFrame();
    StartEngineGame(get_Engine(), _startScenario);
}

void AdvEngineAppLauncher::Describe(ClassBuilder<AdvEngineAppLauncher>& c)
{
    using Self = AdvEngineAppLauncher;
    c.Name("Zurad", "AdvEngineAppLauncher")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/AdvEngineStarterApp")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_isAutomaticBoot, kFieldPrivate)
        .RI2VAR_FIELD(_isAutomaticStartGame, kFieldPrivate)
        .RI2VAR_FIELD(_startScenario, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_resourceDir, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Boot)
        .RI2VAR_METHOD(StartWaitBootAndGame)
        .RI2VAR_METHOD(CoWaitBootAndStartGame)
        .RI2VAR_METHOD(get_ResourceDir);
}
} // namespace Zurad
