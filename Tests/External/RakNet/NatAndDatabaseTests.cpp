// The peer kit's plugins: NAT punch-through between two peers introduced by hand
// (as a facilitator would), router-type requests, and the master server's table
// with its row requests.

#include "External/RakNet/DataStructuresTable.h"
#include "External/RakNet/LightweightDatabaseClient.h"
#include "External/RakNet/NatPunchthroughClient.h"
#include "External/RakNet/NatTypeDetectionClient.h"
#include "External/RakNet/StringCompressor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace RakNet;
using DataStructures::Table;

namespace
{
// Services the peers until one delivers a packet of the id; an empty one after five seconds.
Packet AwaitFrom(RakPeer& receiver, std::initializer_list<RakPeer*> others, uint8_t wanted)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
        for (RakPeer* other : others)
            while (Packet* packet = other->Receive())
                other->DeallocatePacket(packet);
        while (Packet* packet = receiver.Receive())
        {
            const Packet copy = *packet;
            receiver.DeallocatePacket(packet);
            if (copy.length() > 0 && copy.data()[0] == wanted)
                return copy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

Packet PunchBegin(const RakPeer& other, bool initiator)
{
    BitStream begin;
    begin.Write(static_cast<uint8_t>(ID_NAT_PUNCH_BEGIN));
    begin.Write(other.GetMyGUID().g);
    begin.Write(~other.GetInternalID().binaryAddress);
    begin.Write(other.GetInternalID().port);
    begin.Write(static_cast<uint8_t>(initiator ? 1 : 0));
    return Packet{SystemAddress(), {}, std::vector<uint8_t>(begin.GetData(), begin.GetData() + begin.GetNumberOfBytesUsed())};
}

void Give(RakPeer& peer, const Packet& packet)
{
    peer.PushPacket(new Packet(packet));
}
} // namespace

TEST(NatPunchthrough, BothSidesPunchAndReportTheOtherWithWhoAsked)
{
    RakPeer asking;
    RakPeer asked;
    ASSERT_TRUE(asking.Startup(1, 0));
    ASSERT_TRUE(asked.Startup(1, 0));
    NatPunchthroughClient askingClient;
    NatPunchthroughClient askedClient;
    asking.AttachPlugin(askingClient);
    asked.AttachPlugin(askedClient);
    Give(asking, PunchBegin(asked, true));
    Give(asked, PunchBegin(asking, false));

    const Packet mine = AwaitFrom(asking, {&asked}, ID_NAT_PUNCHTHROUGH_SUCCEEDED);
    ASSERT_EQ(mine.length(), 2u);
    EXPECT_EQ(mine.data()[1], 1);
    EXPECT_EQ(mine.systemAddress, asked.GetInternalID());
    EXPECT_EQ(mine.guid, asked.GetMyGUID());
    const Packet theirs = AwaitFrom(asked, {&asking}, ID_NAT_PUNCHTHROUGH_SUCCEEDED);
    ASSERT_EQ(theirs.length(), 2u);
    EXPECT_EQ(theirs.data()[1], 0);
    EXPECT_EQ(theirs.systemAddress, asking.GetInternalID());
}

TEST(NatPunchthrough, ATargetThatNeverPunchesFailsAfterTheLimit)
{
    RakPeer asking;
    RakPeer silent;
    ASSERT_TRUE(asking.Startup(1, 0));
    ASSERT_TRUE(silent.Startup(1, 0));
    NatPunchthroughClient client;
    client.SetTimeLimit(300);
    asking.AttachPlugin(client);
    Give(asking, PunchBegin(silent, true));
    silent.Shutdown(0);
    const Packet failed = AwaitFrom(asking, {}, ID_NAT_PUNCHTHROUGH_FAILED);
    ASSERT_EQ(failed.length(), 2u);
    EXPECT_EQ(failed.data()[1] & 0x80, 0x80) << "the first bit says this side asked";
    EXPECT_FALSE(client.OpenNAT(RakNetGUID{1}, SystemAddress::FromText("127.0.0.1", 1))) << "not connected";
}

TEST(LightweightDatabase, TablesRoundTripAndRefuseCountsTheBytesCannotHold)
{
    Table table;
    EXPECT_EQ(table.AddColumn("Name", Table::STRING), 0);
    EXPECT_EQ(table.AddColumn("Name", Table::NUMERIC), -1);
    table.AddColumn("Players", Table::NUMERIC);
    table.AddColumn("IP", Table::BINARY);
    Table::Row& row = table.AddRow(7);
    row.cells[0].Set(std::string("Demo game"));
    row.cells[1].Set(3.0);
    row.cells[2].Set(std::string("10.0.0.1\0\0\0\0\0\0\0\0", 16));
    table.AddRow(9);
    BitStream stream;
    table.Serialize(stream);
    Table back;
    ASSERT_TRUE(back.Deserialize(stream));
    ASSERT_EQ(back.GetRows().size(), 2u);
    EXPECT_EQ(back.GetRows()[0].id, 7u);
    EXPECT_EQ(back.GetRows()[0].cells, table.GetRows()[0].cells);
    EXPECT_TRUE(back.GetRows()[1].cells[1].isEmpty);

    for (uint32_t claimed : {1000000u, 0xFFFFFFFFu})
    {
        BitStream lying;
        lying.Write(uint32_t(1));
        StringCompressor::EncodeString("A", lying);
        lying.Write(uint8_t(Table::BINARY));
        lying.Write(claimed);
        Table refused;
        EXPECT_FALSE(refused.Deserialize(lying)) << claimed;
        EXPECT_TRUE(refused.GetColumns().empty());
    }
    BitStream binaryTooLong;
    Table one;
    one.AddColumn("B", Table::BINARY);
    one.Serialize(binaryTooLong);
    binaryTooLong.Reset();
    binaryTooLong.Write(uint32_t(1));
    StringCompressor::EncodeString("B", binaryTooLong);
    binaryTooLong.Write(uint8_t(Table::BINARY));
    binaryTooLong.Write(uint32_t(1));
    binaryTooLong.Write(uint32_t(5));
    binaryTooLong.Write(uint8_t(1));
    binaryTooLong.Write(uint32_t(1u << 30));
    EXPECT_FALSE(one.Deserialize(binaryTooLong));
}

TEST(LightweightDatabase, RequestsCarryTheVersionBytesTableAndCells)
{
    RakPeer server;
    RakPeer client;
    ASSERT_TRUE(server.Startup(2, 0));
    ASSERT_TRUE(client.Startup(1, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetInternalID().port, ""));
    ASSERT_EQ(AwaitFrom(client, {&server}, ID_CONNECTION_REQUEST_ACCEPTED).length(), 1u);
    LightweightDatabaseClient database;
    client.AttachPlugin(database);
    database.SetVersionBytes({2, 0, 0});
    DataStructures::CellUpdate cell{"Port", Table::NUMERIC, {}};
    cell.cell.Set(25000.0);
    ASSERT_TRUE(database.UpdateRow("Demo", "", RUM_UPDATE_OR_ADD_ROW, true, 5, {cell}, server.GetInternalID()));
    const Packet update = AwaitFrom(server, {&client}, ID_DATABASE_UPDATE_ROW);
    BitStream in(update.data(), update.length());
    in.IgnoreBytes(1);
    uint8_t version[3] = {};
    in.Read(version, 3);
    EXPECT_EQ(version[0], 2);
    std::string table;
    std::string password;
    StringCompressor::DecodeString(table, in);
    StringCompressor::DecodeString(password, in);
    EXPECT_EQ(table, "Demo");
    uint8_t mode = 0;
    uint8_t hasRow = 0;
    uint32_t row = 0;
    uint8_t count = 0;
    in.Read(mode);
    in.Read(hasRow);
    in.Read(row);
    in.Read(count);
    EXPECT_EQ(mode, RUM_UPDATE_OR_ADD_ROW);
    EXPECT_EQ(row, 5u);
    ASSERT_EQ(count, 1);
    std::string name;
    uint8_t type = 0;
    StringCompressor::DecodeString(name, in);
    in.Read(type);
    Table::Cell value;
    ASSERT_TRUE(DataStructures::ReadCellValue(in, Table::ColumnType(type), value));
    EXPECT_EQ(name, "Port");
    EXPECT_EQ(value.i, 25000.0);

    NatTypeDetectionClient detection;
    client.AttachPlugin(detection);
    ASSERT_TRUE(detection.DetectNATType(server.GetInternalID()));
    EXPECT_EQ(AwaitFrom(server, {&client}, ID_NAT_TYPE_DETECTION_REQUEST).length(), 1u);
}
