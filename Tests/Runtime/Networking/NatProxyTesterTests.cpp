// The remedies for hosts behind routers and the diagnostic, against the servers of
// Tests/Support: NAT punch-through through the facilitator, the connect that waits
// for a pong, the relay proxy for hosts and clients, and the connection tester.

#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/LocalAddress.h"
#include "Tests/Runtime/Networking/NetworkTestSupport.h"

#include <chrono>
#include <thread>

using RakNet::BitStream;
using RakNet::Packet;
using RakNet::SystemAddress;

namespace
{
class NatProxyTesterTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        UseFakeWallClock();
    }
    void TearDown() override
    {
        for (NetworkManager* other : m_Others)
        {
            other->Disconnect(0, true);
            DeleteObject(other);
        }
        NetworkTest::TearDown();
    }
    // A manager beside the one in the slot (it runs no views or scripts).
    NetworkManager& Other()
    {
        m_Others.push_back(static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault)));
        return *m_Others.back();
    }
    bool StepBoth(NetworkManager& other, const std::function<bool()>& done)
    {
        return StepUntil(
            [&]
            {
                other.NetworkUpdate();
                return done();
            });
    }
    // A player joining through the proxy: it connects there and asks for the host.
    SystemAddress JoinThroughProxy(ScriptedPeer& client, const TestRelayProxy& proxy, const SystemAddress& host,
                                   const std::string& password)
    {
        EXPECT_TRUE(client.Connect(proxy.GetPort()));
        EXPECT_TRUE(client.Await(RakNet::ID_CONNECTION_REQUEST_ACCEPTED, Stepper()).has_value());
        BitStream join;
        join.Write(static_cast<uint8_t>(MsgJoinRequestViaProxy));
        join.Write(int32_t(1));
        WritePeerAddress(join, host);
        join.Write(!password.empty());
        if (!password.empty())
        {
            join.Write(static_cast<uint64_t>(password.size()));
            join.Write(password.data(), password.size());
        }
        join.Write(false);
        join.Write(int32_t(1));
        client.Send(join, proxy.GetAddress());
        return proxy.GetAddress();
    }

    std::vector<NetworkManager*> m_Others;
};
} // namespace

TEST_F(NatProxyTesterTest, AClientReachesAHostThroughTheFacilitatorsPunchThrough)
{
    TestFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    Manager().SetFacilitatorAddress(facilitator.GetAddress());
    Manager().SetUseNat(true);
    Manager().SetDebugLevel(1);
    LogCapture log;
    ASSERT_TRUE(Manager().InitializeServer(4, 0));
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Connected to facilitator at"); }));

    NetworkManager& client = Other();
    client.SetFacilitatorAddress(facilitator.GetAddress());
    ASSERT_EQ(client.ConnectThroughNAT(Manager().GetPeer().GetMyGUID(), ""), 0);
    ASSERT_TRUE(StepBoth(client, [&] { return client.IsClient(); }));
    EXPECT_EQ(Manager().GetPlayerCount(), 1u);
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from"));
    EXPECT_EQ(client.GetServerAddress(), Manager().GetPeer().GetInternalID());
}

TEST_F(NatProxyTesterTest, APunchThroughToAnUnknownHostFailsWithTheFacilitatorsAnswer)
{
    TestFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    GameObject& listener = MakeObject("Listener");
    AddScript<NetworkTests::NetScript>(listener);
    Manager().SetFacilitatorAddress(facilitator.GetAddress());
    LogCapture log;
    ASSERT_EQ(Manager().ConnectThroughNAT(RakNet::RakNetGUID{12345}, ""), 0);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("NAT target 12345 not connected to NAT facilitator"); }));
}

TEST_F(NatProxyTesterTest, PunchThroughOutcomesTellWhoAsked)
{
    struct Case
    {
        uint8_t id;
        bool initiated;
        const char* logged;
    };
    for (const Case& c : {Case{RakNet::ID_NAT_PUNCHTHROUGH_FAILED, true,
                               "Initiating NAT punchthrough attempt to target 99 failed"},
                          Case{RakNet::ID_NAT_PUNCHTHROUGH_FAILED, false,
                               "Receiving NAT punchthrough attempt from target 99 failed"},
                          Case{RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST, false, "Connection to target 99 lost"}})
    {
        BitStream stream;
        stream.Write(c.id);
        if (c.id == RakNet::ID_NAT_CONNECTION_TO_TARGET_LOST)
            stream.Write(uint64_t(99));
        else
            stream.Write(c.initiated);
        Packet packet = PacketFrom(SystemAddress::FromText("127.0.0.1", 5), stream);
        packet.guid.g = 99;
        LogCapture log;
        Manager().HandlePacket(packet);
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

TEST_F(NatProxyTesterTest, AConnectWaitingForAPongConnectsToWhoAnswersOrGivesUpAfterFiveSeconds)
{
    Serve();
    NetworkManager& client = Other();
    LogCapture log;
    ASSERT_EQ(client.ConnectToFirstAnswering({"127.0.0.1"}, Manager().GetLocalPort(), ""), 0);
    EXPECT_TRUE(client.IsWaitingForNatConnect());
    ASSERT_TRUE(StepBoth(client, [&] { return client.IsClient(); }));
    EXPECT_TRUE(log.Contains("Received pong from 127.0.0.1:"));

    NetworkManager& unanswered = Other();
    RakNet::RakPeer gone;
    ASSERT_TRUE(gone.Startup(1, 0));
    const uint16_t port = gone.GetInternalID().port;
    gone.Shutdown(0);
    ASSERT_EQ(unanswered.ConnectToFirstAnswering({"127.0.0.1"}, port, ""), 0);
    unanswered.NetworkUpdate();
    s_WallClock += 6;
    unanswered.NetworkUpdate();
    EXPECT_FALSE(unanswered.IsWaitingForNatConnect());
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));
}

