#include "Runtime/Utilities/Random.h"

#include <bit>
#include <ctime>

void XorshiftRandom::Seed(uint32_t seed)
{
    x = seed;
    y = x * 1812433253u + 1;
    z = y * 1812433253u + 1;
    w = z * 1812433253u + 1;
}

uint32_t XorshiftRandom::NextUInt()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

float XorshiftRandom::NextFloat01()
{
    constexpr float kScale = std::bit_cast<float>(0x34000001u);
    return float(NextUInt() & 0x7FFFFF) * kScale;
}

XorshiftRandom& GetGlobalRandom()
{
    static XorshiftRandom random(uint32_t(std::time(nullptr)));
    return random;
}

namespace
{
// Seeds the global generator while the program loads rather than on first use.
[[maybe_unused]] XorshiftRandom& gSeededAtLoad = GetGlobalRandom();
} // namespace

float RandomRange(XorshiftRandom& random, float min, float max)
{
    const float f = random.NextFloat01();
    return f * min + (1.0f - f) * max;
}

int32_t RandomRangeInt(XorshiftRandom& random, int32_t min, int32_t max)
{
    if (min == max)
        return min;
    // Unsigned arithmetic: the span of the widest range does not fit an int32.
    const uint32_t r = random.NextUInt();
    if (min < max)
        return int32_t(uint32_t(min) + r % (uint32_t(max) - uint32_t(min)));
    return int32_t(uint32_t(min) - r % (uint32_t(min) - uint32_t(max)));
}
