// The sample novel played by the built player as a process of its own: the
// story's lines (texts, choices, the director's save and load, the presentation
// requests, the sounds heard, the camera's shake) on the terminal compared with
// the transcript kept in Tests/Data, the whole log in the log file beside the
// bundle's data with the story hooks' debugging that only it keeps, the voice
// heard in the kept mix when the terminal says it began, and a run that lets the
// choice time out.

#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/Marot2D/SampleCharacter.h"
#include "Tools/SampleData/SampleBundle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The story's own lines: texts ("[<label> <page>] ..."), presentation requests, choices, the
// backlog, the director's (with the student's lip-sync and the camera's jolt), the scenario's
// debug log, the screens opened, the preferences changed, the configuration screen's controls,
// the galleries' entries, the CG viewer's pictures and the sound room's tracks, the story hook's
// line; the engine's start-up is left out.
std::vector<std::string> StoryLines(const std::string& output)
{
    static const std::regex kStoryLine(R"(^(\[\w+ \d+\] |\[(gfx|fx|sound|audio|movie|ui)\] |choices|chosen |saved slot |)"
                                       R"(loaded slot |end of scenario|Chapter |jolt |backlog|)"
                                       R"(lip-sync |debug log: |screen \w+ opened|config: |config screen: |sound room: |)"
                                       R"(cg gallery: |cg viewer: |scene gallery: |Hello from the story))");
    return LinesMatching(output, kStoryLine);
}

// The story hooks' debugging, which the log file keeps and the terminal leaves out:
// the hook's wait, the chat log, the hook's flag and the record each save slot keeps.
std::vector<std::string> HookDebuggingLines(const std::string& text)
{
    static const std::regex kHookLine(R"(^(waiting |chat: |story flag |slot \d+ record ))");
    return LinesMatching(text, kHookLine);
}

std::vector<std::string> KeptTranscript()
{
    return FileLines(std::string(ROVED_TEST_DATA_DIR) + "/SampleNovelTranscript.txt");
}

