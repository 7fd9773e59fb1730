// The loading thread: which operation it performs next, and the order and the
// conditions of their integration on the main thread.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
// What the operations of a test did, in order, from both threads.
struct Journal
{
    // Called from the loading thread in Perform and from the main thread in IntegrateMainThread,
    // so the lock is what keeps the list intact and its order meaningful.
    void Add(const std::string& entry)
    {
        MutexLock lock(mutex);
        entries.push_back(entry);
    }
    // Returns a copy made under the lock, so a test can go through it while the loading thread
    // goes on adding.
    std::vector<std::string> Entries()
    {
        MutexLock lock(mutex);
        return entries;
    }

    Mutex mutex;
    std::vector<std::string> entries;
};

class JournalOperation : public PreloadManagerOperation
{
public:
    // The creator owns the first reference and must give it back with Release. The destructor is
    // private, so an operation can be neither deleted directly nor placed on the stack.
    JournalOperation(Journal& journal, std::string name, int32_t priority) : m_Journal(journal), m_Name(std::move(name))
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        // Set before the wait, so a test can tell that the operation has been taken while it is
        // still held. The journal entry follows only when the hold is lifted.
        entered = true;
        while (holdPerform)
            std::this_thread::yield();
        m_Journal.Add("perform " + m_Name);
    }
    bool CanIntegrate(float) override { return canIntegrate; }
    void IntegrateMainThread() override { m_Journal.Add("integrate " + m_Name); }
    bool GetAllowSceneActivation() override { return allowActivation; }

    // Atomic because the main thread changes these flags while the loading thread may be reading
    // them, and the waiting loops on both sides depend on seeing the change.
    std::atomic<bool> entered{false};
    std::atomic<bool> holdPerform{false};
    std::atomic<bool> canIntegrate{true};
    std::atomic<bool> allowActivation{true};

private:
    ~JournalOperation() override = default;

    Journal& m_Journal;
    std::string m_Name;
};

// The user data must point to an int that lives until the operation has run its cleanup.
void CountCleanup(void* userData)
{
    ++*static_cast<int*>(userData);
}

bool NoResume(Object*, void*)
{
    return false;
}

// Stands in for the scripting layer while it lives: hands out a domain and records
// which thread asks for it, joins it and leaves it.
class RecordingScripting : public IScriptingLoadingServices
{
public:
    // The previous services are remembered before this object takes their place and are put back
    // on destruction, so two recorders must end in the reverse order of their creation.
    RecordingScripting() : m_Previous(GetScriptingLoadingServices()) { SetScriptingLoadingServices(this); }
    ~RecordingScripting() override { SetScriptingLoadingServices(m_Previous); }

    ScriptingDomainPtr GetDomain() override
    {
        m_Journal.Add(Where("domain"));
        return Domain();
    }
    void AttachCurrentThread(ScriptingDomainPtr domain) override
    {
        // A domain other than the one handed out is recorded under a different word, so the
        // comparison of the calls also checks that the right domain reached the loading thread.
        m_Journal.Add(Where(domain == Domain() ? "attach" : "attach elsewhere"));
    }
    void DetachCurrentThread() override { m_Journal.Add(Where("detach")); }
    ManagedReferenceScan* BeginManagedScan(int32_t, MarkFunction, void*) override { return nullptr; }
    void ScanManagedStatics(ManagedReferenceScan&) override {}
    void ScanScriptComponent(ManagedReferenceScan&, Object&) override {}
    void FinishManagedScan(ManagedReferenceScan*) override {}
    void CallOnDisableBeforeUnload(Object&) override {}

    std::vector<std::string> Calls() { return m_Journal.Entries(); }

private:
    // The address of a member serves as a unique domain that is not null. It is only compared,
    // never used as a real domain.
    ScriptingDomainPtr Domain() { return reinterpret_cast<ScriptingDomainPtr>(&m_DomainStorage); }
    static std::string Where(const char* call)
    {
        return std::string(call) + (CurrentThreadIsMainThread() ? " (main thread)" : " (loading thread)");
    }

    IScriptingLoadingServices* m_Previous;
    Journal m_Journal;
    int m_DomainStorage = 0;
};

class PreloadManagerTest : public testing::Test
{
protected:
    void SetUp() override { EnsureLoadingTestSetup(); }
    void TearDown() override
    {
        // The loading thread has to end before the references are released, as it may still be
        // inside an operation. Some tests have already stopped the manager themselves, so stopping
        // twice must be allowed.
        m_Preload.Stop();
        for (JournalOperation* operation : m_Operations)
            operation->Release();
    }

    JournalOperation* Queue(const std::string& name, int32_t priority, bool hold = false)
    {
        auto* operation = new JournalOperation(m_Journal, name, priority);
        // Set before the operation is queued, because a running loading thread may take it at once
        // and would then not wait.
        operation->holdPerform = hold;
        m_Operations.push_back(operation);
        m_Preload.AddToQueue(operation);
        return operation;
    }

    Journal m_Journal;
    PreloadManager m_Preload;
    std::vector<JournalOperation*> m_Operations;
};
} // namespace

