#pragma once

// Dispatch of a clip's events to the scripts of the animated game object, and the
// search for the events that playback passed between two times: for legacy states
// from their cursor, for the Animator over a played interval of clip time.

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>

struct AnimationEvent;
class AnimationClip;
class AnimationState;
namespace Roved
{
class Component;
}

// Calls the event's method on every script of the component's game object; false
// when the game object is not active in the hierarchy.
bool DispatchAnimationEvent(AnimationEvent& event, Roved::Component& animated, AnimationState* state,
                            const void* stateInfo, const void* clipInfo);

// Fires the state's events from its cursor up to the target time; false when a
// handler set the state's time (the caller then ends its event pass).
bool FireStateEvents(AnimationState& state, bool forward, Roved::Component& animated, bool reverse, float target,
                     float reference, double base);

// Fires the clip's events whose times lie in the played interval (from, to].
void FireClipEvents(AnimationClip& clip, Roved::Component& animated, const void* stateInfo, const void* clipInfo,
                    bool reverse, float from, float to);

// The managed classes "RovedEngine.AnimationEvent" and "RovedEngine.AnimationState",
// looked up on first use and again whenever the scripts load.
ScriptingClassPtr GetAnimationEventScriptingClass();
ScriptingClassPtr GetAnimationStateScriptingClass();
void LookUpAnimationScriptingClasses();
