#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr const char* kGlobalManagers = "globalgamemanagers";

// Keeps the engine's manager context as it was around each test and deletes the
// managers a test loaded.
class ManagerContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        m_Saved = GetManagerContext();
        for (GameManager*& manager : GetManagerContext().managers)
            manager = nullptr;
        InitializeManagerContextClassIDs();
    }
    void TearDown() override
    {
        for (int slot = 0; slot < ManagerContext::kSlotCount; ++slot)
        {
            if (GameManager* manager = GetManagerContext().managers[slot])
                DeleteObject(manager);
        }
        GetManagerContext() = m_Saved;
    }

    // A manager of the class stored in the file under local file ID slot + 1.
    void StoreManager(int slot, int32_t classID, const char* path = kGlobalManagers)
    {
        m_Files.AddFileObject(9000 + slot, classID, path, slot + 1);
    }

    ManagerContext m_Saved{};
    InMemoryPersistentManager m_Files;
};
} // namespace

TEST_F(ManagerContextTest, SlotsExpectTheClassesRegisteredUnderTheirNames)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(ClassID::TagManager, context.classIDs[kTagManagerSlot]);
    EXPECT_EQ(ClassID::TimeManager, context.classIDs[kTimeManagerSlot]);
    for (int slot : {15, 17, 18, 21, 23, 26})
        EXPECT_EQ(-1, context.classIDs[slot]) << GetManagerSlotClassName(slot);
    EXPECT_STREQ("RuntimeInitializeOnLoadManager", GetManagerSlotClassName(19));
    EXPECT_EQ(nullptr, GetManagerBySlot(27));
    EXPECT_EQ(nullptr, GetManagerBySlot(-1));
}

TEST_F(ManagerContextTest, DeletingAManagerClearsEverySlotThatHoldsIt)
{
    auto* time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kTimeManagerSlot, time);
    SetManagerBySlot(kAudioManagerSlot, time); // also a slot other than its own
    EXPECT_EQ(time, GetTimeManager());
    EXPECT_TRUE(HasManagerInSlot(kAudioManagerSlot));
    DeleteObject(time);
    EXPECT_FALSE(HasManagerInSlot(kTimeManagerSlot));
    EXPECT_EQ(nullptr, GetManagerPtrBySlot(kAudioManagerSlot));
}

TEST_F(ManagerContextTest, FirstPassStopsAtTheFirstSlotWithTheWrongClass)
{
    // The first-pass classes are not part of this module; let the slots expect
    // the time manager and store one in each, except a tag manager in slot 10.
    ManagerContext& context = GetManagerContext();
    for (int slot : {0, 1, 10, 6, 11, 19})
    {
        context.classIDs[slot] = ClassID::TimeManager;
        StoreManager(slot, slot == kBuildSettingsSlot ? ClassID::TagManager : ClassID::TimeManager);
    }

    const std::string error = LoadGlobalManagersFirstPass(kGlobalManagers);
    EXPECT_EQ("Failed to load TimeManager (internal index #10).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.",
              error);
    EXPECT_TRUE(HasManagerInSlot(0));
    EXPECT_TRUE(HasManagerInSlot(1));
    EXPECT_TRUE(HasManagerInSlot(10)); // stored before the check
    EXPECT_FALSE(HasManagerInSlot(6)); // never reached
}

TEST_F(ManagerContextTest, FirstPassSucceedsAndReportsAMissingManagerOfAnUnregisteredClass)
{
    ManagerContext& context = GetManagerContext();
    for (int slot : {0, 1, 10, 6, 11, 19})
    {
        context.classIDs[slot] = ClassID::GlobalGameManager;
        StoreManager(slot, ClassID::TimeManager);
    }
    EXPECT_EQ("", LoadGlobalManagersFirstPass(kGlobalManagers));
    EXPECT_STREQ("TimeManager", GetManagerBySlot(19)->GetName());

    // A slot whose class is not registered (-1) can never pass; its name is "".
    context.classIDs[kInputManagerSlot] = -1;
    EXPECT_EQ("Failed to load  (internal index #1).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.",
              LoadGlobalManagersFirstPass(kGlobalManagers));
}

TEST_F(ManagerContextTest, SecondPassSkipsUnregisteredSlotsAndNeedsPreloadData)
{
    for (int slot : {2, 7, 15, 17, 18, 21})
        StoreManager(slot, slot == kTagManagerSlot ? ClassID::TagManager : ClassID::TimeManager);
    StoreManager(kPhysicsManagerSlot, ClassID::EditorExtension); // not a game manager

    EXPECT_EQ("PreloadData is missing. It should always be there.",
              LoadRemainingGlobalManagers(kGlobalManagers, "globalgamemanagers.assets", -1));
    EXPECT_NE(nullptr, GetTagManager());
    EXPECT_NE(nullptr, GetTimeManager());
    for (int slot : {9, 15, 17, 18, 21, 23, 26})
        EXPECT_FALSE(HasManagerInSlot(slot)) << slot;

    // A slot left out of the mask is not loaded.
    SetManagerBySlot(kTagManagerSlot, nullptr);
    LoadRemainingGlobalManagers(kGlobalManagers, "globalgamemanagers.assets", ~(1 << kTagManagerSlot));
    EXPECT_EQ(nullptr, GetTagManager());
    DeleteObject(DereferenceInstanceID(9000 + kTagManagerSlot));
    DeleteObject(DereferenceInstanceID(9000 + kPhysicsManagerSlot));
}
