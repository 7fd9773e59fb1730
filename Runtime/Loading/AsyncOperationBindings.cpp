// Internal calls of RovedEngine.AsyncOperation and its request subclasses: the
// managed object holds the native operation's address in its first field.

#include "Runtime/Loading/AsyncOperationBindings.h"
#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/LoadingBindings.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingHandleRecords.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
AsyncOperation& GetOperation(ScriptingObjectPtr self)
{
    // The calls below use the returned reference without a null check, so a missing record has to
    // raise here.
    return GetHandleRecordOrRaise<AsyncOperation>(self);
}

void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    // Gives up the wrapper's reference, which may delete the operation. The managed field is left
    // as it is, so this must be the last call on the object.
    GetOperation(self).Release();
}

bool AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    // For a preload operation this turns true only after integration on the main thread, not when
    // the loading thread has performed it.
    return GetOperation(self).IsDone();
}

float AsyncOperation_get_progress(ScriptingObjectPtr self)
{
    // Preload operations store progress separately from the loading state, so a value of 1 does
    // not imply isDone.
    return GetOperation(self).GetProgress();
}

int32_t AsyncOperation_get_priority(ScriptingObjectPtr self)
{
    return GetOperation(self).GetPriority();
}

void AsyncOperation_set_priority(ScriptingObjectPtr self, int32_t priority)
{
    AsyncOperation& operation = GetOperation(self);
    if (priority < 0)
    {
        // The call continues after logging: setting -5 on an operation with priority 3 leaves it
        // at 0, not 3.
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    operation.SetPriority(priority);
}

bool AsyncOperation_get_allowSceneActivation(ScriptingObjectPtr self)
{
    return GetOperation(self).GetAllowSceneActivation();
}

void AsyncOperation_set_allowSceneActivation(ScriptingObjectPtr self, bool allow)
{
    // The base class ignores the value and its getter answers true, so false has an effect only on
    // operations that override both.
    GetOperation(self).SetAllowSceneActivation(allow);
}
} // namespace

ScriptingObjectPtr CreateManagedAsyncOperation(ScriptingClassPtr klass, AsyncOperation* operation)
{
    // On a null result no wrapper took over the reference, so the caller still has to release it.
    if (klass == nullptr || operation == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = ScriptingObjectNew(klass);
    if (managed != nullptr)
        ScriptingWrapperSetNativePtr(managed, operation);
    return managed;
}

void RegisterAsyncOperationInternalCalls()
{
    namespace Calls = RovedEngine::AsyncOperationCalls;
    RegisterInternalCall(Calls::InternalDestroy, &AsyncOperation_InternalDestroy);
    RegisterInternalCall(Calls::get_isDone, &AsyncOperation_get_isDone);
    RegisterInternalCall(Calls::get_progress, &AsyncOperation_get_progress);
    RegisterInternalCall(Calls::get_priority, &AsyncOperation_get_priority);
    RegisterInternalCall(Calls::set_priority, &AsyncOperation_set_priority);
    RegisterInternalCall(Calls::get_allowSceneActivation, &AsyncOperation_get_allowSceneActivation);
    RegisterInternalCall(Calls::set_allowSceneActivation, &AsyncOperation_set_allowSceneActivation);
}
