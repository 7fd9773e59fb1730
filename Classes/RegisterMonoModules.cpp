#include "External/ManagedRuntime/Runtime.h"
#include "Tools/SampleData/SampleScripts.h"

// The app's managed assemblies compiled into the player, registered before the
// runtime starts: for now the sample scene's scripts.
void RegisterMonoModules()
{
    ri2var::RegisterAssembly(Sample::kSampleAssembly);
}
