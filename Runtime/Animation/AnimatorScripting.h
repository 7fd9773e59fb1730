#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"

#include <cstdint>

// The standard CRC-32 of the UTF-8 bytes (up to the first zero byte) as a signed
// number: the hash of Animator state, parameter and trigger names; 0 for null.
int32_t AnimatorStringToHash(const char* utf8);

// The internal calls of RovedEngine.Animator (registered with the animation module's).
void RegisterAnimatorInternalCalls();
// The StateMachineBehaviour message methods (entries 22 to 28 of the script
// method table) with the checks of their parameter lists.
void RegisterStateMachineBehaviourMessages();

// The managed animation classes the animation code builds objects of, found in
// the engine assembly on first use and again after the script assemblies reload
// (cleared before they unload). A missing class is null; the starred ones in the
// builder are reported when missing.
struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr animatorClipInfo = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animationClipPlayable = nullptr;
    ScriptingClassPtr animationLayerMixerPlayable = nullptr;
    ScriptingClassPtr animationMixerPlayable = nullptr;
    ScriptingClassPtr animationPlayable = nullptr;
    ScriptingClassPtr animatorControllerPlayable = nullptr;
    ScriptingClassPtr customAnimationPlayable = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
};
const AnimationScriptingClasses& GetAnimationScriptingClasses();

// An event's clip record as managed code sees it: the clip's instance ID (0 once
// the clip is gone) and its weight.
struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};
void CopyAnimatorClipInfo(const AnimatorClipInfo& source, AnimatorClipInfo& destination);
