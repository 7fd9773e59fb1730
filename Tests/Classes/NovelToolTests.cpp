// roved-novel on an author's folder: the tutorial built and played headless to
// its end as the kept transcript, broken folders each reported with the file,
// row and column and no bundle left behind, and the play cache rebuilt only when
// a file of the folder changed.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/GoldenImage.h"
#include "Tests/Support/ProcessOfItsOwn.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Audio/SoundFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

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
    // The copy's name matters: LeftNoBundle takes an entry of the temporary folder with any name
    // but "tutorial" for something the build left behind.
    const std::string folder = into / "tutorial";
    fs::copy(ROVED_TUTORIAL_DIR, folder, fs::copy_options::recursive);
    // The recursive copy brings along a cache if the source folder has one, and a first play could
    // then find itself up to date where the tests expect it to print that it built. Removing a
    // folder that is not there is no error.
    fs::remove_all(folder + "/.roved-novel");
    return folder;
}

std::string ReadText(const std::string& path)
{
    // Read as binary, so line ends, byte-order marks and picture bytes come back as they are on
    // disk. A file that cannot be opened gives an empty string and no failure, so a caller for
    // whom empty could pass as a result has to check for it.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // tool started afterwards reads the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to)
{
    // Replaces the first occurrence alone, so a pattern has to be long enough to hit the row that
    // is meant. If it is absent, the assertion records the failure and leaves this helper, not the
    // test that called it; without it an unchanged folder would be built and the case would fail
    // for a reason hard to see.
    std::string text = ReadText(path);
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from << " in " << path;
    WriteText(path, text.replace(at, from.size(), to));
}

// The story's lines: the screens, the texts, choices and presentation requests.
std::vector<std::string> StoryLines(const std::string& output)
{
    // The patterns are anchored at the line's start: "[Start 0] Mia: ..." passes by its word and
    // number in brackets, while a line such as built "A Walk in the Park" is dropped. So the
    // tool's own messages do not enter the comparison with a transcript. The regex is static and
    // is compiled once.
    static const std::regex kStoryLine(
        R"(^(\[\w+ \d+\] |\[(gfx|fx|sound)\] |choices|chosen |end of scenario|screen \w+ opened|Chapter ))");
    return LinesMatching(output, kStoryLine);
}

std::vector<std::string> KeptTranscript()
{
    // The kept lines are compared as they stand, without passing through StoryLines, so this file
    // may hold only lines which that filter lets through.
    return FileLines(std::string(ROVED_TEST_DATA_DIR) + "/TutorialNovelTranscript.txt");
}

// The tutorial's music as a tone of one second in 16-bit PCM, its bytes changed.
void WriteTheme(const std::string& folder, const std::function<void(SoundFiles::Bytes& wav)>& change)
{
    // One second at 22050 samples of one channel and two bytes each makes 22050 x 2 = 44100 bytes
    // of sound data, the number that the messages of the damaged WAV cases quote. Changing the
    // length, the rate or the sample size here changes those messages.
    SoundFiles::Bytes wav = SoundFiles::Wav(SoundFiles::Tone(440.0, 22050, 1.0), 1, 22050, 16);
    change(wav);
    ASSERT_TRUE(SoundFiles::WriteFile(folder + "/Sound/BGM/theme.wav", wav));
}

// The offset of a RIFF chunk's header in a WAV file.
size_t ChunkAt(const SoundFiles::Bytes& wav, const char* id)
{
    // The walk starts at 12, past "RIFF", the file's length and "WAVE". Each step adds the 8 bytes
    // of a chunk's header and its little-endian size: after a "fmt " chunk of 16 bytes at 12 the
    // next header is at 12 + 8 + 16 = 36. The top byte is widened before its shift, which could
    // overflow an int. Callers add 4 to the result to reach the size field, or 8 + 14 = 22 in "fmt
    // " to reach the bits per sample.
    for (size_t at = 12; at + 8 <= wav.size(); at += 8 + (wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | size_t(wav[at + 7]) << 24))
        if (std::memcmp(wav.data() + at, id, 4) == 0)
            return at;
    // An ASSERT cannot be used in a function that returns a value, so the failure is only recorded
    // and the caller goes on with offset 0.
    ADD_FAILURE() << "no " << id << " chunk";
    return 0;
}

// A valid PNG of one grey colour.
void WritePng(const std::string& path, uint32_t width, uint32_t height)
{
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // call; otherwise the write is refused.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // Four bytes for each pixel, all 128, the alpha included. The row stride of 0 in the call
    // below lets libpng take the rows as packed, width x 4 bytes each.
    const std::vector<uint8_t> pixels(size_t(width) * height * 4, 128);
    ASSERT_NE(0, png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
}

bool LeftNoBundle(const TemporaryFolder& folder)
{
    // Looks at the folder's top level only and counts whatever stands beside the tutorial, so a
    // half-written or temporary folder under another name is noticed as well as the bundle itself.
    // It fits only tests that put nothing else of their own into the folder.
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
    // An ASSERT, because comparing the story of a run that failed would only bury the cause; the
    // output is printed with it.
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("built \"A Walk in the Park\"")) << run.output;
    // The two lists are compared whole, so an extra line, a lost one and two in another order all
    // fail.
    EXPECT_EQ(KeptTranscript(), StoryLines(run.output)) << run.output;
    EXPECT_TRUE(run.Printed("The player quit with status 0.")) << run.output;
}

// Choices wait for the reader unless the manifest gives them a time limit; a
// timed choice shows the seconds it has left (the transcript says what the
// countdown showed at the tap), and when they run out its first option is taken.
TEST(NovelToolTest, OnlyAChoiceTheManifestTimesShowsACountdownAndTakesItsFirstOptionInTime)
{
    struct Case
    {
        const char* manifestLine;
        const char* choices;
        const char* chosen;
    };
    // This tail is appended to each case's choices pattern and begins with the colon. For the case
    // without a manifest line the result is "^choices: 1 ...", which matches only if no seconds
    // stand between the word and the colon; that is how the missing countdown is proved.
    const char* const kChoices = R"(: 1 "Up the hill" \[y 66-125\] \| 2 "By the lake" \[y 138-197\]$)";
    // With 60 seconds the pattern accepts a countdown of 50 to 59 at the tap: the clock must have
    // moved, but by no more than about ten seconds. With 1.5 seconds the limit has to run out
    // before the tap in the input arrives, so the same option is taken for another reason, and the
    // pattern checks that reason.
    for (const Case& c : {Case{"", "^choices", "^chosen 1 \\(tap\\) -> \\*Walk$"},
                          Case{"choice time limit = 60", "^choices \\(60 s\\)",
                               "^chosen 1 \\(tap, countdown at 5[0-9] s\\) -> \\*Walk$"},
                          Case{"choice time limit = 1.5", "^choices \\(1.5 s\\)",
                               "^chosen 1 \\(time limit\\) -> \\*Walk$"}})
    {
        SCOPED_TRACE(c.manifestLine);
        TemporaryFolder folder, home;
        const std::string tutorial = CopyTutorial(folder);
        // The first case leaves the manifest as it is. The others put their line directly below
        // the start line.
        if (c.manifestLine[0] != '\0')
            ReplaceInFile(tutorial + "/novel.txt", "start = *Start", std::string("start = *Start\n") + c.manifestLine);
        const PlayerRun run = RunProcessUndrawnAtHome(ROVED_NOVEL_TOOL, {"play", tutorial}, home.Path());
        ASSERT_EQ(0, run.exitStatus) << run.output;
        const std::vector<std::string> choices = LinesMatching(run.output, std::regex(R"(^choices)"));
        const std::vector<std::string> chosen = LinesMatching(run.output, std::regex(R"(^chosen )"));
        // Exactly one prompt and one outcome are wanted; the assertions also guard the [0]
        // accesses below against an empty list.
        ASSERT_EQ(1u, choices.size()) << run.output;
        ASSERT_EQ(1u, chosen.size()) << run.output;
        EXPECT_TRUE(std::regex_search(choices[0], std::regex(std::string(c.choices) + kChoices))) << choices[0];
        EXPECT_TRUE(std::regex_search(chosen[0], std::regex(c.chosen))) << chosen[0];
    }
}

// Each broken folder gives its one message, with the file, row and column; the
// status is 1 and the target folder is not there. A warning's folder (status 0)
// builds, and its message is printed all the same.
TEST(NovelToolTest, BrokenFoldersAreReportedWithFileRowAndColumnAndLeaveNoBundle)
{
    struct Case
    {
        const char* what;
        // Changes the copied folder it is given. An ASSERT inside it ends only the lambda, so the
        // build still runs on the folder as it then is.
        std::function<void(const std::string& folder)> breakIt;
        // Each text has to occur somewhere in the output, in no set order, and may be only part of
        // a printed line.
        std::vector<std::string> messages;
        int status = 1;
    };
    // In sheets the header is row 1 and the last number counts cells: in "Bg, park, four empty
    // cells, 1" the fade time is cell 7, hence Main.tsv:5:7. In novel.txt it counts characters and
    // points just behind the equals sign: in "screen = 8 x 8" the sign is character 8, hence 2:9.
    // Limits are tried one past the edge: the oversized sheet has a header of 13 bytes and 8388608
    // - 12 line ends, together 8388609. Changing the tutorial's rows moves these positions.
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
         {"Sound.tsv:2:3: no sound \"theme\": expected Sound/BGM/theme.ogg (or .mp3 or .wav)"}},
        {"bad expression", [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "If\thill==1", "If\thil==1"); },
         {"Main.tsv:12:2: the expression \"hil==1\" names \"hil\", which the Param sheet does not define"}},
        {"a picture that is none", [](const std::string& f) { WriteText(f + "/Texture/BG/park.png", "not a picture"); },
         {"Texture/BG/park.png: is not a PNG or JPEG picture"}},
        {"a sound that is none",
         [](const std::string& f)
         {
             // The Sound sheet names "theme" without an extension, so the WAV has to go for the
             // .mp3 to be the one file of that name.
             fs::remove(f + "/Sound/BGM/theme.wav");
             // 0xFF bytes look like the sync bits that open an MP3 frame, but the header fields
             // after them are then all ones, which is no valid bitrate or sample rate. A check for
             // the sync bits alone would accept this file.
             WriteText(f + "/Sound/BGM/theme.mp3", std::string(4000, '\xff'));
         },
         {"Sound/BGM/theme.mp3: is not an MP3 file the decoder reads"}},
        {"a screen size that is none",
         [](const std::string& f) { ReplaceInFile(f + "/novel.txt", "start = *Start", "start = *Start\nscreen = 1334 by 750"); },
         {"novel.txt:4:9: the screen \"1334 by 750\" is not WIDTH x HEIGHT in pixels, each from 16 to 8192"}},
        {"a screen too small", [](const std::string& f) { WriteText(f + "/novel.txt", "start = *Start\nscreen = 8 x 8\n"); },
         {"novel.txt:2:9: the screen \"8 x 8\" is not WIDTH x HEIGHT"}},
        {"a choice time limit that is no number",
         [](const std::string& f) { ReplaceInFile(f + "/novel.txt", "start = *Start", "start = *Start\nchoice time limit = ten"); },
         {"novel.txt:4:20: the choice time limit \"ten\" is not a number of seconds above 0 and at most 3600 (such as 10)"}},
        {"a choice time limit of no time",
         [](const std::string& f) { ReplaceInFile(f + "/novel.txt", "start = *Start", "start = *Start\nchoice time limit = 0"); },
         {"novel.txt:4:20: the choice time limit \"0\" is not a number of seconds above 0"}},
        {"a manifest line given twice",
         [](const std::string& f) { ReplaceInFile(f + "/novel.txt", "start = *Start", "start = *Start\nstart = *Walk"); },
         {"novel.txt:4:1: \"start\" is given twice: first on line 3"}},
        {"a layer no sheet has", [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "\tRight\t", "\tRigth\t"); },
         {"Main.tsv:6:4: the layer \"Rigth\" is not a LayerName of the Layer sheet"}},
        {"a fade time that is no number",
         [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "Bg\tpark\t\t\t\t\t1", "Bg\tpark\t\t\t\t\tone"); },
         {"Main.tsv:5:7: \"one\" is not a number"}},
        {"a background no sheet names",
         [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "Bg\tpark", "Bg\tparc"); },
         {"Main.tsv:5:2: no texture \"parc\": expected a Label of the Texture sheet"}},
        {"music no sheet names", [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "Bgm\ttheme", "Bgm\tthem"); },
         {"Main.tsv:4:2: no sound \"them\": expected a Label of the Sound sheet"}},
        {"a pattern the character lacks",
         [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "Mia\tsmile\t\t\t\t\t\t\tShall", "Mia\tsmiel\t\t\t\t\t\t\tShall"); },
         {"Main.tsv:7:3: the character \"Mia\" has no pattern \"smiel\" in the Character sheet"}},
        {"a pattern of the character above, which lacks it",
         [](const std::string& f)
         {
             // With its first cell empty, the row belongs to the character above, Mia. The count
             // of one fault in the expected output shows that such a row is itself accepted and
             // that only the unknown pattern "grin" is reported.
             ReplaceInFile(f + "/Character.tsv", "Mia\tsmile", "\tsmile");
             ReplaceInFile(f + "/Main.tsv", "Mia\tsmile\t\t\t\t\t\t\tShall", "Mia\tgrin\t\t\t\t\t\t\tShall");
         },
         {"Main.tsv:7:3: the character \"Mia\" has no pattern \"grin\" in the Character sheet",
          "roved-novel: 1 fault; no bundle written"}},
        {"a character to hide that no sheet has",
         [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "EndScenario", "CharacterOff\tMai\nEndScenario"); },
         {"Main.tsv:22:2: the character \"Mai\" is not in the Character sheet: CharacterOff would hide nothing"}},
        {"a column in the header twice",
         [](const std::string& f) { ReplaceInFile(f + "/Param.tsv", "Label\tType\tValue", "Label\tType\tValue\tType"); },
         {"Param.tsv:1:4: the column \"Type\" is in the header twice"}},
        {"a label defined twice", [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "*Evening", "*Walk"); },
         {"Main.tsv:18:1: the label \"*Walk\" is defined twice: first at Main.tsv:11"}},
        {"a parameter value of another type",
         [](const std::string& f) { ReplaceInFile(f + "/Param.tsv", "hill\tInt\t0", "hill\tInt\tzero"); },
         {"Param.tsv:2:3: the Int parameter's value \"zero\" is not a whole number"}},
        {"a parameter type that is none",
         [](const std::string& f) { ReplaceInFile(f + "/Param.tsv", "hill\tInt\t0", "hill\tInteger\t0"); },
         {"Param.tsv:2:2: unknown parameter type \"Integer\": expected Int, Float, Bool or String"}},
        {"a CSV cell whose quote never closes",
         [](const std::string& f) { WriteText(f + "/Extra.csv", "Command,Arg1,Arg2,Arg3,Arg4,Arg5,Arg6,Text\n,,,,,,,\"open\n"); },
         {"Extra.csv:2: a cell's double quote is never closed"}},
        {"a picture in a folder the novel does not read",
         [](const std::string& f) { fs::create_directories(f + "/Textures"), fs::copy(f + "/Texture/BG/park.png", f + "/Textures/park.png"); },
         {"Textures/park.png: is in no folder the novel reads"}},
        {"a sheet in a format the reader does not read",
         [](const std::string& f) { WriteText(f + "/Main.xlsx", "PK"); },
         {"Main.xlsx: is not read: sheets are .tsv or .csv files"}},
        {"a Marot2D model that is not there",
         [](const std::string& f) { WriteText(f + "/Character.tsv", "Character\tPattern\tNameText\tFileName\tFileType\n"
                                                                   "Mia\t\tMia\tmia/mia.model.json\tMarot2D\n"); },
         {"Character.tsv:2:4: no Marot2D model \"mia/mia.model.json\": expected its description at Marot2D/mia/mia.model.json"}},
        {"numbers the player's readers refuse",
         [](const std::string& f)
         {
             // C's strtod would take three of these cells: "nan", "1e999" as infinity and "0x1p3"
             // as 8. The other two are plain digits, but 99999999999 and 99999999999999 are beyond
             // 2147483647, the largest 32-bit int.
             ReplaceInFile(f + "/Main.tsv", "Bg\tpark\t\t\t\t\t1", "Bg\tpark\t\t\t\t\tnan");
             ReplaceInFile(f + "/Param.tsv", "hill\tInt\t0", "hill\tInt\t99999999999");
             ReplaceInFile(f + "/Layer.tsv", "Right\tCharacter\t100", "Right\tCharacter\t99999999999999");
             // A second scenario sheet holds two bad numbers in rows 2 and 3, so they are reported
             // beside the one in Main.tsv rather than in place of it.
             WriteText(f + "/Extra.tsv", "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tText\nBg\tpark\t\t\t\t\t1e999\t\n"
                                             "Bg\tpark\t\t\t\t\t0x1p3\t\n");
         },
         {"Main.tsv:5:7: \"nan\" is not a number", "Extra.tsv:3:7: \"0x1p3\" is not a number",
          "Extra.tsv:2:7: \"1e999\" is not a number", "Param.tsv:2:3: the Int parameter's value \"99999999999\" is not a whole number",
          "Layer.tsv:3:3: the layer's order \"99999999999999\" is not a whole number"}},
        {"a picture named by a path leading up",
         [](const std::string& f) { ReplaceInFile(f + "/Texture.tsv", "park.png", "../../../outside.png"); },
         {"Texture.tsv:2:3: \"../../../outside.png\" names a file outside the novel's folder; name a file under "
          "Texture/BG/"}},
        {"a sound named by an absolute path",
         [](const std::string& f) { ReplaceInFile(f + "/Sound.tsv", "Bgm\ttheme", "Bgm\t" + f + "/Sound/BGM/theme"); },
         {"names a file outside the novel's folder; name a file under Sound/BGM/"}},
        {"a picture that is a link leading out",
         [](const std::string& f)
         {
             fs::remove(f + "/Texture/BG/park.png");
             // The link leads to the tutorial's own park.png, a picture that is valid and can be
             // read. Its place outside the copied folder is therefore the only thing left to
             // report.
             fs::create_symlink(std::string(ROVED_TUTORIAL_DIR) + "/Texture/BG/park.png", f + "/Texture/BG/park.png");
         },
         {"Texture.tsv:2:3: \"park.png\" names a file outside the novel's folder"}},
        {"every fault of one run",
         [](const std::string& f)
         {
             // Two faults in one sheet and one in another. The expected count of 3 holds only if
             // the build goes on after the first fault and through the remaining sheets.
             ReplaceInFile(f + "/Main.tsv", "Bgm\ttheme", "Bgmm\ttheme");
             ReplaceInFile(f + "/Main.tsv", "If\thill==1", "If\t(hill==1");
             fs::remove(f + "/Texture/BG/park.png");
         },
         {"Main.tsv:4:1: unknown command", "Main.tsv:12:2: the expression \"(hill==1\" leaves a parenthesis open",
          "Texture.tsv:2:3: no picture \"park.png\"", "roved-novel: 3 faults; no bundle written"}},
        {"a byte-order mark before the header",
         [](const std::string& f) { WriteText(f + "/Main.tsv", "\xEF\xBB\xBF" + ReadText(f + "/Main.tsv")); },
         {"built \"A Walk in the Park\""}, 0},
        {"lines ended by CR alone",
         [](const std::string& f)
         {
             // With CR as the only line end the unknown command must still be found in row 4. A
             // reader that split rows at LF alone would see the whole sheet as one row and could
             // not report 4:1.
             std::string text = ReadText(f + "/Main.tsv");
             std::replace(text.begin(), text.end(), '\n', '\r');
             WriteText(f + "/Main.tsv", text);
             // This has to follow the write above, since ReplaceInFile reads the file afresh. The
             // single fault makes the row number visible, and the count of 1 shows that the other
             // rows were read properly.
             ReplaceInFile(f + "/Main.tsv", "Bgm\ttheme", "Bgmm\ttheme");
         },
         {"Main.tsv:4:1: unknown command \"Bgmm\"", "roved-novel: 1 fault; no bundle written"}},
        {"a cell that is not UTF-8",
         [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "Good morning!", "Good \xE9 morning!"); },
         {"Main.tsv:6:10: is not UTF-8 text"}},
        {"a header's fault beside the rows' faults",
         [](const std::string& f)
         {
             // The first "Text" between tabs is the header's: Command, six Args, WindowType and
             // PageCtrl come before it, so it is column 10. The misspelt header gives both a fault
             // for the missing column and a warning for the unknown one. The warning is not
             // counted: the three faults are the missing column, the command and the expression.
             ReplaceInFile(f + "/Main.tsv", "\tText\t", "\tTxet\t");
             ReplaceInFile(f + "/Main.tsv", "Bgm\ttheme", "Bgmm\ttheme");
             ReplaceInFile(f + "/Main.tsv", "If\thill==1", "If\thil==1");
         },
         {"Main.tsv:1: missing column \"Text\"",
          "Main.tsv:1:10: warning: unknown column \"Txet\": the Main sheet takes Command, Arg1, Arg2, Arg3, Arg4, Arg5, "
          "Arg6, WindowType, PageCtrl, Text, Voice, VoiceVersion",
          "Main.tsv:4:1: unknown command \"Bgmm\"", "Main.tsv:12:2: the expression \"hil==1\" names \"hil\"",
          "roved-novel: 3 faults; no bundle written"}},
        {"a setting sheet's column no sheet takes",
         [](const std::string& f) { ReplaceInFile(f + "/Sound.tsv", "\tTitle", "\tTitel"); },
         {"Sound.tsv:1:5: warning: unknown column \"Titel\": the Sound sheet takes Label, Type, FileName, Streaming, "
          "Title, Version", "built \""}, 0},
        {"a speaker no Character row defines",
         [](const std::string& f) { ReplaceInFile(f + "/Main.tsv", "\tMia\t\tRight", "\tMai\t\tRight"); },
         {"Main.tsv:6:2: warning: the speaker \"Mai\" is not in the Character sheet", "built \""}, 0},
        {"a WAV cut in half",
         [](const std::string& f) { WriteTheme(f, [](SoundFiles::Bytes& wav) { wav.resize(wav.size() / 2); }); },
         {"Sound/BGM/theme.wav: warning: is a WAV file whose data chunk claims 44100 bytes where the file holds",
          "built \""}, 0},
        {"a WAV whose length says 0xFFFFFFFF",
         [](const std::string& f)
         { WriteTheme(f, [](SoundFiles::Bytes& wav) { std::memset(wav.data() + ChunkAt(wav, "data") + 4, 0xFF, 4); }); },
         {"Sound/BGM/theme.wav: warning: is a WAV file whose data chunk claims 4294967295 bytes (a length never written) "
          "where the file holds 44100", "built \""}, 0},
        {"a WAV of 12-bit samples",
         [](const std::string& f) { WriteTheme(f, [](SoundFiles::Bytes& wav) { wav[ChunkAt(wav, "fmt ") + 22] = 12; }); },
         {"Sound/BGM/theme.wav: is a WAV file of 12-bit samples, which the player does not read"}},
        {"a WAV named .mp3",
         [](const std::string& f) { fs::rename(f + "/Sound/BGM/theme.wav", f + "/Sound/BGM/theme.mp3"); },
         {"Sound/BGM/theme.mp3: holds a WAV file, not what its name's .mp3 says: name it theme.wav"}},
        {"pictures wider than the limit, one too wide for the decoder",
         [](const std::string& f)
         {
             // A height of 1 keeps the files small although the width breaks the limit: 100000 x 1
             // pixels are 400000 bytes before compression.
             WritePng(f + "/Texture/BG/park.png", 100000, 1);
             // One pixel past the limit of 8192, to hold the edge itself.
             WritePng(f + "/Texture/Character/mia.png", 8193, 1);
         },
         {"Texture/BG/park.png: is 100000 x 1 pixels: a picture may be at most 8192 pixels on a side",
          "Texture/Character/mia.png: is 8193 x 1 pixels: a picture may be at most 8192 pixels on a side"}},
        {"a sound named longer than the system takes a file name",
         [](const std::string& f) { ReplaceInFile(f + "/Sound.tsv", "theme\tBgm\ttheme", "theme\tBgm\t" + std::string(300, 'n')); },
         {"Sound.tsv:2:3: no sound \"" + std::string(300, 'n') + "\": expected Sound/BGM/" + std::string(300, 'n')}},
        {"a text cell past the cell limit",
         [](const std::string& f)
         { ReplaceInFile(f + "/Main.tsv", "Good morning! This is the tutorial novel.", std::string(65537, 'a')); },
         {"Main.tsv:6:10: a cell of 65537 bytes: a cell may hold at most 65536 bytes; split the text over rows"}},
        {"a sheet past the sheet limit",
         [](const std::string& f)
         { WriteText(f + "/Extra.tsv", "Command\tArg1\n" + std::string(8 * 1024 * 1024 - 12, '\n')); },
         {"Extra.tsv: is 8388609 bytes: a sheet may be at most 8388608 bytes; split it into sheets"}},
        {"named pipes in place of the manifest, a sheet and a picture",
         [](const std::string& f)
         {
             // Opening a named pipe for reading waits until someone opens it for writing, and
             // nobody does here. A build that opened these files before looking at their kind
             // would hang instead of failing. All three are expected from one run, so a manifest
             // that cannot be read does not keep the sheet and the picture from being checked.
             for (const char* name : {"/novel.txt", "/Extra.tsv", "/Texture/BG/park.png"})
             {
                 // Extra.tsv does not exist in the tutorial; removing a file that is not there
                 // does nothing. The other two must go first because mkfifo refuses a name that is
                 // taken.
                 fs::remove(f + name);
                 ASSERT_EQ(0, mkfifo((f + name).c_str(), 0600)) << name;
             }
         },
         {"novel.txt: is not a regular file", "Extra.tsv: is not a regular file",
          "Texture/BG/park.png: is not a regular file"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh copy, so one case's damage and output cannot reach the next.
        TemporaryFolder folder;
        const std::string tutorial = CopyTutorial(folder);
        c.breakIt(tutorial);
        const PlayerRun run = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, folder / "bundle"});
        // The checks from here on are EXPECTs, so a wrong status still lets the messages and the
        // folder be looked at.
        EXPECT_EQ(c.status, run.exitStatus) << run.output;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(run.Printed(message)) << message << "\n" << run.output;
        // Checks both ways: a failed build must leave nothing beside the tutorial, and a build
        // with only warnings must have left something there.
        EXPECT_EQ(c.status != 0, LeftNoBundle(folder)) << run.output;
    }
}

