// Coroutines: the waits of each yielded value, nesting, waiting on another
// coroutine or an asynchronous operation, stopping, and their owner going away.

#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;
using Calls = std::vector<std::string>;

namespace
{
// An operation that is done when the test says so.
class FakeOperation : public AsyncOperation
{
public:
    // The answer comes from the flag alone, so the operation stays pending through any number of
    // frames until the test calls Complete.
    bool IsDone() override { return m_Done; }
    float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
    void Complete()
    {
        // The flag is set before InvokeCoroutine, so a coroutine resumed by that call already
        // finds the operation done.
        m_Done = true;
        InvokeCoroutine();
    }

private:
    bool m_Done = false;
};

class CoroutineTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Object = &MakeObject("Runner");
        // GetInstance gives the managed object behind this behaviour. The cast on the next line
        // holds because AddScript was asked for a CoroutineScript; m_Script and m_Behaviour are
        // two sides of one script.
        m_Behaviour = &AddScript<CoroutineScript>(*m_Object);
        m_Script = reinterpret_cast<CoroutineScript*>(m_Behaviour->GetInstance());
        // Past the first frames of the clock (no advance, then a nominal one).
        RunFrame();
        RunFrame();
        // Drops whatever the two warm-up frames recorded, so a test can compare the whole call
        // list from its first Start onwards.
        ClearCalls();
    }

    // The first step runs inside this call. A null result means that nothing is left to wait for:
    // the coroutine finished in that step, or it was refused. Tests that go on using the record
    // must therefore assert it first.
    Coroutine* Start(const char* method, ScriptingObjectPtr value = nullptr)
    {
        return m_Behaviour->StartCoroutineByName(method, value);
    }
    // The script's calls without its Update records.
    Calls Steps() const
    {
        // The order of the remaining calls is kept. Tests that care where Update falls within the
        // frame compare CallsOf directly instead.
        Calls steps;
        for (const std::string& call : CallsOf(*m_Behaviour))
        {
            if (call != "Update")
                steps.push_back(call);
        }
        return steps;
    }
    // The managed handle holds a reference of its own, as the engine hands it one.
    ScriptingObjectPtr ManagedOperation(FakeOperation& operation)
    {
        // Each call makes a fresh wrapper around the operation. With the reference from new, the
        // count is 2 before any coroutine waits.
        ScriptingObjectPtr managed = ScriptingObjectNew(GetCoreScriptingClasses().asyncOperation);
        ScriptingWrapperSetNativePtr(managed, &operation);
        operation.AddRef();
        return managed;
    }

    GameObject* m_Object = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    CoroutineScript* m_Script = nullptr;
};
} // namespace

TEST_F(CoroutineTest, YieldingNullResumesInTheNextFrameAfterUpdateUntilTheEnumeratorEnds)
{
    Coroutine* record = Start("Counter");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(m_Behaviour->GetActiveCoroutines().size(), 1u);
    RunFrame();
    // "Counter 0" was recorded by Start, before any frame ran. The single frame then adds Update
    // first and the resumed step after it.
    EXPECT_EQ(CallsOf(*m_Behaviour), (Calls{"Counter 0", "Update", "Counter 1"}));
    RunFrame();
    RunFrame();
    // Three frames give three resumes: the first records 1, the second 2, and the third runs off
    // the end and records "Counter done".
    EXPECT_EQ(Steps(), (Calls{"Counter 0", "Counter 1", "Counter 2", "Counter done"}));
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
    // The last step must not leave a delayed call behind, since it would later try to continue a
    // coroutine that has ended.
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
}

TEST_F(CoroutineTest, ACoroutineThatFinishesInItsFirstStepIsNeitherReturnedNorListed)
{
    // Null is no failure here: the body ran to its end within Start, as the recorded step shows.
    EXPECT_EQ(Start("Immediate"), nullptr);
    EXPECT_EQ(Steps(), (Calls{"Immediate"}));
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
}

