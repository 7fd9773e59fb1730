#include "External/ManagedRuntime/Runtime.h"
#include "External/UIKit/CADisplayLink.h"
#include "Game/App/AppAssembly.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Tests/ScriptPlayer/LifeCycleScripts.h"

namespace
{
// Game time follows the display clock, which a free-running headless player
// advances by one period per frame: waits in seconds then end in the same frame
// on every run, however fast the frames really run.
void UseDisplayClock()
{
    if (TimeManager* time = GetTimeManager())
    {
        time->SetMonotonicClock(&CACurrentMediaTime);
        // Time so far was counted on the process clock.
        time->ResetTime(GetPlayModeFlag());
    }
}
} // namespace

// The player's main with the test assemblies: the app's and the life-cycle scripts.
void RegisterMonoModules()
{
    ri2var::RegisterAssembly(App::kAppAssembly);
    ri2var::RegisterAssembly(LifeCycle::kLifeCycleAssembly);
    GetGlobalCallbacks().beforeFirstLevelLoad.Register(&UseDisplayClock);
}
