// The persistent manager's registry: instance IDs of stored objects, registered
// paths, opening and closing files, redirections and objects leaving their files.

#include "Runtime/Files/PathUtility.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a manager and a folder of its own, so file indices start at 0 every time and
// tests can write files of the same name without meeting.
class PersistentManagerTest : public testing::Test
{
protected:
    // Runs after the members below have been constructed, so nothing it prepares may be needed by
    // their constructors.
    void SetUp() override { EnsureLoadingTestSetup(); }

    // A file of named fixtures at the given local IDs.
    std::string WriteFixtures(const std::string& name, std::initializer_list<int64_t> localIDs,
                              const std::vector<std::string>& externals = {})
    {
        // The order of the externals matters to callers: the file itself is index 0 in its own
        // references, and the external at position i of the list becomes index i + 1. With
        // {shared, missing}, a reference to index 1 means the shared file and one to index 2 the
        // missing one.
        FixtureFileBuilder builder;
        for (const std::string& external : externals)
            builder.AddExternal(external);
        for (int64_t localID : localIDs)
            builder.Add<SerializeFixture>(localID)->SetName(("object " + std::to_string(localID)).c_str());
        const std::string path = m_Folder / name;
        // An EXPECT and not an ASSERT, because a fatal gtest assertion can only be used in a
        // function that returns void. A failed write therefore marks the test as failed but lets
        // it run on with the path.
        EXPECT_TRUE(builder.Write(path));
        return path;
    }

    ScopedPersistentManager m_Manager;
    TemporaryFolder m_Folder;
};
} // namespace

TEST(ObjectIdentifierMap, HandsOutEvenIDsOnceAndAnswersBlocksArithmetically)
{
    ObjectIdentifierMap map;
    // A key without a file yields 0 and uses up no ID, which is why the next line still sees the
    // first one.
    EXPECT_EQ(0, map.GetOrCreateInstanceID(GlobalObjectKey{-1, 7})) << "no file";
    EXPECT_EQ(2, map.GetOrCreateInstanceID(GlobalObjectKey{0, 1})) << "the first ID of a run";
    EXPECT_EQ(4, map.GetOrCreateInstanceID(GlobalObjectKey{0, 9}));
    EXPECT_EQ(2, map.GetOrCreateInstanceID(GlobalObjectKey{0, 1}));
    // Three new keys take 6, 8 and 10 after the 2 and 4 above, so the last ID is 10 when the block
    // opens.
    for (int i = 0; i < 3; ++i)
        map.GetOrCreateInstanceID(GlobalObjectKey{1, 100 + i});
    ASSERT_EQ(10, map.GetLastID());

    // A block for file 3 reading local IDs {1, 5}: M = 5.
    map.OpenBlock(3, 5);
    // The block begins at the next even ID and has one slot for each local ID from 0 to M, used or
    // not. Its first ID is 10 + 2 = 12 and its last 12 + 2 * 5 = 22.
    EXPECT_EQ(12, map.GetBlockFirst());
    EXPECT_EQ(22, map.GetBlockLast());
    EXPECT_EQ(22, map.GetLastID());
    // Inside the block an ID is computed as 12 + 2 * local ID, which gives 22 for local ID 5 and
    // 14 for local ID 1. The order of the requests makes no difference.
    EXPECT_EQ(22, map.GetOrCreateInstanceID(GlobalObjectKey{3, 5}));
    EXPECT_EQ(14, map.GetOrCreateInstanceID(GlobalObjectKey{3, 1}));
    GlobalObjectKey key;
    // The inverse of the same arithmetic: (16 - 12) / 2 = 2. The key resolves although local ID 2
    // was never asked for.
    ASSERT_TRUE(map.InstanceIDToKey(16, key));
    EXPECT_EQ((GlobalObjectKey{3, 2}), key);
    // Taken after the lookups inside the block, so that the difference of one below belongs to
    // local ID 6 alone.
    const size_t mappings = map.GetMappingCount();
    // A local ID past the block gets an ID of its own instead of one that would be
    // handed out again later.
    EXPECT_EQ(24, map.GetOrCreateInstanceID(GlobalObjectKey{3, 6}));
    EXPECT_EQ(mappings + 1, map.GetMappingCount());

    map.CloseBlock();
    // With the block closed, an ID that was only computed means nothing any more. The failed
    // lookup also resets the key, so the {3, 2} from the earlier call does not linger in it.
    EXPECT_FALSE(map.InstanceIDToKey(16, key));
    EXPECT_EQ((GlobalObjectKey{-1, 0}), key);
    // Local ID 5 was 22 while the block was open. It is now an ordinary new key and takes the next
    // ID after the 24 handed out above.
    EXPECT_EQ(26, map.GetOrCreateInstanceID(GlobalObjectKey{3, 5})) << "block IDs are never reused";
    // Keys mapped one by one before the block are untouched by opening and closing it.
    ASSERT_TRUE(map.InstanceIDToKey(4, key));
    EXPECT_EQ((GlobalObjectKey{0, 9}), key);
}

