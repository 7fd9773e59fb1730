// Internal calls of RovedEngine.Debug: a script's message into the engine's log.

#include "Managed/Engine/Debug.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
// The managed side hands over the message's text. The record names no engine
// source: the message is the script's, and the managed stack-trace stage supplies
// the script's location where one is known.
void LogScriptMessage(ScriptingObjectPtr text, uint32_t mode)
{
    const std::string message = ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(text));
    LogMessage(message.c_str(), 0, "", 0, mode);
}

void Debug_Log(ScriptingObjectPtr text)
{
    LogScriptMessage(text, kLogModeLog);
}

void Debug_LogWarning(ScriptingObjectPtr text)
{
    LogScriptMessage(text, kLogModeWarning);
}

void Debug_LogError(ScriptingObjectPtr text)
{
    LogScriptMessage(text, kLogModeError);
}
} // namespace

void RegisterDebugInternalCalls()
{
    RegisterInternalCall(RovedEngine::DebugCalls::Log, &Debug_Log);
    RegisterInternalCall(RovedEngine::DebugCalls::LogWarning, &Debug_LogWarning);
    RegisterInternalCall(RovedEngine::DebugCalls::LogError, &Debug_LogError);
}
