// The scene manager: resolving scenes to files, which scene is active through
// loads and unloads, the hooks around them, per-scene managers, roots and
// DontDestroyOnLoad.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Runtime/SceneManager/SceneTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <set>

namespace
{
// A per-scene manager, standing in slot 24 during these tests.
class TestSceneSettings : public LevelGameManager
{
    // The class ID given here is what the slot's entry in the manager context is later set to, so
    // that a scene knows which class belongs in the slot.
    ROVED_DECLARE_OBJECT_CLASS(TestSceneSettings, LevelGameManager, 322)
public:
    TestSceneSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};
ROVED_IMPLEMENT_OBJECT_CLASS(TestSceneSettings, "TestSceneSettings", false)

constexpr int32_t kTestManagerSlot = 24;

// The callbacks are plain functions without a place for user data, so they write into one global
// list. Unloads and changes of the active scene share it, which lets a test check their order
// relative to each other.
std::vector<std::string> gEvents;

void RecordUnloaded(int32_t handle)
{
    gEvents.push_back("unloaded " + std::to_string(handle));
}

// Only handles are passed, and a previous handle of 0 stands for no scene.
void RecordActiveChanged(int32_t previous, int32_t next)
{
    gEvents.push_back("active " + std::to_string(previous) + "->" + std::to_string(next));
}

class RuntimeSceneManagerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The list is global and may still hold events from the previous test.
        gEvents.clear();
        GetGlobalCallbacks().sceneUnloaded.Register(&RecordUnloaded);
        GetGlobalCallbacks().activeSceneChanged.Register(&RecordActiveChanged);
        // The position in this list is the build index, and it also gives the file names: entry 1
        // resolves to level1 and sharedassets1.assets.
        buildScenes = {"Assets/Scenes/Title.roved", "Assets/Scenes/Game.roved"};
    }
    void TearDown() override
    {
        // Unregistered before the base teardown, so that scenes it unloads are no longer recorded
        // and no callback stays behind for other tests.
        GetGlobalCallbacks().sceneUnloaded.Unregister(&RecordUnloaded);
        GetGlobalCallbacks().activeSceneChanged.Unregister(&RecordActiveChanged);
        SceneTest::TearDown();
    }

    // Handles are handed out at run time, so expected events are built from the scene's real
    // handle instead of a fixed number.
    static std::string Handle(const RuntimeScene* scene) { return std::to_string(scene->GetHandle()); }
};

// Names of a scene's roots, the most recent first.
std::vector<std::string> RootNames(const RuntimeScene& scene)
{
    std::vector<std::string> names;
    scene.ForEachRoot([&](Transform& root) { names.push_back(root.GetGameObject().GetName()); });
    return names;
}
} // namespace