// A damaged Marot2D model stops the player's reader, so the build reads each
// model the Character sheet names with that reader: the description, the files
// it names and the model file. Each damage is a fault at the row's FileName cell.
TEST(NovelToolTest, DamagedMarot2DModelsAreFaultsAtTheirCharacterRow)
{
    TemporaryFolder written;
    const std::string sample = written / "sample";
    // The sample folder is written once and copied for each case below; the damage is done to the
    // copies, so this one stays whole.
    const PlayerRun writing = WriteSampleBundleWithTool(sample, {"--novel-folder"});
    ASSERT_EQ(0, writing.exitStatus) << writing.output;
    const std::string student = "/Marot2D/student/";
    struct Case
    {
        const char* what;
        std::function<void(const std::string& folder)> damage;
        const char* message;
    };
    // The smaller of the two sizes is taken because resize would otherwise lengthen a short file
    // with zero bytes, which is another kind of damage than a cut.
    const auto truncate = [](const std::string& path, size_t size)
    {
        std::string bytes = ReadText(path);
        bytes.resize(std::min(bytes.size(), size));
        WriteText(path, bytes);
    };
    // The messages are only the tail of what is printed; the part before it, with the sheet, the
    // cell and the model's name, is the same for all cases and is put in front in the loop. The
    // lambdas hold student and truncate by reference, so both have to outlive this table.
    const std::vector<Case> cases = {
        {"a model file cut short", [&](const std::string& f) { truncate(f + student + "character.moc", 200); },
         "Unable to read beyond the end of the stream"},
        {"a model file of another kind", [&](const std::string& f) { WriteText(f + student + "character.moc", "not a model"); },
         "Marot2D model: not a model file"},
        {"a model file that is empty", [&](const std::string& f) { WriteText(f + student + "character.moc", ""); },
         "Unable to read beyond the end of the stream"},
        {"a model file that is not there", [&](const std::string& f) { fs::remove(f + student + "character.moc"); },
         "its description names \"character.moc\", which is not in the folder (expected Marot2D/student/character.moc)"},
        {"a description that is not JSON",
         [&](const std::string& f) { truncate(f + student + "character.model.json", 40); },
         "Marot2D JSON: line 2: an object is not closed"},
        {"a description without its model",
         [&](const std::string& f) { ReplaceInFile(f + student + "character.model.json", "\"model\"", "\"modle\""); },
         "The given key was not present in the dictionary"},
        {"a texture named outside the model's folder",
         [&](const std::string& f) { ReplaceInFile(f + student + "character.model.json", "\"texture1.png\"", "\"../../x.png\""); },
         "the path ../../x.png leads outside the description's folder"},
        {"a pose that is not JSON", [&](const std::string& f) { WriteText(f + student + "pose.json", "{\"fadeIn\": "); },
         "Marot2D JSON"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string novel = folder / "sample";
        fs::copy(sample, novel, fs::copy_options::recursive);
        c.damage(novel);
        const PlayerRun run = RunProcess(ROVED_NOVEL_TOOL, {"build", novel, folder / "bundle"});
        EXPECT_EQ(1, run.exitStatus) << run.output;
        EXPECT_TRUE(run.Printed("Character.tsv:2:4: the Marot2D model \"student/character.model.json\" does not load in "
                                "the player: " + std::string(c.message)))
            << run.output;
        // LeftNoBundle does not fit here: the novel's folder is called "sample", which it would
        // take for something left behind. So just the target is looked for.
        EXPECT_FALSE(fs::exists(folder / "bundle")) << run.output;
    }
}

// Only a missing or empty folder, or a bundle the tool built, is replaced: the
// novel's own folder, a folder holding it, one inside it, a file and a folder of
// someone's files are refused with status 1 and keep every file they had.
TEST(NovelToolTest, BuildReplacesOnlyAFolderItMadeAndNeverTheNovelsOwn)
{
    struct Case
    {
        const char* what;
        // Prepares whatever the case needs on disk and returns the path to build into. Here root
        // is the temporary folder and tutorial the novel's folder inside it.
        std::function<std::string(const std::string& root, const std::string& tutorial)> target;
        const char* message;
    };
    // The second target is spelled as the novel's folder followed by "/..", so it has to be
    // resolved before it can be recognised as the folder that holds the novel; comparing the
    // spelled paths would not show it.
    const std::vector<Case> refused = {
        {"the novel's folder", [](const std::string&, const std::string& t) { return t; }, "is the novel's folder or holds it"},
        {"a folder holding it", [](const std::string&, const std::string& t) { return t + "/.."; },
         "is the novel's folder or holds it"},
        {"a folder inside it", [](const std::string&, const std::string& t) { return t + "/Texture"; },
         "is inside the novel's folder"},
        {"a folder of the user's files",
         [](const std::string& root, const std::string&)
         {
             fs::create_directories(root + "/mine");
             WriteText(root + "/mine/letter.txt", "keep me");
             return root + "/mine";
         },
         "holds files that are not a bundle roved-novel wrote"},
        {"a file",
         [](const std::string& root, const std::string&)
         {
             WriteText(root + "/notes.txt", "keep me");
             return root + "/notes.txt";
         },
         "is not a folder"},
    };
    // Describes a folder as sorted lines: each entry's path and, for a regular file, a hash of its
    // bytes. Two equal lists mean that nothing was added, removed or changed in content. The sort
    // is needed because the order in which a directory is walked is not specified. The hashes are
    // compared only within this process.
    const auto filesBelow = [](const std::string& root)
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            files.push_back(entry.path().string() +
                            (entry.is_regular_file() ? " " + std::to_string(std::hash<std::string>()(ReadText(entry.path())))
                                                     : ""));
        std::sort(files.begin(), files.end());
        return files;
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string tutorial = CopyTutorial(folder);
        const std::string target = c.target(folder.Path(), tutorial);
        // Taken after the target was prepared, so the files the case itself creates belong to the
        // state that must survive, and before the tool runs.
        const std::vector<std::string> before = filesBelow(folder.Path());
        const PlayerRun run = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, target});
        EXPECT_EQ(1, run.exitStatus) << run.output;
        EXPECT_TRUE(run.Printed(c.message)) << run.output;
        EXPECT_FALSE(run.Printed("built \"")) << run.output;
        // The list covers the whole temporary folder, the novel included, so a cache or a
        // temporary folder left by a refused build fails the test too.
        EXPECT_EQ(before, filesBelow(folder.Path()));
    }

    TemporaryFolder folder;
    const std::string tutorial = CopyTutorial(folder);
    fs::create_directories(folder / "empty");
    // The order matters, as the passes share one folder. The first builds into an empty folder,
    // the second finds there the bundle the first one built and must replace it, and the third
    // names a folder that does not exist, with a trailing separator.
    for (const std::string& target : {folder / "empty", folder / "empty", folder / "new/"})
    {
        SCOPED_TRACE(target);
        const PlayerRun run = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, target});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_TRUE(fs::is_regular_file(fs::path(target) / "roved-novel.stamp")) << run.output;
    }
}

