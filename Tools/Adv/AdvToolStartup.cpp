#include "Tools/Adv/AdvToolStartup.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/ScriptingRuntime.h"

#include <cstdarg>

namespace
{
// The tools print what was logged themselves, once, after what they read.
bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

void CollectErrors(void* errors, const std::string& message, const std::string&, LogType type, bool)
{
    if (type == kLogTypeError || type == kLogTypeAssert || type == kLogTypeException)
        static_cast<std::vector<std::string>*>(errors)->push_back(message);
}
} // namespace

void StartAdvTool(const char* name, std::vector<std::string>* collectedErrors)
{
    SetCurrentThreadAsMainThread();
    static const char* arguments[] = {nullptr};
    arguments[0] = name;
    SetCommandLine(1, arguments);
    MemoryManager::SetupMainThreadTempAllocator();
    ExecuteInitializations();
    StartScriptingRuntime("Managed", "Managed", 1, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    if (collectedErrors != nullptr)
        GetGlobalCallbacks().logMessage.Register(&CollectErrors, collectedErrors);
}
