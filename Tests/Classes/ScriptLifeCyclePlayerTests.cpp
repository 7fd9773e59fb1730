#include "Tests/Classes/PlayerProcess.h"
#include "Tests/Support/TemporaryFolder.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The script life cycle as the player runs it: the fixture scene of
// Tests/ScriptPlayer (written by roved-lifecycle-bundle, see LifeCycleBundle.h)
// in the script player, headless and free-running, with game time on the display
// clock, so every run gives the same call log.
class ScriptLifeCyclePlayer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Bundle = new TemporaryFolder;
        const PlayerRun written = RunProcess(ROVED_LIFECYCLE_BUNDLE_EXECUTABLE, {s_Bundle->Path()});
        ASSERT_EQ(0, written.exitStatus) << written.output;
        s_Run = new PlayerRun(
            RunProcess(ROVED_SCRIPT_PLAYER_EXECUTABLE, {"--bundle", s_Bundle->Path(), "--headless", "--frames", "12"}));
        // The player keeps its whole log beside the bundle's data.
        std::ifstream log(*s_Bundle / "Player.log", std::ios::binary);
        s_Run->log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }
    static void TearDownTestSuite()
    {
        delete s_Run;
        delete s_Bundle;
    }

    // The scripts' lines: "frame N" and "[frame] object.Class.Method".
    static std::vector<std::string> CallLog()
    {
        std::vector<std::string> log;
        std::istringstream lines(s_Run->output);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("frame ", 0) == 0 || line.rfind("[", 0) == 0)
                log.push_back(line);
        }
        return log;
    }

    static TemporaryFolder* s_Bundle;
    static PlayerRun* s_Run;
};

TemporaryFolder* ScriptLifeCyclePlayer::s_Bundle;
PlayerRun* ScriptLifeCyclePlayer::s_Run;

TEST_F(ScriptLifeCyclePlayer, TheCallLogIsTheGoldenOne)
{
    ASSERT_NE(s_Run, nullptr);
    EXPECT_EQ(0, s_Run->exitStatus) << s_Run->output;
    const std::vector<std::string> expected = {
        // Awake and OnEnable as each object is awoken; the disabled behaviour gets
        // Awake only, the throwing Awake nothing after it.
        "[0] Life.Life.Awake",
        "[0] Life.Life.OnEnable",
        "[0] Disabled.Life.Awake",
        "[0] Thrower.ThrowingAwake.Awake",
        // The queued starts, all before the first update: Main before Start.
        "[0] Life.Life.Main",
        "[0] Life.Life.Start",
        // The message stops at the receiver that destroyed its game object.
        "[0] Receivers.FirstReceiver.Start",
        "[0] Receivers.FirstReceiver.Ping",
        "[0] Receivers.FirstReceiver.OnDisable",
        "[0] Receivers.SecondReceiver.OnDisable",
        "[0] Receivers.FirstReceiver.OnDestroy",
        "[0] Receivers.SecondReceiver.OnDestroy",
        "[0] <destroyed>.FirstReceiver.SendMessage returned",
        // Destroy with delay 0 disables the object's and its children's behaviours
        // at once; the grandchild's only with the destruction itself.
        "[0] Root.Destroyer.Start",
        "[0] Root.Destroyer.OnDisable",
        "[0] Child.Watcher.OnDisable",
        "[0] Root.Destroyer.Destroy returned",
        "[0] Waiter.Waiter.Start",
        "[0] Grandchild.Watcher.OnDisable",
        "[0] Root.Destroyer.OnDestroy",
        "[0] Child.Watcher.OnDestroy",
        "[0] Grandchild.Watcher.OnDestroy",
        "frame 1",
        "[1] Life.Life.Update",
        "frame 2",
        "[2] Life.Life.Update",
        // null resumes in the next frame after the updates; the wait in seconds
        // two frames of 1/30 s later; the caller of a nested coroutine in the
        // call that ends it.
        "[2] Waiter.Waiter.after null",
        "frame 3",
        "frame 4",
        "[4] Waiter.Waiter.after WaitForSeconds",
        "[4] Waiter.Waiter.Nested begins",
        "[5] Waiter.Waiter.Nested ends",
        "[5] Waiter.Waiter.after Nested",
    };
    EXPECT_EQ(expected, CallLog()) << s_Run->output;
}

TEST_F(ScriptLifeCyclePlayer, TheThrowingAwakeIsLoggedOnce)
{
    ASSERT_NE(s_Run, nullptr);
    EXPECT_EQ(1u, s_Run->CountPrinted("InvalidOperationException: Awake fails on purpose")) << s_Run->output;
    // The trace under it, in the log file, names the script method that threw.
    EXPECT_TRUE(s_Run->Logged("Awake fails on purpose\n  at LifeCycle.ThrowingAwake:Awake()\n")) << s_Run->log;
}

// A full-screen movie started from a script's update: the player pauses at once,
// runs no frame while the movie plays, and resumes when it has played through.
TEST(ScriptPlayerMovie, NoFrameRunsWhileAFullScreenMoviePlaysAndThePlayerResumesAfterIt)
{
    TemporaryFolder bundle;
    const PlayerRun written = RunProcess(ROVED_LIFECYCLE_BUNDLE_EXECUTABLE, {"--movie", bundle.Path()});
    ASSERT_EQ(0, written.exitStatus) << written.output;
    // Paced by the clock: the movie loads on a thread of its own, which a
    // free-running player would race past. 32 movie frames at 30 a second take
    // about a second of the three that 90 ticks last.
    const PlayerRun run = RunProcess(ROVED_SCRIPT_PLAYER_EXECUTABLE, {"--bundle", bundle.Path(), "--headless",
                                                                      "--pacing", "clock", "--frames", "90"});
    EXPECT_EQ(0, run.exitStatus) << run.output;
    std::vector<std::string> log;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("frame ", 0) == 0 || line.rfind("[", 0) == 0)
            log.push_back(line);
    }
    const std::vector<std::string> expected = {
        "frame 1",
        "[1] Movie.MovieStarter.Update",
        "frame 2",
        "[2] Movie.MovieStarter.Update",
        "[2] Movie.MovieStarter.OnApplicationPause True",
        "[2] Movie.MovieStarter.PlayFullScreenMovie returned",
        "[2] Movie.MovieStarter.OnApplicationPause False after the movie",
        "frame 3",
        "[3] Movie.MovieStarter.Update",
        "frame 4",
        "[4] Movie.MovieStarter.Update",
    };
    // The quit pauses the player again in whichever frame it comes.
    log.resize(std::min(log.size(), expected.size()));
    EXPECT_EQ(expected, log) << run.output;
}
