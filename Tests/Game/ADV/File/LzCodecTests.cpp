// The LZ codec: exact token streams, the window's edge, round trips, and
// damaged streams that must fail instead of decoding garbage.

#include "Game/ADV/File/LzCodec.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <random>

using namespace Zurad;
using namespace AdvTests;

namespace
{
// The helpers turn vectors into managed byte arrays and back, so the tests can compare streams
// with plain vectors.
class LzCodecTest : public AdvTest
{
protected:
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) { return ToVector(LzCodec::Compress(Bytes(data))); }
    static std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& data)
    {
        return ToVector(LzCodec::Decompress(LzCodec::Compress(Bytes(data))));
    }
};

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(LzCodecTest, KnownInputsGiveExactStreams)
{
    // A stream starts with the decoded length in four little-endian bytes. A control byte below
    // 0x80 announces that many literals plus one. Otherwise its low four bits plus 3 are a copy
    // length, and the next byte holds the distance minus one. In the first case 0x02 brings abc,
    // then 0x86 0x02 copies 9 bytes from 3 back: 3 + 9 = 12.
    const std::pair<std::vector<uint8_t>, std::vector<uint8_t>> cases[] = {
        {Text("abcabcabcabc"), {0x0C, 0, 0, 0, 0x02, 0x61, 0x62, 0x63, 0x86, 0x02}},
        {std::vector<uint8_t>(20, 0x61), {0x14, 0, 0, 0, 0x00, 0x61, 0x8F, 0x00, 0x00, 0x61}},
        {{}, {0, 0, 0, 0}},
        {{0x42}, {1, 0, 0, 0, 0x00, 0x42}},
        // 1 + 18 * 2 equal bytes: one literal and two references of 18 at distance 1.
        {std::vector<uint8_t>(37, 7), {37, 0, 0, 0, 0x00, 7, 0x8F, 0x00, 0x8F, 0x00}},
    };
    for (const auto& [input, expected] : cases)
    {
        EXPECT_EQ(Compress(input), expected);
        EXPECT_EQ(RoundTrip(input), input);
    }
}

TEST_F(LzCodecTest, LiteralRunsHoldAtMost128Bytes)
{
    // All 129 values differ, so nothing can be copied and the stream is literals only.
    std::vector<uint8_t> distinct(129);
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = uint8_t(i);
    std::vector<uint8_t> compressed = Compress(distinct);
    // The length header, a control byte with 128 literals, then a second control byte with the one
    // left over.
    ASSERT_EQ(compressed.size(), 4u + 1 + 128 + 1 + 1);
    EXPECT_EQ(compressed[4], 127);
    EXPECT_EQ(compressed[4 + 1 + 128], 0);
    EXPECT_EQ(compressed.back(), 128);
    // With 128 bytes the run is exactly full and no second control byte follows.
    distinct.pop_back();
    EXPECT_EQ(Compress(distinct)[4], 127);
    EXPECT_EQ(Compress(distinct).size(), 4u + 1 + 128);
}

TEST_F(LzCodecTest, RepeatsAreFoundUpTo2048BytesBack)
{
    // A block of bytes that repeat nowhere else, then the same three bytes again
    // `distance` bytes after their first appearance.
    for (int distance : {2048, 2049})
    {
        SCOPED_TRACE(distance);
        std::vector<uint8_t> data;
        std::mt19937 random(distance);
        const std::vector<uint8_t> marker{0xF1, 0xF2, 0xF3};
        data.insert(data.end(), marker.begin(), marker.end());
        // Filler stays below 0xF0 and stops at `distance` bytes, so the second marker starts
        // exactly that far after the first and matches nothing nearer.
        while (data.size() < size_t(distance))
            data.push_back(uint8_t(random() % 0xF0)); // never a marker byte
        data.insert(data.end(), marker.begin(), marker.end());
        std::vector<uint8_t> compressed = Compress(data);
        // The final marker is the stream's last token: a reference, or literals.
        bool endsWithReference = compressed.size() >= 2 && (compressed[compressed.size() - 2] & 0x80) != 0 &&
                                 (compressed[compressed.size() - 2] & 0x0F) == 0;
        // At 2049 the stream ends in the literals F1 F2 F3. The last byte but one is then F2,
        // whose low bits are 2, so it cannot pass for a reference of length 3.
        EXPECT_EQ(endsWithReference, distance == 2048);
        EXPECT_EQ(RoundTrip(data), data);
    }
}

TEST_F(LzCodecTest, RandomInputsRoundTrip)
{
    // The fixed seed gives the same data on each run. Small alphabets are rich in repeats, 256
    // values have few, and the two longest inputs outgrow the 2048-byte window.
    std::mt19937 random(1234);
    for (size_t length : {1u, 2u, 3u, 17u, 300u, 4096u, 70000u})
    {
        for (int alphabet : {2, 16, 256})
        {
            std::vector<uint8_t> data(length);
            for (uint8_t& b : data)
                b = uint8_t(random() % unsigned(alphabet));
            ASSERT_EQ(RoundTrip(data), data) << length << " bytes of " << alphabet << " values";
        }
    }
}

struct DamagedCase
{
    const char* name;
    std::vector<uint8_t> stream;
};

TEST_F(LzCodecTest, DamagedStreamsFail)
{
    // The first four bytes state the length. In the fifth case 0x05 promises six literals and one
    // follows; in the sixth the distance is 6 with one byte written; in the last, 1 + 3 bytes
    // exceed the stated 2.
    const DamagedCase cases[] = {
        {"shorter than the header", {1, 0}},
        {"huge stated length", {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x61}},
        {"negative stated length", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x61}},
        {"decodes short", {3, 0, 0, 0, 0x00, 0x61}},
        {"literal run past the end", {2, 0, 0, 0, 0x05, 0x61}},
        {"reference before the start", {4, 0, 0, 0, 0x00, 0x61, 0x80, 0x05}},
        {"reference without its second byte", {4, 0, 0, 0, 0x00, 0x61, 0x80}},
        {"writes past the stated length", {2, 0, 0, 0, 0x00, 0x61, 0x80, 0x00}},
    };
    for (const DamagedCase& c : cases)
        EXPECT_THROW(LzCodec::Decompress(Bytes(c.stream)), ri2var::Ri2VarExceptionWrapper) << c.name;
}
} // namespace
