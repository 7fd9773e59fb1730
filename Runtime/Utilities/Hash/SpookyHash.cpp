/*
 * Hashes a buffer into two 64-bit words that also bring the seed in. SpookyHash128 picks a path by
 * length: under 192 bytes ShortHash keeps four words of state, otherwise LongHash keeps twelve.
 * Both start from the caller's two words and kConstant, stir in whole blocks, fold in the leftover
 * bytes with a length, and write the first two state words back. Rotation counts and statement
 * order decide the result, so changing either alters the hashes.
 */
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <bit>
#include <cstring>

// Load64, Load32 and the block copy in LongHash take bytes in host order, so a big-endian host
// would get different hashes for the same data.
static_assert(std::endian::native == std::endian::little, "SpookyHash reads little-endian words");

namespace
{
constexpr uint64_t kConstant = 0xDEADBEEFDEADBEEFull;
constexpr size_t kStateWords = 12;
constexpr size_t kBlockSize = kStateWords * 8; // 96 bytes per long-path block
constexpr size_t kShortLimit = 2 * kBlockSize; // below 192 bytes the short path runs

inline uint64_t Rotate(uint64_t x, int k)
{
    return std::rotl(x, k);
}

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// ---- short path: four words of state, 32-byte blocks ----

// clang-format off
inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // Each statement uses what an earlier one wrote, so the lines form a chain and cannot be
    // reordered. Rotations, additions and xors can all be undone, so a round loses no state.
    h2 = Rotate(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rotate(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rotate(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rotate(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rotate(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rotate(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rotate(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rotate(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rotate(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rotate(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rotate(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rotate(h1, 36); h1 += h2; h3 ^= h1;
}
// clang-format on

// clang-format off
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // The closing chain ends on h1 because ShortHash returns only h0 and h1; h2 and h3 are
    // discarded.
    h3 ^= h2; h2 = Rotate(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rotate(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rotate(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rotate(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rotate(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rotate(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rotate(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rotate(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rotate(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rotate(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rotate(h0, 63); h1 += h0;
}
// clang-format on

void ShortHash(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    // A length of 50 takes one 32-byte block, then the 16-byte half block, and leaves 2 bytes for
    // the switch. Below 16 the remainder is the length itself and no block is mixed.
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConstant;
    uint64_t d = kConstant;

    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            // The first half of the block enters c and d before the mix; the second half enters a
            // and b after it and is stirred by the next mix or by ShortEnd.
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The length goes into the top byte of d, the last 0-15 bytes into c and d.
    d += uint64_t(length) << 56;
    // c takes bytes 0-7 and d takes bytes 8-14. Byte 14 is shifted to bits 48-55, just below the
    // length in bits 56-63, and a length under 192 fits those eight bits.
    switch (remainder)
    {
    case 15:
        d += uint64_t(p[14]) << 48;
        [[fallthrough]];
    case 14:
        d += uint64_t(p[13]) << 40;
        [[fallthrough]];
    case 13:
        d += uint64_t(p[12]) << 32;
        [[fallthrough]];
    case 12:
        // Four bytes load at once, so cases 13 to 15 add just their upper bytes and end here: 13
        // leftover bytes add p[12], then p[8] to p[11], then p[0] to p[7].
        d += Load32(p + 8);
        c += Load64(p);
        break;
    case 11:
        d += uint64_t(p[10]) << 16;
        [[fallthrough]];
    case 10:
        d += uint64_t(p[9]) << 8;
        [[fallthrough]];
    case 9:
        d += uint64_t(p[8]);
        [[fallthrough]];
    case 8:
        c += Load64(p);
        break;
    case 7:
        c += uint64_t(p[6]) << 48;
        [[fallthrough]];
    case 6:
        c += uint64_t(p[5]) << 40;
        [[fallthrough]];
    case 5:
        c += uint64_t(p[4]) << 32;
        [[fallthrough]];
    case 4:
        c += Load32(p);
        break;
    case 3:
        c += uint64_t(p[2]) << 16;
        [[fallthrough]];
    case 2:
        c += uint64_t(p[1]) << 8;
        [[fallthrough]];
    case 1:
        c += uint64_t(p[0]);
        break;
    case 0:
        // Reached for empty input and for lengths that are multiples of 16, such as 32 or 48; no
        // byte is read here.
        c += kConstant;
        d += kConstant;
        break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

// ---- long path: twelve words of state, 96-byte blocks ----

// clang-format off
inline void Mix(const uint64_t* data, uint64_t* s)
{
    // Row i adds data word i and passes it on to other words, with indices wrapping at 12, so
    // later rows work on the results of earlier ones.
    s[0] += data[0];   s[2] ^= s[10];  s[11] ^= s[0];  s[0] = Rotate(s[0], 11);   s[11] += s[1];
    s[1] += data[1];   s[3] ^= s[11];  s[0] ^= s[1];   s[1] = Rotate(s[1], 32);   s[0] += s[2];
    s[2] += data[2];   s[4] ^= s[0];   s[1] ^= s[2];   s[2] = Rotate(s[2], 43);   s[1] += s[3];
    s[3] += data[3];   s[5] ^= s[1];   s[2] ^= s[3];   s[3] = Rotate(s[3], 31);   s[2] += s[4];
    s[4] += data[4];   s[6] ^= s[2];   s[3] ^= s[4];   s[4] = Rotate(s[4], 17);   s[3] += s[5];
    s[5] += data[5];   s[7] ^= s[3];   s[4] ^= s[5];   s[5] = Rotate(s[5], 28);   s[4] += s[6];
    s[6] += data[6];   s[8] ^= s[4];   s[5] ^= s[6];   s[6] = Rotate(s[6], 39);   s[5] += s[7];
    s[7] += data[7];   s[9] ^= s[5];   s[6] ^= s[7];   s[7] = Rotate(s[7], 57);   s[6] += s[8];
    s[8] += data[8];   s[10] ^= s[6];  s[7] ^= s[8];   s[8] = Rotate(s[8], 55);   s[7] += s[9];
    s[9] += data[9];   s[11] ^= s[7];  s[8] ^= s[9];   s[9] = Rotate(s[9], 54);   s[8] += s[10];
    s[10] += data[10]; s[0] ^= s[8];   s[9] ^= s[10];  s[10] = Rotate(s[10], 22); s[9] += s[11];
    s[11] += data[11]; s[1] ^= s[9];   s[10] ^= s[11]; s[11] = Rotate(s[11], 46); s[10] += s[0];
}
// clang-format on

// clang-format off
inline void EndPartial(uint64_t* h)
{
    h[11] += h[1];  h[2] ^= h[11];  h[1] = Rotate(h[1], 44);
    h[0] += h[2];   h[3] ^= h[0];   h[2] = Rotate(h[2], 15);
    h[1] += h[3];   h[4] ^= h[1];   h[3] = Rotate(h[3], 34);
    h[2] += h[4];   h[5] ^= h[2];   h[4] = Rotate(h[4], 21);
    h[3] += h[5];   h[6] ^= h[3];   h[5] = Rotate(h[5], 38);
    h[4] += h[6];   h[7] ^= h[4];   h[6] = Rotate(h[6], 33);
    h[5] += h[7];   h[8] ^= h[5];   h[7] = Rotate(h[7], 10);
    h[6] += h[8];   h[9] ^= h[6];   h[8] = Rotate(h[8], 13);
    h[7] += h[9];   h[10] ^= h[7];  h[9] = Rotate(h[9], 38);
    h[8] += h[10];  h[11] ^= h[8];  h[10] = Rotate(h[10], 53);
    h[9] += h[11];  h[0] ^= h[9];   h[11] = Rotate(h[11], 42);
    h[10] += h[0];  h[1] ^= h[10];  h[0] = Rotate(h[0], 54);
}
// clang-format on

inline void End(const uint64_t* data, uint64_t* h)
{
    // The last block is added without a Mix; the three EndPartial passes alone spread it over h[0]
    // and h[1].
    for (size_t i = 0; i < kStateWords; ++i)
        h[i] += data[i];
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

void LongHash(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    uint64_t h[kStateWords];
    for (size_t i = 0; i < kStateWords; i += 3)
    {
        h[i] = *hash1;
        h[i + 1] = *hash2;
        h[i + 2] = kConstant;
    }

    uint64_t block[kStateWords];
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
    {
        std::memcpy(block, p, kBlockSize);
        Mix(block, h);
    }

    // The last partial block is zero-padded and carries its length in its final byte.
    const size_t remainder = length % kBlockSize;
    // This runs even when no bytes remain: 192 bytes mix two blocks and then finish on an all-zero
    // one. The remainder is at most 95, so the byte at index 95 is free to hold it; 200 bytes
    // store 8 there.
    std::memset(block, 0, kBlockSize);
    std::memcpy(block, end, remainder);
    reinterpret_cast<uint8_t*>(block)[kBlockSize - 1] = uint8_t(remainder);
    End(block, h);

    *hash1 = h[0];
    *hash2 = h[1];
}
} // namespace

void SpookyHash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (length < kShortLimit)
        ShortHash(bytes, length, hash1, hash2);
    else
        LongHash(bytes, length, hash1, hash2);
}
