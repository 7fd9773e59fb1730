/*
 * Splits sheet text into rows of string cells, maps header names to column indices and builds the
 * messages for cells that cannot be read. Create turns each line into a StringGridRow and then
 * runs ParseHeader, which fills the table that lookups by name depend on; a grid filled through
 * AddRow needs ParseHeader or set_ColumnIndexTable before such lookups succeed. Rows point back to
 * their grid for column indices, separator and names. Each row also keeps bits marking its filled
 * cells, so code that rewrites a cell must keep them in step.
 */
#include "Game/ADV/File/StringGrid.h"

#include "Game/ADV/File/FilePathUtil.h"

#include <string>

using namespace ri2var;

namespace Zurad
{
namespace
{
// Names and values must match the StringGridType enumerators. Static storage keeps the span
// returned by EnumMembers valid.
constexpr System::EnumMember kStringGridTypeMembers[] = {{u"Csv", 0}, {u"Tsv", 1}};

// Before each cell in a row's message text.
constexpr std::u16string_view kCellSpacer = u" ";
constexpr const char* kDuplicateHeaderText = " is already a column name of this sheet";

// Turns the zero-based index into the line number people count from 1. Widening to 64 bits first
// keeps the addition from overflowing at the largest int32.
String* RowNumberText(int32_t rowIndex)
{
    return ToText(int64_t(rowIndex) + 1);
}

ri2var::Array<String*>* SplitCells(String* line, char16_t separator)
{
    // A null line gives a row with no cells, which ParseEmpty then reports as empty.
    if (line == nullptr)
        return NewArray<String*>(0);
    return line->Split(separator);
}
} // namespace

std::span<const System::EnumMember> EnumMembers(StringGridType)
{
    return kStringGridTypeMembers;
}

void Describe(ClassBuilder<StringGridType>& c)
{
    c.Name("Zurad", "StringGridType");
}

// ---- StringGridRow ----

void StringGridRow::InitFromString(StringGridType type, String* line)
{
    _strings = SplitCells(line, type == StringGridType::Tsv ? u'\t' : u',');
    ParseFlags();
}

void StringGridRow::InitFromStringList(StringList* strings)
{
    // The row gets its own array, so adding to or removing from the list later does not alter the
    // row.
    _strings = strings->ToArray();
    ParseFlags();
}

void StringGridRow::ParseFlags()
{
    _isEmpty = ParseEmpty();
    _isCommentOut = ParseCommentOut();
}

// Besides the result, this fills the bits IsEmptyCell relies on. The cells "a", "" and "c" set
// bits 0 and 2, so the value is 5.
bool StringGridRow::ParseEmpty()
{
    bool empty = true;
    _filledCellBits = 0;
    for (uintptr_t i = 0; i < _strings->Length(); ++i)
        if (!String::IsNullOrEmpty(_strings->Data()[i]))
        {
            empty = false;
            // Shifting a 64-bit value by 64 or more is undefined, so later cells get no bit and
            // IsEmptyCell looks at their text.
            if (i < 64)
                _filledCellBits |= uint64_t(1) << i;
        }
    _isFilledCellBitsSet = true;
    return empty;
}

bool StringGridRow::ParseCommentOut()
{
    return _strings->Length() > 0 && (*_strings)[0] != nullptr && View((*_strings)[0]).starts_with(u"//");
}

// Copies the cell array but shares the texts, so ReplaceMacroArguments on the copy leaves this row
// untouched. The row index is kept, so messages about the copy still name the source line, now
// within the given grid.
StringGridRow* StringGridRow::Clone(StringGrid* grid)
{
    auto* row = New<StringGridRow>(grid, _rowIndex);
    row->_strings = NewArray<String*>(_strings->Length());
    for (uintptr_t i = 0; i < _strings->Length(); ++i)
        row->_strings->Data()[i] = _strings->Data()[i];
    row->_isEmpty = _isEmpty;
    row->_isCommentOut = _isCommentOut;
    row->_filledCellBits = _filledCellBits;
    row->_isFilledCellBitsSet = _isFilledCellBitsSet;
    return row;
}

bool StringGridRow::TryGetColumnIndex(String* columnName, int32_t& index)
{
    index = 0;
    StringGrid* grid = get_Grid();
    return grid != nullptr && grid->TryGetColumnIndex(columnName, index);
}

bool StringGridRow::IsEmptyCell(String* columnName)
{
    int32_t index = 0;
    // An unknown column counts as empty, as does a row without a grid.
    return !TryGetColumnIndex(columnName, index) || IsEmptyCell(index);
}

bool StringGridRow::IsEmptyCell(int32_t index)
{
    // Rows may be shorter than the header; the cells they lack read as empty instead of failing.
    if (index < 0 || index >= get_Length())
        return true;
    // The bits answer only when they were recorded and only for the first 64 cells; otherwise the
    // text itself is tested.
    if (_isFilledCellBitsSet && index < 64)
        return (_filledCellBits & (uint64_t(1) << index)) == 0;
    return String::IsNullOrEmpty((*_strings)[index]);
}

// Looks only at cells under a column in the table, so text beyond the header's last column does
// not count. Without a grid or table there are no named cells, and the result is true.
bool StringGridRow::IsAllEmptyNamedCells()
{
    StringGrid* grid = get_Grid();
    if (grid == nullptr || grid->get_ColumnIndexTable() == nullptr)
        return true;
    bool allEmpty = true;
    grid->get_ColumnIndexTable()->ForEach([&](String*, int32_t index) {
        if (!IsEmptyCell(index))
            allEmpty = false;
    });
    return allEmpty;
}

// Puts a space before and the separator after each cell, the last one included: the cells a and b
// of a Csv grid give " a, b,".
String* StringGridRow::GetCellsText()
{
    StringGrid* grid = get_Grid();
    char16_t separator = grid != nullptr ? grid->get_Separator() : u',';
    std::u16string text;
    for (String* cell : *_strings)
    {
        text += kCellSpacer;
        text += View(cell);
        text += separator;
    }
    return Str(std::u16string_view(text));
}

// Builds the message, then a line with sheet name, row number and the cells in red, then a line
// with grid name and row number. For row index 4 both numbers read 5.
String* StringGridRow::ToErrorString(String* message)
{
    std::u16string m(View(message));
    // The row's details start on a new line, without a blank line when the message already ends in
    // a line feed.
    if (m.empty() || m.back() != u'\n')
        m += u'\n';
    StringGrid* grid = get_Grid();
    String* sheetName = grid != nullptr ? grid->get_SheetName() : nullptr;
    String* gridName = grid != nullptr ? grid->get_Name() : nullptr;
    return Concat({Str(std::u16string_view(m)), sheetName, Str(":"), RowNumberText(_rowIndex), Str(kCellSpacer),
                   ColorUtil::AddColorTag(GetCellsText(), Str("red")), Str("\n<"), gridName, Str("> line "),
                   RowNumberText(_rowIndex)});
}

String* StringGridRow::GetPositionText()
{
    StringGrid* grid = get_Grid();
    return Concat({Str("<"), grid != nullptr ? grid->get_Name() : nullptr, Str("> line "), RowNumberText(_rowIndex)});
}

String* StringGridRow::ToColumnErrorString(String* columnName)
{
    return ToErrorString(LanguageErrorMessages::Format(LanguageErrorMessage::CellReadFailed, {OrEmpty(columnName)}));
}

String* StringGridRow::ToIndexErrorString(int32_t index)
{
    return ToErrorString(LanguageErrorMessages::Format(LanguageErrorMessage::CellIndexError, {ToText(index)}));
}

String* StringGridRow::ToParseErrorString(String* cellText, int32_t cellIndex)
{
    return ToErrorString(
        LanguageErrorMessages::Format(LanguageErrorMessage::CellParseError, {ToText(cellIndex), OrEmpty(cellText)}));
}

// Rewrites this row's cells in place, so work on a Clone if the original macro row is needed
// again. Columns in excludedIndices keep their text; a null list excludes nothing.
void StringGridRow::ReplaceMacroArguments(StringGridRow* callRow, StringGridRow* defaultRow, IntList* excludedIndices)
{
    for (int32_t i = 0; i < get_Length(); ++i)
    {
        if (excludedIndices != nullptr && excludedIndices->Contains(i))
            continue;
        String* cell = (*_strings)[i];
        // A marker is a percent sign plus a name of at least one character, so shorter cells
        // cannot hold one.
        if (cell == nullptr || cell->get_Length() < 2)
            continue;
        String* replaced = nullptr;
        if (!ReplaceMacroArgumentsInText(cell, callRow, defaultRow, replaced))
            continue;
        (*_strings)[i] = replaced;
        // Replacement can empty a cell but not fill an empty one, since those were skipped above.
        // Clearing the bit is therefore the only update needed for IsEmptyCell to stay right.
        if (i < 64 && String::IsNullOrEmpty(replaced))
            _filledCellBits &= ~(uint64_t(1) << i);
    }
}

// Replaces each percent sign followed by a column name of this row's grid with the value found
// under that name. With Arg1 holding "Hi", "%Arg1!" becomes "Hi!". Returns true only if at least
// one marker was replaced.
bool StringGridRow::ReplaceMacroArgumentsInText(String* text, StringGridRow* callRow, StringGridRow* defaultRow,
                                                String*& result)
{
    result = StringEmpty();
    std::u16string_view s = View(text);
    if (s.empty())
        return false;
    StringGrid* grid = get_Grid();
    StringList* names = grid != nullptr ? grid->get_ColumnNames() : nullptr;
    bool replaced = false;
    std::u16string out;
    for (size_t p = 0; p < s.size();)
    {
        if (s[p] != u'%' || names == nullptr)
        {
            out += s[p++];
            continue;
        }
        String* match = nullptr;
        // Names are tried in header order and the first that fits wins, so that order decides
        // between names that begin alike. Empty names are passed over, as they would fit anywhere.
        for (String* name : *names)
        {
            std::u16string_view n = View(name);
            if (!n.empty() && s.substr(p + 1).starts_with(n))
            {
                match = name;
                break;
            }
        }
        if (match == nullptr)
        {
            // A percent sign with no known name after it is ordinary text and stays.
            out += s[p++];
            continue;
        }
        String* value = nullptr;
        // The call's own argument comes first, then the default row's. If neither cell is filled,
        // value stays null and the marker still counts as replaced.
        if (callRow != nullptr && !callRow->IsEmptyCell(match))
            value = callRow->ParseCellOptional<String*>(match, StringEmpty());
        else if (defaultRow != nullptr && !defaultRow->IsEmptyCell(match))
            value = defaultRow->ParseCellOptional<String*>(match, StringEmpty());
        out += View(value);
        // Skips the sign and the name, 5 characters for "%Arg1". Scanning goes on in the source
        // text, so markers inside an inserted value are not expanded.
        p += 1 + size_t(match->get_Length());
        replaced = true;
    }
    result = Str(std::u16string_view(out));
    return replaced;
}

void StringGridRow::Describe(ClassBuilder<StringGridRow>& c)
{
    using Self = StringGridRow;
    c.Name("Zurad", "StringGridRow")
        .Serializable()
        .RI2VAR_FIELD(_rowIndex, kFieldPrivate)
        .RI2VAR_FIELD(_strings, kFieldPrivate)
        .RI2VAR_FIELD(_isEmpty, kFieldPrivate)
        .RI2VAR_FIELD(_isCommentOut, kFieldPrivate)
        .RI2VAR_FIELD(_gridGetter, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_RowIndex)
        .RI2VAR_METHOD(get_Length)
        .RI2VAR_METHOD(get_IsEmpty)
        .RI2VAR_METHOD(get_IsCommentOut);
}

// ---- StringGrid ----

void StringGrid::Ctor(String* name, String* sheetName, StringGridType type)
{
    _name = name;
    _sheetName = sheetName;
    _type = type;
}

// Parses at once, whereas the constructor above only stores names and type and leaves rows and
// header to later calls.
void StringGrid::Ctor(String* name, StringGridType type, String* text, int32_t headerRow)
{
    Create(name, type, text, headerRow);
}

StringGridRowList* StringGrid::get_Rows()
{
    if (_rows == nullptr)
        _rows = New<StringGridRowList>();
    return _rows;
}

void StringGrid::Create(String* name, StringGridType type, String* text, int32_t headerRow)
{
    _name = name;
    _type = type;
    get_Rows()->Clear();
    for (String* line : *OrEmpty(text)->Split(u'\n'))
    {
        // The current count becomes the row index, so index and position in the list agree as long
        // as rows are only appended.
        auto* row = New<StringGridRow>(this, get_Rows()->get_Count());
        row->InitFromString(type, line);
        get_Rows()->Add(row);
    }
    ParseHeader(headerRow);
    _textLength = OrEmpty(text)->get_Length();
}

// Both must describe the same columns: lookups use the table, while macro replacement walks the
// names. Cached lookups compare the table pointer, so answers from the former table stop matching.
void StringGrid::set_ColumnIndexTable(ColumnIndexTable* table, StringList* names)
{
    _columnIndexTable = table;
    _columnNames = names;
}

void StringGrid::ParseHeader(int32_t headerRow)
{
    _headerRow = headerRow;
    // New objects instead of cleared ones: TryGetColumnIndex recognises outdated cache entries by
    // the table's address. They are made before the range check, so a bad header row leaves an
    // empty table, not a null one.
    _columnIndexTable = New<ColumnIndexTable>();
    _columnNames = New<StringList>();
    if (headerRow < 0 || headerRow >= get_Rows()->get_Count())
    {
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::HeaderRowOutOfRange,
                                                                   {Zurad::ToText(headerRow), OrEmpty(_name)}));
        return;
    }
    StringGridRow* header = get_Rows()->get_Item(headerRow);
    for (int32_t i = 0; i < header->get_Length(); ++i)
    {
        String* name = OrEmpty((*header->get_Strings())[i]);
        // The first column keeps the name; a repeat is logged and stays unnamed. The header a,b,a
        // gives a = 0 and b = 1, and the third column can be read by index only. Null cells count
        // as the empty name.
        if (_columnIndexTable->ContainsKey(name))
        {
            String* message = Concat({ColorUtil::AddColorTag(name, Str("red")), Str(kDuplicateHeaderText)});
            RovedEngine::Debug::LogError(header->ToErrorString(message));
            continue;
        }
        _columnIndexTable->Add(name, i);
        _columnNames->Add(name);
    }
}

