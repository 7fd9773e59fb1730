// The built player as a process of its own: its start-up, options, input and quit
// (PlayerProcess, PlayerInput), and the figures --timings prints (PlayerTimings),
// three suites that run beside each other.
// Most of these never look at a frame, so the sample's camera is off in their
// bundles; the steady-frame and timings tests draw, since they count what drawing
// does (as do the golden-frame, screenshot and window tests).

#include "External/Platform/SystemInfo.h"
#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestRequirements.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

TEST(PlayerProcess, WithoutGlobalGameManagersThePlayerPrintsWhyAndExitsWith1)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    PlayerRun missing = RunPlayer({"--bundle", bundle.Path(), "--frames", "3"});
    EXPECT_EQ(1, missing.exitStatus) << missing.output;
    EXPECT_TRUE(missing.Printed("No GlobalGameManagers file was found, quitting player!\n")) << missing.output;
    EXPECT_TRUE(missing.Printed("   engine intialization failed\n")) << missing.output;

    // A folder of that name is no file.
    std::filesystem::create_directories(bundle / "Data/globalgamemanagers");
    PlayerRun folder = RunPlayer({"--bundle", bundle.Path()});
    EXPECT_EQ(1, folder.exitStatus) << folder.output;
    EXPECT_TRUE(folder.Printed("No GlobalGameManagers file was found, quitting player!\n")) << folder.output;
}

TEST(PlayerProcess, AFirstSceneThatCannotLoadIsReportedAndEndsTheHeadlessRunWith1)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--camera-off"}).exitStatus);
    const std::filesystem::path level = bundle / "Data/level0";
    std::vector<char> stored(std::filesystem::file_size(level));
    std::ifstream(level, std::ios::binary).read(stored.data(), std::streamsize(stored.size()));
    auto write = [&](const std::vector<char>& bytes)
    { std::ofstream(level, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size())); };

    struct Case
    {
        const char* name;
        std::function<void()> damage;
        std::string message;
    };
    const Case cases[] = {
        {"missing", [&] { std::filesystem::remove(level); }, "The level file 'level0' is missing or is not a file."},
        {"a folder", [&] { std::filesystem::create_directory(level); },
         "The level file 'level0' is missing or is not a file."},
        {"assets only",
         [&]
         {
             // A readable serialized file with nothing of a scene in it.
             std::filesystem::copy_file(bundle / "Data/sharedassets0.assets", level);
         },
         "The level file 'level0' holds no game objects, components or level managers."},
        {"unreadable", [&] { write(std::vector<char>(stored.begin(), stored.begin() + 12)); },
         "Unknown error occurred while loading 'level0'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(level);
        c.damage();
        PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "30"});
        EXPECT_EQ(1, run.exitStatus) << run.output;
        EXPECT_TRUE(run.Printed(c.message)) << run.output;
        EXPECT_TRUE(run.Printed("The first scene could not be loaded: the headless run ends with status 1.\n"))
            << run.output;
        EXPECT_FALSE(run.Printed("SampleBehaviour:")) << run.output;
    }
}

