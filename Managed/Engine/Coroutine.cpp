#include "Managed/Engine/Coroutine.h"

#include "External/ManagedRuntime/InternalCall.h"

using namespace ri2var;

namespace RovedEngine
{
void YieldInstructionBase::Describe(ClassBuilder<YieldInstructionBase>& c)
{
    c.Name("RovedEngine", "YieldInstructionBase").Constructor<&YieldInstructionBase::Ctor>(kMethodFamily);
}

void Coroutine::ReleaseCoroutine()
{
    ICALL("RovedEngine.Coroutine::ReleaseCoroutine()", void(Coroutine*))(this);
}

void Coroutine::Finalize()
{
    try
    {
        ReleaseCoroutine();
    }
    catch (...)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

void Coroutine::Describe(ClassBuilder<Coroutine>& c)
{
    using Self = Coroutine;
    c.Name("RovedEngine", "Coroutine")
        .Parent<YieldInstructionBase>()
        .Sealed()
        .Field<&Self::m_NativeCoroutine>("m_NativeCoroutine", kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>(kMethodPrivate)
        .Method<&Self::ReleaseCoroutine>("ReleaseCoroutine", kMethodPrivate)
        .Override<&Self::Finalize>("Finalize", kMethodFamily);
}

void WaitForSeconds::Describe(ClassBuilder<WaitForSeconds>& c)
{
    c.Name("RovedEngine", "WaitForSeconds")
        .Parent<YieldInstructionBase>()
        .Sealed()
        .Field<&WaitForSeconds::seconds>("seconds", kFieldPrivate)
        .Constructor<&WaitForSeconds::Ctor>();
}

void WaitForFixedUpdate::Describe(ClassBuilder<WaitForFixedUpdate>& c)
{
    c.Name("RovedEngine", "WaitForFixedUpdate")
        .Parent<YieldInstructionBase>()
        .Sealed()
        .Constructor<&WaitForFixedUpdate::Ctor>();
}

void WaitForEndOfFrame::Describe(ClassBuilder<WaitForEndOfFrame>& c)
{
    c.Name("RovedEngine", "WaitForEndOfFrame")
        .Parent<YieldInstructionBase>()
        .Sealed()
        .Constructor<&WaitForEndOfFrame::Ctor>();
}
} // namespace RovedEngine