// A second play of an unchanged folder builds nothing; a changed picture
// rebuilds the bundle and the frame played shows it.
TEST(NovelToolTest, PlayRebuildsOnlyWhenAFileChangedAndTheFrameShowsTheChange)
{
    TemporaryFolder folder;
    const std::string tutorial = CopyTutorial(folder);
    // Every play gets the same input and the same 200 frames, so two screenshots can differ only
    // by what was drawn. Only the name of the screenshot changes between the calls.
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
    // Compared byte for byte as files, which relies on the player drawing and writing the same
    // frame the same way in each run.
    EXPECT_EQ(ReadText(folder / "first.png"), ReadText(folder / "second.png"));

    // Another picture stands in for the park.
    fs::copy_file(tutorial + "/Texture/Character/mia_smile.png", tutorial + "/Texture/BG/park.png",
                  fs::copy_options::overwrite_existing);
    // Only the picture's file has changed: its name and the sheet that names it are as before, so
    // the rebuild cannot come from an edited sheet.
    const PlayerRun third = playTo(folder / "third.png");
    ASSERT_EQ(0, third.exitStatus) << third.output;
    EXPECT_TRUE(third.Printed("roved-novel: built")) << third.output;
    EXPECT_NE(ReadText(folder / "first.png"), ReadText(folder / "third.png"));
}

