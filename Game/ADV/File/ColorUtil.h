#pragma once

// Colours written as text in sheets and markup: a rich-text colour name or '#'
// followed by six (RRGGBB) or eight (RRGGBBAA) hexadecimal digits.

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Math/Color.h"

namespace Zurad
{
struct ColorUtil : System::Object
{
    // False for null, empty or unknown text; names match exactly (case-sensitive).
    static bool TryParseColor(String* text, RovedEngine::Color& color);
    // The hexadecimal digits after '#'.
    static bool TryParseColorDetail(String* hex, RovedEngine::Color& color);
    // Raises FormatException with library error message 3 when the text is no colour.
    static RovedEngine::Color ParseColor(String* text);
    // Eight lower-case digits RRGGBBAA (each channel times 255, truncated).
    static String* ToColorString(RovedEngine::Color color);
    // Six digits RRGGBB, alpha ignored.
    static String* ToColorRGBString(RovedEngine::Color color);
    // The text in a rich-text colour tag with the colour text as its value.
    static String* AddColorTag(String* text, String* colorText);
    static String* AddColorTag(String* text, RovedEngine::Color color);

    static void Describe(ri2var::ClassBuilder<ColorUtil>& c);
};
} // namespace Zurad
