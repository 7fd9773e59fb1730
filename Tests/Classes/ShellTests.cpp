#include "Classes/RovedAppController.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

#include <gtest/gtest.h>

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
