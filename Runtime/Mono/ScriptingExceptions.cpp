/*
 * Carries errors across the border between engine and managed code in both directions. The raisers
 * format a message, pick a managed exception class and throw, so control never comes back to the
 * caller. In the other direction an exception is turned into message and stack-trace texts by
 * managed helpers, packed into a log record and dispatched. The same post-processing serves
 * ordinary log messages through the installed stack-trace provider. A process-wide flag limits the
 * project-folder setup to one attempt, and a per-thread flag stops stack extraction from
 * re-entering itself.
 */
#include "Runtime/Mono/ScriptingExceptions.h"

#include "External/ManagedRuntime/ClassLibrary.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingArguments.h"
#include "Runtime/Mono/ScriptingManagedCast.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
const char kExceptionFileText[] = "currently not available on ri2var";
const char kProjectFolderText[] = "RI2VARTOBEIMPLEMENTED";

std::atomic<bool> gProjectFolderSet{false};
// Managed code run for an extraction may itself log and ask for a stack trace on the same thread.
// Being per thread, the flag does not suppress extraction for messages logged elsewhere at that
// moment.
thread_local bool tExtractingLogStackTrace;

[[noreturn]] void RaiseFormatted(ri2var::Class* klass, const char* format, va_list args)
{
    char buffer[kScriptingExceptionMessageBufferSize];
    // vsnprintf is bounded by the buffer and terminates the text, so an overlong message is cut
    // rather than overflowing.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    ri2var::Raise(ri2var::ExceptionNew(klass, buffer));
}

ri2var::Class* CorlibClass(const char* nameSpace, const char* name)
{
    ri2var::Class* klass = ri2var::ClassFromName(ri2var::GetCorlibImage(), nameSpace, name);
    // An unknown name degrades to System.Exception, so the message is still raised, though a
    // managed catch for the requested type will not match.
    return klass != nullptr ? klass : ri2var::ClassOf<System::Exception>();
}
} // namespace

// ---- Raisers ----------------------------------------------------------------------------

[[noreturn]] void RaiseSystemException(const char* nameSpace, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(CorlibClass(nameSpace, name), format, args);
}

[[noreturn]] void RaiseNullReferenceException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The class comes from ClassOf, so unlike RaiseSystemException there is no lookup by name and
    // no fallback. The typed raisers that follow work the same way.
    RaiseFormatted(ri2var::ClassOf<System::NullReferenceException>(), format, args);
}

[[noreturn]] void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(ri2var::ClassOf<System::ArgumentException>(), format, args);
}

[[noreturn]] void RaiseInvalidOperationException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(ri2var::ClassOf<System::InvalidOperationException>(), format, args);
}

[[noreturn]] void RaiseInvalidCastException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(ri2var::ClassOf<System::InvalidCastException>(), format, args);
}

[[noreturn]] void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(ri2var::ClassOf<System::Security::SecurityException>(), format, args);
}

[[noreturn]] void RaiseRovedException(const char* format, ...)
{
    // The engine assembly's exception class; without it (no engine assembly loaded)
    // the message still reaches managed code as a System.Exception.
    ri2var::Class* klass =
        ri2var::ClassFromName(ri2var::OpenAssembly(kEngineAssembly), "RovedEngine", "RovedException");
    va_list args;
    va_start(args, format);
    RaiseFormatted(klass != nullptr ? klass : ri2var::ClassOf<System::Exception>(), format, args);
}

[[noreturn]] void RaiseNullReferenceForObject(ScriptingObjectPtr)
{
    ri2var::Raise(ri2var::ExceptionNew(ri2var::ClassOf<System::NullReferenceException>(), ""));
}

[[noreturn]] void RaiseArgumentNullException(const char* parameterName)
{
    // The exception is created with no message and the name is put straight into its field. The
    // cast to ArgumentException gives access to _paramName, which ArgumentNullException inherits.
    auto* exception = reinterpret_cast<System::ArgumentException*>(
        ri2var::ExceptionNew(ri2var::ClassOf<System::ArgumentNullException>(), nullptr));
    exception->_paramName = ri2var::StringNew(parameterName);
    ri2var::Raise(exception);
}

