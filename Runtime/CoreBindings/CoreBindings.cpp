/*
 * Adds the core floor's registration functions to the scripting layer's lists while static objects
 * are initialised.
 */
#include "Runtime/CoreBindings/CoreBindings.h"

#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
// The comma expression runs the calls in order; the constant only exists to hold its final true.
[[maybe_unused]] const bool gInternalCallsAdded =
    (AddModuleInternalCalls(&RegisterObjectCoreInternalCalls), AddModuleInternalCalls(&RegisterComponentInternalCalls),
     AddModuleInternalCalls(&RegisterMathInternalCalls), AddModuleInternalCalls(&RegisterAnimationCurveInternalCalls),
     AddModuleInternalCalls(&RegisterGradientInternalCalls), AddModuleInternalCalls(&RegisterRectOffsetInternalCalls),
     AddModuleInternalCalls(&RegisterDebugInternalCalls), true);
} // namespace

void LinkCoreInternalCalls()
{
}
