#pragma once

#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <atomic>
#include <cstdint>

class Object;

// What a coroutine waiting on an operation hands over: the resume function, called
// with the coroutine's behaviour and the user data (its result is not used), and
// the release of whatever the user data stands for; the same kinds of functions a
// coroutine hands to the delayed-call manager.
using AsyncOperationCallback = DelayedCallback;
using AsyncOperationCleanup = DelayedCallCleanup;

// The shared handle of work that finishes in the background (scene loads, bundle
// loads, unused-asset collections, web requests), polled from any thread and
// awaited by at most one coroutine. Reference counted: the creator holds one
// reference, the preload queue, each managed wrapper and a waiting coroutine one
// each; whoever drops the last one destroys the operation on its own thread.
// Operations are allocated with the global new.
class AsyncOperation : public ThreadSharedObject
{
public:
    AsyncOperation() = default;

    virtual bool IsDone() = 0;
    // 0 to 1.
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // Drops one reference; the last one deletes the operation.
    virtual void Release() { ReleaseSelfDeleting(); }

    // The completion slot. All null clears it. The context's instance ID is kept,
    // not the object: the object may be gone when the operation completes.
    void SetCoroutineCallback(AsyncOperationCallback callback, Object* context, void* userData,
                              AsyncOperationCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // On completion (main thread): the callback with the context object when it
    // still exists, then the cleanup in any case; the slot is emptied.
    void InvokeCoroutine();
    // At shutdown with the operation still queued: only the cleanup; the slot is emptied.
    void CleanupCoroutine();

    // A coroutine yields this operation. True when it now waits for completion (the
    // slot is set and the operation holds one more reference for the coroutine).
    // False when it must resume at the next delayed-call pass instead: the
    // operation is already done (the slot is left alone), or another coroutine
    // already waits on it (logged).
    bool RegisterWaitingCoroutine(AsyncOperationCallback callback, Object* context, void* userData,
                                  AsyncOperationCleanup cleanup);

protected:
    ~AsyncOperation() override = default;

private:
    AsyncOperationCallback m_CoroutineCallback = nullptr;
    AsyncOperationCleanup m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    int32_t m_CoroutineContextID = 0;
};

// An operation run by the preload queue: performed on the loading thread, then
// integrated on the main thread. The loading state goes 0 (queued) -> 1
// (performed, written by the loading thread after a barrier) -> 2 (integrated, on
// the main thread); the operation is done in state 2.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum LoadingState : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kIntegrated = 2,
    };

    PreloadManagerOperation() = default;

    bool IsDone() override { return GetLoadingState() == kIntegrated; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread: whether integration may start with the remaining budget.
    virtual bool CanIntegrate(float /*budgetMilliseconds*/) { return true; }
    virtual void IntegrateMainThread() {}
    // True makes the main thread complete every queued operation at once.
    virtual bool MustCompleteNow() { return false; }
    // False makes the loading thread wait after Perform until the main thread integrated.
    virtual bool NoIntegrationWait() { return true; }

    int32_t GetLoadingState() const { return m_LoadingState.load(std::memory_order_acquire); }
    void SetLoadingState(int32_t state) { m_LoadingState.store(state, std::memory_order_release); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

protected:
    ~PreloadManagerOperation() override = default;

private:
    std::atomic<int32_t> m_LoadingState{kQueued};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