TEST(ObjectIdentifierMap, RemovesOneFileOrOneID)
{
    ObjectIdentifierMap map;
    const int32_t a = map.GetOrCreateInstanceID(GlobalObjectKey{1, 1});
    const int32_t b = map.GetOrCreateInstanceID(GlobalObjectKey{2, 1});
    const int32_t c = map.GetOrCreateInstanceID(GlobalObjectKey{1, 5});
    dynamic_array<int32_t> removed;
    // Reports the IDs it dropped, here in the order in which they were created. The key of file 2
    // was created between them and has to survive.
    map.RemoveFile(1, removed);
    EXPECT_EQ((std::vector<int32_t>{a, c}), std::vector<int32_t>(removed.begin(), removed.end()));
    GlobalObjectKey key;
    EXPECT_FALSE(map.InstanceIDToKey(a, key));
    EXPECT_TRUE(map.InstanceIDToKey(b, key));
    map.RemoveInstanceID(b);
    EXPECT_FALSE(map.InstanceIDToKey(b, key));
    EXPECT_NE(a, map.GetOrCreateInstanceID(GlobalObjectKey{1, 1})) << "a forgotten key gets a new ID";
}

TEST_F(PersistentManagerTest, PathsAreComparedCaseFoldedAndKeepTheirFirstSpelling)
{
    PersistentManager& manager = *m_Manager;
    // With false the call only looks the path up and answers -1 for an unknown one. The next line
    // getting index 0 shows that the lookup registered nothing.
    EXPECT_EQ(-1, manager.InsertPathName("Assets/Level", false));
    EXPECT_EQ(0, manager.InsertPathName("Assets/Level", true)) << "the first file index";
    EXPECT_EQ(0, manager.InsertPathName("ASSETS/level", true));
    EXPECT_EQ(1, manager.InsertPathName("other", true));
    // Index 0 was also requested as "ASSETS/level", yet the spelling that registered it is the one
    // given back.
    EXPECT_EQ("Assets/Level", manager.PathIndexToPathName(0));
    EXPECT_EQ("", manager.PathIndexToPathName(7));

    FileIdentifier identifier;
    manager.PathIndexToFileIdentifier(1, identifier);
    EXPECT_EQ("other", identifier.path.str());
    EXPECT_EQ(0, identifier.type);

    // Both spellings lead to file index 0, so the same local ID gives the same instance ID.
    EXPECT_EQ(manager.GetInstanceIDForPath("assets/LEVEL", 3), manager.GetInstanceIDForPath("Assets/Level", 3));
    GlobalObjectKey key;
    // The key holds the index of the registered path and the local ID: "other" was the second path
    // registered, hence {1, 3}.
    ASSERT_TRUE(manager.InstanceIDToGlobalKey(manager.GetInstanceIDForPath("other", 3), key));
    EXPECT_EQ((GlobalObjectKey{1, 3}), key);
}

