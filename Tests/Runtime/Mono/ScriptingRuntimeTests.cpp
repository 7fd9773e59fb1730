// Start-up and the internal-call registration contract.

#include "External/ManagedRuntime/InternalCall.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"

#include <gtest/gtest.h>

namespace
{
int gSetParentCalls;
int gReplacementCalls;

void SetParent(ScriptingObjectPtr, ScriptingObjectPtr, bool)
{
    ++gSetParentCalls;
}
void SetParentReplacement(ScriptingObjectPtr, ScriptingObjectPtr, bool)
{
    ++gReplacementCalls;
}

// The managed wrapper as the engine API declares it.
void ManagedSetParent(System::Object* transform, System::Object* parent, bool worldPositionStays)
{
    ICALL("RovedEngine.Transform::SetParent(RovedEngine.Transform,System.Boolean)",
          void(System::Object*, System::Object*, bool))
    (transform, parent, worldPositionStays);
}

std::string MissingMethodMessage(void (*call)())
{
    try
    {
        call();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        EXPECT_TRUE(ri2var::IsInstance<System::MissingMethodException>(
            reinterpret_cast<System::Object*>(wrapper.GetException())));
        return ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    return "no exception";
}

class ScriptingRuntimeTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MonoTests::EnsureRuntime(); }
};
} // namespace

TEST_F(ScriptingRuntimeTest, StartsTheRootDomainWithTheBuildsAssembliesAndInternalCalls)
{
    EXPECT_TRUE(IsScriptingRuntimeRunning());
    EXPECT_EQ(ScriptingDomainGet()->name, kScriptingRootDomainName);
    EXPECT_EQ(ri2var::GetConfigDirectory(), "Managed");
    EXPECT_NE(ScriptingGetImageByFileName("RovedEngine.dll"), nullptr);
    EXPECT_NE(ScriptingClassFromName(ScriptingGetImageByFileName("RovedEngine.dll"), "RovedEngine", "Object"), nullptr);
    EXPECT_NE(ri2var::LookupInternalCall("RovedEngine.Object::ToString(RovedEngine.Object)"), nullptr);
    // The main thread is attached; the runtime is brought up once.
    EXPECT_NE(ScriptingThreadGetCurrent(), nullptr);
    static const char* const kArguments[] = {"again"};
    EXPECT_TRUE(StartScriptingRuntime("Other", "Other", 1, kArguments));
    EXPECT_EQ(ri2var::GetConfigDirectory(), "Managed");
}

TEST_F(ScriptingRuntimeTest, WrapperSignatureResolvesToTheNameRegisteredWithoutArguments)
{
    ScriptingAddInternalCall("RovedEngine.Transform::SetParent", reinterpret_cast<const void*>(&SetParent));
    gSetParentCalls = 0;
    ManagedSetParent(nullptr, nullptr, true);
    EXPECT_EQ(gSetParentCalls, 1);
    EXPECT_EQ(ri2var::LookupInternalCall("RovedEngine.Transform::SetParent(RovedEngine.Transform,System.Boolean)"),
              reinterpret_cast<const void*>(&SetParent));

    // Registering the name again replaces the function the name map answers.
    ScriptingAddInternalCall("RovedEngine.Transform::SetParent", reinterpret_cast<const void*>(&SetParentReplacement));
    EXPECT_EQ(ri2var::LookupInternalCall("RovedEngine.Transform::SetParent(RovedEngine.Transform,System.Boolean)"),
              reinterpret_cast<const void*>(&SetParentReplacement));
}

TEST_F(ScriptingRuntimeTest, UnregisteredSignatureRaisesMissingMethodExceptionCarryingIt)
{
    auto call = []
    {
        ICALL("RovedEngine.Transform::NotThere(RovedEngine.Transform,System.Boolean)",
              void(System::Object*, System::Object*, bool))
        (nullptr, nullptr, false);
    };
    EXPECT_EQ(MissingMethodMessage(call), "RovedEngine.Transform::NotThere(RovedEngine.Transform,System.Boolean)");
    // A signature without '(' that is not registered exactly behaves the same.
    auto bare = [] { ICALL("RovedEngine.Transform::AlsoNotThere", void())(); };
    EXPECT_EQ(MissingMethodMessage(bare), "RovedEngine.Transform::AlsoNotThere");
}
