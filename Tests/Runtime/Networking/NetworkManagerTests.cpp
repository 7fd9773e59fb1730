#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using RakNet::BitStream;
using RakNet::Packet;

namespace
{
class NetworkManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        manager = NewManager();
    }
    void TearDown() override
    {
        for (NetworkManager* created : managers)
            DeleteObject(created);
    }
    NetworkManager* NewManager()
    {
        auto* created = static_cast<NetworkManager*>(
            Object::CreateByClassID(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        managers.push_back(created);
        return created;
    }
    static Packet PacketOf(const BitStream& stream)
    {
        Packet packet;
        packet.systemAddress.SetBinaryAddress("127.0.0.1");
        packet.systemAddress.port = 4000;
        packet.bytes.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        return packet;
    }
    static Packet Welcome(uint32_t batchSize, std::initializer_list<uint32_t> batches, uint32_t claimed)
    {
        BitStream welcome;
        welcome.Write(static_cast<uint8_t>(MsgWelcome));
        welcome.Write(int32_t(1));
        welcome.Write(int32_t(0));
        welcome.Write(int32_t(3));
        welcome.Write(batchSize);
        welcome.Write(claimed);
        for (uint32_t batch : batches)
            welcome.Write(batch);
        return PacketOf(welcome);
    }

    NetworkManager* manager = nullptr;
    std::vector<NetworkManager*> managers;
};
} // namespace

