// Collecting unused assets and deleting objects in batches.

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/UnloadUnusedAssets.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <set>
#include <string>

namespace
{
// Records where and after how many teardowns each instance is destroyed.
class DeletionProbe : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(DeletionProbe, NamedObject, 318)
public:
    DeletionProbe(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    // Stores how many teardowns had run by the time this object is destroyed. Objects freed as one
    // batch therefore store the same number, while an object freed right after its own teardown
    // would store a count of its own.
    ~DeletionProbe() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        // Destructors can run on the deletion thread, so both hooks take the mutex before they
        // touch the shared statics. The tests read and clear them without it, which holds only
        // while no deletion thread is running.
        MutexLock lock(mutex);
        teardownsSeenByDestructors.push_back(teardowns);
        destroyingThreads.insert(name);
    }
    void CleanupBeforeDelete() override
    {
        MutexLock lock(mutex);
        ++teardowns;
    }

    static Mutex mutex;
    // Static, so the values outlast each probe and each test; SetUp() has to reset them.
    static int teardowns;
    static std::vector<int> teardownsSeenByDestructors;
    static std::set<std::string> destroyingThreads;
};
ROVED_IMPLEMENT_OBJECT_CLASS(DeletionProbe, "DeletionProbe", false)
Mutex DeletionProbe::mutex;
int DeletionProbe::teardowns;
std::vector<int> DeletionProbe::teardownsSeenByDestructors;
std::set<std::string> DeletionProbe::destroyingThreads;

class UnloadUnusedAssetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestSetup();
        // SetUp() runs once per test but the class may be registered only once per process, hence
        // the lookup first. The type index table is built after that, so it takes in the probe
        // class too.
        if (Object::GetRTTIByClassID(DeletionProbe::kClassID) == nullptr)
            DeletionProbe::RegisterClass();
        GetClassRegistry().BuildTypeIndexTable();
        // Objects other tests left alive are none of this test's business.
        GetInstanceIDMap().ForEach([&](int32_t instanceID, Object*) { m_Earlier.push_back(instanceID); });
        // The callback gets the address of m_Earlier, so it must be unregistered before the
        // fixture goes. The list is complete before the test creates its first object, which
        // leaves the test's own objects open to collection.
        GetGlobalCallbacks().collectUnloadRoots.Register(&MarkEveryObjectOf, &m_Earlier);
        DeletionProbe::teardowns = 0;
        DeletionProbe::teardownsSeenByDestructors.clear();
        DeletionProbe::destroyingThreads.clear();
    }
    void TearDown() override { GetGlobalCallbacks().collectUnloadRoots.Unregister(&MarkEveryObjectOf); }

    // Creates the object by class ID, as the engine does, and gives it default values. The cast is
    // unchecked: a classID other than T's own must belong to a class derived from T.
    template <class T> T* New(int32_t classID = T::kClassID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object->ResetToDefaults();
        return object;
    }
    // Looks only at the map of live objects. DereferenceInstanceID() would not do here, since it
    // loads a deleted file asset again.
    static bool IsLive(int32_t instanceID) { return GetInstanceIDMap().Find(instanceID) != nullptr; }

    std::vector<int32_t> m_Earlier;
};
} // namespace