TEST_F(PersistentManagerTest, RedirectionsAreCaseFoldedAndTheFirstOneStays)
{
    PersistentManager& manager = *m_Manager;
    manager.SetPathRemap("Library/Thing", "/data/first");
    // Differs from the first redirection only in case, so it counts as the same path and does not
    // replace the target.
    manager.SetPathRemap("library/thing", "/data/second");
    EXPECT_EQ("/data/first", manager.RemapPath("LIBRARY/THING"));
    // Takes the redirection away again, in yet another spelling. The path then resolves to its own
    // absolute form, not to the second target, which was never kept.
    manager.SetPathRemap("library/THING", "");
    EXPECT_EQ(MakePathAbsolute("Library/Thing"), manager.RemapPath("Library/Thing"));

    LoadBuiltinResourceFiles(manager, "/app");
    EXPECT_EQ("/app/Data/roved default resources", manager.RemapPath("Library/Roved Default Resources"));
    EXPECT_EQ("Resources/roved_builtin_extra", manager.RemapPath("resources/roved_builtin_extra"));
}

TEST_F(PersistentManagerTest, OpeningAFileRegistersItsExternalsAndMapsTheirReferences)
{
    PersistentManager& manager = *m_Manager;
    const std::string shared = WriteFixtures("shared", {4});
    const std::string level = WriteFixtures("level", {1}, {shared, m_Folder / "missing"});
    // Registering the level gives it an index but neither opens it nor reads its list of
    // externals.
    const int32_t levelIndex = manager.InsertPathName(level.c_str(), true);

    EXPECT_FALSE(manager.IsStreamOpen(level.c_str()));
    EXPECT_EQ(-1, manager.InsertPathName(shared.c_str(), false)) << "not known before the file opens";
    // The stream is requested and inspected with the manager locked. GetStream is what opens the
    // file here, as the checks before and after it show.
    manager.Lock();
    ASSERT_NE(nullptr, manager.GetStream(levelIndex).file);
    manager.Unlock();
    EXPECT_TRUE(manager.IsStreamOpen(level.c_str()));
    const int32_t sharedIndex = manager.InsertPathName(shared.c_str(), false);
    EXPECT_NE(-1, sharedIndex);
    EXPECT_FALSE(manager.IsStreamOpen(shared.c_str())) << "registered, not opened";

    // References read inside the level file: 0 is itself, 1 the shared file, 2 the
    // missing one; 3 is not listed and local ID 0 is the null reference.
    EXPECT_EQ(manager.GetInstanceIDForPath(level.c_str(), 1),
              manager.LocalKeyToInstanceID(levelIndex, LocalObjectKey{0, 1}));
    EXPECT_EQ(manager.GetInstanceIDForPath(shared.c_str(), 4),
              manager.LocalKeyToInstanceID(levelIndex, LocalObjectKey{1, 4}));
    // An external is registered by its path alone, so a reference into a file that does not exist
    // still gets an instance ID. Only loading the object would fail.
    EXPECT_NE(0, manager.LocalKeyToInstanceID(levelIndex, LocalObjectKey{2, 4}));
    // Remembered so that the two rejected references below can be shown to use up no ID.
    const int32_t lastID = manager.GetIdentifiers().GetLastID();
    EXPECT_EQ(0, manager.LocalKeyToInstanceID(levelIndex, LocalObjectKey{3, 4}));
    EXPECT_EQ(0, manager.LocalKeyToInstanceID(levelIndex, LocalObjectKey{1, 0}));
    EXPECT_EQ(lastID, manager.GetIdentifiers().GetLastID()) << "nothing created";

    // With no file being written, references have no local key.
    const LocalObjectKey written = manager.InstanceIDToLocalKey(manager.GetInstanceIDForPath(shared.c_str(), 4));
    EXPECT_EQ(0, written.serializedFileIndex);
    EXPECT_EQ(0, written.localIdentifierInFile);

    EXPECT_EQ(SerializeFixtureClassID::Current, manager.GetStoredClassIDForPath(shared.c_str(), 4));
    // A local ID that the file does not store answers -1 instead of a class.
    EXPECT_EQ(-1, manager.GetStoredClassIDForPath(shared.c_str(), 5));
    std::vector<int64_t> localIDs;
    std::vector<int32_t> classIDs;
    manager.ListStoredObjectsWithClass(level.c_str(), localIDs, classIDs);
    EXPECT_EQ(std::vector<int64_t>{1}, localIDs);
    EXPECT_EQ(std::vector<int32_t>{SerializeFixtureClassID::Current}, classIDs);
}

