/*
 * Turns colour text into engine colours and back. Parsing tries the form with a leading '#' first
 * and otherwise searches a fixed name table; ParseColor wraps that attempt and raises an exception
 * where TryParseColor returns false. Both directions go through byte channels, 0 to 255, while the
 * engine colour holds floats from 0 to 1. The functions share no mutable state, so they can be
 * called in any order.
 */
#include "Game/ADV/File/ColorUtil.h"

#include "Game/ADV/File/Language.h"

#include <cstdio>
#include <string_view>

namespace Zurad
{
namespace
{
struct NamedColor
{
    std::u16string_view name;
    uint8_t r, g, b, a;
};

// The rich-text markup's colour names, in table order.
constexpr NamedColor kNamedColors[] = {
    {u"aqua", 0, 255, 255, 255},     {u"black", 0, 0, 0, 255},         {u"blue", 0, 0, 255, 255},
    {u"brown", 165, 42, 42, 255},    {u"cyan", 0, 255, 255, 255},      {u"darkblue", 0, 0, 160, 255},
    {u"fuchsia", 255, 0, 255, 255},  {u"green", 0, 128, 0, 255},       {u"grey", 128, 128, 128, 255},
    {u"lightblue", 173, 216, 230, 255}, {u"lime", 0, 255, 0, 255},     {u"magenta", 255, 0, 255, 255},
    {u"maroon", 128, 0, 0, 255},     {u"navy", 0, 0, 128, 255},        {u"olive", 128, 128, 0, 255},
    {u"orange", 255, 165, 0, 255},   {u"purple", 128, 0, 128, 255},    {u"red", 255, 0, 0, 255},
    {u"silver", 192, 192, 192, 255}, {u"teal", 0, 128, 128, 255},      {u"white", 255, 255, 255, 255},
    {u"yellow", 255, 255, 0, 255},
};

RovedEngine::Color FromBytes(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return RovedEngine::Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Truncates instead of rounding: 0.5 gives 127.5, then 127, written as 7f. The mask keeps the
// result within two hexadecimal digits, which the fixed buffers of the callers rely on.
uint32_t ToByte(float channel)
{
    return uint32_t(int32_t(channel * 255.0f)) & 0xFF;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // A negative result marks a character that is no digit, as 0 is itself a valid digit value.
    return -1;
}
} // namespace

bool ColorUtil::TryParseColor(String* text, RovedEngine::Color& color)
{
    std::u16string_view v = View(text);
    if (v.empty())
        return false;
    // Text with '#' is settled here and never reaches the name table. The '#' is cut off because
    // the detail parser accepts digits only.
    if (v[0] == u'#')
        return TryParseColorDetail(Str(v.substr(1)), color);
    for (const NamedColor& named : kNamedColors)
    {
        if (named.name == v)
        {
            color = FromBytes(named.r, named.g, named.b, named.a);
            return true;
        }
    }
    return false;
}

// Leaves the colour untouched on failure, since it is assigned only after every digit has passed.
bool ColorUtil::TryParseColorDetail(String* hex, RovedEngine::Color& color)
{
    std::u16string_view v = View(hex);
    // Checking the length first also bounds the loop: eight digits of four bits just fill the
    // 32-bit value, so none is shifted out.
    if (v.size() != 6 && v.size() != 8)
        return false;
    uint32_t value = 0;
    for (char16_t c : v)
    {
        int digit = HexDigit(c);
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    // Six digits carry no alpha, so it becomes opaque. For example ff8000 gives 0xFF8000, split
    // into 255, 128 and 0 with alpha 255.
    if (v.size() == 6)
        color = FromBytes(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF, 255);
    else
        color = FromBytes(value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
    return true;
}

RovedEngine::Color ColorUtil::ParseColor(String* text)
{
    RovedEngine::Color color{};
    if (!TryParseColor(text, color))
    {
        String* message = LanguageErrorMessages::Format(LanguageErrorMessage::ColorParseError, {OrEmpty(text)});
        ri2var::Throw<System::FormatException>(Utf8(message).c_str());
    }
    return color;
}

String* ColorUtil::ToColorString(RovedEngine::Color color)
{
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", ToByte(color.r), ToByte(color.g), ToByte(color.b),
                  ToByte(color.a));
    return Str(text);
}

String* ColorUtil::ToColorRGBString(RovedEngine::Color color)
{
    char text[7];
    std::snprintf(text, sizeof text, "%02x%02x%02x", ToByte(color.r), ToByte(color.g), ToByte(color.b));
    return Str(text);
}

String* ColorUtil::AddColorTag(String* text, String* colorText)
{
    return Concat({Str("<color="), colorText, Str(">"), text, Str("</color>")});
}

String* ColorUtil::AddColorTag(String* text, RovedEngine::Color color)
{
    // The '#' makes the tag value a form that TryParseColor can read back.
    return AddColorTag(text, Concat({Str("#"), ToColorString(color)}));
}

void ColorUtil::Describe(ri2var::ClassBuilder<ColorUtil>& c)
{
    using Self = ColorUtil;
    c.Name("Zurad", "ColorUtil").RI2VAR_METHOD(ToColorString).RI2VAR_METHOD(ToColorRGBString);
}
} // namespace Zurad
