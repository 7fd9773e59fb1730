// Sheets as string grids: splitting, flags, the header's column table, message
// texts, macro arguments and writing back.

#include "Game/ADV/File/StringGrid.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
using Cells = std::vector<std::string>;

// Copies the managed rows into plain vectors, so a whole grid compares in one EXPECT_EQ and a
// failure prints its cells.
std::vector<Cells> CellsOf(StringGrid* grid)
{
    std::vector<Cells> rows;
    for (StringGridRow* row : *grid->get_Rows())
    {
        Cells cells;
        for (String* cell : *row->get_Strings())
            cells.push_back(Utf8(cell));
        rows.push_back(cells);
    }
    return rows;
}

// The two flag lists run parallel to rows, with one entry for each expected row.
struct SplitCase
{
    const char* name;
    const char* text;
    StringGridType type;
    std::vector<Cells> rows;
    std::vector<bool> isEmpty;
    std::vector<bool> isCommentOut;
};

class StringGridTest : public AdvTest
{
};

TEST_F(StringGridTest, SplitsLinesAndCellsWithoutQuotingOrTrimming)
{
    // Splitting works on the bare characters: a line feed ends a row and the type's separator ends
    // a cell. Text after the last line feed is a row even when empty, so "a,b\nc,d\n" gives three
    // rows, the last with one empty cell.
    const SplitCase cases[] = {
        {"final line feed gives an empty row", "a,b\nc,d\n", StringGridType::Csv, {{"a", "b"}, {"c", "d"}, {""}},
         {false, false, true}, {false, false, false}},
        {"carriage return stays in its cell", "a,b\r\nc,d", StringGridType::Csv, {{"a", "b\r"}, {"c", "d"}},
         {false, false}, {false, false}},
        {"quotes are ordinary characters", "\"x,y\",z", StringGridType::Csv, {{"\"x", "y\"", "z"}}, {false}, {false}},
        {"a tab is no separator in csv", "a\tb", StringGridType::Csv, {{"a\tb"}}, {false}, {false}},
        {"a tab separates in tsv", "a\tb", StringGridType::Tsv, {{"a", "b"}}, {false}, {false}},
        {"comment only as first cell", "//note,x\ny,//z", StringGridType::Csv, {{"//note", "x"}, {"y", "//z"}},
         {false, false}, {true, false}},
        {"separators only make an empty row", ",,", StringGridType::Csv, {{"", "", ""}}, {true}, {false}},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* grid = ri2var::New<StringGrid>(Str("sheet"), c.type, Str(c.text));
        EXPECT_EQ(CellsOf(grid), c.rows);
        for (size_t i = 0; i < c.rows.size(); ++i)
        {
            StringGridRow* row = grid->get_Rows()->get_Item(int32_t(i));
            EXPECT_EQ(row->get_IsEmpty(), bool(c.isEmpty[i])) << "row " << i;
            EXPECT_EQ(row->get_IsCommentOut(), bool(c.isCommentOut[i])) << "row " << i;
            EXPECT_EQ(row->get_RowIndex(), int32_t(i));
        }
        // The length is that of the source text, separators and line feeds included. The cases are
        // plain ASCII, so bytes and characters agree.
        EXPECT_EQ(grid->get_TextLength(), int32_t(std::string(c.text).size()));
    }
}

