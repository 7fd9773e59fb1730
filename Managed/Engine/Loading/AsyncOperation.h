#pragma once

// RovedEngine.AsyncOperation: the managed handle of a native asynchronous
// operation (a scene load, a request). A coroutine may yield it and resumes when
// the operation is done. The engine makes these objects, stores the operation's
// address and hands them one reference of the operation, which the finalizer gives back.

#include "Managed/Engine/Mono/Coroutine.h"

namespace RovedEngine
{
struct AsyncOperation;
namespace AsyncOperationCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.AsyncOperation::InternalDestroy()", void(AsyncOperation*)> InternalDestroy;
inline constexpr InternalCall<"RovedEngine.AsyncOperation::get_isDone()", bool(AsyncOperation*)> get_isDone;
inline constexpr InternalCall<"RovedEngine.AsyncOperation::get_progress()", float(AsyncOperation*)> get_progress;
inline constexpr InternalCall<"RovedEngine.AsyncOperation::get_priority()", int32_t(AsyncOperation*)> get_priority;
inline constexpr InternalCall<"RovedEngine.AsyncOperation::set_priority(System.Int32)", void(AsyncOperation*, int32_t)>
    set_priority;
inline constexpr InternalCall<"RovedEngine.AsyncOperation::get_allowSceneActivation()", bool(AsyncOperation*)>
    get_allowSceneActivation;
inline constexpr InternalCall<"RovedEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)",
                              void(AsyncOperation*, bool)>
    set_allowSceneActivation;
} // namespace AsyncOperationCalls

struct AsyncOperation : YieldInstructionBase
{
    void* m_Ptr;

    void Ctor() { YieldInstructionBase::Ctor(); }
    bool get_isDone() { return AsyncOperationCalls::get_isDone(this); }
    float get_progress() { return AsyncOperationCalls::get_progress(this); }
    int32_t get_priority() { return AsyncOperationCalls::get_priority(this); }
    void set_priority(int32_t value) { AsyncOperationCalls::set_priority(this, value); }
    bool get_allowSceneActivation() { return AsyncOperationCalls::get_allowSceneActivation(this); }
    void set_allowSceneActivation(bool value) { AsyncOperationCalls::set_allowSceneActivation(this, value); }
    void Finalize();

    static void Describe(ri2var::ClassBuilder<AsyncOperation>& c);

private:
    void InternalDestroy() { AsyncOperationCalls::InternalDestroy(this); }
};
} // namespace RovedEngine
