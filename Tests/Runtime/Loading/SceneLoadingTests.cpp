// Loading a scene from its level file and shared assets through the preload
// thread, and its activation on the main thread.

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneLoading.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace
{
// A scene component that records its awake and the level-loaded message.
class LevelRecorder : public Roved::Component
{
    ROVED_DECLARE_OBJECT_CLASS(LevelRecorder, Roved::Component, 316)
public:
    LevelRecorder(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode) {}
    void AwakeAfterLoad(int32_t awakeMode) override
    {
        Super::AwakeAfterLoad(awakeMode);
        Journal().push_back("awake " + std::string(GetName()));
    }

    static std::vector<std::string>& Journal()
    {
        static std::vector<std::string> journal;
        return journal;
    }
    static void OnLevelWasLoaded(Object* receiver, int32_t, MessageData& data)
    {
        Journal().push_back("level loaded " + std::string(receiver->GetName()) + " " + std::to_string(data.value));
    }
};
ROVED_IMPLEMENT_OBJECT_CLASS(LevelRecorder, "LevelRecorder", false)

// The per-scene manager of slot 23 in these tests.
class TestLevelSettings : public LevelGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(TestLevelSettings, LevelGameManager, 315)
public:
    TestLevelSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};
ROVED_IMPLEMENT_OBJECT_CLASS(TestLevelSettings, "TestLevelSettings", false)

// The manager of slot 9, which the first scene of the player awakes once more.
class TestPhysicsManager : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(TestPhysicsManager, GlobalGameManager, 313)
public:
    TestPhysicsManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void AwakeAfterLoad(int32_t awakeMode) override { awakeModes.push_back(awakeMode); }

    std::vector<int32_t> awakeModes;
};
ROVED_IMPLEMENT_OBJECT_CLASS(TestPhysicsManager, "TestPhysicsManager", false)

// Runs loading frames until done() holds, bounded by time, not frames: a busy
// machine can keep the loading thread waiting for many frames.
template <typename Condition> void RunLoadingFramesUntil(Condition done)
{
    PreloadManager& preload = GetPreloadManager();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        preload.UpdatePreloading();
        std::this_thread::yield();
    }
}

// A level asset whose read, on the loading thread, publishes the instance ID of
// its reference and then waits (boundedly) until the test opens the gate.
class ReadGate : public SerializeFixture
{
    ROVED_DECLARE_OBJECT_CLASS(ReadGate, SerializeFixture, 314)
public:
    ReadGate(MemoryLabel label, ObjectCreationMode mode) : SerializeFixture(label, mode) {}
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        SerializeFixture::TransferRead(transfer);
        if (!armed.exchange(false))
            return;
        reference.store(m_Reference.GetInstanceID());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!opened.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }

    static void Arm()
    {
        reference.store(0);
        opened.store(false);
        armed.store(true);
    }
    // The frames go on meanwhile, as they do while a scene loads.
    static int32_t AwaitReference()
    {
        RunLoadingFramesUntil([] { return reference.load() != 0; });
        return reference.load();
    }
    static void Open() { opened.store(true); }

private:
    static inline std::atomic<bool> armed{false};
    static inline std::atomic<bool> opened{false};
    static inline std::atomic<int32_t> reference{0};
};
ROVED_IMPLEMENT_OBJECT_CLASS(ReadGate, "ReadGate", false)

// A level asset whose read dereferences its reference on the loading thread,
// as a behaviour's read loads its script.
class ReadDereference : public SerializeFixture
{
    ROVED_DECLARE_OBJECT_CLASS(ReadDereference, SerializeFixture, 317)
public:
    ReadDereference(MemoryLabel label, ObjectCreationMode mode) : SerializeFixture(label, mode) {}
    void TransferRead(BinaryReadTransfer& transfer) override
    {
        SerializeFixture::TransferRead(transfer);
        (void)m_Reference.Get();
    }
};
ROVED_IMPLEMENT_OBJECT_CLASS(ReadDereference, "ReadDereference", false)

size_t CountObjectsOfClass(int32_t classID)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::CollectObjectsOfClass(classID, objects, false);
    return objects.size();
}

void EnsureSceneLoadingClasses()
{
    EnsureLoadingTestSetup();
    EnsureSceneObjectClassesReady();
    if (Object::GetRTTIByClassID(LevelRecorder::kClassID) == nullptr)
    {
        LevelRecorder::RegisterClass();
        TestLevelSettings::RegisterClass();
        TestPhysicsManager::RegisterClass();
        ReadGate::RegisterClass();
        ReadDereference::RegisterClass();
        GetClassRegistry().BuildTypeIndexTable();
    }
    MessageDispatchTable& table = GetMessageDispatchTable();
    if (!table.IsSupported(LevelRecorder::kClassID, kOnLevelWasLoaded.messageID))
    {
        // A fresh table: the scene-object tests rebuild theirs when they find it replaced.
        CreateMessageDispatchTable();
        InitializeRectTransformClass();
        AddClassMessageHandler(LevelRecorder::kClassID, kOnLevelWasLoaded, &LevelRecorder::OnLevelWasLoaded, 0);
        BuildMessageDispatchTable();
    }
}

class SceneLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSceneLoadingClasses();
        m_SavedContext = GetManagerContext();
        GetManagerContext().classIDs[ManagerContext::kFirstLevelSlot] = TestLevelSettings::kClassID;
        RemoveEveryScene();
        InstallSceneLoader();
        m_FirstScene = Scenes().CreateAndActivateScene();
        WriteScene();
        LevelRecorder::Journal().clear();
    }
    void TearDown() override
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        GetPreloadManager().Stop();
        DestroyPreloadManager();
        dynamic_array<int32_t> gameObjects(kMemTempAlloc);
        Object::CollectInstanceIDsOfClass(ClassID::GameObject, gameObjects, false);
        for (int32_t instanceID : gameObjects)
        {
            // Destroying a root takes its children: look each one up again.
            auto* gameObject = static_cast<GameObject*>(GetInstanceIDMap().Find(instanceID));
            if (gameObject == nullptr)
                continue;
            Transform* transform = gameObject->GetTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyGameObjectWithHierarchy(*gameObject);
        }
        RemoveEveryScene();
        Scenes().SetLoader(nullptr);
        GetManagerContext() = m_SavedContext;
    }

    static RuntimeSceneManager& Scenes() { return *GetRuntimeSceneManager(); }
    static void RemoveEveryScene()
    {
        Scenes().UnloadAllScenes();
        while (Scenes().GetSceneCount() != 0)
            Scenes().RemoveScene(Scenes().GetSceneAt(0));
        Scenes().ClearDontDestroyOnLoad();
    }
    static void DestroyGameObjectWithHierarchy(GameObject& gameObject);
    // A named game object of the level with a transform of the next local ID.
    static Transform& AddObjectWithTransform(FixtureFileBuilder& level, int64_t localID, const char* name)
    {
        auto* gameObject = level.Add<GameObject>(localID);
        gameObject->SetName(name);
        auto* transform = level.Add<Transform>(localID + 1);
        gameObject->AttachComponentNoAwake(transform);
        return *transform;
    }
    static void Link(Transform& child, Transform& father)
    {
        child.SetParentInternal(&father);
        father.GetChildrenInternal().push_back(&child);
    }

    // level0: Root (with a recorder) and its Child, the scene's settings, a
    // texture and a global manager; sharedassets0.assets: its preload data (a
    // texture of resources.assets) and a texture of its own.
    void WriteScene()
    {
        {
            FixtureFileBuilder resources;
            resources.Add<TestTexture>(7)->SetName("preloaded");
            resources.Add<TestTexture>(8)->SetName("from a dependency");
            ASSERT_TRUE(resources.Write(m_Resources));
        }
        {
            FixtureFileBuilder shared;
            auto* preload = shared.Add<PreloadData>(1);
            preload->m_Assets.push_back(PPtr<Object>(shared.ExternalReference(shared.AddExternal(m_Resources), 7)));
            preload->m_Dependencies = {"characters", "voices"};
            shared.Add<TestTexture>(2)->SetName("shared");
            ASSERT_TRUE(shared.Write(m_Shared));
        }
        FixtureFileBuilder level;
        auto* root = level.Add<GameObject>(1);
        root->SetName("Root");
        auto* rootTransform = level.Add<Transform>(2);
        root->AttachComponentNoAwake(rootTransform);
        root->AttachComponentNoAwake(level.Add<LevelRecorder>(3));
        auto* child = level.Add<GameObject>(4);
        child->SetName("Child");
        auto* childTransform = level.Add<Transform>(5);
        child->AttachComponentNoAwake(childTransform);
        childTransform->SetParentInternal(rootTransform);
        rootTransform->GetChildrenInternal().push_back(childTransform);
        level.Add<TestLevelSettings>(6);
        level.Add<TestTexture>(7)->SetName("level texture");
        level.Add<TimeManager>(9);
        root->Activate();
        child->Activate();
        ASSERT_TRUE(level.Write(m_Level));
    }

    SceneLoadPaths Paths(int32_t buildIndex = 3) const
    {
        SceneLoadPaths paths;
        paths.path = "Assets/Level.roved";
        paths.levelFilePath = m_Level;
        paths.sharedAssetsPath = m_Shared;
        paths.buildIndex = buildIndex;
        return paths;
    }
    TestTexture* Texture(const std::string& path, int64_t localID)
    {
        return static_cast<TestTexture*>(
            GetInstanceIDMap().Find(GetPersistentManager().GetInstanceIDForPath(path.c_str(), localID)));
    }
    static Object* FindNamed(int32_t classID, const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::CollectObjectsOfClass(classID, objects, false);
        for (Object* object : objects)
        {
            if (std::string(object->GetName()) == name)
                return object;
        }
        return nullptr;
    }
    static GameObject* FindGameObject(const char* name)
    {
        return static_cast<GameObject*>(FindNamed(ClassID::GameObject, name));
    }

    ManagerContext m_SavedContext{};
    ScopedPersistentManager m_Manager;
    TemporaryFolder m_Folder;
    std::string m_Resources = m_Folder / "resources.assets";
    std::string m_Shared = m_Folder / "sharedassets3.assets";
    std::string m_Level = m_Folder / "level3";
    RuntimeScene* m_FirstScene = nullptr;
};

