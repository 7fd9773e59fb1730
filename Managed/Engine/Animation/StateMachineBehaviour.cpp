/*
 * Registers the base class of state scripts with the managed runtime, listing every message in a
 * plain form and in one that also takes a controller playable.
 */
#include "Managed/Engine/Animation/StateMachineBehaviour.h"

using namespace ri2var;

namespace RovedEngine
{
// The aliases spell out the four signatures in use. State messages take the state's record and an
// int32_t, machine messages the int32_t alone.
void StateMachineBehaviour::Describe(ClassBuilder<StateMachineBehaviour>& c)
{
    using Self = StateMachineBehaviour;
    using State = void(Animator*, AnimatorStateInfo, int32_t);
    using StateWithController = void(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable);
    using Machine = void(Animator*, int32_t);
    using MachineWithController = void(Animator*, int32_t, ControllerPlayable);
    // Both forms of a message share one name, so the signature is what selects the right one. A
    // message added to the header needs an entry for each form here.
    c.Name("RovedEngine", "StateMachineBehaviour")
        .Parent<ScriptableObject>()
        .Constructor<&StateMachineBehaviour::Ctor>()
        .RI2VAR_OVERLOAD(OnStateEnter, State)
        .RI2VAR_OVERLOAD(OnStateUpdate, State)
        .RI2VAR_OVERLOAD(OnStateExit, State)
        .RI2VAR_OVERLOAD(OnStateMove, State)
        .RI2VAR_OVERLOAD(OnStateIK, State)
        .RI2VAR_OVERLOAD(OnStateMachineEnter, Machine)
        .RI2VAR_OVERLOAD(OnStateMachineExit, Machine)
        .RI2VAR_OVERLOAD(OnStateEnter, StateWithController)
        .RI2VAR_OVERLOAD(OnStateUpdate, StateWithController)
        .RI2VAR_OVERLOAD(OnStateExit, StateWithController)
        .RI2VAR_OVERLOAD(OnStateMove, StateWithController)
        .RI2VAR_OVERLOAD(OnStateIK, StateWithController)
        .RI2VAR_OVERLOAD(OnStateMachineEnter, MachineWithController)
        .RI2VAR_OVERLOAD(OnStateMachineExit, MachineWithController);
}
} // namespace RovedEngine