TEST_F(PersistentManagerTest, ListingAFileOfMixedClassesKeepsEachObjectWithItsClass)
{
    PersistentManager& manager = *m_Manager;
    // Runs of one class and single objects between them; local ID 3 leaves its
    // file before the listing.
    const std::vector<std::pair<int64_t, int32_t>> stored = {
        {1, SerializeFixtureClassID::Current}, {2, LoadRecorder::kClassID},
        {3, SerializeFixtureClassID::Current}, {4, SerializeFixtureClassID::Current},
        {5, LoadRecorder::kClassID},           {6, SerializeFixtureClassID::Current}};
    FixtureFileBuilder builder;
    for (const auto& [localID, classID] : stored)
        builder.AddObject(localID, classID);
    const std::string path = m_Folder / "mixed";
    ASSERT_TRUE(builder.Write(path));

    // Asked while the file is still complete, so local ID 3 answers with its class here and is
    // missing only from the listing further down.
    for (const auto& [localID, classID] : stored)
        EXPECT_EQ(classID, manager.GetStoredClassIDForPath(path.c_str(), localID)) << "local ID " << localID;
    // Dereferencing loads the object from its file. It has to be loaded before it can be deleted,
    // and the deletion is what takes local ID 3 out of the file's listing.
    Object* leaving = DereferenceInstanceID(manager.GetInstanceIDForPath(path.c_str(), 3));
    ASSERT_NE(nullptr, leaving);
    DeleteObject(leaving);

    // A listing appends to what the lists already hold.
    std::vector<int64_t> localIDs = {100};
    std::vector<int32_t> classIDs = {-7};
    manager.ListStoredObjectsWithClass(path.c_str(), localIDs, classIDs);
    // With 3 gone, the neighbours 2 and 4 must keep their own classes. If the two lists slipped
    // against each other by one entry, the class list below would no longer match.
    EXPECT_EQ((std::vector<int64_t>{100, 1, 2, 4, 5, 6}), localIDs);
    EXPECT_EQ((std::vector<int32_t>{-7, SerializeFixtureClassID::Current, LoadRecorder::kClassID,
                                    SerializeFixtureClassID::Current, LoadRecorder::kClassID,
                                    SerializeFixtureClassID::Current}),
              classIDs);
}

