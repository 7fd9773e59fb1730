#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

TEST(NetplayTool, TheDemoRunsAHostAndTwoClientsAsProcesses)
{
    std::string output;
    ASSERT_EQ(0, RunToolCommand(ROVED_NETPLAY_TOOL, "demo --password s3cret", output)) << output;
    for (const char* line : {"host: listening on 127.0.0.1:", "client: joined as player 1; the server is player 0",
                             "client: view IDs 0 to 49 are mine", "client: view IDs 150 to 199 are mine",
                             "host: player 2 joined from 127.0.0.1:", "host: player 2 left"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(output.find("s3cret"), std::string::npos) << "the password is never printed";

    ASSERT_EQ(0, RunToolCommand(ROVED_NETPLAY_TOOL, "--help", output));
    EXPECT_NE(output.find("Usage: roved-netplay"), std::string::npos);
    EXPECT_EQ(2, RunToolCommand(ROVED_NETPLAY_TOOL, "--bogus", output));
}
