#pragma once

// RovedEngine.Debug: scripts write to the engine's log. Every call goes through one
// logger (RovedEngine.ScriptLogger), which drops what its filter rejects and hands
// the rest to its output; the default output (RovedEngine.DebugLogHandler) formats
// the text and passes it to the engine through two internal calls.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/BaseClasses/Object.h"

namespace RovedEngine
{

// 0 error, 1 assertion, 2 warning, 3 plain message, 4 exception.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
void Describe(ri2var::ClassBuilder<LogType>& c);

namespace DebugLogHandlerCalls
{
using ri2var::InternalCall;
inline constexpr InternalCall<"RovedEngine.DebugLogHandler::Internal_Log(RovedEngine.LogType,System.String,"
                              "RovedEngine.Object)",
                              void(LogType, System::String*, RovedEngine::Object*)>
    Internal_Log;
inline constexpr InternalCall<"RovedEngine.DebugLogHandler::Internal_LogException(System.Exception,"
                              "RovedEngine.Object)",
                              void(System::Exception*, RovedEngine::Object*)>
    Internal_LogException;
} // namespace DebugLogHandlerCalls

namespace DebugCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.Debug::get_isDebugBuild()", bool()> get_isDebugBuild;
} // namespace DebugCalls

// Where a logger sends what it lets through.
struct ILogOutput : System::Object
{
    void LogFormat(LogType logType, RovedEngine::Object* context, System::String* format, ri2var::Array<System::Object*>* args);
    void LogException(System::Exception* exception, RovedEngine::Object* context);
    static void Describe(ri2var::ClassBuilder<ILogOutput>& c);
};

// How RovedEngine.Debug reaches its logger.
struct IScriptLogger : System::Object
{
    void Log(LogType logType, System::Object* message);
    void Log(LogType logType, System::Object* message, RovedEngine::Object* context);
    static void Describe(ri2var::ClassBuilder<IScriptLogger>& c);
};

// The engine's log as a log output.
struct DebugLogHandler : System::Object
{
    void Ctor() {}
    // Composite formatting of the arguments, then the engine's log.
    void LogFormat(LogType logType, RovedEngine::Object* context, System::String* format, ri2var::Array<System::Object*>* args);
    void LogException(System::Exception* exception, RovedEngine::Object* context);

    static void Describe(ri2var::ClassBuilder<DebugLogHandler>& c);

private:
    static void Internal_Log(LogType level, System::String* msg, RovedEngine::Object* obj)
    {
        DebugLogHandlerCalls::Internal_Log(level, msg, obj);
    }
    static void Internal_LogException(System::Exception* exception, RovedEngine::Object* obj)
    {
        DebugLogHandlerCalls::Internal_LogException(exception, obj);
    }
};

// A log type filter in front of an output. The three fields are written only by
// the constructor (and their setters), so loggers are shared across threads freely.
struct ScriptLogger : System::Object
{
    ILogOutput* m_Output;
    bool m_Enabled;
    LogType m_FilterType;

    void Ctor(ILogOutput* output);

    ILogOutput* get_logHandler() { return m_Output; }
    void set_logHandler(ILogOutput* value) { m_Output = value; }
    bool get_logEnabled() { return m_Enabled; }
    void set_logEnabled(bool value) { m_Enabled = value; }
    LogType get_filterLogType() { return m_FilterType; }
    void set_filterLogType(LogType value) { m_FilterType = value; }

    // Enabled, and the type is an exception or at most the filter type.
    bool AcceptsType(LogType logType);
    // The message's ToString; a marker word for null so that the line is never empty.
    static System::String* GetText(System::Object* message);

    void Log(LogType logType, System::Object* message);
    void Log(LogType logType, System::Object* message, RovedEngine::Object* context);
    void LogFormat(LogType logType, RovedEngine::Object* context, System::String* format, ri2var::Array<System::Object*>* args);
    // Only the enabled flag applies: exceptions pass any type filter.
    void LogException(System::Exception* exception, RovedEngine::Object* context);

    static void Describe(ri2var::ClassBuilder<ScriptLogger>& c);

private:
    void LogText(LogType logType, System::Object* message, RovedEngine::Object* context);
};

struct Debug : System::Object
{
    static inline ScriptLogger* s_Logger; // static storage: seen by the collector

    static ScriptLogger* get_logger();
    // The build settings' debug-build flag.
    static bool get_isDebugBuild() { return DebugCalls::get_isDebugBuild(); }

    static void Log(System::Object* message);
    static void LogError(System::Object* message);
    static void LogErrorWithContext(System::Object* message, RovedEngine::Object* context);
    static void LogWarning(System::Object* message);
    static void LogWarningWithContext(System::Object* message, RovedEngine::Object* context);
    static void LogWarningFormatWithContext(RovedEngine::Object* context, System::String* format,
                                            ri2var::Array<System::Object*>* args);
    static void LogException(System::Exception* exception);
    static void LogExceptionWithContext(System::Exception* exception, RovedEngine::Object* context);

    static void Describe(ri2var::ClassBuilder<Debug>& c);
};
} // namespace RovedEngine
