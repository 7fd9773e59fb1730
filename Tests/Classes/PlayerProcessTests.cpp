#include "Tests/Classes/PlayerProcess.h"
#include "Tests/External/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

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

TEST(PlayerProcess, HostOptionsAreListedAndUnknownOnesRefused)
{
    PlayerRun help = RunPlayer({"--help"});
    EXPECT_EQ(0, help.exitStatus);
    for (const char* option : {"--bundle DIR", "--frames N", "--pacing MODE", "--input SCRIPT", "--screen WxH",
                               "--timings", "--headless", "-batchmode", "-debugallocator"})
        EXPECT_TRUE(help.Printed(option)) << option;

    PlayerRun unknown = RunPlayer({"--frobnicate"});
    EXPECT_EQ(2, unknown.exitStatus);
    EXPECT_TRUE(unknown.Printed("unknown option --frobnicate")) << unknown.output;
    PlayerRun badFrames = RunPlayer({"--frames", "many"});
    EXPECT_EQ(2, badFrames.exitStatus);
    EXPECT_TRUE(badFrames.Printed("--frames needs a whole number of frames, not 'many'")) << badFrames.output;
}
