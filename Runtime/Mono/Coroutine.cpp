#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AsyncOperation.h"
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
            if ((ScriptingFieldGetFlags(field) & kScriptingFieldStatic) == 0 &&
                ScriptingTypeGetKind(ScriptingFieldGetType(field)) == kScriptingTypeKindSingle)
            {
                std::memcpy(&value, reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field), sizeof value);
                return true;
            }
        }
    }
    return false;
}
} // namespace

// ---- The list of a behaviour ----------------------------------------------------------

CoroutineList::CoroutineList()
{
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
    if (moveNext == nullptr || current == nullptr)
    {
        const std::string message =
            startMethod != nullptr ? Format("Coroutine '%s' couldn't be started!", ScriptingMethodGetName(startMethod))
                                   : std::string("Coroutine couldn't be started!");
        LogMessage(message, kLogModeLog, InstanceIDOrZero(behaviour));
        return nullptr;
    }

    auto* record = new Coroutine();
    record->m_RefCount = 1;
    record->m_Enumerator = enumerator;
    record->m_EnumeratorHandle = ScriptingGCHandleNew(enumerator);
    record->m_StartMethod = startMethod;
    record->m_MoveNext = moveNext;
    record->m_Current = current;
    record->m_Behaviour = behaviour;
    behaviour->GetActiveCoroutines().PushFront(*record);

    Run(record);
    const int32_t count = record->m_RefCount;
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
    record->m_ManagedReferenced = true;
    ScriptingWrapperSetNativePtr(managed, record);
    return managed;
}

Coroutine* Coroutine::FromManaged(ScriptingObjectPtr managed)
{
    ScriptingClassPtr coroutineClass = GetCoreScriptingClasses().coroutine;
    if (managed == nullptr || coroutineClass == nullptr ||
        !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(managed), coroutineClass))
        return nullptr;
    return static_cast<Coroutine*>(ScriptingWrapperGetNativePtr(managed));
}

bool Coroutine::Run(Coroutine* record)
{
    ++record->m_RefCount;
    MonoBehaviour* owner = record->m_Behaviour;
    uint8_t advancedByte = 0;
    ScriptingInvocation step(GetCoreScriptingClasses().setupCoroutineInvokeMoveNext);
    step.arguments.AddObject(record->m_Enumerator);
    step.arguments.AddIntPtr(reinterpret_cast<intptr_t>(&advancedByte));
    step.contextInstanceID = InstanceIDOrZero(owner);
    step.classContext = owner != nullptr ? owner->GetScriptClass() : nullptr;
    ScriptingExceptionPtr exception = nullptr;
    step.Invoke(&exception, false);
    const bool advanced = exception == nullptr && advancedByte != 0;

    const int32_t remembered = record->m_RefCount;
    Release(record);
    if (remembered == 1)
        return false;
    if (exception != nullptr)
        return true;

    if (!advanced)
    {
        // Finished: the one coroutine waiting for this one resumes now.
        if (Coroutine* waiter = record->m_Waiter)
        {
            waiter->m_WaitingFor = nullptr;
            record->m_Waiter = nullptr;
            if (waiter->m_Behaviour != nullptr)
                Run(waiter);
            Release(waiter);
        }
        return true;
    }
    if (record->m_Behaviour != nullptr)
        record->ProcessCurrentValue();
    return true;
}

void Coroutine::QueueWait(int32_t mode, float delay)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr)
    {
        // Nothing can resume it: the wait's reference goes at once.
        Release(this);
        return;
    }
    calls->AddDelayedCall(&Continue, InstanceIDOrZero(m_Behaviour), this, &ReleaseCallback, mode, delay, 0.0f);
}

