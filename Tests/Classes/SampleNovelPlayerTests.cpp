// The sample novel played by the built player as a process of its own: the
// story's lines (texts, choices, the director's save and load, the presentation
// requests) compared with the transcript kept in Tests/Data, and a run that lets
// the choice time out.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SampleData/SampleBundle.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The story's own lines: texts ("[<label> <page>] ..."), presentation requests,
// choices, the director's; the engine's start-up and the sample script's lines are
// left out.
std::vector<std::string> StoryLines(const std::string& output)
{
    static const std::regex kStoryLine(R"(^(\[\w+ \d+\] |\[(gfx|fx|sound|movie)\] |choices|chosen |saved slot |)"
                                       R"(loaded slot |end of scenario|Chapter ))");
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, kStoryLine))
            lines.push_back(line);
    return lines;
}

std::vector<std::string> KeptTranscript()
{
    std::ifstream in(std::string(ROVED_TEST_DATA_DIR) + "/SampleNovelTranscript.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The story needs no frames drawn: its bundle's camera is off, which leaves the
// drawing to the golden-frame and screenshot tests.
class SampleNovelPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const PlayerRun written = WriteSampleBundleWithTool(m_Bundle.Path(), {"--novel", "--camera-off"});
        ASSERT_EQ(0, written.exitStatus) << written.output;
    }
    TemporaryFolder m_Bundle;
};

// A suite of its own: its run waits out the ten seconds at the display's pace.
class SampleNovelTimeLimitTest : public SampleNovelPlayerTest
{
};

TEST_F(SampleNovelPlayerTest, TheSampleInputPlaysTheStoryAsTheKeptTranscriptAndTheDirectorQuits)
{
    // The scene's behaviours of many scripts read alike from a scene with type trees.
    TemporaryFolder withTypeTrees;
    const PlayerRun written =
        WriteSampleBundleWithTool(withTypeTrees.Path(), {"--type-trees", "--novel", "--camera-off"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    const std::vector<std::string> expected = KeptTranscript();
    ASSERT_FALSE(expected.empty());
    // The second run finds the first one's save slot and plays the same.
    for (const std::string& bundle : {m_Bundle.Path(), m_Bundle.Path(), withTypeTrees.Path()})
    {
        SCOPED_TRACE(bundle);
        // Far more frames than the story needs: the director's quit ends the run.
        PlayerRun played = RunPlayer({"--bundle", bundle, "--headless", "--frames", "3000", "--input-file",
                                      m_Bundle.Path() + "/" + kSampleNovelInputFile});
        EXPECT_EQ(0, played.exitStatus) << played.output;
        EXPECT_EQ(Joined(expected), Joined(StoryLines(played.output)));
        EXPECT_FALSE(played.Printed("SampleBehaviour: Update 3000")) << "the frames ran out before the quit";
        EXPECT_FALSE(played.Printed("Unable to find type [Zurad.dll]")) << played.output;
        EXPECT_FALSE(played.Printed("could not be loaded")) << played.output;
        EXPECT_FALSE(played.Printed("is corrupted")) << played.output;
    }
}

TEST_F(SampleNovelTimeLimitTest, AChoiceNotTappedWithinTenSecondsTakesTheFirst)
{
    // Frames at the display's rate (free-running frames last only as long as they
    // take), so that the limit's ten seconds pass: the first tap ends the greeting,
    // the next comes well after the limit (frame 800: at least 13 s) and ends the
    // page the first choice leads to.
    PlayerRun played =
        RunPlayer({"--bundle", m_Bundle.Path(), "--headless", "--pacing", "clock", "--frames", "1500", "--input",
                   "30 began 1 333 300; 31 ended 1 333 300; "
                   "800 began 1 333 300; 801 ended 1 333 300"});
    EXPECT_EQ(0, played.exitStatus) << played.output;
    const std::vector<std::string> lines = StoryLines(played.output);
    const std::vector<std::string> expected{
        "choices (10 s): 1 \"Wait for my friend\" [y 0-187] | 2 \"Go alone\" [y 188-375]",
        "chosen 1 (time limit) -> *Wait",
        "[Wait 0] Friend: There you are. Let us go together.",
        "end of scenario",
    };
    std::vector<std::string> story;
    for (const std::string& line : lines)
        if (!line.starts_with("[gfx]") && !line.starts_with("[sound]") && !line.starts_with("Chapter ") &&
            !line.starts_with("[Start"))
            story.push_back(line);
    EXPECT_EQ(Joined(expected), Joined(story)) << played.output;
}
} // namespace
