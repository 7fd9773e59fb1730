/*
 * Pins the wire format of view IDs: which of the compact widths an ID takes, its exact bits, and
 * what happens to IDs too large to send or streams too short to read. The cases sit on the limits
 * of each form, so a changed field width shows up as a wrong bit count or a failed round trip.
 */
#include "External/RakNet/BitStream.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using RakNet::BitStream;

TEST(NetworkViewID, CompactFormsTakeTheirWidthAndReadBack)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;
    };
    // The 16-bit scene form has 10 bits of ID (up to 1023) and 4 of prefix (up to 15); exceeding
    // either one moves to 32 bits, with 14 and 15. Allocated IDs have 14 bits in the short form
    // and 29 in the long one.
    for (const Case& c : {Case{NetworkViewID::Scene(5, 2), 16}, Case{NetworkViewID::Scene(1023, 15), 16},
                          Case{NetworkViewID::Scene(1024, 0), 32}, Case{NetworkViewID::Scene(5, 16), 32},
                          Case{NetworkViewID::Scene(16383, 32767), 32}, Case{NetworkViewID::Allocated(0), 16},
                          Case{NetworkViewID::Allocated(16383), 16}, Case{NetworkViewID::Allocated(16384), 32},
                          Case{NetworkViewID::Allocated(536870911), 32}})
    {
        BitStream stream;
        ASSERT_TRUE(c.id.Write(stream)) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        NetworkViewID back;
        ASSERT_TRUE(back.Read(stream));
        EXPECT_EQ(back, c.id) << c.id.ToString();
    }
}

TEST(NetworkViewID, ExactBitsOfTheShortSceneForm)
{
    // 0, 0, prefix 2 in 4 bits (0010), ID 5 in 10 bits: the low byte first (00000101),
    // then the 2 low bits of the high byte (00).
    BitStream stream;
    NetworkViewID::Scene(5, 2).Write(stream);
    EXPECT_EQ(stream.GetData()[0], 0x08); // 00 0010 00
    EXPECT_EQ(stream.GetData()[1], 0x14); // 000101 00
}

TEST(NetworkViewID, IDsNoFormCarriesAreNotSent)
{
    // Each value is one past its limit: 2^14 for a scene ID, 2^15 for a prefix, 2^29 for an
    // allocated ID.
    for (const NetworkViewID& id :
         {NetworkViewID::Scene(16384, 0), NetworkViewID::Scene(1, 32768), NetworkViewID::Allocated(536870912)})
    {
        LogCapture log;
        BitStream stream;
        EXPECT_FALSE(id.Write(stream));
        // A refused ID leaves the stream untouched, so a caller that gives up has no partial ID in
        // it.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
        EXPECT_TRUE(log.Contains("is too large to be sent")) << id.ToString();
    }
}

TEST(NetworkViewID, ShortStreamsFailWithTheIDZeroed)
{
    // One bit less than the shortest form. The ID starts non-zero, so IsZero shows that the failed
    // Read cleared it.
    BitStream fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.Write1();
    NetworkViewID id = NetworkViewID::Scene(3, 3);
    EXPECT_FALSE(id.Read(fifteen));
    EXPECT_TRUE(id.IsZero());

    // A long form announced with too few bits behind it.
    BitStream truncated;
    truncated.Write1();
    truncated.Write0();
    // 2 + 20 bits make 22 of the 32 that the long form needs.
    for (int i = 0; i < 20; ++i)
        truncated.Write0();
    EXPECT_FALSE(id.Read(truncated));

    // The 64-bit form is accepted without fields.
    BitStream wide;
    for (int i = 0; i < 64; ++i)
        wide.Write1();
    EXPECT_TRUE(id.Read(wide));
    EXPECT_TRUE(id.IsZero());
    // All 64 bits are consumed, so whatever follows would still be read from the right place.
    EXPECT_EQ(wide.GetNumberOfUnreadBits(), 0u);
}

TEST(NetworkViewID, TextForms)
{
    EXPECT_EQ(NetworkViewID::Scene(7, 0).ToString(), "SceneID: 7 Level Prefix: 0");
    EXPECT_EQ(NetworkViewID::Allocated(7).ToString(), "AllocatedID: 7");
    // An ID whose last value is neither 0 nor 1 also prints as allocated, and the leading 3 does
    // not appear.
    EXPECT_EQ((NetworkViewID{3, 7, 2}).ToString(), "AllocatedID: 7");
}
