#pragma once

// Sheets as tables of string cells. A text is split into rows at every line feed
// and into cells at every separator (comma or tab) with no quoting; the header
// row maps column names to indices. Rows read their cells as typed values
// (TryParse, TryParseCell, ParseCell, ParseCellOptional).

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/AdvText.h"
#include "Game/ADV/File/ColorUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Core/Debug.h"

#include <array>
#include <type_traits>

namespace Zurad
{
enum class StringGridType : int32_t
{
    Csv = 0,
    Tsv = 1,
};
std::span<const System::EnumMember> EnumMembers(StringGridType);
void Describe(ri2var::ClassBuilder<StringGridType>& c);

struct StringGrid;
using IntList = System::Collections::Generic::List<int32_t>;

// ---- Typed conversion of one text ----

template <typename T> inline constexpr bool kIsParsableEnum = requires { EnumMembers(T{}); };

// Converts a text to T; never throws, logs nothing; on failure value = T{}.
template <typename T> bool TryParseCellText(String* text, T& value)
{
    value = T{};
    try
    {
        if constexpr (std::is_same_v<T, String*>)
        {
            value = text;
            return true;
        }
        else if constexpr (kIsParsableEnum<T>)
            return System::EnumTryParse(text, false, value);
        else if constexpr (std::is_same_v<T, RovedEngine::Color>)
        {
            RovedEngine::Color color{1, 1, 1, 1};
            if (!ColorUtil::TryParseColor(text, color))
                return false;
            value = color;
            return true;
        }
        else if constexpr (std::is_same_v<T, int32_t>)
            return System::Int32::TryParse(text, value);
        else if constexpr (std::is_same_v<T, float>)
            return System::Single::TryParse(text, value);
        else if constexpr (std::is_same_v<T, double>)
            return System::Double::TryParse(text, value);
        else if constexpr (std::is_same_v<T, bool>)
            return System::Boolean::TryParse(text, value);
        else
            static_assert(sizeof(T) == 0, "no cell conversion for this type");
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        value = T{};
        return false;
    }
}

struct StringGridRow : System::Object
{
    int32_t _rowIndex;
    ri2var::Array<String*>* _strings;
    bool _isEmpty;
    bool _isCommentOut;
    // Which of the first 64 cells hold text (bit i: cell i), noted while the
    // cells are read in, so that testing a cell for text touches no cell text:
    // readers ask about many empty cells, each text elsewhere in memory. Rows
    // made any other way (a stored grid read back) leave it unset.
    uint64_t _filledCellBits;
    bool _isFilledCellBitsSet;
    // The owning grid; not serialized (a stored grid stays free of cycles) and
    // installed again by StringGrid::OnAfterDeserialize.
    StringGrid* _gridGetter;

    void Ctor(StringGrid* grid, int32_t rowIndex)
    {
        _gridGetter = grid;
        _rowIndex = rowIndex;
        _strings = ri2var::NewArray<String*>(0);
    }
    void InitFromString(StringGridType type, String* line);
    void InitFromStringList(StringList* strings);
    void SetGridGetter(StringGrid* grid) { _gridGetter = grid; }
    StringGridRow* Clone(StringGrid* grid);

    StringGrid* get_Grid() { return _gridGetter; }
    int32_t get_RowIndex() { return _rowIndex; }
    ri2var::Array<String*>* get_Strings() { return _strings; }
    int32_t get_Length() { return int32_t(_strings->Length()); }
    bool get_IsEmpty() { return _isEmpty; }
    bool get_IsCommentOut() { return _isCommentOut; }
    bool get_IsEmptyOrCommentOut() { return _isEmpty || _isCommentOut; }

    bool IsEmptyCell(String* columnName);
    bool IsEmptyCell(int32_t index);
    bool IsAllEmptyNamedCells();

    // ---- Message texts ----
    String* GetCellsText();
    String* ToErrorString(String* message);
    String* GetPositionText();
    String* ToColumnErrorString(String* columnName);
    String* ToIndexErrorString(int32_t index);
    String* ToParseErrorString(String* cellText, int32_t cellIndex);

