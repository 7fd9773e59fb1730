// Reading stored objects: the first dereference, the pending table and its
// integration, the bulk reads and the scene-mode ID blocks.

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
// Matched against the captured log when a read dereferences an object, so it has to stay in step
// with the engine's own wording.
const char kRecursionMessage[] = "Recursive Serialization is not supported. You can't dereference a PPtr while "
                                 "loading. (Constructors of C# classes may not load objects either. See stacktrace.)";

// Gives each test its own manager, folder and file of three linked recorders. The recorders stay
// unloaded after SetUp, so a test decides by which path they are read and can compare what that
// path leaves in the queue and in the instance ID map.
class PersistentManagerLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestSetup();
        // Recorders 1 -> 2 -> 4 (each referring to the next), 4 referring to nothing.
        FixtureFileBuilder builder;
        auto* first = builder.Add<LoadRecorder>(1);
        auto* second = builder.Add<LoadRecorder>(2);
        auto* fourth = builder.Add<LoadRecorder>(4);
        // The references are set once all the recorders exist, since each needs the pointer of its
        // target. Local ID 3 is left out, which gives the tests a gap in the numbering.
        first->m_Reference = PPtr<Object>(second);
        second->m_Reference = PPtr<Object>(fourth);
        // Each count is eleven times the local ID, so a value read back tells which stored object
        // it came from.
        first->m_Count = 11;
        second->m_Count = 22;
        fourth->m_Count = 44;
        m_Path = m_Folder / "assets";
        ASSERT_TRUE(builder.Write(m_Path));
    }
    // The flag is static and would outlive the test, making the recorders of later tests
    // dereference while they are read. The queue is integrated before the collection so that
    // recorders still pending are deleted too.
    void TearDown() override
    {
        LoadRecorder::dereferenceDuringRead = false;
        m_Manager->IntegrateAllQueuedObjects();
        dynamic_array<Object*> recorders(kMemTempAlloc);
        Object::CollectObjectsOfClass(LoadRecorder::kClassID, recorders, false);
        for (Object* recorder : recorders)
            DeleteObject(recorder);
    }

    // Maps the local ID to an instance ID without loading the object, so a test can name an object
    // and still find it unloaded.
    int32_t IDOf(int64_t localID) { return m_Manager->GetInstanceIDForPath(m_Path.c_str(), localID); }
    // Looks the ID up without triggering a load, unlike DereferenceInstanceID, and gives null for
    // an object that is not integrated. The cast is unchecked: pass only IDs that belong to
    // recorders.
    static LoadRecorder* Live(int32_t instanceID)
    {
        return static_cast<LoadRecorder*>(GetInstanceIDMap().Find(instanceID));
    }

    ScopedPersistentManager m_Manager;
    TemporaryFolder m_Folder;
    std::string m_Path;
};
} // namespace

TEST_F(PersistentManagerLoadingTest, AnObjectLoadsOnItsFirstDereferenceWithWhatItLinksTo)
{
    const int32_t firstID = IDOf(1);
    EXPECT_EQ(nullptr, Live(firstID));
    auto* first = static_cast<LoadRecorder*>(DereferenceInstanceID(firstID));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Live(firstID));
    EXPECT_EQ(11, first->m_Count);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(1, first->prepareCount);
    EXPECT_EQ(std::vector<int32_t>{kAwakeFromLoad}, first->awakeModes);

    // The link read as a placeholder was read and integrated with it; the plain
    // reference further on was only mapped.
    const int32_t secondID = IDOf(2);
    EXPECT_EQ(secondID, first->m_Reference.GetInstanceID());
    auto* second = Live(secondID);
    ASSERT_NE(nullptr, second);
    // The same pointer proves that the read filled the placeholder in place; a second object under
    // the same ID would leave the link dangling on an empty one.
    EXPECT_EQ(second, first->linked);
    EXPECT_EQ(22, second->m_Count);
    EXPECT_EQ(std::vector<int32_t>{kAwakeFromLoad}, second->awakeModes);
    auto* fourth = Live(IDOf(4));
    ASSERT_NE(nullptr, fourth) << "linked from the second";
    EXPECT_EQ(0u, m_Manager->GetPendingCount());

    // A second dereference finds the live object in the map and does not read or awake it again.
    EXPECT_EQ(first, DereferenceInstanceID(firstID));
    EXPECT_EQ(1u, first->awakeModes.size()) << "awoken once";
}