size_t CountLinesStartingWith(const std::string& text, const std::string& start)
{
    size_t count = 0;
    for (const std::string& line : Lines(text))
        count += line.starts_with(start) ? 1 : 0;
    return count;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The story needs no frames drawn: its bundle's camera is off and its runs fill
// no pixels (the character draws its masks whether a camera shows it or not),
// which leaves the drawing to the golden-frame and screenshot tests.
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

// A suite of its own, so that it runs beside the story's.
class SampleNovelTimeLimitTest : public SampleNovelPlayerTest
{
};

// Two more copies of a 4 KiB block inside the first scene shift the objects after
// it: one behaviour's script reference then names a rect transform of the same
// file, still being read. The behaviour's missing-script warning used to load that
// transform there and then, alone, whose tree took in children not yet checked
// (one of them a reference that did not load): the player crashed.
TEST_F(SampleNovelPlayerTest, AFirstSceneWithADuplicatedBlockIsReportedAndFailsTheRunWithoutACrash)
{
    const std::string level = m_Bundle.Path() + "/Data/level0";
    std::string data;
    {
        std::ifstream in(level, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    constexpr size_t kOffset = 919546;
    constexpr size_t kBlock = 4096;
    ASSERT_GT(data.size(), kOffset + kBlock);
    const std::string block = data.substr(kOffset, kBlock);
    data.insert(kOffset + kBlock, block + block);
    {
        std::ofstream out(level, std::ios::binary | std::ios::trunc);
        out.write(data.data(), std::streamsize(data.size()));
    }

    // The scene cannot be loaded whole: the run says so and fails, never plays on.
    const PlayerRun run = RunProcessUndrawn(PlayerExecutablePath(), {"--bundle", m_Bundle.Path(), "--headless", "--frames", "3"});
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("The file '" + level + "' is corrupted!")) << run.output;
    EXPECT_NE(run.output.find("The level file 'level0' is damaged: "), std::string::npos) << run.output;
    EXPECT_TRUE(run.Printed("The first scene could not be loaded: the headless run ends with status 1.")) << run.output;
}

TEST_F(SampleNovelPlayerTest, TheSampleInputPlaysTheStoryAsTheKeptTranscriptAndTheDirectorQuits)
{
    // The scene's behaviours of many scripts read alike from a scene with type trees.
    TemporaryFolder withTypeTrees;
    const PlayerRun written =
        WriteSampleBundleWithTool(withTypeTrees.Path(), {"--type-trees", "--novel", "--camera-off"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    const std::vector<std::string> expected = KeptTranscript();
    ASSERT_FALSE(expected.empty());
    // Each run has user folders of its own: the first run of an installation.
    for (const std::string& bundle : {m_Bundle.Path(), m_Bundle.Path(), withTypeTrees.Path()})
    {
        SCOPED_TRACE(bundle);
        // Far more frames than the story needs: the input's quit ends the run.
        // The log file is the player's own, beside the bundle's data.
        PlayerRun played =
            RunProcessUndrawn(PlayerExecutablePath(), {"--bundle", bundle, "--headless", "--frames", "3000", "--input-file",
                                                m_Bundle.Path() + "/" + kSampleNovelInputFile});
        std::ifstream logFile(bundle + "/Player.log", std::ios::binary);
        played.log.assign(std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, played.exitStatus) << played.output;
        EXPECT_EQ(Joined(expected), Joined(StoryLines(played.output)));

        // The terminal: where the log is, then the story without the engine's
        // stack traces, source files and extension list, and the quit.
        const std::vector<std::string> terminal = Lines(played.output);
        ASSERT_FALSE(terminal.empty());
        EXPECT_EQ(terminal.front(), "Log file: " + bundle + "/Player.log");
        EXPECT_EQ(terminal.back(), "The player quit with status 0.");
        EXPECT_TRUE(played.Printed("Initialize engine version: 5.4.1f1 (649f48bbbf0f)\n")) << played.output;
        for (const char* kept : {"(Filename: ", "Sample.NovelDirector:", "GL_EXT_", "-> applicationDidBecomeActive()"})
        {
            EXPECT_FALSE(played.Printed(kept)) << kept << "\n" << played.output;
            EXPECT_TRUE(played.Logged(kept)) << kept;
        }
        // Every managed class and method the engine looks up is there, so neither
        // the log nor the terminal's count of lookup failures shows up.
        EXPECT_EQ(0u, CountLinesStartingWith(played.log, "Unable to find ")) << played.log;
        EXPECT_FALSE(played.Printed("lines \"Unable to find ...\"")) << played.output;
        EXPECT_FALSE(played.Printed("could not be loaded")) << played.output;
        EXPECT_FALSE(played.Printed("is corrupted")) << played.output;

        // The hooks' debugging: the wait logs the time left in every frame of its
        // 2.5 s (30 a second), in the story and again in the gallery's replay; the
        // chat log its pages, the flag each change (set before the story's save,
        // back with its load), the slots the hook's record (version 0, then the
        // flag) when written.
        EXPECT_TRUE(HookDebuggingLines(played.output).empty()) << played.output;
        const std::vector<std::string> debugging = HookDebuggingLines(played.log);
        const auto count = [&](const std::string& start)
        { return std::count_if(debugging.begin(), debugging.end(), [&](const std::string& line) { return line.starts_with(start); }); };
        EXPECT_EQ(2 * 76, count("waiting ")) << Joined(debugging);
        for (const auto& [line, times] : std::vector<std::pair<const char*, int>>{
                 {"waiting 2.50", 2},
                 {"waiting 0.00", 2},
                 {"story flag true", 2},
                 {"chat: 3 pages: Friend: \"You came. Courage is 1.\" | Student: \"Dear diary...\" | Student: ", 1},
                 {"slot 1 record SendMessageByName 00 00 00 00 01", 1},
                 {"slot 2 record SendMessageByName 00 00 00 00 00", 1}})
            EXPECT_EQ(times, count(line)) << line << "\n" << Joined(debugging);
    }
}

namespace
{
// The README's block of the main command's terminal: the indented lines from
// "Log file: " on, without their indent.
std::vector<std::string> ReadmeTerminal()
{
    std::ifstream in(ROVED_README_FILE);
    std::vector<std::string> block;
    for (std::string line; std::getline(in, line);)
    {
        if (block.empty() && !line.starts_with("    Log file: "))
            continue;
        if (!line.starts_with("    "))
            break;
        block.push_back(line.substr(4));
    }
    return block;
}

// A line that tells the machine it ran on: where the log went, the renderer and
// its driver, the context's handle, the time an unload took. Its label is what
// the README and a run share.
std::string MachineLabel(const std::string& line)
{
    for (const char* label : {"Log file: ", "Renderer: ", "Vendor: ", "Version: ", "OPENGL LOG: ", "UnloadTime: "})
        if (line.starts_with(label))
            return label;
    return std::string();
}

std::string WithoutTrailingSpaces(std::string line)
{
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
} // namespace

// The README shows what the main command prints (Tools/run-player.sh: the
// novel's bundle, its input file, 3000 frames at most): the same lines, those
// that tell the machine compared by their labels. A suite of its own, which runs
// beside the story's.
TEST(SampleNovelReadme, TheReadmesTerminalIsWhatTheMainCommandPrints)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--novel"}).exitStatus);
    const PlayerRun played = RunPlayerUndrawn({"--bundle", bundle.Path(), "--headless", "--frames", "3000",
                                               "--input-file", bundle / kSampleNovelInputFile});
    ASSERT_EQ(0, played.exitStatus) << played.output;
    std::vector<std::string> readme = ReadmeTerminal(), terminal = Lines(played.output);
    ASSERT_FALSE(readme.empty()) << "no terminal block in " << ROVED_README_FILE;
    for (std::vector<std::string>* lines : {&readme, &terminal})
        for (std::string& line : *lines)
            line = MachineLabel(line).empty() ? WithoutTrailingSpaces(line) : MachineLabel(line);
    EXPECT_EQ(Joined(readme), Joined(terminal));
}

// The mix as the player keeps it: float samples, interleaved, at its rate.
struct Recording
{
    int32_t channels = 0;
    int32_t rate = 0;
    std::vector<float> samples;
};

Recording ReadFloatWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Recording recording;
    auto read32 = [&](size_t at) { uint32_t value = 0; std::memcpy(&value, bytes.data() + at, 4); return value; };
    auto read16 = [&](size_t at) { uint16_t value = 0; std::memcpy(&value, bytes.data() + at, 2); return value; };
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string chunk = bytes.substr(at, 4);
        const size_t size = read32(at + 4);
        if (chunk == "fmt ")
        {
            recording.channels = read16(at + 10);
            recording.rate = int32_t(read32(at + 12));
        }
        else if (chunk == "data" && at + 8 + size <= bytes.size())
        {
            recording.samples.resize(size / sizeof(float));
            std::memcpy(recording.samples.data(), bytes.data() + at + 8, recording.samples.size() * sizeof(float));
        }
        at += 8 + size + (size & 1);
    }
    return recording;
}

// The seconds of the trace line that starts with the text ("... at <t> s"); -1 without one.
double LoggedSeconds(const std::string& output, const std::string& start)
{
    for (const std::string& line : Lines(output))
        if (line.starts_with(start))
            return std::stod(line.substr(line.rfind(" at ") + 4));
    return -1.0;
}

// The same of the last such line.
double LastLoggedSeconds(const std::string& output, const std::string& start)
{
    double seconds = -1.0;
    for (const std::string& line : Lines(output))
        if (line.starts_with(start))
            seconds = std::stod(line.substr(line.rfind(" at ") + 4));
    return seconds;
}

// The story played through once with its mix and its user folders kept, for the
// tests that listen to it and read the slots it saved: a suite of its own, which
// runs beside the story's.
class SampleNovelMixTest : public ::testing::Test
{
protected:
    struct Played
    {
        TemporaryFolder bundle;
        TemporaryFolder home;
        PlayerRun written;
        PlayerRun played;
        Recording recording;
    };

    static void SetUpTestSuite()
    {
        s_Played = std::make_unique<Played>();
        Played& run = *s_Played;
        run.written = WriteSampleBundleWithTool(run.bundle.Path(), {"--novel", "--camera-off"});
        if (run.written.exitStatus != 0)
            return;
        const std::string mix = run.bundle.Path() + "/mix.wav";
        run.played = RunProcessUndrawnAtHome(PlayerExecutablePath(),
                                             {"--bundle", run.bundle.Path(), "--headless", "--frames", "3000",
                                              "--input-file", run.bundle.Path() + "/" + kSampleNovelInputFile,
                                              "--audio-out", mix, "--documents", run.home / "documents"},
                                             run.home.Path());
        run.recording = ReadFloatWav(mix);
    }
    static void TearDownTestSuite() { s_Played.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(0, s_Played->written.exitStatus) << s_Played->written.output;
        ASSERT_EQ(0, s_Played->played.exitStatus) << s_Played->played.output;
    }

    static inline std::unique_ptr<Played> s_Played;
};

TEST_F(SampleNovelMixTest, TheVoiceIsHeardInTheKeptMixWithinOneBlockOfItsLoggedStart)
{
    const PlayerRun& played = s_Played->played;
    const double musicStart = LoggedSeconds(played.output, "[audio] play \"morning\"");
    const double voiceStart = LoggedSeconds(played.output, "[audio] play \"student_0001\"");
    ASSERT_GE(musicStart, 0.0) << played.output;
    ASSERT_GT(voiceStart, musicStart) << played.output;

    const Recording& recording = s_Played->recording;
    ASSERT_GT(recording.channels, 0);
    ASSERT_GT(recording.rate, 0);
    // The music swells from silence, far below the greeting's first syllable: the
    // first loud sample is the voice's, as far into the mix after the voice's start
    // as it lies into the voice (a short silence, then a syllable rising).
    constexpr float kVoiceLevel = 0.08f;
    const std::vector<int16_t> voice = marot2d::SampleVoiceSamples();
    const auto loud = std::find_if(voice.begin(), voice.end(),
                                   [](int16_t sample) { return std::fabs(sample / 32768.0f) > kVoiceLevel; });
    ASSERT_NE(loud, voice.end());
    const double leadIn = double(loud - voice.begin()) / marot2d::kSampleVoiceRate;
    size_t onset = recording.samples.size();
    for (size_t i = 0; i < recording.samples.size(); ++i)
        if (std::fabs(recording.samples[i]) > kVoiceLevel)
        {
            onset = i / size_t(recording.channels);
            break;
        }
    ASSERT_LT(onset, recording.samples.size());
    constexpr double kBlockFrames = 1024.0;
    const double onsetSeconds = double(onset) / recording.rate;
    EXPECT_NEAR(voiceStart + leadIn, onsetSeconds, kBlockFrames / recording.rate) << played.output;
    // Silence before the music's logged start.
    const size_t musicFrame = size_t(musicStart * recording.rate);
    for (size_t i = 0; i + 1 < musicFrame && i * size_t(recording.channels) < recording.samples.size(); ++i)
        ASSERT_EQ(0.0f, recording.samples[i * size_t(recording.channels)]) << "frame " << i;
}

// The root mean square of the mix's samples from one second to another.
double Level(const Recording& recording, double from, double to)
{
    const size_t first = size_t(std::max(0.0, from) * recording.rate) * size_t(recording.channels);
    const size_t last = std::min(recording.samples.size(), size_t(to * recording.rate) * size_t(recording.channels));
    double sum = 0.0;
    for (size_t i = first; i < last; ++i)
        sum += double(recording.samples[i]) * recording.samples[i];
    return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

TEST_F(SampleNovelMixTest, TheConfigsMusicDragTakesTheRecordedMusicToTwoFifthsOfItsLevel)
{
    const PlayerRun& played = s_Played->played;
    ASSERT_TRUE(played.Printed("config: bgm volume 0.50 -> 0.20")) << played.output;
    // The backlog's replay of the voice comes before the configuration, the
    // music's end after it: the music alone is heard in the four seconds before
    // that voice, and again from eight seconds before its end until two before
    // (after the drag). The music's level changes every two seconds: both spans
    // hold whole periods of it.
    const double replay = LastLoggedSeconds(played.output, "[audio] play \"student_0001\"");
    const double musicEnd = LoggedSeconds(played.output, "[audio] stop \"morning\"");
    ASSERT_GT(replay, 10.0) << played.output;
    ASSERT_GT(musicEnd, replay + 8.0) << played.output;
    const Recording& recording = s_Played->recording;
    ASSERT_GT(recording.rate, 0);
    const double before = Level(recording, replay - 4.0, replay);
    const double after = Level(recording, musicEnd - 8.0, musicEnd - 2.0);
    ASSERT_GT(before, 0.0);
    EXPECT_NEAR(0.2 / 0.5, after / before, 0.02) << before << " then " << after;
}

// The slots the story saved read with roved-adv as the game reads them: every
// object of the graphic buffer, the character's own motion, play type and
// expression included. Slot 1, which the story loads again, holds the room and
// both characters; the automatic one, kept at the last page's end, the letter.
TEST_F(SampleNovelMixTest, TheToolDecodesTheSlotsTheStorySavedAsTheGameLoadsThem)
{
    ASSERT_TRUE(s_Played->played.Printed("loaded slot 1 at ")) << s_Played->played.output;
    const std::string folder = s_Played->home / "documents/Zurad/Save/";
    const std::vector<std::pair<const char*, std::vector<const char*>>> slots{
        {"save1",
         {"  objects: 3\n", "    Student in layer Left (current): graphic Character Student,greeting\n",
          "      kind state: 0 (Marot2D)\n        motion: \"greeting\"\n        play type: 2\n        expression: \"\"\n"}},
        {"saveAuto", {"  objects: 1\n", "    Background in layer Back (current): graphic Texture letter\n"}},
    };
    for (const auto& [slot, lines] : slots)
    {
        SCOPED_TRACE(slot);
        const PlayerRun decoded = RunProcess(ROVED_ADV_TOOL, {"save", "decode", folder + slot});
        EXPECT_EQ(0, decoded.exitStatus) << decoded.output;
        EXPECT_FALSE(decoded.Printed("error:")) << decoded.output;
        for (const char* line : lines)
            EXPECT_TRUE(decoded.Printed(line)) << line << "\n" << decoded.output;
    }
}

// The lines of the screens and the galleries.
std::vector<std::string> ScreenLines(const std::string& output)
{
    std::vector<std::string> screens;
    for (const std::string& line : StoryLines(output))
        for (const char* start : {"screen ", "config screen: ", "cg gallery: ", "scene gallery: ", "sound room: "})
            if (line.starts_with(start))
                screens.push_back(line);
    return screens;
}

TEST_F(SampleNovelPlayerTest, OnAFirstRunTheGalleryKeepsItsPicturesAndSceneLockedAndItsSoundRoomPlays)
{
    // The logo tapped away, Gallery on the title, its CG, Scenes and Sound Room tabs, Back.
    const PlayerRun played =
        RunPlayerUndrawn({"--bundle", m_Bundle.Path(), "--headless", "--frames", "400", "--input",
                          "10 began 1 333 187; 11 ended 1 333 187; 90 began 1 333 307; 91 ended 1 333 307; "
                          "120 began 1 108 67; 121 ended 1 108 67; 150 began 1 238 67; 151 ended 1 238 67; "
                          "180 began 1 368 67; 181 ended 1 368 67; 210 began 1 583 347; 211 ended 1 583 347"});
    EXPECT_EQ(0, played.exitStatus) << played.output;
    const std::vector<std::string> expected{
        "screen Title opened",
        "screen Gallery opened",
        "screen CgGallery opened",
        "cg gallery: 2 entries: locked | locked",
        "screen SceneGallery opened",
        "scene gallery: 1 scenes: locked",
        "screen SoundRoom opened",
        "sound room: 1 tracks: \"morning\"",
        "screen Title opened",
    };
    EXPECT_EQ(Joined(expected), Joined(ScreenLines(played.output))) << played.output;
}

TEST_F(SampleNovelPlayerTest, ASecondRunRemembersTheFirstRunsSettingsPagesReadAndGallery)
{
    // Both runs keep their saves in the same user folders. The first plays the
    // sample's input: it sets the music to a fifth, the text speed to 0.9 and
    // the window transparency to 0.6, reads the greeting, sees the letter,
    // finishes the last scene, and quits.
    TemporaryFolder userFolders;
    const std::vector<std::string> bundle{"--bundle", m_Bundle.Path(), "--headless"};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), bundle.begin(), bundle.end());
        return RunPlayerUndrawnAtHome(arguments, userFolders.Path());
    };
    // A run from a file of taps starts from empty documents unless it names the
    // folder: here the sample's own, which the second run uses by default.
    const std::string documents = userFolders / "data/roved3d/com.example.roved.sample/Documents";
    const PlayerRun first = run(
        {"--frames", "3000", "--input-file", m_Bundle.Path() + "/" + kSampleNovelInputFile, "--documents", documents});
    ASSERT_EQ(0, first.exitStatus) << first.output;
    EXPECT_TRUE(std::filesystem::exists(documents + "/Zurad/Save/system"));

    // The second: the gallery's CG and Scenes tabs, Back; Config on the title,
    // Defaults there, Back; New Game, and Skip while the greeting is revealed:
    // read before, the page is skipped; then the quit.
    const PlayerRun second =
        run({"--frames", "600", "--input",
             "10 began 1 333 187; 11 ended 1 333 187; 90 began 1 333 307; 91 ended 1 333 307; "
             "120 began 1 108 67; 121 ended 1 108 67; 150 began 1 238 67; 151 ended 1 238 67; "
             "180 began 1 583 347; 181 ended 1 583 347; 210 began 1 333 257; 211 ended 1 333 257; "
             "240 began 1 353 337; 241 ended 1 353 337; 270 began 1 583 337; 271 ended 1 583 337; "
             "300 began 1 333 157; 301 ended 1 333 157; 320 began 1 38 17; 321 ended 1 38 17; 500 quit"});
    ASSERT_EQ(0, second.exitStatus) << second.output;
    const std::vector<std::string> lines = StoryLines(second.output);
    auto printed = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (const char* remembered :
         {"cg gallery: 2 entries: \"1/1\" | locked", "scene gallery: 1 scenes: \"The letter\"",
          "config screen: message speed 0.90, auto page speed 0.50, window transparency 0.60, master volume 1.00, "
          "bgm volume 0.20, se volume 0.50, ambience volume 0.50, voice volume 0.75, voice stop type 0, "
          "skip unread off, stop skip at selection on; full screen, mouse wheel hidden",
          "config: bgm volume 0.20 -> 0.50", "[Start 0] Student: Good morning. Courage is 0. (skipped)"})
        EXPECT_TRUE(printed(remembered)) << remembered << "\n" << Joined(lines);
}

