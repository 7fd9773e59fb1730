/*
 * Exercises managed delegates on a small class described to the runtime here, made both from
 * member pointers and from method metadata. The value handlers append what they were called with
 * to one shared string, so its text shows which of them ran, in what order and with which
 * argument. The fixture starts the runtime for the suite and clears that string before each test,
 * which lets a test compare the whole text.
 */
#include "External/ManagedRuntime/Delegates.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

#include <string>

using namespace ri2var;
using namespace RuntimeTests;

namespace
{
std::string gCalls;

struct Listener : System::Object
{
    int32_t m_Id;
    void OnValue(int32_t value) { gCalls += std::to_string(m_Id) + ":" + std::to_string(value) + " "; }
    static void OnValueStatic(int32_t value) { gCalls += "s:" + std::to_string(value) + " "; }
    static int32_t Square(int32_t value) { return value * value; }
    // These registrations are what ListenerMethod looks up by name; MakeDelegate takes the member
    // pointers directly.
    static void Describe(ClassBuilder<Listener>& c)
    {
        using Self = Listener;
        c.Name("RuntimeTests", "Listener")
            .RI2VAR_FIELD(m_Id)
            .RI2VAR_METHOD(OnValue)
            .RI2VAR_METHOD(OnValueStatic)
            .RI2VAR_METHOD(Square);
    }
};

Listener* NewListener(int32_t id)
{
    Listener* listener = New<Listener>();
    listener->m_Id = id;
    return listener;
}

const Method* ListenerMethod(const char* name)
{
    return OwnMethod(ClassOf<Listener>(), name);
}

class DelegateTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRuntime(); }
    void SetUp() override { gCalls.clear(); }
};

using IntAction = System::Action<int32_t>;
} // namespace

TEST_F(DelegateTest, CombinedDelegatesRunInTheOrderAdded)
{
    Listener* one = NewListener(1);
    Listener* two = NewListener(2);
    // Combine accepts a null chain, so the first delegate needs no special case.
    System::Delegate* chain = nullptr;
    chain = System::Delegate::Combine(chain, MakeDelegate<IntAction, &Listener::OnValue>(one));
    chain = System::Delegate::Combine(chain, MakeDelegate<IntAction, &Listener::OnValueStatic>());
    chain = System::Delegate::Combine(chain, MakeDelegate<IntAction, &Listener::OnValue>(two));
    reinterpret_cast<IntAction*>(chain)->Invoke(7);
    EXPECT_EQ(gCalls, "1:7 s:7 2:7 ");
    // The target of a combined delegate is that of the last one added.
    EXPECT_EQ(chain->get_Target(), two);
}

TEST_F(DelegateTest, RemoveTakesTheLastOccurrenceAndAnEmptyResultIsNull)
{
    Listener* one = NewListener(1);
    Listener* two = NewListener(2);
    System::Delegate* a = MakeDelegate<IntAction, &Listener::OnValue>(one);
    System::Delegate* b = MakeDelegate<IntAction, &Listener::OnValue>(two);
    // The list is a, b, a. Dropping the last a leaves calls "1:1 2:1 "; dropping the first would
    // give "2:1 1:1 ".
    System::Delegate* chain = System::Delegate::Combine(System::Delegate::Combine(a, b), a);
    // An equal delegate (same target and method) removes the last occurrence.
    chain = System::Delegate::Remove(chain, MakeDelegate<IntAction, &Listener::OnValue>(one));
    reinterpret_cast<IntAction*>(chain)->Invoke(1);
    EXPECT_EQ(gCalls, "1:1 2:1 ");
    chain = System::Delegate::Remove(chain, a);
    // A single remaining entry comes back as b itself, not as a list of one.
    EXPECT_EQ(chain, b);
    EXPECT_EQ(System::Delegate::Remove(chain, b), nullptr);
    EXPECT_TRUE(System::Delegate::op_Equality(MakeDelegate<IntAction, &Listener::OnValue>(one), a));
    EXPECT_FALSE(System::Delegate::op_Equality(a, b));
}

TEST_F(DelegateTest, DelegatesFromMethodMetadataAreCheckedAgainstInvoke)
{
    Listener* one = NewListener(5);
    auto* action = CreateDelegate<IntAction>(one, ListenerMethod("OnValue"));
    action->Invoke(3);
    EXPECT_EQ(gCalls, "5:3 ");
    // Square is static, so null is the right target; the same null is refused below for the
    // instance method OnValue.
    auto* square = CreateDelegate<System::Func<int32_t, int32_t>>(nullptr, ListenerMethod("Square"));
    EXPECT_EQ(square->Invoke(9), 81);

    // True for ArgumentException or a class derived from it; false both when another managed
    // exception comes and when none is raised.
    auto raisesArgumentException = [](auto create)
    {
        try
        {
            create();
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            return IsInstance<System::ArgumentException>(reinterpret_cast<System::Object*>(wrapper.GetException()));
        }
        return false;
    };
    // Result type differs; instance method without target.
    EXPECT_TRUE(raisesArgumentException([] { CreateDelegate<IntAction>(nullptr, ListenerMethod("Square")); }));
    EXPECT_TRUE(raisesArgumentException([] { CreateDelegate<IntAction>(nullptr, ListenerMethod("OnValue")); }));
}

TEST_F(DelegateTest, InvokeIsAnInvocableMethodOfTheDelegateClass)
{
    auto* action = MakeDelegate<IntAction, &Listener::OnValueStatic>();
    const Method* invoke = OwnMethod(ClassOf<IntAction>(), "Invoke");
    int32_t value = 4;
    void* arguments[] = {&value};
    RuntimeInvoke(invoke, action, arguments, nullptr);
    EXPECT_EQ(gCalls, "s:4 ");
    // The metadata name carries the number of type parameters after a backquote.
    EXPECT_EQ(ClassOf<IntAction>()->name, "Action`1");
    EXPECT_TRUE(ClassInheritsFrom(ClassOf<IntAction>(), ClassOf<System::MulticastDelegate>()));
}
