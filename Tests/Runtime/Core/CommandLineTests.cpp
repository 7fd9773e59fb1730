#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Holds an argument vector while it is the process's command line, and puts the
// test runner's back afterwards.
class ScopedCommandLine
{
public:
    explicit ScopedCommandLine(std::vector<std::string> arguments) : m_Arguments(std::move(arguments))
    {
        for (const std::string& argument : m_Arguments)
            m_Pointers.push_back(argument.c_str());
        SetCommandLine(int(m_Pointers.size()), m_Pointers.data());
    }
    ~ScopedCommandLine()
    {
        static const char* const kRunner[] = {"tests"};
        SetCommandLine(1, kRunner);
        SetStackTraceTypeForLogType(kLogTypeError, kStackTraceScriptOnly);
        SetStackTraceTypeForLogType(kLogTypeAssert, kStackTraceScriptOnly);
        SetStackTraceTypeForLogType(kLogTypeWarning, kStackTraceScriptOnly);
        SetStackTraceTypeForLogType(kLogTypeLog, kStackTraceNone);
        SetStackTraceTypeForLogType(kLogTypeException, kStackTraceScriptOnly);
        SetStackTraceTypeForLogType(5, kStackTraceScriptOnly);
    }

private:
    std::vector<std::string> m_Arguments;
    std::vector<const char*> m_Pointers;
};
} // namespace

TEST(CommandLineTest, SwitchMatchesTheWholeArgumentCaseInsensitively)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool batchmode;
    };
    const Case cases[] = {
        {{"player", "-batchmode"}, true},  {{"player", "-BatchMode"}, true},
        {{"player", "--batchmode"}, false}, {{"player", "-batchmode=1"}, false},
        {{"player", "batchmode"}, false},  {{"-batchmode"}, true}, // argv[0] takes part
    };
    for (const Case& c : cases)
    {
        ScopedCommandLine line(c.arguments);
        EXPECT_EQ(c.batchmode, IsBatchmode()) << c.arguments.back();
        EXPECT_EQ(!c.batchmode, IsInteractiveSession()) << c.arguments.back();
    }
}

TEST(CommandLineTest, ValuesFollowTheFirstOccurrenceUpToTheNextSwitch)
{
    ScopedCommandLine line({"player", "-debugallocator", "-batchmode", "-level", "a", "b", "-x", "-level", "c"});
    EXPECT_TRUE(HasCommandLineArgument("debugallocator"));
    EXPECT_EQ("", GetValueForArgument("debugallocator"));
    EXPECT_TRUE(IsBatchmode());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), GetValuesForArgument("level"));
    EXPECT_TRUE(GetValuesForArgument("missing").empty());
}

TEST(CommandLineTest, AutomatedIsNotInteractive)
{
    ScopedCommandLine line({"player", "-automated"});
    EXPECT_FALSE(IsBatchmode());
    EXPECT_FALSE(IsInteractiveSession());
}

TEST(CommandLineTest, StackTraceLogTypeNeedsAnExactValue)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t logEntry;
        int32_t errorEntry;
    };
    const Case cases[] = {
        {{"player", "-stackTraceLogType", "Full"}, kStackTraceFull, kStackTraceFull},
        {{"player", "-stackTraceLogType", "None"}, kStackTraceNone, kStackTraceNone},
        {{"player", "-stackTraceLogType", "full"}, kStackTraceNone, kStackTraceScriptOnly},
        {{"player", "-stackTraceLogType"}, kStackTraceNone, kStackTraceScriptOnly},
    };
    for (const Case& c : cases)
    {
        ScopedCommandLine line(c.arguments);
        EXPECT_EQ(c.logEntry, GetStackTraceTypeForLogType(kLogTypeLog)) << c.arguments.back();
        EXPECT_EQ(c.errorEntry, GetStackTraceTypeForLogType(kLogTypeError)) << c.arguments.back();
    }
}
