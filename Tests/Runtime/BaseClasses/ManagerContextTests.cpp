/*
 * Checks the table of manager slots: which class each slot expects, what a slot number out of
 * range answers, and what happens to the slots when a manager is deleted. The fixture holds a
 * scoped context, and a new fixture is built for each test.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ManagerContextTest : public testing::Test
{
protected:
    ScopedManagerContext m_Context;
};
} // namespace

TEST_F(ManagerContextTest, SlotsExpectTheClassesRegisteredUnderTheirNames)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(ClassID::TagManager, context.classIDs[kTagManagerSlot]);
    EXPECT_EQ(ClassID::TimeManager, context.classIDs[kTimeManagerSlot]);
    // These slots have no class ID, marked by -1; the slot's class name is printed if a check
    // fails.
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
    // With one manager in two slots, clearing only the slot of its own class would leave a
    // dangling pointer here.
    SetManagerBySlot(kAudioManagerSlot, time); // also a slot other than its own
    EXPECT_EQ(time, GetTimeManager());
    EXPECT_TRUE(HasManagerInSlot(kAudioManagerSlot));
    DeleteObject(time);
    EXPECT_FALSE(HasManagerInSlot(kTimeManagerSlot));
    EXPECT_EQ(nullptr, GetManagerPtrBySlot(kAudioManagerSlot));
}