TEST_F(StringGridTest, HeaderMapsEveryCellAndReportsDuplicates)
{
    // The header has four cells, Name and three empty ones. Column 1 takes the empty name, and
    // columns 2 and 3 each log a duplicate, which makes the two errors below.
    auto* grid = ri2var::New<StringGrid>(Str("book:names"), StringGridType::Csv, Str("Name,,,\nx,y,z,w"));
    int32_t index = -1;
    EXPECT_TRUE(grid->TryGetColumnIndex(Str("Name"), index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(grid->TryGetColumnIndex(Str(""), index));
    EXPECT_EQ(index, 1); // the first empty header cell keeps the empty name
    EXPECT_EQ(ErrorsContaining("already a column name"), 2u);
    EXPECT_EQ(grid->get_DataTopIndex(), 1);
}

TEST_F(StringGridTest, HeaderRowPastTheRowsLogsAndLeavesNoColumns)
{
    // The last argument picks row 5 as the header, but the text has only rows 0 to 2.
    auto* grid = ri2var::New<StringGrid>(Str("short"), StringGridType::Csv, Str("A,B\n1,2\n3,4"), 5);
    EXPECT_EQ(ErrorsContaining("HeaderRowOutOfRange"), 1u);
    int32_t index = 0;
    EXPECT_FALSE(grid->TryGetColumnIndex(Str("A"), index));
    EXPECT_FALSE(grid->TryGetColumnIndex(Str(""), index));

    // Drops the header error, so the next count covers the lookup alone.
    m_Log.Clear();
    // A failed lookup also returns 0, the index of a real first column. Callers that must tell the
    // two apart need TryGetColumnIndex.
    EXPECT_EQ(grid->GetColumnIndex(Str("A")), 0);
    EXPECT_EQ(ErrorsContaining("ColumnNotFound"), 1u);
}

TEST_F(StringGridTest, SheetNameComesFromTheNameOnce)
{
    // A name with a colon inside gives the part after it, and a leading colon does not split. A
    // name with a file extension loses its folder and extensions, and %20 becomes a space. The
    // last case has both a colon and an extension, and the extension rule wins.
    const std::pair<const char*, const char*> cases[] = {
        {"book:sheet1", "sheet1"},
        {":sheet", ":sheet"},
        {"data/scene.csv", "scene"},
        {"data/scene.csv.bytes", "scene"},
        {"book:my%20sheet.tsv", "book:my sheet"}, // the file name is taken from the whole name
    };
    for (const auto& [name, sheet] : cases)
    {
        auto* grid = ri2var::New<StringGrid>(Str(name), StringGridType::Csv, Str("A"));
        EXPECT_EQ(Utf8(grid->get_SheetName()), sheet) << name;
    }
}

TEST_F(StringGridTest, EmptyCellsCountPastTheRowAndForMissingColumns)
{
    // The header has four columns and row 1 only three cells, so column D exists but the row ends
    // before it.
    auto* grid = ri2var::New<StringGrid>(Str("g"), StringGridType::Csv, Str("A,B,C,D\nx,,z"));
    StringGridRow* row = grid->get_Rows()->get_Item(1);
    EXPECT_TRUE(row->IsEmptyCell(5));
    EXPECT_TRUE(row->IsEmptyCell(1));
    EXPECT_FALSE(row->IsEmptyCell(0));
    EXPECT_TRUE(row->IsEmptyCell(Str("D")));       // past the row's last cell
    EXPECT_TRUE(row->IsEmptyCell(Str("Missing"))); // no such column
    EXPECT_FALSE(row->IsAllEmptyNamedCells());
    auto* blank = ri2var::New<StringGrid>(Str("g"), StringGridType::Csv, Str("A,B\n,"));
    EXPECT_TRUE(blank->get_Rows()->get_Item(1)->IsAllEmptyNamedCells());
}

TEST_F(StringGridTest, ErrorTextNamesSheetRowAndCells)
{
    auto* grid = ri2var::New<StringGrid>(Str("book:chars"), StringGridType::Csv, Str("A,B\nx,y"));
    std::string text = Utf8(grid->get_Rows()->get_Item(1)->ToErrorString(Str("bad")));
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // Row index 1 is written as 2, since the text counts rows from one.
    EXPECT_EQ(text.rfind("bad\nchars:2", 0), 0u) << text;
    // Each cell is followed by a comma, the last one too.
    EXPECT_NE(text.find("<color=red> x, y,</color>"), std::string::npos) << text;
    EXPECT_NE(text.find("book:chars"), std::string::npos) << text;
}

TEST_F(StringGridTest, CellTextTestsHoldPastSixtyFourCellsInClonesAndAfterMacroArguments)
{
    std::string header, cells;
    // Text stands on both sides of the step from cell 63 to 64 and in the first and last cells, so
    // an answer kept for the wrong cell shows up.
    auto filled = [](int i) { return i == 0 || i == 63 || i == 64 || i == 69; };
    for (int i = 0; i < 70; ++i)
    {
        header += (i > 0 ? "," : "") + ("C" + std::to_string(i));
        cells += (i > 0 ? "," : "") + std::string(filled(i) ? "x" : "");
    }
    auto* grid = ri2var::New<StringGrid>(Str("wide"), StringGridType::Csv, Str(header + "\n" + cells));
    StringGridRow* row = grid->get_Rows()->get_Item(1);
    StringGridRow* clone = row->Clone(grid);
    for (int i = 0; i < 70; ++i)
    {
        EXPECT_EQ(row->IsEmptyCell(i), !filled(i)) << i;
        // The clone must give the same answers as the row it was copied from.
        EXPECT_EQ(clone->IsEmptyCell(i), !filled(i)) << i;
    }

    // An argument whose call and default cells are both empty empties the cell.
    auto* macro = ri2var::New<StringGrid>(Str("m"), StringGridType::Csv, Str("Arg,Text\n,\n,\nkeep,%Arg"));
    // Row 0 is the header, 1 the call, 2 the defaults and 3 the macro body.
    StringGridRow* body = macro->get_Rows()->get_Item(3);
    // The cell holds %Arg at this point. Without this check the later test for emptiness could
    // pass without any replacement.
    ASSERT_FALSE(body->IsEmptyCell(1));
    body->ReplaceMacroArguments(macro->get_Rows()->get_Item(1), macro->get_Rows()->get_Item(2), nullptr);
    EXPECT_EQ(Utf8((*body->get_Strings())[1]), "");
    // The answer has to follow the new text: what was known about the cell before the replacement
    // no longer holds.
    EXPECT_TRUE(body->IsEmptyCell(1));
    EXPECT_FALSE(body->IsEmptyCell(0));
}

// The header decides the argument names, and the test derives the call and default rows from it.
struct MacroCase
{
    const char* header;
    const char* text;
    const char* expected;
    bool replaced;
};

TEST_F(StringGridTest, MacroArgumentsTakeTheFirstColumnInHeaderOrder)
{
    // Names are tried in column order and the first that fits after the percent sign wins. With
    // PosX alone, %PosX1 becomes 7 followed by 1; with Pos ahead of it, Pos gives 5 and X1 stays.
    // A percent sign with no known name after it is left alone.
    const MacroCase cases[] = {
        {"PosX", "%PosX1", "71", true},
        {"Pos,PosX", "%PosX1", "5X1", true}, // Pos comes first in the table: not the longest name
        {"PosX", "50%", "50%", false},
        {"PosX", "%Other", "%Other", false},
        {"Arg,Def", "%Def!", "d!", true}, // an empty call cell falls back to the default row
        {"Arg", "%Arg%Arg", "77", true},
    };
    for (const MacroCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string header = c.header;
        size_t columns = std::count(header.begin(), header.end(), ',') + 1;
        // Call row: '5' for Pos, '7' for every other column but Def (left empty).
        std::string callRow, defaultRow;
        size_t start = 0;
        for (size_t i = 0; i < columns; ++i)
        {
            size_t end = header.find(',', start);
            std::string name = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
            callRow += (i ? "," : "") + std::string(name == "Pos" ? "5" : name == "Def" ? "" : "7");
            // Def alone has a default, d, and its call cell is empty, so %Def! becomes d!.
            defaultRow += (i ? "," : "") + std::string(name == "Def" ? "d" : "");
            // After the last column end is npos, and adding one wraps start to 0. The loop stops
            // by column count, so that value is not used.
            start = end + 1;
        }
        // The rows follow the order of a macro: header, call, defaults, body. No case text has a
        // comma, so the body is the single cell 0.
        auto* grid = ri2var::New<StringGrid>(Str("macro"), StringGridType::Csv,
                                             Str(header + "\n" + callRow + "\n" + defaultRow + "\n" + c.text));
        StringGridRow* body = grid->get_Rows()->get_Item(3);
        String* result = nullptr;
        // The result is set even when nothing was replaced; it then equals the input and only the
        // return value tells.
        EXPECT_EQ(body->ReplaceMacroArgumentsInText(Str(c.text), grid->get_Rows()->get_Item(1),
                                                    grid->get_Rows()->get_Item(2), result),
                  c.replaced);
        EXPECT_EQ(Utf8(result), c.expected);
        // The row version goes through the same rules but writes the result into the cells.
        body->ReplaceMacroArguments(grid->get_Rows()->get_Item(1), grid->get_Rows()->get_Item(2), nullptr);
        EXPECT_EQ(Utf8((*body->get_Strings())[0]), c.expected);
    }
}

TEST_F(StringGridTest, ToTextEscapesLineBreaksSoRowsSurviveARead)
{
    auto* grid = ri2var::New<StringGrid>(Str("g"), StringGridType::Tsv, Str("A\tB"));
    auto* cells = ri2var::New<StringList>();
    // A real line feed inside a cell would split the row when read again, so ToText writes it as a
    // backslash and an n.
    cells->Add(Str("two\nlines"));
    cells->Add(Str("x"));
    grid->AddRow(cells);
    String* text = grid->ToText();
    EXPECT_EQ(Utf8(text), "A\tB\ntwo\\nlines\tx\n");
    auto* again = ri2var::New<StringGrid>(Str("g"), StringGridType::Tsv, text);
    EXPECT_EQ(again->get_Rows()->get_Count(), 3); // two rows and the empty piece after the last line feed
}

TEST_F(StringGridTest, RestoredRowsFindTheirGridAgain)
{
    auto* grid = ri2var::New<StringGrid>(Str("g"), StringGridType::Csv, Str("A\n1"));
    // Cuts each row off from its grid, the state of a row that was restored without its owner.
    for (StringGridRow* row : *grid->get_Rows())
        row->SetGridGetter(nullptr);
    // Column names live in the grid. Without it the name cannot be found, and the cell counts as
    // empty although it holds 1.
    EXPECT_TRUE(grid->get_Rows()->get_Item(1)->IsEmptyCell(Str("A")));
    // Gives the rows their grid back, after which lookups by name work again.
    grid->OnAfterDeserialize();
    EXPECT_EQ(grid->get_Rows()->get_Item(1)->ParseCell<int32_t>(Str("A")), 1);
}
} // namespace
