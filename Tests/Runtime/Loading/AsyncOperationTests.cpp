// Async operations: the completion slot a waiting coroutine uses, the base answers
// of preload-queue operations, and the managed calls on an operation.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A queue operation with no work of its own: the tests move its loading state by hand. It is
// created with new and ended through Release, and its destructor writes to the log so a test can
// see when the last reference went.
class TestOperation : public PreloadManagerOperation
{
public:
    // The log is optional and not owned. It has to outlive the operation, since the destructor
    // writes to it.
    explicit TestOperation(std::vector<std::string>* log = nullptr) : m_Log(log) {}
    ~TestOperation() override
    {
        if (m_Log != nullptr)
            m_Log->push_back("destroyed");
    }
    void Perform() override {}

private:
    std::vector<std::string>* m_Log;
};

// What a waiting coroutine hands to the slot: its resume function and its release.
struct Waiter
{
    // Keeps the calls in order, so a test can check that the release comes after the resume.
    std::vector<std::string> log;

    static bool Resume(Object* context, void* userData)
    {
        // Reads the context's name, so the context must still exist when this is called.
        static_cast<Waiter*>(userData)->log.push_back(std::string("resume ") + context->GetName());
        return true;
    }
    static void Release(void* userData) { static_cast<Waiter*>(userData)->log.push_back("release"); }
};

// A managed class holding a native operation in its first field, as the engine's
// managed operation objects do.
struct OperationHandle : System::Object
{
    // Must stay the first field: the test casts this object to the engine's own operation type,
    // whose calls look for the pointer there.
    void* m_Ptr;
    static void Describe(ri2var::ClassBuilder<OperationHandle>& c)
    {
        using Self = OperationHandle;
        c.Name("AsyncOperationTests", "OperationHandle").RI2VAR_FIELD(m_Ptr);
    }
};
void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<OperationHandle>();
}
// The class lookup in the last test uses this same file name, so the two must change together.
const ri2var::AssemblyDefinition kAssembly{"AsyncOperationTests.dll", &DescribeAssembly};

class AsyncOperationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // As every fixture of the loading tests: the recording stand-ins take their
        // class IDs before the engine's classes, whichever suite runs first.
        EnsureLoadingTestSetup();
        // Stands for the behaviour that waits. TearDown deletes it, so a test that needs a
        // destroyed context makes one of its own.
        m_Context = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    }
    void TearDown() override { DeleteObject(m_Context); }

    Object* m_Context = nullptr;
};

// Runs the call and returns the message of the managed exception it throws, after checking that
// the type is NullReferenceException. If nothing is thrown it returns a plain text, so the
// caller's comparison fails with a readable reason.
std::string ManagedExceptionMessage(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        EXPECT_TRUE(ri2var::IsInstance<System::NullReferenceException>(
            reinterpret_cast<System::Object*>(wrapper.GetException())));
        return ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    return "no exception";
}
} // namespace

TEST_F(AsyncOperationTest, CompletionResumesTheWaiterWhileItsBehaviourExistsAndAlwaysReleasesIt)
{
    for (bool contextAlive : {true, false})
    {
        SCOPED_TRACE(contextAlive ? "behaviour alive" : "behaviour destroyed");
        auto* operation = new TestOperation();
        Waiter waiter;
        Object* context = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
        context->SetName("waiting behaviour");
        operation->SetCoroutineCallback(&Waiter::Resume, context, &waiter, &Waiter::Release);
        // Destroyed after it was registered, so the slot has to find out for itself that its
        // context is gone.
        if (!contextAlive)
            DeleteObject(context);

        // With a living context the waiter is resumed and then released. With a destroyed one the
        // resume is skipped, but the release still runs, or the waiter's data would leak.
        operation->InvokeCoroutine();
        if (contextAlive)
            EXPECT_EQ((std::vector<std::string>{"resume waiting behaviour", "release"}), waiter.log);
        else
            EXPECT_EQ((std::vector<std::string>{"release"}), waiter.log);
        EXPECT_FALSE(operation->HasCoroutineCallback());
        // Emptying the slot keeps the waiter from being released twice: the log stays at 2
        // entries, or at 1 for the destroyed context.
        operation->InvokeCoroutine();
        EXPECT_EQ(contextAlive ? 2u : 1u, waiter.log.size()) << "the slot is emptied";
        if (contextAlive)
            DeleteObject(context);
        operation->Release();
    }
}

TEST_F(AsyncOperationTest, ShuttingDownWithAWaiterOnlyReleasesIt)
{
    auto* operation = new TestOperation();
    Waiter waiter;
    // Cleaning up an empty slot does nothing. Of the two calls after registering, the first
    // releases the waiter without resuming it and the second finds the slot empty again.
    operation->CleanupCoroutine();
    operation->SetCoroutineCallback(&Waiter::Resume, m_Context, &waiter, &Waiter::Release);
    operation->CleanupCoroutine();
    operation->CleanupCoroutine();
    EXPECT_EQ((std::vector<std::string>{"release"}), waiter.log);
    operation->Release();
}