// The README's main command, run twice on one account: each headless run from
// the sample's file of taps starts from empty documents of its own, removed at
// the quit, and tells the kept story again.
TEST_F(SampleNovelPlayerTest, TheHeadlessRunFromTheSamplesInputTellsTheSameStoryTwiceInARow)
{
    TemporaryFolder home;
    const std::vector<std::string> expected = KeptTranscript();
    for (const char* which : {"first", "second"})
    {
        SCOPED_TRACE(which);
        const PlayerRun played = RunPlayerUndrawnAtHome(
            {"--bundle", m_Bundle.Path(), "--headless", "--frames", "3000", "--input-file",
             m_Bundle.Path() + "/" + kSampleNovelInputFile},
            home.Path());
        ASSERT_EQ(0, played.exitStatus) << played.output;
        EXPECT_EQ(Joined(expected), Joined(StoryLines(played.output)));
    }
    EXPECT_FALSE(std::filesystem::exists(home / "data/roved3d/com.example.roved.sample"));
}

// Steady frames of the story drawn with its camera, as the sample's input plays
// it from a first run (the frames are those of that input): what a reader sees
// for many frames at a time takes no heap block in any frame that logs nothing
// (a logged line takes blocks for its texts). The frames run undrawn: the
// engine's side of drawing is the same, only no pixel is filled. The heap
// blocks are counted over every thread, the collector's finalizer thread among
// them, whose releases come whenever a collection ends: those take no block
// either, or a loaded machine would move them into a watched frame. The replayed
// voice ends in frame 1419 (the headless mix follows the display clock), a frame
// that logs, so that state is watched before it.
TEST(SampleNovelSteadyFrames, WhatAReaderWatchesTakesNoHeapBlock)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--novel"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    const std::string heapFile = bundle.Path() + "/frame-heap.txt";
    const PlayerRun played =
        RunProcessUndrawn(PlayerExecutablePath(), {"--bundle", bundle.Path(), "--headless", "--frames", "3000",
                                                   "--frame-heap", heapFile, "--input-file",
                                                   bundle.Path() + "/" + kSampleNovelInputFile});
    ASSERT_EQ(0, played.exitStatus) << played.output;
    struct FrameHeap
    {
        unsigned frame, blocks, logged;
    };
    std::vector<FrameHeap> frames;
    std::ifstream in(heapFile);
    for (FrameHeap frame{}; in >> frame.frame >> frame.blocks >> frame.logged;)
        frames.push_back(frame);
    ASSERT_GT(frames.size(), 2000u) << "a line a steady frame";

    struct State
    {
        const char* what;
        unsigned first, last;
    };
    for (const State& state : {State{"the title, idle", 40, 89},
                               State{"the greeting revealed a glyph at a time as she speaks", 103, 133},
                               State{"the greeting waiting, the student blinking and swaying", 144, 239},
                               // Frame 272, where its countdown turns from 10 s to 9 s, rebuilds that text.
                               State{"a choice shown, its countdown at 10 s", 245, 271},
                               State{"a choice shown, its countdown at 9 s", 273, 299},
                               State{"the diary page waiting, her smile begun", 338, 1319},
                               State{"her voice replayed from the backlog, her mouth moving", 1384, 1393},
                               State{"the friend's page waiting, both characters shown", 1572, 1679}})
    {
        SCOPED_TRACE(state.what);
        unsigned quiet = 0;
        std::string allocating;
        for (const FrameHeap& frame : frames)
        {
            if (frame.frame < state.first || frame.frame > state.last || frame.logged != 0)
                continue;
            ++quiet;
            if (frame.blocks != 0)
                allocating += " " + std::to_string(frame.frame) + ":" + std::to_string(frame.blocks);
        }
        EXPECT_GT(quiet, (state.last - state.first) / 2) << "most of its frames log nothing";
        EXPECT_EQ("", allocating) << "frame:blocks";
    }
}

