/*
 * Converts between 32-bit floats and 16-bit halves. When encoding, the float's exponent byte picks
 * a base and a shift from two tables, which replaces branching on the value's range; decoding
 * rebuilds the bits directly and needs no tables. The tables must be filled before a lookup, which
 * Convert ensures through tablesBuilt.
 */
#include "Runtime/Math/FloatToHalf.h"

#include <cstring>

void BuildFloatToHalfTables(FloatToHalfConverter& converter)
{
    for (int i = 0; i < 256; ++i)
    {
        int e = i - 127;
        uint16_t base;
        uint8_t shift;
        if (e < -24)
        {
            base = 0; // too small even for a denormal half
            // Shifting the 23-bit mantissa by 24 clears it completely.
            shift = 24;
        }
        else if (e <= -15)
        {
            // The float's implicit leading 1 becomes an explicit mantissa bit: e = -15 gives base
            // 0x200 and shift 14, e = -24 gives base 1 and shift 23.
            base = uint16_t(0x400 >> (-e - 14)); // denormal half
            shift = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            // For 1.5f, e = 0 gives base 0x3C00, and 0x400000 >> 13 adds 0x200, making 0x3E00.
            base = uint16_t((e + 15) << 10);
            shift = 13;
        }
        else if (e <= 127)
        {
            base = 0x7C00; // overflow to infinity
            shift = 24;
        }
        else
        {
            base = 0x7C00; // infinity and NaN keep the top of their mantissa
            shift = 13;
        }
        converter.baseTable[i] = base;
        converter.shiftTable[i] = shift;
    }
    converter.tablesBuilt = true;
}

uint16_t FloatToHalfConverter::Convert(float value)
{
    if (!tablesBuilt)
        BuildFloatToHalfTables(*this);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    uint32_t exponent = (bits >> 23) & 0xFF;
    uint32_t sign = (bits >> 16) & 0x8000;
    return uint16_t(baseTable[exponent] | sign | ((bits & 0x7FFFFF) >> shiftTable[exponent]));
}

FloatToHalfConverter& GetFloatToHalfConverter()
{
    // The tables are filled inside the static's initialiser, so Convert on this object only reads
    // them.
    static FloatToHalfConverter converter = []
    {
        FloatToHalfConverter built;
        BuildFloatToHalfTables(built);
        return built;
    }();
    return converter;
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
        {
            bits = sign;
        }
        else
        {
            // Renormalise a subnormal half.
            exponent = 127 - 15 + 1;
            // Each shift halves the exponent's weight until bit 10 is set: half 0x0001 takes 10
            // shifts, giving exponent 103, which is 2^-24.
            while ((mantissa & 0x400) == 0)
            {
                mantissa <<= 1;
                --exponent;
            }
            mantissa &= 0x3FF;
            bits = sign | (exponent << 23) | (mantissa << 13);
        }
    }
    else if (exponent == 31)
    {
        bits = sign | 0x7F800000u | (mantissa << 13);
    }
    else
    {
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
