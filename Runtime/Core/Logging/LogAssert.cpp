/*
 * Turns each report into a LogRecord, adds stack traces according to the policy of its log type,
 * and hands it first to the registered listeners and then to the console. Checks, assertions,
 * log-once messages and platform records all funnel into LogMessage, which runs the stack-trace
 * stage before DispatchLogRecord. The mode bits decide both the log type and the console level,
 * through two separate mappings. Console text passes through PrintConsoleWithLevel, where an
 * installed hook may take it over before it reaches stdout.
 */
#include "Runtime/Core/Logging/LogAssert.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include "External/Platform/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>
#include <unistd.h>

namespace
{
constexpr size_t kFormatBufferSize = 10240;
constexpr int kDefaultLongTextLineLength = 1023;
const char kFullStackTraceText[] = "Stacktrace is not supported on this platform.";

// Indexed by LogType. Plain logs (index 3) start without a trace, which also selects their short
// console form. Constant initialisation makes the table valid for reports made while static
// objects are still being constructed.
constinit int32_t gStackTraceTypes[6] = {kStackTraceScriptOnly, kStackTraceScriptOnly, kStackTraceScriptOnly,
                                         kStackTraceNone,       kStackTraceScriptOnly, kStackTraceScriptOnly};
// Read by every thread that logs, set by the main thread at start and shutdown.
std::atomic<StackTraceProvider> gStackTraceProvider{nullptr};
// Installed and removed on one thread while others print (the loading thread
// reports the files it closes).
std::atomic<ConsoleOutputHook> gConsoleOutputHook{nullptr};
// Set while this thread is inside DispatchLogRecord. Being per thread, it leaves reports from
// other threads unaffected.
thread_local bool tDispatching;

// The log-once keys, ordered by instance ID, then mode, then message bytes.
// LogMessage runs on any thread, so the set is guarded.
struct LogOnceKey
{
    std::string message;
    uint32_t mode;
    int32_t instanceID;

    bool operator<(const LogOnceKey& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        // The shared prefix is compared first and length breaks the tie, so "ab" sorts before
        // "abc". Messages with equal bytes, mode and instance ID count as the same key.
        size_t common = std::min(message.size(), other.message.size());
        int order = std::memcmp(message.data(), other.message.data(), common);
        if (order != 0)
            return order < 0;
        return message.size() < other.message.size();
    }
};

struct LogOnceSet
{
    Mutex mutex;
    std::set<LogOnceKey> keys;
};

StaticObjectHolder<LogOnceSet> gLogOnceSet(kMemUtility, "LogMessages", "Logging",
                                           StaticObjectCreation::InStaticInitialization);

FILE* ConsoleStream()
{
    static FILE* stream = stdout;
    return stream;
}

bool ContainsLineBreak(const std::string& text)
{
    return text.find('\n') != std::string::npos;
}

int PrintConsoleLevelFormat(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = PrintConsoleWithLevel(level, format, args);
    va_end(args);
    return result;
}

// Fills in the record's traces. The strings belong to the caller because the record stores only
// pointers into them, so they must live until dispatch is over. With type none, or script-only
// without a provider, the traces stay empty.
void RunStackTraceStage(LogRecord& record, std::string& file, std::string& listenerStack, std::string& consoleStack)
{
    int32_t type = gStackTraceTypes[LogTypeFromMode(record.mode)];
    const StackTraceProvider provider = gStackTraceProvider.load(std::memory_order_acquire);
    if (type == kStackTraceScriptOnly && provider != nullptr)
    {
        // The provider receives file and line by reference and may replace them, so it works on a
        // copy of the name and the record is pointed at the result afterwards.
        file = record.file;
        provider(record.message, listenerStack, consoleStack, record.errorNumber, file, &record.line,
                            record.mode, record.instanceID);
        record.file = file.c_str();
        record.listenerStackTrace = listenerStack.c_str();
        record.consoleStackTrace = consoleStack.c_str();
    }
    else if (type == kStackTraceFull)
    {
        record.listenerStackTrace = kFullStackTraceText;
        record.consoleStackTrace = kFullStackTraceText;
    }
}
} // namespace