TEST_F(NatProxyTesterTest, AHostOnTheProxyLearnsItsRelayPortOrThatNoneIsFree)
{
    GameObject& listener = MakeObject("Listener");
    MonoBehaviour& script = AddScript<NetworkTests::NetScript>(listener);
    for (const bool available : {false, true})
    {
        TestRelayProxy proxy;
        proxy.SetRelayPortsAvailable(available);
        ASSERT_TRUE(proxy.Start());
        Manager().SetUseProxy(true);
        Manager().SetProxyAddress(proxy.GetAddress());
        ClearCalls();
        ASSERT_TRUE(Manager().InitializeServer(4, 0));
        const std::string expected = available ? "OnServerInitialized -2" : "OnServerInitialized -1";
        ASSERT_TRUE(StepUntil([&] { return !CallsOf(script).empty(); })) << available;
        EXPECT_EQ(CallsOf(script), (std::vector<std::string>{expected}));
        if (available)
        {
            EXPECT_NE(Manager().GetRelayPort(), 0);
            EXPECT_EQ(Manager().GetPort(NetworkManager::kServerAsSeenFromClient), Manager().GetRelayPort());
            EXPECT_EQ(Manager().GetIPAddress(NetworkManager::kServerAsSeenFromClient), "127.0.0.1");
        }
        Manager().Disconnect(0, true);
    }
}

TEST_F(NatProxyTesterTest, AProxiedPlayerJoinsWithTheHostsPasswordAndGetsWhatIsSentThroughTheProxy)
{
    TestRelayProxy proxy;
    ASSERT_TRUE(proxy.Start());
    Manager().SetUseProxy(true);
    Manager().SetProxyAddress(proxy.GetAddress());
    ASSERT_TRUE(Manager().InitializeServer(4, 0, "host secret"));
    ASSERT_TRUE(StepUntil([&] { return Manager().GetRelayPort() != 0; }));
    Manager().BufferRPC("Greet", 0, NetworkViewID::Scene(1, 0), 0, CallStream(NetworkViewID::Scene(1, 0), kRPCAll));

    ScriptedPeer wrong;
    LogCapture log;
    JoinThroughProxy(wrong, proxy, Manager().GetPeer().GetInternalID(), "guess");
    ASSERT_TRUE(StepUntil([&] { return log.Contains("gave a wrong password; its join was refused."); }));
    EXPECT_FALSE(log.Contains("guess")) << "passwords are never logged";
    EXPECT_EQ(Manager().GetPlayerCount(), 0u);

    ScriptedPeer client;
    const SystemAddress via = SystemAddress::FromText("127.0.0.1", Manager().GetRelayPort());
    JoinThroughProxy(client, proxy, via, "host secret");
    const auto welcome = client.Await(MsgWelcome, Stepper());
    ASSERT_TRUE(welcome.has_value()) << "the proxy took the relay header off";
    ASSERT_EQ(Manager().GetPlayerCount(), 1u);
    EXPECT_TRUE(Manager().GetPlayers()[0].relayed);
    const auto replayed = client.Await(RakNet::ID_RPC, Stepper());
    ASSERT_TRUE(replayed.has_value());
    EXPECT_EQ(DecodeCall(*replayed)->name, "Greet");

    const int32_t before = static_cast<int32_t>(Manager().GetPlayerCount());
    client.Peer().Shutdown(100);
    ASSERT_TRUE(StepUntil([&] { return static_cast<int32_t>(Manager().GetPlayerCount()) == before - 1; }));
}

