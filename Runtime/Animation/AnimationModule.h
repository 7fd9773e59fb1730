#pragma once

// The animation module: the engine-wide animation interface (created with the
// engine's modules), the legacy Animation and AnimationClip classes, and the
// network-state provider of Animation components.

#include <cstdint>

// The size of one state's network record: enabled byte, three unused, weight, time.
inline constexpr int32_t kAnimationNetworkRecordSize = 12;

// The class list's entries of this module.
void RegisterRuntimeAnimationClasses();
// Installs the module's creation and shutdown with the engine's modules.
void RegisterAnimationModule();