TEST_F(UnloadUnusedAssetsTest, UnreferencedAssetsGoAndKeptOnesStayWithWhatTheyReference)
{
    // Only the ID is kept, because the object itself is gone after the collection.
    const int32_t unused = New<TestTexture>()->GetInstanceID();
    Object* keptTexture = New<TestTexture>();
    // These flags alone keep the texture: nothing refers to it.
    keptTexture->SetHideFlags(32);
    auto* keeper = New<SerializeFixture>();
    keeper->SetHideFlags(32);
    const int32_t referenced = New<TestTexture>()->GetInstanceID();
    keeper->m_Reference = PPtr<Object>(referenced);
    const int32_t chainEnd = New<TestTexture>()->GetInstanceID();
    auto* chain = New<SerializeFixture>(); // reached from the keeper, and reaching on
    // The weak reference counts for the walk as well: it is the only path to chain, and through
    // chain to chainEnd.
    keeper->m_WeakReference = PPtr<Object>(chain);
    chain->m_Reference = PPtr<Object>(chainEnd);
    // Taken after all six objects exist. Just one of them goes, so the log must report before - 1
    // objects.
    const int32_t before = int32_t(GetInstanceIDMap().GetLiveCount());

    ConsoleCapture console;
    UnloadUnusedAssets(true);
    EXPECT_FALSE(IsLive(unused));
    EXPECT_TRUE(IsLive(keptTexture->GetInstanceID()));
    EXPECT_TRUE(IsLive(referenced));
    EXPECT_TRUE(IsLive(chain->GetInstanceID()));
    EXPECT_TRUE(IsLive(chainEnd));

    const std::string text = console.Text();
    EXPECT_NE(std::string::npos, text.find("\nUnloading 1 unused Assets to reduce memory usage. Loaded Objects now: " +
                                           std::to_string(before - 1) + ".\n"))
        << text;
    // The timings differ from run to run, so only the fixed text around them is compared.
    EXPECT_NE(std::string::npos, text.find("Total: ")) << text;
    EXPECT_NE(std::string::npos, text.find(" ms (FindLiveObjects: ")) << text;
    EXPECT_NE(std::string::npos, text.find(" ms  DeleteObjects: ")) << text;
    EXPECT_TRUE(text.ends_with(" ms)\n\n")) << text;

    for (int32_t id :
         {keptTexture->GetInstanceID(), keeper->GetInstanceID(), referenced, chain->GetInstanceID(), chainEnd})
        DeleteObject(GetInstanceIDMap().Find(id));
}

// A class's installed marker reports what it keeps alive in place of its
// reference walk: only the reported object stays, and once the marker is taken
// away the walk keeps both again.
namespace
{
// The marker is a plain function without a context of its own, so the ID to report reaches it
// through this global.
int32_t gReportedID = 0;
void MarkReportedOnly(const Object&, MarkReferenceFunction mark, void* collector)
{
    // An ID of 0 and an ID without an object must both be passed over; only the last call keeps
    // something alive.
    mark(0, collector);
    mark(-12345, collector); // no live object
    mark(gReportedID, collector);
}
} // namespace

TEST_F(UnloadUnusedAssetsTest, AClassesMarkerReplacesItsReferenceWalk)
{
    auto* keeper = New<SerializeFixture>();
    keeper->SetHideFlags(32);
    const int32_t walked = New<TestTexture>()->GetInstanceID();
    const int32_t reported = New<TestTexture>()->GetInstanceID();
    keeper->m_Reference = PPtr<Object>(walked);
    gReportedID = reported;
    // From here the reference to walked counts for nothing, since the marker never reports it.
    SetReferencedAssetsMarker(SerializeFixture::kClassID, &MarkReportedOnly);
    ConsoleCapture console;
    UnloadUnusedAssets(false);
    EXPECT_FALSE(IsLive(walked));
    EXPECT_TRUE(IsLive(reported));

    // The marker belongs to the class, not to this test, and would stay in force for later tests.
    // The reference needs a new texture because walked was collected in the first run.
    SetReferencedAssetsMarker(SerializeFixture::kClassID, nullptr);
    const int32_t walkedAgain = New<TestTexture>()->GetInstanceID();
    keeper->m_Reference = PPtr<Object>(walkedAgain);
    UnloadUnusedAssets(false);
    EXPECT_TRUE(IsLive(walkedAgain));
    EXPECT_FALSE(IsLive(reported));
    for (int32_t id : {keeper->GetInstanceID(), walkedAgain})
        DeleteObject(GetInstanceIDMap().Find(id));
}

