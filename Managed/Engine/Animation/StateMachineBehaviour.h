#pragma once

// StateMachineBehaviour: the base of scripts attached to animator states. The
// animation system finds the class by name at start-up and calls a script's
// state messages by name through its method cache. The base declares every
// message in both its forms with an empty body; a script overrides the ones it
// wants, and the engine takes the base's own as not handled (a script defining
// none neither answers a message nor takes the root motion).

#include "Managed/Engine/Animation/AnimationState.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Director/Playable.h"
#include "Managed/Engine/Mono/ScriptableObject.h"

namespace RovedEngine
{
struct StateMachineBehaviour : ScriptableObject
{
    using ControllerPlayable = Experimental::Director::AnimatorControllerPlayable;

    // Binds a native object, as every scriptable object made with new.
    void Ctor() { ScriptableObject::Ctor(); }

    void OnStateEnter(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateExit(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMove(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateIK(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMachineEnter(Animator*, int32_t) {}
    void OnStateMachineExit(Animator*, int32_t) {}
    void OnStateEnter(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateExit(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMove(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateIK(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMachineEnter(Animator*, int32_t, ControllerPlayable) {}
    void OnStateMachineExit(Animator*, int32_t, ControllerPlayable) {}

    static void Describe(ri2var::ClassBuilder<StateMachineBehaviour>& c);
};
} // namespace RovedEngine
