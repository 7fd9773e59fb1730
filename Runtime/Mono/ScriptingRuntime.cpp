#include "Runtime/Mono/ScriptingRuntime.h"

#include "External/ManagedRuntime/Runtime.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
bool gStarted;
}

bool StartScriptingRuntime(const char* configDirectory, const char* dataDirectory, int argc, const char* const* argv)
{
    if (gStarted)
        return true;
    gStarted = true;
    // Every internal call is in the name map before the runtime itself starts.
    RegisterAllInternalCalls();
    ri2var::SetArguments(argc, argv);
    ri2var::SetConfigDirectory(configDirectory);
    ri2var::SetDataDirectory(dataDirectory);
    RegisterAllManagedAssemblies();
    ri2var::InitializeRootDomain(kScriptingRootDomainName);
    InstallScriptingWrapperServices();
    InstallScriptingStackTraceProvider();
    return true;
}

void StopScriptingRuntime()
{
    // No log message may call into managed code any more.
    RemoveScriptingStackTraceProvider();
    ri2var::Shutdown();
}

bool IsScriptingRuntimeRunning()
{
    return ri2var::IsRunning();
}
