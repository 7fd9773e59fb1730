// Script calls by reference with one argument, engine messages, the supported-message
// mask, and delayed calls by method name.

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;
using Calls = std::vector<std::string>;

namespace
{
// Gives each test one object with a LifecycleScript, a clock that is already advancing and an
// empty call record, so what a test finds recorded comes from its own steps.
class ScriptCallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Object = &MakeObject("Receiver");
        m_Behaviour = &AddScript<LifecycleScript>(*m_Object);
        // Past the first frames of the clock (no advance, then a nominal one).
        RunFrame();
        RunFrame();
        ClearCalls();
    }

    ScriptingMethodPtr Method(const char* name) const
    {
        // The same -1 finds Ping, TakeInt and TakeTwo, which take zero, one and two parameters, so
        // it doesn't narrow the lookup by parameter count.
        return ScriptingClassFindMethod(m_Behaviour->GetScriptClass(), name, -1, kScriptingMethodAny);
    }
    // Calls without the per-frame records.
    Calls Received() const
    {
        Calls received;
        for (const std::string& call : CallsOf(*m_Behaviour))
        {
            if (call != "Update" && call != "LateUpdate" && call != "FixedUpdate")
                received.push_back(call);
        }
        return received;
    }

    GameObject* m_Object = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
};
} // namespace

TEST_F(ScriptCallTest, AOneParameterCallConvertsNumbersAndHandsTheRestToManagedCode)
{
    struct Case
    {
        const char* method;
        ScriptingObjectPtr value;
        const char* received;
    };
    // Conversion to int drops the fraction: 2.9 gives 2 and -2.9f gives -2, where rounding down
    // would give -3. The expected text is the record the method leaves, with floating-point values
    // in six decimals.
    const Case cases[] = {
        {"TakeFloat", BoxFloat(1.5f), "TakeFloat 1.500000"},
        {"TakeFloat", BoxInt(3), "TakeFloat 3.000000"},
        {"TakeFloat", BoxDouble(2.25), "TakeFloat 2.250000"},
        {"TakeDouble", BoxInt(-4), "TakeDouble -4.000000"},
        {"TakeInt", BoxDouble(2.9), "TakeInt 2"},
        {"TakeInt", BoxFloat(-2.9f), "TakeInt -2"},
        {"TakeString", ToScripting(ScriptingStringNew("text")), "TakeString text"},
        // A zero-parameter method ignores the value.
        {"Ping", BoxInt(1), "Ping"},
        // Not a conversion the engine makes: the managed binder widens it.
        {"TakeLong", BoxInt(7), "TakeLong 7"},
    };
    for (const Case& c : cases)
    {
        ClearCalls();
        ScriptingExceptionPtr exception = nullptr;
        m_Behaviour->InvokeMethodChecked(Method(c.method), c.value, &exception);
        EXPECT_EQ(exception, nullptr) << c.method;
        // Comparing the whole list also shows that the method ran exactly once.
        EXPECT_EQ(Received(), (Calls{c.received}));
    }
}

TEST_F(ScriptCallTest, InvokeMemberReachesPrivateInstanceMethodsButNotStaticOnes)
{
    struct Case
    {
        const char* method;
        ScriptingObjectPtr value;
        Calls received;
        const char* raised; // the exception class, or null
    };
    const Case cases[] = {
        {"OnEnable", nullptr, {"OnEnable"}, nullptr}, // private, no argument
        {"TakeLong", BoxInt(7), {"TakeLong 7"}, nullptr},
        {"StaticPing", nullptr, {}, "MissingMethodException"},
        {"Missing", nullptr, {}, "MissingMethodException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        ClearCalls();
        ScriptingInvocation call(GetCoreScriptingClasses().setupCoroutineInvokeMember);
        // Two of the cases are meant to raise. Their exception is read from the out parameter, so
        // it is kept out of the log.
        call.logException = false;
        // The managed helper takes the target, the method name and the value, in that order. The
        // value is added even when it is null, as for OnEnable, which has no parameter and is
        // still called.
        call.arguments.AddObject(m_Behaviour->GetInstance());
        call.arguments.AddString(c.method);
        call.arguments.AddObject(c.value);
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception, false);
        // No frame runs inside the loop, so there are no per-frame records to filter out as
        // Received() does.
        EXPECT_EQ(AllCalls(), c.received);
        if (c.raised == nullptr)
            EXPECT_EQ(exception, nullptr);
        else
        {
            // An ASSERT, because the next line reads the class of the exception.
            ASSERT_NE(exception, nullptr);
            EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), c.raised);
        }
    }
}

