#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace
{
bool FailToStart(const char*, const char*, int, const char* const*)
{
    return false;
}

// The console goes to standard error, where the death test reads it.
bool ConsoleToStandardError(int, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false;
}
} // namespace

TEST(EngineEntryPointsDeathTest, AManagedRuntimeThatFailsToStartEndsTheProcessWithStatus1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetConsoleOutputHook(&ConsoleToStandardError);
            SetScriptingRuntimeStarter(&FailToStart);
            InitEngineWithoutGraphics("/nonexistent-bundle");
        },
        testing::ExitedWithCode(1), "^   RI2VAR intialization failed\n$");
}
