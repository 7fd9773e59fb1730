#pragma once

// The managed assembly of Marot2D characters in the story, "Marot2DForZurad.dll".

#include "External/ManagedRuntime/Declare.h"

namespace Marot2D
{
constexpr const char kMarot2DAdvAssemblyName[] = "Marot2DForZurad.dll";

extern const ri2var::AssemblyDefinition kMarot2DAdvAssembly;
} // namespace Marot2D