bool StringGrid::ContainsColumn(String* name)
{
    return _columnIndexTable != nullptr && name != nullptr && _columnIndexTable->ContainsKey(name);
}

// Remembers recent answers by the address of the name text, not its content. Equal text in another
// object misses the cache but still gets the right answer from the table.
bool StringGrid::TryGetColumnIndex(String* name, int32_t& index)
{
    index = 0;
    if (_columnIndexTable == nullptr || name == nullptr)
        return false;
    // Dropping the low four address bits spreads neighbouring objects over the slots: 0x1000 goes
    // to slot 0, 0x1010 to slot 1, and 0x1100 to slot 0 again, replacing what was there.
    ColumnLookup& lookup = _columnLookups[(reinterpret_cast<uintptr_t>(name) >> 4) % kColumnLookupCount];
    // Misses are cached too, so a column added to a table already in use could go unseen. Install
    // a new table instead.
    if (lookup.name == name && lookup.table == _columnIndexTable)
    {
        index = lookup.index;
        return lookup.found;
    }
    bool found = _columnIndexTable->TryGetValue(name, index);
    lookup = {name, _columnIndexTable, index, found};
    return found;
}

int32_t StringGrid::GetColumnIndex(String* name)
{
    int32_t index = 0;
    if (TryGetColumnIndex(name, index))
        return index;
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::ColumnNotFound, {OrEmpty(name), OrEmpty(_name)}));
    // Zero is also the first column's index; use TryGetColumnIndex where the difference matters.
    return 0;
}