TEST(PlayerProcess, HostOptionsAreListedAndUnknownOnesRefused)
{
    PlayerRun help = RunPlayer({"--help"});
    EXPECT_EQ(0, help.exitStatus);
    for (const char* option : {"--bundle DIR", "--frames N", "--pacing MODE", "--input SCRIPT", "--screen WxH",
                               "--timings", "--timings-from N", "--frame-heap FILE", "--headless", "--log-file FILE", "--audio-out FILE", "--verbose",
                               "--gi-synchronous", "--metal-standin", "--metal-log FILE", "-batchmode",
                               "-debugallocator", "--now YYYY-MM-DDTHH:MM", "--idiom phone|pad", "--device-root DIR", "--documents DIR",
                               "FRAME pick YYYY-MM-DD", "FRAME web-message TEXT"})
        EXPECT_TRUE(help.Printed(option)) << option;

    PlayerRun unknown = RunPlayer({"--frobnicate"});
    EXPECT_EQ(2, unknown.exitStatus);
    EXPECT_TRUE(unknown.Printed("unknown option --frobnicate")) << unknown.output;
    PlayerRun badFrames = RunPlayer({"--frames", "many"});
    EXPECT_EQ(2, badFrames.exitStatus);
    EXPECT_TRUE(badFrames.Printed("--frames needs a whole number of frames, not 'many'")) << badFrames.output;
    PlayerRun noLogFile = RunProcess(PlayerExecutablePath(), {"--frames", "3", "--log-file"});
    EXPECT_EQ(2, noLogFile.exitStatus);
    EXPECT_TRUE(noLogFile.Printed("--log-file needs a file")) << noLogFile.output;
    PlayerRun noHeapFile = RunProcess(PlayerExecutablePath(), {"--frames", "3", "--frame-heap"});
    EXPECT_EQ(2, noHeapFile.exitStatus);
    EXPECT_TRUE(noHeapFile.Printed("--frame-heap needs a file")) << noHeapFile.output;
    PlayerRun aloudAndKept = RunPlayer({"--window", "--audio-out", "mix.wav"});
    EXPECT_EQ(2, aloudAndKept.exitStatus);
    EXPECT_TRUE(aloudAndKept.Printed("--audio-out keeps a headless run's mix")) << aloudAndKept.output;
    PlayerRun logWithoutMetal = RunPlayer({"--frames", "3", "--metal-log", "metal.log"});
    EXPECT_EQ(2, logWithoutMetal.exitStatus);
    EXPECT_TRUE(logWithoutMetal.Printed("--metal-log writes the Metal stand-in's calls: it needs --metal-standin"))
        << logWithoutMetal.output;
    for (const char* now : {"2016-02-30T09:05", "2016-10-31 9:5x", "tomorrow"})
    {
        PlayerRun badNow = RunPlayer({"--now", now});
        EXPECT_EQ(2, badNow.exitStatus) << now;
        EXPECT_TRUE(badNow.Printed("--now needs a local date and time YYYY-MM-DDTHH:MM[:SS]")) << badNow.output;
    }
    for (const char* from : {"0", "soon"})
    {
        PlayerRun badFrom = RunPlayer({"--timings-from", from});
        EXPECT_EQ(2, badFrom.exitStatus) << from;
        EXPECT_TRUE(badFrom.Printed("--timings-from needs a frame number above 0")) << badFrom.output;
    }
    PlayerRun noDeviceRoot = RunProcess(PlayerExecutablePath(), {"--frames", "3", "--device-root"});
    EXPECT_EQ(2, noDeviceRoot.exitStatus);
    EXPECT_TRUE(noDeviceRoot.Printed("--device-root needs a folder")) << noDeviceRoot.output;
    PlayerRun badIdiom = RunPlayer({"--idiom", "watch"});
    EXPECT_EQ(2, badIdiom.exitStatus);
    EXPECT_TRUE(badIdiom.Printed("--idiom is phone or pad")) << badIdiom.output;
    PlayerRun badPick = RunPlayer({"--frames", "3", "--input", "1 pick someday"});
    EXPECT_EQ(2, badPick.exitStatus);
    EXPECT_TRUE(badPick.Printed("line 1: pick: needs a real date")) << badPick.output;
    PlayerRun unwritableLog =
        RunPlayer({"--frames", "3", "--metal-standin", "--metal-log", "/nonexistent-folder/metal.log"});
    EXPECT_EQ(1, unwritableLog.exitStatus);
    EXPECT_TRUE(unwritableLog.Printed("--metal-log: cannot write /nonexistent-folder/metal.log"))
        << unwritableLog.output;
}

