#pragma once

#include <cstdint>

// Float-to-half conversion by table lookup: a base value and a mantissa shift for each
// of the 256 exponent bytes of a float (positive sign; the sign bit is added apart).
// The mantissa is truncated, not rounded; magnitudes of 2^16 and above become
// infinity and those below 2^-24 zero. A NaN whose payload lies only in the 13 bits
// that are shifted out becomes infinity.
struct FloatToHalfConverter
{
    uint16_t baseTable[256];
    uint8_t shiftTable[256];
    bool tablesBuilt = false;

    // Builds the tables first when they are not built yet.
    uint16_t Convert(float value);
};

void BuildFloatToHalfTables(FloatToHalfConverter& converter);

// The process-wide converter, its tables built on first use (thread-safe).
FloatToHalfConverter& GetFloatToHalfConverter();

// An exact IEEE half to single conversion.
float HalfToFloat(uint16_t half);
