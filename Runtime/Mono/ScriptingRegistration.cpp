// The scripting bridge's registration lists: its own internal-call groups and the
// engine's managed assembly have a line here; the modules above the bridge add
// their groups as the program starts (AddModuleInternalCalls), and the app's
// assemblies are registered by the shell (Classes/RegisterMonoModules.cpp).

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