TEST_F(NatProxyTesterTest, AClientJoinsAHostThroughTheProxyAndTakesTheProxyAsItsServer)
{
    TestRelayProxy proxy;
    ASSERT_TRUE(proxy.Start());
    ScriptedPeer host;
    ASSERT_TRUE(host.Connect(proxy.GetPort()));
    ASSERT_TRUE(host.Await(RakNet::ID_CONNECTION_REQUEST_ACCEPTED, nullptr).has_value());
    BitStream hello;
    hello.Write(static_cast<uint8_t>(MsgProxyServerHello));
    hello.Write(int32_t(1));
    host.Send(hello, proxy.GetAddress());
    ASSERT_TRUE(host.Await(MsgProxyServerHello, nullptr).has_value());

    Manager().SetUseProxy(true);
    Manager().SetProxyAddress(proxy.GetAddress());
    ASSERT_EQ(Manager().Connect("127.0.0.1", host.GetPort(), "pw"), 0);
    const auto join = host.Await(MsgRelayedFromClient, Stepper());
    ASSERT_TRUE(join.has_value());
    BitStream stream(join->data(), join->length());
    stream.IgnoreBytes(1);
    SystemAddress client;
    ReadPeerAddress(stream, client);
    uint8_t inner = 0;
    stream.Read(inner);
    EXPECT_EQ(inner, MsgJoinRequest);

    BitStream welcome;
    welcome.Write(static_cast<uint8_t>(MsgRelayToClient));
    WritePeerAddress(welcome, client);
    welcome.Write(static_cast<uint8_t>(MsgWelcome));
    for (int32_t value : {1, 0, 1, 50, 0})
        welcome.Write(value);
    host.Send(welcome, proxy.GetAddress());
    ASSERT_TRUE(StepUntil([&] { return Manager().IsClient(); }));
    EXPECT_EQ(Manager().GetServerAddress(), proxy.GetAddress());
}

TEST_F(NatProxyTesterTest, TheTesterTellsTheRouterTypeAndRefusesTypesItDoesNotKnow)
{
    Serve();
    struct Case
    {
        uint8_t type;
        int32_t status;
    };
    for (const Case& c : {Case{0, ConnectionTester::kDirectlyReachable}, Case{1, ConnectionTester::kFullCone},
                          Case{2, ConnectionTester::kAddressRestrictedCone},
                          Case{3, ConnectionTester::kPortRestrictedCone}, Case{4, ConnectionTester::kSymmetric},
                          Case{9, ConnectionTester::kFailed}})
    {
        NetworkManager& host = Other();
        TestConnectionTester tester;
        tester.SetRouterType(c.type);
        ASSERT_TRUE(tester.Start());
        host.SetTesterAddress(tester.GetAddress());
        LogCapture log;
        EXPECT_EQ(host.TestConnection(true), ConnectionTester::kUndetermined);
        ASSERT_TRUE(StepBoth(host, [&] { return host.TestConnection(true) != ConnectionTester::kUndetermined; }))
            << int(c.type);
        EXPECT_EQ(host.GetLastTesterStatus(), c.status) << int(c.type);
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type."), c.type == 9);
    }
}

TEST_F(NatProxyTesterTest, TheTesterConnectsBackOrSaysItCouldNot)
{
    for (const bool reachable : {true, false})
    {
        NetworkManager& host = Other();
        TestConnectionTester tester;
        tester.SetReachable(reachable);
        ASSERT_TRUE(tester.Start());
        host.SetTesterAddress(tester.GetAddress());
        ASSERT_TRUE(host.InitializeServer(4, 0));
        host.TestConnection(false);
        ASSERT_TRUE(StepBoth(host, [&] { return host.GetLastTesterStatus() != ConnectionTester::kUndetermined; }));
        EXPECT_EQ(host.GetLastTesterStatus(),
                  reachable ? ConnectionTester::kDirectlyReachable : ConnectionTester::kPortBlocked);
    }
}

TEST_F(NatProxyTesterTest, ASilentTesterEndsTheTestAfterSixtySeconds)
{
    TestConnectionTester tester;
    tester.SetSilent(true);
    ASSERT_TRUE(tester.Start());
    Manager().SetTesterAddress(tester.GetAddress());
    Manager().TestConnection(true);
    StepUntil([] { return false; }, 0.2);
    EXPECT_EQ(Manager().GetLastTesterStatus(), ConnectionTester::kUndetermined);
    s_WallClock += 59;
    Step();
    EXPECT_EQ(Manager().GetLastTesterStatus(), ConnectionTester::kUndetermined);
    s_WallClock += 2;
    LogCapture log;
    Step();
    EXPECT_EQ(Manager().GetLastTesterStatus(), ConnectionTester::kFailed);
    EXPECT_TRUE(log.Contains("Timeout during connection test"));
}

TEST_F(NatProxyTesterTest, QueuedPingsRunOnTheWorkerOneAtATime)
{
    PingTime* mapped = Manager().StartPing("::ffff:10.0.0.1");
    PingTime* loopback = Manager().StartPing("127.0.0.1");
    LogCapture log;
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Ping address is IPv4 mapped to IPv6"); }));
    // Unprivileged ICMP sockets need net.ipv4.ping_group_range; without them the
    // request ends with "Cannot open socket".
    ASSERT_TRUE(StepUntil([&] { return loopback->IsDone() || log.Contains("Cannot open socket"); }, 4));
    EXPECT_FALSE(mapped->IsDone());
    mapped->Release();
    loopback->Release();
}
