#pragma once

// What a coroutine may yield to tell the engine when to take its next step: a
// running coroutine (resume when it ends) and the wait instructions. Anything else,
// null included, resumes in the next frame.

#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/BaseClasses/Time.h"

namespace RovedEngine
{
struct YieldInstructionBase : System::Object
{
    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<YieldInstructionBase>& c);
};

struct Coroutine;
namespace CoroutineCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Coroutine::ReleaseCoroutine()", void(Coroutine*)> ReleaseCoroutine;
}

// A coroutine the engine runs. The engine makes these objects itself (no
// constructor runs) and writes the address of its coroutine record into the field;
// the finalizer hands the record back to the engine.
struct Coroutine : YieldInstructionBase
{
    void* m_NativeCoroutine;

    void Ctor() { YieldInstructionBase::Ctor(); }
    void ReleaseCoroutine() { CoroutineCalls::ReleaseCoroutine(this); }
    void Finalize();

    static void Describe(ri2var::ClassBuilder<Coroutine>& c);
};

// The base of the wait instructions the engine recognises by their class.
struct YieldBase : YieldInstructionBase
{
    void Ctor() { YieldInstructionBase::Ctor(); }
    static void Describe(ri2var::ClassBuilder<YieldBase>& c);
};

// Resume once that many seconds have passed on the delayed-call clock, and not
// before the next frame.
struct WaitForSeconds : YieldBase
{
    float seconds;

    void Ctor(float time)
    {
        YieldBase::Ctor();
        seconds = time;
    }
    static void Describe(ri2var::ClassBuilder<WaitForSeconds>& c);
};

// Resume after the next fixed step.
struct WaitForFixedUpdate : YieldBase
{
    void Ctor() { YieldBase::Ctor(); }
    static void Describe(ri2var::ClassBuilder<WaitForFixedUpdate>& c);
};

// Resume at the end of the current frame.
struct WaitForEndOfFrame : YieldBase
{
    void Ctor() { YieldBase::Ctor(); }
    static void Describe(ri2var::ClassBuilder<WaitForEndOfFrame>& c);
};
// The base of yield instructions whose condition is polled: yielded from a
// coroutine it runs as a nested coroutine, asked once a frame, and the yielding
// coroutine resumes after the first poll that finds it no longer waiting.
struct PollingYieldInstruction : System::Object
{
    void Ctor() {}

    // Supplied by each subclass; asked on every poll.
    bool get_stillWaiting();

    bool MoveNext() { return ri2var::CallVirtual<&PollingYieldInstruction::get_stillWaiting>(this); }
    System::Object* get_Current() { return nullptr; }
    void Reset() {}

    static void Describe(ri2var::ClassBuilder<PollingYieldInstruction>& c);
};

// A polling instruction whose subclass says whether to keep waiting: its
// keepWaiting is what every poll asks.
struct CustomYield : PollingYieldInstruction
{
    void Ctor() { PollingYieldInstruction::Ctor(); }

    // Supplied by each subclass.
    bool get_keepWaiting();
    bool get_stillWaiting() { return ri2var::CallVirtual<&CustomYield::get_keepWaiting>(this); }

    static void Describe(ri2var::ClassBuilder<CustomYield>& c);
};

// Waits on the real clock, untouched by the time scale. The end is fixed when the
// instruction is made, so an expired instance yielded again does not wait.
struct WaitForRealSeconds : CustomYield
{
    float endTime;

    void Ctor(float seconds)
    {
        CustomYield::Ctor();
        endTime = Time::get_realtimeSinceStartup() + seconds;
    }
    bool get_keepWaiting() { return Time::get_realtimeSinceStartup() < endTime; }

    static void Describe(ri2var::ClassBuilder<WaitForRealSeconds>& c);
};
} // namespace RovedEngine
