/*
 * Manages the single completion slot of an operation. Registration fills the slot and takes a
 * reference, then completion or shutdown empties it and runs the cleanup. Neither of these two
 * drops that reference itself.
 */
#include "Runtime/Loading/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"

void AsyncOperation::SetCoroutineCallback(AsyncOperationCallback callback, Object* context, void* userData,
                                          AsyncOperationCleanup cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_CoroutineUserData = userData;
    m_CoroutineContextID = context != nullptr ? context->GetInstanceID() : 0;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // The slot is emptied first: the callback may yield this operation again.
    const AsyncOperationCallback callback = m_CoroutineCallback;
    const AsyncOperationCleanup cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    const int32_t contextID = m_CoroutineContextID;
    // Only the callback marks the slot as taken, so the other fields keep stale values. They are
    // copied to locals because a new registration inside the callback overwrites them.
    m_CoroutineCallback = nullptr;

    if (Object* context = DereferenceInstanceID(contextID))
        callback(context, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Emptied before the cleanup runs, so a second call returns early and cannot release the user
    // data twice.
    m_CoroutineCallback = nullptr;
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineUserData);
}

bool AsyncOperation::RegisterWaitingCoroutine(AsyncOperationCallback callback, Object* context, void* userData,
                                              AsyncOperationCleanup cleanup)
{
    // When the result is false, the cleanup has not been called and userData still belongs to the
    // caller.
    if (IsDone())
        return false;
    ROVED_CHECK(!HasCoroutineCallback(), false,
                "This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                "operation can only be yielded once.");
    SetCoroutineCallback(callback, context, userData, cleanup);
    AddRef();
    return true;
}