TEST_F(NetworkManagerTest, PacketsAreDispatchedByTheirIdBehindTheTimestamp)
{
    BitStream stamped;
    WriteTimestampPrefix(stamped, 2500);
    stamped.Write(static_cast<uint8_t>(MsgStateDelta));
    NetworkViewID::Scene(5, 2).Write(stamped);
    BitStream nineBytes;
    WriteTimestampPrefix(nineBytes, 2500);
    BitStream relayToServer;
    relayToServer.Write(static_cast<uint8_t>(MsgRelayToServer));
    BitStream tampered;
    tampered.Write(static_cast<uint8_t>(RakNet::ID_MODIFIED_PACKET));
    struct Case
    {
        const BitStream* stream;
        const char* logged;
    };
    for (const Case& c : {Case{&stamped, "Received state update for view id' SceneID: 5 Level Prefix: 2'"},
                          Case{&nineBytes, "Unhandled message 27 from 127.0.0.1:4000"},
                          Case{&relayToServer, "Unhandled message 133 from"},
                          Case{&tampered, "A packet has been tampered with in transit."}})
    {
        LogCapture log;
        manager->HandlePacket(PacketOf(*c.stream));
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

TEST_F(NetworkManagerTest, AWelcomeMakesAClientWithItsBatches)
{
    manager->HandlePacket(Welcome(50, {4, 5}, 2));
    EXPECT_TRUE(manager->IsClient());
    EXPECT_EQ(manager->GetPlayerID(), 3);
    ASSERT_EQ(manager->GetPlayerCount(), 1u);
    EXPECT_EQ(manager->GetPlayers()[0].playerID, 0);
    EXPECT_EQ(manager->GetViewIDOwner(NetworkViewID::Allocated(230)), 3);
    EXPECT_EQ(manager->GetViewIDOwner(NetworkViewID::Allocated(120)), 0);
    EXPECT_TRUE(manager->IsViewIDMine(NetworkViewID::Allocated(249)));
    EXPECT_EQ(manager->GetViewIDOwner(NetworkViewID::Scene(7, 0)), 0);
}

TEST_F(NetworkManagerTest, AWelcomeClaimingMoreBatchesThanItHoldsIsRefused)
{
    for (uint32_t claimed : {1000000u, 3u})
    {
        LogCapture log;
        manager->HandlePacket(Welcome(50, {4, 5}, claimed));
        EXPECT_FALSE(manager->IsClient()) << claimed;
        EXPECT_TRUE(log.Contains("view ID batches but holding at most 2")) << claimed;
    }
    LogCapture log;
    BitStream truncated;
    truncated.Write(static_cast<uint8_t>(MsgWelcome));
    truncated.Write(int32_t(1));
    manager->HandlePacket(PacketOf(truncated));
    EXPECT_TRUE(log.Contains("malformed welcome"));
}

TEST_F(NetworkManagerTest, PlayerSlotsAreReusedAndGrowByOneWhenAllAreTaken)
{
    EXPECT_EQ(manager->TakeFreePlayerSlot(), 0);
    EXPECT_EQ(manager->TakeFreePlayerSlot(), 1);
    EXPECT_EQ(manager->TakeFreePlayerSlot(), 2);
    EXPECT_EQ(manager->GetUsedPlayerSlotCount(), 3u);
}

TEST_F(NetworkManagerTest, AProxyHelloReportsTheRelayPort)
{
    manager->SetDebugLevel(2);
    for (uint16_t port : {uint16_t(0), uint16_t(7000)})
    {
        BitStream hello;
        hello.Write(static_cast<uint8_t>(MsgProxyServerHello));
        hello.Write(uint32_t(2));
        hello.Write(port);
        LogCapture log;
        manager->HandlePacket(PacketOf(hello));
        EXPECT_TRUE(log.Contains("Proxy version 2"));
        EXPECT_TRUE(log.Contains(port == 0 ? "No available ports reported." : "Using port 7000.")) << port;
    }
}

TEST_F(NetworkManagerTest, AClientJoinsAServerOnTheLoopbackAndLeaves)
{
    NetworkManager* client = NewManager();
    ASSERT_TRUE(manager->InitializeServer(4, 0, "pass"));
    EXPECT_TRUE(manager->IsServer());
    EXPECT_EQ(manager->GetPlayerID(), 0);
    ASSERT_EQ(client->Connect("127.0.0.1", manager->GetLocalPort(), "pass"), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!client->IsClient() && std::chrono::steady_clock::now() < end)
    {
        manager->NetworkUpdate();
        client->NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(client->IsClient());
    EXPECT_EQ(client->GetPlayerID(), 1);
    ASSERT_EQ(manager->GetPlayerCount(), 1u);
    EXPECT_EQ(manager->GetPlayers()[0].guid, client->GetPeer().GetMyGUID().ToString());
    EXPECT_EQ(manager->GetGUID(1), client->GetPeer().GetMyGUID().ToString());
    // The default two batches of 50: IDs 0 to 99 are the new player's on both sides.
    EXPECT_EQ(manager->GetViewIDOwner(NetworkViewID::Allocated(99)), 1);
    EXPECT_TRUE(client->IsViewIDMine(NetworkViewID::Allocated(99)));

    client->Disconnect(200, true);
    EXPECT_FALSE(client->IsClient());
    while (manager->GetPlayerCount() != 0 && std::chrono::steady_clock::now() < end)
    {
        manager->NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(manager->GetPlayerCount(), 0u);
    EXPECT_EQ(manager->GetGUID(1), "0");
}

TEST_F(NetworkManagerTest, AWrongPasswordIsRefused)
{
    NetworkManager* client = NewManager();
    ASSERT_TRUE(manager->InitializeServer(4, 0, "pass"));
    ASSERT_EQ(client->Connect("127.0.0.1", manager->GetLocalPort(), "wrong"), 0);
    LogCapture log;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!log.Contains("did not set the correct password") && std::chrono::steady_clock::now() < end)
    {
        manager->NetworkUpdate();
        client->NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(log.Contains("did not set the correct password"));
    EXPECT_FALSE(log.Contains("pass\"")) << "no password in the log";
    EXPECT_EQ(manager->GetPlayerCount(), 0u);
}

TEST_F(NetworkManagerTest, MasterServerPacketsAreReadWithinTheirBytes)
{
    auto* master = static_cast<MasterServerInterface*>(
        Object::CreateByClassID(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(master, nullptr);
    BitStream row;
    row.Write(static_cast<uint8_t>(MsgHostRowId));
    row.Write(uint32_t(17));
    master->HandlePacket(PacketOf(row));
    EXPECT_EQ(master->GetRowID(), 17);

    struct Case
    {
        int32_t length;
        const char* text;
        const char* logged;
    };
    for (const Case& c : {Case{5, "hello", "Message from master server: hello"},
                          Case{int32_t(0x7FFFFFFF), "hello", "claiming 2147483647 bytes but holding 5"},
                          Case{0, "", nullptr}, Case{-3, "", nullptr}})
    {
        BitStream notice;
        notice.Write(static_cast<uint8_t>(MsgMasterNotice));
        notice.Write(c.length);
        notice.Write(c.text, std::strlen(c.text));
        LogCapture log;
        master->HandlePacket(PacketOf(notice));
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.length;
        else
            EXPECT_EQ(log.Count(), 0u) << c.length;
    }
    LogCapture log;
    BitStream unknown;
    unknown.Write(static_cast<uint8_t>(99));
    master->HandlePacket(PacketOf(unknown));
    EXPECT_TRUE(log.Contains("Unknown message from master server (127.0.0.1:4000) 99"));
    DeleteObject(master);
}