// The headless mix is paced by the display clock: the same frames give the same
// recording, whose length follows the frames' time.
TEST(PlayerProcess, AudioOutKeepsTheHeadlessMixTheSameEachRun)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--camera-off"});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    std::vector<std::vector<char>> mixes;
    for (const char* name : {"first.wav", "second.wav"})
    {
        const std::string path = bundle.Path() + "/" + name;
        PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "60", "--audio-out", path});
        ASSERT_EQ(0, run.exitStatus) << run.output;
        std::ifstream file(path, std::ios::binary);
        mixes.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        ASSERT_GT(mixes.back().size(), 44u) << name;
        EXPECT_EQ("RIFF", std::string(mixes.back().data(), 4));
    }
    // The samples from the "data" chunk on (the header's peak chunk carries a time stamp).
    auto samples = [](const std::vector<char>& mix)
    {
        const std::string_view bytes(mix.data(), mix.size());
        const size_t data = bytes.find("data");
        return data == std::string_view::npos ? std::string() : std::string(bytes.substr(data));
    };
    ASSERT_FALSE(samples(mixes[0]).empty());
    EXPECT_TRUE(samples(mixes[0]) == samples(mixes[1]));
}

namespace
{
// The position of the first line that contains the text; npos when none does.
size_t Where(const PlayerRun& run, const std::string& text)
{
    return run.output.find(text);
}

// The same in the log file, which also keeps the shell's life-cycle lines.
size_t WhereLogged(const PlayerRun& run, const std::string& text)
{
    return run.log.find(text);
}
} // namespace

TEST(PlayerProcess, TheSampleRunsItsFramesHeadlessAndQuitsCleanly)
{
    TemporaryFolder bundle;
    const PlayerRun written = WriteSampleBundleWithTool(bundle.Path(), {"--camera-off"});
    ASSERT_EQ(0, written.exitStatus) << written.output;

    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "130"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const size_t version = Where(run, "Initialize engine version: 5.4.1f1 (649f48bbbf0f)\n");
    const size_t start = Where(run, "SampleBehaviour: Start\n");
    const size_t update60 = Where(run, "SampleBehaviour: Update 60\n");
    const size_t update120 = Where(run, "SampleBehaviour: Update 120\n");
    ASSERT_NE(std::string::npos, version) << run.output;
    EXPECT_LT(version, start) << run.output;
    EXPECT_LT(start, update60) << run.output;
    EXPECT_LT(update60, update120) << run.output;
    EXPECT_EQ(std::string::npos, Where(run, "SampleBehaviour: Update 180")) << run.output;
    EXPECT_EQ(1u, run.CountPrinted("SampleBehaviour: Start\n"));
    EXPECT_LT(WhereLogged(run, "SampleBehaviour: Update 120\n"), WhereLogged(run, "-> applicationWillTerminate()"))
        << run.log;
}

// The sample's writer names every option it takes; the novel and the app are
// bundles of their own, which take none of the engine sample's scene options.
TEST(PlayerProcess, TheSampleWriterListsItsOptionsAndKeepsTheNovelAlone)
{
    TemporaryFolder bundle;
    const PlayerRun help = WriteSampleBundleWithTool(bundle.Path(), {"--help"});
    EXPECT_EQ(0, help.exitStatus);
    for (const char* option : {"--quad", "--text", "--gui", "--lit", "--gi", "--animated", "--physics", "--novel",
                               "--app", "--type-trees", "--camera-off", "--graphics-apis N,N...", "--help"})
        EXPECT_TRUE(help.Printed(option)) << option << "\n" << help.output;
    const PlayerRun mixed = WriteSampleBundleWithTool(bundle.Path(), {"--text", "--novel"});
    EXPECT_EQ(2, mixed.exitStatus);
    EXPECT_TRUE(mixed.Printed("--novel writes a bundle of its own: --text is an option of the engine's sample"))
        << mixed.output;
    const PlayerRun unknown = WriteSampleBundleWithTool(bundle.Path(), {"--novle"});
    EXPECT_EQ(2, unknown.exitStatus);
    EXPECT_TRUE(unknown.Printed("unknown option --novle")) << unknown.output;
}

