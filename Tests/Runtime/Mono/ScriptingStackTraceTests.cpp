// The log pipeline's managed stack traces.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Tests/Runtime/Mono/MonoTestClasses.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class ScriptingStackTraceTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { MonoTests::EnsureRuntime(); }
};
} // namespace

TEST_F(ScriptingStackTraceTest, ATraceGetsTheNativeFileAndLineUnlessTheModeSaysOtherwise)
{
    std::string processed, raw;
    auto extract = [&](uint32_t mode)
    {
        processed.clear();
        raw.clear();
        MonoTests::RunInManagedFrame([&] { ExtractLogStackTrace(mode, "Native.cpp", 12, processed, raw); });
    };
    extract(kLogModeError);
    EXPECT_EQ(raw, "MonoTests.Frame:Run()\n\n[Native.cpp line 12]");
    // The clean-up drops the engine's location line; before the core classes are
    // looked up it is not reached.
    EXPECT_EQ(processed, GetCoreScriptingClassesIfBuilt() != nullptr ? "MonoTests.Frame:Run()\n" : "");

    extract(kLogModeError | 0x4000);
    EXPECT_EQ(raw, "MonoTests.Frame:Run()\n");
    extract(kLogModeError | 0x40000);
    EXPECT_EQ(raw, "");

    // Outside managed code there is no managed stack.
    raw.clear();
    ExtractLogStackTrace(kLogModeError, "Native.cpp", 12, processed, raw);
    EXPECT_EQ(raw, "");
}

// The project folder is handed to the managed clean-up once a process; a trace
// processed before the core classes exist must leave that for the first one
// after (the folder of a fresh process is empty, which the clean-up refuses).
// In a process of its own, so that no earlier trace has handed it already.
TEST_F(ScriptingStackTraceTest, ATraceBeforeTheCoreClassesLeavesTheProjectFolderForTheFirstAfter)
{
    ExpectZeroFromProcessOfItsOwn(
        []
        {
            FreeCoreScriptingClasses();
            std::string processed, raw;
            MonoTests::RunInManagedFrame([&] { ExtractLogStackTrace(kLogModeError, "Native.cpp", 12, processed, raw); });
            GetCoreScriptingClasses();
            processed.clear();
            MonoTests::RunInManagedFrame([&] { ExtractLogStackTrace(kLogModeError, "Native.cpp", 12, processed, raw); });
            if (processed != "MonoTests.Frame:Run()\n")
            {
                std::fprintf(stderr, "processed trace: \"%s\"\n", processed.c_str());
                return 1;
            }
            return 0;
        });
}

TEST_F(ScriptingStackTraceTest, LoggingFromAThreadNeverAttachedGetsNoTraceAndDoesNotAttach)
{
    ConsoleCapture console;
    MonoTests::RunInManagedFrame([] { LogMessage("from the main thread", 0, "Native.cpp", 7, kLogModeError); });
    EXPECT_NE(console.Text().find("MonoTests.Frame:Run()"), std::string::npos);

    console.Clear();
    std::thread worker(
        []
        {
            LogMessage("from a worker", 0, "Native.cpp", 8, kLogModeError);
            EXPECT_EQ(ri2var::ThreadGetCurrent(), nullptr);
        });
    worker.join();
    EXPECT_NE(console.Text().find("from a worker"), std::string::npos);
    EXPECT_EQ(console.Text().find("MonoTests.Frame:Run()"), std::string::npos);
}

TEST_F(ScriptingStackTraceTest, WithTheProviderRemovedNoManagedTraceIsAsked)
{
    ConsoleCapture console;
    RemoveScriptingStackTraceProvider();
    MonoTests::RunInManagedFrame([] { LogMessage("after stop", 0, "Native.cpp", 9, kLogModeError); });
    InstallScriptingStackTraceProvider();
    EXPECT_NE(console.Text().find("after stop"), std::string::npos);
    EXPECT_EQ(console.Text().find("MonoTests.Frame:Run()"), std::string::npos);
}
