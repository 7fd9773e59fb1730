#pragma once

// The tween library's managed assembly, "Zurad.Tween.dll": the tween component,
// its spline and enumerations, registered by the player before the managed
// runtime starts.

#include "External/ManagedRuntime/Declare.h"

namespace Zurad
{
constexpr const char kTweenAssemblyName[] = "Zurad.Tween.dll";

extern const ri2var::AssemblyDefinition kTweenAssembly;
} // namespace Zurad