TEST_F(RuntimeSceneManagerTest, ScenesResolveFromLoadedBundlesFirstThenTheBuildList)
{
    // "Game" is in a bundle and in the build list alike, which shows that the bundle wins: the
    // result has the archive path and build index -1. "Unloaded" is listed by a bundle whose file
    // is not marked as loaded, and no build scene has that name, so it fails.
    bundleScenes["Game"] = "archive:/BuildPlayer-Game/BuildPlayer-Game";
    loadedFiles["archive:/BuildPlayer-Game/BuildPlayer-Game"] = true;
    bundleScenes["Unloaded"] = "archive:/BuildPlayer-Unloaded/BuildPlayer-Unloaded";

    struct Case
    {
        const char* name;
        int32_t buildIndex;
        bool resolves;
        const char* path;
        const char* levelFile;
        const char* sharedAssets;
        int32_t resolvedIndex;
    };
    // A name is passed with index -1, an index with an empty name. The list has two entries, so 1
    // is the last valid index and 2 is just past the end. A failed lookup leaves the paths empty
    // and the index at -1.
    const Case cases[] = {
        {"Game", -1, true, "archive:/BuildPlayer-Game/BuildPlayer-Game", "archive:/BuildPlayer-Game/BuildPlayer-Game",
         "archive:/BuildPlayer-Game/BuildPlayer-Game.sharedAssets", -1},
        {"Title", -1, true, "Assets/Scenes/Title.roved", "level0", "sharedassets0.assets", 0},
        {"", 1, true, "Assets/Scenes/Game.roved", "level1", "sharedassets1.assets", 1},
        {"Unloaded", -1, false, "", "", "", -1},
        {"Nowhere", -1, false, "", "", "", -1},
        {"", 2, false, "", "", "", -1},
        {"", -5, false, "", "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.buildIndex));
        SceneLoadPaths paths;
        // The paths are new for each case, so the empty results of a failure can't be left over
        // from an earlier success.
        EXPECT_EQ(c.resolves, Scenes().ResolveSceneForLoad(c.name, c.buildIndex, paths));
        EXPECT_EQ(c.path, paths.path);
        EXPECT_EQ(c.levelFile, paths.levelFilePath);
        EXPECT_EQ(c.sharedAssets, paths.sharedAssetsPath);
        EXPECT_EQ(c.resolvedIndex, paths.buildIndex);
    }

    // Only names that nothing knows are reported; an index past the list is not.
    LogCapture log;
    SceneLoadPaths paths;
    // The capture starts after the loop, whose failed names log as well. Of these two failures the
    // name gives the single message, and index 7 stays silent.
    Scenes().ResolveSceneForLoad("Nowhere", -1, paths);
    Scenes().ResolveSceneForLoad("", 7, paths);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Scene 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings or the "
              "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
              "Settings...",
              log.Entries()[0].message);
}

TEST_F(RuntimeSceneManagerTest, TheLoadCallNamesScenesAsRequestedAndQueuesTheirLoads)
{
    StartScriptingRuntimeForTests();
    // Calls the engine's entry point for managed code directly, with all four arguments given, so
    // that each combination of name, index and mode can be tried.
    auto load = [](const char* name, int32_t buildIndex, bool additive, bool mustCompleteNow)
    {
        return RovedEngine::SceneManagement::SceneManagerCalls::LoadSceneAsyncNameIndexInternal(
            ri2var::StringNew(name), buildIndex, additive, mustCompleteNow);
    };

    load("Title", -1, false, false);
    load("", 1, true, true);
    {
        LogCapture log;
        // The failed load is logged and must leave nothing in the queue, which is why three calls
        // yield two queued loads below.
        load("Nowhere", -1, true, false);
        EXPECT_TRUE(log.Contains("Scene 'Nowhere' (-1) couldn't be loaded"));
    }

    ASSERT_EQ(2u, queuedLoads.size());
    EXPECT_EQ("Title", queuedLoads[0].scene->GetName()) << "loaded by name: the requested spelling";
    EXPECT_EQ("level0", queuedLoads[0].levelPath);
    EXPECT_EQ(kSceneLoadSingle, queuedLoads[0].mode);
    // The scene exists as soon as the load is queued, in the loading state, before anything of it
    // has been read.
    EXPECT_EQ(RuntimeScene::kLoading, queuedLoads[0].scene->GetLoadState());
    EXPECT_EQ("Game", queuedLoads[1].scene->GetName()) << "loaded by index: the path's file name";
    EXPECT_EQ(1, queuedLoads[1].scene->GetBuildIndex());
    EXPECT_EQ(kSceneLoadAdditive, queuedLoads[1].mode);
    EXPECT_TRUE(queuedLoads[1].mustCompleteNow);
    EXPECT_EQ(1, unloadUnusedAssetsRequests) << "only the single load collects unused assets";
}

