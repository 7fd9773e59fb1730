/*
 * Keeps the argument count and array it is handed and answers name lookups by scanning that array
 * afresh, while the three mode flags are worked out once in SetCommandLine. The strings are not
 * copied, so the array must outlive every query. Before SetCommandLine the count is zero, so
 * lookups find nothing and the flags are false.
 */
#include "Runtime/Core/CommandLine/CommandLine.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/CoreStringUtility.h"

#include <cstring>

namespace
{
int gArgc;
const char* const* gArgv;
bool gIsBatchmode;
bool gIsAutomated;
bool gRunNativeTests;

bool MatchesSwitch(const char* argument, const char* name)
{
    // Just one dash is skipped: "--batchmode" is compared as "-batchmode" and does not match
    // "batchmode".
    return argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

int FindSwitch(const char* name)
{
    for (int i = 0; i < gArgc; ++i)
    {
        if (MatchesSwitch(gArgv[i], name))
            return i;
    }
    return -1;
}

void ApplyStackTraceLogType()
{
    if (!HasCommandLineArgument("stackTraceLogType"))
        return;
    // Unlike the switch name, the value is case-sensitive. A missing or unknown value leaves the
    // current types alone.
    std::string value = GetValueForArgument("stackTraceLogType");
    if (value == "None")
        SetStackTraceTypeForAllLogTypes(kStackTraceNone);
    else if (value == "ScriptOnly")
        SetStackTraceTypeForAllLogTypes(kStackTraceScriptOnly);
    else if (value == "Full")
        SetStackTraceTypeForAllLogTypes(kStackTraceFull);
}
} // namespace

void SetCommandLine(int argc, const char* const* argv)
{
    // Stored first, because the lookups below read both.
    gArgc = argc;
    gArgv = argv;
    gIsBatchmode = HasCommandLineArgument("batchmode");
    gIsAutomated = HasCommandLineArgument("automated");
    gRunNativeTests = HasCommandLineArgument("runNativeTests");
    ApplyStackTraceLogType();
}

const char* GetProgramName()
{
    return gArgc > 0 && gArgv[0] != nullptr ? gArgv[0] : "";
}

bool HasCommandLineArgument(const char* name)
{
    return FindSwitch(name) >= 0;
}

std::vector<std::string> GetValuesForArgument(const char* name)
{
    std::vector<std::string> values;
    int index = FindSwitch(name);
    if (index < 0)
        return values;
    // For "-a x y -b z", asking for "a" gives x and y. A negative number such as "-5" also ends
    // the list.
    for (int i = index + 1; i < gArgc && gArgv[i][0] != '-'; ++i)
        values.emplace_back(gArgv[i]);
    return values;
}

std::string GetValueForArgument(const char* name)
{
    std::vector<std::string> values = GetValuesForArgument(name);
    return values.empty() ? std::string() : values.front();
}

bool IsBatchmode()
{
    return gIsBatchmode;
}

bool IsInteractiveSession()
{
    return !gIsBatchmode && !gIsAutomated;
}

bool IsRunningNativeTests()
{
    return gRunNativeTests;
}
