// The internal-call name map, the cached cells of declared calls and the list of
// calls in use.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "External/ManagedRuntime/PluginImport.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ri2var;

namespace
{
// First and Second add different amounts so that a result tells which function was reached: for 1,
// First gives 2 and Second gives 3.
int32_t First(int32_t value)
{
    return value + 1;
}
int32_t Second(int32_t value)
{
    return value + 2;
}

// The signature is a template argument, so each declaration is a type of its own with its own
// static cell. Tests reach that cell by spelling out the same type again; the signature text and
// function type must match exactly, or they would touch a different cell.
constexpr InternalCall<"Tests.Icall::Cached(System.Int32)", int32_t(int32_t)> kCached;
constexpr InternalCall<"Tests.Icall::NeverRegistered(System.Int32)", int32_t(int32_t)> kNeverRegistered;
constexpr InternalCall<"Tests.Icall::NeverCalled()", void()> kNeverCalled;

class InternalCallTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
};

// Turns a failed resolution into its exception message, checking the exception's class on the way.
// A signature that resolves gives "resolved", so an unexpected success shows up as a string
// mismatch in the caller.
std::string MissingMessage(const char* signature)
{
    try
    {
        ResolveInternalCall(signature);
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        EXPECT_TRUE(
            IsInstance<System::MissingMethodException>(reinterpret_cast<System::Object*>(wrapper.GetException())));
        return ExceptionGetMessage(wrapper.GetException());
    }
    return "resolved";
}
} // namespace

TEST_F(InternalCallTest, FullSignatureMissesThenTheNameBeforeTheParenthesisResolves)
{
    AddInternalCall("Tests.Icall::Resolve", reinterpret_cast<const void*>(&First));
    EXPECT_EQ(LookupInternalCall("Tests.Icall::Resolve(System.Int32)"), reinterpret_cast<const void*>(&First));
    EXPECT_EQ(LookupInternalCall("Tests.Icall::Resolve"), reinterpret_cast<const void*>(&First));
    // One letter short of the registered name: the part before the parenthesis must match as a
    // whole, not as a prefix.
    EXPECT_EQ(LookupInternalCall("Tests.Icall::Resolv(System.Int32)"), nullptr);
    // The message carries the signature as it was asked for, parameter list included, not the
    // shortened name tried second.
    EXPECT_EQ(MissingMessage("Tests.Icall::Unknown(System.Int32)"), "Tests.Icall::Unknown(System.Int32)");
    EXPECT_EQ(MissingMessage("Tests.Icall::Unknown"), "Tests.Icall::Unknown");
}

TEST_F(InternalCallTest, RegisteringANameAgainReplacesItsFunction)
{
    AddInternalCall("Tests.Icall::Replaced", reinterpret_cast<const void*>(&First));
    AddInternalCall("Tests.Icall::Replaced", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(LookupInternalCall("Tests.Icall::Replaced()"), reinterpret_cast<const void*>(&Second));
}

TEST_F(InternalCallTest, ADeclaredCallResolvesOnceThenCallsItsCell)
{
    // The table and the cell outlive the test: start unresolved when it runs again.
    InternalCall<"Tests.Icall::Cached(System.Int32)", int32_t(int32_t)>::cell = nullptr;
    AddInternalCall("Tests.Icall::Cached", reinterpret_cast<const void*>(&First));
    // The first call fills the cell with First, giving 1 + 1 = 2. Looking the name up again after
    // the second registration would give 3 below.
    EXPECT_EQ(kCached(1), 2);
    // The cell keeps the first resolution for the rest of the run.
    AddInternalCall("Tests.Icall::Cached", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(kCached(1), 2);
}

TEST_F(InternalCallTest, EveryDeclaredCallThatCodeMakesIsListedInUseOnce)
{
    // The list covers calls that the code contains, not calls that have run: NeverRegistered is
    // expected in it although the test that calls it comes further down.
    const std::vector<const char*> calls = InternalCallsInUse();
    auto count = [&](const char* signature)
    {
        // The list holds C string pointers, so each is wrapped in std::string to compare the text
        // and not the address.
        return std::count_if(calls.begin(), calls.end(),
                             [&](const char* listed) { return std::string(listed) == signature; });
    };
    EXPECT_EQ(count("Tests.Icall::Cached(System.Int32)"), 1);
    EXPECT_EQ(count("Tests.Icall::NeverRegistered(System.Int32)"), 1);
    // A declaration nothing calls is not in use.
    (void)kNeverCalled;
    EXPECT_EQ(count("Tests.Icall::NeverCalled()"), 0);
}

TEST_F(InternalCallTest, MissingImplementationRaisesOnEveryCallAndStaysUnresolved)
{
    // The table and the cell outlive the test: start unregistered and unresolved when
    // it runs again (a null function is no implementation).
    AddInternalCall("Tests.Icall::NeverRegistered", nullptr);
    InternalCall<"Tests.Icall::NeverRegistered(System.Int32)", int32_t(int32_t)>::cell = nullptr;
    // The second attempt shows that a failure leaves the cell empty: the call must look the name
    // up again and raise again. For the same reason the later registration takes effect without
    // clearing the cell, and the call gives 1 + 2 = 3.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            kNeverRegistered(1);
            FAIL() << "resolved";
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            EXPECT_EQ(ExceptionGetMessage(wrapper.GetException()), "Tests.Icall::NeverRegistered(System.Int32)");
        }
    }
    AddInternalCall("Tests.Icall::NeverRegistered", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(kNeverRegistered(1), 3);
}

// ---- Plug-in imports ----

namespace
{
int32_t gPluginCalls = 0;
// Both arguments show in the result, so a wrongly passed one is noticed: 20 and "ab" give 20 * 2 +
// 2 = 42. The counter shows that the calls really arrived here.
int32_t PluginTwice(int32_t value, const char* text)
{
    ++gPluginCalls;
    return value * 2 + int32_t(std::string(text).size());
}
inline constexpr ri2var::PluginImport<"TestPluginTwice", int32_t(int32_t, const char*)> TestPluginTwice;
inline constexpr ri2var::PluginImport<"TestPluginMissing", void()> TestPluginMissing;
} // namespace

TEST(PluginImport, AnImportFindsItsEntryPointByNameAndAMissingOneRaisesEveryTime)
{
    RuntimeTests::EnsureRuntime();
    // Registration must come before the first call, since the import finds its function by this
    // name. TestPluginMissing gets no such registration.
    ri2var::RegisterPluginEntryPoint("TestPluginTwice", reinterpret_cast<const void*>(&PluginTwice));
    EXPECT_EQ(TestPluginTwice(20, "ab"), 42);
    EXPECT_EQ(TestPluginTwice(1, ""), 2);
    EXPECT_EQ(gPluginCalls, 2);
    for (int32_t attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            TestPluginMissing();
            // ADD_FAILURE does not leave the test, unlike FAIL, so the second attempt still runs
            // after a failure in the first.
            ADD_FAILURE() << "no entry point, yet called";
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            // Checks the exact class by its full name, so a derived or more general exception
            // would not pass.
            EXPECT_EQ(ri2var::ClassGetFullName(ri2var::ObjectGetClass(wrapper.GetException())),
                      "System.EntryPointNotFoundException");
            EXPECT_EQ(ri2var::StringToUTF8(wrapper.GetException()->get_Message()),
                      "Unable to find an entry point named 'TestPluginMissing' in DLL '__Internal'.");
        }
    }
}
