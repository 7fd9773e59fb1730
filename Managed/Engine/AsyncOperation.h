#pragma once

// RovedEngine.AsyncOperation: the managed handle of a native asynchronous
// operation (a scene load, a request). A coroutine may yield it and resumes when
// the operation is done. The engine makes these objects, stores the operation's
// address and hands them one reference of the operation, which the finalizer gives back.

#include "Managed/Engine/Coroutine.h"

namespace RovedEngine
{
struct AsyncOperation : YieldInstructionBase
{
    void* m_Ptr;

    void Ctor() { YieldInstructionBase::Ctor(); }
    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t value);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool value);
    void Finalize();

    static void Describe(ri2var::ClassBuilder<AsyncOperation>& c);

private:
    void InternalDestroy();
};
} // namespace RovedEngine
