#pragma once


// Registers every engine class through the build's class list (RegisterAllClasses)
// into the global class registry unless it has them (the player does this once
// during engine initialisation).
void EnsureEngineClassesRegistered();
