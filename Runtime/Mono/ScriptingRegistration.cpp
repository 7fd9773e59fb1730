// The build's registration lists. Each managed assembly compiled into the player
// and each group of the scripting bridge's own internal calls has one line here;
// the modules above the bridge add their groups as the program starts.

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Runtime/Mono/ScriptingRuntime.h"

#include <vector>

namespace
{
std::vector<void (*)()>& ModuleInternalCalls()
{
    static std::vector<void (*)()> registrations;
    return registrations;
}
} // namespace

void AddModuleInternalCalls(void (*registration)())
{
    ModuleInternalCalls().push_back(registration);
}

void RegisterAllInternalCalls()
{
    RegisterTextAssetInternalCalls();
    RegisterGameObjectCreationInternalCalls();
    RegisterMonoBehaviourInternalCalls();
    for (void (*registration)() : ModuleInternalCalls())
        registration();
}

void RegisterAllManagedAssemblies()
{
    ri2var::RegisterAssembly(RovedEngine::kRovedEngineAssembly);
}
