// The bundle object: name lookups, the registry, the manifest and the checks, and
// unloading with and without the loaded assets.

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneLoading.h"
#include "Tests/Runtime/AssetBundles/BundleTestSupport.h"
#include "Tests/Support/LogCapture.h"

TEST_F(BundleTest, NamesFindTheirEntries)
{
    BundleDescription description = HeroBundle();
    description.assets.push_back({"hero/x", "plain"});
    BundleOperationPtr operation = LoadStreamed(Build(description));
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(bundle, nullptr);
    struct Case
    {
        const char* name;
        int32_t classID;
        std::vector<std::string> texts;
    };
    for (const Case& c : {
             Case{"HERO\\x", ClassID::TextAsset, {"plain"}},             // lower-cased, '\' read as '/'
             Case{"hero/x.txt", ClassID::TextAsset, {"text"}},           // the exact path
             Case{"x.txt", ClassID::TextAsset, {"text"}},                // a file name with its extension
             Case{"x", ClassID::TextAsset, {"plain", "pixels", "text"}}, // every entry of the short name
             Case{"hero", ClassID::TextAsset, {"other"}},                // short names, not folders
             Case{"", ClassID::TextAsset, {"plain", "pixels", "text", "why", "other"}}, // everything of the type
             Case{"", ClassID::Texture2D, {}},                                          // nothing of another type
             Case{"hero/z.txt", ClassID::Object, {}},                                   // no such path
             Case{"missing/x.txt", ClassID::Object, {}},                                // a path, not a file name
         })
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextsOf(bundle->LoadAssetsWithSubAssets(c.name, c.classID)), c.texts);
    }
}

TEST_F(BundleTest, UnloadKeepsOrDestroysTheLoadedAssets)
{
    for (bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll);
        BundleOperationPtr operation = LoadStreamed(Build(HeroBundle(unloadAll ? "all" : "bundle-only")));
        AssetBundle* bundle = BundleOf(*operation);
        ASSERT_NE(bundle, nullptr);
        const std::vector<Object*> assets = bundle->LoadAssetsWithSubAssets("x.txt", ClassID::TextAsset);
        ASSERT_EQ(assets.size(), 1u);
        const int32_t assetID = assets[0]->GetInstanceID();
        const int32_t bundleID = bundle->GetInstanceID();

        UnloadAssetBundle(*bundle, unloadAll);
        EXPECT_EQ(GetInstanceIDMap().Find(bundleID), nullptr);
        EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName(unloadAll ? "all" : "bundle-only"), nullptr);
        Object* asset = GetInstanceIDMap().Find(assetID);
        if (unloadAll)
        {
            EXPECT_EQ(asset, nullptr);
        }
        else
        {
            ASSERT_NE(asset, nullptr);
            EXPECT_EQ(static_cast<TextAsset*>(asset)->GetScriptText(), "text");
            DeleteObject(asset);
        }
        // The same files load again once the bundle is gone.
        BundleOperationPtr again = LoadStreamed(Build(HeroBundle(unloadAll ? "all" : "bundle-only")));
        EXPECT_NE(BundleOf(*again), nullptr) << again->GetResultText();
    }

    // A bundle without its archive has nothing left to unload.
    AssetBundle* bare = static_cast<AssetBundle*>(
        Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture log;
    UnloadAssetBundle(*bare, true);
    EXPECT_TRUE(log.Contains("Resource file has already been unloaded."));
    DeleteObject(bare);
}