// The first matching mask wins, so the order matters. 0x20104 shares bit 0x100 with the error mask
// but is an exception because 0x20000 is tested first; 0x804 is an error through 0x800, and 0x200
// is a warning.
LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// Works independently of the log type: 0x804 gives level 3 through bit 0x4 although its type is
// error. Mode 0x200 gives 2, 0x2 gives 1, and 0x1 matches no mask and gives 0.
int ConsoleLevelFromMode(uint32_t mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                int32_t instanceID, int32_t identifier, int64_t extra)
{
    LogRecord record;
    // Null text becomes an empty string, since the later stages build std::string objects from
    // these pointers. The record borrows the caller's text, so it is valid only during this call.
    record.message = message != nullptr ? message : "";
    record.errorNumber = errorNumber;
    record.file = file != nullptr ? file : "";
    record.line = line;
    record.mode = mode;
    record.instanceID = instanceID;
    record.identifier = identifier;
    record.extra = extra;
    std::string providedFile, listenerStack, consoleStack;
    RunStackTraceStage(record, providedFile, listenerStack, consoleStack);
    DispatchLogRecord(record);
}

bool RegisterLogListener(LogListenerFunction function, void* userData)
{
    return GetGlobalCallbacks().logMessageReceived.Register(function, userData);
}

void UnregisterLogListener(LogListenerFunction function)
{
    GetGlobalCallbacks().logMessageReceived.Unregister(function);
}

void DispatchLogRecord(const LogRecord& record)
{
    // A listener that logs would otherwise re-enter this function without end. Its nested record
    // reaches neither the listeners nor the console.
    if (tDispatching)
        return;
    tDispatching = true;

    const LogType type = LogTypeFromMode(record.mode);
    const std::string message = record.message;
    GetGlobalCallbacks().logMessageReceived.Invoke(message, std::string(record.listenerStackTrace), type,
                                                   CurrentThreadIsMainThread());

    std::string consoleText = message + "\n" + record.consoleStackTrace;
    const int level = ConsoleLevelFromMode(record.mode);
    // The long form adds file, line and any error number. Bits 0x300 force it even when the type's
    // trace is off: a 0x200 warning keeps its location, while a 0x1 error prints just its message.
    if (gStackTraceTypes[type] != kStackTraceNone || (record.mode & 0x300) != 0)
    {
        const bool multiLine = ContainsLineBreak(consoleText);
        std::string errorPrefix = record.errorNumber != 0 ? Format("Error: %i ", record.errorNumber) : std::string();
        PrintConsoleLevelFormat(level, "%s %s(%sFilename: %s Line: %i)%s", consoleText.c_str(), multiLine ? "\n" : "",
                                errorPrefix.c_str(), record.file, record.line, multiLine ? "\n\n" : "\n");
    }
    else
    {
        PrintConsoleLevelFormat(level, "%s\n", record.message);
    }
    tDispatching = false;
}

void ReportCheck(uint32_t mode, int32_t instanceID, const char* file, int32_t line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // FormatVA limits the text to its buffer, so a longer check message arrives cut.
    const std::string message = FormatVA(format, args);
    va_end(args);
    LogMessage(message.c_str(), 0, file, line, mode, instanceID);
}

void ReportVerifyFailure(const char* message, const char* file, int32_t line)
{
    // Logged before aborting so that listeners get the record. If the failure happens inside a
    // listener, this record is dropped as nested and the stderr line below still tells the reason.
    LogMessage(message, 0, file, line, kLogModeAssert);
    // abort() drops what the console stream still buffers: the reason also goes to
    // unbuffered stderr, where a crash report or a death test finds it.
    std::fprintf(stderr, "%s (%s:%d)\n", message, file, line);
    std::abort();
}

void ReportAssertionFailure(const char* condition, const char* file, int32_t line)
{
    ReportVerifyFailure(Format("Assertion failed: %s", condition).c_str(), file, line);
}

void LogMessageOnce(const std::string& message, uint32_t mode, int32_t instanceID)
{
    if (LogOnceSet* set = gLogOnceSet.GetIfCreated())
    {
        // The insertion decides which of several threads makes the report. The lock ends with this
        // block, before LogMessage runs, so a listener may itself call LogMessageOnce or
        // ClearLogMessageOnceSet without waiting on a mutex its own thread holds.
        MutexLock lock(set->mutex);
        if (!set->keys.insert(LogOnceKey{message, mode, instanceID}).second)
            return;
    }
    LogMessage(message.c_str(), 0, "", 0, mode, instanceID);
}

