#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A 128-bit hash value. As a SpookyHash128 result, bytes 0-7 hold the first
// 64-bit word and bytes 8-15 the second, both little-endian (u64[0], u64[1]).
struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint32_t u32[4];
        uint64_t u64[2];
    };

    Hash128() : u64{0, 0} {}
    Hash128(uint64_t first, uint64_t second) : u64{first, second} {}

    bool IsValid() const { return u64[0] != 0 || u64[1] != 0; }
    bool operator==(const Hash128& other) const { return std::memcmp(bytes, other.bytes, 16) == 0; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
    bool operator<(const Hash128& other) const { return std::memcmp(bytes, other.bytes, 16) < 0; }
};

// 32 lowercase hexadecimal characters, the bytes in order.
std::string Hash128ToString(const Hash128& hash);
// The four words stored little-endian as the 16 bytes, then Hash128ToString.
std::string Hash128FromWordsToString(int32_t word0, int32_t word1, int32_t word2, int32_t word3);
// Hexadecimal pairs to bytes. Shorter than 2 characters gives the zero hash; at
// most the first 32 characters are read; a character that is not a hexadecimal
// digit counts as 0.
Hash128 StringToHash128(const std::string& text);
