// roved-platform-demo as a person runs it: a movie over the sample bundle's
// engine, ad placement, and the answers to arguments it cannot use.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

TEST(PlatformDemoTool, TheSampleMoviePausesTheEngineForAllItsFramesThenResumesIt)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    const PlayerRun run =
        RunProcess(ROVED_PLATFORM_DEMO_EXECUTABLE, {"movie", bundle.Path() + "/Data/Raw/sample-movie.mkv"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(run.output, "engine paused\n"
                          "finished after 32 frames\n"
                          "engine resumed\n"
                          "engine frames while the movie played: 0\n");
}

TEST(PlatformDemoTool, AdsArePlacedByTheirLayoutCodeAndBadArgumentsAreNamed)
{
    const PlayerRun rectangle =
        RunProcess(ROVED_PLATFORM_DEMO_EXECUTABLE, {"ad", "--type", "1", "--layout", "5", "--parent", "667x375"});
    EXPECT_EQ(0, rectangle.exitStatus) << rectangle.output;
    EXPECT_TRUE(rectangle.Printed("frame: origin 367,125 size 300x250, centre 517,250\n")) << rectangle.output;

    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"ad", "--type", "3"}, "--type is 0 (banner) or 1 (medium rectangle)"},
        {{"ad", "--parent", "wide"}, "--parent takes WIDTHxHEIGHT"},
        {{"movie"}, "movie needs a FILE"},
        {{"gamecenter"}, "gamecenter needs --demo-service or --service URL"},
        {{"teleport"}, "unknown command 'teleport'"},
    };
    for (const auto& c : cases)
    {
        const PlayerRun run = RunProcess(ROVED_PLATFORM_DEMO_EXECUTABLE, c.arguments);
        EXPECT_EQ(2, run.exitStatus) << c.message;
        EXPECT_TRUE(run.Printed(c.message)) << run.output;
    }
}
