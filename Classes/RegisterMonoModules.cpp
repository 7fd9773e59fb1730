#include "External/ManagedRuntime/Runtime.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/App/AppAssembly.h"
#include "Runtime/WebRequest/RovedWebRequest.h"

// The app's managed assemblies compiled into the player, and the engine modules
// linked into it, registered before the runtime starts.
void RegisterMonoModules()
{
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    ri2var::RegisterAssembly(App::kAppAssembly);
    RegisterWebRequestModule();
}
