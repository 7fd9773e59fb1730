#include "Managed/Engine/WebRequest/WebCodecBytes.h"

namespace RovedEngine::WebCodecBytes
{
bool ContainsByte(std::string_view set, uint8_t value)
{
    return set.find(static_cast<char>(value)) != std::string_view::npos;
}

std::vector<uint8_t> EscapeBytes(const uint8_t* input, size_t size, uint8_t escape, uint8_t space,
                                 std::string_view reserved, bool upper)
{
    const std::string_view digits = upper ? kUpperHexDigits : kLowerHexDigits;
    std::vector<uint8_t> out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i)
    {
        const uint8_t b = input[i];
        if (b == 32)
            out.push_back(space);
        else if (b < 32 || b > 126 || ContainsByte(reserved, b))
        {
            out.push_back(escape);
            out.push_back(static_cast<uint8_t>(digits[b >> 4]));
            out.push_back(static_cast<uint8_t>(digits[b & 15]));
        }
        else
            out.push_back(b);
    }
    return out;
}

uint8_t HexPairToByte(const uint8_t* pair)
{
    uint8_t value = 0;
    for (int i = 0; i < 2; ++i)
    {
        const uint8_t d = pair[i];
        uint8_t digit = d;
        if (d >= 48 && d <= 57)
            digit = uint8_t(d - 48);
        else if (d >= 65 && d <= 75)
            digit = uint8_t(d - 55);
        else if (d >= 97 && d <= 102)
            digit = uint8_t(d - 87);
        if (digit > 15)
            return 63;
        value = uint8_t(value * 16 + digit);
    }
    return value;
}

std::vector<uint8_t> UnescapeBytes(const uint8_t* input, size_t size, uint8_t escape, uint8_t space)
{
    std::vector<uint8_t> out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i)
    {
        if (input[i] == space)
            out.push_back(32);
        else if (input[i] == escape && i + 2 < size)
        {
            out.push_back(HexPairToByte(input + i + 1));
            i += 2;
        }
        else
            out.push_back(input[i]);
    }
    return out;
}

bool IsPrintableAscii(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] < 32 || bytes[i] > 126)
            return false;
    }
    return true;
}
} // namespace RovedEngine::WebCodecBytes
