#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

// Registers every engine class through the build's class list (RegisterAllClasses)
// into the global class registry unless it has them (the player does this once
// during engine initialisation).
void EnsureEngineClassesRegistered();

// Empties the engine's manager context for a scope, its slots expecting the
// registered engine classes; the managers put in meanwhile are deleted and the
// context is restored at the end.
class ScopedManagerContext
{
public:
    ScopedManagerContext();
    ~ScopedManagerContext();
    ScopedManagerContext(const ScopedManagerContext&) = delete;
    ScopedManagerContext& operator=(const ScopedManagerContext&) = delete;

private:
    ManagerContext m_Saved{};
};