// A reference read into a file that is not open yet: the file is opened and the
// object queued and read with its referrer, as one of the same file would be.
TEST_F(PersistentManagerLoadingTest, AReferenceIntoAFileNotOpenYetOpensItWhileItsReferrerIsRead)
{
    const std::string shared = m_Folder / "shared";
    {
        FixtureFileBuilder builder;
        builder.Add<LoadRecorder>(7)->m_Count = 77;
        ASSERT_TRUE(builder.Write(shared));
    }
    const std::string level = m_Folder / "level";
    {
        FixtureFileBuilder builder;
        auto* referrer = builder.Add<LoadRecorder>(1);
        referrer->m_Reference = PPtr<Object>(builder.ExternalReference(builder.AddExternal(shared), 7));
        ASSERT_TRUE(builder.Write(level));
    }

    auto* referrer = static_cast<LoadRecorder*>(
        DereferenceInstanceID(m_Manager->GetInstanceIDForPath(level.c_str(), 1)));
    ASSERT_NE(nullptr, referrer);
    // Checked before the next line asks the manager about the shared file, so that nothing but the
    // referrer's read can have opened it.
    EXPECT_TRUE(m_Manager->IsStreamOpen(shared.c_str()));
    auto* target = Live(m_Manager->GetInstanceIDForPath(shared.c_str(), 7));
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(target, referrer->linked);
    EXPECT_EQ(77, target->m_Count);
    EXPECT_EQ(0u, m_Manager->GetPendingCount());
}

TEST_F(PersistentManagerLoadingTest, ADereferenceDuringAReadIsRefused)
{
    // Makes LoadRecorder::TransferRead dereference its own link in the middle of the read. The
    // inner call must give null and log the message, while the outer load still completes.
    LoadRecorder::dereferenceDuringRead = true;
    LogCapture log;
    auto* first = static_cast<LoadRecorder*>(DereferenceInstanceID(IDOf(1)));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, first->dereferencedDuringRead);
    EXPECT_TRUE(log.Contains(kRecursionMessage));
    // An index of -1 means no file is being read any more: the refused call must not leave the
    // manager marked as busy.
    EXPECT_EQ(m_Manager->GetReadingFileIndex(), -1);
}

TEST_F(PersistentManagerLoadingTest, AnObjectReadInTheBackgroundIntegratesWithoutWaitingForTheManager)
{
    // Recorder 4 refers to nothing, so exactly one object goes through the queue.
    const int32_t ids[] = {IDOf(4)};
    LoadProgress progress;
    m_Manager->LoadObjectsThreaded(ids, 1, progress);
    // After the background read the object is complete but known only to the pending table; the
    // instance ID map gets it at integration.
    ASSERT_NE(nullptr, m_Manager->FindReadObjectInQueue(ids[0]));
    EXPECT_EQ(nullptr, Live(ids[0]));

    // Another thread holds the manager (as a background read does).
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread holder(
        [&]
        {
            m_Manager->Lock();
            locked = true;
            while (!release)
                std::this_thread::yield();
            m_Manager->Unlock();
        });
    // Without this wait the main thread could call LoadObject before the holder has the lock, and
    // the test would prove nothing.
    while (!locked)
        std::this_thread::yield();
    // This has to return while the other thread still holds the manager. If it waited for the
    // lock, the release below would never be reached and the test would hang.
    auto* fourth = static_cast<LoadRecorder*>(m_Manager->LoadObject(ids[0]));
    release = true;
    holder.join();
    // The assertion comes after the join because a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the process.
    ASSERT_NE(nullptr, fourth);
    EXPECT_EQ(fourth, Live(ids[0]));
    EXPECT_EQ(std::vector<int32_t>{kAwakeFromLoad}, fourth->awakeModes);
}

