#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"

// Registers the engine classes built so far into the global class registry
// unless it has them (the player does this once during engine initialisation).
void EnsureEngineClassesRegistered();
