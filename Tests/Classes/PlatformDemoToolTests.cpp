// roved-platform-demo as a person runs it: a movie over the sample bundle's
// engine, ad placement, and the answers to arguments it cannot use; and
// roved-social's demo against its own game service.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

// The engine runs on the null device: the novel's first scene, whose sprites and
// canvas need a graphics device from their first awake, loads and runs too.
TEST(PlatformDemoTool, TheSampleMoviePausesTheEngineForAllItsFramesThenResumesIt)
{
    for (const std::vector<std::string>& writerOptions :
         {std::vector<std::string>{}, std::vector<std::string>{"--text", "--novel"}})
    {
        SCOPED_TRACE(writerOptions.empty() ? "the plain sample" : "the sample with its novel");
        TemporaryFolder bundle;
        ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), writerOptions).exitStatus);
        const PlayerRun run =
            RunProcess(ROVED_PLATFORM_DEMO_EXECUTABLE, {"movie", bundle.Path() + "/Data/Raw/sample-movie.mkv"});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_EQ(run.output, "engine paused\n"
                              "finished after 32 frames\n"
                              "engine resumed\n"
                              "engine frames while the movie played: 0\n");
    }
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

TEST(SocialTool, TheDemoSignsInReportsAScoreAndLoadsTheBoardOverTLS)
{
    const PlayerRun run = RunProcess(ROVED_SOCIAL_EXECUTABLE, {"demo"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("game service https://127.0.0.1:")) << run.output;
    for (const char* answer : {": Authenticate True: Me G:1 4x2 signed in\n", ": Score True\n",
                               ": Leaderboard True: High scores, 2 in all; #1 G:2 5000000000 #2 G:1 1200; "
                               "mine #2 G:1 1200\n"})
        EXPECT_TRUE(run.Printed(answer)) << run.output;

    const PlayerRun wrong = RunProcess(ROVED_SOCIAL_EXECUTABLE, {"play"});
    EXPECT_EQ(2, wrong.exitStatus);
    EXPECT_TRUE(wrong.Printed("Usage: roved-social demo")) << wrong.output;
}