// The play cache belongs to the build of the tool that wrote it: another build
// (here the same tool with another time) builds the unchanged folder again.
TEST(NovelToolTest, AnotherBuildOfTheToolRebuildsThePlayCache)
{
    TemporaryFolder folder;
    const std::string tutorial = CopyTutorial(folder);
    // The test changes the tool's file time later, so it works on a copy of its own and leaves the
    // tool that the other tests run as it is.
    const std::string tool = folder / "roved-novel";
    fs::copy_file(ROVED_NOVEL_TOOL, tool);
    auto play = [&] { return RunProcessUndrawn(tool.c_str(), {"play", tutorial, "--frames", "5"}); };
    const PlayerRun first = play();
    ASSERT_EQ(0, first.exitStatus) << first.output;
    EXPECT_TRUE(first.Printed("roved-novel: built")) << first.output;
    const PlayerRun again = play();
    // This step shows that the copied tool accepts its own cache. Without it the rebuild below
    // could also come from a cache that never holds.
    EXPECT_TRUE(again.Printed("is up to date")) << again.output;
    // The time goes back an hour, not forward. A rule that rebuilt only for a tool newer than the
    // cache would let this pass; the test wants any different time to count as another build.
    fs::last_write_time(tool, fs::last_write_time(tool) - std::chrono::hours(1));
    const PlayerRun rebuilt = play();
    ASSERT_EQ(0, rebuilt.exitStatus) << rebuilt.output;
    EXPECT_TRUE(rebuilt.Printed("roved-novel: built")) << rebuilt.output;
}