TEST_F(BundleTest, ADestroyedBundleLeavesTheRegistry)
{
    // Registered, then destroyed by the plain object deletion rather than an unload:
    // no entry may be left naming the freed bundle.
    auto makeBundle = [](const char* name, bool scene)
    {
        auto* bundle = static_cast<AssetBundle*>(
            Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->SetAssetBundleName(name);
        bundle->SetStreamedSceneAssetBundle(scene);
        if (scene)
            bundle->GetContainer().emplace("assets/scenes/Lobby.roved", AssetInfo());
        GetAssetBundleManager().RegisterAssetBundle(*bundle);
        return bundle;
    };
    AssetBundle* plain = makeBundle("destroyed", false);
    AssetBundle* scene = makeBundle("destroyed-scene", true);
    ASSERT_EQ(GetAssetBundleManager().FindAssetBundleByName("destroyed"), plain);
    DeleteObject(plain);
    DeleteObject(scene);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("destroyed"), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("destroyed-scene"), nullptr);
    EXPECT_EQ(GetAssetBundleManager().GetSceneArchivePath("Lobby"), "");

    // A second bundle of the same name takes the entry over; unregistering either
    // removes it.
    AssetBundle* first = makeBundle("twice", false);
    AssetBundle* second = makeBundle("twice", false);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("twice"), second);
    GetAssetBundleManager().UnregisterAssetBundle(*first);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("twice"), nullptr);
    DeleteObject(first);
    DeleteObject(second);
}

TEST_F(BundleTest, SceneBundlesRegisterTheirScenesForTheSceneManager)
{
    BundleDescription title = HeroBundle("scenes");
    title.assets.clear();
    title.scene = true;
    title.scenes = {"Title"};
    BundleOperationPtr first = LoadStreamed(Build(title));
    AssetBundle* bundle = BundleOf(*first);
    ASSERT_NE(bundle, nullptr) << first->GetResultText();

    EXPECT_EQ(GetAssetBundleManager().GetSceneArchivePath("Title"), "archive:/BuildPlayer-Title/BuildPlayer-Title");
    EXPECT_EQ(GetAssetBundleManager().GetSceneArchivePath("title"), "");
    LogCapture log;
    EXPECT_TRUE(bundle->LoadAssetsWithSubAssets("", ClassID::Object).empty());

    // A second bundle with the same scene: warned, and the first keeps it.
    BundleDescription again = title;
    again.name = "scenes-again";
    again.fileName = "BuildPlayer-Other.sharedAssets";
    BundleOperationPtr second = LoadStreamed(Build(again));
    AssetBundle* other = BundleOf(*second);
    ASSERT_NE(other, nullptr) << second->GetResultText();
    EXPECT_TRUE(log.Contains("Level 'Title' is already registered with another AssetBundle"));
    EXPECT_EQ(GetAssetBundleManager().GetSceneArchivePath("Title"), "archive:/BuildPlayer-Title/BuildPlayer-Title");

    // The scene manager resolves the scene by name through the registry.
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    ASSERT_NE(scenes, nullptr);
    InstallSceneLoader();
    scenes->SetBundleRegistry(&GetAssetBundleManager());
    SceneLoadPaths paths;
    EXPECT_TRUE(scenes->ResolveSceneForLoad("Title", -1, paths));
    EXPECT_EQ(paths.levelFilePath, "archive:/BuildPlayer-Title/BuildPlayer-Title");
    scenes->SetBundleRegistry(nullptr);

    // Unloaded, the first frees the name; the second has not registered it.
    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(GetAssetBundleManager().GetSceneArchivePath("Title"), "");
}

