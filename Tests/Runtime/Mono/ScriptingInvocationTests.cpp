// Engine-to-managed calls: the argument block, the exception policy and the
// registry of attached threads.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace MonoTests;

namespace
{
// Runs methods of the managed Calls class through ScriptingInvocation and checks what comes back
// after a return and after a throw. Arguments are first added to a typed block, which Invoke hands
// to the method. A throw shows in the caller's slot, in the invocation's own exception field and,
// unless logException is off, in one log record that LogCapture picks up. The last two tests leave
// invocations aside and attach threads of their own to the runtime, using promises or a condition
// variable to fix the order of the steps.
class ScriptingInvocationTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureRuntime(); }

    static ScriptingMethodPtr Method(const char* name)
    {
        return ScriptingClassGetMethod(
            ScriptingClassFromName(ScriptingGetImageByFileName("MonoTests.dll"), "MonoTests", "Calls"), name, -1);
    }

    // Needs a boxed Int32 and not null, so it suits only calls that are expected to return.
    static int32_t Int(ScriptingObjectPtr boxed) { return *static_cast<int32_t*>(ScriptingValueUnbox(boxed)); }
};

// Compared with the capture's total count, this shows that the one record logged is of the
// exception type.
size_t CountExceptionRecords(const LogCapture& capture)
{
    size_t count = 0;
    for (const LogCapture::Entry& entry : capture.Entries())
        count += entry.type == kLogTypeException ? 1 : 0;
    return count;
}
} // namespace

TEST_F(ScriptingInvocationTest, ArgumentsGoIntoTypedSlots)
{
    ScriptingArguments arguments;
    arguments.AddInt(5);
    arguments.AddFloat(0.5f);
    EXPECT_EQ(arguments.GetCount(), 2);
    EXPECT_EQ(arguments.types[0], ScriptingArguments::kInt);
    EXPECT_EQ(arguments.types[1], ScriptingArguments::kFloat);
    // A plain value is stored in the block itself and its argument pointer refers to that slot.
    // The caller's variable is not needed after the add.
    EXPECT_EQ(arguments.arguments[0], &arguments.values[0]);
    EXPECT_EQ(*static_cast<float*>(arguments.arguments[1]), 0.5f);
}

TEST_F(ScriptingInvocationTest, StructArgumentIsTheCallersValueNotACopy)
{
    Pair pair{1, 2};
    ScriptingInvocation invocation(Method("SumPair"));
    // Only the address is kept, so the struct has to live until Invoke returns. The sum is 1 + 40
    // = 41, where a copy taken here would give 1 + 2 = 3.
    invocation.arguments.AddStruct(&pair);
    pair.b = 40; // changed after adding: the method sees it
    // Needs no starting value, because Invoke writes the slot after a successful call too.
    ScriptingExceptionPtr exception;
    EXPECT_EQ(Int(invocation.Invoke(&exception)), 41);
}

TEST_F(ScriptingInvocationTest, AnEleventhArgumentIsRefused)
{
    ScriptingArguments arguments;
    for (int i = 0; i < ScriptingArguments::kMaxArguments; ++i)
        EXPECT_TRUE(arguments.AddInt(i));
    LogCapture capture;
    // A refused add answers false, logs a message and leaves the block as it was: the count stays
    // at the maximum and the last slot still holds 9. Both adders share this rule, hence the two
    // messages.
    EXPECT_FALSE(arguments.AddInt(10));
    EXPECT_FALSE(arguments.AddString("eleven"));
    EXPECT_EQ(arguments.GetCount(), ScriptingArguments::kMaxArguments);
    EXPECT_EQ(*static_cast<int32_t*>(arguments.arguments[9]), 9);
    EXPECT_EQ(capture.CountContaining("Too many arguments"), 2u);
}

