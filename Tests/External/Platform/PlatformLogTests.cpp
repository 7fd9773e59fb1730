// The platform stand-ins' records reach the engine's log as the engine's own
// reports do, and go to stderr in a program that installs no handler.

#include "External/Platform/PlatformLog.h"

#include "Runtime/Core/Logging/LogDispatch.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The three report functions share this signature. Default arguments are not part of a function
// pointer's type, so the loop must pass file and line itself.
struct LevelCase
{
    void (*report)(const std::string& message, const char* file, int32_t line);
    LogType type;
    const char* console; // what the console shows for a record at this file and line
};

TEST(PlatformLog, RecordsReachTheEngineLogWithTheirLevelAndSourceLocation)
{
    // Errors and warnings carry the file and line in the console text; a plain log line shows its
    // message alone.
    const LevelCase cases[] = {
        {&PlatformError, kLogTypeError, "platform record\n \n(Filename: Stand-in.cpp Line: 12)\n\n"},
        {&PlatformWarning, kLogTypeWarning, "platform record\n \n(Filename: Stand-in.cpp Line: 12)\n\n"},
        {&PlatformLogLine, kLogTypeLog, "platform record\n"},
    };
    for (const LevelCase& levelCase : cases)
    {
        LogCapture log;
        ConsoleCapture console;
        levelCase.report("platform record", "Stand-in.cpp", 12);
        // The assertion guards the indexing of the first entry below.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "platform record");
        EXPECT_EQ(log.Entries()[0].type, levelCase.type);
        EXPECT_EQ(console.Text(), levelCase.console);
    }
}

TEST(PlatformLog, TheCallersFileAndLineAreTheRecordsByDefault)
{
    ConsoleCapture console;
    PlatformError("from the caller");
    // This must stay directly below the call, since the expected line is computed as one less than
    // its own.
    const int line = __LINE__ - 1;
    EXPECT_EQ(console.Text(),
              "from the caller\n \n(Filename: " + std::string(__FILE__) + " Line: " + std::to_string(line) + ")\n\n");
}

TEST(PlatformLog, AnErrorToReportOnceIsReportedOnceUntilTheEngineForgetsIt)
{
    // The set of messages already reported outlives a single call, so it is cleared first to keep
    // earlier reports out, and again at the end for the tests that follow.
    ClearLogMessageOnceSet();
    LogCapture log;
    ConsoleCapture console;
    PlatformErrorOnce("The folder is missing");
    PlatformErrorOnce("The folder is missing");
    EXPECT_EQ(log.CountContaining("The folder is missing"), 1u);
    ClearLogMessageOnceSet();
    PlatformErrorOnce("The folder is missing");
    // The capture still holds the first record, so one more report makes two.
    EXPECT_EQ(log.CountContaining("The folder is missing"), 2u);
    ClearLogMessageOnceSet();
}

TEST(PlatformLog, WithoutAHandlerRecordsGoToStderr)
{
    LogCapture log;
    // With no handler set, records take the stderr path, which the capture started next picks up.
    SetPlatformLogHandler(nullptr);
    testing::internal::CaptureStderr();
    PlatformError("no engine here", "Stand-in.cpp", 7);
    PlatformLogLine("a line", "Stand-in.cpp", 8);
    PlatformErrorOnce("once");
    const std::string text = testing::internal::GetCapturedStderr();
    // The engine's handler goes back before the results are checked, so later tests log through it
    // again.
    SetPlatformLogHandler(&LogPlatformRecord);
    // PlatformErrorOnce was called without a location, and its line ends after the message.
    EXPECT_EQ(text, "error: no engine here (Stand-in.cpp:7)\nlog: a line (Stand-in.cpp:8)\nerror: once\n");
    EXPECT_TRUE(log.Entries().empty());
}
} // namespace
