#include "Runtime/Utilities/Hash/CRC32.h"

#include <array>
#include <bit>
#include <cstring>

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
} // namespace

uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

uint32_t CRCFeed(uint32_t crc, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length >= kSlices)
    {
        uint64_t low;
        uint64_t high;
        std::memcpy(&low, bytes, 8);
        std::memcpy(&high, bytes + 8, 8);
        low ^= crc;
        crc = Lookup(15, low, 0) ^ Lookup(14, low, 1) ^ Lookup(13, low, 2) ^ Lookup(12, low, 3) ^
              Lookup(11, low, 4) ^ Lookup(10, low, 5) ^ Lookup(9, low, 6) ^ Lookup(8, low, 7) ^
              Lookup(7, high, 0) ^ Lookup(6, high, 1) ^ Lookup(5, high, 2) ^ Lookup(4, high, 3) ^
              Lookup(3, high, 4) ^ Lookup(2, high, 5) ^ Lookup(1, high, 6) ^ Lookup(0, high, 7);
        bytes += kSlices;
        length -= kSlices;
    }
    for (; length != 0; --length, ++bytes)
        crc = kTables[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CRCDone(uint32_t crc)
{
    return ~crc;
}