// With its physics the sample drops its die, which lands in the same fixed step every run.
TEST(PlayerProcess, TheSampleWithItsPhysicsDropsTheDieOntoTheFloor)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--physics", "--camera-off"}).exitStatus);
    const PlayerRun run = RunPlayerUndrawn({"--bundle", bundle.Path(), "--headless", "--frames", "90"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("Die: landed on Floor at fixed step 39\n")) << run.output;
}

TEST(PlayerInput, TheSamplePausesOnResignActiveAndResumesOnBecomeActive)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--camera-off"}).exitStatus);

    // A bundle given relative to the current folder is found as well.
    const std::string relative = std::filesystem::relative(bundle.Path()).string();
    PlayerRun run = RunPlayer({"--bundle", relative, "--frames", "100", "--input", "40 resign; 70 activate"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::vector<std::string> paused = run.LinesWith("SampleBehaviour: paused after");
    const std::vector<std::string> resumed = run.LinesWith("SampleBehaviour: resumed after");
    ASSERT_EQ(2u, paused.size()) << run.output; // at the resign, and at the quit
    ASSERT_EQ(1u, resumed.size()) << run.output;
    // The frame that delivers the pause still runs its update; then none runs
    // until the app is active again, and the resume arrives in the next frame.
    auto countIn = [](const std::string& line) { return std::stoi(line.substr(line.find("after ") + 6)); };
    EXPECT_EQ(countIn(paused[0]) + 1, countIn(resumed[0])) << run.output;
    EXPECT_LT(WhereLogged(run, "-> applicationWillResignActive()"), WhereLogged(run, "SampleBehaviour: paused after"));
    EXPECT_LT(Where(run, "SampleBehaviour: paused after"), Where(run, "SampleBehaviour: resumed after"));
}

// A negative "iosAppInBackgroundBehavior" keeps the player running when the app
// resigns: the scripts hear only the focus; no frame runs while it is inactive.
TEST(PlayerInput, ABackgroundBehaviourBelowZeroKeepsThePlayerRunningOnResignActive)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--camera-off", "--background-behavior", "-1"}).exitStatus);
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--frames", "100", "--input", "40 resign; 70 activate"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    // Neither at the resign nor at the quit, which resigns first as well.
    EXPECT_TRUE(run.LinesWith("SampleBehaviour: paused after").empty()) << run.output;
    EXPECT_TRUE(run.LinesWith("SampleBehaviour: resumed after").empty()) << run.output;
    EXPECT_NE(std::string::npos, WhereLogged(run, "-> applicationWillResignActive()")) << run.output;
}

TEST(PlayerInput, AScriptedTapAndTypedTextReachTheSampleScript)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--camera-off"}).exitStatus);

    // The tap opens the keyboard; the emoji is refused, the rest typed; then a
    // second keyboard is cancelled; the device turns and a touch follows it.
    PlayerRun run =
        RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "120", "--input",
                   "20 began 1 100 100; 21 ended 1 100 100; 30 type hello world; 31 type no \xF0\x9F\x98\x80; "
                   "35 keyboard-done; 50 began 2 10 10; 51 ended 2 10 10; 55 type abc; 56 keyboard-cancel"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const size_t tap = Where(run, "SampleBehaviour: touch 0 began at (200, 550)\n");
    const size_t typed = Where(run, "SampleBehaviour: typed \"hello world\"\n");
    const size_t second = Where(run, "SampleBehaviour: touch 0 began at (20, 730)\n");
    const size_t cancelled = Where(run, "SampleBehaviour: typing cancelled\n");
    ASSERT_NE(std::string::npos, tap) << run.output;
    EXPECT_LT(tap, typed) << run.output;
    EXPECT_LT(typed, second) << run.output;
    EXPECT_LT(second, cancelled) << run.output;
}

