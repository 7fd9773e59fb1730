// RovedEngine.Debug: script messages reach the engine's log with their log type.

#include "Managed/Engine/Debug.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

TEST(ManagedDebug, MessagesReachTheLogAsTheirTextWithTheirLogType)
{
    StartScriptingRuntimeForTests();
    LogCapture log;
    ConsoleCapture console;
    RovedEngine::Debug::Log(ri2var::StringNew("Start on Sample"));
    RovedEngine::Debug::LogWarning(nullptr);
    RovedEngine::Debug::LogError(ri2var::StringNew("broken"));
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Start on Sample", log.Entries()[0].message);
    EXPECT_EQ(kLogTypeLog, log.Entries()[0].type);
    EXPECT_EQ("Null", log.Entries()[1].message);
    EXPECT_EQ(kLogTypeWarning, log.Entries()[1].type);
    EXPECT_EQ(kLogTypeError, log.Entries()[2].type);
    EXPECT_NE(std::string::npos, console.Text().find("Start on Sample"));
    // The location is the script's to give: no engine source is named.
    EXPECT_NE(std::string::npos, console.Text().find("broken\n \n(Filename:  Line: 0)")) << console.Text();
}