TEST_F(PersistentManagerLoadingTest, EveryLoadingPathRunsTheLoadTimeCheckBeforeTheAwake)
{
    const std::vector<std::string> checkedThenAwoken = {"check", "awake"};
    // Read in the background, then integrated on its own.
    const int32_t fourthID = IDOf(4);
    LoadProgress progress;
    m_Manager->LoadObjectsThreaded(&fourthID, 1, progress);
    auto* fourth = static_cast<LoadRecorder*>(m_Manager->LoadObject(fourthID));
    ASSERT_NE(nullptr, fourth);
    EXPECT_EQ(checkedThenAwoken, fourth->lifeCycle);

    // The first dereference, with the object it links to read as a placeholder.
    auto* first = static_cast<LoadRecorder*>(DereferenceInstanceID(IDOf(1)));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(checkedThenAwoken, first->lifeCycle);
    ASSERT_NE(nullptr, Live(IDOf(2)));
    EXPECT_EQ(checkedThenAwoken, Live(IDOf(2))->lifeCycle);

    // A whole file.
    FixtureFileBuilder builder;
    builder.Add<LoadRecorder>(1);
    const std::string other = m_Folder / "other";
    ASSERT_TRUE(builder.Write(other));
    ASSERT_EQ(0, m_Manager->LoadFileContents(other.c_str()));
    LoadRecorder* whole = Live(m_Manager->GetInstanceIDForPath(other.c_str(), 1));
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(checkedThenAwoken, whole->lifeCycle);

    // A reload from disk.
    first->lifeCycle.clear();
    EXPECT_TRUE(m_Manager->ReloadFromDisk(*first));
    EXPECT_EQ(checkedThenAwoken, first->lifeCycle);
}

// A load-time check may delete an object it links to while that one still waits
// for integration (a surplus transform of a game object integrated on its own):
// the deleted object leaves the queue, read or not, and is never integrated.
TEST_F(PersistentManagerLoadingTest, AnObjectDeletedWhileItWaitsForIntegrationLeavesTheQueue)
{
    const int32_t readID = IDOf(4);
    LoadProgress progress;
    m_Manager->LoadObjectsThreaded(&readID, 1, progress);
    Object* read = m_Manager->FindReadObjectInQueue(readID);
    ASSERT_NE(nullptr, read);
    const int32_t placeholderID = IDOf(2);
    // GetObjectNoRead queues an empty object under the ID. Its data is not read, so its link to
    // recorder 4 is not followed and the count below is two.
    Object* placeholder = m_Manager->GetObjectNoRead(placeholderID);
    ASSERT_NE(nullptr, placeholder);
    ASSERT_EQ(nullptr, m_Manager->FindReadObjectInQueue(placeholderID)) << "queued, not read";
    ASSERT_EQ(2u, m_Manager->GetPendingCount());

    DeleteObject(read);
    DeleteObject(placeholder);
    EXPECT_EQ(0u, m_Manager->GetPendingCount());
    m_Manager->IntegrateAllQueuedObjects();
    // Deleting an object also drops it from its file, so a later dereference gives null and does
    // not read it back.
    EXPECT_EQ(nullptr, DereferenceInstanceID(readID));
    EXPECT_EQ(nullptr, DereferenceInstanceID(placeholderID));
}

TEST_F(PersistentManagerLoadingTest, BulkReadsSkipLiveAndPendingObjectsAndReportProgress)
{
    DereferenceInstanceID(IDOf(4)); // live
    const int32_t pendingIDs[] = {IDOf(2)};
    LoadProgress first;
    m_Manager->LoadObjectsThreaded(pendingIDs, 1, first);
    ASSERT_NE(nullptr, m_Manager->FindReadObjectInQueue(pendingIDs[0]));

    std::vector<int32_t> read;
    // The output starts at -1, a value no progress report gives, so a report that never came can
    // be told from one of 0.
    std::atomic<float> output{-1.0f};
    LoadProgress progress;
    progress.SetOutput(output);
    progress.callbacks.push_back({[](Object& object, void* user)
                                  { static_cast<std::vector<int32_t>*>(user)->push_back(object.GetInstanceID()); },
                                  &read});
    // One ID of each kind: 4 is live, 2 is pending, 0 names no object, 1 is still to be read and 9
    // is not stored in the file. The callback should therefore see recorder 1 alone.
    const int32_t ids[] = {IDOf(4), IDOf(2), 0, IDOf(1), IDOf(9)};
    m_Manager->LoadObjectsThreaded(ids, 5, progress);
    EXPECT_EQ(std::vector<int32_t>{IDOf(1)}, read);
    EXPECT_EQ(1.0f, output.load()) << "total 0 reads as done";

    LoadProgress counted;
    counted.SetOutput(output);
    counted.scale = 0.9f;
    counted.total = 2.0f;
    // Both IDs are skipped, 4 as live and 2 as pending, yet they count as progress: 2 of a total
    // of 2, times the scale 0.9, gives 0.9.
    m_Manager->LoadObjectsThreaded(ids, 2, counted);
    EXPECT_FLOAT_EQ(0.9f, output.load());
    output = -1.0f;
    m_Manager->LoadObjectsThreaded(ids, 0, counted);
    EXPECT_EQ(-1.0f, output.load()) << "an empty list reports nothing";
    EXPECT_EQ(nullptr, Live(IDOf(1))) << "bulk reads integrate nothing";
}