TEST_F(PersistentManagerTest, FilesThatCannotBeOpenedAreDescribed)
{
    PersistentManager& manager = *m_Manager;
    const std::string missing = m_Folder / "missing";
    const int32_t missingIndex = manager.InsertPathName(missing.c_str(), true);
    manager.Lock();
    EXPECT_EQ(nullptr, manager.GetStream(missingIndex).file);
    EXPECT_EQ(0, manager.GetStream(missingIndex).lastResult) << "a missing file leaves the result alone";
    manager.Unlock();
    EXPECT_EQ("", manager.DescribeLoadError(missing.c_str()));

    // A file of a newer format, and a file that is no serialized file.
    SerializedFileWriter newer;
    std::vector<uint8_t> bytes = newer.Build();
    // Only this one byte of a well-formed file is changed, so the version is the sole reason for
    // refusing it.
    bytes[11] = 18; // big-endian format version in the header
    const std::string tooNew = m_Folder / "too new";
    WriteTestFile(tooNew, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ("Failed to load '" + tooNew +
                  "' because its serialized file version is higher than what this version of Roved supports.",
              manager.DescribeLoadError(tooNew.c_str()));
    const std::string garbage = m_Folder / "garbage";
    WriteTestFile(garbage, std::string(64, '\0'));
    // A failure that is not about the version gets the general message, and the file does not
    // remain open after the attempt.
    EXPECT_EQ("Unknown error occurred while loading '" + garbage + "'.", manager.DescribeLoadError(garbage.c_str()));
    EXPECT_FALSE(manager.IsStreamOpen(garbage.c_str()));
}

TEST_F(PersistentManagerTest, IdleFilesCloseButAttachedOnesAndOnesWithRemovedObjectsStay)
{
    PersistentManager& manager = *m_Manager;
    const std::string idle = WriteFixtures("idle", {1});
    const std::string removed = WriteFixtures("removed", {1, 2});
    const std::string attached = WriteFixtures("attached", {1});

    // The stream is known by the archive name, while its content is read from the file at the
    // second path. All later calls therefore use the archive name.
    ASSERT_TRUE(manager.AttachExternalStream("archive:/bundle/attached", attached.c_str(), 0));
    EXPECT_TRUE(manager.IsAttachedStream("archive:/bundle/attached"));
    {
        LogCapture log;
        // Attaching under a name already in use is refused and logged, and the first attachment
        // stays in place, as the open check further down confirms.
        EXPECT_FALSE(manager.AttachExternalStream("archive:/bundle/attached", attached.c_str(), 0));
        EXPECT_TRUE(log.Contains("Tryng to load a stream which is already loaded."));
    }
    Object* idleObject = DereferenceInstanceID(manager.GetInstanceIDForPath(idle.c_str(), 1));
    Object* removedObject = DereferenceInstanceID(manager.GetInstanceIDForPath(removed.c_str(), 2));
    ASSERT_NE(nullptr, idleObject);
    ASSERT_NE(nullptr, removedObject);
    // The object is stored on disk all the same. If this file were closed and read again, local ID
    // 2 would be found once more, so the manager has to keep it open.
    DeleteObject(removedObject); // drops local ID 2 from its file

    {
        ConsoleCapture console;
        manager.UnloadIdleStreams();
        // Three files are open at this point: idle, removed and attached. Only the idle one may
        // close, which leaves two.
        EXPECT_EQ("Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n", console.Text());
    }
    EXPECT_FALSE(manager.IsStreamOpen(idle.c_str()));
    EXPECT_TRUE(manager.IsStreamOpen(removed.c_str()));
    EXPECT_TRUE(manager.IsStreamOpen("archive:/bundle/attached"));

    // Live objects keep their IDs across the close and are found when it reopens.
    EXPECT_EQ(idleObject->GetInstanceID(), manager.GetInstanceIDForPath(idle.c_str(), 1));
    std::set<int32_t> live;
    manager.CollectLoadedObjectsOfFile(idle.c_str(), live);
    EXPECT_EQ(std::set<int32_t>{idleObject->GetInstanceID()}, live);
    // Still not found after the idle files were closed, because the open file remembers that the
    // object was removed.
    EXPECT_EQ(nullptr, DereferenceInstanceID(manager.GetInstanceIDForPath(removed.c_str(), 2)));

    manager.CloseStream("archive:/bundle/attached", true);
    EXPECT_FALSE(manager.IsAttachedStream("archive:/bundle/attached"));
    // True for a registered path and false for one never registered. Forgetting breaks the link
    // between the live object and its place in the file, so the next request for the same local ID
    // gets a different instance ID.
    EXPECT_TRUE(manager.ForgetFileInstanceIDs(idle.c_str()));
    EXPECT_FALSE(manager.ForgetFileInstanceIDs((m_Folder / "never registered").c_str()));
    EXPECT_NE(idleObject->GetInstanceID(), manager.GetInstanceIDForPath(idle.c_str(), 1));
    DeleteObject(idleObject);
}

TEST_F(PersistentManagerTest, ObjectsOfTheBuiltinResourceFileGetEveryHideFlag)
{
    PersistentManager& manager = *m_Manager;
    const std::string file = WriteFixtures("resources", {17});
    // Has to come before the first dereference, because the object is loaded through the
    // redirected path. The load below spells the path in full, and the match ignores case.
    manager.SetPathRemap(kDefaultResourcesPath, file.c_str());
    Object* resource = DereferenceInstanceID(manager.GetInstanceIDForPath("Library/Roved Default Resources", 17));
    ASSERT_NE(nullptr, resource);
    // 0x3F has the six lowest bits set, one for each hide flag. The fixture sets none itself, so
    // they come from loading through this path.
    EXPECT_EQ(0x3Fu, resource->GetHideFlags());
    DeleteObject(resource);
}
