#pragma once

// The managers the engine drives that sit above it (the effects and the screen's
// fade): the engine knows them by name, carries them as fields and returns them,
// and calls them through what their class descriptions install; no manager exists
// before its class is described.

#include "External/ManagedRuntime/Declare.h"

namespace Zurad
{
struct AdvEffectManager;
struct AdvTransitionManager;
} // namespace Zurad

RI2VAR_DECLARE_BY_NAME(Zurad::AdvEffectManager, "Zurad", "AdvEffectManager");
RI2VAR_DECLARE_BY_NAME(Zurad::AdvTransitionManager, "Zurad", "AdvTransitionManager");

namespace Zurad
{
struct AdvManagerCalls
{
    // Whether an effect the page waits for still runs.
    static bool (*IsEffectPageWaiting)(AdvEffectManager* effects);
    // The fade back to transparent.
    static void (*ClearTransition)(AdvTransitionManager* transition);
};
} // namespace Zurad