// Player options add to the headless run: with a screenshot and a mix asked
// for, the folder's input.txt still plays the story to its quit, and the run's
// last frame and its sound are kept.
TEST(NovelToolTest, PlayerOptionsKeepTheFoldersInputAndTheRunEndsByItself)
{
    TemporaryFolder folder, home;
    const std::string tutorial = CopyTutorial(folder);
    const std::string shot = folder / "last.png";
    const std::string mix = folder / "mix.wav";
    // Neither an input file nor a number of frames is given, so the run can reach its end only
    // through the folder's own input.txt. The equal transcript below shows that it was played.
    const PlayerRun run = RunProcessUndrawnAtHome(
        ROVED_NOVEL_TOOL, {"play", tutorial, "--screenshot", shot, "--audio-out", mix}, home.Path());
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(KeptTranscript(), StoryLines(run.output)) << run.output;
    EXPECT_TRUE(fs::is_regular_file(shot)) << run.output;
    // ReadWav is asked only for the samples here, without the channels and the rate. An empty
    // result means that the mix holds no sound data that could be read.
    EXPECT_FALSE(SoundFiles::ReadWav(mix, nullptr, nullptr).empty()) << run.output;
}

// Where a character stands: its layer's CenterX (the tutorial's "Right" is at
// 320 pixels right of the middle; its name places nothing), moved by the row's
// own Arg4, in pixels. The frame's x of the middle of Mia's dress, above the
// message window, shows it.
TEST(NovelToolTest, ACharacterStandsAtItsLayersCentreMovedByItsRowsPosition)
{
    struct Case
    {
        const char* layerCentre;
        const char* rowX;
        int32_t dressMiddle;
    };
    // 667 is the middle of the 1334 pixel frame. The cases give 667 + 320 = 987, then 667 + 320 -
    // 200 = 787 with the row's own shift, and 667 - 320 = 347 for a layer left of the middle,
    // although that layer is still called "Right".
    const Case cases[] = {{"320", "", 667 + 320}, {"320", "-200", 667 + 120}, {"-320", "", 667 - 320}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("CenterX ") + c.layerCentre + ", Arg4 " + c.rowX);
        TemporaryFolder folder;
        const std::string tutorial = CopyTutorial(folder);
        // For "320" this puts back what was there, but it still asserts that the row has the
        // expected form.
        ReplaceInFile(tutorial + "/Layer.tsv", "Right\tCharacter\t100\t320", std::string("Right\tCharacter\t100\t") + c.layerCentre);
        // The cells are Arg1 "Mia", Arg2 empty, Arg3 "Right" and Arg4, so the new value goes
        // between the last two tabs. An empty rowX leaves the row as it was.
        ReplaceInFile(tutorial + "/Main.tsv", "\tMia\t\tRight\t\t", std::string("\tMia\t\tRight\t") + c.rowX + "\t");
        const std::string shot = folder / "mia.png";
        const PlayerRun run = RunProcess(ROVED_NOVEL_TOOL, {"play", tutorial, "--frames", "260", "--screenshot", shot});
        ASSERT_EQ(0, run.exitStatus) << run.output;
        GoldenPicture frame;
        ASSERT_TRUE(ReadGoldenPicture(shot, frame)) << run.output;
        // The expected positions are counted from half of this width, so another frame size would
        // make them meaningless.
        ASSERT_EQ(1334, frame.width);
        // The dress is (200, 80, 120); the sky behind it is blue.
        const int32_t row = 400;
        // -1 stands for no dress pixel found yet. The scan keeps the first and the last match in
        // the row, so gaps between them, such as an arm or a fold in another shade, do not matter.
        int32_t left = -1, right = -1;
        for (int32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* pixel = &frame.rgba[(size_t(row) * frame.width + x) * 4];
            // A pixel counts as dress if red, green and blue are each less than 24 away from its
            // colour, which leaves room for blending and rounding. Alpha is not looked at.
            if (std::abs(pixel[0] - 200) >= 24 || std::abs(pixel[1] - 80) >= 24 || std::abs(pixel[2] - 120) >= 24)
                continue;
            left = left < 0 ? x : left;
            right = x;
        }
        // Without this, a frame with no dress would go on with a middle of -1 and report a wrong
        // position instead of a missing character.
        ASSERT_GE(left, 0) << "no dress in row " << row;
        EXPECT_NEAR(c.dressMiddle, (left + right) / 2, 4) << left << " to " << right;
    }
}

