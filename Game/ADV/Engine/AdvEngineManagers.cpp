#include "Game/ADV/Engine/AdvEngineManagers.h"

namespace Zurad
{
bool (*AdvManagerCalls::IsEffectPageWaiting)(AdvEffectManager* effects) = nullptr;
void (*AdvManagerCalls::ClearTransition)(AdvTransitionManager* transition) = nullptr;
} // namespace Zurad
