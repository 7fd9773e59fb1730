#pragma once

// The visual-novel framework's managed assembly, "Zurad.dll": its script classes
// and data classes, registered by the player before the managed runtime starts.

#include "External/ManagedRuntime/Declare.h"

namespace Zurad
{
constexpr const char kAdvAssemblyName[] = "Zurad.dll";

extern const ri2var::AssemblyDefinition kAdvAssembly;
} // namespace Zurad
