// roved-novel on an author's folder: the tutorial built and played headless to
// its end as the kept transcript, broken folders each reported with the file,
// row and column and no bundle left behind, and the play cache rebuilt only when
// a file of the folder changed.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The tutorial's folder copied, without a play cache of its own.
std::string CopyTutorial(const TemporaryFolder& into)
{
    const std::string folder = into / "tutorial";
    fs::copy(ROVED_TUTORIAL_DIR, folder, fs::copy_options::recursive);
    fs::remove_all(folder + "/.roved-novel");
    return folder;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = ReadText(path);
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from << " in " << path;
    WriteText(path, text.replace(at, from.size(), to));
}

// The story's lines: the screens, the texts, choices and presentation requests.
std::vector<std::string> StoryLines(const std::string& output)
{
    static const std::regex kStoryLine(
        R"(^(\[\w+ \d+\] |\[(gfx|fx|sound)\] |choices|chosen |end of scenario|screen \w+ opened|Chapter ))");
    return LinesMatching(output, kStoryLine);
}

std::vector<std::string> KeptTranscript()
{
    return FileLines(std::string(ROVED_TEST_DATA_DIR) + "/TutorialNovelTranscript.txt");
}

bool LeftNoBundle(const TemporaryFolder& folder)
{
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path().filename() != "tutorial")
            return false;
    return true;
}
} // namespace

TEST(NovelToolTest, TheTutorialPlaysHeadlessToItsEndAsTheKeptTranscript)
{
    TemporaryFolder folder, home;
    const std::string tutorial = CopyTutorial(folder);
    const PlayerRun run = RunProcessUndrawnAtHome(ROVED_NOVEL_TOOL, {"play", tutorial}, home.Path());
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("built \"A Walk in the Park\"")) << run.output;
    EXPECT_EQ(KeptTranscript(), StoryLines(run.output)) << run.output;
    EXPECT_TRUE(run.Printed("The player quit with status 0.")) << run.output;
}

// Each broken folder gives its one message, with the file, row and column; the
// status is 1 and the target folder is not there.
TEST(NovelToolTest, BrokenFoldersAreReportedWithFileRowAndColumnAndLeaveNoBundle)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& folder)> breakIt;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"unknown command", [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "Bgm\ttheme", "Bgmm\ttheme"); },
         {"Main.tsv:4:1: unknown command \"Bgmm\""}},
        {"missing column",
         [](const std::string& f) { ReplaceInFile(f + "/Texture.tsv", "Label\tType\tFileName", "Label\tType\tFile"); },
         {"Texture.tsv:1: missing column \"FileName\"; the Texture sheet's header needs Label, Type, FileName"}},
        {"jump to a missing label",
         [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "Selection\t*Walk\t\thill=1", "Selection\t*Wlak\t\thill=1"); },
         {"Main.tsv:8:2: jump to \"*Wlak\", a label no scenario sheet has"}},
        {"missing picture", [](const std::string& f) { fs::remove(f + "/Texture/Character/mia_smile.png"); },
         {"Character.tsv:3:4: no picture \"mia_smile\": expected Texture/Character/mia_smile.png"}},
        {"missing sound", [](const std::string& f) { fs::remove(f + "/Sound/BGM/theme.wav"); },
         {"Sound.tsv:2:3: no sound \"theme\": expected Sound/BGM/theme.ogg (or .wav)"}},
        {"bad expression", [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "If\thill==1", "If\thil==1"); },
         {"Main.tsv:12:2: the expression \"hil==1\" names \"hil\", which the Param sheet does not define"}},
        {"a picture that is none", [](const std::string& f) { WriteText(f + "/Texture/BG/park.png", "not a picture"); },
         {"Texture/BG/park.png: is not a PNG or JPEG picture"}},
        {"every fault of one run",
         [](const std::string& f)
         {
             ReplaceInFile(f + "/Main.tsv", "Bgm\ttheme", "Bgmm\ttheme");
             ReplaceInFile(f + "/Main.tsv", "If\thill==1", "If\t(hill==1");
             fs::remove(f + "/Texture/BG/park.png");
         },
         {"Main.tsv:4:1: unknown command", "Main.tsv:12:2: the expression \"(hill==1\" leaves a parenthesis open",
          "Texture.tsv:2:3: no picture \"park.png\"", "roved-novel: 3 faults; no bundle written"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string tutorial = CopyTutorial(folder);
        c.breakIt(tutorial);
        const PlayerRun run = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, folder / "bundle"});
        EXPECT_EQ(1, run.exitStatus) << run.output;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(run.Printed(message)) << message << "\n" << run.output;
        EXPECT_TRUE(LeftNoBundle(folder)) << run.output;
    }
}

// A second play of an unchanged folder builds nothing; a changed picture
// rebuilds the bundle and the frame played shows it.
TEST(NovelToolTest, PlayRebuildsOnlyWhenAFileChangedAndTheFrameShowsTheChange)
{
    TemporaryFolder folder;
    const std::string tutorial = CopyTutorial(folder);
    auto playTo = [&](const std::string& shot)
    {
        return RunProcess(ROVED_NOVEL_TOOL, {"play", tutorial, "--headless", "--frames", "200", "--input-file",
                                             tutorial + "/input.txt", "--screenshot", shot});
    };
    const PlayerRun first = playTo(folder / "first.png");
    ASSERT_EQ(0, first.exitStatus) << first.output;
    EXPECT_TRUE(first.Printed("roved-novel: built")) << first.output;

    const PlayerRun second = playTo(folder / "second.png");
    ASSERT_EQ(0, second.exitStatus) << second.output;
    EXPECT_FALSE(second.Printed("roved-novel: built")) << second.output;
    EXPECT_TRUE(second.Printed("is up to date")) << second.output;
    EXPECT_EQ(ReadText(folder / "first.png"), ReadText(folder / "second.png"));

    // Another picture stands in for the park.
    fs::copy_file(tutorial + "/Texture/Character/mia_smile.png", tutorial + "/Texture/BG/park.png",
                  fs::copy_options::overwrite_existing);
    const PlayerRun third = playTo(folder / "third.png");
    ASSERT_EQ(0, third.exitStatus) << third.output;
    EXPECT_TRUE(third.Printed("roved-novel: built")) << third.output;
    EXPECT_NE(ReadText(folder / "first.png"), ReadText(folder / "third.png"));
}