void SceneLoadingTest::DestroyGameObjectWithHierarchy(GameObject& gameObject)
{
    DestroyObjectWithChecks(&gameObject, true);
}
} // namespace

TEST_F(SceneLoadingTest, ASingleLoadWaitsForActivationThenReplacesTheWorld)
{
    const int32_t firstHandle = m_FirstScene->GetHandle();
    const char* const components[] = {"Transform", nullptr};
    GameObject* old = CreateGameObject("Old", components);
    GameObject* kept = CreateGameObject("Kept", components);
    Scenes().DontDestroyOnLoad(kept);
    const int32_t oldID = old->GetInstanceID();
    dynamic_array<Object*> timeManagers(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::TimeManager, timeManagers, false);
    const size_t timeManagerCount = timeManagers.size();

    RuntimeScene* scene = nullptr;
    PreloadManagerOperation* operation = Scenes().BeginSceneLoad(Paths(), kSceneLoadSingle, false, &scene);
    ASSERT_NE(nullptr, operation);
    operation->SetAllowSceneActivation(false);
    PreloadManager& preload = GetPreloadManager();
    RunLoadingFramesUntil([&] { return operation->GetLoadingState() == PreloadManagerOperation::kPerformed; });
    for (int frame = 0; frame < 5; ++frame)
        preload.UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_EQ(RuntimeScene::kLoading, scene->GetLoadState());
    // The assets reached the main thread through the queues before activation;
    // the scene's own objects wait for it.
    auto* levelTexture = static_cast<TestTexture*>(FindNamed(ClassID::Texture2D, "level texture"));
    ASSERT_NE(nullptr, levelTexture);
    EXPECT_EQ(std::vector<int32_t>{kAwakeFromLoad}, levelTexture->awakeModes);
    EXPECT_FALSE(levelTexture->IsPersistent()) << "read with the scene";
    ASSERT_NE(nullptr, Texture(m_Resources, 7)) << "preloaded";
    ASSERT_NE(nullptr, Texture(m_Shared, 2));
    EXPECT_TRUE(LevelRecorder::Journal().empty());
    EXPECT_EQ(nullptr, FindGameObject("Root"));
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(oldID));

    ConsoleCapture console;
    operation->SetAllowSceneActivation(true);
    for (int frame = 0; frame < 2 && !operation->IsDone(); ++frame)
        preload.UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    operation->Release();

    EXPECT_EQ(RuntimeScene::kLoaded, scene->GetLoadState());
    EXPECT_EQ(scene, Scenes().GetActiveScene());
    EXPECT_EQ(nullptr, Scenes().FindSceneByHandle(firstHandle)) << "the previous scene was released";
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(oldID)) << "the previous scene's objects are gone";
    EXPECT_NE(nullptr, GetInstanceIDMap().Find(kept->GetInstanceID()));
    EXPECT_EQ(0u, kept->GetHideFlags()) << "the survive mark was taken off again";
    EXPECT_NE(std::string::npos, console.Text().find("UnloadTime: ")) << console.Text();
    EXPECT_NE(std::string::npos, console.Text().find(" ms\n")) << console.Text();

    GameObject* root = FindGameObject("Root");
    GameObject* child = FindGameObject("Child");
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, child);
    EXPECT_FALSE(root->IsPersistent());
    EXPECT_TRUE(root->IsActiveInHierarchy());
    EXPECT_EQ(root->GetTransform(), child->GetTransform()->GetParent());
    EXPECT_EQ(scene, root->GetTransform()->GetScene());
    EXPECT_EQ((std::vector<std::string>{"awake Root", "level loaded Root 3"}), LevelRecorder::Journal());

    // The scene's settings are its level manager and the current one.
    Object* settings = scene->GetLevelGameManager(ManagerContext::kFirstLevelSlot);
    ASSERT_NE(nullptr, settings);
    EXPECT_FALSE(settings->IsPersistent()) << "read from the level file";
    EXPECT_EQ(settings, GetManagerBySlot(ManagerContext::kFirstLevelSlot));
    Object::CollectObjectsOfClass(ClassID::TimeManager, timeManagers, false);
    EXPECT_EQ(2 * timeManagerCount, timeManagers.size()) << "global managers of a level file are never read";
}

