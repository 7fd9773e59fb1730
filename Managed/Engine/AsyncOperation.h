#pragma once

// RovedEngine.AsyncOperation: the managed handle of a native asynchronous
// operation. A coroutine may yield it and resumes when the operation is done.
// The engine makes these objects and stores the operation's address.

#include "Managed/Engine/Coroutine.h"

namespace RovedEngine
{
struct AsyncOperation : YieldInstructionBase
{
    void* m_Ptr;

    void Ctor() { YieldInstructionBase::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AsyncOperation>& c);
};
} // namespace RovedEngine