TEST_F(CoroutineTest, WaitInstructionsResumeAtTheirPointOfTheFrame)
{
    struct Case
    {
        const char* method;
        float seconds;
        int framesUntilResumed;
        Calls lastFrame; // the script's calls in the frame that resumed it
    };
    // Frames advance by 0.1 s. A wait of 0.45 s is still short after four frames (0.4) and is over
    // in the fifth (0.5). The fixed-update wait resumes ahead of Update in its frame, the others
    // after it.
    const Case cases[] = {
        {"Seconds", 0.0f, 1, {"Update", "Seconds end"}},
        {"Seconds", 0.45f, 5, {"Update", "Seconds end"}},
        {"Fixed", 0.0f, 1, {"Fixed end", "Update"}},
        {"EndOfFrame", 0.0f, 1, {"Update", "EndOfFrame end"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.seconds));
        ClearCalls();
        // Only the Seconds method takes an argument, its wait as a boxed float.
        ASSERT_NE(Start(c.method, std::string(c.method) == "Seconds" ? BoxFloat(c.seconds) : nullptr), nullptr);
        int frames = 0;
        // The bound of 20 keeps a coroutine that is not resumed from hanging the test; the frame
        // count then fails the expectation below.
        while (m_Behaviour->GetActiveCoroutines().size() != 0 && frames < 20)
        {
            // Clearing before each frame leaves just the calls of the frame in which the loop
            // ended, which is what lastFrame describes.
            ClearCalls();
            RunFrame(0.1);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilResumed);
        EXPECT_EQ(CallsOf(*m_Behaviour), c.lastFrame);
    }
}

TEST_F(CoroutineTest, ANestedCoroutineResumesItsCallerInTheCallThatFinishesIt)
{
    ASSERT_NE(Start("Outer"), nullptr);
    // Starting Outer also runs the nested coroutine up to its first wait, so both have begun
    // before any frame.
    EXPECT_EQ(Steps(), (Calls{"Outer begin", "Inner begin"}));
    EXPECT_EQ(m_Behaviour->GetActiveCoroutines().size(), 2u);
    RunFrame();
    // "Inner end" and "Outer end" follow the same single Update: the caller does not lose a frame
    // when the nested coroutine finishes.
    EXPECT_EQ(CallsOf(*m_Behaviour), (Calls{"Outer begin", "Inner begin", "Update", "Inner end", "Outer end"}));
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
}

