// The master-server client against the master server of Tests/Support: a host
// registers and keeps its row current, a client lists the hosts; and the reply's
// rows as the client reads them.

#include "External/RakNet/DataStructuresTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Networking/LocalAddress.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Tests/Runtime/Networking/NetworkTestSupport.h"

#include <cstring>

using DataStructures::Table;
using RakNet::BitStream;
using RakNet::SystemAddress;

namespace
{
class MasterServerTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        UseFakeWallClock();
        m_Master = NewMasterClient();
        SetManagerBySlot(kMasterServerInterfaceSlot, m_Master);
        ASSERT_TRUE(m_Server.Start());
        m_Master->SetMasterAddress(m_Server.GetAddress());
    }
    void TearDown() override
    {
        SetManagerBySlot(kMasterServerInterfaceSlot, nullptr);
        for (MasterServerInterface* master : m_Masters)
            DeleteObject(master);
        NetworkTest::TearDown();
    }
    MasterServerInterface* NewMasterClient()
    {
        auto* master = static_cast<MasterServerInterface*>(
            Object::CreateByClassID(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
        m_Masters.push_back(master);
        return master;
    }
    // Runs the managers (this host's and the listing one) until the condition holds.
    bool RunUntil(MasterServerInterface& lister, const std::function<bool()>& done)
    {
        return StepUntil(
            [&]
            {
                m_Master->NetworkUpdate();
                lister.NetworkUpdate();
                return done();
            });
    }
    static bool HaveInterfaceAddress()
    {
        InterfaceAddressList list;
        return GetInterfaceAddresses(list) > 0;
    }

    TestMasterServer m_Server;
    MasterServerInterface* m_Master = nullptr;
    std::vector<MasterServerInterface*> m_Masters;
};

// A reply of one row: the server's four columns, the host's eight, its GUID.
RakNet::Packet Reply(double port, const std::string& addresses, bool withGUID = true)
{
    Table table;
    for (const char* name : {"Row", "Host address", "Host port", "Updated"})
        table.AddColumn(name, Table::NUMERIC);
    const Table::ColumnType types[8] = {Table::NUMERIC, Table::STRING,  Table::NUMERIC, Table::NUMERIC,
                                        Table::NUMERIC, Table::BINARY, Table::NUMERIC, Table::STRING};
    for (int i = 0; i < 8; ++i)
        table.AddColumn(MasterServerInterface::kColumnNames[i], types[i]);
    table.AddColumn("GUID", Table::STRING);
    Table::Row& row = table.AddRow(1);
    row.cells[5].Set(std::string("Game"));
    row.cells[9].Set(addresses);
    row.cells[10].Set(port);
    if (withGUID)
        row.cells[12].Set(std::string("77"));
    BitStream stream;
    stream.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_QUERY_REPLY));
    table.Serialize(stream);
    return NetworkTest::PacketFrom(SystemAddress::FromText("127.0.0.1", 23466), stream);
}
} // namespace

TEST_F(MasterServerTest, AHostRegistersAndAClientListsItWithItsCells)
{
    if (!HaveInterfaceAddress())
        GTEST_SKIP() << "the host's row needs an IPv4 interface besides the loopback";
    ASSERT_TRUE(Manager().InitializeServer(3, 0, "secret"));
    m_Master->RegisterHost("RovedTests", "Demo game", "a comment");
    MasterServerInterface& lister = *NewMasterClient();
    lister.SetMasterAddress(m_Server.GetAddress());
    ASSERT_TRUE(RunUntil(lister, [&] { return m_Master->GetRowID() > 0; }));
    EXPECT_EQ(m_Server.CountRows("RovedTests"), 1u);

    lister.QueryHostList("RovedTests");
    ASSERT_TRUE(RunUntil(lister, [&] { return !lister.GetHostList().empty(); }));
    const HostEntry& host = lister.GetHostList()[0];
    EXPECT_EQ(host.gameType, "RovedTests");
    EXPECT_EQ(host.gameName, "Demo game");
    EXPECT_EQ(host.connectedPlayers, 1);
    EXPECT_EQ(host.playerLimit, 4);
    EXPECT_TRUE(host.passwordProtected);
    EXPECT_EQ(host.comment, "a comment");
    EXPECT_EQ(host.port, Manager().GetLocalPort());
    EXPECT_EQ(host.guid, Manager().GetPeer().GetMyGUID().ToString());
    EXPECT_FALSE(host.ip.empty());

    // A player joins: the next periodic update carries the new count.
    ScriptedPeer player(1);
    ASSERT_TRUE(player.Connect(Manager().GetLocalPort(), "secret"));
    ASSERT_TRUE(player.Await(RakNet::ID_CONNECTION_REQUEST_ACCEPTED, Stepper()).has_value());
    BitStream join;
    join.Write(static_cast<uint8_t>(MsgJoinRequest));
    join.Write(kNetworkProtocolVersion);
    player.Send(join, Manager().GetPeer().GetInternalID());
    ASSERT_TRUE(player.Await(MsgWelcome, Stepper()).has_value());
    s_WallClock += 11;
    lister.ClearHostList();
    ASSERT_TRUE(RunUntil(lister,
                         [&]
                         {
                             if (lister.GetHostList().empty())
                                 lister.QueryHostList("RovedTests");
                             return !lister.GetHostList().empty() && lister.GetHostList()[0].connectedPlayers == 2;
                         }));

    m_Master->UnregisterHost();
    ASSERT_TRUE(RunUntil(lister, [&] { return m_Server.CountRows("RovedTests") == 0; }));
}

