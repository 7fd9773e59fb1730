#include "Runtime/Networking/LocalAddress.h"
#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

TEST(NetplayTool, TheDemoRunsAMasterServerAHostAndTwoClientsAsProcesses)
{
    InterfaceAddressList list;
    if (GetInterfaceAddresses(list) == 0)
        GTEST_SKIP() << "a host's row on the master server needs an IPv4 interface besides the loopback";
    std::string output;
    ASSERT_EQ(0, RunToolCommand(ROVED_NETPLAY_TOOL, "demo --password s3cret", output)) << output;
    for (const char* line :
         {"master: listening on 127.0.0.1:", "host: registered \"Demo game\" on the master server",
          "client 1: 1 host: \"Demo game\" 1/4 players", "client 1: joined as player 1",
          "client 1: the host's ship is at x = ", "client 1: sent the buffered Greet \"Hello from player 1\"",
          "host: ran Greet \"Hello from player 1\" from player 1", "client 2: joined as player 2",
          "client 2: ran Greet \"Hello from player 1\" from player 0", "host: player 2 left", "client 2: left"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
    EXPECT_EQ(output.find("s3cret"), std::string::npos) << "the password is never printed";

    ASSERT_EQ(0, RunToolCommand(ROVED_NETPLAY_TOOL, "--help", output));
    EXPECT_NE(output.find("Usage: roved-netplay"), std::string::npos);
    EXPECT_EQ(2, RunToolCommand(ROVED_NETPLAY_TOOL, "--bogus", output));
}