TEST(PlayerInput, ScreensPluggedInAndOutReachTheScriptsListenerInTheNextFrame)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--camera-off"}).exitStatus);

    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "60", "--input",
                               "20 screen-connect 1024x768@2; 30 screen-connect 640x480; 40 screen-disconnect; "
                               "40 screen-disconnect"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(run.Printed("in [RovedEngine.dll]RovedEngine.Display")) << run.output; // both methods found
    // The list made at start-up is heard in the first frame; two changes before
    // one frame are heard once, with the list already whole.
    EXPECT_EQ(run.LinesWith("SampleBehaviour: displays updated"),
              (std::vector<std::string>{
                  "SampleBehaviour: displays updated, 1 listed", "SampleBehaviour: displays updated, 2 listed",
                  "SampleBehaviour: displays updated, 3 listed", "SampleBehaviour: displays updated, 1 listed"}))
        << run.output;
}

// The figures count everything the process does between two display-link ticks:
// the run loop's turn, the shell and every thread, besides the engine frame. The
// sample with its lines of text as the benchmark runs it too: its novel text is
// revealed a few characters a second, past its ruby, underline and strike by
// frame 100, its canvas's geometry and buffers sized when the text starts.
TEST(PlayerTimings, SteadyFramesOfTheWholeProcessLeaveTheHeapAlone)
{
    struct Sample
    {
        const char* name;
        std::vector<std::string> options;
    };
    const Sample samples[] = {
        {"the sample", {}},
        {"the sample with its lines of text", {"--text"}},
        // Nothing culls, so nothing but the frame itself empties the renderer
        // scene's list of bounds to refresh.
        {"the sample with its camera off", {"--camera-off"}},
    };
    for (const auto& [name, options] : samples)
    {
        SCOPED_TRACE(name);
        TemporaryFolder bundle;
        ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), options).exitStatus);

        PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "130", "--timings"});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        HeapUse heap;
        ASSERT_TRUE(ReadHeapUse(run, heap)) << run.output;
        EXPECT_EQ(119u, heap.frames) << "130 ticks, the first ten warm-up frames, the last tick ends none";
        // Only the frames in which the sample's script logs may: its every 60th
        // update, late update and fixed update. How many frames that is depends on
        // the machine: fixed updates follow game time, so a slow frame (the quad is
        // drawn on a software renderer; more so on a loaded machine) runs several of
        // them, and their lines come sooner in frames.
        EXPECT_EQ(0u, heap.quietUsed) << run.output;
        const size_t loggedLines = run.LinesWith("SampleBehaviour: FixedUpdate ").size() +
                                   run.LinesWith("SampleBehaviour: Update ").size() +
                                   run.LinesWith("SampleBehaviour: LateUpdate ").size();
        EXPECT_LE(heap.frames - heap.quiet, loggedLines) << run.output;
    }
}

// Drawn frames keep nothing: what the process holds at frame 1000 it still holds,
// within a megabyte, 20,000 frames later, in its anonymous memory (the least of
// the first and the last 1000 frames; the pages mapping its files come and go as
// the kernel needs memory). Minutes long, so outside the ordinary suite:
// Tools/run-stress.sh runs it.
TEST(PlayerTimings, DISABLED_LongRunOfDrawnFramesKeepsItsResidentMemory)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);

    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "21000", "--timings"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    const std::vector<std::string> resident = run.LinesWith("resident memory");
    ASSERT_EQ(2u, resident.size()) << run.output;
    unsigned long long atStart = 0, atEnd = 0, startFrame = 0, endFrame = 0;
    ASSERT_EQ(4, std::sscanf(resident[0].c_str(), " resident memory %llu KB at frame %llu, %llu KB at frame %llu",
                             &atStart, &startFrame, &atEnd, &endFrame))
        << resident[0];
    EXPECT_EQ(1000u, startFrame);
    EXPECT_GE(endFrame, 20900u);
    unsigned long long leastStart = 0, leastEnd = 0, anonymousStart = 0, anonymousEnd = 0;
    ASSERT_EQ(4, std::sscanf(resident[1].c_str(),
                             " resident memory, least %llu KB over frames 1000-1999, %llu KB over the last 1000 (%*d "
                             "KB); anonymous %llu KB, %llu KB",
                             &leastStart, &leastEnd, &anonymousStart, &anonymousEnd))
        << resident[1];
    EXPECT_LE(anonymousStart, leastStart);
    EXPECT_LE(anonymousEnd, anonymousStart + 1024) << resident[1];
}

