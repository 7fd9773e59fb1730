#pragma once

// Small text parsers the sheet readers share: inline '<name=value>' tags, pivot
// and scale values ("x=.. y=.."), and the nine pivot positions.

#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/Math/Vector2.h"

#include <string>

namespace Zurad
{
enum class PivotAlignment : int32_t
{
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
};
std::span<const System::EnumMember> EnumMembers(PivotAlignment);
void Describe(ri2var::ClassBuilder<PivotAlignment>& c);

struct ParserUtil : System::Object
{
    static constexpr const char* kAxisX = "x";
    static constexpr const char* kAxisY = "y";

    // The text without the tags the callback accepts (callback(name, value) -> bool).
    template <typename F> static String* ParseTags(String* text, F&& callback)
    {
        if (String::IsNullOrEmpty(text))
            return text;
        std::u16string out;
        for (int32_t i = 0; i < text->get_Length();)
        {
            int32_t j = TryParseTag(text, i, callback);
            if (j == i)
                out += text->Chars()[i];
            i = j + 1;
        }
        return Str(std::u16string_view(out));
    }

    // The index of the closing '>' of an accepted tag starting at index, else index.
    template <typename F> static int32_t TryParseTag(String* text, int32_t index, F&& callback)
    {
        String* name = nullptr;
        String* value = nullptr;
        int32_t close = 0;
        if (!SplitTag(text, index, name, value, close))
            return index;
        return callback(name, value) ? close : index;
    }

    // Throws FormatException (message 25) for text that is neither a pivot name
    // or number nor "x=.. y=..".
    static RovedEngine::Vector2 ParsePivot(String* text, RovedEngine::Vector2 defaultValue);
    static RovedEngine::Vector2 ParseScale(String* text, RovedEngine::Vector2 defaultValue);
    static bool TryParseVector2(String* text, RovedEngine::Vector2& vector, float defaultX, float defaultY);
    static RovedEngine::Vector2 GetPivotVector(PivotAlignment alignment);
    static int32_t ToMagicId(char16_t a, char16_t b, char16_t c, char16_t d)
    {
        return int32_t(uint32_t(a) + uint32_t(b) * 256u + uint32_t(c) * 65536u + uint32_t(d) * 16777216u);
    }

    static void Describe(ri2var::ClassBuilder<ParserUtil>& c);

private:
    // The tag at index split into name and value (one or two non-empty pieces at '=').
    static bool SplitTag(String* text, int32_t index, String*& name, String*& value, int32_t& close);
};
} // namespace Zurad