    // ---- Macro arguments ----
    void ReplaceMacroArguments(StringGridRow* callRow, StringGridRow* defaultRow, IntList* excludedIndices);
    bool ReplaceMacroArgumentsInText(String* text, StringGridRow* callRow, StringGridRow* defaultRow, String*& result);

    // ---- Typed reads ----
    template <typename T> static bool TryParse(String* text, T& value) { return TryParseCellText(text, value); }

    template <typename T> bool TryParseCell(int32_t index, T& value)
    {
        value = T{};
        if (IsEmptyCell(index))
            return false;
        String* text = (*_strings)[index];
        if (TryParseCellText(text, value))
            return true;
        RovedEngine::Debug::LogError(ToParseErrorString(text, index));
        return false;
    }

    template <typename T> bool TryParseCell(String* columnName, T& value)
    {
        value = T{};
        int32_t index = 0;
        if (!TryGetColumnIndex(columnName, index))
            return false;
        return TryParseCell(index, value);
    }

    template <typename T> T ParseCell(String* columnName)
    {
        T value{};
        if (!TryParseCell(columnName, value))
            RovedEngine::Debug::LogError(ToColumnErrorString(columnName));
        return value;
    }

    template <typename T> T ParseCellOptional(String* columnName, T defaultValue)
    {
        T value{};
        return TryParseCell(columnName, value) ? value : defaultValue;
    }

    static void Describe(ri2var::ClassBuilder<StringGridRow>& c);

private:
    bool TryGetColumnIndex(String* columnName, int32_t& index);
    void ParseFlags();
    // Every cell null or empty (also with no cell); records the filled cells.
    bool ParseEmpty();
    // The first cell begins with the comment marker "//".
    bool ParseCommentOut();
};

using StringGridRowList = System::Collections::Generic::List<StringGridRow*>;
using ColumnIndexTable = System::Collections::Generic::Dictionary<String*, int32_t>;

struct StringGrid : System::Object
{
    StringGridRowList* _rows;
    String* _name;
    String* _sheetName;
    StringGridType _type;
    int32_t _textLength;
    ColumnIndexTable* _columnIndexTable;
    // The column names in header order (the table's enumeration order).
    StringList* _columnNames;
    int32_t _headerRow;
    // Rows read their cells by a few shared column-name texts, thousands of
    // times over: the last answer for each such text and the table it came
    // from (held here, so neither is collected and its address taken again).
    struct ColumnLookup
    {
        String* name;
        ColumnIndexTable* table;
        int32_t index;
        bool found;
    };
    static constexpr size_t kColumnLookupCount = 16;
    std::array<ColumnLookup, kColumnLookupCount> _columnLookups;

    void Ctor(String* name, String* sheetName, StringGridType type);
    void Ctor(String* name, StringGridType type, String* text, int32_t headerRow);
    void Ctor(String* name, StringGridType type, String* text) { Ctor(name, type, text, 0); }
    void Create(String* name, StringGridType type, String* text, int32_t headerRow);

    String* get_Name() { return _name; }
    String* get_SheetName();
    StringGridType get_Type() { return _type; }
    char16_t get_Separator() { return _type != StringGridType::Csv ? u'\t' : u','; }
    int32_t get_TextLength() { return _textLength; }
    ColumnIndexTable* get_ColumnIndexTable() { return _columnIndexTable; }
    StringList* get_ColumnNames() { return _columnNames; }
    void set_ColumnIndexTable(ColumnIndexTable* table, StringList* names);
    StringGridRowList* get_Rows();
    int32_t get_HeaderRow() { return _headerRow; }
    int32_t get_DataTopIndex() { return _headerRow + 1; }

    void ParseHeader(int32_t headerRow);
    void ParseHeader() { ParseHeader(0); }
    bool ContainsColumn(String* name);
    bool TryGetColumnIndex(String* name, int32_t& index);
    int32_t GetColumnIndex(String* name);
    void AddRow(StringList* strings);
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    String* ToText();

    static void Describe(ri2var::ClassBuilder<StringGrid>& c);
};

// The one escape for a line break inside a cell (also read by the language sheets).
constexpr std::u16string_view kEscapedLineBreak = u"\\n";
} // namespace Zurad
