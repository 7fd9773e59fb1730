#pragma once

// The app's managed assembly, "Assembly-CSharp.dll": every script class of the app.
// The player registers it before the managed runtime starts; scenes name their
// scripts by this assembly.

#include "External/ManagedRuntime/Declare.h"

namespace App
{
constexpr const char kAppAssemblyName[] = "Assembly-CSharp.dll";

extern const ri2var::AssemblyDefinition kAppAssembly;
} // namespace App