// The menu row's Q.Save keeps the page in the quick slot and Q.Load goes back
// to it from a later page; with nothing saved, Q.Load leaves the story alone.
TEST(NovelToolTest, TheMenusQuickSaveAndQuickLoadGoBackToTheSavedPage)
{
    struct Case
    {
        const char* name;
        // Put into the middle of the input text, so it has to end in "; " and its numbers have to
        // lie between 91 and 240, the steps around it. Empty, it leaves a valid text without the
        // save.
        const char* quickSave; // the taps on Q.Save, on the first page
        bool loaded;
    };
    const char kFirstPage[] = "[Start 0] Mia: Good morning! This is the tutorial novel.";
    const char kSecondPage[] = "[Start 1] Mia: Shall we walk up the hill, or stay by the lake?";
    for (const Case& c : {Case{"saved, then loaded", "200 began 1 343 17; 201 ended 1 343 17; ", true},
                          Case{"loaded with nothing saved", "", false}})
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder, home;
        const std::string tutorial = CopyTutorial(folder);
        // The logo skipped, New Game, the first page; the second page, then Q.Load.
        const std::string taps = std::string("10 began 1 333 187; 11 ended 1 333 187; 90 began 1 333 157; "
                                             "91 ended 1 333 157; ") +
                                 c.quickSave +
                                 "240 began 1 333 100; 241 ended 1 333 100; 330 began 1 413 17; 331 ended 1 413 17; "
                                 "450 quit";
        const PlayerRun run =
            RunProcessUndrawnAtHome(ROVED_NOVEL_TOOL, {"play", tutorial, "--input", taps}, home.Path());
        ASSERT_EQ(0, run.exitStatus) << run.output;
        std::vector<std::string> pages;
        // Only the pages under the label Start are kept, each cut before " (revealed", since what
        // follows differs from the plain text compared here. A line without that part is kept
        // whole, as find then returns npos.
        for (const std::string& line : StoryLines(run.output))
            if (line.starts_with("[Start "))
                pages.push_back(line.substr(0, line.find(" (revealed")));
        // The first page appears a second time only if Q.Load went back to a saved one. In the
        // case with nothing saved the list must end after two pages, so a load that restarted the
        // page or the story would show as a third entry.
        std::vector<std::string> expected = {kFirstPage, kSecondPage};
        if (c.loaded)
            expected.push_back(kFirstPage);
        EXPECT_EQ(expected, pages) << run.output;
    }
}

