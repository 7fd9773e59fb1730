#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tests/Support/TestChild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Tests check that impossible requests fail with a null result and a report;
// under a sanitizer that needs its allocator to return null too.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace
{
// A run whose tests all passed but some were skipped ends with the status CTest
// is told to show as "skipped" (cmake/RovedTestSuites.cmake sets both), so that a
// suite skipped for a missing component never reads as passed. A failure keeps
// its own status: a skip never hides it. Run by hand, the binary answers 0 as
// GoogleTest does.
int RunStatus(int testsResult)
{
    const char* skippedStatus = std::getenv("ROVED_TEST_SKIPPED_STATUS");
    if (testsResult != 0 || skippedStatus == nullptr || testing::UnitTest::GetInstance()->skipped_test_count() == 0)
        return testsResult;
    return std::atoi(skippedStatus);
}
} // namespace

// Starts the engine's foundation the way the player does before any test runs:
// the main thread is recorded, the labelled allocators are installed and the
// static initialisers have run; fontconfig gets the project's configuration.
int main(int argc, char** argv)
{
    // Text resolves fonts only among those Tools/install-deps.sh installs, in
    // these tests and the programs they start, whatever else the machine has.
    setenv("FONTCONFIG_FILE", ROVED_FONTCONFIG_FILE, 1);
    StartEngineForTool("tests");
    if (const char* child = std::getenv(kTestChildVariable))
    {
        const TestChildEntry entry = FindTestChild(child);
        if (entry == nullptr)
        {
            std::fprintf(stderr, "No test child is named %s\n", child);
            return 2;
        }
        return entry();
    }
    testing::InitGoogleTest(&argc, argv);
    return RunStatus(RUN_ALL_TESTS());
}
