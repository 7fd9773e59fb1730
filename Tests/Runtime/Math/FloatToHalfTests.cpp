#include "Runtime/Math/FloatToHalf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

TEST(FloatToHalfTest, TablesAtTheExponentBoundaries)
{
    FloatToHalfConverter converter;
    BuildFloatToHalfTables(converter);
    EXPECT_TRUE(converter.tablesBuilt);
    struct Case
    {
        int exponentByte;
        uint16_t base;
        uint8_t shift;
    };
    const Case cases[] = {
        {0, 0, 24},        {102, 0, 24},      // below 2^-24: zero
        {103, 0x001, 23},  {112, 0x200, 14},  // denormal halves
        {113, 0x400, 13},  {142, 0x7800, 13}, // normal halves
        {143, 0x7C00, 24}, {254, 0x7C00, 24}, // overflow
        {255, 0x7C00, 13},                    // infinity and NaN
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.base, converter.baseTable[c.exponentByte]) << c.exponentByte;
        EXPECT_EQ(c.shift, converter.shiftTable[c.exponentByte]) << c.exponentByte;
    }
}

TEST(FloatToHalfTest, ConvertsByTruncation)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {-0.0f, 0x8000},
        {0.1f, 0x2E66},
        {65504.0f, 0x7BFF},
        {65535.0f, 0x7BFF}, // truncated, not rounded up to infinity
        {65536.0f, 0x7C00},
        {6.1035156e-05f, 0x0400}, // 2^-14, the smallest normal half
        {5.9604645e-08f, 0x0001}, // 2^-24, the smallest denormal
        {8.940697e-08f, 0x0001},  // 1.5 × 2^-24 truncates
        {2.9802322e-08f, 0x0000}, // 2^-25
        {infinity, 0x7C00},
        {-infinity, 0xFC00},
        {FromBits(0x7FC00000), 0x7E00}, // quiet NaN keeps its top mantissa bits
        {FromBits(0x7F800001), 0x7C00}, // a payload only in the low bits is lost
    };
    FloatToHalfConverter lazy; // builds its tables on first use
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.half, lazy.Convert(c.value)) << c.value;
        EXPECT_EQ(c.half, GetFloatToHalfConverter().Convert(c.value)) << c.value;
    }
}
