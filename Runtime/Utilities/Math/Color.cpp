/*
 * Turns colour text into four bytes. ParseHTMLColor is the entry point: it sets the fallback
 * colour, then sends text starting with '#' to the hexadecimal parser and compares other text with
 * the name table. The two paths don't mix, so a malformed '#' text is refused without trying the
 * names. Both write the colour only on success, which is what keeps the fallback in place.
 */
#include "Runtime/Utilities/Math/Color.h"

#include "Runtime/Core/Utility/CoreStringUtility.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA8 color;
};

// Searched in this order; the first match wins.
constexpr NamedColor kNamedColors[] = {
    {"red", {0xff, 0x00, 0x00, 0xff}},       {"cyan", {0x00, 0xff, 0xff, 0xff}},
    {"blue", {0x00, 0x00, 0xff, 0xff}},      {"darkblue", {0x00, 0x00, 0xa0, 0xff}},
    {"lightblue", {0xad, 0xd8, 0xe6, 0xff}}, {"purple", {0x80, 0x00, 0x80, 0xff}},
    {"yellow", {0xff, 0xff, 0x00, 0xff}},    {"lime", {0x00, 0xff, 0x00, 0xff}},
    {"fuchsia", {0xff, 0x00, 0xff, 0xff}},   {"white", {0xff, 0xff, 0xff, 0xff}},
    {"silver", {0xc0, 0xc0, 0xc0, 0xff}},    {"grey", {0x80, 0x80, 0x80, 0xff}},
    {"black", {0x00, 0x00, 0x00, 0xff}},     {"orange", {0xff, 0xa5, 0x00, 0xff}},
    {"brown", {0xa5, 0x2a, 0x2a, 0xff}},     {"maroon", {0x80, 0x00, 0x00, 0xff}},
    {"green", {0x00, 0x80, 0x00, 0xff}},     {"olive", {0x80, 0x80, 0x00, 0xff}},
    {"navy", {0x00, 0x00, 0x80, 0xff}},      {"teal", {0x00, 0x80, 0x80, 0xff}},
    {"aqua", {0x00, 0xff, 0xff, 0xff}},      {"magenta", {0xff, 0x00, 0xff, 0xff}},
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool ParseHexColor(const std::string& text, ColorRGBA8& color)
{
    if (text.size() > 9)
        return false;
    // Digits are checked before conversion because HexDigitValue gives 0 for other characters, so
    // a typo would otherwise pass as black. Index 0 is the '#'.
    for (size_t i = 1; i < text.size(); ++i)
    {
        if (!IsHexDigit(text[i]))
            return false;
    }
    std::string digits;
    switch (text.size())
    {
    case 4: // #rgb and #rgba: each digit doubled
    case 5:
        // "#f80" becomes "ff8800", which gives 255, 136, 0.
        for (size_t i = 1; i < text.size(); ++i)
            digits.append(2, text[i]);
        break;
    case 7:
    case 9:
        digits = text.substr(1);
        break;
    default:
        return false;
    }
    // Alpha starts at 255 because the forms without alpha fill only the first three bytes.
    uint8_t channels[4] = {255, 255, 255, 255};
    HexStringToBytes(digits.c_str(), digits.size() / 2, channels);
    color = ColorRGBA8(channels[0], channels[1], channels[2], channels[3]);
    return true;
}
} // namespace

bool ParseHTMLColor(const std::string& text, ColorRGBA8& color)
{
    color = ColorRGBA8(255, 255, 255, 255);
    if (!text.empty() && text[0] == '#')
        return ParseHexColor(text, color);
    for (const NamedColor& named : kNamedColors)
    {
        // The whole text must match a name; surrounding spaces are not trimmed.
        if (StrICmp(text.c_str(), named.name) == 0)
        {
            color = named.color;
            return true;
        }
    }
    return false;
}
