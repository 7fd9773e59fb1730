/*
 * Pins the generator's exact state and output, then the float and range rules built on it.
 * GeneratorDrawing sets the state words directly, so a test can ask for one chosen draw and check
 * an end value exactly. The range test also checks its bounds over 2000 rounds from a fixed seed,
 * so a failure repeats.
 */
#include "Runtime/Utilities/Random.h"

#include <gtest/gtest.h>

TEST(XorshiftRandomTest, SeedExpansionAndFirstDraws)
{
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32, starting from the
    // seed itself.
    XorshiftRandom random;
    random.Seed(0);
    EXPECT_EQ(0u, random.x);
    EXPECT_EQ(1u, random.y);
    EXPECT_EQ(1812433254u, random.z);
    EXPECT_EQ(1900727103u, random.w);

    // t = 0; w' = w ^ (w >> 19) ^ 0 ^ 0.
    const uint32_t first = random.NextUInt();
    EXPECT_EQ(1900727103u ^ (1900727103u >> 19), first);
    EXPECT_EQ(1u, random.x);
    EXPECT_EQ(first, random.w);
}

namespace
{
// A generator whose next NextUInt returns value: with x = y = z = 0 the draw is
// w ^ (w >> 19), and that map is its own inverse for a shift above 16.
XorshiftRandom GeneratorDrawing(uint32_t value)
{
    XorshiftRandom random;
    random.x = random.y = random.z = 0;
    random.w = value ^ (value >> 19);
    return random;
}
} // namespace

TEST(XorshiftRandomTest, FloatCoversBothEnds)
{
    struct Case
    {
        uint32_t draw;
        float expected;
    };
    // Only the low 23 bits count, divided by 0x7FFFFF: 0xFF800000 has none of them set and gives
    // 0, while 0x400000 gives 4194304 / 8388607, just above one half.
    for (Case c : {Case{0x007FFFFF, 1.0f}, Case{0xFFFFFFFF, 1.0f}, Case{0, 0.0f}, Case{0xFF800000u, 0.0f},
                   Case{0x00400000, 0.50000006f}})
    {
        XorshiftRandom random = GeneratorDrawing(c.draw);
        EXPECT_EQ(c.expected, random.NextFloat01()) << std::hex << c.draw;
    }
}

TEST(XorshiftRandomTest, RangesFollowTheManagedRules)
{
    XorshiftRandom random(42);
    const XorshiftRandom before = random;
    EXPECT_EQ(5, RandomRangeInt(random, 5, 5));
    EXPECT_EQ(before.w, random.w) << "an empty range draws nothing";

    for (int i = 0; i < 2000; ++i)
    {
        // The first bound is included and the second excluded in both directions, so (10, 3)
        // yields 4 to 10.
        const int32_t descending = RandomRangeInt(random, 10, 3);
        EXPECT_GE(descending, 4);
        EXPECT_LE(descending, 10);
        const int32_t ascending = RandomRangeInt(random, -3, 2);
        EXPECT_GE(ascending, -3);
        EXPECT_LE(ascending, 1);
        const float f = RandomRange(random, 2.0f, 4.0f);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 4.0f);
    }
    // The widest integer range does not overflow.
    const int32_t wide = RandomRangeInt(random, INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);

    // f = 1 gives min, f = 0 gives max.
    XorshiftRandom one = GeneratorDrawing(0x7FFFFF);
    EXPECT_EQ(2.0f, RandomRange(one, 2.0f, 4.0f));
    XorshiftRandom zero = GeneratorDrawing(0);
    EXPECT_EQ(4.0f, RandomRange(zero, 2.0f, 4.0f));
}

TEST(XorshiftRandomTest, GlobalGeneratorIsSeeded)
{
    XorshiftRandom& global = GetGlobalRandom();
    EXPECT_EQ(&global, &GetGlobalRandom());
    // From an all-zero state every draw would be 0.
    EXPECT_FALSE(global.x == 0 && global.y == 0 && global.z == 0 && global.w == 0);
}
