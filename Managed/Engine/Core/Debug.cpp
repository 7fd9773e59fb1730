#include "Managed/Engine/Core/Debug.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
using System::Exception;
using System::String;
using ObjectArray = Array<System::Object*>;

namespace
{
// The logger's Log places the message's text as it is: the text is an argument,
// never a format of its own, so braces in a message are printed, not parsed.
constexpr const char* kMessageFormat = "{0}";
constexpr const char* kNullMessageText = "Null";

constexpr auto kLogMessage = Overload<IScriptLogger, void(LogType, System::Object*)>(&IScriptLogger::Log);
constexpr auto kLogMessageWithContext =
    Overload<IScriptLogger, void(LogType, System::Object*, RovedEngine::Object*)>(&IScriptLogger::Log);
} // namespace

void Describe(ClassBuilder<LogType>& c)
{
    c.Name("RovedEngine", "LogType");
}

// ---- Interfaces ----

void ILogOutput::LogFormat(LogType logType, RovedEngine::Object* context, String* format, ObjectArray* args)
{
    CallVirtual<&ILogOutput::LogFormat>(this, logType, context, format, args);
}

void ILogOutput::LogException(Exception* exception, RovedEngine::Object* context)
{
    CallVirtual<&ILogOutput::LogException>(this, exception, context);
}

void ILogOutput::Describe(ClassBuilder<ILogOutput>& c)
{
    using Self = ILogOutput;
    c.Name("RovedEngine", "ILogOutput").Interface().RI2VAR_METHOD(LogFormat).RI2VAR_METHOD(LogException);
}

void IScriptLogger::Log(LogType logType, System::Object* message)
{
    CallVirtual<kLogMessage>(this, logType, message);
}

void IScriptLogger::Log(LogType logType, System::Object* message, RovedEngine::Object* context)
{
    CallVirtual<kLogMessageWithContext>(this, logType, message, context);
}

void IScriptLogger::Describe(ClassBuilder<IScriptLogger>& c)
{
    using Self = IScriptLogger;
    c.Name("RovedEngine", "IScriptLogger")
        .Interface()
        .RI2VAR_OVERLOAD(Log, void(LogType, System::Object*))
        .RI2VAR_OVERLOAD(Log, void(LogType, System::Object*, RovedEngine::Object*));
}

// ---- DebugLogHandler ----

void DebugLogHandler::LogFormat(LogType logType, RovedEngine::Object* context, String* format, ObjectArray* args)
{
    Internal_Log(logType, String::Format(format, args), context);
}

void DebugLogHandler::LogException(Exception* exception, RovedEngine::Object* context)
{
    Internal_LogException(exception, context);
}

void DebugLogHandler::Describe(ClassBuilder<DebugLogHandler>& c)
{
    using Self = DebugLogHandler;
    c.Name("RovedEngine", "DebugLogHandler")
        .Implements<ILogOutput>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(LogFormat)
        .RI2VAR_METHOD(LogException)
        .RI2VAR_METHOD(Internal_Log, kMethodPrivate)
        .RI2VAR_METHOD(Internal_LogException, kMethodPrivate);
}

// ---- ScriptLogger ----

void ScriptLogger::Ctor(ILogOutput* output)
{
    m_Output = output;
    m_Enabled = true;
    m_FilterType = LogType::Log;
}

bool ScriptLogger::AcceptsType(LogType logType)
{
    return m_Enabled && (logType == LogType::Exception || int32_t(m_FilterType) >= int32_t(logType));
}

String* ScriptLogger::GetText(System::Object* message)
{
    if (message == nullptr)
        return StringNew(kNullMessageText);
    return CallVirtual<&System::Object::ToString>(message);
}

void ScriptLogger::LogText(LogType logType, System::Object* message, RovedEngine::Object* context)
{
    if (!AcceptsType(logType))
        return;
    ObjectArray* args = NewArray<System::Object*>(1);
    args->Data()[0] = GetText(message);
    m_Output->LogFormat(logType, context, StringNew(kMessageFormat), args);
}

void ScriptLogger::Log(LogType logType, System::Object* message)
{
    LogText(logType, message, nullptr);
}

void ScriptLogger::Log(LogType logType, System::Object* message, RovedEngine::Object* context)
{
    LogText(logType, message, context);
}