void StringGrid::AddRow(StringList* strings)
{
    auto* row = New<StringGridRow>(this, get_Rows()->get_Count());
    row->InitFromStringList(strings);
    get_Rows()->Add(row);
    for (String* cell : *strings)
        _textLength += cell != nullptr ? cell->get_Length() : 0;
}

void StringGrid::OnAfterDeserialize()
{
    // Rows need their grid back before the header is parsed, because the duplicate-name message
    // reads the sheet and grid names through it.
    for (StringGridRow* row : *get_Rows())
        row->SetGridGetter(this);
    ParseHeader(_headerRow);
}

// Derives the name on first use and keeps it, so a name given to the constructor takes precedence.
String* StringGrid::get_SheetName()
{
    if (!String::IsNullOrEmpty(_sheetName))
        return _sheetName;
    std::u16string_view name = View(_name);
    size_t colon = name.rfind(u':');
    // The part after the last colon: "Book:Talk" gives "Talk". A colon in first place does not
    // count, and the whole name is used.
    _sheetName = colon != std::u16string_view::npos && colon >= 1 ? Str(name.substr(colon + 1)) : OrEmpty(_name);
    if (View(_sheetName).find(u'.') != std::u16string_view::npos)
    {
        // A sheet named after its file: the file name without its (double)
        // extension, with URL-escaped spaces made plain.
        String* fileName = FilePathUtil::GetFileNameWithoutDoubleExtension(_name);
        _sheetName = fileName->Replace(Str("%20"), Str(" "))->Replace(u'+', u' ');
    }
    return _sheetName;
}

