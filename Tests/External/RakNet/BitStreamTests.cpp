#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakNetTypes.h"
#include "External/RakNet/StringCompressor.h"

#include <gtest/gtest.h>

#include <vector>

using RakNet::BitStream;

namespace
{
std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return {stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()};
}
} // namespace

TEST(BitStream, NumbersTravelMostSignificantByteFirst)
{
    BitStream stream;
    stream.Write(static_cast<uint16_t>(0x1234));
    stream.Write(static_cast<int32_t>(0x0A0B0C0D));
    stream.Write(static_cast<uint64_t>(0x0102030405060708ull));
    stream.Write(1.0f);
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0x12, 0x34, 0x0A, 0x0B, 0x0C, 0x0D, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F,
                                                   0x80, 0x00, 0x00}));
    uint16_t a = 0;
    int32_t b = 0;
    uint64_t c = 0;
    float d = 0;
    ASSERT_TRUE(stream.Read(a) && stream.Read(b) && stream.Read(c) && stream.Read(d));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0x0A0B0C0D);
    EXPECT_EQ(c, 0x0102030405060708ull);
    EXPECT_EQ(d, 1.0f);
    EXPECT_FALSE(stream.Read(a));
}

TEST(BitStream, BitsPackMostSignificantFirstAndUnalignedBytesFollow)
{
    BitStream stream;
    stream.Write1();
    stream.Write0();
    stream.Write1();
    stream.Write(static_cast<uint8_t>(0xFF));
    // 101 then 11111111: 1011 1111 | 1110 0000
    EXPECT_EQ(Bytes(stream), (std::vector<uint8_t>{0xBF, 0xE0}));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 11u);
    bool bit = false;
    uint8_t byte = 0;
    ASSERT_TRUE(stream.Read(bit) && bit);
    stream.IgnoreBits(2);
    ASSERT_TRUE(stream.Read(byte));
    EXPECT_EQ(byte, 0xFF);
    EXPECT_FALSE(stream.Read(bit));
}

TEST(BitStream, RightAlignedPartialBytesContributeTheirLowBits)
{
    // 10 bits of 0x2AB little-endian: the low byte whole, then the low 2 bits of 0x02.
    const uint16_t value = 0x2AB;
    BitStream right;
    right.WriteBits(reinterpret_cast<const uint8_t*>(&value), 10, true);
    EXPECT_EQ(Bytes(right), (std::vector<uint8_t>{0xAB, 0x80}));
    BitStream left;
    left.WriteBits(reinterpret_cast<const uint8_t*>(&value), 10, false);
    EXPECT_EQ(Bytes(left), (std::vector<uint8_t>{0xAB, 0x00}));
    uint16_t back = 0;
    ASSERT_TRUE(right.ReadBits(reinterpret_cast<uint8_t*>(&back), 10, true));
    EXPECT_EQ(back, 0x2AB);
}

TEST(BitStream, ReadsOfAReceivedPacketStopAtItsEnd)
{
    const uint8_t packet[] = {1, 2, 3};
    BitStream stream(packet, sizeof packet);
    uint32_t word = 7;
    EXPECT_FALSE(stream.Read(word));
    EXPECT_EQ(word, 7u);
    uint8_t bytes[3] = {};
    ASSERT_TRUE(stream.Read(bytes, 3));
    EXPECT_EQ(bytes[2], 3);
    // Reading nothing needs no destination (a procedure called without arguments).
    EXPECT_TRUE(stream.ReadBits(nullptr, 0));
    EXPECT_TRUE(stream.Read(nullptr, 0));
}

TEST(StringCompressor, TextIsCutToTheDecoderLimitAndShortCountsFail)
{
    struct Case
    {
        size_t length;
        size_t arrives;
    };
    for (const Case& c : {Case{0, 0}, Case{12, 12}, Case{4095, 4095}, Case{5000, 4095}})
    {
        BitStream stream;
        stream.Write1(); // unaligned on purpose
        RakNet::StringCompressor::EncodeString(std::string(c.length, 'x'), stream);
        bool bit = false;
        stream.Read(bit);
        std::string text;
        ASSERT_TRUE(RakNet::StringCompressor::DecodeString(text, stream)) << c.length;
        EXPECT_EQ(text.size(), c.arrives);
    }
    // A count beyond the limit or beyond the bytes present is refused without allocating.
    for (uint32_t count : {4096u, 0x80000000u, 3u})
    {
        BitStream stream;
        stream.Write(count);
        stream.Write(static_cast<uint16_t>(0x4142));
        std::string text = "kept?";
        EXPECT_FALSE(RakNet::StringCompressor::DecodeString(text, stream)) << count;
        EXPECT_TRUE(text.empty());
    }
}

TEST(SystemAddress, TextFormsAndParsing)
{
    RakNet::SystemAddress address;
    EXPECT_EQ(address.ToString(), "UNASSIGNED_SYSTEM_ADDRESS");
    ASSERT_TRUE(address.SetBinaryAddress("127.0.0.1"));
    address.port = 25000;
    EXPECT_EQ(address.ToString(), "127.0.0.1:25000");
    EXPECT_EQ(address.ToString(false), "127.0.0.1");
    EXPECT_FALSE(address.SetBinaryAddress("::ffff:10.0.0.1"));
    EXPECT_FALSE(address.SetBinaryAddress("localhost"));
}
