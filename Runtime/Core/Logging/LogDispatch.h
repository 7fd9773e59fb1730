#pragma once

// The machinery behind LogMessage that only a few places configure or drive: the
// record handed to listeners and the console, the managed stack-trace provider
// and the per-type stack-trace policy, the console hook, and console printing by
// level. Reporting itself needs only LogAssert.h.

#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdarg>
#include <cstdint>
#include <string>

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
void PrintLongText(const char* text, int maxLineLength = -1);

// The handler the engine installs for the platform stand-ins' records
// (External/Platform/PlatformLog.h) when the process starts: errors, warnings and
// log lines as LogMessage reports them, with their file and line; a record to
// report once as LogMessageOnce.
struct PlatformLogRecord;
void LogPlatformRecord(const PlatformLogRecord& record);