namespace
{
// Loaded bundles that answer a scene's dependencies with one more asset.
class DependencyRegistry : public ISceneBundleRegistry
{
public:
    std::string GetSceneArchivePath(const char*) override { return std::string(); }
    void CollectPreloadDependencies(dynamic_array<int32_t>& preload,
                                    const std::vector<std::string>& dependencies) override
    {
        askedPreload.assign(preload.begin(), preload.end());
        askedDependencies = dependencies;
        preload.push_back(extra);
    }
    int32_t extra = 0;
    std::vector<int32_t> askedPreload;
    std::vector<std::string> askedDependencies;
};
} // namespace

TEST_F(SceneLoadingTest, ThePreloadListTakesTheAssetsTheSceneNeedsFromItsBundles)
{
    DependencyRegistry registry;
    registry.extra = GetPersistentManager().GetInstanceIDForPath(m_Resources.c_str(), 8);
    ISceneBundleRegistry* previous = Scenes().GetBundleRegistry();
    Scenes().SetBundleRegistry(&registry);
    RuntimeScene* scene = Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive);
    Scenes().SetBundleRegistry(previous);

    ASSERT_NE(nullptr, scene);
    EXPECT_EQ((std::vector<std::string>{"characters", "voices"}), registry.askedDependencies);
    EXPECT_EQ(std::vector<int32_t>{GetPersistentManager().GetInstanceIDForPath(m_Resources.c_str(), 7)},
              registry.askedPreload);
    EXPECT_NE(nullptr, Texture(m_Resources, 8)) << "loaded with the scene";
}

TEST_F(SceneLoadingTest, AnAdditiveLoadKeepsTheCurrentLevelManagers)
{
    GameManager* current = GetManagerBySlot(ManagerContext::kFirstLevelSlot);
    ASSERT_NE(nullptr, current);
    RuntimeScene* scene = Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(RuntimeScene::kLoaded, scene->GetLoadState());
    EXPECT_EQ(current, GetManagerBySlot(ManagerContext::kFirstLevelSlot));
    EXPECT_NE(nullptr, scene->GetLevelGameManager(ManagerContext::kFirstLevelSlot));
    EXPECT_EQ(m_FirstScene, Scenes().GetActiveScene());
    EXPECT_NE(nullptr, FindGameObject("Root"));
    EXPECT_EQ((std::vector<std::string>{"awake Root"}), LevelRecorder::Journal()) << "no level-loaded message";
}

TEST_F(SceneLoadingTest, AMissingLevelFileStillActivatesAnEmptyScene)
{
    SceneLoadPaths paths = Paths();
    paths.levelFilePath = m_Folder / "missing level";
    LogCapture log;
    RuntimeScene* scene = Scenes().LoadSceneImmediately(paths, kSceneLoadAdditive);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(RuntimeScene::kLoaded, scene->GetLoadState());
    EXPECT_EQ(nullptr, FindGameObject("Root"));
    EXPECT_NE(nullptr, Texture(m_Shared, 2)) << "the shared assets load anyway";
    EXPECT_TRUE(scene->LevelFileFailed());
    EXPECT_TRUE(log.Contains("The level file '" + paths.levelFilePath + "' is missing or is not a file."));
}

TEST_F(SceneLoadingTest, AnUnreadableSharedAssetsFileIsReportedOnceWithItsNameAndAMissingOneIsNot)
{
    SceneLoadPaths paths = Paths();
    paths.sharedAssetsPath = m_Folder / "sharedassets-damaged.assets";
    {
        // The first bytes of a serialized file: its header promises what is not there.
        std::ifstream shared(m_Shared, std::ios::binary);
        std::vector<char> head(24);
        shared.read(head.data(), std::streamsize(head.size()));
        std::ofstream(paths.sharedAssetsPath, std::ios::binary).write(head.data(), std::streamsize(head.size()));
    }
    LogCapture log;
    RuntimeScene* scene = Scenes().LoadSceneImmediately(paths, kSceneLoadAdditive);
    ASSERT_NE(nullptr, scene);
    EXPECT_NE(nullptr, FindGameObject("Root")) << "the level itself loads";
    EXPECT_FALSE(scene->LevelFileFailed());
    EXPECT_EQ(1u, log.CountContaining("Unknown error occurred while loading '" + paths.sharedAssetsPath + "'."));

    log.Clear();
    paths.sharedAssetsPath = m_Folder / "sharedassets-none.assets";
    ASSERT_NE(nullptr, Scenes().LoadSceneImmediately(paths, kSceneLoadAdditive));
    EXPECT_FALSE(log.Contains("sharedassets-none"));
}

TEST_F(SceneLoadingTest, ALevelFileWithoutAnythingOfASceneLoadsEmptyAndSaysSo)
{
    // A file of assets where the level file should be (the shared assets' own).
    SceneLoadPaths paths = Paths();
    paths.levelFilePath = m_Shared;
    LogCapture log;
    RuntimeScene* scene = Scenes().LoadSceneImmediately(paths, kSceneLoadAdditive);
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(scene->LevelFileFailed());
    EXPECT_TRUE(log.Contains("The level file '" + m_Shared +
                             "' holds no game objects, components or level managers."));

    log.Clear();
    RuntimeScene* level = Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive);
    ASSERT_NE(nullptr, level);
    EXPECT_FALSE(level->LevelFileFailed());
    EXPECT_FALSE(log.Contains("level file"));
}

