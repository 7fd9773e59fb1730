#include "Runtime/Utilities/Hash/CRC32.h"
#include "Runtime/Utilities/Hash/GUID.h"
#include "Runtime/Utilities/Hash/Hash128.h"
#include "Runtime/Utilities/Hash/MurmurHash.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"
#include "Runtime/Utilities/Hash/StringHash.h"
#include "Tests/Support/ReferenceCrc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

// Expected values come from the published algorithm definitions, computed by the
// separately written implementations in Tools/HashReference/hash_reference.py.

namespace
{
// The test message: byte i is (i + 128) mod 256.
std::vector<uint8_t> Pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i + 128);
    return bytes;
}

uint32_t Crc(const void* data, size_t length)
{
    return CRCDone(CRCFeed(CRCBegin(), data, length));
}
} // namespace

TEST(CRC32Test, CheckValueOfTheNineDigits)
{
    EXPECT_EQ(0xCBF43926u, Crc("123456789", 9));
    EXPECT_EQ(0x00000000u, Crc("", 0));
}

// Short buffers go through 16-byte table slices, long ones are folded 64 bytes at
// a time: every length and every split of a buffer into two feeds must agree with
// the bit-by-bit definition.
TEST(CRC32Test, AnyLengthAndAnySplitMatchTheBitwiseDefinition)
{
    const std::vector<uint8_t> data = Pattern(1100);
    for (size_t length = 0; length <= data.size(); ++length)
        ASSERT_EQ(ReferenceCrc32(data.data(), length), Crc(data.data(), length)) << length;

    const uint32_t whole = Crc(data.data(), data.size());
    for (size_t split : {1u, 7u, 15u, 16u, 17u, 33u, 150u, 255u, 256u, 700u, 1099u})
    {
        uint32_t crc = CRCBegin();
        crc = CRCFeed(crc, data.data(), split);
        crc = CRCFeed(crc, data.data() + split, data.size() - split);
        EXPECT_EQ(whole, CRCDone(crc)) << split;
    }
    // An unaligned start reads the same bytes.
    EXPECT_EQ(ReferenceCrc32(data.data() + 3, 1000), Crc(data.data() + 3, 1000));
}

TEST(MurmurHash2ATest, ReferenceVectors)
{
    struct Case
    {
        size_t length;
        uint32_t seed;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, 0x00000000u},                              // empty buffer, seed 0
        {1, 0, 0x9c3f87f9u},                              // tail only
        {3, kMurmurSeedShaderProperties, 0x8c0063ddu},    // three tail bytes
        {5, 0, 0x1b564c6fu},                              // one word and a 1-byte tail
        {5, kMurmurSeedScriptingNames, 0x814df833u},      //
        {16, kMurmurSeedScriptingCacheKeys, 0xe2641b8au}, // words only
        {31, kMurmurSeedShaderProperties, 0xa3ca1102u},   // words and a 3-byte tail
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> data = Pattern(c.length);
        EXPECT_EQ(c.expected, MurmurHash2A(data.data(), int32_t(c.length), c.seed)) << c.length;
    }
}

// The published verification: keys {}, {0}, {0,1} ... {0..254} hashed with seeds
// 256 down to 1, their hashes concatenated and hashed with seed 0.
TEST(MurmurHash2ATest, PublishedVerificationValue)
{
    std::vector<uint8_t> key(256);
    for (int i = 0; i < 256; ++i)
        key[size_t(i)] = uint8_t(i);
    std::vector<uint32_t> hashes(256);
    for (int i = 0; i < 256; ++i)
        hashes[size_t(i)] = MurmurHash2A(key.data(), i, uint32_t(256 - i));
    EXPECT_EQ(0x7FBD4396u, MurmurHash2A(hashes.data(), int32_t(hashes.size() * 4), 0));
}

TEST(SpookyHashTest, PublishedShortMessageResults)
{
    // Low 32 bits of the first word for pattern messages of 0 to 16 and 32 bytes, seeds 0.
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                 0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9, 0xf274736c};
    for (size_t length = 0; length < std::size(expected); ++length)
    {
        const std::vector<uint8_t> data = Pattern(length);
        uint64_t hash1 = 0, hash2 = 0;
        SpookyHash128(data.data(), length, &hash1, &hash2);
        EXPECT_EQ(expected[length], uint32_t(hash1)) << length;
    }
}