TEST_F(ScriptCallTest, MismatchedArgumentCountsAreReportedAndNothingIsCalled)
{
    LogCapture capture;
    ScriptingExceptionPtr exception = nullptr;
    // A null value counts as no parameter and any other value as one, so TakeInt lacks one here
    // and TakeTwo lacks one below.
    EXPECT_EQ(m_Behaviour->InvokeMethodChecked(Method("TakeInt"), nullptr, &exception), nullptr);
    EXPECT_TRUE(capture.Contains("Failed to call function TakeInt of class LifecycleScript\nCalling function TakeInt "
                                 "with no parameters but the function requires 1."));
    m_Behaviour->InvokeMethodChecked(Method("TakeTwo"), BoxInt(1), &exception);
    EXPECT_TRUE(capture.Contains("Calling function TakeTwo with 1 parameter but the function requires 2."));
    EXPECT_TRUE(Received().empty());

    // A value the binder cannot convert raises inside managed code; it is logged by the caller.
    capture.Clear();
    // This call has no exception parameter, so the raised text is looked for in the log and the
    // caller just gets null.
    EXPECT_EQ(m_Behaviour->InvokeMethodOrCoroutineChecked(Method("TakeInt"), ToScripting(ScriptingStringNew("x"))),
              nullptr);
    EXPECT_TRUE(capture.Contains("Object of type 'System.String' cannot be converted to type 'System.Int32'."));
}

TEST_F(ScriptCallTest, CallingAMethodThatReturnsAnEnumeratorStartsACoroutine)
{
    // The enumerator that Waiting returns is turned into a coroutine, and one frame is enough for
    // it to run to its end.
    Coroutine* coroutine = m_Behaviour->InvokeMethodOrCoroutineChecked(Method("Waiting"), nullptr);
    ASSERT_NE(coroutine, nullptr);
    RunFrame();
    EXPECT_EQ(Received(), (Calls{"Waiting begin", "Waiting end"}));
}

TEST_F(ScriptCallTest, EngineMessagesCarryTheirDataAndRespectTheDisabledRule)
{
    MessageData pause = MessageData::Bool(true);
    m_Object->SendMessage(kOnApplicationPause, pause);
    MessageData visible = MessageData::Int(5); // data a parameterless method ignores
    m_Object->SendMessage(kOnBecameVisible, visible);
    MessageData none;
    m_Object->SendMessage(kOnWillRenderObject, none);
    EXPECT_EQ(Received(), (Calls{"Pause true", "OnBecameVisible", "OnWillRenderObject"}));

    ClearCalls();
    // Disabling records OnDisable by itself, which is why that comes first in the expected calls.
    m_Behaviour->SetEnabled(false);
    m_Object->SendMessage(kOnWillRenderObject, none); // not sent to disabled behaviours
    // This message still reaches the disabled behaviour, so whether one is held back depends on
    // the message and not just on the enabled state.
    m_Object->SendMessage(kOnBecameVisible, none);
    EXPECT_EQ(Received(), (Calls{"OnDisable", "OnBecameVisible"}));
}

