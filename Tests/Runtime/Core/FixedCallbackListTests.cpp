#include "Runtime/Core/Callbacks/FixedCallbackList.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> gCalls;

template <int N>
void Record()
{
    gCalls.push_back(N);
}

FixedCallbackList<>* gListUnderTest;

void RegistersAnother()
{
    gCalls.push_back(100);
    gListUnderTest->Register(&Record<101>);
}

void UnregistersItself();
void UnregistersItself()
{
    gCalls.push_back(200);
    gListUnderTest->Unregister(&UnregistersItself);
}

void RecordWithUserData(void* userData, int argument)
{
    gCalls.push_back(*static_cast<int*>(userData) * 1000 + argument);
}

void RecordArgument(int argument)
{
    gCalls.push_back(argument);
}

class FixedCallbackListTest : public ::testing::Test
{
protected:
    void SetUp() override { gCalls.clear(); }
};
} // namespace

TEST_F(FixedCallbackListTest, FullListRefusesTheSixtyFifthAndKeepsTheOthersCallable)
{
    FixedCallbackList<> list;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(list.Register(&Record<1>));

    LogCapture log;
    EXPECT_FALSE(list.Register(&Record<2>));
    EXPECT_EQ(1u, log.CountContaining("Callback registration failed. Increase kMaxCallback."));
    EXPECT_EQ(kLogTypeError, log.Entries().front().type);
    EXPECT_EQ(64u, list.GetCount());

    list.Invoke();
    EXPECT_EQ(std::vector<int>(64, 1), gCalls);
}

TEST_F(FixedCallbackListTest, CallbackRegisteredDuringInvokeIsCalledInTheSameWalk)
{
    FixedCallbackList<> list;
    gListUnderTest = &list;
    list.Register(&Record<1>);
    list.Register(&RegistersAnother);
    list.Invoke();
    EXPECT_EQ((std::vector<int>{1, 100, 101}), gCalls);
}

TEST_F(FixedCallbackListTest, RemovalDuringInvokeSkipsTheEntryAfterTheRemovedOne)
{
    FixedCallbackList<> list;
    gListUnderTest = &list;
    list.Register(&UnregistersItself);
    list.Register(&Record<2>);
    list.Register(&Record<3>);
    list.Invoke();
    EXPECT_EQ((std::vector<int>{200, 3}), gCalls);
}

TEST_F(FixedCallbackListTest, UnregisterRemovesOnlyTheFirstOfTwoRegistrations)
{
    FixedCallbackList<> list;
    list.Register(&Record<1>);
    list.Register(&Record<2>);
    list.Register(&Record<1>);
    list.Unregister(&Record<1>);
    list.Unregister(&Record<9>); // no match: nothing happens
    list.Invoke();
    EXPECT_EQ((std::vector<int>{2, 1}), gCalls);
}

TEST_F(FixedCallbackListTest, UnregisteringTheMiddleOfThreeKeepsTheOthersInOrder)
{
    FixedCallbackList<> list;
    list.Register(&Record<1>);
    list.Register(&Record<2>);
    list.Register(&Record<3>);
    list.Unregister(&Record<2>);
    EXPECT_EQ(2u, list.GetCount());
    list.Invoke();
    EXPECT_EQ((std::vector<int>{1, 3}), gCalls);
}

TEST_F(FixedCallbackListTest, InvokeWithPassesTheArgumentAndUserData)
{
    FixedCallbackList<int> list;
    int seven = 7;
    int eight = 8;
    list.Register(&RecordArgument);
    list.Register(&RecordWithUserData, &seven);
    list.Register(nullptr, &RecordWithUserData, &eight); // no plain function: the user-data one
    list.Invoke(5);
    EXPECT_EQ((std::vector<int>{5, 7005, 8005}), gCalls);
}

TEST_F(FixedCallbackListTest, UnregisterWithUserDataRemovesOnlyThatOwnersEntry)
{
    FixedCallbackList<int> list;
    int first = 1;
    int second = 2;
    list.Register(&RecordWithUserData, &first);
    list.Register(&RecordWithUserData, &second);
    list.Unregister(&RecordWithUserData, &second);
    list.Unregister(&RecordWithUserData, &second); // already gone: nothing happens
    list.Invoke(3);
    EXPECT_EQ((std::vector<int>{1003}), gCalls);
}
