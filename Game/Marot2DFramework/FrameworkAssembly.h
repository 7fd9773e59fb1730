#pragma once

// The Marot2D framework's managed assembly, "Marot2DFramework.dll".

#include "External/ManagedRuntime/Declare.h"

namespace Marot2D
{
constexpr const char kMarot2DFrameworkAssemblyName[] = "Marot2DFramework.dll";

extern const ri2var::AssemblyDefinition kMarot2DFrameworkAssembly;
} // namespace Marot2D
