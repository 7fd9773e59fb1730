/*
 * Hashes a buffer to 32 bits: each four-byte word goes through MurmurMix, then the tail and the
 * length do, and a last shift-and-multiply step spreads the result.
 */
#include "Runtime/Utilities/Hash/MurmurHash.h"

#include <cstring>

namespace
{
constexpr uint32_t kMultiplier = 0x5BD1E995u;
constexpr int kShift = 24;

inline void MurmurMix(uint32_t& h, uint32_t k)
{
    // The shift folds the high bits of k back down, since multiplication carries bits only
    // upwards.
    k *= kMultiplier;
    k ^= k >> kShift;
    k *= kMultiplier;
    h *= kMultiplier;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2A(const void* data, int32_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A negative length would read far past the buffer; it hashes as empty.
    const uint32_t totalLength = length > 0 ? uint32_t(length) : 0;
    uint32_t remaining = totalLength;
    uint32_t h = seed;

    for (; remaining >= 4; remaining -= 4, bytes += 4)
    {
        uint32_t k;
        std::memcpy(&k, bytes, 4); // little-endian word
        MurmurMix(h, k);
    }

    // A tail of "abc" gives 0x636261. With no bytes left, a zero tail is still mixed in, which
    // multiplies h.
    uint32_t tail = 0;
    switch (remaining)
    {
    case 3:
        tail ^= uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= uint32_t(bytes[0]);
        break;
    default:
        break;
    }
    MurmurMix(h, tail);
    MurmurMix(h, totalLength);

    h ^= h >> 13;
    h *= kMultiplier;
    h ^= h >> 15;
    return h;
}
