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

struct LogRecord
{
    const char* message = "";
    const char* listenerStackTrace = "";
    const char* consoleStackTrace = "";
    int32_t errorNumber = 0;
    const char* file = "";
    int32_t line = 0;
    uint32_t mode = 0;
    int32_t instanceID = 0;
    int32_t identifier = 0;
    int64_t extra = 0;
};

LogType LogTypeFromMode(uint32_t mode);
int ConsoleLevelFromMode(uint32_t mode);

// The one routine through which engine code reports errors, warnings and logs.
// Callable from any thread; never fails.
void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                int32_t instanceID = 0, int32_t identifier = 0, int64_t extra = 0);
inline void LogMessage(const std::string& message, uint32_t mode, int32_t instanceID = 0)
{
    LogMessage(message.c_str(), 0, "", 0, mode, instanceID);
}

inline void ErrorString(const std::string& message, int32_t instanceID = 0)
{
    LogMessage(message, kLogModeError, instanceID);
}
inline void WarningString(const std::string& message, int32_t instanceID = 0)
{
    LogMessage(message, kLogModeWarning, instanceID);
}
inline void LogString(const std::string& message, int32_t instanceID = 0)
{
    LogMessage(message, kLogModeLog, instanceID);
}

// Logs a (message, mode, instanceID) triple once until ClearLogMessageOnceSet.
void LogMessageOnce(const std::string& message, uint32_t mode, int32_t instanceID);
void ClearLogMessageOnceSet();

// Listeners and console; a report made while this thread dispatches one is dropped.
void DispatchLogRecord(const LogRecord& record);

// The managed stack-trace provider; the scripting runtime installs it.
using StackTraceProvider = void (*)(const std::string& message, std::string& listenerStackTrace,
                                    std::string& consoleStackTrace, int32_t errorNumber, std::string& file,
                                    int32_t* line, uint32_t mode, int32_t instanceID);
void SetStackTraceProvider(StackTraceProvider provider);

void SetStackTraceTypeForLogType(uint32_t logType, int32_t value);
void SetStackTraceTypeForAllLogTypes(int32_t value);
int32_t GetStackTraceTypeForLogType(uint32_t logType);

// Returns false when the hook handled the text (nothing more is printed).
using ConsoleOutputHook = bool (*)(int level, const char* format, va_list args);
void SetConsoleOutputHook(ConsoleOutputHook hook);

int PrintConsoleWithLevel(int level, const char* format, va_list args);
int PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintLongText(const char* text, int maxLineLength = -1);

// vsnprintf into a 10,240-byte buffer: longer output is cut at 10,239 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatVA(const char* format, va_list args);
