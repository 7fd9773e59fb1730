/*
 * Checks the byte layout of two message parts, a timestamp put before a message id and a peer
 * address of six bytes, by writing them and reading them back.
 */
#include "External/RakNet/BitStream.h"
#include "Runtime/Networking/NetworkMessages.h"

#include <gtest/gtest.h>

using RakNet::BitStream;

TEST(NetworkMessages, TheTimestampPrefixIsLookedThroughOnlyWhenSomethingFollows)
{
    BitStream stream;
    // 12345 goes in as milliseconds and comes back below as 12.345 seconds.
    WriteTimestampPrefix(stream, 12345);
    stream.Write(static_cast<uint8_t>(MsgStateDelta));
    EXPECT_EQ(GetPacketMessageID(stream.GetData(), stream.GetNumberOfBytesUsed()), MsgStateDelta);
    EXPECT_EQ(GetPacketMessageID(stream.GetData(), kTimestampPrefixSize), RakNet::ID_TIMESTAMP);
    EXPECT_EQ(GetPacketMessageID(stream.GetData(), 0), 0);
    EXPECT_DOUBLE_EQ(ReadTimestampPrefix(stream), 12.345);
    uint8_t id = 0;
    ASSERT_TRUE(stream.Read(id));
    EXPECT_EQ(id, MsgStateDelta);

    BitStream plain;
    plain.Write(static_cast<uint8_t>(MsgStateFull));
    EXPECT_EQ(ReadTimestampPrefix(plain), -1.0);
    // Without a prefix the result is -1 and the read position stays put, so the message id can
    // still be read.
    EXPECT_EQ(plain.GetReadOffset(), 0u);
}

TEST(NetworkMessages, PeerAddressesTravelComplemented)
{
    RakNet::SystemAddress address;
    ASSERT_TRUE(address.SetBinaryAddress("127.0.0.1"));
    address.port = 0x1234;
    BitStream stream;
    WritePeerAddress(stream, address);
    ASSERT_EQ(stream.GetNumberOfBytesUsed(), 6u);
    // 127.0.0.1 stored in network order is the word 0x0100007F; complemented 0xFEFFFF80.
    EXPECT_EQ(stream.GetData()[0], 0xFE);
    EXPECT_EQ(stream.GetData()[3], 0x80);
    // The port goes high byte first and is not complemented: 0x1234 starts with 0x12.
    EXPECT_EQ(stream.GetData()[4], 0x12);
    RakNet::SystemAddress back;
    ASSERT_TRUE(ReadPeerAddress(stream, back));
    EXPECT_EQ(back, address);
    // The six bytes are used up, so a second read fails.
    EXPECT_FALSE(ReadPeerAddress(stream, back));
}