void Coroutine::ProcessCurrentValue()
{
    ScriptingInvocation readCurrent(m_Enumerator, m_Current);
    readCurrent.contextInstanceID = InstanceIDOrZero(m_Behaviour);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = readCurrent.Invoke(&exception, false);
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        ++m_RefCount;
        QueueWait(kNextFrameMode, 0.0f);
        return;
    }

    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr valueClass = ScriptingObjectGetClass(value);
    if (IsOfClass(valueClass, core.waitForSeconds))
    {
        float seconds = 0.0f;
        ReadFirstFloatField(value, seconds);
        ++m_RefCount;
        QueueWait(kNextFrameMode, seconds);
        return;
    }
    if (IsOfClass(valueClass, core.waitForFixedUpdate))
    {
        ++m_RefCount;
        QueueWait(kFixedStepMode, 0.0f);
        return;
    }
    if (IsOfClass(valueClass, core.waitForEndOfFrame))
    {
        ++m_RefCount;
        QueueWait(kEndOfFrameMode, -1.0f);
        return;
    }
    if (IsOfClass(valueClass, GetCommonScriptingClasses().iEnumerator))
    {
        ++m_RefCount;
        if (Coroutine* nested = CreateAndRun(m_Behaviour, value, nullptr))
        {
            nested->m_Waiter = this;
            m_WaitingFor = nested;
            return;
        }
        QueueWait(kNextFrameMode, 0.0f);
        return;
    }
    if (IsOfClass(valueClass, core.coroutine))
    {
        Coroutine* other = FromManaged(value);
        if (other != nullptr && other->m_Done)
        {
            Continue(m_Behaviour, this);
            return;
        }
        if (other != nullptr && other->m_Waiter != nullptr)
        {
            LogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                       "wait for another coroutine!",
                       kLogModeLog, InstanceIDOrZero(m_Behaviour));
            return;
        }
        ++m_RefCount;
        if (other == nullptr)
        {
            QueueWait(kNextFrameMode, 0.0f);
            return;
        }
        other->m_Waiter = this;
        m_WaitingFor = other;
        return;
    }
    if (core.www != nullptr && IsOfClass(valueClass, core.www))
    {
        void* download = ScriptingWrapperGetNativePtr(value);
        if (download == nullptr || gCoroutineDownloadWait == nullptr)
            return;
        ++m_RefCount;
        gCoroutineDownloadWait(download, &Continue, m_Behaviour, this, &ReleaseCallback);
        return;
    }
    if (IsOfClass(valueClass, core.asyncOperation))
    {
        ++m_RefCount;
        WaitForAsyncOperation(static_cast<AsyncOperation*>(ScriptingWrapperGetNativePtr(value)));
        return;
    }
    ++m_RefCount;
    QueueWait(kNextFrameMode, 0.0f);
}

void SetCoroutineDownloadWait(CoroutineDownloadWait wait)
{
    gCoroutineDownloadWait = wait;
}

void Coroutine::WaitForAsyncOperation(AsyncOperation* operation)
{
    // Refused when the operation is done or another coroutine waits on it (which
    // is logged): then the next frame resumes this one.
    if (operation == nullptr || !operation->RegisterWaitingCoroutine(&Continue, m_Behaviour, this, &ReleaseCallback))
    {
        QueueWait(kNextFrameMode, 0.0f);
        return;
    }
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    m_AsyncOperation = operation;
}

bool Coroutine::Continue(Object* owner, void* userData)
{
    auto* record = static_cast<Coroutine*>(userData);
    if (owner != nullptr && owner == record->m_Behaviour)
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
    if (record->m_RefCount-- > 1)
        return true;
    record->m_Done = true;
    if (Coroutine* waiter = record->m_Waiter)
    {
        record->m_Waiter = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* other = record->m_WaitingFor)
    {
        other->m_Waiter = nullptr;
        record->m_WaitingFor = nullptr;
    }
    record->RemoveFromList();
    if (AsyncOperation* operation = record->m_AsyncOperation)
    {
        record->m_AsyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (record->m_EnumeratorHandle != 0)
    {
        ScriptingGCHandleFree(record->m_EnumeratorHandle);
        record->m_EnumeratorHandle = 0;
    }
    record->m_Enumerator = nullptr;
    if (record->m_ManagedReferenced)
        return true;
    delete record;
    return false;
}

void Coroutine::ReleaseFromManaged(Coroutine* record)
{
    if (record != nullptr)
        ScriptingReleaseOnMainThread(&ReleaseFromManagedOnMainThread, record);
}

void Coroutine::ReleaseFromManagedOnMainThread(void* userData)
{
    auto* record = static_cast<Coroutine*>(userData);
    if (!record->m_ManagedReferenced)
        return;
    if (record->m_RefCount != 0)
    {
        // The last Release deletes it.
        record->m_ManagedReferenced = false;
        return;
    }
    if (record->IsInList())
        LogMessage("coroutine->IsInList()", kLogModeError, 0);
    delete record;
}

void Coroutine::Stop(Coroutine* record)
{
    record->RemoveFromList();
    record->m_Behaviour = nullptr;
    if (Coroutine* other = record->m_WaitingFor)
    {
        other->m_Waiter = nullptr;
        record->m_WaitingFor = nullptr;
        Release(record);
    }
    else if (record->m_AsyncOperation != nullptr)
    {
        Release(record);
    }
}

bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    return method != nullptr && enumerator != nullptr &&
           ScriptingClassFromType(ScriptingMethodGetReturnType(method)) == enumerator;
}

Coroutine* StartCoroutineIfEnumerator(MonoBehaviour* behaviour, ScriptingMethodPtr method,
                                      ScriptingObjectPtr returnedValue)
{
    if (returnedValue == nullptr || !ScriptingMethodReturnsEnumerator(method))
        return nullptr;
    return Coroutine::CreateAndRun(behaviour, returnedValue, method);
}
