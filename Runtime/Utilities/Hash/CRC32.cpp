#include "Runtime/Utilities/Hash/CRC32.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "the sliced CRC loads little-endian words");

namespace
{
constexpr uint32_t kPolynomial = 0xEDB88320u;
constexpr int kSlices = 16;

// Table k maps a byte to the CRC of that byte followed by k zero bytes, so that
// sixteen bytes are folded with sixteen independent lookups instead of a chain of
// sixteen dependent ones. Table 0 is the classic byte-at-a-time table.
using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr CrcTables MakeTables()
{
    CrcTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte)
    {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ kPolynomial : crc >> 1;
        tables[0][byte] = crc;
    }
    for (int slice = 1; slice < kSlices; ++slice)
    {
        for (uint32_t byte = 0; byte < 256; ++byte)
        {
            uint32_t previous = tables[slice - 1][byte];
            tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr CrcTables kTables = MakeTables();

inline uint32_t Lookup(int slice, uint64_t word, int byteIndex)
{
    return kTables[slice][(word >> (8 * byteIndex)) & 0xFF];
}

uint32_t TableFeed(uint32_t crc, const uint8_t* bytes, size_t length)
{
    while (length >= kSlices)
    {
        uint64_t low;
        uint64_t high;
        std::memcpy(&low, bytes, 8);
        std::memcpy(&high, bytes + 8, 8);
        low ^= crc;
        crc = Lookup(15, low, 0) ^ Lookup(14, low, 1) ^ Lookup(13, low, 2) ^ Lookup(12, low, 3) ^ Lookup(11, low, 4) ^
              Lookup(10, low, 5) ^ Lookup(9, low, 6) ^ Lookup(8, low, 7) ^ Lookup(7, high, 0) ^ Lookup(6, high, 1) ^
              Lookup(5, high, 2) ^ Lookup(4, high, 3) ^ Lookup(3, high, 4) ^ Lookup(2, high, 5) ^ Lookup(1, high, 6) ^
              Lookup(0, high, 7);
        bytes += kSlices;
        length -= kSlices;
    }
    for (; length != 0; --length, ++bytes)
        crc = kTables[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__)
// Long buffers are folded with carry-less multiplication where the processor has
// it: the same standard CRC, several times faster than any table.
//
// In this reflected CRC the first bit of the message is the highest power of x,
// so a 16-byte block loaded little-endian is the polynomial whose coefficient of
// x^(127-k) is bit k; its low 64-bit lane is the upper half (times x^64). A block
// followed by n more bits of message weighs block·x^n, and since only the
// remainder modulo P matters, block·x^n can be replaced by
//   lo·(x^(n+64) mod P) + hi·(x^n mod P),
// two carry-less products of degree below 96 that fit in the next block's 128
// bits. Folding block after block leaves one 16-byte value congruent to the
// whole prefix; the table finishes it and the tail.
constexpr uint64_t kPolynomialNormal = 0x104C11DB7ull; // x^32 + ... + 1

// x^d mod P as a multiplier for a reflected 64-bit lane: the product of a lane
// (bit i = x^(63-i)) with this value (bit j = x^(64-j)) lands with bit k = x^(127-k),
// the block's own layout. x^(d-1) mod P is stored times x to keep degree 0 inside.
constexpr uint64_t FoldConstant(int d)
{
    uint64_t remainder = 1;
    for (int i = 0; i < d - 1; ++i)
    {
        remainder <<= 1;
        if (remainder & (uint64_t(1) << 32))
            remainder ^= kPolynomialNormal;
    }
    uint32_t reversed = 0;
    for (int bit = 0; bit < 32; ++bit)
    {
        if (remainder & (uint64_t(1) << bit))
            reversed |= uint32_t(1) << (31 - bit);
    }
    return uint64_t(reversed) << 32;
}

constexpr uint64_t kFold128Low = FoldConstant(128 + 64);
constexpr uint64_t kFold128High = FoldConstant(128);
constexpr uint64_t kFold512Low = FoldConstant(512 + 64);
constexpr uint64_t kFold512High = FoldConstant(512);
constexpr size_t kFoldMinimumLength = 256;

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i block, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

__attribute__((target("pclmul,sse2"))) uint32_t FoldFeed(uint32_t crc, const uint8_t* bytes, size_t length)
{
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i x0 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(int(crc)));
    __m128i x1 = load(bytes + 16);
    __m128i x2 = load(bytes + 32);
    __m128i x3 = load(bytes + 48);
    bytes += 64;
    length -= 64;

    const __m128i by512 = _mm_set_epi64x(int64_t(kFold512High), int64_t(kFold512Low));
    for (; length >= 64; bytes += 64, length -= 64)
    {
        x0 = _mm_xor_si128(Fold(x0, by512), load(bytes));
        x1 = _mm_xor_si128(Fold(x1, by512), load(bytes + 16));
        x2 = _mm_xor_si128(Fold(x2, by512), load(bytes + 32));
        x3 = _mm_xor_si128(Fold(x3, by512), load(bytes + 48));
    }

    const __m128i by128 = _mm_set_epi64x(int64_t(kFold128High), int64_t(kFold128Low));
    x1 = _mm_xor_si128(Fold(x0, by128), x1);
    x2 = _mm_xor_si128(Fold(x1, by128), x2);
    x3 = _mm_xor_si128(Fold(x2, by128), x3);
    for (; length >= 16; bytes += 16, length -= 16)
        x3 = _mm_xor_si128(Fold(x3, by128), load(bytes));

    alignas(16) uint8_t folded[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), x3);
    return TableFeed(TableFeed(0, folded, 16), bytes, length);
}

const bool kHasCarrylessMultiply = __builtin_cpu_supports("pclmul");
#endif
} // namespace

uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

uint32_t CRCFeed(uint32_t crc, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
#if defined(__x86_64__)
    if (length >= kFoldMinimumLength && kHasCarrylessMultiply)
        return FoldFeed(crc, bytes, length);
#endif
    return TableFeed(crc, bytes, length);
}

uint32_t CRCDone(uint32_t crc)
{
    return ~crc;
}
