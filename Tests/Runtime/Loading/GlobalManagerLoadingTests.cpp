#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Loading/GlobalManagerLoading.h"
#include "Runtime/Loading/PreloadData.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

namespace
{
// Writes managers into a "globalgamemanagers" of a temporary folder and reads them
// into an emptied manager context.
class GlobalManagerLoadingTest : public testing::Test
{
protected:
    // First: the manager context below registers the engine's classes, and the
    // recording stand-ins must take their class IDs before it does.
    struct StandInsFirst
    {
        StandInsFirst() { EnsureLoadingTestSetup(); }
    } m_StandIns;

    // A manager of the class stored in the file under local file ID slot + 1.
    void StoreManager(int slot, int32_t classID) { m_Builder.AddObject(slot + 1, classID); }
    // Writes the stored managers into "globalgamemanagers"; its path.
    const char* WriteManagers()
    {
        EXPECT_TRUE(m_Builder.Write(m_GlobalManagers));
        return m_GlobalManagers.c_str();
    }

    ScopedPersistentManager m_Files;
    TemporaryFolder m_Folder;
    std::string m_GlobalManagers = m_Folder / "globalgamemanagers";
    FixtureFileBuilder m_Builder;
    // Last: its managers go before the persistent manager does.
    ScopedManagerContext m_Context;
};
} // namespace

TEST_F(GlobalManagerLoadingTest, FirstPassStopsAtTheFirstSlotWithTheWrongClass)
{
    // The first-pass classes are not part of this module; let the slots expect
    // the time manager and store one in each, except a tag manager in slot 10.
    ManagerContext& context = GetManagerContext();
    for (int slot : {0, 1, 10, 6, 11, 19})
    {
        context.classIDs[slot] = ClassID::TimeManager;
        StoreManager(slot, slot == kBuildSettingsSlot ? ClassID::TagManager : ClassID::TimeManager);
    }

    const std::string error = LoadGlobalManagersFirstPass(WriteManagers());
    EXPECT_EQ("Failed to load TimeManager (internal index #10).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.",
              error);
    EXPECT_TRUE(HasManagerInSlot(0));
    EXPECT_TRUE(HasManagerInSlot(1));
    EXPECT_TRUE(HasManagerInSlot(10)); // stored before the check
    EXPECT_FALSE(HasManagerInSlot(6)); // never reached
}

TEST_F(GlobalManagerLoadingTest, FirstPassSucceedsAndReportsAMissingManagerOfAnUnregisteredClass)
{
    ManagerContext& context = GetManagerContext();
    for (int slot : {0, 1, 10, 6, 11, 19})
    {
        context.classIDs[slot] = ClassID::GlobalGameManager;
        StoreManager(slot, ClassID::TimeManager);
    }
    const char* path = WriteManagers();
    EXPECT_EQ("", LoadGlobalManagersFirstPass(path));
    EXPECT_STREQ("TimeManager", GetManagerBySlot(19)->GetName());

    // A slot whose class is not registered (-1) can never pass; its name is "".
    context.classIDs[kInputManagerSlot] = -1;
    EXPECT_EQ("Failed to load  (internal index #1).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.",
              LoadGlobalManagersFirstPass(path));
}

TEST_F(GlobalManagerLoadingTest, SecondPassSkipsUnregisteredSlotsAndNeedsPreloadData)
{
    for (int slot : {2, 7, 15, 17, 18, 21})
        StoreManager(slot, slot == kTagManagerSlot ? ClassID::TagManager : ClassID::TimeManager);
    StoreManager(kPhysicsManagerSlot, SerializeFixtureClassID::Current); // not a game manager
    const char* path = WriteManagers();
    const std::string assets = m_Folder / "globalgamemanagers.assets";

    EXPECT_EQ("PreloadData is missing. It should always be there.",
              LoadRemainingGlobalManagers(path, assets.c_str(), -1));
    EXPECT_NE(nullptr, GetTagManager());
    EXPECT_NE(nullptr, GetTimeManager());
    for (int slot : {9, 15, 17, 18, 21, 23, 26})
        EXPECT_FALSE(HasManagerInSlot(slot)) << slot;

    // A slot left out of the mask is not loaded.
    SetManagerBySlot(kTagManagerSlot, nullptr);
    LoadRemainingGlobalManagers(path, assets.c_str(), ~(1 << kTagManagerSlot));
    EXPECT_EQ(nullptr, GetTagManager());
    DeleteObject(DereferenceInstanceID(m_Files->GetInstanceIDForPath(path, kTagManagerSlot + 1)));
    DeleteObject(DereferenceInstanceID(m_Files->GetInstanceIDForPath(path, kPhysicsManagerSlot + 1)));
}

