/*
 * Checks how single values are packed into a bit stream, both plainly and as differences from a
 * state record. In delta mode sender and receiver each keep the record of their last pass, and a
 * value that has not changed is replaced by one bit. The two records must stay equal, because the
 * receiver fills unsent values from its own. DeltaSide plays one end of such a connection, and the
 * tests count the bits it uses, compare what arrives and try streams that are too short.
 */
#include "External/RakNet/BitStream.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/NetworkStatePacker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RakNet::BitStream;

namespace
{
// One side of a delta-compressed field: the state record it keeps between passes.
struct DeltaSide
{
    std::vector<uint8_t> state;

    // Runs one pass against the kept state and returns the number of bits it used. The packer
    // reads the old record while it builds the new one in next, so the two must be separate
    // buffers, and the new one takes over only when the pass is done. When reading, bits are
    // counted by the read position, otherwise by the length of the stream.
    template <typename Serialise> size_t Pass(BitStream& stream, bool reading, Serialise serialise)
    {
        std::vector<uint8_t> next;
        const size_t before = reading ? stream.GetReadOffset() : stream.GetNumberOfBitsUsed();
        NetworkStatePacker packer(stream, &next, state.data(), static_cast<int32_t>(state.size()), reading);
        serialise(packer);
        EXPECT_TRUE(packer.IsOk());
        state = next;
        return (reading ? stream.GetReadOffset() : stream.GetNumberOfBitsUsed()) - before;
    }
};
} // namespace

TEST(NetworkStatePacker, AnUnchangedIntCostsOneBitAfterItsFirstSend)
{
    DeltaSide sender, receiver;
    // The first pass has no state to compare with: one bit for "changed" and 32 for the int. The
    // second sends the single bit, and the receiver takes 123456 from its own state.
    for (size_t expectedBits : {33u, 1u})
    {
        BitStream stream;
        int32_t sent = 123456;
        EXPECT_EQ(sender.Pass(stream, false, [&](NetworkStatePacker& p) { p.Serialize(sent); }), expectedBits);
        int32_t received = 0;
        receiver.Pass(stream, true, [&](NetworkStatePacker& p) { p.Serialize(received); });
        EXPECT_EQ(received, 123456);
    }
}

TEST(NetworkStatePacker, FloatsWithinTheirDeltaKeepThePreviousValue)
{
    DeltaSide sender, receiver;
    struct Step
    {
        float value;
        size_t bits;
        float received;
    };
    // 1.05 is within 0.1 of 1.00 and is not sent; 1.12 is measured from 1.00, not 1.05.
    for (const Step& step : {Step{1.00f, 33, 1.00f}, Step{1.05f, 1, 1.00f}, Step{1.12f, 33, 1.12f}})
    {
        BitStream stream;
        float value = step.value;
        EXPECT_EQ(sender.Pass(stream, false, [&](NetworkStatePacker& p) { p.Serialize(value, 0.1f); }), step.bits);
        float received = -1.0f;
        receiver.Pass(stream, true, [&](NetworkStatePacker& p) { p.Serialize(received, 0.1f); });
        EXPECT_EQ(received, step.received);
    }
    // A negative threshold always sends.
    BitStream stream;
    float same = 1.12f;
    // The value equals the one just sent, yet it takes the full 33 bits.
    EXPECT_EQ(sender.Pass(stream, false, [&](NetworkStatePacker& p) { p.Serialize(same, -1.0f); }), 33u);
}

TEST(NetworkStatePacker, ABoolAlwaysCostsOneBit)
{
    DeltaSide sender;
    for (bool value : {true, true, false})
    {
        BitStream plain;
        NetworkStatePacker packer(plain, false);
        packer.Serialize(value);
        EXPECT_EQ(plain.GetNumberOfBitsUsed(), 1u);
        BitStream delta;
        // A "changed" bit would cost as much as the bool itself, so the value is sent as it is,
        // changed or not.
        EXPECT_EQ(sender.Pass(delta, false, [&](NetworkStatePacker& p) { p.Serialize(value); }), 1u);
    }
}

