// roved-metal-frame as a person runs it: the call log of a few frames, the three
// ways of calling the device compared, and clear refusals of what it cannot take.

#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs the tool through the shell helper, leaves what it printed in output and returns the code
// the tests compare: 0 for success, 2 for a refusal.
int RunMetalFrame(const std::string& arguments, std::string& output)
{
    return RunToolCommand(ROVED_METAL_FRAME_TOOL, arguments, output);
}
} // namespace

TEST(MetalFrameTool, CompareFindsTheDirectAndThreadedCallLogsIdentical)
{
    std::string output;
    ASSERT_EQ(RunMetalFrame("--frames 3 --compare", output), 0) << output;
    // The count follows this text directly, so the number is read from the end of the match.
    const std::string line = "direct and threaded Metal call logs identical: ";
    const size_t at = output.find(line);
    // Has to stop the test here, because npos plus the line length would wrap round to a
    // meaningless position.
    ASSERT_NE(at, std::string::npos) << output;
    // A count of 0 fails, since two empty logs are identical too.
    EXPECT_GT(std::stoi(output.substr(at + line.size())), 0) << output;
}

TEST(MetalFrameTool, TheCallLogShowsPassesStatesConstantsDrawsAndCommits)
{
    // The empty string gives no mode option, so the tool's default is checked beside the two
    // forced modes.
    for (const char* mode : {"", "-force-gfx-st", "-force-gfx-mt"})
    {
        std::string output;
        ASSERT_EQ(RunMetalFrame(std::string("--frames 2 --draws 4 ") + mode, output), 0) << mode << output;
        for (const char* call : {"renderCommandEncoder", "load clear store store", "setRenderPipelineState",
                                 "setDepthStencilState", "setVertexBuffer buffer", "drawIndexedPrimitives",
                                 "presentDrawable", "commit"})
            EXPECT_NE(output.find(call), std::string::npos) << mode << ": no " << call;
    }
}

TEST(MetalFrameTool, ArgumentsItCannotTakeAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* arguments;
        const char* message;
    };
    // 0 and 100001 lie just outside the range, "3x" starts with a good number but has a letter
    // after it, and "--draws" comes without its value.
    const Case cases[] = {
        {"--frames 0", "--frames takes a number from 1 to 100000"},
        {"--frames 3x", "--frames takes a number from 1 to 100000"},
        {"--draws", "--draws takes a number from 1 to 100000"},
        {"--frames 100001", "--frames takes a number from 1 to 100000"},
        {"--fast", "unknown option '--fast' (see --help)"},
    };
    for (const Case& c : cases)
    {
        std::string output;
        EXPECT_EQ(RunMetalFrame(c.arguments, output), 2) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << ": " << output;
    }
    std::string usage;
    EXPECT_EQ(RunMetalFrame("--help", usage), 0);
    EXPECT_NE(usage.find("usage: roved-metal-frame"), std::string::npos) << usage;
}
