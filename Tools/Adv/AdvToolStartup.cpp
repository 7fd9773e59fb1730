#include "Tools/Adv/AdvToolStartup.h"

#include "Game/ADV/AdvAssembly.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/iPhone/Notifications.h"

#include <cstdarg>
#include <cstdlib>

namespace
{
// The tools print what was logged themselves, once, after what they read.
bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

// The engine's report of managed members it has no class for (the player
// prints it at start-up) says nothing about what a tool reads.
bool IsStartUpReport(const std::string& message)
{
    return message.rfind("Unable to find ", 0) == 0;
}

void CollectErrors(void* errors, const std::string& message, const std::string&, LogType type, bool)
{
    if ((type == kLogTypeError || type == kLogTypeAssert || type == kLogTypeException) && !IsStartUpReport(message))
        static_cast<std::vector<std::string>*>(errors)->push_back(message);
}
} // namespace

void StartAdvTool(const char* name, std::vector<std::string>* collectedErrors)
{
    // As the player starts without graphics: the framework's scene lookups (the
    // project settings, the managers' instances) find the engine's classes.
    static const char* arguments[] = {nullptr, "-batchmode"};
    arguments[0] = name;
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    CreatePathNamePersistentManager();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
        std::abort();
    // The asset cache keeps the files it writes out of the device backup through
    // the iOS device call, as in the player.
    RegisterNotificationInternalCalls();
    if (collectedErrors != nullptr)
        GetGlobalCallbacks().logMessageReceived.Register(&CollectErrors, collectedErrors);
}
