#pragma once

#include <cstdint>

// The standard CRC-32 of the UTF-8 bytes (up to the first zero byte) as a signed
// number: the hash of Animator state, parameter and trigger names; 0 for null.
int32_t AnimatorStringToHash(const char* utf8);

// The internal calls of RovedEngine.Animator (registered with the animation module's).
void RegisterAnimatorInternalCalls();
// The StateMachineBehaviour message methods (entries 22 to 28 of the script
// method table) with the checks of their parameter lists.
void RegisterStateMachineBehaviourMessages();