TEST_F(BundleTest, PreloadListsWidenThroughDependenciesOnceAndComeBackInFileOrder)
{
    // Four stored objects, none loaded: a's asset needs 1 and 2; 2 is b's asset,
    // which needs 3; b depends on a again (a cycle); 4 is b's other asset.
    const std::string path = m_Folder / "shared.assets";
    {
        FixtureFileBuilder builder;
        for (int64_t localID : {1, 2, 3, 4})
            builder.Add<SerializeFixture>(localID);
        ASSERT_TRUE(builder.Write(path));
    }
    auto id = [&](int64_t localID) { return GetPersistentManager().GetInstanceIDForPath(path.c_str(), localID); };
    auto makeBundle = [&](const char* name, std::vector<std::string> dependencies,
                          std::vector<std::pair<int64_t, std::vector<int64_t>>> assets)
    {
        auto* bundle = static_cast<AssetBundle*>(
            Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->SetAssetBundleName(name);
        bundle->GetDependencies() = dependencies;
        for (const auto& [asset, run] : assets)
        {
            AssetInfo info{int32_t(bundle->GetPreloadTable().size()), int32_t(run.size()), PPtr<Object>(id(asset))};
            for (int64_t localID : run)
                bundle->GetPreloadTable().push_back(PPtr<Object>(id(localID)));
            bundle->GetContainer().emplace(std::string(name) + "/" + std::to_string(asset), info);
        }
        bundle->RebuildIndexes();
        GetAssetBundleManager().RegisterAssetBundle(*bundle);
        return bundle;
    };
    AssetBundle* a = makeBundle("a", {"b", "absent"}, {{1, {2, 1}}});
    AssetBundle* b = makeBundle("b", {"a"}, {{2, {3, 2}}, {4, {4}}});
    auto collect = [&](AssetBundle* bundle, const std::vector<std::string>& dependencies, bool scriptsOnly,
                       std::vector<int64_t> localIDs)
    {
        dynamic_array<int32_t> list(kMemTempAlloc);
        for (int64_t localID : localIDs)
            list.push_back(id(localID));
        GetAssetBundleManager().CollectPreloadObjects(bundle, dependencies, scriptsOnly, list);
        std::vector<int32_t> result(list.begin(), list.end());
        return result;
    };

    EXPECT_EQ(collect(a, a->GetDependencies(), false, {2, 1}), (std::vector<int32_t>{id(1), id(2), id(3)}));
    // Without dependency names the list is only ordered.
    EXPECT_EQ(collect(a, {}, false, {2, 1}), (std::vector<int32_t>{id(1), id(2)}));
    EXPECT_TRUE(collect(a, a->GetDependencies(), true, {2, 1}).empty());
    // A loaded object's run is not followed.
    ASSERT_NE(DereferenceInstanceID(id(2)), nullptr);
    EXPECT_EQ(collect(a, a->GetDependencies(), false, {2, 1}), (std::vector<int32_t>{id(1), id(2)}));
    DeleteObject(a);
    DeleteObject(b);
}

TEST(BundleManifest, QueriesNormaliseNamesAndSortTheirAnswers)
{
    EnsureLoadingTestSetup();
    AssetBundleManifest manifest(kMemBaseObject, kCreateObjectDefault);
    manifest.GetNames() = {{0, "a/ui"}, {1, "core"}, {2, "hero"}, {3, "shared"}, {5, "loop-b"}, {4, "loop-a"}};
    manifest.GetInfos()[0] = {StringToHash128("0123456789abcdef0123456789abcdef"), {3, 1}};
    manifest.GetInfos()[1] = {Hash128(), {3}};
    manifest.GetInfos()[2] = {Hash128(), {6}}; // an index without a name
    manifest.GetInfos()[4] = {Hash128(), {5}};
    manifest.GetInfos()[5] = {Hash128(), {4}};

    EXPECT_EQ(manifest.FindAssetBundleIndex("A\\UI"), 0);
    EXPECT_EQ(Hash128ToString(manifest.GetAssetBundleHash("A\\Ui")), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(manifest.GetDirectDependencies("a/ui"), (std::vector<std::string>{"core", "shared"}));
    EXPECT_EQ(manifest.GetAllDependencies("a/ui"), (std::vector<std::string>{"core", "shared"}));
    EXPECT_EQ(manifest.GetAllDependencies("hero"), std::vector<std::string>{""});
    // Two bundles depending on each other each list only the other.
    EXPECT_EQ(manifest.GetAllDependencies("loop-a"), std::vector<std::string>{"loop-b"});
    EXPECT_EQ(manifest.GetAllDependencies("loop-b"), std::vector<std::string>{"loop-a"});

    LogCapture log;
    EXPECT_EQ(manifest.GetAssetBundleHash("Missing"), Hash128());
    EXPECT_TRUE(log.Contains("AssetBundle with name \"Missing\" doesn't exist in the AssetBundleManifest."));
    EXPECT_TRUE(manifest.GetDirectDependencies("missing").empty());
    EXPECT_EQ(log.Count(), 1u);
}

namespace
{
// The engine has no shader class yet: the check names classes by the registry.
class TestShader : public TextAsset
{
    ROVED_DECLARE_OBJECT_CLASS(TestShader, TextAsset, ClassID::Shader)
public:
    TestShader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}
};
ROVED_IMPLEMENT_OBJECT_CLASS(TestShader, "Shader", false)
} // namespace

TEST(BundleChecks, ClassVersionsAndRuntimeCompatibility)
{
    EnsureLoadingTestSetup();
    if (Object::GetRTTIByClassID(ClassID::Shader) == nullptr)
    {
        TestShader::RegisterClass();
        GetClassRegistry().BuildTypeIndexTable();
    }
    AssetBundle bundle(kMemBaseObject, kCreateObjectDefault);
    std::bitset<327> shaders;
    shaders.set(ClassID::Shader);
    std::string error;
    // A bundle using shaders without a version entry for them.
    EXPECT_FALSE(CheckClassVersions(bundle, shaders, "shaders.bundle", error));
    EXPECT_EQ(error, "The AssetBundle 'shaders.bundle' could not be loaded because it contains run-time classes of "
                     "incompatible version. Rebuild the AssetBundle to fix this error. Incompatible class: Shader");
    bundle.GetClassVersionMap()[ClassID::Shader] = 1;
    EXPECT_TRUE(CheckClassVersions(bundle, shaders, "shaders.bundle", error));
    // Classes the bundle does not use are not checked.
    bundle.GetClassVersionMap().clear();
    EXPECT_TRUE(CheckClassVersions(bundle, std::bitset<327>(), "none.bundle", error));

    EXPECT_TRUE(CheckRuntimeCompatibility(bundle, "new.bundle", error));
    bundle.SetRuntimeCompatibility(0);
    EXPECT_FALSE(CheckRuntimeCompatibility(bundle, "old.bundle", error));

    struct MountCase
    {
        const char* first;
        const char* mount;
    };
    for (MountCase c :
         {MountCase{"CAB-5e2c", "archive:/CAB-5e2c/"},
          MountCase{"CustomAssetBundle-1", "archive:/CustomAssetBundle-1/"},
          MountCase{"BuildPlayer-Title.sharedAssets", "archive:/BuildPlayer-Title/"}, MountCase{"level0", "archive:/"}})
        EXPECT_EQ(GetArchiveMountPath(c.first), c.mount);
}

TEST_F(BundleTest, ABundleUsingShadersWithoutTheirVersionFailsToLoad)
{
    // The check runs on the classes of the bundle's first file: here a bundle
    // whose own class set is checked against a registered minimum for its class.
    RegisterRuntimeClassVersion(ClassID::TextAsset, 2, 2);
    BundleDescription description = HeroBundle("old-texts");
    BundleOperationPtr failing(new AssetBundleLoadFromStreamAsyncOperation("old-texts"));
    failing->SetCheckFlags(kBundleCheckRuntimeCompatibility | kBundleCheckClassVersions);
    {
        const std::string file = Build(description);
        EXPECT_EQ(failing->OpenArchive(file, 0), 0);
        LogCapture log;
        failing->CompleteNow();
    }
    EXPECT_EQ(failing->GetResultCode(), 6);
    EXPECT_NE(failing->GetResultText().find("Incompatible class: TextAsset"), std::string::npos);
    // Without the class-version check the same bundle loads.
    BundleOperationPtr loading = LoadStreamed(Build(description));
    EXPECT_NE(BundleOf(*loading), nullptr);
    RegisterRuntimeClassVersion(ClassID::TextAsset, 0, 0);
}
