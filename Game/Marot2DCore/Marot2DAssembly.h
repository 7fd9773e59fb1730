#pragma once

// The Marot2D runtime's managed assembly, "Marot2D.dll": the core's classes,
// registered by the player before the managed runtime starts.

#include "External/ManagedRuntime/Declare.h"

namespace Marot2D
{
constexpr const char kMarot2DAssemblyName[] = "Marot2D.dll";

extern const ri2var::AssemblyDefinition kMarot2DAssembly;
} // namespace Marot2D