TEST_F(ScriptingInvocationTest, CheckAndAdjustCompareArgumentsWithParameters)
{
    ScriptingInvocation tooFew(Method("Two"));
    tooFew.arguments.AddInt(1);
    EXPECT_FALSE(tooFew.Check());

    ScriptingInvocation tooMany(Method("One"));
    tooMany.arguments.AddInt(7);
    tooMany.arguments.AddInt(8);
    tooMany.arguments.AddInt(9);
    // Surplus arguments are dropped from the end, so of 7, 8 and 9 the 7 remains and is what the
    // method returns.
    tooMany.AdjustArgumentCount();
    EXPECT_EQ(tooMany.arguments.GetCount(), 1);
    EXPECT_TRUE(tooMany.Check());
    EXPECT_EQ(Int(tooMany.CheckAndInvoke()), 7);
}

TEST_F(ScriptingInvocationTest, ThrowingMethodReturnsNullAndLogsOneExceptionRecordWithTheContext)
{
    // Has to exist before the call, since it is to see the record that Invoke logs.
    LogCapture capture;
    ScriptingInvocation invocation(Method("Fail"));
    invocation.contextInstanceID = -1234;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    // The slot and the invocation hold the same exception object, so a caller may read either one.
    EXPECT_EQ(invocation.exception, exception);
    EXPECT_EQ(CountExceptionRecords(capture), 1u);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.Entries()[0].message.find("managed failure"), std::string::npos);

    // The record logged carries the managed-exception mode and the context object.
    ScriptingExceptionLogRecord log;
    // Built a second time from the same exception and context ID, as the captured entry is used
    // here for its text alone. Equal messages tie this record to the one that was logged.
    BuildScriptingExceptionLogRecord(log, exception, invocation.contextInstanceID);
    EXPECT_EQ(log.record.mode, 0x20104u);
    EXPECT_EQ(log.record.instanceID, -1234);
    EXPECT_EQ(capture.Entries()[0].message, log.message);
    EXPECT_STREQ(log.record.file, "currently not available on ri2var");
    // The engine's stack-trace helper names the exception's class by its short name;
    // before the core classes are looked up the message names it in full.
    EXPECT_EQ(log.message, GetCoreScriptingClassesIfBuilt() != nullptr
                               ? "InvalidOperationException: managed failure"
                               : "System.InvalidOperationException: managed failure");
}

TEST_F(ScriptingInvocationTest, WithLoggingOffTheExceptionIsKeptButNothingIsLogged)
{
    LogCapture capture;
    ScriptingInvocation invocation(Method("Fail"));
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(capture.Count(), 0u);

    // A later successful call clears the caller's exception slot.
    invocation.method = Method("ReturnTrue");
    // The invocation is used again with only the method changed, so its own exception field must
    // be reset along with the caller's slot.
    invocation.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(invocation.exception, nullptr);
}

TEST_F(ScriptingInvocationTest, InvokeBoolAndIntAnswerNeutrallyAfterAnException)
{
    ScriptingInvocation returnsTrue(Method("ReturnTrue"));
    // Null is accepted in place of a slot; the invocation's own field still takes the exception.
    EXPECT_TRUE(returnsTrue.InvokeBool(nullptr));
    ScriptingInvocation fails(Method("FailBool"));
    fails.logException = false;
    // False can mean that the method returned false or that it threw, and a 0 from InvokeInt is
    // just as ambiguous. A caller that must know the difference has to look at the exception.
    EXPECT_FALSE(fails.InvokeBool(nullptr));
    ScriptingInvocation add(Method("Add"));
    add.arguments.AddInt(2);
    add.arguments.AddInt(3);
    EXPECT_EQ(add.InvokeInt(nullptr), 5);
    ScriptingInvocation failsInt(Method("Fail"));
    failsInt.logException = false;
    EXPECT_EQ(failsInt.InvokeInt(nullptr), 0);
}

TEST_F(ScriptingInvocationTest, ConvertingInvocationUnboxesObjectArguments)
{
    ScriptingInvocation invocation(Method("Add"));
    int32_t a = 20, b = 22;
    invocation.arguments.AddObject(ScriptingValueBox(ScriptingFindClassByName("", "System", "Int32"), &a));
    invocation.arguments.AddInt(b); // a plain value stays as it is
    ScriptingExceptionPtr exception;
    // The second argument turns the conversion on. The boxed 20 is unboxed to fit the int
    // parameter, the plain 22 passes unchanged, and the sum is 42.
    EXPECT_EQ(Int(invocation.Invoke(&exception, true)), 42);
}

