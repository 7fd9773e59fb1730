#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// Mode flags of LogMessage. Values in use across the engine:
//   0x1 error, 0x2 assert, 0x4 plain log line, 0x200 warning (long console form),
//   0x11 / 0x8011 errors, 0x804 scripting-bridge messages, 0x20104 managed exceptions.
enum LogMode : uint32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatalError = 0x11,
    kLogModeWarning = 0x200,
    kLogModeScripting = 0x804,
    kLogModeOutOfMemory = 0x8011,
    kLogModeCorruptedFile = 0x8011, // fatal: a file on disk is damaged
    kLogModeScriptingException = 0x20104,
};

enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

enum StackTraceLogType : int32_t
{
    kStackTraceNone = 0,
    kStackTraceScriptOnly = 1,
    kStackTraceFull = 2,
};

// Where a report comes from: the default argument takes the caller's file and line.
// (The compilers' builtins, which std::source_location wraps, exist in every
// compiler the build supports; that header does not.)
struct SourceLocation
{
    const char* file;
    int32_t line;

    static constexpr SourceLocation Current(const char* file = __builtin_FILE(), int32_t line = __builtin_LINE())
    {
        return SourceLocation{file, line};
    }
};

// The one routine through which engine code reports errors, warnings and logs.
// Callable from any thread; never fails.
void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                int32_t instanceID = 0, int32_t identifier = 0, int64_t extra = 0);
// The short forms carry the caller's file and line into the record.
inline void LogMessage(const std::string& message, uint32_t mode, int32_t instanceID = 0,
                       SourceLocation where = SourceLocation::Current())
{
    LogMessage(message.c_str(), 0, where.file, where.line, mode, instanceID);
}

inline void ErrorString(const std::string& message, int32_t instanceID = 0,
                        SourceLocation where = SourceLocation::Current())
{
    LogMessage(message, kLogModeError, instanceID, where);
}
inline void WarningString(const std::string& message, int32_t instanceID = 0,
                          SourceLocation where = SourceLocation::Current())
{
    LogMessage(message, kLogModeWarning, instanceID, where);
}
inline void LogString(const std::string& message, int32_t instanceID = 0,
                      SourceLocation where = SourceLocation::Current())
{
    LogMessage(message, kLogModeLog, instanceID, where);
}

// A log listener: called for every record with its user data, the message, the
// listener stack trace, the log type and whether it runs on the main thread.
using LogListenerFunction = void (*)(void* userData, const std::string& message, const std::string& stackTrace,
                                     LogType type, bool mainThread);
// Adds the listener to the log-listener list (false when the list's 64 entries are
// taken); removing drops the first entry of the function.
bool RegisterLogListener(LogListenerFunction function, void* userData);
void UnregisterLogListener(LogListenerFunction function);

// Logs a (message, mode, instanceID) triple once until ClearLogMessageOnceSet. The
// record names no file or line: one report stands for every place that repeats it.
void LogMessageOnce(const std::string& message, uint32_t mode, int32_t instanceID);
void ClearLogMessageOnceSet();

int PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// vsnprintf into a 10,240-byte buffer: longer output is cut at 10,239 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatVA(const char* format, va_list args);

