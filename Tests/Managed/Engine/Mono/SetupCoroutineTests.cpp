// RovedEngine.SetupCoroutine: the engine's step of a managed iterator and its call
// of a behaviour method by name through reflection.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/Mono/SetupCoroutine.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using RovedEngine::SetupCoroutine;

namespace
{
// A behaviour-like target whose methods say how they were called.
struct InvokeTarget : System::Object
{
    System::String* Greet() { return ri2var::StringNew("no argument"); }
    System::String* Echo(System::String* text) { return System::String::Concat(ri2var::StringNew("echo "), text); }
    System::String* Hidden() { return ri2var::StringNew("private"); }
    // Takes and returns a plain float, so the reflected call has to convert its boxed argument and
    // box the result.
    float Half(float value) { return value / 2.0f; }
    // Static on purpose: InvokeMember looks for instance methods, so this one is reported as
    // missing although it is registered.
    static System::String* Shared() { return ri2var::StringNew("static"); }

    static void Describe(ri2var::ClassBuilder<InvokeTarget>& c)
    {
        using Self = InvokeTarget;
        // These two names make up the type name in the expected exception messages, so both places
        // must change together. Hidden is an ordinary public member in C++; only the flag given
        // here makes it private to reflection.
        c.Name("SetupCoroutineTests", "InvokeTarget")
            .RI2VAR_METHOD(Greet)
            .RI2VAR_METHOD(Echo)
            .RI2VAR_METHOD(Hidden, ri2var::kMethodPrivate)
            .RI2VAR_METHOD(Half)
            .RI2VAR_METHOD(Shared);
    }
};

void DescribeSetupCoroutineTestAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<InvokeTarget>();
}
// Lives at namespace scope, so the definition still exists for as long as the runtime may refer to
// it after registration.
const ri2var::AssemblyDefinition kSetupCoroutineTestAssembly{"SetupCoroutineTests.dll",
                                                             &DescribeSetupCoroutineTestAssembly};

// Stops twice and then ends: the first two steps report an advance, and the third runs off the
// end.
ri2var::Coroutine TwoSteps()
{
    co_yield nullptr;
    co_yield nullptr;
}

class SetupCoroutineTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        // A function-local static is initialised once per process, so the assembly is not
        // registered again if the suite is set up repeatedly. The comma expression turns the call
        // into a value that can initialise it.
        static const bool registered = (ri2var::RegisterAssembly(kSetupCoroutineTestAssembly), true);
        (void)registered;
    }

    // The result's text, or "<ExceptionClass>: message".
    static std::string Invoke(const char* name, System::Object* argument)
    {
        try
        {
            System::Object* result =
                SetupCoroutine::InvokeMember(ri2var::New<InvokeTarget>(), ri2var::StringNew(name), argument);
            // The virtual call picks the result's own ToString, so the returned text can be
            // compared whatever its class.
            return ri2var::StringToUTF8(ri2var::CallVirtual<&System::Object::ToString>(result));
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            const auto* exception = reinterpret_cast<const System::Object*>(wrapper.GetException());
            // Uses the bare class name without its namespace, so the expected texts start with
            // MissingMethodException and not System.MissingMethodException.
            return ri2var::ObjectGetClass(exception)->name + ": " + ri2var::ExceptionGetMessage(wrapper.GetException());
        }
    }
};
} // namespace

TEST_F(SetupCoroutineTest, InvokeMoveNextWritesOneWhileTheIteratorAdvancesAndZeroOnceItIsExhausted)
{
    System::Collections::IEnumerator* iterator = TwoSteps().Get();
    // Starts at a value that is neither 0 nor 1, so a call that wrote nothing would be noticed.
    uint8_t result = 0xAA;
    SetupCoroutine::InvokeMoveNext(iterator, &result);
    EXPECT_EQ(result, 1);
    SetupCoroutine::InvokeMoveNext(iterator, &result);
    EXPECT_EQ(result, 1);
    SetupCoroutine::InvokeMoveNext(iterator, &result);
    EXPECT_EQ(result, 0);
    // Stepping an iterator that has already ended is allowed and keeps reporting 0.
    SetupCoroutine::InvokeMoveNext(iterator, &result);
    EXPECT_EQ(result, 0);
}

TEST_F(SetupCoroutineTest, InvokeMoveNextRefusesAZeroAddressBeforeStepping)
{
    System::Collections::IEnumerator* iterator = TwoSteps().Get();
    try
    {
        SetupCoroutine::InvokeMoveNext(iterator, nullptr);
        // Reached only if no exception was raised; without it the test would pass when the null
        // address is accepted.
        FAIL() << "a zero address was accepted";
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        // Checks by instance, so a class derived from ArgumentException passes as well.
        EXPECT_TRUE(ri2var::IsInstance<System::ArgumentException>(
            reinterpret_cast<System::Object*>(wrapper.GetException())));
    }
    uint8_t result = 0;
    SetupCoroutine::InvokeMoveNext(iterator, &result);
    EXPECT_EQ(result, 1); // the refused call did not take the first step
}

TEST_F(SetupCoroutineTest, InvokeMemberCallsInstanceMethodsByNameWithOrWithoutItsArgument)
{
    struct Case
    {
        const char* name;
        System::Object* argument;
        const char* expected;
    };
    // A null argument means a call without arguments. Greet with an extra argument therefore finds
    // no matching method, while Echo with an InvokeTarget is found but fails on converting the
    // argument, which gives a different exception.
    const Case cases[] = {
        {"Greet", nullptr, "no argument"},
        {"Echo", ri2var::StringNew("me"), "echo me"},
        {"Hidden", nullptr, "private"},
        {"Shared", nullptr, "MissingMethodException: Method 'SetupCoroutineTests.InvokeTarget.Shared' not found."},
        {"Greet", ri2var::StringNew("extra"),
         "MissingMethodException: Method 'SetupCoroutineTests.InvokeTarget.Greet' not found."},
        {"Echo", ri2var::New<InvokeTarget>(),
         "ArgumentException: Object of type 'SetupCoroutineTests.InvokeTarget' cannot be converted to type "
         "'System.String'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Invoke(c.name, c.argument), c.expected) << c.name;
    // Skips the Invoke helper to look at the boxed result itself: Unbox confirms a float, and 5 /
    // 2 must give 2.5, where integer division would give 2.
    EXPECT_EQ(ri2var::Unbox<float>(SetupCoroutine::InvokeMember(ri2var::New<InvokeTarget>(), ri2var::StringNew("Half"),
                                                                 ri2var::Box(int32_t(5)))),
              2.5f); // an integer widens to the float parameter
}