TEST_F(SceneLoadingTest, AComponentEntryThatNamesNoFileIsRepairedBeforeItsGameObjectAwakes)
{
    // Damaged data: the root's entry of its recorder has file ID -1; the recorder
    // itself is stored and still names the root as its game object.
    FixtureFileBuilder level;
    auto* root = level.Add<GameObject>(1);
    root->SetName("Root");
    root->AttachComponentNoAwake(level.Add<Transform>(2));
    auto* recorder = level.Add<LevelRecorder>(3);
    root->AttachComponentNoAwake(recorder);
    level.ReferenceAsExternal(*recorder, -1, 3);
    root->Activate();
    ASSERT_TRUE(level.Write(m_Level));
    LevelRecorder::Journal().clear(); // the builder's objects awoke as they were made

    LogCapture log;
    ASSERT_NE(nullptr, Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive));
    GameObject* loaded = FindGameObject("Root");
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(log.Contains("Component LevelRecorder could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.Contains("CheckConsistency: GameObject does not reference component LevelRecorder. Fixing."));
    ASSERT_EQ(2u, loaded->GetComponentCount());
    EXPECT_EQ(ClassID::Transform, loaded->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(LevelRecorder::kClassID, loaded->GetComponentClassIDAtIndex(1));
    EXPECT_EQ((std::vector<std::string>{"awake Root"}), LevelRecorder::Journal()) << "repaired, then awoken once";
}

// Damaged data: a child's game object does not list the child's transform, and
// the father's list of children lacks the child or holds a missing one. The
// repair of the component list must not awake the transform before the
// transforms' own checks have mended the tree it joins.
TEST_F(SceneLoadingTest, ATransformRepairedIntoItsGameObjectJoinsTheMendedTreeWhenTheSceneAwakes)
{
    struct Damage
    {
        const char* name;
        bool fatherListsChild;
        bool fatherListsMissingChild;
    };
    const Damage damages[] = {
        {"the father does not list the child", false, false},
        {"the father lists a missing child first", true, true},
        {"the father lists only a missing child", false, true},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        RemoveEveryScene();
        m_FirstScene = Scenes().CreateAndActivateScene();
        FixtureFileBuilder level;
        Transform* rootTransform = &AddObjectWithTransform(level, 1, "Root");
        Transform* childTransform = &AddObjectWithTransform(level, 4, "Child");
        level.ReferenceAsExternal(*childTransform, -1, 5);
        childTransform->SetParentInternal(rootTransform);
        if (damage.fatherListsMissingChild)
        {
            auto* lost = level.Add<Transform>(6);
            rootTransform->GetChildrenInternal().push_back(lost);
            level.ReferenceAsExternal(*lost, -1, 6);
        }
        if (damage.fatherListsChild)
            rootTransform->GetChildrenInternal().push_back(childTransform);
        rootTransform->GetGameObjectPtr()->Activate();
        childTransform->GetGameObjectPtr()->Activate();
        ASSERT_TRUE(level.Write(m_Level));

        LogCapture log;
        ASSERT_NE(nullptr, Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive));
        EXPECT_TRUE(log.Contains("CheckConsistency: GameObject does not reference component Transform. Fixing."));
        GameObject* loadedRoot = FindGameObject("Root");
        GameObject* loadedChild = FindGameObject("Child");
        ASSERT_NE(nullptr, loadedRoot);
        ASSERT_NE(nullptr, loadedChild);
        Transform* father = loadedRoot->GetTransform();
        Transform* son = loadedChild->GetTransform();
        ASSERT_NE(nullptr, son);
        EXPECT_EQ(father, son->GetParent());
        EXPECT_EQ(std::vector<Transform*>{son},
                  std::vector<Transform*>(father->GetChildrenInternal().begin(), father->GetChildrenInternal().end()));
        ASSERT_NE(nullptr, son->GetHierarchy());
        EXPECT_EQ(father->GetHierarchy(), son->GetHierarchy()) << "one tree";
    }
}

// Damaged data: an asset read before the scene's checks dereferences a transform
// that its game object does not list, while that game object still lists a
// component that could not be loaded. The transform is integrated and repaired
// at once, into a list the game object's own check has not cleaned yet.
TEST_F(SceneLoadingTest, ATransformRepairedIntoAnUncheckedGameObjectPassesOverItsUnloadedComponents)
{
    FixtureFileBuilder level;
    auto* root = level.Add<GameObject>(1);
    root->SetName("Root");
    auto* transform = level.Add<Transform>(2);
    auto* lost = level.Add<LevelRecorder>(3);
    root->AttachComponentNoAwake(lost);
    level.ReferenceAsExternal(*lost, -1, 3);
    transform->SetGameObjectInternal(root);
    auto* reader = level.Add<ReadDereference>(4);
    reader->m_Reference = PPtr<Object>(transform);
    ASSERT_TRUE(level.Write(m_Level));

    LogCapture log;
    ASSERT_NE(nullptr, Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive));
    EXPECT_TRUE(log.Contains("CheckConsistency: GameObject does not reference component Transform. Fixing."));
    EXPECT_TRUE(log.Contains("Component LevelRecorder could not be loaded when loading game object. Cleaning up!"));
    GameObject* loaded = FindGameObject("Root");
    ASSERT_NE(nullptr, loaded);
    // The recorder itself is stored and names the root: it is attached again, after the transform.
    ASSERT_EQ(2u, loaded->GetComponentCount());
    EXPECT_EQ(ClassID::Transform, loaded->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(LevelRecorder::kClassID, loaded->GetComponentClassIDAtIndex(1));
}

TEST_F(SceneLoadingTest, ATransformThatIsItsOwnAncestorBecomesARoot)
{
    // Damaged data: "Self" is its own parent; "First" and "Second" are each other's.
    FixtureFileBuilder level;
    std::vector<Transform*> transforms;
    for (const char* name : {"Self", "First", "Second"})
    {
        const int64_t localID = 2 * int64_t(transforms.size()) + 1;
        auto* gameObject = level.Add<GameObject>(localID);
        gameObject->SetName(name);
        transforms.push_back(level.Add<Transform>(localID + 1));
        gameObject->AttachComponentNoAwake(transforms.back());
        gameObject->Activate();
    }
    Link(*transforms[0], *transforms[0]);
    Link(*transforms[1], *transforms[2]);
    Link(*transforms[2], *transforms[1]);
    ASSERT_TRUE(level.Write(m_Level));

    LogCapture log;
    ASSERT_NE(nullptr, Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive));
    EXPECT_EQ(2u, log.CountContaining("CheckConsistency: Transform is its own ancestor. Removing its parent."));
    Transform* self = FindGameObject("Self")->GetTransform();
    Transform* first = FindGameObject("First")->GetTransform();
    Transform* second = FindGameObject("Second")->GetTransform();
    EXPECT_EQ(nullptr, self->GetParent());
    EXPECT_EQ(0u, self->GetChildrenInternal().size());
    // The first of the loop checked leaves it; the other stays its child.
    EXPECT_EQ(nullptr, first->GetParent());
    EXPECT_EQ(first, second->GetParent());
    EXPECT_EQ(std::vector<Transform*>{second},
              std::vector<Transform*>(first->GetChildrenInternal().begin(), first->GetChildrenInternal().end()));
    EXPECT_EQ(0u, second->GetChildrenInternal().size());
}

