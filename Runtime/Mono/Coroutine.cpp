/*
 * Steps managed enumerators through native records whose lifetime is a plain count. CreateAndRun
 * builds a record and calls Run; Run calls MoveNext, ProcessCurrentValue turns the yielded object
 * into a wait, and the wait comes back through Continue into Run. A count is added before a wait
 * starts and is paid back by ReleaseCallback or a direct Release, so a step that starts no wait
 * lets the coroutine end. A record and the one it waits for point at each other through waiter and
 * waitingFor, and both ends are cleared together. The download and operation hooks are file-wide
 * state set from outside.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>

namespace
{
CoroutineDownloadWait gCoroutineDownloadWait = nullptr;
CoroutineOperationWait gCoroutineOperationWait;

// Carries the not-before-next-frame flag because a wait with a delay of 0 would otherwise be due
// in the pass that is still running.
constexpr int32_t kNextFrameMode = DelayedCallMode::UpdatePass | DelayedCallMode::NotBeforeNextFrame;
constexpr int32_t kFixedStepMode = DelayedCallMode::FixedStepPass;
constexpr int32_t kEndOfFrameMode = DelayedCallMode::EndOfFramePass;

int32_t InstanceIDOrZero(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

bool IsOfClass(ScriptingClassPtr valueClass, ScriptingClassPtr klass)
{
    return klass != nullptr && ScriptingClassIsSubclassOf(valueClass, klass);
}

// The first instance field of the class (or its bases) holding a float.
bool ReadFirstFloatField(ScriptingObjectPtr object, float& value)
{
    std::vector<ScriptingFieldPtr> fields;
    for (ScriptingClassPtr klass = ScriptingObjectGetClass(object); klass != nullptr;
         klass = ScriptingClassGetParent(klass))
    {
        fields.clear();
        ScriptingClassGetFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
        {
            // Static fields are skipped because their storage is not inside the object, so an
            // offset from the object's address would not reach them.
            if ((ScriptingFieldGetFlags(field) & kScriptingFieldStatic) == 0 &&
                ScriptingTypeGetKind(ScriptingFieldGetType(field)) == kScriptingTypeKindSingle)
            {
                std::memcpy(&value, reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field), sizeof value);
                return true;
            }
        }
    }
    // value is left as it was, so the caller's initial value acts as the default.
    return false;
}
} // namespace

// ---- The list of a behaviour ----------------------------------------------------------

CoroutineList::CoroutineList()
{
    // The head links to itself, which lets the walks stop on reaching &m_Head instead of testing
    // for null.
    m_Head.MakeEmptyHead();
}

CoroutineList::~CoroutineList()
{
    // Whatever is still linked forgets the list.
    while (!empty())
        m_Head.next->RemoveFromList();
}

size_t CoroutineList::size() const
{
    // Counted by walking the list, so the cost grows with the number of running coroutines;
    // empty() is the cheap test.
    size_t count = 0;
    for (const CoroutineListNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

// ---- Records ---------------------------------------------------------------------------

Coroutine* Coroutine::CreateAndRun(MonoBehaviour* behaviour, ScriptingObjectPtr enumerator,
                                   ScriptingMethodPtr startMethod)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    if (enumerator != nullptr && common.iEnumeratorMoveNext != nullptr && common.iEnumeratorCurrent != nullptr)
    {
        moveNext = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorMoveNext);
        current = ScriptingObjectGetVirtualMethod(enumerator, common.iEnumeratorCurrent);
    }
    // Checked before the record exists, so a failed start has nothing to undo and leaves the
    // behaviour's list untouched.
    if (moveNext == nullptr || current == nullptr)
    {
        const std::string message =
            startMethod != nullptr ? Format("Coroutine '%s' couldn't be started!", ScriptingMethodGetName(startMethod))
                                   : std::string("Coroutine couldn't be started!");
        LogMessage(message, kLogModeLog, InstanceIDOrZero(behaviour));
        return nullptr;
    }

    auto* record = new Coroutine();
    // This count belongs to CreateAndRun itself and keeps the record readable after Run, even when
    // the first step finishes the coroutine.
    record->refCount = 1;
    record->enumerator = enumerator;
    // The record lives in native memory, where the collector does not look for references; the
    // handle keeps the enumerator reachable until Release frees it.
    record->enumeratorHandle = ScriptingGCHandleNew(enumerator);
    record->startMethod = startMethod;
    record->moveNextMethod = moveNext;
    record->currentMethod = current;
    record->behaviour = behaviour;
    behaviour->GetActiveCoroutines().PushFront(*record);

    Run(record);
    // Read before Release, which may delete the record. A first step that yields null goes 1, 2 in
    // Run, back to 1, then 2 for the queued wait: count is 2 and the record is returned with 1
    // left. A first step that finishes leaves count at 1, so Release ends the record and the
    // caller gets null.
    const int32_t count = record->refCount;
    Release(record);
    return count < 2 ? nullptr : record;
}

ScriptingObjectPtr Coroutine::CreateManagedCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = CreateScriptingObjectOfClass(GetCoreScriptingClasses().coroutine);
    if (managed == nullptr)
        return nullptr;
    // Set only once the managed object exists. From here on Release keeps the memory at count
    // zero, and the delete is left to the managed object's release.
    record->managedReferenced = true;
    ScriptingWrapperSetNativePtr(managed, record);
    return managed;
}

Coroutine* Coroutine::FromManaged(ScriptingObjectPtr managed)
{
    // The class is compared first because the native pointer of any other wrapper would be cast to
    // a Coroutine that it is not.
    ScriptingClassPtr coroutineClass = GetCoreScriptingClasses().coroutine;
    if (managed == nullptr || coroutineClass == nullptr ||
        !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(managed), coroutineClass))
        return nullptr;
    return static_cast<Coroutine*>(ScriptingWrapperGetNativePtr(managed));
}

bool Coroutine::Run(Coroutine* record)
{
    // The step holds its own count, so script code that ends the pending waits during MoveNext
    // cannot delete the record under this function.
    ++record->refCount;
    MonoBehaviour* owner = record->behaviour;
    // The managed helper reports MoveNext's result by writing through this address, so the byte
    // has to stay in scope until Invoke returns.
    uint8_t advancedByte = 0;
    ScriptingInvocation step(GetCoreScriptingClasses().setupCoroutineInvokeMoveNext);
    step.arguments.AddObject(record->enumerator);
    step.arguments.AddIntPtr(reinterpret_cast<intptr_t>(&advancedByte));
    step.contextInstanceID = InstanceIDOrZero(owner);
    step.classContext = owner != nullptr ? owner->GetScriptClass() : nullptr;
    ScriptingExceptionPtr exception = nullptr;
    step.Invoke(&exception, false);
    const bool advanced = exception == nullptr && advancedByte != 0;

    // Copied before Release because the record may be gone afterwards. A value of 1 means the step
    // held the last count, so the record must not be touched again.
    const int32_t remembered = record->refCount;
    Release(record);
    if (remembered == 1)
        return false;
    // A throwing step queues nothing and does not resume the waiter here. If that brings the count
    // to zero, Release drops the waiter's count without running it.
    if (exception != nullptr)
        return true;

    if (!advanced)
    {
        // Finished: the one coroutine waiting for this one resumes now.
        if (Coroutine* waiter = record->waiter)
        {
            // Both links are cleared before the waiter runs, since its next step may start a new
            // wait and fill waitingFor again. The Release after it pays back the count taken when
            // the waiting began: a waiter at 1 goes to 2 and back to 1 inside Run, to 2 with its
            // new wait, and to 1 here.
            waiter->waitingFor = nullptr;
            record->waiter = nullptr;
            if (waiter->behaviour != nullptr)
                Run(waiter);
            Release(waiter);
        }
        return true;
    }
    // Stop clears behaviour, so a coroutine stopped from within its own step does not have Current
    // read and gets no further wait.
    if (record->behaviour != nullptr)
        record->ProcessCurrentValue();
    return true;
}

// The caller must have added one count already; it passes to the delayed call, whose cleanup gives
// it back. The record may be deleted before this returns, so callers leave directly afterwards.
void Coroutine::QueueWait(int32_t mode, float delay)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr)
    {
        // Nothing can resume it: the wait's reference goes at once.
        Release(this);
        return;
    }
    calls->AddDelayedCall(&Continue, InstanceIDOrZero(behaviour), this, &ReleaseCallback, mode, delay, 0.0f);
}

void Coroutine::ProcessCurrentValue()
{
    ScriptingInvocation readCurrent(enumerator, currentMethod);
    readCurrent.contextInstanceID = InstanceIDOrZero(behaviour);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = readCurrent.Invoke(&exception, false);
    // No count has been added yet, so returning here schedules nothing and the coroutine ends when
    // its remaining counts go.
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        ++refCount;
        QueueWait(kNextFrameMode, 0.0f);
        return;
    }

    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr valueClass = ScriptingObjectGetClass(value);
    if (IsOfClass(valueClass, core.waitForSeconds))
    {
        // Stays 0 when no float field is found, which makes the wait a plain next-frame one. A
        // field holding 2.5 gives a delay of 2.5.
        float seconds = 0.0f;
        ReadFirstFloatField(value, seconds);
        ++refCount;
        QueueWait(kNextFrameMode, seconds);
        return;
    }
    if (IsOfClass(valueClass, core.waitForFixedUpdate))
    {
        ++refCount;
        QueueWait(kFixedStepMode, 0.0f);
        return;
    }
    if (IsOfClass(valueClass, core.waitForEndOfFrame))
    {
        ++refCount;
        QueueWait(kEndOfFrameMode, -1.0f);
        return;
    }
    if (IsOfClass(valueClass, GetCommonScriptingClasses().iEnumerator))
    {
        ++refCount;
        // The links are made only after the nested first step has returned. A nested coroutine
        // that ends in that step yields null here, and the count added above then serves the
        // next-frame wait instead.
        if (Coroutine* nested = CreateAndRun(behaviour, value, nullptr))
        {
            nested->waiter = this;
            waitingFor = nested;
            return;
        }
        QueueWait(kNextFrameMode, 0.0f);
        return;
    }
    if (IsOfClass(valueClass, core.coroutine))
    {
        Coroutine* other = FromManaged(value);
        // A finished coroutine has no further step that could resume this one, so it continues at
        // once, within the current call and without taking a count.
        if (other != nullptr && other->done)
        {
            Continue(behaviour, this);
            return;
        }
        // There is a single waiter slot, and overwriting it would strand the first waiter. The
        // refused coroutine takes no count and is not queued again.
        if (other != nullptr && other->waiter != nullptr)
        {
            LogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                       "wait for another coroutine!",
                       kLogModeLog, InstanceIDOrZero(behaviour));
            return;
        }
        ++refCount;
        if (other == nullptr)
        {
            QueueWait(kNextFrameMode, 0.0f);
            return;
        }
        other->waiter = this;
        waitingFor = other;
        return;
    }
    if (core.www != nullptr && IsOfClass(valueClass, core.www))
    {
        void* download = ScriptingWrapperGetNativePtr(value);
        if (download == nullptr || gCoroutineDownloadWait == nullptr)
            return;
        ++refCount;
        gCoroutineDownloadWait(download, &Continue, behaviour, this, &ReleaseCallback);
        return;
    }
    if (IsOfClass(valueClass, core.asyncOperation))
    {
        ++refCount;
        WaitForAsyncOperation(ScriptingWrapperGetNativePtr(value));
        return;
    }
    // Any other yielded object, such as a boxed number, waits one frame just as null does.
    ++refCount;
    QueueWait(kNextFrameMode, 0.0f);
}

void SetCoroutineDownloadWait(CoroutineDownloadWait wait)
{
    gCoroutineDownloadWait = wait;
}

// Only wait is tested before use. The other two are called once a wait has been accepted, so the
// three have to be installed together.
void SetCoroutineOperationWait(const CoroutineOperationWait& wait)
{
    gCoroutineOperationWait = wait;
}

void Coroutine::WaitForAsyncOperation(void* operation)
{
    // Refused when the operation is done or another coroutine waits on it (which
    // is logged): then the next frame resumes this one.
    const CoroutineOperationWait& operations = gCoroutineOperationWait;
    // In each refused case the count added by ProcessCurrentValue moves on to the next-frame call,
    // so it must not be added again.
    if (operation == nullptr || operations.wait == nullptr ||
        !operations.wait(operation, &Continue, behaviour, this, &ReleaseCallback))
    {
        QueueWait(kNextFrameMode, 0.0f);
        return;
    }
    // The field owns one operation reference, so the one from an earlier wait is dropped before it
    // is overwritten.
    if (asyncOperation != nullptr)
        operations.release(asyncOperation);
    asyncOperation = operation;
}

bool Coroutine::Continue(Object* owner, void* userData)
{
    auto* record = static_cast<Coroutine*>(userData);
    // Both tests matter: after Stop behaviour is null, and a null owner would compare equal to it
    // and run a stopped coroutine.
    if (owner != nullptr && owner == record->behaviour)
        return Run(record);
    // The owner is gone or the coroutine was stopped: the wait's reference goes.
    LogMessage("Coroutine continue failure", kLogModeError, InstanceIDOrZero(owner));
    return true;
}

void Coroutine::ReleaseCallback(void* record)
{
    Release(static_cast<Coroutine*>(record));
}

bool Coroutine::Release(Coroutine* record)
{
    // Compares the value before the decrement: 2 becomes 1 and the record lives on, 1 becomes 0
    // and the teardown below runs.
    if (record->refCount-- > 1)
        return true;
    record->done = true;
    if (Coroutine* waiter = record->waiter)
    {
        // The links go first, so the nested Release, which may tear down the waiter, no longer
        // finds a way back to this record. The waiter is released, not resumed.
        record->waiter = nullptr;
        waiter->waitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* other = record->waitingFor)
    {
        other->waiter = nullptr;
        record->waitingFor = nullptr;
    }
    record->RemoveFromList();
    if (void* operation = record->asyncOperation)
    {
        // The slot is emptied while the reference is still held, because release may give up the
        // last one and leave nothing to call stopWaiting on.
        record->asyncOperation = nullptr;
        gCoroutineOperationWait.stopWaiting(operation);
        gCoroutineOperationWait.release(operation);
    }
    if (record->enumeratorHandle != 0)
    {
        ScriptingGCHandleFree(record->enumeratorHandle);
        record->enumeratorHandle = 0;
    }
    record->enumerator = nullptr;
    // A managed object still points here and may ask for done, so the memory stays until that
    // object is released.
    if (record->managedReferenced)
        return true;
    delete record;
    return false;
}

void Coroutine::ReleaseFromManaged(Coroutine* record)
{
    // The count and links are unlocked plain fields, so nothing in the record is read or changed
    // on the calling thread.
    if (record != nullptr)
        ScriptingReleaseOnMainThread(&ReleaseFromManagedOnMainThread, record);
}

void Coroutine::ReleaseFromManagedOnMainThread(void* userData)
{
    auto* record = static_cast<Coroutine*>(userData);
    if (!record->managedReferenced)
        return;
    if (record->refCount != 0)
    {
        // The last Release deletes it.
        record->managedReferenced = false;
        return;
    }
    // Release unlinks a record when its count reaches zero, so one still in a list here breaks
    // that rule; it is logged before the delete.
    if (record->IsInList())
        LogMessage("coroutine->IsInList()", kLogModeError, 0);
    delete record;
}

void Coroutine::Stop(Coroutine* record)
{
    record->RemoveFromList();
    // Clearing behaviour is what blocks later steps, as Run and Continue both test it.
    record->behaviour = nullptr;
    if (Coroutine* other = record->waitingFor)
    {
        // The other coroutine keeps running and merely loses its waiter. Release then returns the
        // count this wait had taken and may delete the record.
        other->waiter = nullptr;
        record->waitingFor = nullptr;
        Release(record);
    }
    else if (record->asyncOperation != nullptr)
    {
        Release(record);
    }
}

bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    // The declared return type must be exactly the interface. A method declared to return object
    // does not count, even if it hands back an enumerator.
    return method != nullptr && enumerator != nullptr &&
           ScriptingClassFromType(ScriptingMethodGetReturnType(method)) == enumerator;
}

Coroutine* StartCoroutineIfEnumerator(MonoBehaviour* behaviour, ScriptingMethodPtr method,
                                      ScriptingObjectPtr returnedValue)
{
    // A null result is left out quietly here, whereas CreateAndRun would log a failed start for
    // it.
    if (returnedValue == nullptr || !ScriptingMethodReturnsEnumerator(method))
        return nullptr;
    return Coroutine::CreateAndRun(behaviour, returnedValue, method);
}