TEST_F(PersistentManagerLoadingTest, SceneReadsGiveOneBlockOfIDsThatForgetTheFile)
{
    ObjectIdentifierMap& identifiers = m_Manager->GetIdentifiers();
    // The path is registered before the two snapshots below, so that they measure the effect of
    // the scene read alone.
    m_Manager->InsertPathName(m_Path.c_str(), true);
    const int32_t lastID = identifiers.GetLastID();
    const size_t mappings = identifiers.GetMappingCount();

    const int64_t localIDs[] = {1, 2, 4};
    int32_t ids[3] = {};
    LoadProgress progress;
    ASSERT_EQ(0, m_Manager->LoadFileContentsThreaded(m_Path.c_str(), localIDs, ids, 3, true, progress));
    // An object's ID is the block's first ID plus twice its local ID. With a last ID of 100 the
    // block starts at 102, and local IDs 1, 2 and 4 get 104, 106 and 110; the place of the absent
    // local ID 3, 108, stays unused.
    const int32_t blockFirst = lastID + 2;
    EXPECT_EQ((std::vector<int32_t>{blockFirst + 2, blockFirst + 4, blockFirst + 8}),
              (std::vector<int32_t>{ids[0], ids[1], ids[2]}));
    EXPECT_EQ(mappings, identifiers.GetMappingCount());
    EXPECT_EQ(blockFirst + 8, identifiers.GetLastID());
    GlobalObjectKey key;
    EXPECT_FALSE(m_Manager->InstanceIDToGlobalKey(ids[0], key)) << "the block closed";

    AwakeOrderQueue queue(kMemTempAlloc);
    // The caller integrates a scene read itself: it takes the objects out of the pending table,
    // registers them all and then awakes them. Registering comes first so that every object can be
    // found by its ID when the first one awakes.
    m_Manager->TakeQueuedObjects(ids, 3, queue);
    EXPECT_EQ(3, queue.Size());
    EXPECT_EQ(0u, m_Manager->GetPendingCount());
    queue.RegisterAll();
    queue.AwakeAllLoaded();
    auto* first = Live(ids[0]);
    ASSERT_NE(nullptr, first);
    // The scene's objects no longer belong to a file, unlike those loaded by a dereference, which
    // report themselves as persistent.
    EXPECT_FALSE(first->IsPersistent());
    EXPECT_EQ(ids[1], first->m_Reference.GetInstanceID()) << "references inside the file use the block";
    EXPECT_EQ(Live(ids[1]), first->linked);

    EXPECT_EQ(
        1, m_Manager->LoadFileContentsThreaded((m_Folder / "missing").c_str(), nullptr, nullptr, -1, true, progress));
}

TEST_F(PersistentManagerLoadingTest, SceneReadsOfLocalIDsNoBlockCanHoldGetIDsOfTheirOwn)
{
    // Negative local IDs fall below a block, a huge one past the largest ID.
    const std::vector<std::vector<int64_t>> cases = {{-3, -5, 2}, {1, int64_t(1) << 40}};
    // At two IDs per local ID, -3 would land six below the start of the block, and 1 << 40 doubled
    // is far beyond a 32-bit ID. Each case also holds an ordinary local ID, so both kinds are read
    // together.
    for (const std::vector<int64_t>& localIDs : cases)
    {
        FixtureFileBuilder builder;
        std::vector<LoadRecorder*> recorders;
        for (size_t i = 0; i < localIDs.size(); ++i)
        {
            recorders.push_back(builder.Add<LoadRecorder>(localIDs[i]));
            recorders.back()->m_Count = int32_t(i) + 1;
        }
        // Closes the references into a ring, the last recorder pointing at the first. That way the
        // ordinary and the unusual local IDs are each the target of a reference that must be
        // translated.
        for (size_t i = 0; i < recorders.size(); ++i)
            recorders[i]->m_Reference = PPtr<Object>(recorders[(i + 1) % recorders.size()]);
        // The name comes from the number of local IDs, giving scene3 and scene2. A new case of the
        // same length would reuse the path of an earlier one.
        const std::string path = m_Folder / ("scene" + std::to_string(localIDs.size()));
        ASSERT_TRUE(builder.Write(path));

        ObjectIdentifierMap& identifiers = m_Manager->GetIdentifiers();
        m_Manager->InsertPathName(path.c_str(), true);
        const size_t mappings = identifiers.GetMappingCount();
        std::vector<int32_t> ids(localIDs.size(), 0);
        LoadProgress progress;
        ASSERT_EQ(0, m_Manager->LoadFileContentsThreaded(path.c_str(), localIDs.data(), ids.data(), int32_t(ids.size()),
                                                         true, progress));
        // The set drops duplicates, so equal sizes mean distinct IDs. Entries left at their
        // initial 0 would collapse into one and fail here as well.
        EXPECT_EQ(ids.size(), std::set<int32_t>(ids.begin(), ids.end()).size()) << "one ID per object";
        EXPECT_EQ(mappings, identifiers.GetMappingCount()) << "the scene's IDs forget the file";

        AwakeOrderQueue queue(kMemTempAlloc);
        m_Manager->TakeQueuedObjects(ids.data(), int32_t(ids.size()), queue);
        EXPECT_EQ(int32_t(ids.size()), queue.Size());
        queue.RegisterAll();
        queue.AwakeAllLoaded();
        for (size_t i = 0; i < ids.size(); ++i)
        {
            LoadRecorder* recorder = Live(ids[i]);
            ASSERT_NE(nullptr, recorder) << localIDs[i];
            // The count is the position in the list plus one, which shows that each returned ID
            // leads to the object of the local ID at the same index.
            EXPECT_EQ(int32_t(i) + 1, recorder->m_Count) << localIDs[i];
            EXPECT_EQ(ids[(i + 1) % ids.size()], recorder->m_Reference.GetInstanceID()) << localIDs[i];
            EXPECT_FALSE(recorder->IsPersistent());
        }
    }
}

