/*
 * Registers the handle of a native operation and finalizes it: the native side is released first,
 * then the base finalizer runs, on the normal and the throwing path alike.
 */
#include "Managed/Engine/Loading/AsyncOperation.h"

using namespace ri2var;

namespace RovedEngine
{
void AsyncOperation::Finalize()
{
    try
    {
        InternalDestroy();
    }
    catch (...)
    {
        // The base finalizer has to run even when the release throws; the exception then continues
        // to the caller.
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

void AsyncOperation::Describe(ClassBuilder<AsyncOperation>& c)
{
    using Self = AsyncOperation;
    c.Name("RovedEngine", "AsyncOperation")
        .Parent<YieldInstructionBase>()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(InternalDestroy, kMethodPrivate)
        .RI2VAR_METHOD(get_isDone)
        .RI2VAR_METHOD(get_progress)
        .RI2VAR_METHOD(get_priority)
        .RI2VAR_METHOD(set_priority)
        .RI2VAR_METHOD(get_allowSceneActivation)
        .RI2VAR_METHOD(set_allowSceneActivation)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}
} // namespace RovedEngine