TEST_F(ScriptCallTest, AMessageObjectOfTheWrongClassIsRefusedWithItsText)
{
    LogCapture capture;
    MessageData hit;
    hit.type = MessageData::kScriptingObject;
    // A string fits the scripting-object type tag. It is refused because its class doesn't match
    // the parameter's, and the log text names both classes.
    hit.scriptingObject = ToScripting(ScriptingStringNew("not an engine object"));
    m_Object->SendMessage(kOnControllerColliderHit, hit);
    EXPECT_TRUE(capture.Contains(
        "OnControllerColliderHit couldn't be called because the expected parameter Object doesn't match String."));
    EXPECT_TRUE(Received().empty());

    // The behaviour's own instance is an engine object, so the same message now gets through.
    hit.scriptingObject = m_Behaviour->GetInstance();
    m_Object->SendMessage(kOnControllerColliderHit, hit);
    EXPECT_EQ(Received(), (Calls{"Hit object"}));
}

TEST_F(ScriptCallTest, TheSupportedMessageMaskFollowsTheScriptsMethods)
{
    // The script also receives OnBecameVisible and the pause message in the tests above, yet one
    // bit is the whole mask: it covers just part of the messages a script can handle.
    EXPECT_EQ(m_Behaviour->GetSupportedMessageMask(), 1u << 4); // OnWillRenderObject
    GameObject& other = MakeObject("Other");
    MonoBehaviour& plain = AddScript<CoroutineScript>(other);
    EXPECT_EQ(plain.GetSupportedMessageMask(), 0u);
    // Masked with the bit under test, so bits that other components of the object might add don't
    // matter.
    EXPECT_EQ(m_Object->GetSupportedMessages() & (1u << 4), 1u << 4);
}

TEST_F(ScriptCallTest, InvokeAndInvokeRepeatingCallByNameUntilCancelled)
{
    // The arguments are the name, the delay and the repeat rate. A rate of 0 means a single call,
    // after which IsInvoking answers false.
    m_Behaviour->InvokeDelayed("Ping", 0.5f, 0.0f);
    // Its parameters keep it from being called by name, but it stays queued.
    m_Behaviour->InvokeDelayed("TakeTwo", 0.0f, 0.25f);
    EXPECT_TRUE(m_Behaviour->IsInvoking("Ping"));
    // The first frame brings 0.3 seconds, short of the 0.5 delay. The second brings 0.6, and the
    // call is made.
    RunFrame(0.3);
    EXPECT_TRUE(Received().empty());
    RunFrame(0.3);
    EXPECT_EQ(Received(), (Calls{"Ping"}));
    EXPECT_FALSE(m_Behaviour->IsInvoking("Ping"));

    ClearCalls();
    // Due at 0, 0.25, 0.5 and 0.75 seconds, so three frames that cover 0.9 seconds give four
    // calls. The first frame, ending at 0.3, makes two of them.
    m_Behaviour->InvokeDelayed("Ping", 0.0f, 0.25f);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(0.3);
    EXPECT_EQ(Received(), (Calls{"Ping", "Ping", "Ping", "Ping"}));

    m_Behaviour->CancelInvoke("Ping");
    EXPECT_FALSE(m_Behaviour->IsInvoking("Ping"));
    // Cancelling by name leaves other names queued, so TakeTwo stays until CancelAllInvokes.
    EXPECT_TRUE(m_Behaviour->IsInvoking("TakeTwo"));
    m_Behaviour->CancelAllInvokes();
    EXPECT_FALSE(m_Behaviour->IsInvokingAny());
    ClearCalls();
    RunFrame(0.3);
    EXPECT_TRUE(Received().empty());
}

TEST_F(ScriptCallTest, ARepeatRateAtOrBelowTheMinimumIsRefusedWithAManagedException)
{
    // Compared at the end to show that the refused call added nothing to the queue.
    const size_t queued = m_Calls->GetQueuedCallCount();
    bool raised = false;
    try
    {
        m_Behaviour->InvokeDelayed("Ping", 0.0f, 0.000001f);
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        // The managed exception passes through native code as a C++ wrapper. Without a throw the
        // check in this handler wouldn't run at all, so the flag is tested after it.
        raised = true;
        EXPECT_EQ(ri2var::ExceptionGetMessage(wrapper.GetException()),
                  "Invoke repeat rate has to be larger than 0.00001F)");
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), queued);
}