TEST_F(SampleNovelTimeLimitTest, AChoiceNotTappedWithinTenSecondsTakesTheFirst)
{
    // Free-running frames, whose game time follows the display clock one period a
    // frame, so that the limit's ten seconds pass in the same frames on every run
    // without waiting them out: a tap skips the logo, New Game on the title
    // begins the story, the first tap in it ends the greeting, the next come well
    // after the limit (frame 450 at the 30 frames a second of a player that sets
    // no frame rate: 15 s) and end the page the first choice leads to (a tap
    // while its text is revealed only shows the rest); the title back, the
    // application quits.
    PlayerRun played =
        RunPlayerUndrawn({"--bundle", m_Bundle.Path(), "--headless", "--pacing", "free", "--frames", "1500", "--input",
                   "10 began 1 333 187; 11 ended 1 333 187; "
                   "60 began 1 333 157; 61 ended 1 333 157; "
                   "80 began 1 333 300; 81 ended 1 333 300; "
                   "450 began 1 333 300; 451 ended 1 333 300; "
                   "850 began 1 333 300; 851 ended 1 333 300; "
                   "1050 quit"});
    EXPECT_EQ(0, played.exitStatus) << played.output;
    const std::vector<std::string> lines = StoryLines(played.output);
    const std::vector<std::string> expected{
        "screen Title opened",
        "screen MainGame opened",
        "choices (10 s): 1 \"Wait for my friend\" [y 66-125] | 2 \"Go alone\" [y 138-197]",
        "chosen 1 (time limit) -> *Wait",
        "end of scenario",
        "screen Title opened",
    };
    std::vector<std::string> story;
    for (const std::string& line : lines)
        if (!line.starts_with("[gfx]") && !line.starts_with("[sound]") && !line.starts_with("[audio]") &&
            !line.starts_with("Chapter ") &&
            !line.starts_with("[Start") && !line.starts_with("[Wait") && !line.starts_with("lip-sync ") &&
            !line.starts_with("debug log: "))
            story.push_back(line);
    EXPECT_EQ(Joined(expected), Joined(story)) << played.output;
}