TEST_F(RuntimeSceneManagerTest, AdditiveLoadsStayInactiveAndASingleLoadBecomesActive)
{
    RuntimeScene* first = Scenes().CreateAndActivateScene();
    EXPECT_EQ(first, Scenes().GetActiveScene());

    SceneLoadPaths paths;
    ASSERT_TRUE(Scenes().ResolveSceneForLoad("Title", -1, paths));
    RuntimeScene* additive = nullptr;
    // The returned operation is released at once, as the test only needs the scene. Pushing and
    // popping the scene then plays the part of the loader that integrates it.
    Scenes().BeginSceneLoad(paths, kSceneLoadAdditive, false, &additive)->Release();
    Scenes().PushIntegratingScene(additive);
    // Pushing an additive scene must not change the active one, even while it is being integrated.
    EXPECT_EQ(first, Scenes().GetActiveScene());
    Scenes().PopIntegratingScene();
    EXPECT_EQ(RuntimeScene::kLoaded, additive->GetLoadState());
    EXPECT_EQ(first, Scenes().GetActiveScene()) << "an additive load is not activated";

    RuntimeScene* single = nullptr;
    // The same paths can be loaded again: each call makes a separate scene, so the additive scene
    // and this one exist side by side until the old world is unloaded.
    Scenes().BeginSceneLoad(paths, kSceneLoadSingle, false, &single)->Release();
    Scenes().PushIntegratingScene(single);
    // The old world goes first; meanwhile the scene being integrated is the active one.
    Scenes().UnloadAllScenes();
    EXPECT_EQ(1, Scenes().GetSceneCount()) << "the loading scene is kept";
    EXPECT_EQ(single, Scenes().GetActiveScene());
    // Drops the events of the unloading, so that only what the pop reports is compared.
    gEvents.clear();
    Scenes().PopIntegratingScene();
    EXPECT_EQ(single, Scenes().GetActiveScene());
    // The previous handle is 0 because the scene that was active before has already been unloaded.
    // The new scene was treated as active during integration, but the change is reported only when
    // integration ends.
    EXPECT_EQ((std::vector<std::string>{"active 0->" + Handle(single)}), gEvents);
}

TEST_F(RuntimeSceneManagerTest, UnloadingTheActiveSceneActivatesTheOtherBeforeItIsReportedUnloaded)
{
    // The first scene loaded into an empty world becomes active, and new objects go into the
    // active scene. Both roots are therefore made in it before the second scene is loaded, which
    // doesn't take over.
    RuntimeScene* first = LoadedScene("Assets/First.roved");
    MakeObject("older root");
    MakeObject("newer root");
    RuntimeScene* second = LoadedScene("Assets/Second.roved");
    EXPECT_EQ(first, Scenes().GetActiveScene());
    EXPECT_EQ((std::vector<std::string>{"newer root", "older root"}), RootNames(*first));

    gEvents.clear();
    EXPECT_TRUE(Scenes().UnloadSceneContents(first));
    // The order matters to handlers: when they hear of the unload, the active scene is already a
    // valid one and no longer the scene that is going away.
    EXPECT_EQ(
        (std::vector<std::string>{"active " + Handle(first) + "->" + Handle(second), "unloaded " + Handle(first)}),
        gEvents);
    // The reverse of the listing above, where the newest root comes first.
    EXPECT_EQ((std::vector<std::string>{"older root", "newer root"}), destroyed) << "the oldest root first";
    EXPECT_EQ(RuntimeScene::kNotLoaded, first->GetLoadState());
    EXPECT_FALSE(first->HasRoots());
    // The scene is still listed but not loaded. Unloading it again succeeds without doing
    // anything, so callers need not check its state first.
    EXPECT_TRUE(Scenes().UnloadSceneContents(first)) << "nothing left to unload";

    // The last loaded scene stays.
    LogCapture log;
    // Two scenes are listed, but only this one is loaded, and it is the loaded ones that count.
    // The call returns false and logs the reason, with build index -1 as the path is not in the
    // build list.
    EXPECT_FALSE(Scenes().UnloadSceneContents(second));
    EXPECT_EQ(1u, log.CountContaining("Unloading the last scene Assets/Second.roved(build index: -1), is not "
                                      "supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() "
                                      "to switch to another scene."));
    // The emptied scene leaves the list only here. A second removal no longer finds it and returns
    // false.
    EXPECT_TRUE(Scenes().RemoveScene(first));
    EXPECT_FALSE(Scenes().RemoveScene(first));
}