// Frame 60 of the sample as --timings shows it: one pass into the screen, which
// has no depth buffer, cleared once; the 16:9 sky covers all of the screen but
// two thirds of a column (1,000,000 pixels), the quad 600 x 600 pixels over it,
// the moon's 125 x 125 pixels blended over the sky, each draw named by its
// shader and its object (the script's quad has none), and nothing copied.
TEST(PlayerTimings, TimingsShowWhereTheSteadyFramesPixelsGo)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);

    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "70", "--timings"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    if (run.Printed("No OpenGL ES context"))
        ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES context here";
    const size_t frame = Where(run, "Frame 60, where its pixels went:\n"
                                    "  render pass 1 into the screen, 1334 x 750, 1 sample: 3 draw calls\n"
                                    "    cleared 1,000,500 pixels of colour, 0 of depth and stencil\n"
                                    "    drawn 1,375,625 pixels, 1.37 times the target, 15,625 of them blended\n"
                                    "  its draws:\n"
                                    "     1. pass 1, Sample/Sprite, Background: 1,000,000 pixels\n"
                                    "     2. pass 1, Sample/Unlit Texture, drawn for the frame: 360,000 pixels\n"
                                    "     3. pass 1, Sample/Sprite Blended, Moon: 15,625 pixels, blended\n"
                                    "  the frame: 1 render pass, 3 draw calls, 1,000,500 pixels cleared, 1,375,625 "
                                    "drawn, 0 copied\n");
    EXPECT_NE(std::string::npos, frame) << run.output;
}

TEST(PlayerProcess, TheSampleReadsItsStoredScriptFieldsWithOrWithoutTypeTrees)
{
    for (const bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without type trees");
        TemporaryFolder bundle;
        const PlayerRun written = WriteSampleBundleWithTool(
            bundle.Path(), typeTrees ? std::vector<std::string>{"--type-trees", "--camera-off"}
                                     : std::vector<std::string>{"--camera-off"});
        ASSERT_EQ(0, written.exitStatus) << written.output;

        PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "3"});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        const size_t start = Where(run, "SampleBehaviour: Start\n");
        const size_t fields = Where(
            run, "SampleBehaviour: stored 7 \"Hello from level0\" (1.5, -2, 0.25) [alpha, beta, gamma] on Sample\n");
        const size_t listener = Where(run, "SampleBehaviour: stored listener called\n");
        ASSERT_NE(std::string::npos, fields) << run.output;
        EXPECT_LT(start, fields);
        EXPECT_LT(fields, listener) << run.output;
        EXPECT_EQ(std::string::npos, Where(run, "is corrupted")) << run.output;
    }
}

TEST(PlayerProcess, ABuildThatAllowsOnlyMetalRunsOnlyWhereTheDeviceHasTheMetalFramework)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path(), {"--camera-off", "--graphics-apis", "16"}).exitStatus);
    // The default device root (beside the player) has no Metal framework.
    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "3"});
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_TRUE(run.Printed("No rendering API could be created")) << run.output;
    EXPECT_FALSE(run.Printed("Renderer: ")) << run.output;

    // A device whose system holds the Metal framework runs the same build on Metal.
    TemporaryFolder device;
    std::filesystem::create_directories(device.Path() + "/System/Library/Frameworks/Metal.framework");
    PlayerRun onMetal =
        RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "3", "--device-root", device.Path()});
    EXPECT_EQ(0, onMetal.exitStatus) << onMetal.output;
    EXPECT_TRUE(onMetal.Printed("Initializing Metal device caps")) << onMetal.output;
}