TEST_F(UnloadUnusedAssetsTest, RequestedFromAnOperationTheIdleFilesCloseFirst)
{
    ScopedPersistentManager manager;
    TemporaryFolder folder;
    const std::string path = folder / "assets";
    {
        FixtureFileBuilder builder;
        builder.Add<SerializeFixture>(1);
        ASSERT_TRUE(builder.Write(path));
    }
    // Loaded once, deleted and its stream closed, the object must come back from the file by the
    // second dereference. That leaves one serialized file loaded for the operation to close.
    DeleteObject(DereferenceInstanceID(manager->GetInstanceIDForPath(path.c_str(), 1)));
    manager->CloseStream(path.c_str(), true);
    ASSERT_NE(nullptr, DereferenceInstanceID(manager->GetInstanceIDForPath(path.c_str(), 1)));
    const int32_t unused = New<TestTexture>()->GetInstanceID();

    ConsoleCapture console;
    // Create() also queues the operation, so the preload manager is busy at once.
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create(true);
    EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    // The caller holds a reference of its own, which is why the operation can still be asked for
    // its state after it has completed. It is given back only after the last query.
    operation->Release();
    GetPreloadManager().Stop();
    DestroyPreloadManager();
    const std::string text = console.Text();
    const size_t files = text.find("Unloading 1 Unused Serialized files (Serialized files now loaded: 0)\n");
    const size_t assets = text.find("unused Assets to reduce memory usage");
    EXPECT_NE(std::string::npos, files) << text;
    // Both messages are in one log, so the smaller offset is the earlier step.
    EXPECT_LT(files, assets) << text;
    EXPECT_FALSE(IsLive(unused));
    EXPECT_FALSE(IsLive(manager->GetInstanceIDForPath(path.c_str(), 1))) << "a file asset nothing uses goes too";
}

TEST_F(UnloadUnusedAssetsTest, SixHundredObjectsGoInBatchesOf256_256And88)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(New<DeletionProbe>()->GetInstanceID());

    // Without the deletion thread each committed batch is freed at once, so every
    // destructor sees how many objects were torn down when its batch went.
    BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    // The first 256 destructors see 256 teardowns, the next 256 see 512 and the last 88 see 600.
    // The set folds the 600 entries into these three values.
    const std::set<int> seen(DeletionProbe::teardownsSeenByDestructors.begin(),
                             DeletionProbe::teardownsSeenByDestructors.end());
    EXPECT_EQ((std::set<int>{256, 512, 600}), seen);
    for (int32_t id : ids)
        EXPECT_FALSE(IsLive(id));

    // With it, the objects leave the registry at once and are freed on it.
    DeletionProbe::teardownsSeenByDestructors.clear();
    // The first run left the name of the test's own thread here.
    DeletionProbe::destroyingThreads.clear();
    StartBatchDeleteThread();
    ids.clear();
    for (int i = 0; i < 600; ++i)
        ids.push_back(New<DeletionProbe>()->GetInstanceID());
    BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    for (int32_t id : ids)
        EXPECT_FALSE(IsLive(id));
    // The count below relies on every pending batch being freed when this returns.
    StopBatchDeleteThread();
    EXPECT_EQ(600u, DeletionProbe::teardownsSeenByDestructors.size());
    // Thread names are cut to the platform's 15 characters.
    EXPECT_EQ((std::set<std::string>{std::string("BatchDeleteObjects").substr(0, 15)}),
              DeletionProbe::destroyingThreads);
}

TEST_F(UnloadUnusedAssetsTest, AnIDNoLongerLiveLeavesAnEmptySlot)
{
    Object* gone = New<DeletionProbe>();
    const int32_t ids[] = {gone->GetInstanceID(), New<DeletionProbe>()->GetInstanceID()};
    DeleteObject(gone);
    // Deleting gone has already added an entry of its own.
    DeletionProbe::teardownsSeenByDestructors.clear();
    BatchDeleteObjects(ids, 2);
    EXPECT_FALSE(IsLive(ids[1]));
    EXPECT_EQ(1u, DeletionProbe::teardownsSeenByDestructors.size());
}
