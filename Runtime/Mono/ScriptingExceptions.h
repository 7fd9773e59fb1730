#pragma once

// Managed exceptions seen from the engine: raising them from internal-call
// implementations, reading their message and stack trace, and logging them.
// A raiser formats its printf-style message into a 5,120-byte buffer on the stack
// (longer messages are cut at 5,119 characters), creates the exception and throws
// it to the managed caller; none returns.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Core/Logging/LogDispatch.h"

#include <cstdint>
#include <string>

constexpr size_t kScriptingExceptionMessageBufferSize = 5120;

[[noreturn]] void RaiseSystemException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidCastException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseRovedException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// NullReferenceException with an empty message; the object is not read.
[[noreturn]] void RaiseNullReferenceForObject(ScriptingObjectPtr object);
// ArgumentNullException without message; the text becomes the parameter name.
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseNullReferenceForNullPointer();

// The pointer, or NullReferenceException "(null)" when it is null.
template <typename T> inline T* RaiseNullReferenceIfNull(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullReferenceForNullPointer();
    return pointer;
}

struct ScriptingExceptionInfo
{
    std::string message;
    std::string processedStackTrace;
    std::string rawStackTrace;
    int32_t errorNumber = 0;
    std::string file;
    int32_t line = 0;
};

// Fills the info from the exception through the managed stack-trace helper
// (StackTraceUtility.ExtractStringFromExceptionInternal) when the engine assembly
// has it; without it, the message is the exception's class name and message.
void ScriptingExceptionGetInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
// Post-processes a raw managed stack trace through StackTraceUtility; out stays as
// it was when the helper is missing or fails.
void PostprocessStackTrace(const std::string& raw, std::string& out);
// The log pipeline's stack-trace hook: the managed stack trace of the logging thread.
void ExtractLogStackTrace(uint32_t mode, const char* file, int32_t line, std::string& processed, std::string& raw);
// Installs / removes ExtractLogStackTrace as the log pipeline's stack-trace provider.
void InstallScriptingStackTraceProvider();
void RemoveScriptingStackTraceProvider();

// The log record of a managed exception: its message (after the prefix, when
// given) and stack traces, the managed-exception mode (0x20104) and the context
// object. The record points into the texts kept beside it.
struct ScriptingExceptionLogRecord
{
    ScriptingExceptionInfo info;
    std::string message;
    LogRecord record;

    ScriptingExceptionLogRecord() = default;
    ScriptingExceptionLogRecord(const ScriptingExceptionLogRecord&) = delete;
    ScriptingExceptionLogRecord& operator=(const ScriptingExceptionLogRecord&) = delete;
};
void BuildScriptingExceptionLogRecord(ScriptingExceptionLogRecord& out, ScriptingExceptionPtr exception,
                                      int32_t contextInstanceID, const char* prefix = nullptr);

// Dispatches that record once.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix = nullptr);
