// The internal-call name map and the cached wrapper cells.

#include "External/ManagedRuntime/InternalCall.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"

#include <gtest/gtest.h>

using namespace ri2var;

namespace
{
int32_t First(int32_t value)
{
    return value + 1;
}
int32_t Second(int32_t value)
{
    return value + 2;
}

class InternalCallTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
};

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
    EXPECT_EQ(LookupInternalCall("Tests.Icall::Resolv(System.Int32)"), nullptr);
    EXPECT_EQ(MissingMessage("Tests.Icall::Unknown(System.Int32)"), "Tests.Icall::Unknown(System.Int32)");
    EXPECT_EQ(MissingMessage("Tests.Icall::Unknown"), "Tests.Icall::Unknown");
}

TEST_F(InternalCallTest, RegisteringANameAgainReplacesItsFunction)
{
    AddInternalCall("Tests.Icall::Replaced", reinterpret_cast<const void*>(&First));
    AddInternalCall("Tests.Icall::Replaced", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(LookupInternalCall("Tests.Icall::Replaced()"), reinterpret_cast<const void*>(&Second));
}

TEST_F(InternalCallTest, WrapperResolvesOnceThenCallsItsCell)
{
    // The table and the cell outlive the test: start unresolved when it runs again.
    InternalCall<"Tests.Icall::Cached(System.Int32)", int32_t(int32_t)>::cell = nullptr;
    AddInternalCall("Tests.Icall::Cached", reinterpret_cast<const void*>(&First));
    auto call = [](int32_t value) { return ICALL("Tests.Icall::Cached(System.Int32)", int32_t(int32_t))(value); };
    EXPECT_EQ(call(1), 2);
    // The cell keeps the first resolution for the rest of the run.
    AddInternalCall("Tests.Icall::Cached", reinterpret_cast<const void*>(&Second));
    EXPECT_EQ(call(1), 2);
}

TEST_F(InternalCallTest, MissingImplementationRaisesOnEveryCallAndStaysUnresolved)
{
    // The table and the cell outlive the test: start unregistered and unresolved when
    // it runs again (a null function is no implementation).
    AddInternalCall("Tests.Icall::NeverRegistered", nullptr);
    InternalCall<"Tests.Icall::NeverRegistered(System.Int32)", int32_t(int32_t)>::cell = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            ICALL("Tests.Icall::NeverRegistered(System.Int32)", int32_t(int32_t))(1);
            FAIL() << "resolved";
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            EXPECT_EQ(ExceptionGetMessage(wrapper.GetException()), "Tests.Icall::NeverRegistered(System.Int32)");
        }
    }
    AddInternalCall("Tests.Icall::NeverRegistered", reinterpret_cast<const void*>(&Second));
    const int32_t result = ICALL("Tests.Icall::NeverRegistered(System.Int32)", int32_t(int32_t))(1);
    EXPECT_EQ(result, 3);
}