TEST_F(AsyncOperationTest, OnlyOneCoroutineWaitsOnAPendingOperation)
{
    std::vector<std::string> lifetime;
    auto* operation = new TestOperation(&lifetime);
    Waiter first;
    Waiter second;
    // A successful registration raises the count from 1 to 2, so the operation cannot go away
    // under the coroutine that waits on it.
    EXPECT_TRUE(operation->RegisterWaitingCoroutine(&Waiter::Resume, m_Context, &first, &Waiter::Release));
    EXPECT_EQ(2, operation->GetRefCount()) << "the waiting coroutine holds the operation";
    {
        LogCapture log;
        // The refused waiter is not stored and takes no reference, so the count stays at 2 and the
        // first waiter keeps its place.
        EXPECT_FALSE(operation->RegisterWaitingCoroutine(&Waiter::Resume, m_Context, &second, &Waiter::Release));
        EXPECT_EQ(1u, log.CountContaining("This asynchronous operation is already being yielded from another "
                                          "coroutine. An asynchronous operation can only be yielded once."));
    }
    EXPECT_EQ(2, operation->GetRefCount());

    // Done operations resume the next coroutine at once and leave the slot alone.
    operation->SetLoadingState(PreloadManagerOperation::kIntegrated);
    // Empties the slot but leaves the coroutine's reference in place, which is why two releases
    // are needed at the end.
    operation->InvokeCoroutine();
    // False has a second meaning here: the operation is done, so there is nothing to wait for. The
    // second waiter is neither resumed nor released by the operation, so its data remains the
    // caller's to handle.
    EXPECT_FALSE(operation->RegisterWaitingCoroutine(&Waiter::Resume, m_Context, &second, &Waiter::Release));
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_TRUE(second.log.empty());

    operation->Release(); // the coroutine's
    EXPECT_TRUE(lifetime.empty());
    operation->Release(); // the creator's
    EXPECT_EQ((std::vector<std::string>{"destroyed"}), lifetime);
}

TEST_F(AsyncOperationTest, PreloadOperationsAnswerFromTheirLoadingStateAndStoredValues)
{
    auto* operation = new TestOperation();
    // A new operation starts with one reference, the creator's, which the Release at the end gives
    // back.
    EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_EQ(0.0f, operation->GetProgress());
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    EXPECT_TRUE(operation->CanIntegrate(10.0f));
    EXPECT_FALSE(operation->MustCompleteNow());
    EXPECT_TRUE(operation->NoIntegrationWait());

    operation->SetPriority(3);
    operation->SetProgress(0.9f);
    operation->SetAllowSceneActivation(false); // the base keeps no such setting
    // Performed is not yet done. IsDone turns true only once the state reaches integrated, and the
    // progress value plays no part in it.
    operation->SetLoadingState(PreloadManagerOperation::kPerformed);
    EXPECT_EQ(3, operation->GetPriority());
    EXPECT_EQ(0.9f, operation->GetProgress());
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    EXPECT_FALSE(operation->IsDone());
    operation->SetLoadingState(PreloadManagerOperation::kIntegrated);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(AsyncOperationTest, ManagedCallsForwardToTheOperationAndRefuseAMissingOne)
{
    StartScriptingRuntimeForTests();
    // A static initialiser runs once per process, so repeating the test does not register the
    // assembly a second time.
    static const bool registered = (ri2var::RegisterAssembly(kAssembly), true);
    (void)registered;
    ScriptingClassPtr handleClass = ScriptingClassFromName(ScriptingGetImageByFileName("AsyncOperationTests.dll"),
                                                           "AsyncOperationTests", "OperationHandle");
    ASSERT_NE(nullptr, handleClass);

    namespace Calls = RovedEngine::AsyncOperationCalls;
    const auto setPriority = Calls::set_priority;
    const auto getPriority = Calls::get_priority;
    const auto isDone = Calls::get_isDone;
    const auto destroy = Calls::InternalDestroy;

    std::vector<std::string> lifetime;
    auto* operation = new TestOperation(&lifetime);
    ScriptingObjectPtr handle = ScriptingObjectNew(handleClass);
    // The handle takes over the creator's reference, so this test has no Release of its own.
    ScriptingWrapperSetNativePtr(handle, operation);
    // The engine's calls take any object whose first field holds the operation.
    auto* managed = reinterpret_cast<RovedEngine::AsyncOperation*>(handle);

    setPriority(managed, 4);
    EXPECT_EQ(4, getPriority(managed));
    {
        LogCapture log;
        // A negative priority is reported and then stored as 0, so the earlier 4 does not survive.
        setPriority(managed, -5);
        EXPECT_EQ(1u, log.CountContaining("Priority can't be set to negative value"));
    }
    EXPECT_EQ(0, getPriority(managed));
    EXPECT_FALSE(isDone(managed));
    // Drops the handle's reference, the count goes from 1 to 0, and the operation is destroyed at
    // once.
    destroy(managed);
    EXPECT_EQ((std::vector<std::string>{"destroyed"}), lifetime) << "the managed object held the only reference";

    // The operation is gone, so the handle is cleared before the next calls. Both reading and
    // writing must then throw a managed exception instead of following a null pointer.
    ScriptingWrapperSetNativePtr(handle, nullptr);
    EXPECT_EQ("GetRef", ManagedExceptionMessage([&] { getPriority(managed); }));
    EXPECT_EQ("GetRef", ManagedExceptionMessage([&] { setPriority(managed, 1); }));
}
