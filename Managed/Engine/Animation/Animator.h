/*
 * Wraps the engine's animator calls for scripts. Triggers go to the engine as strings, while a
 * state name is turned into a hash first, so both named CrossFade forms end in the one that takes
 * a hash. StringToHash is also what the animator records use to test names.
 */
#pragma once

// RovedEngine.Animator: the component that plays an animator controller.
// Scripts set and reset its triggers and cross-fade its states by name hash;
// RovedEngine.RuntimeAnimatorController is the controller asset it plays.

#include "Managed/Engine/BaseClasses/Behaviour.h"
#include <limits>

namespace RovedEngine
{
struct RuntimeAnimatorController : Object
{
    void Ctor() {}
    static void Describe(ri2var::ClassBuilder<RuntimeAnimatorController>& c);
};

// Needed before the call constants, whose signatures take an Animator pointer.
struct Animator;
namespace AnimatorCalls
{
using ri2var::InternalCall;
// The engine's entry is called SetTriggerString, though scripts see SetTrigger; the text must keep
// the engine's name.
inline constexpr InternalCall<"RovedEngine.Animator::SetTriggerString(System.String)", void(Animator*, System::String*)>
    SetTriggerString;
inline constexpr InternalCall<"RovedEngine.Animator::ResetTriggerString(System.String)",
                              void(Animator*, System::String*)>
    ResetTriggerString;
inline constexpr InternalCall<"RovedEngine.Animator::StringToHash(System.String)", int32_t(System::String*)>
    StringToHash;
inline constexpr InternalCall<"RovedEngine.Animator::CrossFade(System.Int32,System.Single,System.Int32,System.Single)",
                              void(Animator*, int32_t, float, int32_t, float)>
    CrossFade;
inline constexpr InternalCall<"RovedEngine.Animator::get_runtimeAnimatorController()",
                              RuntimeAnimatorController*(Animator*)>
    get_runtimeAnimatorController;
} // namespace AnimatorCalls

struct Animator : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    void SetTrigger(System::String* name) { AnimatorCalls::SetTriggerString(this, name); }
    void ResetTrigger(System::String* name) { AnimatorCalls::ResetTriggerString(this, name); }
    // Static, because the hash depends on the text alone. A caller can hash a name once and reuse
    // the number with the first CrossFade form.
    static int32_t StringToHash(System::String* name) { return AnimatorCalls::StringToHash(name); }
    void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer, float normalizedTime)
    {
        AnimatorCalls::CrossFade(this, stateNameHash, transitionDuration, layer, normalizedTime);
    }
    // Hashes the name on every call; the hash form avoids that for repeated fades.
    void CrossFade(System::String* stateName, float transitionDuration, int32_t layer, float normalizedTime)
    {
        CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
    }
    void CrossFade(System::String* stateName, float transitionDuration)
    {
        // Supplies layer -1 and a start time of negative infinity. No finite time equals it, so it
        // cannot be confused with a time a caller chose.
        CrossFade(stateName, transitionDuration, -1, -std::numeric_limits<float>::infinity());
    }
    RuntimeAnimatorController* get_runtimeAnimatorController()
    {
        return AnimatorCalls::get_runtimeAnimatorController(this);
    }

    static void Describe(ri2var::ClassBuilder<Animator>& c);
};
} // namespace RovedEngine