TEST_F(CoroutineTest, YieldingACoroutineObjectWaitsForItOnceAndContinuesAtOnceWhenItIsDone)
{
    ScriptingObjectPtr counter = Coroutine::CreateManagedCoroutine(Start("Counter"));
    ASSERT_NE(counter, nullptr);
    // YieldHeld yields whatever this field holds, so the field must be set before the coroutine is
    // started.
    m_Script->m_Yielded = reinterpret_cast<System::Object*>(counter);
    ASSERT_NE(Start("YieldHeld"), nullptr);

    // A second waiter on the same coroutine is refused and never resumes.
    LogCapture capture;
    // The refused coroutine has already run its first step when the yield is turned down. That is
    // why "YieldHeld begin" appears twice below but "YieldHeld end" once, and why Start returns
    // null.
    ASSERT_EQ(Start("YieldHeld"), nullptr);
    EXPECT_TRUE(capture.Contains("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                 "coroutine can wait for another coroutine!"));

    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_EQ(Steps(), (Calls{"Counter 0", "YieldHeld begin", "YieldHeld begin", "Counter 1", "Counter 2",
                              "Counter done", "YieldHeld end"}));

    // The finished coroutine stays as a done record while its managed object lives.
    ClearCalls();
    // Yielding the finished coroutine does not suspend, so the body reaches its end inside Start
    // and null is returned with both steps recorded.
    EXPECT_EQ(Start("YieldHeld"), nullptr);
    EXPECT_EQ(Steps(), (Calls{"YieldHeld begin", "YieldHeld end"}));
}

TEST_F(CoroutineTest, StoppingByNameEndsTheNamedCoroutinesButNotThoseStartedFromAnEnumerator)
{
    ASSERT_NE(Start("Counter"), nullptr);
    // This enumerator comes from the same method, but the coroutine made from it is not known by
    // the name "Counter", so stopping by name must pass it over.
    ScriptingObjectPtr enumerator = ToScripting(m_Script->Counter().ToManaged());
    ASSERT_NE(m_Behaviour->StartCoroutineFromEnumerator(enumerator), nullptr);
    ClearCalls();
    m_Behaviour->StopCoroutineByName("Counter");
    EXPECT_EQ(m_Behaviour->GetActiveCoroutines().size(), 1u);
    RunFrame();
    EXPECT_EQ(Steps(), (Calls{"Counter 1"}));

    // The match is on the enumerator object itself, so it has to be the one given to
    // StartCoroutineFromEnumerator; another call of Counter would make a different one.
    m_Behaviour->StopCoroutineByEnumerator(enumerator);
    RunFrame();
    EXPECT_EQ(Steps(), (Calls{"Counter 1"}));
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
}

TEST_F(CoroutineTest, StopCoroutineAndStopAllEndWaitsOnOtherCoroutines)
{
    Coroutine* outer = Start("Outer");
    ASSERT_NE(outer, nullptr);
    // A wait is linked in both directions: the outer record names what it waits for, and the inner
    // one names its waiter.
    Coroutine* inner = outer->GetWaitingFor();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetWaiter(), outer);
    m_Behaviour->StopCoroutine(outer);
    // The back link has to go with the stopped waiter, or the inner coroutine would try to resume
    // it on finishing. The inner one itself runs on and records "Inner end" without an "Outer
    // end".
    EXPECT_EQ(inner->GetWaiter(), nullptr);
    RunFrame();
    EXPECT_EQ(Steps(), (Calls{"Outer begin", "Inner begin", "Inner end"}));

    ClearCalls();
    Start("Counter");
    Start("Outer");
    // Three coroutines are active here, as Outer brought Inner with it. None may take another
    // step, so the list below holds first steps only.
    m_Behaviour->StopAllCoroutines();
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
    RunFrame();
    EXPECT_EQ(Steps(), (Calls{"Counter 0", "Outer begin", "Inner begin"}));
}

TEST_F(CoroutineTest, DeactivationStopsEveryCoroutineForGoodAndAnInactiveObjectRefusesNewOnes)
{
    Start("Counter");
    m_Object->Deactivate(0);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
    LogCapture capture;
    // The refusal comes before the first step, so no second "Counter 0" is recorded.
    EXPECT_EQ(Start("Counter"), nullptr);
    EXPECT_TRUE(capture.Contains("Coroutine 'Counter' couldn't be started because the the game object 'Runner' is "
                                 "inactive!"));
    // Reactivating does not revive what deactivation stopped. Two frames give a surviving
    // coroutine the time to show itself.
    m_Object->Activate();
    RunFrame();
    RunFrame();
    EXPECT_EQ(Steps(), (Calls{"Counter 0"}));
}

TEST_F(CoroutineTest, ADisabledBehaviourKeepsItsCoroutinesAndADestroyedOneTakesThemAlong)
{
    Start("Counter");
    m_Behaviour->SetEnabled(false);
    RunFrame();
    // Steps leaves out Update, so this shows only that the coroutine went on while the behaviour
    // was disabled.
    EXPECT_EQ(Steps(), (Calls{"Counter 0", "Counter 1"}));

    LogCapture capture;
    Start("Outer");
    DestroyNow(*m_Behaviour);
    // Checked before any frame runs: the destruction itself has to remove the pending
    // continuations, not the next frame.
    EXPECT_EQ(m_Calls->GetQueuedCallCount(), 0u);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(capture.Contains("Coroutine continue failure"));
    // AllCalls is used because m_Behaviour no longer exists and CallsOf would have to read it.
    EXPECT_EQ(AllCalls(), (Calls{"Counter 0", "Counter 1", "Outer begin", "Inner begin"}));
}

TEST_F(CoroutineTest, AnExceptionInAStepIsLoggedAndEndsTheCoroutine)
{
    LogCapture capture;
    // The first step records its call and yields normally; the exception comes in the step that
    // the next frame resumes.
    ASSERT_NE(Start("Throwing"), nullptr);
    RunFrame();
    EXPECT_TRUE(capture.Contains("coroutine failure"));
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
    RunFrame();
    EXPECT_EQ(Steps(), (Calls{"Throwing begin"}));
}

TEST_F(CoroutineTest, AnAsynchronousOperationIsWaitedOnByOneCoroutineOnly)
{
    auto* operation = new FakeOperation(); // the test's reference
    m_Script->m_Yielded = reinterpret_cast<System::Object*>(ManagedOperation(*operation));
    ASSERT_NE(Start("YieldHeld"), nullptr);
    // One reference is the test's, one the managed handle's and one the waiting coroutine's.
    EXPECT_EQ(operation->GetRefCount(), 3);

    // A second coroutine is refused and resumes in the next frame instead.
    LogCapture capture;
    // Unlike a second waiter on a coroutine, this one is kept, so Start returns a record.
    ASSERT_NE(Start("YieldHeld"), nullptr);
    EXPECT_TRUE(capture.Contains("This asynchronous operation is already being yielded from another coroutine. An "
                                 "asynchronous operation can only be yielded once."));
    RunFrame();
    // The one "YieldHeld end" belongs to the refused coroutine; the first still waits, because the
    // operation is not done.
    EXPECT_EQ(Steps(), (Calls{"YieldHeld begin", "YieldHeld begin", "YieldHeld end"}));

    ClearCalls();
    operation->Complete();
    // No frame has run since the clear: Complete resumes the waiter from within its own call, and
    // the waiter's reference is gone afterwards.
    EXPECT_EQ(Steps(), (Calls{"YieldHeld end"}));
    EXPECT_EQ(operation->GetRefCount(), 2);
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());

    // Done operations resume their waiters in the next frame.
    ClearCalls();
    ASSERT_NE(Start("YieldHeld"), nullptr);
    RunFrame();
    EXPECT_EQ(Steps(), (Calls{"YieldHeld begin", "YieldHeld end"}));
    operation->ReleaseSelfDeleting();
}