TEST_F(MasterServerTest, ASecondRegistrationWithinTwoSecondsIsIgnored)
{
    if (!HaveInterfaceAddress())
        GTEST_SKIP() << "the host's row needs an IPv4 interface besides the loopback";
    ASSERT_TRUE(Manager().InitializeServer(3, 0));
    m_Master->RegisterHost("RovedTests", "First", "");
    MasterServerInterface& lister = *NewMasterClient();
    ASSERT_TRUE(RunUntil(lister, [&] { return m_Master->GetRowID() > 0; }));
    LogCapture log;
    s_WallClock += 1;
    m_Master->RegisterHost("RovedTests", "Second", "");
    EXPECT_EQ(m_Master->GetGameName(), "First");
    EXPECT_EQ(log.Count(), 0u) << "ignored without a message";
    s_WallClock += 1.5;
    m_Master->RegisterHost("RovedTests", "Second", "");
    EXPECT_EQ(m_Master->GetGameName(), "Second");
}

TEST_F(MasterServerTest, PeriodicUpdatesNeedARateAndAGameNameOfTwoCharacters)
{
    if (!HaveInterfaceAddress())
        GTEST_SKIP() << "the host's row needs an IPv4 interface besides the loopback";
    ASSERT_TRUE(Manager().InitializeServer(3, 0));
    Manager().SetDebugLevel(1);
    MasterServerInterface& lister = *NewMasterClient();
    // With a password the row's "Password protected" cell differs from one sent
    // without; one frame then passes after the rate's time.
    const auto frameAfterAChange = [&](const char* password)
    {
        Manager().GetPeer().SetIncomingPassword(password);
        s_WallClock += 11;
        LogCapture log;
        m_Master->NetworkUpdate();
        return log.Contains("Sent host update to master server with identifier");
    };

    m_Master->RegisterHost("RovedTests", "Demo", "");
    ASSERT_TRUE(RunUntil(lister, [&] { return m_Master->GetRowID() > 0; }));
    m_Master->SetUpdateRate(0);
    EXPECT_FALSE(frameAfterAChange("secret")) << "rate 0 turns the periodic updates off";
    m_Master->SetUpdateRate(10);
    EXPECT_TRUE(frameAfterAChange("secret")) << "the row still lacks the password";

    m_Master->UnregisterHost();
    s_WallClock += 3;
    m_Master->RegisterHost("RovedTests", "X", "");
    ASSERT_TRUE(RunUntil(lister, [&] { return m_Master->GetRowID() > 0; }));
    EXPECT_FALSE(frameAfterAChange("")) << "a one-character name registers but is never updated";
}

TEST_F(MasterServerTest, RegistrationsThatCannotBeMadeAreRefused)
{
    struct Case
    {
        const char* type;
        const char* name;
        const char* logged;
    };
    for (const Case& c : {Case{"", "Game", "Empty game type given during host registration, aborting"},
                          Case{"Type", "", "Empty game name given during host registration, aborting"},
                          Case{"Type", "Game", "It's not possible to register a host until it is running."}})
    {
        LogCapture log;
        m_Master->RegisterHost(c.type, c.name, "");
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    LogCapture log;
    m_Master->QueryHostList("");
    EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query."));
}

TEST_F(MasterServerTest, ReplyRowsWithoutPortNameOrGUIDAreSkippedAndOddAddressCellsLeaveNoAddresses)
{
    const std::string one("10.0.0.1\0\0\0\0\0\0\0\0", 16);
    struct Case
    {
        RakNet::Packet reply;
        size_t hosts;
        const char* logged;
    };
    const Case cases[] = {
        {Reply(0, one), 0, "Received malformed data in the host list from the master server"},
        {Reply(25000, one, false), 0, "Received malformed data in the host list from the master server"},
        {Reply(25000, ""), 0, "Received malformed data in the host list from the master server"},
        {Reply(25000, std::string(20, 'x')), 1, "Malformed data inside IP information packet. Size was 20"},
        {Reply(25000, one + one), 1, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        m_Master->HandlePacket(c.reply);
        EXPECT_EQ(m_Master->GetHostList().size(), c.hosts);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    EXPECT_EQ(m_Master->GetHostList()[0].ip, (std::vector<std::string>{"10.0.0.1", "10.0.0.1"}));
    m_Master->HandlePacket(Reply(25000, std::string(20, 'x')));
    EXPECT_TRUE(m_Master->GetHostList()[0].ip.empty());
}

TEST_F(MasterServerTest, AnUnknownGameTypeAndAWrongPasswordAreReported)
{
    MasterServerInterface& lister = *NewMasterClient();
    lister.SetMasterAddress(m_Server.GetAddress());
    LogCapture log;
    lister.QueryHostList("Nobody");
    ASSERT_TRUE(RunUntil(lister, [&] { return log.Contains("Unkown game type"); }));
    m_Server.SetRequiredPassword("master");
    lister.QueryHostList("Nobody");
    ASSERT_TRUE(RunUntil(lister, [&] { return log.Contains("Incorrect master server password"); }));
}
