// Internal calls of RovedEngine.DebugLogHandler (a script's message or exception
// into the engine's log) and of RovedEngine.Debug (whether this is a debug build).
// What follows an exception nobody caught is the application's, bound by the player.

#include "Managed/Engine/Core/Debug.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/CoreBindings/CoreBindings.h"
#include "Runtime/CoreBindings/DebugBuildQuery.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>
#include <string>

namespace
{
DebugBuildQuery s_DebugBuildQuery = nullptr;

// Every script message names this one place: the script's own location comes from
// the managed stack trace, not from the engine source that relays it.
constexpr const char* kDebugBindingsFile = "artifacts/generated/common/runtime/RovedEngineDebugBindings";
constexpr int32_t kDebugBindingsLine = 42;

constexpr uint32_t kAssertLogMode = 0x204000;
// Indexed by the managed log type (error, assertion, warning, plain message, exception).
constexpr uint32_t kLogModeOfLogType[] = {0x4100, kAssertLogMode, 0x4200, 0x4400, 0x24000};

uint32_t LogModeOfLogType(int32_t logType)
{
    if (logType < 0 || logType >= int32_t(std::size(kLogModeOfLogType)))
        return kAssertLogMode;
    return kLogModeOfLogType[logType];
}

// Managed code may log from any thread; only the main thread may look at the
// context object, which the main thread alone destroys.
int32_t ContextInstanceID(ScriptingObjectPtr context)
{
    if (context == nullptr || !CurrentThreadIsMainThread())
        return 0;
    return ScriptingGetInstanceIDOrZero(context);
}

void DebugLogHandler_Internal_Log(int32_t logType, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const std::string text = ScriptingStringToUTF8(message);
    LogMessage(text.c_str(), 0, kDebugBindingsFile, kDebugBindingsLine, LogModeOfLogType(logType),
               ContextInstanceID(context));
}

void DebugLogHandler_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr context)
{
    LogScriptingException(exception, ContextInstanceID(context));
}

bool Debug_get_isDebugBuild()
{
    return IsDebugBuild();
}
} // namespace

void SetDebugBuildQuery(DebugBuildQuery query)
{
    s_DebugBuildQuery = query;
}

bool IsDebugBuild()
{
    return s_DebugBuildQuery != nullptr && s_DebugBuildQuery();
}

void RegisterDebugInternalCalls()
{
    RegisterInternalCall(RovedEngine::DebugLogHandlerCalls::Internal_Log, &DebugLogHandler_Internal_Log);
    RegisterInternalCall(RovedEngine::DebugLogHandlerCalls::Internal_LogException,
                         &DebugLogHandler_Internal_LogException);
    RegisterInternalCall(RovedEngine::DebugCalls::get_isDebugBuild, &Debug_get_isDebugBuild);
}