TEST_F(CoroutineTest, StoppingACoroutineThatWaitsOnAnOperationClearsTheOperationsCallback)
{
    auto* operation = new FakeOperation();
    m_Script->m_Yielded = reinterpret_cast<System::Object*>(ManagedOperation(*operation));
    Coroutine* record = Start("YieldHeld");
    ASSERT_NE(record, nullptr);
    m_Behaviour->StopCoroutine(record);
    // Stopping must detach the coroutine from the operation and give up its reference. Otherwise
    // Complete, called below, would resume a stopped coroutine.
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetRefCount(), 2);
    operation->Complete();
    EXPECT_EQ(Steps(), (Calls{"YieldHeld begin"}));

    // A behaviour destroyed while its coroutine waits lets go of the operation too.
    m_Script->m_Yielded = reinterpret_cast<System::Object*>(ManagedOperation(*new FakeOperation()));
    // The operation was created inline above, so its pointer is read back from the wrapper. The
    // reference from new is still the test's and is given back at the end.
    auto* pending = static_cast<FakeOperation*>(ScriptingWrapperGetNativePtr(ToScripting(m_Script->m_Yielded)));
    ASSERT_NE(Start("YieldHeld"), nullptr);
    EXPECT_TRUE(pending->HasCoroutineCallback());
    DestroyNow(*m_Behaviour);
    EXPECT_FALSE(pending->HasCoroutineCallback());
    EXPECT_EQ(pending->GetRefCount(), 2);
    pending->ReleaseSelfDeleting();
    operation->ReleaseSelfDeleting();
}

TEST_F(CoroutineTest, TheManagedObjectsFinalizerHandsTheRecordBackOnTheMainThread)
{
    Coroutine* record = Start("Counter");
    ASSERT_NE(record, nullptr);
    // Made where no stack of this test keeps it: the collector finalizes it while
    // the coroutine still runs, and the record goes with its last wait.
    RunOnAttachedThread([&] { Coroutine::CreateManagedCoroutine(record); });
    EXPECT_TRUE(record->IsManagedReferenced());
    // The finalizer only queues the release for the main thread, so the predicate drains the queue
    // after collecting. Without that the flag would stay set however often the collector ran.
    ASSERT_TRUE(CollectUntil(
        [&]
        {
            DrainMessageQueue();
            return !record->IsManagedReferenced();
        }));
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    // Losing its managed object does not stop the coroutine: all its steps still run, and the
    // record leaves the list with the last one.
    EXPECT_EQ(Steps(), (Calls{"Counter 0", "Counter 1", "Counter 2", "Counter done"}));
    EXPECT_TRUE(m_Behaviour->GetActiveCoroutines().empty());
}