TEST_F(RuntimeSceneManagerTest, ARootWhoseDestructionIsRefusedLeavesTheSceneInsteadOfBlockingTheUnload)
{
    RuntimeScene* first = LoadedScene("Assets/First.roved");
    GameObject& stubborn = MakeObject("stubborn");
    MakeObject("ordinary");
    // A second loaded scene is needed, as the last one can't be unloaded at all and the refusal
    // would hide what is tested here.
    LoadedScene("Assets/Second.roved");
    refuseToDestroy.push_back(&stubborn);

    // The unload succeeds although one root can't be destroyed. That root is taken out of the
    // scene; if it stayed listed, the scene would never run out of roots.
    EXPECT_TRUE(Scenes().UnloadSceneContents(first));
    EXPECT_EQ((std::vector<std::string>{"ordinary"}), destroyed);
    // The object survives without a scene, and its transform must no longer point to the unloaded
    // one.
    EXPECT_EQ(nullptr, stubborn.GetTransform()->GetScene());
    EXPECT_FALSE(stubborn.GetTransform()->IsListedSceneRoot());
}

TEST_F(RuntimeSceneManagerTest, DontDestroyOnLoadTwiceThenDestroyedLeavesNoEntryBehind)
{
    LoadedScene("Assets/First.roved");
    GameObject& kept = MakeObject("kept");
    GameObject& child = MakeObject("child", kept.GetTransform());
    GameObject& other = MakeObject("other");
    MessageRecorder& component = AddRecorder(other);

    EXPECT_TRUE(Scenes().DontDestroyOnLoad(&kept));
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(&kept));
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(&component)) << "a component stands for its game object";
    // The list doesn't filter duplicates: "kept" stands in it twice and "other" once. The
    // component was entered as its game object.
    EXPECT_EQ(3u, Scenes().GetDontDestroyOnLoadList().size());
    EXPECT_FALSE(kept.GetTransform()->IsListedSceneRoot()) << "kept objects belong to no scene";
    EXPECT_EQ(nullptr, kept.GetTransform()->GetScene());
    {
        LogCapture log;
        // A child can't be kept on its own because its lifetime follows its parent. This call and
        // the one with null are both refused, each with its own message.
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(&child));
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(nullptr));
        EXPECT_EQ(2u, log.CountContaining(
                          "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    }

    // A kept game object keeps everything it reaches: its components, and through
    // its transform the children with theirs.
    const std::set<int32_t> otherAndComponents{other.GetInstanceID(), other.GetTransform()->GetInstanceID(),
                                               component.GetInstanceID()};
    // Seven IDs are expected: three for "other" with its transform and recorder, and four for
    // "kept" and its child with their transforms. The list holds only the two roots, so the rest
    // must be found by following them.
    std::set<int32_t> expected = otherAndComponents;
    expected.insert({kept.GetInstanceID(), kept.GetTransform()->GetInstanceID(), child.GetInstanceID(),
                     child.GetTransform()->GetInstanceID()});
    std::set<int32_t> survivors;
    Scenes().CollectDontDestroyOnLoadObjects(survivors);
    EXPECT_EQ(expected, survivors);

    // Destroying the object must remove both of its entries. If only one were erased, the other
    // would refer to an object that no longer exists.
    DestroyObject(kept);
    // The same set is passed again and must end up with just three IDs, so the call replaces its
    // contents and doesn't add to them.
    Scenes().CollectDontDestroyOnLoadObjects(survivors);
    EXPECT_EQ(otherAndComponents, survivors);
    EXPECT_EQ(
        (std::vector<int32_t>{other.GetInstanceID()}),
        std::vector<int32_t>(Scenes().GetDontDestroyOnLoadList().begin(), Scenes().GetDontDestroyOnLoadList().end()));
}

TEST_F(RuntimeSceneManagerTest, TheWorldIsEveryGameObjectButTheHiddenAndPersistentOnes)
{
    GameObject& plain = MakeObject("plain");
    GameObject& hidden = MakeObject("hidden");
    hidden.SetHideFlags(4);
    GameObject& persistent = MakeObject("persistent");
    persistent.SetPersistentFlag(true);

    dynamic_array<int32_t> world(kMemTempAlloc);
    // Membership is checked for the three objects and not the size of the result, so other game
    // objects in the world don't disturb the test.
    Scenes().CollectWorldGameObjects(world);
    const std::set<int32_t> collected(world.begin(), world.end());
    EXPECT_EQ(1u, collected.count(plain.GetInstanceID()));
    EXPECT_EQ(0u, collected.count(hidden.GetInstanceID()));
    EXPECT_EQ(0u, collected.count(persistent.GetInstanceID()));
    // The flag is taken back before teardown, so that the object is an ordinary one again.
    persistent.SetPersistentFlag(false);
}

TEST_F(RuntimeSceneManagerTest, MergingMovesTheRootsInOrderAndRemovesTheSource)
{
    RuntimeScene* destination = LoadedScene("Assets/Destination.roved");
    MakeObject("d1");
    RuntimeScene* source = LoadedScene("Assets/Source.roved");
    // Loading the source left the destination active, and new objects go into the active scene.
    // Without this switch s1 and s2 would be made in the destination and the merge would have
    // nothing to move.
    ASSERT_TRUE(Scenes().MakeSceneActive(source));
    MakeObject("s1");
    MakeObject("s2");

    // The handle is read beforehand because the merge removes the source scene, after which its
    // pointer must not be used.
    const int32_t sourceHandle = source->GetHandle();
    EXPECT_TRUE(Scenes().MergeSceneInto(source, destination));
    // The moved roots come ahead of those already there and keep their own order: s2 before s1,
    // then d1.
    EXPECT_EQ((std::vector<std::string>{"s2", "s1", "d1"}), RootNames(*destination));
    // The source was active, so the active role has to pass to the destination when the source
    // disappears.
    EXPECT_EQ(destination, Scenes().GetActiveScene());
    EXPECT_EQ(nullptr, Scenes().FindSceneByHandle(sourceHandle));
    EXPECT_EQ(1, Scenes().GetSceneCount());
    EXPECT_TRUE(destroyed.empty());
    // Being listed is not enough: each root must also point back to its new scene, as a stale
    // pointer would lead to the removed one.
    destination->ForEachRoot([&](Transform& root) { EXPECT_EQ(destination, root.GetScene()); });
}

TEST_F(RuntimeSceneManagerTest, EachSceneKeepsOneManagerPerSlotAndMakesItCurrentWhenActivated)
{
    // Class registrations last as long as the process, so this is skipped if the class is already
    // known, for example when the test is repeated.
    if (Object::GetRTTIByClassID(TestSceneSettings::kClassID) == nullptr)
    {
        RegisterClassCallback(TestSceneSettings::kClassID, &TestSceneSettings::RegisterClass, nullptr, nullptr,
                              nullptr);
        RunClassRegistrations();
    }
    ManagerContext& context = GetManagerContext();
    // The context is shared by all tests, so the slot's former class is remembered and put back at
    // the end.
    const int32_t previousClass = context.classIDs[kTestManagerSlot];
    context.classIDs[kTestManagerSlot] = TestSceneSettings::kClassID;

    // A scene made at start-up gets a new manager named after its class.
    RuntimeScene* created = Scenes().CreateAndActivateScene();
    Object* createdManager = created->GetLevelGameManager(kTestManagerSlot);
    ASSERT_NE(nullptr, createdManager);
    EXPECT_STREQ("TestSceneSettings", createdManager->GetName());
    EXPECT_EQ(createdManager, GetManagerPtrBySlot(kTestManagerSlot));

    // A loaded scene takes the first loaded manager and reports the others.
    auto* loadedFirst = static_cast<Object*>(
        Object::CreateByClassID(TestSceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* loadedSecond = static_cast<Object*>(
        Object::CreateByClassID(TestSceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The order of adding decides the outcome: the first object of the class takes the slot, and
    // the second is only reported.
    AwakeOrderQueue loaded(kMemTempAlloc);
    loaded.Add(*loadedFirst);
    loaded.Add(*loadedSecond);
    RuntimeScene* scene = LoadedScene("Assets/Loaded.roved");
    {
        LogCapture log;
        scene->CollectLevelGameManagers(&loaded);
        EXPECT_EQ(1u, log.CountContaining("Multiple managers are loaded of type: TestSceneSettings"));
    }
    // The scene is not active yet, so it holds its manager without making it the current one for
    // the slot.
    EXPECT_EQ(loadedFirst, scene->GetLevelGameManager(kTestManagerSlot));

    // The unused-asset collection keeps every scene's managers.
    std::set<int32_t> marked;
    // The callback takes a plain function and an untyped pointer, so the lambda captures nothing
    // and receives the set through that pointer. Both managers must be marked, including the one
    // of the inactive scene, or it would be collected while its scene still needs it.
    GetGlobalCallbacks().collectUnloadRoots.Invoke(
        [](int32_t id, void* collector) { static_cast<std::set<int32_t>*>(collector)->insert(id); }, &marked);
    EXPECT_EQ(1u, marked.count(createdManager->GetInstanceID()));
    EXPECT_EQ(1u, marked.count(loadedFirst->GetInstanceID()));

    EXPECT_TRUE(Scenes().MakeSceneActive(scene));
    EXPECT_EQ(loadedFirst, GetManagerPtrBySlot(kTestManagerSlot));
    // False here means that nothing changed, not that something failed.
    EXPECT_FALSE(Scenes().MakeSceneActive(scene)) << "already active";

    // The ID is saved first because the manager is destroyed with its scene and can't be read
    // afterwards.
    const int32_t createdManagerID = createdManager->GetInstanceID();
    EXPECT_TRUE(Scenes().UnloadAndRemoveScene(created));
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(createdManagerID)) << "unloading destroys the scene's managers";

    // No scene took the second manager, so none destroys it and the test has to.
    DeleteObject(loadedSecond);
    // The slot is emptied and gets its former class back, so that later tests don't meet this
    // test's manager.
    SetManagerBySlot(kTestManagerSlot, nullptr);
    context.classIDs[kTestManagerSlot] = previousClass;
}

// ---- The managed scene manager ----

namespace
{
using ManagedScene = RovedEngine::SceneManagement::Scene;
using RovedEngine::SceneManagement::LoadSceneMode;
using ManagedSceneManager = RovedEngine::SceneManagement::SceneManager;
template <typename... A> using RovedAction = RovedEngine::Events::RovedAction<A...>;

// Kept apart from the native list, because the fixture's own callbacks also record the events
// invoked below and would mix with these.
std::vector<std::string> gManagedEvents;

void ManagedSceneUnloaded(ManagedScene scene)
{
    gManagedEvents.push_back("unloaded " + std::to_string(scene.get_handle()));
}

void ManagedActiveSceneChanged(ManagedScene previous, ManagedScene next)
{
    gManagedEvents.push_back("active " + std::to_string(previous.handle) + "->" + std::to_string(next.handle));
}
} // namespace

TEST_F(RuntimeSceneManagerTest, ManagedLoadsByNamePassNoIndexAndByIndexNoName)
{
    StartScriptingRuntimeForTests();
    // Without a mode the load is a single one. It is also marked to complete at once, unlike an
    // asynchronous load.
    ManagedSceneManager::LoadScene(ri2var::StringNew("Title"));
    ManagedSceneManager::LoadScene(1, LoadSceneMode::Additive);
    {
        LogCapture log;
        ManagedSceneManager::LoadScene(ri2var::StringNew("Nowhere"), LoadSceneMode::Additive);
        // Index 7 is past the two build scenes. Like the unknown name it queues nothing, so four
        // calls leave two loads.
        ManagedSceneManager::LoadScene(7);
        EXPECT_TRUE(log.Contains("Scene 'Nowhere' (-1) couldn't be loaded because it has not been added to the "
                                 "build settings or the AssetBundle has not been loaded."));
    }
    ASSERT_EQ(2u, queuedLoads.size());
    EXPECT_EQ("Title", queuedLoads[0].scene->GetName());
    EXPECT_EQ(kSceneLoadSingle, queuedLoads[0].mode);
    EXPECT_TRUE(queuedLoads[0].mustCompleteNow);
    EXPECT_EQ("Game", queuedLoads[1].scene->GetName());
    EXPECT_EQ(kSceneLoadAdditive, queuedLoads[1].mode);
}

// The application's two scene conveniences: the active scene's name, and a
// single load by name that completes in the next frame.
TEST_F(RuntimeSceneManagerTest, TheApplicationNamesTheActiveSceneAndLoadsOneByName)
{
    StartScriptingRuntimeForTests();
    RovedEngine::Application::LoadSceneByName(ri2var::StringNew("Title"));
    ASSERT_EQ(1u, queuedLoads.size());
    EXPECT_EQ("Title", queuedLoads[0].scene->GetName());
    EXPECT_EQ(kSceneLoadSingle, queuedLoads[0].mode);
    EXPECT_TRUE(queuedLoads[0].mustCompleteNow);

    SceneLoadPaths paths;
    // The load of "Title" stays in the queue. The test integrates "Game" by hand instead, to have
    // an active scene whose name can be asked for.
    ASSERT_TRUE(Scenes().ResolveSceneForLoad("Game", -1, paths));
    RuntimeScene* game = nullptr;
    Scenes().BeginSceneLoad(paths, kSceneLoadSingle, false, &game)->Release();
    Scenes().PushIntegratingScene(game);
    Scenes().PopIntegratingScene();
    ASSERT_EQ(game, Scenes().GetActiveScene());
    // The scene was resolved from its path in the build list, and the name returned has neither
    // folder nor extension.
    EXPECT_EQ("Game", ri2var::StringToUTF8(RovedEngine::Application::GetActiveSceneName()));
}

TEST_F(RuntimeSceneManagerTest, SceneEventsReachTheHandlersOfManagedCode)
{
    StartScriptingRuntimeForTests();
    GetCoreScriptingClasses(); // as the engine's start-up does
    gManagedEvents.clear();
    // Without handlers the events do nothing.
    GetGlobalCallbacks().sceneUnloaded.Invoke(3);
    EXPECT_TRUE(gManagedEvents.empty());

    // The delegates are kept in variables because the same ones are needed again to remove them.
    auto* unloaded = ri2var::MakeDelegate<RovedAction<ManagedScene>, &ManagedSceneUnloaded>();
    auto* changed = ri2var::MakeDelegate<RovedAction<ManagedScene, ManagedScene>, &ManagedActiveSceneChanged>();
    ManagedSceneManager::add_sceneUnloaded(unloaded);
    ManagedSceneManager::add_activeSceneChanged(changed);
    // The events carry bare handles, so 5 and 6 need not belong to existing scenes. The managed
    // side wraps each in a scene value before calling the handlers.
    GetGlobalCallbacks().sceneUnloaded.Invoke(5);
    GetGlobalCallbacks().activeSceneChanged.Invoke(5, 6);
    ManagedSceneManager::remove_sceneUnloaded(unloaded);
    ManagedSceneManager::remove_activeSceneChanged(changed);
    // Raised after the removal, so "unloaded 6" must not appear in the list.
    GetGlobalCallbacks().sceneUnloaded.Invoke(6);
    EXPECT_EQ((std::vector<std::string>{"unloaded 5", "active 5->6"}), gManagedEvents);
}

TEST(ManagedScene, ScenesWithTheSameHandleAreEqualAndHashAlike)
{
    StartScriptingRuntimeForTests();
    ManagedScene a{4}, b{4}, c{5};
    // Equals takes an object, so the value is boxed first. The box is a different object from the
    // scene itself, which shows that the handle is compared and not the identity; null is simply
    // unequal.
    EXPECT_TRUE(a.Equals(ri2var::ValueBox(ri2var::ClassOf<ManagedScene>(), &b)));
    EXPECT_FALSE(a.Equals(ri2var::ValueBox(ri2var::ClassOf<ManagedScene>(), &c)));
    EXPECT_FALSE(a.Equals(nullptr));
    // Equal values must hash alike, or a scene used as a key in a hash table could not be found
    // again.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
}
