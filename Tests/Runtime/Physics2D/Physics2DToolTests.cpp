/*
 * Runs the physics tool's drop2d command through RunToolCommand and checks its exit codes and
 * printed text, including that two equal runs print the same.
 */
#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <string>

TEST(Physics2DToolTest, Drop2DPrintsTheMessagesTheRaysHitsAndOneHashForTwoRuns)
{
    std::string first, second;
    ASSERT_EQ(0, RunToolCommand(ROVED_PHYSICS_TOOL, "drop2d --boxes 3 --steps 100", first)) << first;
    ASSERT_EQ(0, RunToolCommand(ROVED_PHYSICS_TOOL, "drop2d --boxes 3 --steps 100", second));
    // Looked for on its own, since two outputs that both lack the hash would still compare equal.
    const size_t hash = first.find("trajectory hash ");
    ASSERT_NE(std::string::npos, hash) << first;
    EXPECT_EQ(first, second) << "another process, the same poses and messages";
    EXPECT_NE(std::string::npos, first.find("OnCollisionEnter2D: Box 0 and Floor")) << first;
    EXPECT_NE(std::string::npos, first.find("OnCollisionEnter2D: Floor and Box 0")) << first;
    // The text is a prefix, so it matches any printed height from 0.1 up to, not including, 0.2.
    EXPECT_NE(std::string::npos, first.find("step 100: box 0 at y = 0.1")) << "resting on the floor\n" << first;
    EXPECT_NE(std::string::npos, first.find("ray hit Floor at distance 10.0000")) << first;

    std::string wrong;
    EXPECT_EQ(2, RunToolCommand(ROVED_PHYSICS_TOOL, "drop2d --no-kit", wrong));
}