// The bytes of every file under the folder.
uintmax_t FolderBytes(const std::string& folder)
{
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        bytes += entry.is_regular_file() ? entry.file_size() : 0;
    return bytes;
}

// The bundle keeps a picture as its file: eight backgrounds of the screen's size
// grow it by about their files' bytes, not by their pixels (3 MB each), and in
// a file of their own, not in the manager assets the player reads whole at
// start-up.
TEST(NovelToolTest, APictureTakesTheBundleAboutItsFilesBytes)
{
    TemporaryFolder folder;
    const std::string tutorial = CopyTutorial(folder);
    // Has to be built before the pictures are added, since the later sizes are measured against
    // it.
    const PlayerRun before = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, folder / "before"});
    ASSERT_EQ(0, before.exitStatus) << before.output;
    uintmax_t pictures = 0;
    for (int i = 1; i <= 8; ++i)
    {
        const std::string name = "hall" + std::to_string(i);
        WritePng(tutorial + "/Texture/BG/" + name + ".png", 1334, 750);
        pictures += fs::file_size(tutorial + "/Texture/BG/" + name + ".png");
        // Adds the row's Label, Type and FileName cells at the end of the sheet. The stream closes
        // at the end of the statement, so the build below sees all eight rows. The sheet must
        // already end in a line end, or the first new row would join the last old one.
        std::ofstream(tutorial + "/Texture.tsv", std::ios::app) << name << "\tBg\t" << name << ".png\n";
    }
    const PlayerRun after = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, folder / "after"});
    ASSERT_EQ(0, after.exitStatus) << after.output;
    // The numbers are unsigned: a bundle that shrank would wrap to a huge growth and fail the
    // upper bound below.
    const uintmax_t growth = FolderBytes(folder / "after") - FolderBytes(folder / "before");
    EXPECT_GE(growth, pictures);
    // Half as much again is allowed for what the bundle adds around the files. Pixels kept
    // unpacked would be far beyond it: 1334 x 750 x 3 is about 3 million bytes for each picture,
    // while one flat colour compresses to a small file.
    EXPECT_LE(growth, pictures * 3 / 2) << pictures << " bytes of pictures";
    const auto managerAssets = [&](const char* bundle)
    { return fs::file_size(fs::path(folder / bundle) / "Data/globalgamemanagers.assets"); };
    // About 128 bytes for each of the eight new rows, too little for the pictures themselves to be
    // in there.
    EXPECT_LT(managerAssets("after") - managerAssets("before"), 1024u); // the sheet's eight rows
}

// The build checks a picture a row at a time: a picture of the largest size
// grows its peak memory by far less than its pixels (256 MiB). Measured in a
// process of its own, whose children are the two builds alone; a child's peak
// includes its parent's pages before it runs the tool, so the picture is
// written a row at a time too.
namespace
{
bool WriteGreyPngByRows(const std::string& path, uint32_t width, uint32_t height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // With no error handlers given, libpng reports an error by jumping back to the setjmp point,
    // which therefore has to be set before the first call that can fail.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // One byte for each pixel, and the same row is passed for every line, so the writer needs 8
    // KiB of pixels for a picture 8192 wide instead of the whole image.
    const std::vector<uint8_t> row(width, 128);
    const bool written = [&]
    {
        // The jump may only lead into a function that is still running, so setjmp and the writing
        // calls share this lambda. An error comes back here with a value other than 0 and returns
        // false, and the clean-up below runs in both cases.
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, row.data());
        png_write_end(png, info);
        return true;
    }();
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when writing failed. Its result counts
    // too, because the last buffered bytes are written only then.
    return std::fclose(file) == 0 && written;
}

// Gives 0 if the growth stays within the limit, 1 if a build failed or grew too much, and 2 if the
// large picture could not be written.
int BuildPeakGrowsByLessThanThePixels()
{
    TemporaryFolder folder;
    const std::string tutorial = CopyTutorial(folder);
    const PlayerRun plain = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, folder / "plain"});
    rusage usage{};
    // For RUSAGE_CHILDREN, ru_maxrss is the peak of the largest child waited for so far, not a
    // sum, and it never falls. So the plain build has to run first; afterwards the value rises
    // only if the build with the large picture needs more.
    getrusage(RUSAGE_CHILDREN, &usage);
    const long plainPeakKiB = usage.ru_maxrss;
    if (!WriteGreyPngByRows(tutorial + "/Texture/BG/park.png", 8192, 8192))
        return 2;
    const PlayerRun large = RunProcess(ROVED_NOVEL_TOOL, {"build", tutorial, folder / "large"});
    getrusage(RUSAGE_CHILDREN, &usage);
    const long growthKiB = usage.ru_maxrss - plainPeakKiB;
    // 64 x 1024 KiB is 64 MiB, a quarter of the 8192 x 8192 x 4 bytes = 256 MiB the unpacked
    // picture would take.
    if (plain.exitStatus != 0 || large.exitStatus != 0 || growthKiB > 64 * 1024)
    {
        std::fprintf(stderr, "exit statuses %d and %d, peak grew by %ld KiB\n%s", plain.exitStatus,
                     large.exitStatus, growthKiB, large.output.c_str());
        return 1;
    }
    return 0;
}
} // namespace

TEST(NovelToolTest, ALargestPictureAddsLittleToTheBuildsPeakMemory)
{
    // In the test process itself, children of earlier tests would already count in the peak. One
    // of them larger than the plain build would hide the growth measured here.
    ExpectZeroFromProcessOfItsOwn(&BuildPeakGrowsByLessThanThePixels);
}

// The music as MP3 instead of WAV: the folder builds, the player decodes it into
// the mix (a tone far above the silence of the novel without music).
TEST(NovelToolTest, AnMp3SoundIsBuiltAndHeardInTheMix)
{
    TemporaryFolder folder, home;
    const std::string tutorial = CopyTutorial(folder);
    // As the sheet names the sound without an extension, the WAV is removed so that the tone can
    // come only from the MP3.
    fs::remove(tutorial + "/Sound/BGM/theme.wav");
    const SoundFiles::Bytes mp3 = SoundFiles::Mp3(SoundFiles::Tone(440.0, 44100, 3.0), 44100);
    ASSERT_TRUE(SoundFiles::WriteFile(tutorial + "/Sound/BGM/theme.mp3", mp3));
    const std::string mix = folder / "mix.wav";
    const PlayerRun run = RunProcessUndrawnAtHome(
        ROVED_NOVEL_TOOL,
        {"play", tutorial, "--headless", "--frames", "400", "--input-file", tutorial + "/input.txt", "--audio-out", mix},
        home.Path());
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("built \"A Walk in the Park\"")) << run.output;
    int32_t channels = 0, rate = 0;
    const std::vector<float> samples = SoundFiles::ReadWav(mix, &channels, &rate);
    // An empty mix would leave the peak at 0 and look like silence; this tells the two apart.
    ASSERT_FALSE(samples.empty()) << run.output;
    float peak = 0.0f;
    // The peak is taken over absolute values, because a wave's largest swing may be the negative
    // one.
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.1f) << run.output;
}