TEST_F(PersistentManagerLoadingTest, AWholeFileLoadsAndIntegratesAtOnce)
{
    ASSERT_EQ(0, m_Manager->LoadFileContents(m_Path.c_str()));
    // LoadFileContents leaves nothing for the caller to integrate: the recorders are live and
    // awoken as soon as it returns.
    for (int64_t localID : {1, 2, 4})
    {
        auto* recorder = Live(IDOf(localID));
        ASSERT_NE(nullptr, recorder) << localID;
        EXPECT_EQ(std::vector<int32_t>{kAwakeFromLoad}, recorder->awakeModes);
    }
    EXPECT_EQ(1, m_Manager->LoadFileContents((m_Folder / "missing").c_str()));
}

TEST_F(PersistentManagerLoadingTest, UnproducibleObjectsAndReloadsAreReported)
{
    // A stored object of a class this build does not have.
    SerializedFileWriteSettings untyped;
    untyped.typeTrees = false;
    SerializedFileWriter writer(untyped);
    // A class ID no test of this binary registers (317 is a scene test's).
    constexpr int32_t kStrippedClassID = 2999;
    // If some test registered this class ID, the object below would load normally and the error
    // path would not be exercised.
    ASSERT_EQ(nullptr, Object::GetRTTIByClassID(kStrippedClassID));
    // The object is written raw because no instance of an unregistered class can be created to
    // serialize.
    writer.AddRawObject(1, kStrippedClassID, {}, nullptr);
    const std::string stripped = m_Folder / "stripped";
    ASSERT_TRUE(writer.WriteFile(stripped));
    {
        LogCapture log;
        EXPECT_EQ(nullptr, DereferenceInstanceID(m_Manager->GetInstanceIDForPath(stripped.c_str(), 1)));
        EXPECT_TRUE(log.Contains("Could not produce class with ID 2999.\nThis could be caused by a class being "
                                 "stripped from the build even though it is needed. Try disabling 'Strip Engine "
                                 "Code' in Player Settings."));
    }

    auto* first = static_cast<LoadRecorder*>(DereferenceInstanceID(IDOf(1)));
    ASSERT_NE(nullptr, first);
    // A value different from the stored 11, so that only a real second read can bring 11 back. The
    // reload works on the same object, which is why the pointer is used again afterwards and its
    // awake modes hold two entries.
    first->m_Count = 99;
    EXPECT_TRUE(m_Manager->ReloadFromDisk(*first));
    EXPECT_EQ(11, first->m_Count);
    EXPECT_EQ((std::vector<int32_t>{kAwakeFromLoad, kAwakeFromLoad}), first->awakeModes);

    // Created at runtime and not read from a file, so there is no stored data to reload: the call
    // returns false and logs the reason. The test owns this object and deletes it itself.
    Object* runtime = Object::CreateByClassID(LoadRecorder::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    LogCapture log;
    EXPECT_FALSE(m_Manager->ReloadFromDisk(*runtime));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
    DeleteObject(runtime);
}