// Damaged data: a second transform names as its game object one that lists a
// transform of its own, not this one; it sits in the tree with a child of its own.
// Attached, it would put the game object in two places of the tree, and
// destroying the scene would take that game object twice. It is cut loose
// instead, leaves the tree, and its child becomes a root.
TEST_F(SceneLoadingTest, ASecondTransformOfAGameObjectIsCutLooseAndItsChildBecomesARoot)
{
    FixtureFileBuilder level;
    Transform& rootTransform = AddObjectWithTransform(level, 1, "Root");
    Transform& ownTransform = AddObjectWithTransform(level, 3, "Owner");
    auto* second = level.Add<Transform>(5);
    second->SetGameObjectInternal(ownTransform.GetGameObjectPtr());
    Transform& leafTransform = AddObjectWithTransform(level, 6, "Leaf");
    Link(ownTransform, rootTransform);
    Link(*second, rootTransform);
    Link(leafTransform, *second);
    for (Transform* transform : {&rootTransform, &ownTransform, &leafTransform})
        transform->GetGameObjectPtr()->Activate();
    ASSERT_TRUE(level.Write(m_Level));

    LogCapture log;
    ASSERT_NE(nullptr, Scenes().LoadSceneImmediately(Paths(), kSceneLoadAdditive));
    EXPECT_EQ(1u, log.CountContaining("CheckConsistency: Transform is not listed by its game object, which has a "
                                      "transform already. Removing it."));
    GameObject* loadedOwner = FindGameObject("Owner");
    GameObject* loadedLeaf = FindGameObject("Leaf");
    ASSERT_NE(nullptr, loadedOwner);
    ASSERT_NE(nullptr, loadedLeaf);
    EXPECT_EQ(1u, loadedOwner->GetComponentCount()) << "its one transform";
    Transform* father = FindGameObject("Root")->GetTransform();
    EXPECT_EQ(std::vector<Transform*>{loadedOwner->GetTransform()},
              std::vector<Transform*>(father->GetChildrenInternal().begin(), father->GetChildrenInternal().end()));
    EXPECT_EQ(nullptr, loadedLeaf->GetTransform()->GetParent());
    ASSERT_NE(nullptr, loadedLeaf->GetTransform()->GetHierarchy());

    // Each game object is destroyed once (the tear-down destroys the roots).
    DestroyObjectWithChecks(FindGameObject("Root"), true);
    EXPECT_EQ(nullptr, FindGameObject("Owner"));
    EXPECT_NE(nullptr, FindGameObject("Leaf"));
}

