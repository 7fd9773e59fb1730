// roved-platform-demo as a person runs it: a movie over the sample bundle's
// engine, ad placement, and the answers to arguments it cannot use; and
// roved-social's demo against its own game service.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

// The engine runs on the null device: the novel's first scene, whose sprites and
// canvas need a graphics device from their first awake, loads and runs too (its
// bundle has no movie: the engine sample's plays over it).
TEST(PlatformDemoTool, TheSampleMoviePausesTheEngineForAllItsFramesThenResumesIt)
{
    TemporaryFolder sample, novel;
    ASSERT_EQ(0, WriteSampleBundleWithTool(sample.Path()).exitStatus);
    ASSERT_EQ(0, WriteSampleBundleWithTool(novel.Path(), {"--novel"}).exitStatus);
    const std::string movie = sample.Path() + "/Data/Raw/sample-movie.mkv";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"movie", movie}, std::vector<std::string>{"movie", movie, "--bundle", novel.Path()}})
    {
        SCOPED_TRACE(arguments.size() == 2 ? "the plain sample" : "the sample novel");
        const PlayerRun run = RunProcess(ROVED_PLATFORM_DEMO_EXECUTABLE, arguments);
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_EQ(run.output, "engine paused\n"
                              "finished after 32 frames\n"
                              "engine resumed\n"
                              "engine frames while the movie played: 0\n");
    }
}

// Damaged copies of the movie, one beside the other in the bundle's Raw folder:
// each one ends, played to where its frames end or refused with the reason,
// and the tool says which. (A movie refused at once never let the tool see the
// engine paused, and a duration a damaged header claimed was played out.)
TEST(PlatformDemoTool, ADamagedMovieEndsPlayedOrRefusedWithItsReason)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    const std::string raw = bundle.Path() + "/Data/Raw/";
    std::ifstream file(raw + "sample-movie.mkv", std::ios::binary);
    const std::string movie((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t duration = movie.find(std::string("\x44\x89\x88", 3));
    ASSERT_NE(duration, std::string::npos);
    const struct
    {
        const char* name;
        size_t offset;
        std::string bytes;
        int exitStatus;
        const char* printed;
    } cases[] = {
        {"long.mkv", duration + 3, std::string("\x41\x95\x75\x2a\x00\x00\x00\x00", 8), 0,
         "finished after 32 frames\nengine resumed\n"},
        {"headless.mkv", 0, std::string(4, '\0'), 1,
         "roved-platform-demo: the movie could not be played: The operation could not be completed: Invalid data "
         "found when processing input\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string damaged = movie;
        damaged.replace(c.offset, c.bytes.size(), c.bytes);
        std::ofstream(raw + c.name, std::ios::binary) << damaged;
        const PlayerRun run = RunProcess(ROVED_PLATFORM_DEMO_EXECUTABLE, {"movie", raw + c.name});
        EXPECT_EQ(c.exitStatus, run.exitStatus) << run.output;
        EXPECT_TRUE(run.Printed("engine paused\n")) << run.output;
        EXPECT_TRUE(run.Printed(c.printed)) << run.output;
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