// The friend is a clickable picture on the story's camera, below the views'
// camera and its full-screen input area: a tap on him reaches him (the story
// goes on from his choice), a tap beside him on the empty room is the input
// area's and takes no choice, so the story still waits for him.
TEST_F(SampleNovelPlayerTest, ATapOnAClickablePictureReachesItAndATapBesideItDoesNot)
{
    struct Case
    {
        const char* where;
        const char* taps;
        bool chosen;
    };
    std::ifstream in(m_Bundle.Path() + "/" + kSampleNovelInputFile, std::ios::binary);
    const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string friendTap = "1740 began 1 483 120\n1741 ended 1 483 120\n";
    const size_t at = input.find(friendTap);
    ASSERT_NE(std::string::npos, at) << input;
    for (const Case& c : {Case{"on the friend", "1740 began 1 483 120\n1741 ended 1 483 120\n", true},
                          Case{"on the room's window", "1740 began 1 100 120\n1741 ended 1 100 120\n", false}})
    {
        SCOPED_TRACE(c.where);
        TemporaryFolder home;
        // The input up to the taps after the friend's, then the quit.
        const std::string taps = input.substr(0, at) + c.taps + "1790 quit\n";
        const std::string path = home / "taps.txt";
        std::ofstream(path, std::ios::binary) << taps;
        const PlayerRun played = RunPlayerUndrawnAtHome(
            {"--bundle", m_Bundle.Path(), "--headless", "--frames", "1800", "--input-file", path}, home.Path());
        EXPECT_EQ(0, played.exitStatus) << played.output;
        const std::vector<std::string> lines = StoryLines(played.output);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "choices (10 s): clickable \"Friend\""), lines.end())
            << Joined(lines);
        const bool chosen =
            std::find(lines.begin(), lines.end(), "chosen \"Friend\" (tap) -> *Together") != lines.end();
        EXPECT_EQ(c.chosen, chosen) << Joined(lines);
        EXPECT_EQ(c.chosen, played.Printed("[Together 0] Student: Courage is 5 now.")) << Joined(lines);
    }
}
} // namespace
