#include "Classes/Shell/RovedAppController.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

TEST(Shell, TheDisplayLinkIntervalFollowsTheTargetFrameRate)
{
    const struct
    {
        int32_t targetFrameRate;
        int32_t interval;
    } cases[] = {{-1, 2}, {0, 2}, {60, 1}, {45, 1}, {25, 2}, {20, 3}, {100, 1}, {1, 60}};
    for (const auto& test : cases)
        EXPECT_EQ(test.interval, DisplayLinkFrameInterval(DisplayLinkFramesPerSecond(test.targetFrameRate)))
            << test.targetFrameRate;
}

namespace
{
[[noreturn]] void ThrowWhatNobodyCatches()
{
    throw std::runtime_error("the disk is full");
}
} // namespace

// The log names the exception's type and reason and then lists the frames of the
// throw point, one "[address]" per line. The throw is on a thread of its own, out
// of reach of the test framework's own catch.
TEST(ShellDeathTest, AnUncaughtExceptionIsLoggedWithItsNameReasonAndCallStack)
{
    EXPECT_DEATH(
        {
            InstallUncaughtExceptionHandler();
            std::thread(&ThrowWhatNobodyCatches).join();
        },
        "Uncaught exception: std::runtime_error: the disk is full\n[^\n]*\\[0x[0-9a-f]+\\]");
}
