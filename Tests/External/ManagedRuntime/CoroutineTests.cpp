// C++20 coroutines behind the runtime's enumerator interface.

#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

using namespace ri2var;
using namespace RuntimeTests;

namespace
{
class CoroutineTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRuntime(); }

    static const Method* InterfaceMethod(const char* name)
    {
        return OwnMethod(ClassOf<System::Collections::IEnumerator>(), name);
    }
};
} // namespace

// Walk(2) yields boxed 1, boxed 2 and then the dog's name, so the fourth MoveNext is the first to
// return false.
TEST_F(CoroutineTest, BodyRunsLazilyAndEachYieldBecomesCurrent)
{
    Dog* dog = New<Dog>(StringNew("Rex"), 4);
    System::Collections::IEnumerator* walk = dog->Walk(2);
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(Unbox<int32_t>(walk->get_Current()), 1);
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(Unbox<int32_t>(walk->get_Current()), 2);
    ASSERT_TRUE(walk->MoveNext());
    // Compared by pointer: the body yields the name object itself, not a box or a copy.
    EXPECT_EQ(walk->get_Current(), reinterpret_cast<System::Object*>(dog->m_Name));
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(walk->get_Current(), nullptr);
    // Asking again after the end must stay false and not resume the finished body.
    EXPECT_FALSE(walk->MoveNext());
}

TEST_F(CoroutineTest, EngineDrivesItThroughTheInterfaceMethodsByInvocation)
{
    Dog* dog = New<Dog>(StringNew("Rex"), 4);
    // As the engine does: invoke the method, then MoveNext / get_Current resolved on the object.
    int32_t steps = 1;
    void* arguments[] = {&steps};
    System::Object* enumerator = RuntimeInvoke(OwnMethod(ClassOf<Dog>(), "Walk"), dog, arguments, nullptr);
    ASSERT_TRUE(IsInstance<System::Collections::IEnumerator>(enumerator));

    const Method* moveNext = ObjectGetVirtualMethod(enumerator, InterfaceMethod("MoveNext"));
    const Method* current = ObjectGetVirtualMethod(enumerator, InterfaceMethod("get_Current"));
    // Getting the interface's own method back would mean that nothing was resolved on the object's
    // class.
    ASSERT_NE(moveNext, InterfaceMethod("MoveNext"));
    EXPECT_TRUE(Unbox<bool>(RuntimeInvoke(moveNext, enumerator, nullptr, nullptr)));
    EXPECT_EQ(Unbox<int32_t>(RuntimeInvoke(current, enumerator, nullptr, nullptr)), 1);
}

TEST_F(CoroutineTest, ExceptionLeavingTheBodyLeavesMoveNextAndEndsIt)
{
    Dog* dog = New<Dog>(StringNew("Rex"), 4);
    System::Collections::IEnumerator* walk = dog->Walk(-1);
    ASSERT_TRUE(walk->MoveNext()); // yields the name
    System::Object* exception = nullptr;
    const Method* moveNext =
        ObjectGetVirtualMethod(reinterpret_cast<System::Object*>(walk), InterfaceMethod("MoveNext"));
    // Given an exception slot, RuntimeInvoke returns null and stores what the body threw instead
    // of letting it propagate.
    EXPECT_EQ(RuntimeInvoke(moveNext, walk, nullptr, &exception), nullptr);
    ASSERT_TRUE(IsInstance<System::ArgumentException>(exception));
    EXPECT_EQ(ExceptionGetMessage(reinterpret_cast<System::Exception*>(exception)), "negative walk");
    // The failure ended the enumeration, so a direct call returns false and does not throw again.
    EXPECT_FALSE(walk->MoveNext());
}

// Walk(5) is still suspended at its first yield when Dispose is called, so the false afterwards
// comes from disposal and not from running out of items.
TEST_F(CoroutineTest, DisposeEndsAnUnfinishedEnumeration)
{
    Dog* dog = New<Dog>(StringNew("Rex"), 4);
    System::Collections::IEnumerator* walk = dog->Walk(5);
    ASSERT_TRUE(walk->MoveNext());
    As<System::IDisposable>(reinterpret_cast<System::Object*>(walk))->Dispose();
    EXPECT_FALSE(walk->MoveNext());
    // Reset raises a managed exception, here on an enumerator that is already disposed.
    EXPECT_THROW(walk->Reset(), Ri2VarExceptionWrapper);
}
