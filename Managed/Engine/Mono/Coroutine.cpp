/*
 * Registers the objects a coroutine can yield and defines the finalizer that gives a coroutine's
 * native record back. Two families are described. Classes under YieldInstructionBase hold at most
 * a value or a handle and have no waiting logic here. Classes under PollingYieldInstruction are
 * enumerators whose MoveNext asks a virtual getter whether to go on waiting.
 */
#include "Managed/Engine/Mono/Coroutine.h"

using namespace ri2var;

namespace RovedEngine
{
void YieldInstructionBase::Describe(ClassBuilder<YieldInstructionBase>& c)
{
    // The constructor is registered as family, so managed code can call it only from derived
    // classes.
    c.Name("RovedEngine", "YieldInstructionBase").Constructor<&YieldInstructionBase::Ctor>(kMethodFamily);
}

void Coroutine::Finalize()
{
    try
    {
        ReleaseCoroutine();
    }
    catch (...)
    {
        // The base finalizer must run even when the release throws; the exception is then passed
        // on unchanged.
        System::Object::Finalize();
        throw;
    }
    // This call stays outside the try block. Inside it, an exception from the base finalizer would
    // lead to the catch and run that finalizer a second time.
    System::Object::Finalize();
}

void Coroutine::Describe(ClassBuilder<Coroutine>& c)
{
    using Self = Coroutine;
    // The handle is marked as not serialized, because an address has no meaning outside the
    // running process.
    c.Name("RovedEngine", "Coroutine")
        .Parent<YieldInstructionBase>()
        .Sealed()
        .RI2VAR_FIELD(m_NativeCoroutine, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>(kMethodPrivate)
        .RI2VAR_METHOD(ReleaseCoroutine, kMethodPrivate)
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}

void YieldBase::Describe(ClassBuilder<YieldBase>& c)
{
    c.Name("RovedEngine", "YieldBase").Parent<YieldInstructionBase>().Constructor<&YieldBase::Ctor>(kMethodFamily);
}

void WaitForSeconds::Describe(ClassBuilder<WaitForSeconds>& c)
{
    using Self = WaitForSeconds;
    c.Name("RovedEngine", "WaitForSeconds")
        .Parent<YieldBase>()
        .Sealed()
        .RI2VAR_FIELD(seconds, kFieldPrivate)
        .Constructor<&Self::Ctor>();
}

void WaitForFixedUpdate::Describe(ClassBuilder<WaitForFixedUpdate>& c)
{
    c.Name("RovedEngine", "WaitForFixedUpdate")
        .Parent<YieldBase>()
        .Sealed()
        .Constructor<&WaitForFixedUpdate::Ctor>();
}

void WaitForEndOfFrame::Describe(ClassBuilder<WaitForEndOfFrame>& c)
{
    c.Name("RovedEngine", "WaitForEndOfFrame")
        .Parent<YieldBase>()
        .Sealed()
        .Constructor<&WaitForEndOfFrame::Ctor>();
}

bool PollingYieldInstruction::get_stillWaiting()
{
    // Abstract: every concrete class overrides it, so this body is never dispatched to.
    return false;
}

void PollingYieldInstruction::Describe(ClassBuilder<PollingYieldInstruction>& c)
{
    using Self = PollingYieldInstruction;
    // Implementing IEnumerator lets an instance be run like any routine: MoveNext returns the
    // still-waiting answer, and get_Current yields null.
    c.Name("RovedEngine", "PollingYieldInstruction")
        .Abstract()
        .Implements<System::Collections::IEnumerator>()
        .Constructor<&Self::Ctor>(kMethodFamily)
        .RI2VAR_VIRTUAL(get_stillWaiting, kMethodPublic | kMethodAbstract)
        .RI2VAR_METHOD(MoveNext)
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(Reset);
}

bool CustomYield::get_keepWaiting()
{
    // Abstract: every concrete class overrides it, so this body is never dispatched to.
    return false;
}

void CustomYield::Describe(ClassBuilder<CustomYield>& c)
{
    using Self = CustomYield;
    // Overriding get_stillWaiting joins the two levels: MoveNext calls it virtually, and it calls
    // get_keepWaiting virtually, which reaches the concrete class.
    c.Name("RovedEngine", "CustomYield")
        .Abstract()
        .Parent<PollingYieldInstruction>()
        .Constructor<&Self::Ctor>(kMethodFamily)
        .RI2VAR_VIRTUAL(get_keepWaiting, kMethodPublic | kMethodAbstract)
        .RI2VAR_OVERRIDE(get_stillWaiting);
}

void WaitForRealSeconds::Describe(ClassBuilder<WaitForRealSeconds>& c)
{
    using Self = WaitForRealSeconds;
    // Made at 10.0 with 2.5 seconds, endTime is 12.5. A poll at 12.0 keeps waiting and one at 12.5
    // ends the wait, as the comparison is strict.
    c.Name("RovedEngine", "WaitForRealSeconds")
        .Parent<CustomYield>()
        .RI2VAR_FIELD(endTime, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(get_keepWaiting);
}
} // namespace RovedEngine