TEST_F(GlobalManagerLoadingTest, SecondPassLeavesASlotEmptyWhoseLocalIDNamesAnotherManager)
{
    // Damaged data: the time manager's place holds a tag manager.
    StoreManager(kTimeManagerSlot, ClassID::TagManager);
    const char* path = WriteManagers();
    const std::string assets = m_Folder / "globalgamemanagers.assets";
    LogCapture log;
    LoadRemainingGlobalManagers(path, assets.c_str(), 1 << kTimeManagerSlot);
    EXPECT_FALSE(HasManagerInSlot(kTimeManagerSlot));
    EXPECT_TRUE(log.Contains("Failed to load TimeManager (internal index #7).\r\nMost likely data file is corrupted, "
                             "or built with mismatching\r\neditor and platform support versions."));
    DeleteObject(DereferenceInstanceID(m_Files->GetInstanceIDForPath(path, kTimeManagerSlot + 1)));
}

TEST_F(GlobalManagerLoadingTest, ManagersAreCheckedAsTheyLoad)
{
    // Settings no frame could run with: a fixed step of 0 and a time scale that is not a number.
    auto* stored = static_cast<TimeManager*>(m_Builder.AddObject(kTimeManagerSlot + 1, ClassID::TimeManager));
    stored->SetFixedTimestep(0.0f);
    stored->SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    const char* path = WriteManagers();
    const std::string assets = m_Folder / "globalgamemanagers.assets";
    LoadRemainingGlobalManagers(path, assets.c_str(), 1 << kTimeManagerSlot);
    TimeManager* time = GetTimeManager();
    ASSERT_NE(nullptr, time);
    EXPECT_EQ(0.0001f, time->GetFixedDeltaTime());
    EXPECT_EQ(1.0f, time->GetTimeScale());
    DeleteObject(time);
}

TEST_F(GlobalManagerLoadingTest, SecondPassLoadsThePreloadedAssetsAndTheWholeAssetFile)
{
    StoreManager(kTimeManagerSlot, ClassID::TimeManager);
    const char* path = WriteManagers();

    // The asset file lists an asset of a third file; the file's own objects all load.
    const std::string assets = m_Folder / "globalgamemanagers.assets";
    const std::string shared = m_Folder / "shared.assets";
    {
        FixtureFileBuilder sharedFile;
        sharedFile.Add<SerializeFixture>(4)->SetName("preloaded");
        sharedFile.Add<SerializeFixture>(5)->SetName("not listed");
        ASSERT_TRUE(sharedFile.Write(shared));
        FixtureFileBuilder assetFile;
        auto* preload = assetFile.Add<PreloadData>(1);
        preload->m_Assets.push_back(PPtr<Object>(assetFile.ExternalReference(assetFile.AddExternal(shared), 4)));
        assetFile.Add<SerializeFixture>(2)->SetName("own asset");
        ASSERT_TRUE(assetFile.Write(assets));
    }
    EXPECT_EQ("", LoadRemainingGlobalManagers(path, assets.c_str(), 1 << kTimeManagerSlot));
    EXPECT_NE(nullptr, GetTimeManager());

    auto liveName = [&](const std::string& file, int64_t localID) -> std::string
    {
        Object* object = GetInstanceIDMap().Find(m_Files->GetInstanceIDForPath(file.c_str(), localID));
        return object != nullptr ? object->GetName() : "(not loaded)";
    };
    EXPECT_EQ("preloaded", liveName(shared, 4));
    EXPECT_EQ("own asset", liveName(assets, 2));
    EXPECT_EQ("(not loaded)", liveName(shared, 5));
    for (const auto& [file, localID] : {std::pair{shared, 4}, std::pair{assets, 2}, std::pair{assets, 1}})
        DeleteObject(GetInstanceIDMap().Find(m_Files->GetInstanceIDForPath(file.c_str(), localID)));

    // An asset file that is not there fails after its preload data was found.
    EXPECT_EQ("PreloadData is missing. It should always be there.",
              LoadRemainingGlobalManagers(path, (m_Folder / "missing.assets").c_str(), 0));
}