String* StringGrid::ToText()
{
    std::u16string text;
    for (StringGridRow* row : *get_Rows())
    {
        for (int32_t i = 0; i < row->get_Length(); ++i)
        {
            for (char16_t c : View((*row->get_Strings())[i]))
            {
                // A raw line feed would split the row when the text is read again, so it is
                // written as the escape.
                if (c == u'\n')
                    text += kEscapedLineBreak;
                else
                    text += c;
            }
            if (i + 1 < row->get_Length())
                text += get_Separator();
        }
        text += u'\n';
    }
    return Str(std::u16string_view(text));
}

// The column lookup cache is not registered; it is only a shortcut and refills as lookups are
// made.
void StringGrid::Describe(ClassBuilder<StringGrid>& c)
{
    using Self = StringGrid;
    c.Name("Zurad", "StringGrid")
        .Serializable()
        .RI2VAR_FIELD(_rows, kFieldPrivate)
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_sheetName, kFieldPrivate)
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_textLength, kFieldPrivate)
        .RI2VAR_FIELD(_columnIndexTable, kFieldPrivate)
        .RI2VAR_FIELD(_columnNames, kFieldPrivate)
        .RI2VAR_FIELD(_headerRow, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_SheetName)
        .RI2VAR_METHOD(OnBeforeSerialize)
        .RI2VAR_METHOD(OnAfterDeserialize)
        .RI2VAR_METHOD(ToText);
}
} // namespace Zurad
