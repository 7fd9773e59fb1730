// Start-up and the internal-call registration contract.

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Core/Debug.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingValueLayouts.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"

#include <gtest/gtest.h>

namespace
{
// ---- Which engine functions implement a declared call (checked by the compiler) ----

template <auto Declaration, typename Function>
constexpr bool kImplements = ImplementsInternalCall<decltype(Declaration), Function>;
namespace ObjectCalls = RovedEngine::ObjectCalls;
using Vector3Ref = const Vector3f*;
using QuaternionRef = const Quaternionf*;

// A managed class pointer is an object, a string only when it is System.String.
static_assert(kImplements<ObjectCalls::get_name, ScriptingStringPtr (*)(ScriptingObjectPtr)>);
static_assert(kImplements<ObjectCalls::get_name, ScriptingObjectPtr (*)(ScriptingObjectPtr)>);
static_assert(!kImplements<ObjectCalls::get_name, ScriptingArrayPtr (*)(ScriptingObjectPtr)>);
static_assert(!kImplements<RovedEngine::DebugLogHandlerCalls::Internal_LogException,
                           void (*)(ScriptingStringPtr, ScriptingObjectPtr)>);
// Arrays of any element type are arrays.
static_assert(kImplements<ObjectCalls::FindObjectsOfType, ScriptingArrayPtr (*)(ScriptingObjectPtr)>);
// The parameter count and the plain types must match exactly; enumerations are their integers.
static_assert(!kImplements<ObjectCalls::get_name, ScriptingStringPtr (*)()>);
static_assert(kImplements<ObjectCalls::set_hideFlags, void (*)(ScriptingObjectPtr, int32_t)>);
static_assert(!kImplements<ObjectCalls::set_hideFlags, void (*)(ScriptingObjectPtr, int64_t)>);
static_assert(!kImplements<ObjectCalls::Destroy, void (*)(ScriptingObjectPtr, double)>);
// Value types by reference match engine types declared to share their layout, in order.
static_assert(kImplements<ObjectCalls::Internal_InstantiateSingle,
                          ScriptingObjectPtr (*)(ScriptingObjectPtr, Vector3Ref, QuaternionRef)>);
static_assert(!kImplements<ObjectCalls::Internal_InstantiateSingle,
                           ScriptingObjectPtr (*)(ScriptingObjectPtr, QuaternionRef, Vector3Ref)>);
static_assert(!kImplements<ObjectCalls::Internal_InstantiateSingle,
                           ScriptingObjectPtr (*)(ScriptingObjectPtr, const float*, QuaternionRef)>);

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

// A call declared as the engine API declares its calls.
constexpr ri2var::InternalCall<"ScriptingTests.Transform::SetParent(ScriptingTests.Transform,System.Boolean)",
                               void(System::Object*, System::Object*, bool)>
    kSetParent;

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
    EXPECT_NE(ri2var::LookupInternalCall("RovedEngine.Object::ToString()"), nullptr);
    // The main thread is attached; the runtime is brought up once.
    EXPECT_NE(ScriptingThreadGetCurrent(), nullptr);
    static const char* const kArguments[] = {"again"};
    EXPECT_TRUE(StartScriptingRuntime("Other", "Other", 1, kArguments));
    EXPECT_EQ(ri2var::GetConfigDirectory(), "Managed");
}

TEST_F(ScriptingRuntimeTest, ADeclaredCallIsRegisteredUnderItsNameWithoutArguments)
{
    RegisterInternalCall(kSetParent, &SetParent);
    EXPECT_EQ(ri2var::LookupInternalCall("ScriptingTests.Transform::SetParent"),
              reinterpret_cast<const void*>(&SetParent));
    gSetParentCalls = 0;
    kSetParent(nullptr, nullptr, true);
    EXPECT_EQ(gSetParentCalls, 1);

    // Registering the name again replaces the function the name map answers.
    RegisterInternalCall(kSetParent, &SetParentReplacement);
    EXPECT_EQ(ri2var::LookupInternalCall(kSetParent.Text()), reinterpret_cast<const void*>(&SetParentReplacement));
}

TEST_F(ScriptingRuntimeTest, UnregisteredSignatureRaisesMissingMethodExceptionCarryingIt)
{
    auto call = []
    {
        constexpr ri2var::InternalCall<"ScriptingTests.Transform::NotThere(ScriptingTests.Transform,System.Boolean)",
                                       void(System::Object*, System::Object*, bool)>
            notThere;
        notThere(nullptr, nullptr, false);
    };
    EXPECT_EQ(MissingMethodMessage(call),
              "ScriptingTests.Transform::NotThere(ScriptingTests.Transform,System.Boolean)");
    // A signature without '(' that is not registered exactly behaves the same.
    auto bare = []
    {
        constexpr ri2var::InternalCall<"ScriptingTests.Transform::AlsoNotThere", void()> alsoNotThere;
        alsoNotThere();
    };
    EXPECT_EQ(MissingMethodMessage(bare), "ScriptingTests.Transform::AlsoNotThere");
}