TEST(SpookyHashTest, ReferenceVectorsAcrossBothPaths)
{
    struct Case
    {
        size_t length;
        uint64_t seed1, seed2;
        uint64_t hash1, hash2;
    };
    const Case cases[] = {
        {0, 0, 0, 0x232706fc6bf50919ull, 0x8b72ee65b4e851c7ull},
        {15, 0, 0, 0x68e09c3383ec01f9ull, 0x03fc84b7e6beb112ull},
        {16, 0, 0, 0x8d4789b8f274736cull, 0x571fc8b06e34f05dull},
        {31, 1, 2, 0xa37f0f431aa80b93ull, 0xbac0f1fb3f9d2068ull},
        {32, 0, 0, 0x8382f14fe5cfc8b6ull, 0x97bee62a5b8d415eull},
        {100, 0xdeadbeef, 0x12345678, 0x742f58b5966dd671ull, 0x1c7446985cbba045ull},
        {191, 0, 0, 0x57067b56e13d9e19ull, 0x2f4af0dc8be304d6ull}, // last short-path length
        {192, 0, 0, 0x246ed6ee77e012bdull, 0xd3aeed226839e477ull}, // first long-path length
        {191, 7, 9, 0xb7dc10d67f0cdb80ull, 0x7aea6e66a658b00bull},
        {192, 7, 9, 0x39f4fef1f2d51c8cull, 0x9d3414d16dc7d7b7ull},
        {287, 0, 0, 0xae8b1714c22c642dull, 0x40c6aadcaa589c12ull}, // 95-byte final block
        {288, 0, 0, 0x4371099947880140ull, 0x34556b92bc6745a9ull}, // empty final block
        {1000, 3, 5, 0xfb1ef7a3a34f7855ull, 0xb4d69576724bf3feull},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> data = Pattern(c.length);
        uint64_t hash1 = c.seed1, hash2 = c.seed2;
        SpookyHash128(data.data(), c.length, &hash1, &hash2);
        EXPECT_EQ(c.hash1, hash1) << c.length;
        EXPECT_EQ(c.hash2, hash2) << c.length;
    }
}

TEST(HashStringFNVTest, FNV1aWithAvalancheOverSignedBytes)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {
        {"", 0x5902879eu}, // the avalanche of the offset basis
        {"a", 0xd94aa0cfu},          {"foobar", 0x950a6281u},
        {"Horizontal", 0xf9ffccc3u}, {"\xe3\x81\x82", 0x732f5008u}, // bytes from 0x80 are sign-extended
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, HashStringFNV(c.text)) << c.text;
}

TEST(Hash128Test, TextFormsRoundTrip)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(i * 17);
    const std::string text = Hash128ToString(hash);
    EXPECT_EQ("00112233445566778899aabbccddeeff", text);
    EXPECT_EQ(hash, StringToHash128(text));
    EXPECT_EQ(hash, StringToHash128("00112233445566778899AABBCCDDEEFF")); // either case

    EXPECT_EQ("78563412000000000100000000000080", Hash128FromWordsToString(0x12345678, 0, 1, int32_t(0x80000000u)));
}

TEST(Hash128Test, StringToHash128EdgeCases)
{
    // Longer than 32 characters: only the first 32 are read.
    EXPECT_EQ(StringToHash128("00112233445566778899aabbccddeeff"),
              StringToHash128("00112233445566778899aabbccddeeff01234567"));
    // Shorter than two characters: all zeros.
    EXPECT_FALSE(StringToHash128("f").IsValid());
    // Odd lengths drop the last digit, missing bytes stay 0, non-digits count as 0.
    Hash128 partial = StringToHash128("abc");
    EXPECT_EQ(0xab, partial.bytes[0]);
    EXPECT_EQ(0, partial.bytes[1]);
    EXPECT_EQ(0x0f, StringToHash128("zf").bytes[0]);
}

TEST(GUIDTest, TextAndGeneration)
{
    GUID guid;
    EXPECT_FALSE(guid.IsValid());
    guid.data[0] = 0x12345678;
    guid.data[3] = 0xABCDEF01;
    EXPECT_EQ("123456780000000000000000abcdef01", GUIDToString(guid));
    guid.Clear();
    EXPECT_FALSE(guid.IsValid());

    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        GUID fresh = GenerateGUID();
        EXPECT_TRUE(fresh.IsValid());
        EXPECT_TRUE(seen.insert(GUIDToString(fresh)).second);
    }
}