TEST(NetworkStatePacker, EveryKindRoundTripsPlainAndDelta)
{
    auto serialiseAll = [](NetworkStatePacker& p, bool& b, uint8_t& c, int16_t& s, int32_t& i, float& f, Vector3f& v,
                           Quaternionf& q, NetworkViewID& id, std::string& text)
    {
        p.Serialize(b);
        p.Serialize(c);
        p.Serialize(s);
        p.Serialize(i);
        p.Serialize(f, 0.0f);
        p.Serialize(v, 0.0f);
        p.Serialize(q, 0.0f);
        p.Serialize(id);
        p.Serialize(text);
    };
    bool b = true;
    uint8_t c = 200;
    int16_t s = -3;
    int32_t i = -70000;
    float f = 2.5f;
    Vector3f v{1, 2, 3};
    Quaternionf q{0.5f, 0.5f, 0.5f, 0.5f};
    NetworkViewID id = NetworkViewID::Scene(5, 2);
    std::string text = "hello";

    DeltaSide sender, receiver;
    // The first pass is plain, the second is a delta with empty state, and the third is a delta in
    // which nothing has changed.
    for (bool delta : {false, true, true})
    {
        BitStream stream;
        if (delta)
            sender.Pass(stream, false, [&](NetworkStatePacker& p) { serialiseAll(p, b, c, s, i, f, v, q, id, text); });
        else
        {
            NetworkStatePacker p(stream, false);
            serialiseAll(p, b, c, s, i, f, v, q, id, text);
            EXPECT_TRUE(p.HasChanged());
        }
        // The targets start out different from the values sent, so a field that is not filled in
        // shows up.
        bool b2 = false;
        uint8_t c2 = 0;
        int16_t s2 = 0;
        int32_t i2 = 0;
        float f2 = 0;
        Vector3f v2;
        Quaternionf q2;
        NetworkViewID id2;
        std::string text2;
        if (delta)
            receiver.Pass(stream, true,
                          [&](NetworkStatePacker& p) { serialiseAll(p, b2, c2, s2, i2, f2, v2, q2, id2, text2); });
        else
        {
            NetworkStatePacker p(stream, true);
            serialiseAll(p, b2, c2, s2, i2, f2, v2, q2, id2, text2);
            EXPECT_TRUE(p.IsOk());
        }
        EXPECT_EQ(b2, b);
        EXPECT_EQ(c2, c);
        EXPECT_EQ(s2, s);
        EXPECT_EQ(i2, i);
        EXPECT_EQ(f2, f);
        EXPECT_EQ(v2, v);
        EXPECT_EQ(q2, q);
        EXPECT_EQ(id2, id);
        EXPECT_EQ(text2, text);
    }
    // The third pass changed nothing: one bit per value but the bool's, which is itself.
    EXPECT_EQ(sender.state, receiver.state);
}

TEST(NetworkStatePacker, LongTextArrivesCutWithItsTerminator)
{
    BitStream stream;
    std::string text(5000, 'a');
    NetworkStatePacker(stream, false).Serialize(text);
    std::string received;
    NetworkStatePacker reader(stream, true);
    reader.Serialize(received);
    // 4095 characters and the terminator make 4096 bytes.
    EXPECT_EQ(received.size(), 4095u);
}

TEST(NetworkStatePacker, ShortStreamsKeepPreviousValuesAndClearOk)
{
    // Previous state: the int 9, then a text record whose length claims more than is there.
    std::vector<uint8_t> previous(4);
    const int32_t nine = 9;
    std::memcpy(previous.data(), &nine, 4);
    const int32_t claimed = 100;
    previous.resize(8);
    std::memcpy(previous.data() + 4, &claimed, 4);

    BitStream empty;
    std::vector<uint8_t> next;
    NetworkStatePacker packer(empty, &next, previous.data(), static_cast<int32_t>(previous.size()), true);
    int32_t value = 0;
    packer.Serialize(value);
    // The empty stream has not even the "changed" bit, so the value comes from the previous state.
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(packer.IsOk());
    std::string text = "x";
    packer.Serialize(text);
    // The claimed 100 bytes reach past the end of the record, so the text becomes empty and
    // nothing beyond the record is used.
    EXPECT_EQ(text, "");
    float beyond = 5.0f;
    packer.Serialize(beyond, 0.0f);
    // Now the record has nothing left either, and the value becomes 0 instead of keeping its 5.
    EXPECT_EQ(beyond, 0.0f);

    BitStream shortStream;
    shortStream.Write(static_cast<uint16_t>(1));
    NetworkStatePacker plain(shortStream, true);
    uint8_t bytes[4] = {};
    // Two bytes were written and four are asked for.
    plain.Serialize(bytes, sizeof bytes);
    EXPECT_FALSE(plain.IsOk());
}
