/*
 * Checks the logging layer from the report calls down to the printed text. Most tests install a
 * ConsoleCapture for the printed form, a LogCapture for the records listeners receive, or both,
 * then report and compare. The stack trace settings, the log-once set, the registered listeners
 * and the stack trace provider outlive a single test, so each test that changes one puts it back
 * or clears it. Small helper functions wrap the check macros, because those macros return from the
 * function they stand in. Several expectations contain this file's own path and line numbers, so
 * the layout around `__LINE__` matters.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The capture lives only for this call, so the result is exactly what one report printed. The
// fixed "File.cpp" and 7 are what the expected texts repeat.
std::string ConsoleOf(const char* message, int32_t errorNumber, uint32_t mode)
{
    ConsoleCapture console;
    LogMessage(message, errorNumber, "File.cpp", 7, mode);
    return console.Text();
}
} // namespace

TEST(LogAssertTest, ConsoleFormsFollowTheModeAndStackTraceType)
{
    struct Case
    {
        uint32_t mode;
        int32_t errorNumber;
        const char* expected;
    };
    const Case cases[] = {
        // A plain log with the initial table ("None" for logs): short form.
        {kLogModeLog, 0, "hello\n"},
        // A warning always takes the long form.
        {kLogModeWarning, 0, "hello\n \n(Filename: File.cpp Line: 7)\n\n"},
        // Errors ("ScriptOnly" initially) take the long form; the error number goes inside.
        {kLogModeError, 12, "hello\n \n(Error: 12 Filename: File.cpp Line: 7)\n\n"},
        {kLogModeError, 0, "hello\n \n(Filename: File.cpp Line: 7)\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ConsoleOf("hello", c.errorNumber, c.mode)) << c.mode;
}

TEST(LogAssertTest, LogTypeAndConsoleLevelTables)
{
    struct Case
    {
        uint32_t mode;
        LogType type;
        int level;
    };
    // Type and level are worked out separately from the same bits: 0x804 is an error by type yet
    // has level 3, the level of a plain log. With no bits set the type falls back to log, but the
    // level is 0, not 3.
    const Case cases[] = {{0x1, kLogTypeError, 0},      {0x2, kLogTypeAssert, 1},    {0x4, kLogTypeLog, 3},
                          {0x200, kLogTypeWarning, 2},  {0x11, kLogTypeError, 0},    {0x8011, kLogTypeError, 0},
                          {0x804, kLogTypeError, 3},    {0x40001, kLogTypeError, 0}, {0x20104, kLogTypeException, 3},
                          {0x0, kLogTypeLog, 0}};
    for (Case c : cases)
    {
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode)) << std::hex << c.mode;
        EXPECT_EQ(c.level, ConsoleLevelFromMode(c.mode)) << std::hex << c.mode;
    }
}

TEST(LogAssertTest, FullStackTracesSayTheyAreUnsupported)
{
    // The setting is shared by all logs, so it goes back to "None" straight after the one report;
    // the short form expected elsewhere for plain logs depends on that.
    SetStackTraceTypeForLogType(kLogTypeLog, kStackTraceFull);
    LogCapture log;
    std::string console = ConsoleOf("traced", 0, kLogModeLog);
    SetStackTraceTypeForLogType(kLogTypeLog, kStackTraceNone);
    // The long form prints the trace between the newline after the message and the " \n(" before
    // the location. An empty trace therefore leaves the line holding one space that other tests
    // expect, and here the same space follows the period.
    EXPECT_EQ("traced\nStacktrace is not supported on this platform. \n(Filename: File.cpp Line: 7)\n\n", console);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Stacktrace is not supported on this platform.", log.Entries()[0].stackTrace);
}

namespace
{
int gNestedCalls;

// Reports from inside a listener. If that report were dispatched too, this listener would be
// called again and the count would pass 1.
void LogsAgain(const std::string&, const std::string&, LogType, bool)
{
    ++gNestedCalls;
    LogMessage("nested", 0, "", 0, kLogModeLog);
}
} // namespace

TEST(LogAssertTest, AReportMadeWhileDispatchingIsDropped)
{
    gNestedCalls = 0;
    GetGlobalCallbacks().logMessageReceived.Register(&LogsAgain);
    ConsoleCapture console;
    LogMessage("outer", 0, "", 0, kLogModeLog);
    // Removed before the expectations, so later tests' reports do not come back through this
    // listener.
    GetGlobalCallbacks().logMessageReceived.Unregister(&LogsAgain);
    EXPECT_EQ(1, gNestedCalls);
    EXPECT_EQ("outer\n", console.Text());
}

TEST(LogAssertTest, LogOnceUntilCleared)
{
    // The set of keys already logged outlives a test, so it is emptied first; a key left by
    // another test would swallow the first report here.
    ClearLogMessageOnceSet();
    LogCapture log;
    LogMessageOnce("once", kLogModeLog, 5);
    LogMessageOnce("once", kLogModeLog, 5);
    LogMessageOnce("once", kLogModeLog, 6); // another object: logged again
    LogMessageOnce("once", kLogModeError, 5); // another mode: logged again
    // Text, mode and object together form the key: of the four calls only the exact repeat is
    // dropped, which leaves 3.
    EXPECT_EQ(3u, log.Count());
    ClearLogMessageOnceSet();
    LogMessageOnce("once", kLogModeLog, 5);
    EXPECT_EQ(4u, log.Count());
    // One report stands for every place that repeats it: the record names no
    // file and line 0.
    ConsoleCapture console;
    // A new text, so the earlier calls do not suppress it. The empty file name leaves two spaces
    // between "Filename:" and "Line:".
    LogMessageOnce("once warned", kLogModeWarning, 5);
    EXPECT_EQ("once warned\n \n(Filename:  Line: 0)\n\n", console.Text());
}

TEST(LogAssertTest, StressLogOnceFromManyThreadsLogsEachKeyOnce)
{
    ClearLogMessageOnceSet();
    LogCapture log;
    ConsoleCapture quiet;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            // All eight threads run through the same 200 keys, so 1600 calls compete for 200
            // records. Looking a key up and adding it must be one step, or two threads could both
            // log it.
            for (int key = 0; key < 200; ++key)
                LogMessageOnce("key " + std::to_string(key), kLogModeLog, 0);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(200u, log.Count());
    ClearLogMessageOnceSet();
}

TEST(LogAssertTest, StressConsoleCapturesComeAndGoWhileAnotherThreadPrints)
{
    // A loading thread reports what it closes while the main thread's tests
    // install and remove their console captures: each capture still holds exactly
    // what its own test printed, however the other thread's prints interleave.
    std::atomic<bool> done{false};
    // Prints empty text on purpose: it goes through the same print path as the main thread but
    // adds no characters to whichever capture is installed, so the comparison below can be exact.
    std::thread printer([&] {
        while (!done.load())
            PrintConsole("%s", "");
    });
    int wrongCaptures = 0;
    for (int round = 0; round < 2000; ++round)
    {
        ConsoleCapture capture;
        PrintConsole("round %d\n", round);
        wrongCaptures += capture.Text() != "round " + std::to_string(round) + "\n" ? 1 : 0;
    }
    // Must come before the join, because the printer loops until it sees the flag.
    done.store(true);
    printer.join();
    EXPECT_EQ(0, wrongCaptures);
}

TEST(LogAssertTest, FormatCutsAtTenThousandTwoHundredThirtyNine)
{
    std::string longText(20000, 'x');
    // The limit applies to the formatted result: 20000 characters go in and the first 10239
    // remain, without an error.
    EXPECT_EQ(10239u, Format("%s", longText.c_str()).size());
    EXPECT_EQ("7 apples", Format("%d %s", 7, "apples"));
}

TEST(LogAssertTest, PrintLongTextSplitsAtBreaksAndLength)
{
    {
        ConsoleCapture console;
        // Runs of line breaks, leading ones and "\r\n" pairs included, produce no empty lines, and
        // the last piece gets a newline although the input has none.
        PrintLongText("\n\nfirst\r\n\r\nsecond");
        EXPECT_EQ("first\nsecond\n", console.Text());
    }
    {
        ConsoleCapture console;
        // Without any break the text is cut every 1023 characters: 3000 = 1023 + 1023 + 954, each
        // piece on its own line.
        PrintLongText(std::string(3000, 'a').c_str());
        const std::string& text = console.Text();
        EXPECT_EQ(std::string(1023, 'a') + "\n" + std::string(1023, 'a') + "\n" + std::string(954, 'a') + "\n", text);
    }
}

TEST(LogAssertTest, ListenersLearnWhetherTheyRunOnTheMainThread)
{
    LogCapture log;
    ConsoleCapture quiet;
    LogMessage("main", 0, "", 0, kLogModeLog);
    std::thread other([] { LogMessage("other", 0, "", 0, kLogModeLog); });
    // Joining before the entries are read fixes their order: entry 0 is the main thread's, entry 1
    // the other's.
    other.join();
    ASSERT_EQ(2u, log.Count());
    EXPECT_TRUE(log.Entries()[0].mainThread);
    EXPECT_FALSE(log.Entries()[1].mainThread);
}

// ---- Checks and source locations ----

namespace
{
int CheckedHalf(int value)
{
    // On an odd value the macro reports and returns -1 from this function, so the halving is not
    // reached.
    ROVED_CHECK(value % 2 == 0, -1, "%d is odd", value);
    return value / 2;
}

void CheckedStore(int* slot, int value)
{
    ROVED_CHECK_VOID(slot != nullptr, "No slot for %d", value);
    *slot = value;
}
} // namespace

TEST(LogAssertTest, AFailedCheckReportsWithItsFileAndLineAndReturnsTheGivenValue)
{
    {
        // The inner scope removes this capture before the next one is installed, and shows that a
        // passing check prints nothing.
        ConsoleCapture console;
        EXPECT_EQ(4, CheckedHalf(8));
        EXPECT_EQ("", console.Text());
    }
    ConsoleCapture console;
    LogCapture log;
    EXPECT_EQ(-1, CheckedHalf(7));
    // Relies on the check returning before the store; otherwise this would write through null.
    CheckedStore(nullptr, 3);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("7 is odd", log.Entries()[0].message);
    EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
    EXPECT_EQ("No slot for 3", log.Entries()[1].message);
    EXPECT_NE(std::string::npos, console.Text().find("Filename: Tests/Runtime/Core/LogAssertTests.cpp Line: "));
}

namespace
{
// Holds only the latest record's ID. Tests set it to 0 before installing the provider, so a value
// from an earlier test cannot pass for a new one.
int32_t gReportedInstanceID;

// Stands in for the scripting layer's stack-trace provider, which hears each
// record's instance ID.
void RecordInstanceID(const std::string&, std::string&, std::string&, int32_t, std::string&, int32_t*, uint32_t,
                      int32_t instanceID)
{
    gReportedInstanceID = instanceID;
}

bool CheckedResize(int32_t instanceID, int width)
{
    ROVED_CHECK_OBJECT(width > 0, instanceID, false, "Width %d must be positive", width);
    return true;
}

void CheckedCreate(int32_t instanceID, bool created)
{
    // The condition states what must hold, so passing created as true is what makes the check
    // fail.
    ROVED_CHECK_OBJECT_VOID(!created, instanceID, "Object %d is created already", instanceID);
}
} // namespace

TEST(LogAssertTest, AFailedObjectCheckNamesItsObjectInTheRecord)
{
    ConsoleCapture console;
    LogCapture log;
    gReportedInstanceID = 0;
    SetStackTraceProvider(&RecordInstanceID);
    EXPECT_TRUE(CheckedResize(42, 3));
    EXPECT_EQ(0u, log.Count());
    EXPECT_FALSE(CheckedResize(42, -3));
    // Saved now, because the next failing check overwrites the global with -7.
    const int32_t afterResize = gReportedInstanceID;
    CheckedCreate(-7, true);
    // Removed ahead of the ASSERT below, which leaves the test on failure and would otherwise keep
    // the provider installed for later tests.
    SetStackTraceProvider(nullptr);
    EXPECT_EQ(42, afterResize);
    EXPECT_EQ(-7, gReportedInstanceID);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Width -3 must be positive", log.Entries()[0].message);
    EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
    EXPECT_EQ("Object -7 is created already", log.Entries()[1].message);
    EXPECT_NE(std::string::npos, console.Text().find("Filename: Tests/Runtime/Core/LogAssertTests.cpp Line: "));
}

namespace
{
// Each line constant names the line of the check below it.
constexpr int kWarnedHalfLine = __LINE__ + 3;
int WarnedHalf(int value)
{
    ROVED_CHECK_WARNING(value % 2 == 0, -1, "%d is odd; halving refused", value);
    return value / 2;
}

// Constant, signature, opening brace and check have to stay on consecutive lines. Any line added
// between them, even a comment, moves the check away from the number the constant holds.
constexpr int kWarnedStoreLine = __LINE__ + 3;
void WarnedStore(int* slot, int value)
{
    ROVED_CHECK_WARNING_VOID(slot != nullptr, "No slot for %d", value);
    *slot = value;
}

// The check's text is a format string, so its "100%%" is reported as "100%", as the case table
// expects.
constexpr int kWarnedResizeLine = __LINE__ + 3;
bool WarnedResize(int32_t instanceID, int width)
{
    ROVED_CHECK_WARNING_OBJECT(width > 0, instanceID, false, "Width %d ignored (100%% of it)", width);
    return true;
}

constexpr int kWarnedCreateLine = __LINE__ + 3;
void WarnedCreate(int32_t instanceID, int* creations)
{
    ROVED_CHECK_WARNING_OBJECT_VOID(*creations == 0, instanceID, "Object %d is created already", instanceID);
    ++*creations;
}
} // namespace

TEST(LogAssertTest, AFailedWarningCheckWarnsWithItsFileAndLineAndReturnsTheGivenValue)
{
    struct Case
    {
        const char* form;
        // Runs the check passing or failing; true when the function returned what that outcome asks.
        bool (*run)(bool fail);
        const char* message;
        int32_t instanceID;
        int line;
    };
    // Each row drives one macro form both ways. For "result", 8 passes and gives 4, while 7 fails
    // and gives -1. The forms without an object expect instance ID 0.
    const Case cases[] = {
        {"result", [](bool fail) { return WarnedHalf(fail ? 7 : 8) == (fail ? -1 : 4); }, "7 is odd; halving refused",
         0, kWarnedHalfLine},
        {"void",
         [](bool fail)
         {
             int slot = 0;
             WarnedStore(fail ? nullptr : &slot, 3);
             return slot == (fail ? 0 : 3);
         },
         "No slot for 3", 0, kWarnedStoreLine},
        {"object", [](bool fail) { return WarnedResize(42, fail ? -3 : 3) == !fail; }, "Width -3 ignored (100% of it)",
         42, kWarnedResizeLine},
        {"object void",
         [](bool fail)
         {
             // The count ends at 1 either way: a passing check raises it from 0, a failing one
             // leaves the starting 1 alone. Running on after a failure would make it 2.
             int creations = fail ? 1 : 0;
             WarnedCreate(-7, &creations);
             return creations == 1;
         },
         "Object -7 is created already", -7, kWarnedCreateLine},
    };
    for (const Case& c : cases)
    {
        {
            ConsoleCapture console;
            LogCapture log;
            EXPECT_TRUE(c.run(false)) << c.form;
            EXPECT_EQ(0u, log.Count()) << c.form;
            EXPECT_EQ("", console.Text()) << c.form;
        }
        ConsoleCapture console;
        LogCapture log;
        // Cleared for each case, so an ID from the previous form cannot satisfy this one.
        gReportedInstanceID = 0;
        SetStackTraceProvider(&RecordInstanceID);
        const bool returned = c.run(true);
        SetStackTraceProvider(nullptr);
        EXPECT_TRUE(returned) << c.form;
        EXPECT_EQ(c.instanceID, gReportedInstanceID) << c.form;
        ASSERT_EQ(1u, log.Count()) << c.form;
        EXPECT_EQ(c.message, log.Entries()[0].message) << c.form;
        EXPECT_EQ(kLogTypeWarning, log.Entries()[0].type) << c.form;
        EXPECT_EQ(std::string(c.message) +
                      "\n \n(Filename: Tests/Runtime/Core/LogAssertTests.cpp Line: " + std::to_string(c.line) + ")\n\n",
                  console.Text())
            << c.form;
    }
}

TEST(LogAssertTest, TheShortFormsCarryTheCallersFileAndLine)
{
    ConsoleCapture console;
    // The call must stay on the very next line, since the expected text is built from this number.
    const int line = __LINE__ + 1;
    ErrorString("short");
    EXPECT_EQ("short\n \n(Filename: Tests/Runtime/Core/LogAssertTests.cpp Line: " + std::to_string(line) + ")\n\n",
              console.Text());
}

TEST(LogAssertDeathTest, AFailedVerifyStopsTheProcessInEveryBuild)
{
    ROVED_VERIFY(2 + 2 == 4, "never reported");
    // The statement runs in a child process, so the test run survives its end. The pattern is a
    // regular expression matched against the child's error output, hence the escaped parenthesis.
    EXPECT_DEATH(ROVED_VERIFY(1 + 1 == 3, "surface->buffer != 0"), "surface->buffer != 0 \\(Tests/Runtime/Core/");
}

#ifndef NDEBUG
// Compiled only without NDEBUG, as the expected abort is a matter of debug builds.
TEST(LogAssertDeathTest, AnAssertionAbortsInDebugBuilds)
{
    EXPECT_DEATH(ROVED_ASSERT(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3");
}
#endif
