/*
 * Turns a failed kit result into one logged error and a false answer, so a caller can wrap a call
 * and carry on. The main-thread check answers the same way, but can also trap in debug builds.
 */
#include "Runtime/Audio/AudioKitCheck.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <csignal>
#include <cstring>
#include <string>

namespace
{
// "/…/Runtime/Audio/AudioManager.cpp" reads "Runtime/Audio/AudioManager".
std::string ReportingUnit(const char* file)
{
    std::string unit = file != nullptr ? file : "";
    // The last match is used, so a parent folder that also contains "Runtime/" is cut off with the
    // rest.
    const size_t runtime = unit.rfind("Runtime/");
    if (runtime != std::string::npos)
        unit.erase(0, runtime);
    const size_t dot = unit.rfind('.');
    // A dot in a folder name is no extension: "a.b/File" stays whole.
    if (dot != std::string::npos && unit.find('/', dot) == std::string::npos)
        unit.erase(dot);
    return unit;
}
} // namespace

bool CheckKitCall(SoundSystem::Result result, const char* callText, SourceLocation where)
{
    if (result == SoundSystem::kOK)
        return true;
    const std::string message = Format("%s(%d) : Error executing %s (%s)", ReportingUnit(where.file).c_str(),
                                       where.line, callText, SoundSystem::ErrorString(result));
    LogMessage(message.c_str(), 0, where.file, where.line, kLogModeError);
    return false;
}

bool CheckAudioMainThread(const char* signature)
{
    if (CurrentThreadIsMainThread())
        return true;
    ErrorString(Format("Function %s may only be called from main thread!", signature));
#ifndef NDEBUG
    if (!HasCommandLineArgument("runNativeTests"))
        std::raise(SIGTRAP);
#endif
    return false;
}