// A scene's game object integrated on its own, before the rest of the scene (a
// reference followed while the scene's objects wait in the queue), whose
// component list holds a second transform: its load-time check merges and deletes
// the surplus one, which was read but still waits for integration.
TEST_F(SceneLoadingTest, ASurplusTransformDeletedBeforeItIntegratesIsNeverIntegrated)
{
    FixtureFileBuilder level;
    auto* gameObject = level.Add<GameObject>(1);
    gameObject->SetName("Twice");
    auto* kept = level.Add<Transform>(2);
    auto* surplus = level.Add<Transform>(3);
    for (Transform* transform : {kept, surplus})
    {
        gameObject->GetComponentListInternal().push_back(GameObject::ComponentPair{ClassID::Transform, transform});
        transform->SetGameObjectInternal(gameObject);
    }
    ASSERT_TRUE(level.Write(m_Level));

    PersistentManager& files = GetPersistentManager();
    const int64_t localIDs[] = {1, 2, 3};
    int32_t ids[3] = {};
    LoadProgress progress;
    ASSERT_EQ(0, files.LoadFileContentsThreaded(m_Level.c_str(), localIDs, ids, 3, true, progress));
    LogCapture log;
    auto* loaded = static_cast<GameObject*>(files.LoadObject(ids[0]));
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(log.Contains("GameObject has multiple Transform components! Merged into single one."));
    EXPECT_EQ(1u, files.GetPendingCount()) << "only the kept transform waits";

    AwakeOrderQueue rest(kMemTempAlloc);
    files.TakeQueuedObjects(ids, 3, rest);
    rest.RegisterAll();
    rest.AwakeAllLoaded();
    ASSERT_EQ(1u, loaded->GetComponentCount());
    EXPECT_EQ(ids[1], loaded->GetTransform()->GetInstanceID());
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(ids[2]));
}

