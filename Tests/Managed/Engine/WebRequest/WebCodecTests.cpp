/*
 * Checks the byte escaper and unescaper first against fixed tables, then against each other over
 * all 256 byte values. Both functions serve two styles, chosen by their arguments: URL writes "%",
 * "+" for a blank and lowercase hex, while Q writes "=", "_" and uppercase hex. Unescaping must
 * get the same escape and space bytes as the escaping did, or the bytes do not come back.
 */
#include "Managed/Engine/WebRequest/WebCodecBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace RovedEngine::WebCodecBytes;

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(WebCodec, EscapesBlanksControlsHighAndReservedBytes)
{
    struct EscapeCase
    {
        std::vector<uint8_t> input;
        std::string url;
        std::string q;
    };
    // 126 passes and 127 is escaped, which marks the upper end of the plain range.
    const EscapeCase cases[] = {
        {{32, 10, 200}, "+%0a%c8", "_=0A=C8"},
        {{127, 126}, "%7f~", "=7F~"},
        {Bytes("a%b+c=d?"), "a%25b%2bc%3dd%3f", "a%b+c=3Dd=3F"},
        {Bytes("under_score"), "under_score", "under=5Fscore"},
        {{}, "", ""},
    };
    for (const EscapeCase& c : cases)
    {
        EXPECT_EQ(Text(EscapeBytes(c.input.data(), c.input.size(), kUrlEscapeByte, kUrlSpaceByte, kUrlReserved, false)),
                  c.url);
        // Q has to escape a literal underscore as "=5F", because a bare "_" reads back as a blank.
        EXPECT_EQ(Text(EscapeBytes(c.input.data(), c.input.size(), kQEscapeByte, kQSpaceByte, kQReserved, true)), c.q);
    }
}

TEST(WebCodec, UnescapesPairsAndLeavesShortTailsAlone)
{
    // An escape takes the next two bytes whatever they are: in "%%41" it consumes "%4", which is
    // no hex pair and gives "?", and the "1" is left over.
    const std::pair<std::string, std::string> cases[] = {
        {"%41", "A"}, {"%G1", "?"}, {"a+b", "a b"}, {"%4", "%4"}, {"x%", "x%"}, {"%%41", "?1"}, {"%c8", "\xc8"},
    };
    for (const auto& [input, expected] : cases)
    {
        const std::vector<uint8_t> bytes = Bytes(input);
        EXPECT_EQ(Text(UnescapeBytes(bytes.data(), bytes.size(), kUrlEscapeByte, kUrlSpaceByte)), expected) << input;
    }
    // Digit values rather than ASCII characters: 1 * 16 + 15 = 31.
    const uint8_t lowDigits[] = {1, 15};
    EXPECT_EQ(HexPairToByte(lowDigits), 31);
}

TEST(WebCodec, EscapingThenUnescapingRestoresEveryByte)
{
    std::vector<uint8_t> all;
    for (int b = 0; b < 256; ++b)
        all.push_back(uint8_t(b));
    const std::vector<uint8_t> url = EscapeBytes(all.data(), all.size(), kUrlEscapeByte, kUrlSpaceByte, kUrlReserved, false);
    EXPECT_TRUE(IsPrintableAscii(url.data(), url.size()));
    EXPECT_EQ(UnescapeBytes(url.data(), url.size(), kUrlEscapeByte, kUrlSpaceByte), all);
    const std::vector<uint8_t> q = EscapeBytes(all.data(), all.size(), kQEscapeByte, kQSpaceByte, kQReserved, true);
    EXPECT_EQ(UnescapeBytes(q.data(), q.size(), kQEscapeByte, kQSpaceByte), all);
}
} // namespace