// The player makes its device through the threading choice: Metal goes through
// the client (on a render thread with more than one CPU, or when forced; on the
// main thread when single-threaded is forced), or direct when forced; OpenGL ES
// is always direct. Every run presents its frames.
TEST(PlayerProcess, TheMetalPlayerRunsThroughTheClientAndOpenGLESStaysDirect)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    const char* const kThreadedClient = "GfxDevice: creating device client; threaded=1\n";
    const char* const kMainThreadClient = "GfxDevice: creating device client; threaded=0\n";
    struct Case
    {
        bool metal;
        const char* option;
        const char* client; // null: a direct device
    };
    const Case cases[] = {
        {true, nullptr, GetCPUCount() > 1 ? kThreadedClient : kMainThreadClient},
        {true, "-force-gfx-mt", kThreadedClient},
        {true, "-force-gfx-st", kMainThreadClient},
        {true, "-force-gfx-direct", nullptr},
        {false, "-force-gfx-mt", nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.metal ? "Metal " : "OpenGL ES ") + (test.option ? test.option : "default"));
        const std::string logPath = bundle.Path() + "/metal.log";
        std::filesystem::remove(logPath);
        std::vector<std::string> arguments{"--bundle", bundle.Path(), "--headless", "--frames", "3"};
        if (test.metal)
            arguments.insert(arguments.end(), {"--metal-standin", "--metal-log", logPath});
        if (test.option)
            arguments.push_back(test.option);
        PlayerRun run = RunPlayer(arguments);
        ASSERT_EQ(0, run.exitStatus) << run.output;
        EXPECT_EQ(run.CountPrinted("GfxDevice: creating device client"), test.client ? 1u : 0u) << run.output;
        if (test.client)
            EXPECT_TRUE(run.Printed(test.client)) << run.output;
        if (!test.metal)
        {
            EXPECT_TRUE(run.Printed("OPENGL LOG: Creating OpenGL ES")) << run.output;
            continue;
        }
        std::ifstream file(logPath);
        size_t presents = 0;
        for (std::string line; std::getline(file, line);)
            presents += line.find(" presentDrawable ") != std::string::npos ? 1 : 0;
        EXPECT_GE(presents, 3u);
    }
}

// A run that names no device root has the one beside the player: it holds the
// frameworks the services load by path, so they are on, and not Metal's, so the
// rendering API a build gets stays as it was.
TEST(PlayerProcess, TheDefaultDeviceRootHoldsTheServicesFrameworksButNotMetal)
{
    const std::filesystem::path frameworks =
        std::filesystem::path(PlayerExecutablePath()).parent_path() / "DeviceRoot/System/Library/Frameworks";
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(frameworks))
        found.insert(entry.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"AVKit.framework", "AdSupport.framework", "GameController.framework",
                                      "GameKit.framework"}),
              found);
}

// With the Metal stand-in the sample's frames go through the Metal device: each
// presented drawable was first rendered to by a pass that clears it, on the
// command buffer that presents it, which is then committed.
TEST(PlayerProcess, TheMetalStandInLogsEachFramesPassAndPresent)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);
    const std::string logPath = bundle.Path() + "/metal.log";
    PlayerRun run = RunPlayer(
        {"--bundle", bundle.Path(), "--headless", "--frames", "5", "--metal-standin", "--metal-log", logPath});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_FALSE(run.Printed("No rendering API could be created")) << run.output;

    std::ifstream file(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());

    // "layer#3 nextDrawable -> drawable#29 texture texture#4", "  color0 texture#4 level 0 slice 0 load clear ..."
    std::map<std::string, std::string> textureOfDrawable;
    std::map<std::string, std::string> bufferOfEncoder;
    std::map<std::string, std::set<std::string>> clearedTexturesOfBuffer;
    std::set<std::string> presentingBuffers;
    std::string lastEncoderBuffer;
    size_t presents = 0;
    for (const std::string& line : lines)
    {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        if (w.size() == 6 && w[1] == "nextDrawable")
            textureOfDrawable[w[3]] = w[5];
        else if (w.size() == 4 && w[1] == "renderCommandEncoder")
            lastEncoderBuffer = w[0];
        else if (w.size() > 7 && w[0] == "color0" && w[6] == "load" && w[7] == "clear")
            clearedTexturesOfBuffer[lastEncoderBuffer].insert(w[1]);
        else if (w.size() == 3 && w[1] == "presentDrawable")
        {
            ++presents;
            presentingBuffers.insert(w[0]);
            EXPECT_EQ(1u, clearedTexturesOfBuffer[w[0]].count(textureOfDrawable[w[2]])) << line;
        }
        else if (w.size() == 2 && w[1] == "commit")
            presentingBuffers.erase(w[0]);
    }
    EXPECT_GE(presents, 5u);
    EXPECT_TRUE(presentingBuffers.empty()) << "presented but never committed: " << *presentingBuffers.begin();
}

