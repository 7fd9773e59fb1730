#pragma once

#include <cstdint>
#include <string>

// How the platform stand-ins report what goes wrong below the engine. They sit
// under the engine and cannot call its log, so a program that embeds them
// installs a handler of its own at start-up (the engine installs its log, which
// keeps each record's text, level and source location); until one is installed,
// and after it is removed, the records go to stderr.

enum class PlatformLogLevel
{
    kLog,
    kWarning,
    kError,
};

struct PlatformLogRecord
{
    PlatformLogLevel level = PlatformLogLevel::kLog;
    const char* message = "";
    const char* file = "";
    int32_t line = 0;
    // Reported once until the handler forgets what it has seen: one report stands
    // for every place that repeats it, so the record names no file or line.
    bool once = false;
};

// Called for every record, on whatever thread reports it.
using PlatformLogHandler = void (*)(const PlatformLogRecord& record);

// Installs the handler; nullptr brings back the stderr default.
void SetPlatformLogHandler(PlatformLogHandler handler);

// The stderr default: "<level>: <message> (<file>:<line>)", the location left out
// when the record has none.
void WritePlatformLogRecordToStderr(const PlatformLogRecord& record);

// The default arguments take the caller's file and line.
void PlatformLog(PlatformLogLevel level, const std::string& message, const char* file = __builtin_FILE(),
                 int32_t line = __builtin_LINE());

inline void PlatformError(const std::string& message, const char* file = __builtin_FILE(),
                          int32_t line = __builtin_LINE())
{
    PlatformLog(PlatformLogLevel::kError, message, file, line);
}
inline void PlatformWarning(const std::string& message, const char* file = __builtin_FILE(),
                            int32_t line = __builtin_LINE())
{
    PlatformLog(PlatformLogLevel::kWarning, message, file, line);
}
inline void PlatformLogLine(const std::string& message, const char* file = __builtin_FILE(),
                            int32_t line = __builtin_LINE())
{
    PlatformLog(PlatformLogLevel::kLog, message, file, line);
}

// An error that repeats wherever it is met (a folder the system lacks): the
// handler reports it once.
void PlatformErrorOnce(const std::string& message);
