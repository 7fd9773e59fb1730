#pragma once

// The engine side of coroutines: a managed enumerator that a behaviour runs step
// by step. Each step calls MoveNext; the class of Current decides when the next
// step runs (next frame, after some seconds, after the next fixed step, at the
// end of the frame, when another coroutine or an asynchronous operation is done).
// The waits are delayed calls; each pending wait and each running step holds one
// count of the record. Main thread only; the managed Coroutine object's finalizer
// hands its release to the main thread.

#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/Containers/ListNode.h"

#include <cstdint>

class MonoBehaviour;

class Coroutine;

// A node of a behaviour's list of running coroutines (newest first); a head is a
// node that is no coroutine.
using CoroutineListNode = ListNode<Coroutine>;

class CoroutineList
{
public:
    CoroutineList();
    CoroutineList(const CoroutineList&) = delete;
    CoroutineList& operator=(const CoroutineList&) = delete;
    ~CoroutineList();

    bool empty() const { return m_Head.IsEmptyHead(); }
    void PushFront(CoroutineListNode& node) { m_Head.InsertAfter(node); }
    // Oldest first (the list keeps the newest first).
    template <typename Visit> void ForEachOldestFirst(Visit&& visit);
    Coroutine* First() { return empty() ? nullptr : m_Head.next->owner; }
    size_t size() const;

private:
    CoroutineListNode m_Head;
};

class Coroutine : public CoroutineListNode
{
public:
    // Resolves the enumerator's MoveNext and Current, links a new record to the
    // behaviour and runs the first step at once. Null when the enumerator cannot
    // be stepped or nothing is pending after the first step (it finished, threw
    // or was stopped).
    static Coroutine* CreateAndRun(MonoBehaviour* behaviour, ScriptingObjectPtr enumerator,
                                   ScriptingMethodPtr startMethod);
    // The managed Coroutine object standing for the record (null for null); the
    // record then lives until that object is finalized.
    static ScriptingObjectPtr CreateManagedCoroutine(Coroutine* record);
    // The record of a managed Coroutine object, or null.
    static Coroutine* FromManaged(ScriptingObjectPtr managed);

    // One step: MoveNext, then the wait for Current. False when the record was
    // released to nothing during the step.
    static bool Run(Coroutine* record);
    // The delayed-call callback of every wait.
    static bool Continue(Object* owner, void* record);
    // Drops one count; at zero the coroutine is done. False when the record was deleted.
    static bool Release(Coroutine* record);
    static void ReleaseCallback(void* record);
    // The managed object's finalizer: released on the main thread.
    static void ReleaseFromManaged(Coroutine* record);
    // Unlinks the record from its behaviour and ends its waits on other
    // coroutines and operations (queued waits are removed by the caller).
    static void Stop(Coroutine* record);

    ScriptingObjectPtr GetEnumerator() const { return enumerator; }
    ScriptingMethodPtr GetStartMethod() const { return startMethod; }
    MonoBehaviour* GetBehaviour() const { return behaviour; }
    int32_t GetRefCount() const { return refCount; }
    bool IsDone() const { return done; }
    // A managed Coroutine object stands for the record (it lives until that is finalized).
    bool IsManagedReferenced() const { return managedReferenced; }
    Coroutine* GetWaiter() const { return waiter; }
    Coroutine* GetWaitingFor() const { return waitingFor; }

private:
    Coroutine() : CoroutineListNode(this) {}

    // Queues the next step after the wait for the current value.
    void ProcessCurrentValue();
    void QueueWait(int32_t mode, float delay);
    void WaitForAsyncOperation(void* operation);
    static void ReleaseFromManagedOnMainThread(void* record);

    ScriptingObjectPtr enumerator = nullptr;
    ScriptingGCHandle enumeratorHandle = 0;
    ScriptingMethodPtr startMethod = nullptr;
    ScriptingMethodPtr moveNextMethod = nullptr;
    ScriptingMethodPtr currentMethod = nullptr;
    MonoBehaviour* behaviour = nullptr;
    int32_t refCount = 0;
    bool managedReferenced = false;
    bool done = false;
    Coroutine* waiter = nullptr;
    Coroutine* waitingFor = nullptr;
    // Holds one reference of the operation while the record waits on it.
    void* asyncOperation = nullptr;
};

// How a coroutine that yields a download waits for it: resume(owner, userData)
// once the download is done, then cleanup(userData). The downloads module installs
// it; without it a yielded download schedules nothing.
using CoroutineDownloadWait = void (*)(void* download, DelayedCallback resume, Object* owner, void* userData,
                                       DelayedCallCleanup cleanup);
void SetCoroutineDownloadWait(CoroutineDownloadWait wait);

// How a coroutine that yields an asynchronous operation waits for it. wait hands
// resume(owner, userData) and cleanup(userData) to the operation and takes one
// reference of it for the coroutine; false when the operation is done or another
// coroutine already waits on it. stopWaiting empties the operation's slot;
// release drops the coroutine's reference. The loading module, which owns the
// operations, installs them; without them a yielded operation resumes the
// coroutine at the next frame.
struct CoroutineOperationWait
{
    bool (*wait)(void* operation, DelayedCallback resume, Object* owner, void* userData,
                 DelayedCallCleanup cleanup) = nullptr;
    void (*stopWaiting)(void* operation) = nullptr;
    void (*release)(void* operation) = nullptr;
};
void SetCoroutineOperationWait(const CoroutineOperationWait& wait);

// Whether the method returns the class library's enumerator interface.
bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method);

// The coroutine of a script method's returned value, when the method returns an
// enumerator; null otherwise.
Coroutine* StartCoroutineIfEnumerator(MonoBehaviour* behaviour, ScriptingMethodPtr method,
                                      ScriptingObjectPtr returnedValue);

template <typename Visit> void CoroutineList::ForEachOldestFirst(Visit&& visit)
{
    for (CoroutineListNode* node = m_Head.prev; node != &m_Head;)
    {
        CoroutineListNode* newer = node->prev;
        if (!visit(*node->owner))
            return;
        node = newer;
    }
}
