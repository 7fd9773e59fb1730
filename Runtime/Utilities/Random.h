#pragma once

#include <cstdint>

// Marsaglia's xorshift128 generator. Not locked: the global instance belongs to
// the main thread.
class XorshiftRandom
{
public:
    XorshiftRandom() { Seed(0); }
    explicit XorshiftRandom(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    uint32_t NextUInt();
    // [0, 1] with both ends reachable: 23 random bits scaled by the float nearest 1 / 8,388,607.
    float NextFloat01();

    uint32_t x, y, z, w;
};

// The process-wide generator, seeded from the calendar time when the program loads.
XorshiftRandom& GetGlobalRandom();

// The ranges of the managed random API. A float range returns f × min + (1 − f) × max;
// an integer range returns a value from min (inclusive) towards max (exclusive), in
// either order, and min itself when both are equal (without drawing).
float RandomRange(XorshiftRandom& random, float min, float max);
int32_t RandomRangeInt(XorshiftRandom& random, int32_t min, int32_t max);
