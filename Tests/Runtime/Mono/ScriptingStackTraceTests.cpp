// The log pipeline's managed stack traces.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class ScriptingStackTraceTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MonoTests::EnsureRuntime(); }
    void SetUp() override { MonoTests::LogTraceSource::s_Enabled = true; }
    void TearDown() override { MonoTests::LogTraceSource::s_Enabled = false; }
};
} // namespace

TEST_F(ScriptingStackTraceTest, ATraceGetsTheNativeFileAndLineUnlessTheModeSaysOtherwise)
{
    std::string processed, raw;
    ExtractLogStackTrace(kLogModeError, "Native.cpp", 12, processed, raw);
    EXPECT_EQ(raw, "at MonoTests.Frame()\n[Native.cpp line 12]");
    // The engine's post-processing helper is absent: the processed trace stays as it was.
    EXPECT_EQ(processed, "");

    raw.clear();
    ExtractLogStackTrace(kLogModeError | 0x4000, "Native.cpp", 12, processed, raw);
    EXPECT_EQ(raw, "at MonoTests.Frame()");
    raw.clear();
    ExtractLogStackTrace(kLogModeError | 0x40000, "Native.cpp", 12, processed, raw);
    EXPECT_EQ(raw, "");

    MonoTests::LogTraceSource::s_Enabled = false;
    ExtractLogStackTrace(kLogModeError, "Native.cpp", 12, processed, raw);
    EXPECT_EQ(raw, "");
}

TEST_F(ScriptingStackTraceTest, LoggingFromAThreadNeverAttachedGetsNoTraceAndDoesNotAttach)
{
    ConsoleCapture console;
    LogMessage("from the main thread", 0, "Native.cpp", 7, kLogModeError);
    EXPECT_NE(console.Text().find("at MonoTests.Frame()"), std::string::npos);

    console.Clear();
    std::thread worker(
        []
        {
            LogMessage("from a worker", 0, "Native.cpp", 8, kLogModeError);
            EXPECT_EQ(ri2var::ThreadGetCurrent(), nullptr);
        });
    worker.join();
    EXPECT_NE(console.Text().find("from a worker"), std::string::npos);
    EXPECT_EQ(console.Text().find("at MonoTests.Frame()"), std::string::npos);
}

TEST_F(ScriptingStackTraceTest, WithTheProviderRemovedNoManagedTraceIsAsked)
{
    ConsoleCapture console;
    RemoveScriptingStackTraceProvider();
    LogMessage("after stop", 0, "Native.cpp", 9, kLogModeError);
    InstallScriptingStackTraceProvider();
    EXPECT_NE(console.Text().find("after stop"), std::string::npos);
    EXPECT_EQ(console.Text().find("at MonoTests.Frame()"), std::string::npos);
}
