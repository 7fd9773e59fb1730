#pragma once

// The ADV engine's sheet columns: a member's name is the column's header text,
// letter case included. The readers turn a member into its name and read the
// row's cell as a typed value.

#include "Game/ADV/File/StringGrid.h"

namespace Zurad
{
// The one table of the columns: member (= header text) and value.
#define ZURAD_ADV_COLUMN_NAMES(X)                                                                                      \
    X(Book, 1)                                                                                                         \
    X(Character, 3)                                                                                                    \
    X(Pattern, 4)                                                                                                      \
    X(Pivot, 5)                                                                                                        \
    X(Scale, 6)                                                                                                        \
    X(FileName, 7)                                                                                                     \
    X(Streaming, 8)                                                                                                    \
    X(Version, 9)                                                                                                      \
    X(LayerName, 10)                                                                                                   \
    X(Type, 11)                                                                                                        \
    X(CenterX, 12)                                                                                                     \
    X(CenterY, 13)                                                                                                     \
    X(Order, 14)                                                                                                       \
    X(Label, 15)                                                                                                       \
    X(Value, 16)                                                                                                       \
    X(Command, 17)                                                                                                     \
    X(Arg1, 18)                                                                                                        \
    X(Arg2, 19)                                                                                                        \
    X(Arg3, 20)                                                                                                        \
    X(Arg4, 21)                                                                                                        \
    X(Arg5, 22)                                                                                                        \
    X(Arg6, 23)                                                                                                        \
    X(WindowType, 24)                                                                                                  \
    X(PageCtrl, 25)                                                                                                    \
    X(Text, 26)                                                                                                        \
    X(Voice, 27)                                                                                                       \
    X(VoiceVersion, 28)                                                                                                \
    X(LayerMask, 29)                                                                                                   \
    X(Title, 30)                                                                                                       \
    X(Thumbnail, 31)                                                                                                   \
    X(ThumbnailVersion, 32)                                                                                            \
    X(ScenarioLabel, 33)                                                                                               \
    X(NameText, 34)                                                                                                    \
    X(CgCategory, 35)                                                                                                  \
    X(FileType, 36)                                                                                                    \
    X(Z, 37)                                                                                                           \
    X(GalleryCategory, 38)                                                                                             \
    X(Conditional, 40)

enum class AdvColumnName : int32_t
{
#define ZURAD_ADV_COLUMN_MEMBER(name, value) name = value,
    ZURAD_ADV_COLUMN_NAMES(ZURAD_ADV_COLUMN_MEMBER)
#undef ZURAD_ADV_COLUMN_MEMBER
};
std::span<const System::EnumMember> EnumMembers(AdvColumnName);
void Describe(ri2var::ClassBuilder<AdvColumnName>& c);

struct AdvParser : System::Object
{
    // The member's name, made once per column for the whole run.
    static String* ToColumnName(AdvColumnName column);
    // True when the row's grid has no such column or the row's cell in it is empty.
    static bool IsEmptyCell(StringGridRow* row, AdvColumnName column) { return row->IsEmptyCell(ToColumnName(column)); }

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
    // A label cell starts with '*'; "**name" names a label of the row's own sheet
    // ("<sheet>*name"). Parse logs the row's error when the cell is no label.
    static bool IsScenarioLabel(String* text);
    static bool TryParseScenarioLabel(StringGridRow* row, AdvColumnName column, String*& label);
    static String* ParseScenarioLabel(StringGridRow* row, AdvColumnName column);
    static void Describe(ri2var::ClassBuilder<AdvParser>& c);
};
} // namespace Zurad