[[noreturn]] void RaiseNullReferenceForNullPointer()
{
    ri2var::Raise(ri2var::ExceptionNew(ri2var::ClassOf<System::NullReferenceException>(), "(null)"));
}

// ---- Exception strings and stack traces -------------------------------------------------

void ScriptingExceptionGetInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    // The core classes may not be built yet, for instance when an exception occurs early; a null
    // table and a missing helper take the same fallback.
    const CoreScriptingClasses* core = GetCoreScriptingClassesIfBuilt();
    ScriptingMethodPtr extract = core != nullptr ? core->stackTraceUtilityExtractStringFromExceptionInternal : nullptr;
    if (extract == nullptr)
    {
        // Without the managed helper the message names the exception's class.
        auto* managed = reinterpret_cast<System::Exception*>(ToManaged(exception));
        // An ArgumentException with the message "bad size" becomes "System.ArgumentException: bad
        // size".
        info.message =
            ri2var::ClassGetFullName(ri2var::ObjectGetClass(managed)) + ": " + ri2var::ExceptionGetMessage(managed);
        // The caller may pass an info that was filled before, so old traces are cleared rather
        // than left beside the new message.
        info.processedStackTrace.clear();
        info.rawStackTrace.clear();
        info.errorNumber = 0;
        info.file = kExceptionFileText;
        info.line = -1;
        return;
    }

    // These locals receive the helper's results: their addresses are passed as struct arguments
    // and the managed method writes through them. They must stay in scope until the invocation
    // returns.
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    ScriptingArguments arguments;
    arguments.AddObject(exception);
    arguments.AddStruct(&message);
    arguments.AddStruct(&stackTrace);
    ScriptingExceptionPtr raised = nullptr;
    ScriptingMethodInvoke(extract, nullptr, arguments, &raised, false);
    // If the helper itself throws, the function ends here and info keeps what the caller had in
    // it.
    ROVED_CHECK_VOID(raised == nullptr,
                     "Couldn't extract exception string from exception (another exception of class '%s' was thrown "
                     "while processing the stack trace)",
                     ScriptingClassGetName(ScriptingObjectGetClass(raised)));
    if (message != nullptr)
        info.message = ScriptingStringToUTF8(message);
    std::string raw;
    if (stackTrace != nullptr)
        raw = ScriptingStringToUTF8(stackTrace);
    // The processed trace is written only if post-processing succeeds, while the raw trace is
    // stored either way.
    PostprocessStackTrace(raw, info.processedStackTrace);
    info.rawStackTrace = raw;
    info.errorNumber = 0;
    info.file = kExceptionFileText;
    info.line = -1;
}

void PostprocessStackTrace(const std::string& raw, std::string& out)
{
    const CoreScriptingClasses* core = GetCoreScriptingClassesIfBuilt();
    // The flag is taken only when the folder can be set: a trace processed before
    // the core classes are built must not use up the one setting.
    if (core != nullptr && core->stackTraceUtilitySetProjectFolder != nullptr && !gProjectFolderSet.exchange(true))
    {
        // The flag is already set when this call runs. If it throws, LogScriptingException leads
        // back into PostprocessStackTrace, which then skips this block instead of recursing.
        ScriptingArguments arguments;
        arguments.AddString(kProjectFolderText);
        ScriptingExceptionPtr raised = nullptr;
        ScriptingMethodInvoke(core->stackTraceUtilitySetProjectFolder, nullptr, arguments, &raised, false);
        if (raised != nullptr)
            LogScriptingException(raised, 0);
    }
    if (core == nullptr || core->stackTraceUtilityPostprocessStacktrace == nullptr)
        return;
    ScriptingArguments arguments;
    arguments.AddString(raw.c_str());
    arguments.AddBoolean(true);
    ScriptingExceptionPtr raised = nullptr;
    ScriptingObjectPtr result =
        ScriptingMethodInvoke(core->stackTraceUtilityPostprocessStacktrace, nullptr, arguments, &raised, false);
    if (raised != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    out = ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(result));
}