// The manifest's screen: a screen higher than wide runs the novel in portrait,
// its frame as high as the screen says.
TEST(NovelToolTest, TheManifestsScreenSizeShapesTheFrame)
{
    struct Case
    {
        const char* screen;
        bool portrait;
    };
    for (const Case& c : {Case{"1334 x 750", false}, Case{"750 x 1334", true}})
    {
        SCOPED_TRACE(c.screen);
        TemporaryFolder folder;
        const std::string tutorial = CopyTutorial(folder);
        ReplaceInFile(tutorial + "/novel.txt", "start = *Start", std::string("start = *Start\nscreen = ") + c.screen);
        const std::string shot = folder / "frame.png";
        const PlayerRun run = RunProcess(ROVED_NOVEL_TOOL, {"play", tutorial, "--headless", "--frames", "260",
                                                            "--input-file", tutorial + "/input.txt", "--screenshot", shot});
        ASSERT_EQ(0, run.exitStatus) << run.output;
        // The PNG's header: its width and height, big-endian, at bytes 16 and 20.
        const std::string png = ReadText(shot);
        // The height is read from bytes 20 to 23, so at least 24 bytes are needed.
        ASSERT_GE(png.size(), 24u);
        // Each char is made unsigned before it is shifted; a negative one would otherwise fill the
        // upper bits. For a width of 1334 the bytes are 0, 0, 5 and 54, and 5 x 256 + 54 = 1334.
        auto word = [&](size_t at)
        { return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                 (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3])); };
        // Only the shape is compared, not the exact size: portrait means higher than wide.
        EXPECT_EQ(c.portrait, word(20) > word(16)) << word(16) << " x " << word(20);
    }
}

// The sample's own novel is an author's folder: written by the sample writer,
// built by roved-novel as any other (named with a trailing separator, as a
// shell's completion names a folder), and played with its input.txt it tells
// the story the sample's bundle tells.
TEST(NovelToolTest, TheSampleNovelIsAnAuthorsFolderThatPlaysAsTheSamplesBundle)
{
    TemporaryFolder folder, home;
    const std::string novel = folder / "sample";
    const PlayerRun written = WriteSampleBundleWithTool(novel, {"--novel-folder"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    // One or more files of each kind an author's folder has: the manifest, sheets, a picture,
    // music, a voice, a model's description and the input. A missing one is named here before the
    // play below fails on it.
    for (const char* file : {"novel.txt", "Main.tsv", "Character.tsv", "Texture/BG/room.png", "Sound/BGM/morning.ogg",
                             "Sound/Voice/student_0001.wav", "Marot2D/student/character.model.json", "input.txt"})
        EXPECT_TRUE(fs::is_regular_file(novel + "/" + file)) << file;
    EXPECT_NE(std::string::npos, ReadText(novel + "/novel.txt").find("screen = 1334 x 750"));
    const PlayerRun played = RunProcessUndrawnAtHome(ROVED_NOVEL_TOOL, {"play", novel + "/"}, home.Path());
    ASSERT_EQ(0, played.exitStatus) << played.output;
    EXPECT_TRUE(played.Printed("built \"Roved Sample\"")) << played.output;
    // Both stories are joined into one text each, as GoogleTest shows a difference between texts
    // of several lines as a diff, which is easier to read than two long lists.
    std::string keptStory;
    // Unlike the tutorial's, this transcript passes through StoryLines, so other lines in the kept
    // file do not count.
    for (const std::string& line : StoryLines(ReadText(std::string(ROVED_TEST_DATA_DIR) + "/SampleNovelTranscript.txt")))
        keptStory += line + "\n";
    std::string playedStory;
    for (const std::string& line : StoryLines(played.output))
        playedStory += line + "\n";
    // ReadText gives an empty string for a file it cannot open. Without this check a lost
    // transcript would equal a run that told no story.
    EXPECT_FALSE(keptStory.empty());
    EXPECT_EQ(keptStory, playedStory);
}

// Two novels played on one account keep their own documents, each in a folder
// named for its bundle's identifier (from the title): the second novel opens
// with none of the first one's settings, pages read or slots, and tells the
// same story the first told on a fresh account.
TEST(NovelToolTest, TwoNovelsOnOneHomeKeepTheirOwnSettingsAndSlots)
{
    TemporaryFolder folder, home;
    const std::string first = folder / "first", second = folder / "second";
    ASSERT_EQ(0, WriteSampleBundleWithTool(first, {"--novel-folder"}).exitStatus);
    // Copied before either novel is played, so the second has no play cache from the first, and
    // the two differ only in the title changed below.
    fs::copy(first, second, fs::copy_options::recursive);
    // The title is what separates the documents. "Roved Sample: Zweite Fassung" becomes
    // "roved-sample-zweite-fassung" in the identifier: lower case, with a single hyphen for the
    // colon and the space.
    ReplaceInFile(second + "/novel.txt", "title = Roved Sample", "title = Roved Sample: Zweite Fassung");
    // The taps as one --input text: a run from a file would start from empty documents.
    std::string taps;
    // Empty lines and lines starting with "#" are left out and the rest are joined with "; ", the
    // form --input takes. No separator is put in front of the first one.
    for (const std::string& line : Lines(ReadText(first + "/input.txt")))
        if (!line.empty() && line[0] != '#')
            taps += (taps.empty() ? "" : "; ") + line;
    std::vector<std::vector<std::string>> stories;
    // Both runs get the same home, and the second starts after the first has left its documents
    // there. Only then could settings or slots of the first show in the second's story.
    for (const std::string& novel : {first, second})
    {
        SCOPED_TRACE(novel);
        const PlayerRun played = RunProcessUndrawnAtHome(
            ROVED_NOVEL_TOOL, {"play", novel, "--headless", "--frames", "3000", "--input", taps}, home.Path());
        ASSERT_EQ(0, played.exitStatus) << played.output;
        stories.push_back(StoryLines(played.output));
    }
    EXPECT_EQ(stories[0], stories[1]);
    // Equal stories alone would not show where the documents went. Each identifier must have its
    // own folder, with the settings file and the first slot both written in it.
    for (const char* identifier : {"com.example.roved.novel.roved-sample",
                                   "com.example.roved.novel.roved-sample-zweite-fassung"})
        for (const char* file : {"system", "save1"})
            EXPECT_TRUE(fs::is_regular_file(home / ("data/roved3d/" + std::string(identifier) +
                                                    "/Documents/Zurad/Save/" + file)))
                << identifier << " " << file;
}
