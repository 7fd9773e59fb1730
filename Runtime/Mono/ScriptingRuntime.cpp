#include "Runtime/Mono/ScriptingRuntime.h"

#include "External/ManagedRuntime/Runtime.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
bool gStarted;

// The runtime's own threads are engine threads, with the scratch allocator that
// finalizers calling into the engine use.
void* StartEngineThread(const char* name, void* (*entry)(void*), void* userData)
{
    auto* thread = new Thread;
    thread->SetName(name);
    if (thread->Start(entry, userData))
        return thread;
    delete thread;
    return nullptr;
}

void JoinEngineThread(void* handle)
{
    auto* thread = static_cast<Thread*>(handle);
    thread->Join(false);
    delete thread;
}
} // namespace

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
    ri2var::SetThreadStarter({&StartEngineThread, &JoinEngineThread});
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