void ExtractLogStackTrace(uint32_t mode, const char* file, int32_t line, std::string& processed, std::string& raw)
{
    // Nothing is extracted when the mode has bit 0x40000, when the thread is unknown to the
    // managed runtime and so cannot run managed code, or when this thread is already extracting.
    // Both output strings then stay as they were.
    if ((mode & 0x40000) != 0 || ScriptingThreadGetCurrent() == nullptr || tExtractingLogStackTrace)
        return;
    ScriptingClassPtr utility = ScriptingFindClassByName(kEngineAssembly, "RovedEngine", "StackTraceUtility");
    ScriptingMethodPtr extract =
        utility != nullptr ? ScriptingClassFindMethod(utility, "ExtractStackTrace", 0, kScriptingMethodAny) : nullptr;
    if (extract == nullptr)
        return;
    // The flag covers just the invocation. Exceptions are returned through raised, so it is
    // cleared before any of the exits below; leaving it set would silence stack traces on this
    // thread for good.
    tExtractingLogStackTrace = true;
    ScriptingExceptionPtr raised = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvokeNoArgs(extract, nullptr, &raised);
    tExtractingLogStackTrace = false;
    if (raised != nullptr)
    {
        PrintConsole("Failed to extract ri2var stacktrace from Log message\n");
        return;
    }
    raw = ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(result));
    // An empty trace gets neither a location line nor post-processing, so processed keeps its
    // earlier text.
    if (raw.empty())
        return;
    if ((mode & 0x4000) == 0)
        raw = Format("%s\n[%s line %d]", raw.c_str(), file != nullptr ? file : "", line);
    PostprocessStackTrace(raw, processed);
}

namespace
{
void ProvideStackTrace(const std::string&, std::string& listenerStackTrace, std::string& consoleStackTrace, int32_t,
                       std::string& file, int32_t* line, uint32_t mode, int32_t)
{
    // Adapts the provider signature: listeners get the processed trace and the console gets the
    // raw one. The line pointer is read unconditionally and must not be null.
    ExtractLogStackTrace(mode, file.c_str(), *line, listenerStackTrace, consoleStackTrace);
}
} // namespace

void InstallScriptingStackTraceProvider()
{
    SetStackTraceProvider(&ProvideStackTrace);
}

void RemoveScriptingStackTraceProvider()
{
    SetStackTraceProvider(nullptr);
}

void BuildScriptingExceptionLogRecord(ScriptingExceptionLogRecord& out, ScriptingExceptionPtr exception,
                                      int32_t contextInstanceID, const char* prefix)
{
    // The texts have to be complete before their c_str() pointers are taken below. Changing
    // out.info or out.message later could leave the record pointing at freed memory.
    ScriptingExceptionGetInfo(exception, out.info);
    out.message = prefix != nullptr ? prefix + out.info.message : out.info.message;
    // Resets the fields not set below, so a reused record carries nothing over from an earlier
    // exception.
    out.record = LogRecord{};
    out.record.message = out.message.c_str();
    out.record.listenerStackTrace = out.info.processedStackTrace.c_str();
    out.record.consoleStackTrace = out.info.rawStackTrace.c_str();
    out.record.errorNumber = out.info.errorNumber;
    out.record.file = out.info.file.c_str();
    out.record.line = out.info.line;
    out.record.mode = kLogModeScriptingException;
    out.record.instanceID = contextInstanceID;
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    // The record borrows its texts from this local, so its pointers are valid only until this
    // function returns; a receiver that needs them longer has to copy them.
    ScriptingExceptionLogRecord log;
    BuildScriptingExceptionLogRecord(log, exception, contextInstanceID, prefix);
    DispatchLogRecord(log.record);
}