void ScriptLogger::LogFormat(LogType logType, RovedEngine::Object* context, String* format, ObjectArray* args)
{
    if (AcceptsType(logType))
        m_Output->LogFormat(logType, context, format, args);
}

void ScriptLogger::LogException(Exception* exception, RovedEngine::Object* context)
{
    if (m_Enabled)
        m_Output->LogException(exception, context);
}

void ScriptLogger::Describe(ClassBuilder<ScriptLogger>& c)
{
    using Self = ScriptLogger;
    c.Name("RovedEngine", "ScriptLogger")
        .Implements<IScriptLogger>()
        .Implements<ILogOutput>()
        .RI2VAR_FIELD(m_Output, kFieldPrivate)
        .RI2VAR_FIELD(m_Enabled, kFieldPrivate)
        .RI2VAR_FIELD(m_FilterType, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_logHandler)
        .RI2VAR_METHOD(set_logHandler)
        .RI2VAR_METHOD(get_logEnabled)
        .RI2VAR_METHOD(set_logEnabled)
        .RI2VAR_METHOD(get_filterLogType)
        .RI2VAR_METHOD(set_filterLogType)
        .RI2VAR_METHOD(AcceptsType)
        .RI2VAR_METHOD(GetText, kMethodPrivate)
        .RI2VAR_OVERLOAD(Log, void(LogType, System::Object*))
        .RI2VAR_OVERLOAD(Log, void(LogType, System::Object*, RovedEngine::Object*))
        .RI2VAR_METHOD(LogFormat)
        .RI2VAR_METHOD(LogException);
}

// ---- Debug ----

namespace
{
// The class's static initialisation: once per run, whichever thread logs first.
ScriptLogger* DebugLogger()
{
    static const bool initialised = [] {
        Debug::s_Logger = New<ScriptLogger>(reinterpret_cast<ILogOutput*>(New<DebugLogHandler>()));
        return true;
    }();
    (void)initialised;
    return Debug::s_Logger;
}

IScriptLogger* DebugScriptLogger()
{
    return reinterpret_cast<IScriptLogger*>(DebugLogger());
}

ILogOutput* DebugLogOutput()
{
    return reinterpret_cast<ILogOutput*>(DebugLogger());
}
} // namespace

ScriptLogger* Debug::get_logger()
{
    return DebugLogger();
}

void Debug::Log(System::Object* message)
{
    DebugScriptLogger()->Log(LogType::Log, message);
}

void Debug::LogError(System::Object* message)
{
    DebugScriptLogger()->Log(LogType::Error, message);
}

void Debug::LogErrorWithContext(System::Object* message, RovedEngine::Object* context)
{
    DebugScriptLogger()->Log(LogType::Error, message, context);
}

void Debug::LogWarning(System::Object* message)
{
    DebugScriptLogger()->Log(LogType::Warning, message);
}

void Debug::LogWarningWithContext(System::Object* message, RovedEngine::Object* context)
{
    DebugScriptLogger()->Log(LogType::Warning, message, context);
}

void Debug::LogWarningFormatWithContext(RovedEngine::Object* context, String* format, ObjectArray* args)
{
    DebugLogOutput()->LogFormat(LogType::Warning, context, format, args);
}

void Debug::LogException(Exception* exception)
{
    DebugLogOutput()->LogException(exception, nullptr);
}

void Debug::LogExceptionWithContext(Exception* exception, RovedEngine::Object* context)
{
    DebugLogOutput()->LogException(exception, context);
}

void Debug::Describe(ClassBuilder<Debug>& c)
{
    using Self = Debug;
    c.Name("RovedEngine", "Debug")
        .Abstract()
        .Sealed()
        .RI2VAR_STATIC_FIELD(s_Logger, kFieldPrivate)
        .RI2VAR_METHOD(get_logger)
        .RI2VAR_METHOD(get_isDebugBuild)
        .RI2VAR_METHOD(Log)
        .RI2VAR_METHOD(LogError)
        .RI2VAR_METHOD(LogErrorWithContext)
        .RI2VAR_METHOD(LogWarning)
        .RI2VAR_METHOD(LogWarningWithContext)
        .RI2VAR_METHOD(LogWarningFormatWithContext)
        .RI2VAR_METHOD(LogException)
        .RI2VAR_METHOD(LogExceptionWithContext);
}
} // namespace RovedEngine