void ClearLogMessageOnceSet()
{
    if (LogOnceSet* set = gLogOnceSet.GetIfCreated())
    {
        MutexLock lock(set->mutex);
        set->keys.clear();
    }
}

void SetStackTraceProvider(StackTraceProvider provider)
{
    gStackTraceProvider.store(provider, std::memory_order_release);
}

void SetStackTraceTypeForLogType(uint32_t logType, int32_t value)
{
    // The index is unsigned, so a negative value converts to a large one and is ignored too.
    if (logType < 6)
        gStackTraceTypes[logType] = value;
}

void SetStackTraceTypeForAllLogTypes(int32_t value)
{
    for (int32_t& entry : gStackTraceTypes)
        entry = value;
}

int32_t GetStackTraceTypeForLogType(uint32_t logType)
{
    return logType < 6 ? gStackTraceTypes[logType] : kStackTraceNone;
}

void SetConsoleOutputHook(ConsoleOutputHook hook)
{
    gConsoleOutputHook.store(hook, std::memory_order_release);
}

// Gives 0 when the hook consumed the text, otherwise the result of vfprintf. The level is passed
// to the hook alone; the stream output does not show it.
int PrintConsoleWithLevel(int level, const char* format, va_list args)
{
    if (const ConsoleOutputHook hook = gConsoleOutputHook.load(std::memory_order_acquire))
    {
        va_list copy;
        // The hook may use up its argument list, and vfprintf below still needs the original from
        // the start.
        va_copy(copy, args);
        bool alsoPrint = hook(level, format, copy);
        va_end(copy);
        if (!alsoPrint)
            return 0;
    }
    FILE* stream = ConsoleStream();
    if (stream == nullptr)
        return 0;
    int written = std::vfprintf(stream, format, args);
    std::fflush(stream);
    return written;
}

int PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Level 5 lies outside the 0 to 3 of ConsoleLevelFromMode, so a hook can tell direct prints
    // from log records.
    int result = PrintConsoleWithLevel(5, format, args);
    va_end(args);
    return result;
}

// Prints the text in pieces, each ending at a line break or at the length limit; a negative limit
// selects the default. With limit 4, "abcdef\n\ngh" prints as "abcd", "ef" and "gh": runs of
// breaks collapse, so blank lines vanish.
void PrintLongText(const char* text, int maxLineLength)
{
    if (maxLineLength < 0)
        maxLineLength = kDefaultLongTextLineLength;
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    while (isBreak(*text))
        ++text;
    std::string piece;
    while (*text != '\0')
    {
        int length = 0;
        while (text[length] != '\0' && !isBreak(text[length]) && length < maxLineLength)
            ++length;
        piece.assign(text, size_t(length));
        // The piece is passed as an argument, not as the format, so percent signs in the text
        // print as they are.
        PrintConsole("%s\n", piece.c_str());
        text += length;
        if (isBreak(*text))
        {
            while (isBreak(*text))
                ++text;
        }
    }
}

std::string FormatVA(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    // vsnprintf ends the buffer with a terminator even when it cuts the output, so building the
    // string from it stays in bounds.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatVA(format, args);
    va_end(args);
    return result;
}

namespace
{
constexpr uint32_t LogModeOfPlatformLevel(PlatformLogLevel level)
{
    switch (level)
    {
    case PlatformLogLevel::kError:
        return kLogModeError;
    case PlatformLogLevel::kWarning:
        return kLogModeWarning;
    case PlatformLogLevel::kLog:
        break;
    }
    // Also the answer for a value outside the named levels.
    return kLogModeLog;
}

// The platform stand-ins report into this log from the start of the process, in
// every program that logs (this file is linked wherever LogMessage is), so that
// their records reach the listeners and the console as the engine's own do.
[[maybe_unused]] const bool gPlatformLogInstalled = (SetPlatformLogHandler(&LogPlatformRecord), true);
} // namespace

void LogPlatformRecord(const PlatformLogRecord& record)
{
    const uint32_t mode = LogModeOfPlatformLevel(record.level);
    // The log-once path takes no location, so the record's file and line are used only in the
    // other branch.
    if (record.once)
        LogMessageOnce(record.message, mode, 0);
    else
        LogMessage(record.message, 0, record.file, record.line, mode);
}
