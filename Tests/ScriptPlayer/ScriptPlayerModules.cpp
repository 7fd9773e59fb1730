#include "External/ManagedRuntime/Runtime.h"
#include "Game/App/AppAssembly.h"
#include "Tests/ScriptPlayer/LifeCycleScripts.h"

// The player's main with the test assemblies: the app's and the life-cycle scripts.
void RegisterMonoModules()
{
    ri2var::RegisterAssembly(App::kAppAssembly);
    ri2var::RegisterAssembly(LifeCycle::kLifeCycleAssembly);
}

// The test player links no native plug-ins.
void RegisterPlugins()
{
}