TEST_F(SceneLoadingTest, TheFirstSceneAwakesThePhysicsManagerAgainAndSendsNoLevelMessage)
{
    auto* physics = static_cast<TestPhysicsManager*>(
        Object::CreateByClassID(TestPhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    GameManager* previous = GetManagerPtrBySlot(kPhysicsManagerSlot);
    SetManagerBySlot(kPhysicsManagerSlot, physics);
    const int32_t firstHandle = m_FirstScene->GetHandle();
    RuntimeScene* scene = Scenes().LoadSceneImmediately(Paths(0), kSceneLoadFirstScene);
    SetManagerBySlot(kPhysicsManagerSlot, previous);
    EXPECT_EQ(std::vector<int32_t>{kAwakeDefault}, physics->awakeModes);
    DeleteObject(physics);

    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(RuntimeScene::kLoaded, scene->GetLoadState());
    EXPECT_EQ(nullptr, Scenes().FindSceneByHandle(firstHandle)) << "loaded as a single scene";
    EXPECT_NE(nullptr, FindGameObject("Root"));
    EXPECT_EQ((std::vector<std::string>{"awake Root"}), LevelRecorder::Journal()) << "no level-loaded message";
    EXPECT_EQ(scene->GetLevelGameManager(ManagerContext::kFirstLevelSlot),
              GetManagerBySlot(ManagerContext::kFirstLevelSlot));
}

TEST_F(SceneLoadingTest, ASceneDroppedWhileItLoadsIsNeverTouchedAndItsObjectsStillArrive)
{
    RuntimeScene* scene = nullptr;
    PreloadManagerOperation* operation = Scenes().BeginSceneLoad(Paths(), kSceneLoadAdditive, false, &scene);
    ASSERT_NE(nullptr, operation);
    const int32_t handle = scene->GetHandle();
    ASSERT_TRUE(Scenes().RemoveScene(scene)); // the record is freed
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_EQ(nullptr, Scenes().FindSceneByHandle(handle));
    EXPECT_EQ(m_FirstScene, Scenes().GetActiveScene());
    EXPECT_NE(nullptr, FindGameObject("Root"));
    EXPECT_EQ((std::vector<std::string>{"awake Root"}), LevelRecorder::Journal());
}

// Damaged data: a stray recorder of the new level names as its game object one
// of the previous scene (which does not list it), reached through that game
// object's key in the file it was read from. The single load destroys that game
// object before the new scene's checks run: the stray is reported once and
// dropped before anything reads the freed game object, the rest loads as usual.
TEST_F(SceneLoadingTest, AComponentOfTheNewSceneOnAGameObjectOfThePreviousOneIsDroppedBeforeItIsRead)
{
    const std::string oldPath = m_Folder / "previous.assets";
    {
        FixtureFileBuilder previous;
        auto* gameObject = previous.Add<GameObject>(1);
        gameObject->SetName("Old");
        gameObject->AttachComponentNoAwake(previous.Add<Transform>(2));
        gameObject->Activate();
        ASSERT_TRUE(previous.Write(oldPath));
    }
    PersistentManager& files = GetPersistentManager();
    auto* old = static_cast<GameObject*>(files.LoadObject(files.GetInstanceIDForPath(oldPath.c_str(), 1)));
    ASSERT_NE(nullptr, old);
    // Part of the current scene from now on, yet still known under its key.
    old->SetPersistentFlag(false);
    old->GetTransform()->SetPersistentFlag(false);
    const int32_t oldID = old->GetInstanceID();

    FixtureFileBuilder level;
    auto* root = level.Add<GameObject>(1);
    root->SetName("Root");
    root->AttachComponentNoAwake(level.Add<Transform>(2));
    root->AttachComponentNoAwake(level.Add<LevelRecorder>(3));
    root->Activate();
    level.Add<LevelRecorder>(4)->SetGameObjectInternal(old);
    level.ReferenceAsExternal(*old, level.AddExternal(oldPath), 1);
    ASSERT_TRUE(level.Write(m_Level));
    LevelRecorder::Journal().clear(); // the builder's objects awoke as they were made

    LogCapture log;
    RuntimeScene* scene = Scenes().LoadSceneImmediately(Paths(), kSceneLoadSingle);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(oldID)) << "destroyed with the previous scene";
    EXPECT_EQ(1u, log.CountContaining(
                      "CheckConsistency: Component LevelRecorder belongs to a game object of another scene. Removing it."));
    EXPECT_FALSE(log.Contains("GameObject does not reference component"));
    dynamic_array<Object*> recorders(kMemTempAlloc);
    Object::CollectObjectsOfClass(LevelRecorder::kClassID, recorders, false);
    ASSERT_EQ(1u, recorders.size()) << "the stray is gone";
    GameObject* loaded = FindGameObject("Root");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(loaded, static_cast<Roved::Component*>(recorders[0])->GetGameObjectPtr());
    EXPECT_EQ((std::vector<std::string>{"awake Root", "level loaded Root 3"}), LevelRecorder::Journal());
}

// Damaged data can make the main thread follow a reference into the level while
// the loading thread still reads it: the game object it reaches is integrated
// ahead of its scene, registered and awoken, while its components wait in the
// load's awake queue. The change then destroys the world being left: that game
// object is not part of it, and its queued components must not be freed with it.
// The gate holds the loading thread inside the level's read until the main
// thread has followed the reference.
TEST_F(SceneLoadingTest, AGameObjectOfTheNewSceneIntegratedAheadOfItSurvivesTheChangeWithItsComponents)
{
    FixtureFileBuilder level;
    auto* root = level.Add<GameObject>(1);
    root->SetName("Root");
    root->AttachComponentNoAwake(level.Add<Transform>(2));
    root->AttachComponentNoAwake(level.Add<LevelRecorder>(3));
    root->Activate();
    level.Add<TestLevelSettings>(6);
    level.Add<ReadGate>(10)->m_Reference = PPtr<Object>(root);
    ASSERT_TRUE(level.Write(m_Level));
    LevelRecorder::Journal().clear();

    ReadGate::Arm();
    RuntimeScene* scene = nullptr;
    PreloadManagerOperation* operation = Scenes().BeginSceneLoad(Paths(), kSceneLoadSingle, false, &scene);
    ASSERT_NE(nullptr, operation);
    const int32_t rootID = ReadGate::AwaitReference();
    ASSERT_NE(0, rootID) << "the loading thread reached the gate";
    Object* early = GetPersistentManager().LoadObject(rootID);
    ReadGate::Open();
    ASSERT_NE(nullptr, early);
    ASSERT_EQ(early, GetInstanceIDMap().Find(rootID)) << "integrated ahead of its scene";

    LogCapture log;
    RunLoadingFramesUntil([&] { return operation->IsDone(); });
    ASSERT_TRUE(operation->IsDone());
    operation->Release();

    ASSERT_EQ(early, GetInstanceIDMap().Find(rootID)) << "kept through the change";
    EXPECT_EQ(0u, early->GetHideFlags()) << "the survive mark was taken off again";
    auto* loaded = static_cast<GameObject*>(early);
    ASSERT_NE(nullptr, loaded->GetTransform());
    EXPECT_EQ(scene, loaded->GetTransform()->GetScene());
    EXPECT_EQ(1u, CountObjectsOfClass(LevelRecorder::kClassID));
    EXPECT_EQ((std::vector<std::string>{"awake Root", "level loaded Root 3"}), LevelRecorder::Journal());
    EXPECT_FALSE(log.Contains("CheckConsistency"));
}