// A thread attached behind an entry that another thread frees keeps its own
// entry when it attaches again, so its inner detach leaves it attached.
TEST_F(ScriptingInvocationTest, AThreadAttachingAgainBehindAFreedEntryKeepsItsOwn)
{
    // One-shot signals that fix the order: the first thread attaches, the second attaches, the
    // first detaches, and the second attaches again with a free entry ahead of its own.
    std::promise<void> firstAttached, secondAttached, firstDetached;
    std::thread first(
        [&]
        {
            EXPECT_NE(ScriptingAttachCurrentThread(ScriptingDomainGet()), nullptr);
            firstAttached.set_value();
            secondAttached.get_future().wait();
            EXPECT_TRUE(ScriptingDetachCurrentThread());
            firstDetached.set_value();
        });
    std::thread second(
        [&]
        {
            firstAttached.get_future().wait();
            ScriptingThreadPtr outer = ScriptingAttachCurrentThread(ScriptingDomainGet());
            EXPECT_NE(outer, nullptr);
            secondAttached.set_value();
            firstDetached.get_future().wait();
            // A search that settled for the first free entry would give this thread a second one.
            // The same pointer shows that its own entry was found and counted up, so two detaches
            // are needed and a third answers false.
            EXPECT_EQ(ScriptingAttachCurrentThread(ScriptingDomainGet()), outer);
            EXPECT_TRUE(ScriptingDetachCurrentThread());
            EXPECT_EQ(ScriptingThreadGetCurrent(), outer);
            EXPECT_TRUE(ScriptingDetachCurrentThread());
            EXPECT_EQ(ScriptingThreadGetCurrent(), nullptr);
            EXPECT_FALSE(ScriptingDetachCurrentThread());
        });
    first.join();
    second.join();
}

TEST_F(ScriptingInvocationTest, AFifthAttachedThreadIsRefused)
{
    // Guards attached and release, which the test and its threads share.
    std::mutex mutex;
    std::condition_variable changed;
    int attached = 0;
    bool release = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kMaxScriptingAttachedThreads; ++i)
    {
        threads.emplace_back(
            [&]
            {
                // Attaching comes before the count goes up, so once attached reaches the maximum
                // every slot is really taken.
                EXPECT_NE(ScriptingAttachCurrentThread(ScriptingDomainGet()), nullptr);
                std::unique_lock<std::mutex> lock(mutex);
                ++attached;
                // Wakes all waiters, because the test and the threads wait on the same condition
                // variable and a single wake-up could go to a thread that is not concerned.
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
                // The wait returns with the mutex held; letting go of it first keeps the detach
                // from holding up the other threads.
                lock.unlock();
                EXPECT_TRUE(ScriptingDetachCurrentThread());
            });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return attached == kMaxScriptingAttachedThreads; });
    }
    std::thread fifth(
        []
        {
            // A refused thread is left as if it had never tried: it has no current thread object
            // and nothing to detach.
            EXPECT_EQ(ScriptingAttachCurrentThread(ScriptingDomainGet()), nullptr);
            EXPECT_EQ(ScriptingThreadGetCurrent(), nullptr);
            EXPECT_FALSE(ScriptingDetachCurrentThread());
        });
    fifth.join();
    {
        // Set under the mutex so that no thread can miss it between testing the condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    // The threads use locals of this test by reference, and their slots must be free before the
    // next part attaches.
    for (std::thread& thread : threads)
        thread.join();

    // With the slots free again, attaching twice and detaching once keeps the thread attached.
    std::thread nested(
        []
        {
            ScriptingThreadPtr first = ScriptingAttachCurrentThread(ScriptingDomainGet());
            EXPECT_EQ(ScriptingAttachCurrentThread(ScriptingDomainGet()), first);
            EXPECT_TRUE(ScriptingDetachCurrentThread());
            EXPECT_EQ(ScriptingThreadGetCurrent(), first);
            EXPECT_TRUE(ScriptingDetachCurrentThread());
            EXPECT_EQ(ScriptingThreadGetCurrent(), nullptr);
        });
    nested.join();
}
