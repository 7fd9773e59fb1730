#include "Managed/Engine/AsyncOperation.h"

#include "External/ManagedRuntime/InternalCall.h"

using namespace ri2var;

namespace RovedEngine
{
void AsyncOperation::InternalDestroy()
{
    ICALL("RovedEngine.AsyncOperation::InternalDestroy()", void(AsyncOperation*))(this);
}

bool AsyncOperation::get_isDone()
{
    return ICALL("RovedEngine.AsyncOperation::get_isDone()", bool(AsyncOperation*))(this);
}

float AsyncOperation::get_progress()
{
    return ICALL("RovedEngine.AsyncOperation::get_progress()", float(AsyncOperation*))(this);
}

int32_t AsyncOperation::get_priority()
{
    return ICALL("RovedEngine.AsyncOperation::get_priority()", int32_t(AsyncOperation*))(this);
}

void AsyncOperation::set_priority(int32_t value)
{
    ICALL("RovedEngine.AsyncOperation::set_priority(System.Int32)", void(AsyncOperation*, int32_t))(this, value);
}

bool AsyncOperation::get_allowSceneActivation()
{
    return ICALL("RovedEngine.AsyncOperation::get_allowSceneActivation()", bool(AsyncOperation*))(this);
}

void AsyncOperation::set_allowSceneActivation(bool value)
{
    ICALL("RovedEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)", void(AsyncOperation*, bool))
    (this, value);
}

void AsyncOperation::Finalize()
{
    try
    {
        InternalDestroy();
    }
    catch (...)
    {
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
        .Field<&Self::m_Ptr>("m_Ptr", kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .Method<&Self::InternalDestroy>("InternalDestroy", kMethodPrivate)
        .Method<&Self::get_isDone>("get_isDone")
        .Method<&Self::get_progress>("get_progress")
        .Method<&Self::get_priority>("get_priority")
        .Method<&Self::set_priority>("set_priority")
        .Method<&Self::get_allowSceneActivation>("get_allowSceneActivation")
        .Method<&Self::set_allowSceneActivation>("set_allowSceneActivation")
        .Override<&Self::Finalize>("Finalize", kMethodFamily);
}
} // namespace RovedEngine
