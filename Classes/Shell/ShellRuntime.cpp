/*
 * Holds the shell's process-wide flags, its start-up step and its two ways of writing a line.
 * InitShellRuntime hooks uncaught exceptions, derives the version flags, then prints the first
 * terminal line and decides whether engine console text goes to the system log as well.
 * ShellConsole::Start must come before it if the console view is to do that copying. ShellLog and
 * ShellTrace check at each call whether the view runs, and otherwise write to the standard
 * streams.
 */
#include "Classes/Shell/ShellRuntime.h"

#include "Classes/Shell/ShellConsole.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <string>
#include <syslog.h>
#include <typeinfo>

bool osAtLeast70 = false;
bool osAtLeast80 = false;
bool osAtLeast81 = false;
bool osAtLeast90 = false;
bool osAtLeast91 = false;

bool renderingReady = false;
bool engineReady = false;
bool pausedBeforeResign = false;
// Atomic, like appInactive, because CallbackPresent reads both on the render thread when the
// device is threaded. A frame is shown only while both are false.
std::atomic<bool> suppressPresent{false};
std::atomic<bool> appInactive{false};
bool startRequested = false;
bool runsHeadless = false;

bool gyroscopeUpdatesEnabled = false;
bool stylusTouchDetailsEnabled = false;

namespace
{
std::terminate_handler gPreviousTerminateHandler = nullptr;

// Numeric comparison of dotted version texts ("9.10" is above "9.9").
int CompareVersions(const std::string& a, const std::string& b)
{
    // A part that one text lacks counts as 0, so "8" equals "8.0". Parts must be plain digits.
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
    {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
            x = x * 10 + (a[i++] - '0');
        while (j < b.size() && b[j] != '.')
            y = y * 10 + (b[j++] - '0');
        if (x != y)
            return x < y ? -1 : 1;
        // This may step past the end of the shorter text; the size checks then keep its later
        // parts at 0.
        ++i;
        ++j;
    }
    return 0;
}

// The readable name of an exception's type ("std::runtime_error").
std::string ExceptionName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    // The demangled text is malloc'd and already copied into name; free accepts the null of a
    // failed call.
    std::free(demangled);
    return name;
}

// One line per frame of the calling thread's stack. An exception nobody catches
// reaches the terminate handler before any unwinding, so this is the stack of the
// throw point.
std::string CallStackSymbols()
{
    void* frames[128];
    const int count = backtrace(frames, 128);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; symbols != nullptr && i < count; ++i)
        text.append(symbols[i]).append("\n");
    // The strings lie in the same block as the array, so one free releases them all.
    std::free(symbols);
    return text;
}

void UncaughtExceptionHandler()
{
    // Null when terminate was called with no exception in flight; nothing is logged then.
    if (std::exception_ptr current = std::current_exception())
    {
        const std::string stack = CallStackSymbols();
        try
        {
            // Rethrowing is how the handler reaches the exception's type and what(); both catches
            // keep it from leaving.
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            ShellLog("Uncaught exception: %s: %s\n%s", ExceptionName(typeid(exception)).c_str(), exception.what(),
                     stack.c_str());
        }
        catch (...)
        {
            const std::type_info* type = abi::__cxa_current_exception_type();
            ShellLog("Uncaught exception: %s: %s\n%s", type != nullptr ? ExceptionName(*type).c_str() : "unknown",
                     "", stack.c_str());
        }
    }
    if (gPreviousTerminateHandler != nullptr)
        gPreviousTerminateHandler();
    // A terminate handler must not return, so this ends the process if the previous one is absent
    // or returns.
    std::abort();
}
} // namespace

void InstallUncaughtExceptionHandler()
{
    // Call once only: a second call would store this handler as its own predecessor, and it would
    // call itself endlessly.
    gPreviousTerminateHandler = std::set_terminate(&UncaughtExceptionHandler);
}

void InitShellRuntime(const std::string& firstTerminalLine)
{
    InstallUncaughtExceptionHandler();

    const std::string version = UIDevice::CurrentDevice().SystemVersion();
    // Version "9.0" sets every flag up to osAtLeast90 and leaves osAtLeast91 false.
    osAtLeast70 = CompareVersions(version, "7.0") >= 0;
    osAtLeast80 = CompareVersions(version, "8.0") >= 0;
    osAtLeast81 = CompareVersions(version, "8.1") >= 0;
    osAtLeast90 = CompareVersions(version, "9.0") >= 0;
    osAtLeast91 = CompareVersions(version, "9.1") >= 0;

    std::fputs((firstTerminalLine + "\n").c_str(), stdout);
    // ftell fails when stdout has no file position, as with a pipe.
    if (std::ftell(stdout) < 0)
    {
        // The console view, when it runs, keeps the console and copies it on.
        if (ShellConsole::IsStarted())
            ShellConsole::CopyToSystemLog(true);
        else
            InstallLogOutputHook(&LogToSystemLog);
    }
}

bool LogToSystemLog(int, const char* format, va_list args)
{
    va_list copy;
    // vsyslog uses up the list it is given, so the caller's stays usable.
    va_copy(copy, args);
    vsyslog(LOG_USER | LOG_NOTICE, format, copy);
    va_end(copy);
    return true;
}

void SetFeatureFlags()
{
    gyroscopeUpdatesEnabled = false;
    stylusTouchDetailsEnabled = false;
}

void PostAppNotification(std::string_view name, NSUserInfo userInfo)
{
    UIApplication* application = UIApplication::SharedApplication();
    const void* delegate = application != nullptr ? application->Delegate() : nullptr;
    NSNotificationCenter::DefaultCenter().PostNotificationName(name, delegate, std::move(userInfo));
}

void ShellLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The arguments are read twice, first for the system log and then below, so the first reading
    // takes a copy.
    va_copy(copy, args);
    vsyslog(LOG_USER | LOG_NOTICE, format, copy);
    va_end(copy);
    // Report writes directly to the terminal and log file, not through the output hook, so the
    // line isn't copied to the system log twice.
    if (ShellConsole::IsStarted())
        ShellConsole::Report(FormatVA(format, args));
    else
        std::vfprintf(stderr, format, args);
    va_end(args);
}

void ShellTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatVA(format, args);
    va_end(args);
    if (ShellConsole::IsStarted())
        ShellConsole::Trace(line);
    else
    {
        // The empty test comes first because back() needs a character.
        if (line.empty() || line.back() != '\n')
            line += '\n';
        std::fputs(line.c_str(), stdout);
    }
}

// The version flags, the two feature flags and the terminate handler stay as they are.
void ResetShellState()
{
    renderingReady = false;
    engineReady = false;
    pausedBeforeResign = false;
    suppressPresent = false;
    appInactive = false;
    startRequested = false;
    runsHeadless = false;
}
