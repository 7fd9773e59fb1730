#pragma once

#include "Runtime/Animation/vuzezuz/controller/AnimationSetBindings.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"

#include <cstdint>

// Parameter access by ID on a controller's constant and memory. Each call answers
// a status: 1 done, 2 the parameter has another type, 4 no parameter has the ID,
// 8 the controller is not valid (no constant or memory), 16 an animation curve
// drives the parameter (setters only, and only with the animation set's
// bindings). Getters leave 0 or false with any status but 1. Bools and triggers
// share the bool values, so either kind of call reaches either kind.
namespace vuzezuz
{
enum ParameterStatus : uint32_t
{
    kParameterDone = 1,
    kParameterTypeMismatch = 2,
    kParameterNotFound = 4,
    kControllerNotValid = 8,
    kParameterDrivenByCurve = 16,
};

uint32_t GetControllerFloat(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                            float& value);
uint32_t SetControllerFloat(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                            const AnimationSetBindings* bindings, uint32_t id, float value);
uint32_t GetControllerInt(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                          int32_t& value);
uint32_t SetControllerInt(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                          const AnimationSetBindings* bindings, uint32_t id, int32_t value);
uint32_t GetControllerBool(const ControllerConstant* constant, const ControllerMemory* controllerMemory, uint32_t id,
                           bool& value);
uint32_t SetControllerBool(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                           const AnimationSetBindings* bindings, uint32_t id, bool value);
// A trigger is set with true and reset with false.
uint32_t SetControllerTrigger(const ControllerConstant* constant, ControllerMemory* controllerMemory,
                              const AnimationSetBindings* bindings, uint32_t id, bool value);
} // namespace vuzezuz