// The start-up as --timings shows it: the time before main and to the first
// frame, the libraries mapped by then (the movie decoders not among them: a run
// that plays no movie never opens them; nor the audio codecs, which the sample
// has no sound for; nor SDL, which serves windows and audio devices, with the
// sound server's client it brings), the heap each memory label allocated before
// it and the heap each allocator holds.
TEST(PlayerTimings, StartUpShowsTheLibrariesMappedAndTheHeapHeldAtTheFirstFrame)
{
    TemporaryFolder bundle;
    ASSERT_EQ(0, WriteSampleBundleWithTool(bundle.Path()).exitStatus);

    PlayerRun run = RunPlayer({"--bundle", bundle.Path(), "--headless", "--frames", "3", "--timings"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ(1u, run.LinesWith("  loading, before main ").size()) << run.output;
    EXPECT_EQ(1u, run.LinesWith("  the first frame presented ").size()) << run.output;
    EXPECT_EQ(1u, run.LinesWith("  presented                    headless (flushed)").size()) << run.output;
    const std::vector<std::string> mapped = run.LinesWith("  shared libraries mapped ");
    ASSERT_EQ(1u, mapped.size()) << run.output;
    unsigned count = 0;
    ASSERT_EQ(1, std::sscanf(mapped[0].c_str(), " shared libraries mapped %u", &count)) << mapped[0];
    EXPECT_GT(count, 5u) << mapped[0];
    EXPECT_TRUE(run.Printed(" libc.so.6")) << run.output;
    const struct
    {
        const char* library;
        const char* without;
    } unused[] = {{"libavformat", "a movie"},
                  {"libavcodec", "a movie"},
                  {"libswscale", "a movie"},
                  {"libsndfile", "a WAV sound"},
                  {"libFLAC", "a WAV sound"},
                  {"libvorbisfile", "an Ogg Vorbis sound"},
                  {"libmpg123", "an MP3 sound"},
                  {"libopenmpt", "a tracker module"},
                  {"libSDL2", "a window or an audio device"},
                  {"libpulse", "a window or an audio device"}};
    for (const auto& decoder : unused)
        EXPECT_FALSE(run.Printed(decoder.library))
            << decoder.library << " is mapped without " << decoder.without << ":\n"
            << run.output;
    // Each label's allocations: operator new's surely among them.
    const std::vector<std::string> allocated = run.LinesWith("  heap allocated before the first frame, by memory label");
    ASSERT_EQ(1u, allocated.size()) << run.output;
    unsigned long long blocks = 0;
    ASSERT_EQ(1, std::sscanf(allocated[0].c_str(), "%*[^:]: %*f KB in %llu blocks", &blocks)) << allocated[0];
    EXPECT_GT(blocks, 0u);
    const std::vector<std::string> newDelete = run.LinesWith("    NewDelete ");
    ASSERT_EQ(1u, newDelete.size()) << run.output;
    unsigned long long newBlocks = 0;
    ASSERT_EQ(1, std::sscanf(newDelete[0].c_str(), " NewDelete %*f KB in %llu blocks", &newBlocks)) << newDelete[0];
    EXPECT_GT(newBlocks, 0u);
    EXPECT_LE(newBlocks, blocks);
    EXPECT_EQ(1u, run.LinesWith("    ALLOC_DEFAULT ").size()) << run.output;
    EXPECT_EQ(1u, run.LinesWith("    the C heap in all ").size()) << run.output;
}
