// The app's demo played by the built player as a process of its own: what its
// screens show (the month pages, the entry form's times, the entry list, the
// native picker's shows and hides, the web page between its bars, the side
// menu's slide and the recycling list's rows in their pooled cells) on the terminal compared with the transcript kept in Tests/Data.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SampleData/SampleBundle.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The transcript's lines and the picker's and web view's own; the engine's start-up
// and the scripts' other log lines are left out. The page loads on a worker
// thread: which frame hears of it depends on how long frames take, so its line is
// kept last.
std::vector<std::string> AppDemoLines(const std::string& output)
{
    static const std::regex kDemoLine(R"(^(calendar: | [ \[][ .\d]|form: |list: |list sample: |native picker: (shown|hidden)|)"
                                      R"(web page |web view (margins|slid)))");
    std::vector<std::string> lines = LinesMatching(output, kDemoLine);
    std::stable_partition(lines.begin(), lines.end(),
                          [](const std::string& line) { return !line.starts_with("web page "); });
    return lines;
}

std::string JoinedAppLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string KeptAppTranscript()
{
    std::ifstream in(std::string(ROVED_TEST_DATA_DIR) + "/SampleAppTranscript.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SampleAppPlayerTest, TheDemoInputPlaysTheScreensAsTheKeptTranscript)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--app"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    const std::string expected = KeptAppTranscript();
    ASSERT_FALSE(expected.empty());

    // The screens' lines need no pixels, and free-running frames, whose clock
    // moves one display period a frame, need not wait for the display.
    PlayerRun played =
        RunProcessUndrawn(PlayerExecutablePath(), {"--bundle", bundle.Path(), "--headless", "--pacing", "free", "--now",
                                                   "2016-10-31T09:05", "--screen", "414x736@3", "--input-file",
                                                   bundle.Path() + "/" + kSampleAppInputFile});
    std::ifstream logFile(bundle.Path() + "/Player.log", std::ios::binary);
    played.log.assign(std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>());
    EXPECT_EQ(0, played.exitStatus) << played.output;
    EXPECT_EQ(expected, JoinedAppLines(AppDemoLines(played.output)));
    // Every managed class and method the engine looks up is there; nothing failed.
    EXPECT_FALSE(played.Logged("Unable to find ")) << played.log;
    EXPECT_FALSE(played.Logged("Exception")) << played.log;
    // The written scene loads whole: nothing of a run was written into it.
    EXPECT_FALSE(played.Logged("CheckConsistency")) << played.log;
    EXPECT_TRUE(played.Printed("The player quit with status 0.")) << played.output;
}
} // namespace
