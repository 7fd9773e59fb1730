// The build's registration lists. Each managed assembly compiled into the player
// and each group of internal calls the engine implements has one line here.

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
    RegisterObjectCoreInternalCalls();
    RegisterTextAssetInternalCalls();
    RegisterMathInternalCalls();
    RegisterGameObjectCreationInternalCalls();
    RegisterComponentInternalCalls();
    RegisterMonoBehaviourInternalCalls();
    RegisterDebugInternalCalls();
    RegisterAnimationCurveInternalCalls();
    RegisterGradientInternalCalls();
    RegisterRectOffsetInternalCalls();
    for (void (*registration)() : ModuleInternalCalls())
        registration();
}

void RegisterAllManagedAssemblies()
{
    ri2var::RegisterAssembly(RovedEngine::kRovedEngineAssembly);
}