TEST_F(PreloadManagerTest, TheHighestPriorityIsPerformedFirstAndIntegrationFollowsTheTakeOrder)
{
    // The loading thread has not started yet, so all four operations are waiting when it makes its
    // first choice and priority alone decides the order.
    Queue("a0", 0);
    Queue("b5", 5);
    Queue("c5", 5);
    Queue("d1", 1);
    EXPECT_TRUE(m_Preload.IsLoadingOrQueued());
    m_Preload.WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(m_Preload.IsLoadingOrQueued());
    // b5 and c5 have equal priority and keep the order in which they were queued. a0 was queued
    // first but comes last.
    const std::vector<std::string> performed = {"perform b5", "perform c5", "perform d1", "perform a0"};
    std::vector<std::string> performs;
    std::vector<std::string> integrates;
    // Performing and integrating run on two threads and mix differently from run to run. Only the
    // order within each kind is fixed, so the two are compared separately.
    for (const std::string& entry : m_Journal.Entries())
        (entry.starts_with("perform") ? performs : integrates).push_back(entry);
    EXPECT_EQ(performed, performs);
    EXPECT_EQ((std::vector<std::string>{"integrate b5", "integrate c5", "integrate d1", "integrate a0"}), integrates);
    for (JournalOperation* operation : m_Operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1, operation->GetRefCount()) << "the manager released its reference";
    }
}

TEST_F(PreloadManagerTest, ALaterHigherPriorityOvertakesTheQueueButNotThePerformedOne)
{
    JournalOperation* first = Queue("first", 5, true);
    Queue("low", 1);
    m_Preload.IntegrateFirst(0, 10); // starts the thread, which takes "first" and waits inside it
    // Without this wait "urgent" could be queued before "first" was taken, and its 9 would win
    // over the 5.
    while (!first->entered)
        std::this_thread::yield();
    Queue("urgent", 9);
    first->holdPerform = false;
    m_Preload.WaitForAllAsyncOperationsToComplete();
    std::vector<std::string> performs;
    for (const std::string& entry : m_Journal.Entries())
    {
        if (entry.starts_with("perform"))
            performs.push_back(entry);
    }
    EXPECT_EQ((std::vector<std::string>{"perform first", "perform urgent", "perform low"}), performs);
}

TEST_F(PreloadManagerTest, TheFirstTakenOperationHoldsBackEveryLaterIntegration)
{
    JournalOperation* first = Queue("first", 1);
    JournalOperation* second = Queue("second", 0);
    first->canIntegrate = false;
    // Waits for the second operation to be performed, as otherwise its not being done below could
    // simply mean that its turn had not come. The updates keep the manager running meanwhile.
    while (second->GetLoadingState() != PreloadManagerOperation::kPerformed)
    {
        m_Preload.UpdatePreloading();
        std::this_thread::yield();
    }
    // Gives a wrong integration several chances to happen before the check.
    for (int frame = 0; frame < 3; ++frame)
        m_Preload.UpdatePreloading();
    EXPECT_FALSE(first->IsDone());
    EXPECT_FALSE(second->IsDone()) << "performed, but behind the first";

    // Refused activation holds it back too, until every operation must complete.
    first->canIntegrate = true;
    // Integration happens on this thread, inside the manager's calls, so nothing can slip in
    // between the two assignments.
    first->allowActivation = false;
    m_Preload.UpdatePreloading();
    EXPECT_FALSE(first->IsDone());
    m_Preload.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    const std::vector<std::string> entries = m_Journal.Entries();
    // Both operations were performed before either could integrate, so the last two of the four
    // entries are the integrations, in the order the operations were taken.
    EXPECT_EQ("integrate first", entries[entries.size() - 2]);
    EXPECT_EQ("integrate second", entries.back());
}

TEST_F(PreloadManagerTest, StoppingCancelsWhatIsStillQueuedWithoutPerformingIt)
{
    JournalOperation* queued = Queue("queued", 0);
    int cleanups = 0;
    queued->SetCoroutineCallback(&NoResume, nullptr, &cleanups, &CountCleanup);
    // Nothing has started the loading thread, so the operation is still in the queue. Stopping
    // drops it without marking it done, yet runs its cleanup exactly once and releases the
    // manager's reference, leaving only the test's.
    m_Preload.Stop();
    EXPECT_TRUE(m_Journal.Entries().empty());
    EXPECT_FALSE(queued->IsDone());
    EXPECT_EQ(1, cleanups);
    EXPECT_EQ(1, queued->GetRefCount());
    EXPECT_FALSE(m_Preload.IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, TheLoadingThreadJoinsTheScriptingDomainUntilItEnds)
{
    // Installed before anything starts the loading thread, so that the request for the domain is
    // recorded too.
    RecordingScripting scripting;
    Queue("load", 0);
    m_Preload.WaitForAllAsyncOperationsToComplete();
    // Stopped here and not left to TearDown, which runs after the recorder has been destroyed. The
    // detach would then go to the previous services and be missing from the list.
    m_Preload.Stop();
    // The domain is requested on the main thread and passed on to the loading thread, which
    // attaches and detaches itself.
    EXPECT_EQ((std::vector<std::string>{"domain (main thread)", "attach (loading thread)", "detach (loading thread)"}),
              scripting.Calls());
}

TEST(PreloadManager, TheIntegrationBudgetFollowsTheLoadingThreadPriority)
{
    EXPECT_EQ(2, PreloadManager::GetIntegrationBudget(0));
    EXPECT_EQ(4, PreloadManager::GetIntegrationBudget(1));
    EXPECT_EQ(10, PreloadManager::GetIntegrationBudget(2));
    // Priorities 3 and 7 both answer 4, the same budget as priority 1.
    EXPECT_EQ(4, PreloadManager::GetIntegrationBudget(3));
    EXPECT_EQ(50, PreloadManager::GetIntegrationBudget(4));
    EXPECT_EQ(4, PreloadManager::GetIntegrationBudget(7));
    PreloadManager preload;
    EXPECT_EQ(Thread::kBelowNormalPriority, preload.GetPriority());
    EXPECT_STREQ("RovedPreload", preload.GetName());
}