// ---- Checks -------------------------------------------------------------------------
// The one way engine code checks what it cannot go on without: when the condition
// fails, an error with the printf-style message and the caller's file and line is
// logged and the function returns the given value.
//
//     ROVED_CHECK(index < count, false, "Index %d is out of range", index);
//     ROVED_CHECK_VOID(object != nullptr, "The object is missing");
//
// The object forms carry the instance ID of the object the error is about, which
// the log shows with the record (a listener can select the object):
//
//     ROVED_CHECK_OBJECT(width > 0, GetInstanceID(), false, "Width must be positive");
//     ROVED_CHECK_OBJECT_VOID(!IsCreated(), GetInstanceID(), "Already created");
//
// The warning forms are for what the caller can shrug off (a request it ignores, a
// value it refuses): the same check and return, the record a warning instead:
//
//     ROVED_CHECK_WARNING(!IsRendering(), false, "Already rendering");
//     ROVED_CHECK_WARNING_OBJECT_VOID(std::isfinite(pitch), GetInstanceID(), "Pitch %f ignored", pitch);
//
// Where the caller decides how grave a failure is (a request that was allowed to
// fail warns, one that was not is fatal), the mode form takes the log mode:
//
//     ROVED_CHECK_IN_MODE(size <= limit, mayFail ? kLogModeWarning : kLogModeFatalError, nullptr, "Too large");
//
// ROVED_ASSERT is for what only a programming error can break: in debug builds it
// reports the condition and aborts; release builds compile it away. ROVED_VERIFY
// is for the programming errors that must stop the process in every build (where
// going on would corrupt what the process holds): it reports the message as an
// assertion with the file and line, then aborts.

// Logs a failed check's message in the mode given (an error or a warning), with the
// check's file and line and, for an object's check, its instance ID.
void ReportCheck(uint32_t mode, int32_t instanceID, const char* file, int32_t line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
[[noreturn]] void ReportAssertionFailure(const char* condition, const char* file, int32_t line);
[[noreturn]] void ReportVerifyFailure(const char* message, const char* file, int32_t line);

// The body every check form shares; returnValue is empty for the _VOID forms.
#define ROVED_CHECK_REPORTING_(condition, mode, instanceID, returnValue, ...)                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition)) [[unlikely]]                                                                                 \
        {                                                                                                              \
            ReportCheck((mode), (instanceID), __FILE__, __LINE__, __VA_ARGS__);                                        \
            return returnValue;                                                                                        \
        }                                                                                                              \
    } while (false)

#define ROVED_CHECK(condition, result, ...) ROVED_CHECK_REPORTING_(condition, kLogModeError, 0, result, __VA_ARGS__)
#define ROVED_CHECK_VOID(condition, ...) ROVED_CHECK_REPORTING_(condition, kLogModeError, 0, , __VA_ARGS__)
#define ROVED_CHECK_OBJECT(condition, instanceID, result, ...)                                                         \
    ROVED_CHECK_REPORTING_(condition, kLogModeError, instanceID, result, __VA_ARGS__)
#define ROVED_CHECK_OBJECT_VOID(condition, instanceID, ...)                                                            \
    ROVED_CHECK_REPORTING_(condition, kLogModeError, instanceID, , __VA_ARGS__)
#define ROVED_CHECK_WARNING(condition, result, ...)                                                                    \
    ROVED_CHECK_REPORTING_(condition, kLogModeWarning, 0, result, __VA_ARGS__)
#define ROVED_CHECK_WARNING_VOID(condition, ...) ROVED_CHECK_REPORTING_(condition, kLogModeWarning, 0, , __VA_ARGS__)
#define ROVED_CHECK_WARNING_OBJECT(condition, instanceID, result, ...)                                                 \
    ROVED_CHECK_REPORTING_(condition, kLogModeWarning, instanceID, result, __VA_ARGS__)
#define ROVED_CHECK_WARNING_OBJECT_VOID(condition, instanceID, ...)                                                    \
    ROVED_CHECK_REPORTING_(condition, kLogModeWarning, instanceID, , __VA_ARGS__)
#define ROVED_CHECK_IN_MODE(condition, mode, result, ...) ROVED_CHECK_REPORTING_(condition, mode, 0, result, __VA_ARGS__)

#define ROVED_VERIFY(condition, message) ((condition) ? (void)0 : ReportVerifyFailure((message), __FILE__, __LINE__))

#ifdef NDEBUG
#define ROVED_ASSERT(condition) ((void)0)
#else
#define ROVED_ASSERT(condition)                                                                                      \
    ((condition) ? (void)0 : ReportAssertionFailure(#condition, __FILE__, __LINE__))
#endif
