#pragma once

// The ADV engine's sheet columns: a member's name is the column's header text,
// letter case included. The readers turn a member into its name and read the
// row's cell as a typed value.

#include "Game/ADV/Data/StringGrid.h"

namespace Zurad
{
enum class AdvColumnName : int32_t
{
    Pivot = 5,
    Scale = 6,
    FileName = 7,
    Streaming = 8,
    Version = 9,
    LayerName = 10,
    Type = 11,
    Label = 15,
    Title = 30,
    Thumbnail = 31,
    ThumbnailVersion = 32,
    ScenarioLabel = 33,
    CgCategory = 35,
    FileType = 36,
    GalleryCategory = 38,
    Conditional = 40,
};
std::span<const System::EnumMember> EnumMembers(AdvColumnName);
void Describe(ri2var::ClassBuilder<AdvColumnName>& c);

struct AdvParser : System::Object
{
    static String* ToColumnName(AdvColumnName column) { return System::EnumToString(column); }

    template <typename T> static T ParseCell(StringGridRow* row, AdvColumnName column)
    {
        return row->ParseCell<T>(ToColumnName(column));
    }
    template <typename T> static T ParseCellOptional(StringGridRow* row, AdvColumnName column, T defaultValue)
    {
        return row->ParseCellOptional<T>(ToColumnName(column), defaultValue);
    }
    template <typename T> static bool TryParseCell(StringGridRow* row, AdvColumnName column, T& value)
    {
        return row->TryParseCell<T>(ToColumnName(column), value);
    }
    // No value when the column is missing or its cell empty; otherwise the
    // mandatory read (so an unparsable cell gives 0 and its error logs).
    template <typename T> static System::Nullable<T> ParseCellOptionalNull(StringGridRow* row, AdvColumnName column)
    {
        String* name = ToColumnName(column);
        System::Nullable<T> result{};
        if (!row->IsEmptyCell(name))
            result = System::Nullable<T>{true, row->ParseCell<T>(name)};
        return result;
    }

    static void Describe(ri2var::ClassBuilder<AdvParser>& c);
};
} // namespace Zurad
