#include "Classes/Shell/ShellConsole.h"

#include "Classes/Shell/ShellRuntime.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

namespace
{
// ---- State ----
// The record the engine is dispatching on this thread: its listeners hear the
// message and type first, then its console text reaches the hook.
struct DispatchedRecord
{
    bool pending = false;
    std::string message;
    std::string stackTrace;
    LogType type = kLogTypeLog;
};
thread_local DispatchedRecord tDispatched;

constexpr int kPlainConsoleLevel = 5;
constexpr std::string_view kUnableToFind = "Unable to find ";
// The engine's own managed code in a stack trace (logging, coroutine and message plumbing).
constexpr std::string_view kEngineFrames = "RovedEngine.";

struct View
{
    std::mutex mutex;
    bool started = false;
    bool verbose = false;
    bool copyToSystemLog = false;
    bool quitReported = false;
    FILE* log = nullptr;
    // Warnings and errors already on the terminal.
    std::set<std::string> shownProblems;
    std::vector<std::string> logFileOnlyScripts;
    uint64_t unableToFind = 0;
    uint64_t unableToFindCounted = 0;
    std::atomic<uint64_t> texts{0};
};
View gView;

// ---- Writing ----
void WriteTerminal(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void WriteLog(std::string_view text)
{
    if (!gView.log)
        return;
    std::fwrite(text.data(), 1, text.size(), gView.log);
    std::fflush(gView.log);
}

std::string_view WithoutTrailingBreaks(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// One line on the terminal; the lines "Unable to find ..." that went to the log
// file since the last terminal line are counted first.
void ShowLine(std::string_view line)
{
    if (gView.unableToFind > gView.unableToFindCounted)
    {
        WriteTerminal(std::to_string(gView.unableToFind - gView.unableToFindCounted) +
                      " lines \"Unable to find ...\" (managed classes and methods not built yet) are in the log "
                      "file\n");
        gView.unableToFindCounted = gView.unableToFind;
    }
    std::string text(line);
    text += '\n';
    WriteTerminal(text);
}

// ---- What the terminal shows ----
// A line of the OpenGL extension list the graphics device prints: names
// "GL_...", the first one possibly cut where the list was split into lines.
bool IsExtensionNameList(std::string_view line)
{
    size_t words = 0, names = 0;
    bool firstIsName = false;
    for (size_t at = 0; at < line.size();)
    {
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at)
        {
            const bool name = line.substr(at, end - at).starts_with("GL_");
            firstIsName = words == 0 ? name : firstIsName;
            ++words;
            names += name ? 1 : 0;
        }
        at = end + 1;
    }
    return names > 0 && (names == words || (names == words - 1 && !firstIsName));
}

// The frame of the script whose call logged the record: the first of the stack
// trace outside the engine's managed code ("App.Hooks:Wait(Int32)"); empty for
// a record no script logged.
std::string_view LoggingScriptFrame(std::string_view stackTrace)
{
    while (!stackTrace.empty())
    {
        const size_t end = std::min(stackTrace.find('\n'), stackTrace.size());
        const std::string_view frame = stackTrace.substr(0, end);
        if (!frame.empty() && frame.find(':') != std::string_view::npos && !frame.starts_with(kEngineFrames))
            return frame;
        stackTrace.remove_prefix(std::min(end + 1, stackTrace.size()));
    }
    return std::string_view();
}

// "App.Hooks" names every method of the class, "App.Hooks:Wait" that one.
bool IsLogFileOnlyScript(std::string_view frame)
{
    for (const std::string& script : gView.logFileOnlyScripts)
        if (frame.starts_with(script) && frame.size() > script.size() &&
            frame[script.size()] == (script.find(':') == std::string::npos ? ':' : '('))
            return true;
    return false;
}

void ShowRecord(const DispatchedRecord& record)
{
    if (record.type == kLogTypeLog && IsLogFileOnlyScript(LoggingScriptFrame(record.stackTrace)))
        return;
    if (std::string_view(record.message).starts_with(kUnableToFind))
    {
        ++gView.unableToFind;
        return;
    }
    if (record.type != kLogTypeLog && !gView.shownProblems.insert(record.message).second)
        return;
    ShowLine(WithoutTrailingBreaks(record.message));
}

void ShowPlainText(std::string_view text)
{
    while (!text.empty())
    {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = WithoutTrailingBreaks(text.substr(0, end));
        if (!line.empty() && !IsExtensionNameList(line))
            ShowLine(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// ---- Engine hooks ----
void HearRecord(const std::string& message, const std::string& stackTrace, LogType type, bool)
{
    tDispatched.pending = true;
    tDispatched.message = message;
    tDispatched.stackTrace = stackTrace;
    tDispatched.type = type;
}

bool TakeConsoleText(int level, const char* format, va_list args)
{
    va_list forSystemLog;
    va_copy(forSystemLog, args);
    const std::string text = FormatVA(format, args);
    const bool fromRecord = tDispatched.pending && level != kPlainConsoleLevel;
    tDispatched.pending = false;
    gView.texts.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(gView.mutex);
        WriteLog(text);
        if (gView.verbose)
            WriteTerminal(text);
        else if (fromRecord)
            ShowRecord(tDispatched);
        else
            ShowPlainText(text);
        if (gView.copyToSystemLog)
            LogToSystemLog(level, format, forSystemLog);
    }
    va_end(forSystemLog);
    return false;
}
} // namespace

namespace
{
// ---- The log file ----
// A running player holds a lock on its log file for as long as it writes it, so
// that a second player on the same bundle neither empties nor interleaves with
// the first's log: it takes the next free name instead ("Player-2.log", ...).
// Only a regular file (or a missing one) is locked; a device such as /dev/null
// is shared as it is.
constexpr int kMaxLogFiles = 100;

struct OwnLog
{
    FILE* file = nullptr;
    std::string path;
};

std::string NumberedLogPath(const std::string& path, int number)
{
    if (number == 1)
        return path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const size_t at = hasExtension ? dot : path.size();
    return path.substr(0, at) + "-" + std::to_string(number) + path.substr(at);
}

// The file opened for writing, emptied once it is this process's own; errno
// tells why when none could be opened.
OwnLog OpenOwnLog(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return {std::fopen(path.c_str(), "w"), path};
    for (int number = 1; number <= kMaxLogFiles; ++number)
    {
        const std::string candidate = NumberedLogPath(path, number);
        const int descriptor = open(candidate.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return {};
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        {
            close(descriptor);
            continue;
        }
        if (ftruncate(descriptor, 0) != 0)
        {
            const int error = errno;
            close(descriptor);
            errno = error;
            return {};
        }
        return {fdopen(descriptor, "w"), candidate};
    }
    errno = EBUSY;
    return {};
}
} // namespace

// ---- Interface ----
namespace ShellConsole
{
std::string DefaultLogFilePath(const std::string& bundlePath)
{
    return (bundlePath.empty() ? std::string(".") : bundlePath) + "/Player.log";
}

std::string Start(const ShellConsoleOptions& options)
{
    std::lock_guard<std::mutex> lock(gView.mutex);
    gView.verbose = options.verbose;
    gView.logFileOnlyScripts = options.logFileOnlyScripts;
    std::string firstLine;
    if (!options.logFilePath.empty())
    {
        const OwnLog own = OpenOwnLog(options.logFilePath);
        gView.log = own.file;
        firstLine = "Log file: " + own.path;
        if (own.path != options.logFilePath)
            firstLine += " (" + options.logFilePath + " is the log of another running player)";
    }
    if (!gView.log)
    {
        firstLine = options.logFilePath.empty() ? "No log file: the terminal shows the whole log"
                                                : "Log file: cannot write " + options.logFilePath + " (" +
                                                      std::strerror(errno) + "): the terminal shows the whole log";
        gView.verbose = true;
    }
    GetGlobalCallbacks().logMessageReceived.Register(&HearRecord);
    InstallLogOutputHook(&TakeConsoleText);
    gView.started = true;
    return firstLine;
}

void CopyToSystemLog(bool copy)
{
    std::lock_guard<std::mutex> lock(gView.mutex);
    gView.copyToSystemLog = copy;
}

bool IsStarted()
{
    std::lock_guard<std::mutex> lock(gView.mutex);
    return gView.started;
}

void Report(const std::string& line)
{
    std::lock_guard<std::mutex> lock(gView.mutex);
    const std::string_view text = WithoutTrailingBreaks(line);
    WriteLog(std::string(text) + "\n");
    ShowLine(text);
}

void Trace(const std::string& line)
{
    std::lock_guard<std::mutex> lock(gView.mutex);
    const std::string text = std::string(WithoutTrailingBreaks(line)) + "\n";
    WriteLog(text);
    if (gView.verbose)
        WriteTerminal(text);
}

void ReportQuit(int status)
{
    {
        std::lock_guard<std::mutex> lock(gView.mutex);
        if (!gView.started || gView.quitReported)
            return;
        gView.quitReported = true;
    }
    Report("The player quit with status " + std::to_string(status) + ".");
}

uint64_t TextCount()
{
    return gView.texts.load(std::memory_order_relaxed);
}

void Stop()
{
    std::lock_guard<std::mutex> lock(gView.mutex);
    if (!gView.started)
        return;
    InstallLogOutputHook(nullptr);
    GetGlobalCallbacks().logMessageReceived.Unregister(&HearRecord);
    if (gView.log)
        std::fclose(gView.log);
    gView.log = nullptr;
    gView.started = gView.verbose = gView.copyToSystemLog = gView.quitReported = false;
    gView.shownProblems.clear();
    gView.logFileOnlyScripts.clear();
    gView.unableToFind = gView.unableToFindCounted = 0;
}
} // namespace ShellConsole
