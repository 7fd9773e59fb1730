#pragma once

// The UI layer's managed assembly, "RovedEngine.UI.dll", registered by the player
// beside the engine's.

#include "External/ManagedRuntime/Declare.h"

namespace RovedEngine::UI
{
constexpr const char kUIAssemblyName[] = "RovedEngine.UI.dll";

extern const ri2var::AssemblyDefinition kUIAssembly;
} // namespace RovedEngine::UI
