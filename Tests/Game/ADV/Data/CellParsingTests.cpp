// Cells read as typed values, column readers, colours as text and inline tags.

#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/File/ColorUtil.h"
#include "Game/ADV/Data/ParserUtil.h"
#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/ScenarioFakes.h"

#include <cmath>

using namespace Zurad;
using namespace AdvTests;

namespace
{
// Turns cell and tag texts into typed values and checks both the result and what is logged on the
// way. Cell tests go from RowWithCell through a row's ParseCell, TryParseCell or
// ParseCellOptional, while the static parsers take plain strings and need no grid. The last two
// tests read through AdvParser and a command, which find the cell by its column. Messages gather
// in m_Log during a test, so a check for silence has to come before the reads that log, or the log
// has to be cleared first.
class CellParsingTest : public AdvTest
{
protected:
    // A grid with one column "V" and one data row holding the cell.
    StringGridRow* RowWithCell(const std::string& cell)
    {
        // Row 0 is the header "V", so the cell sits in row 1. The text is pasted in raw: a tab or
        // a line break in it would make further cells or rows.
        auto* grid = ri2var::New<StringGrid>(Str("book:cells"), StringGridType::Tsv, Str("V\n" + cell));
        return grid->get_Rows()->get_Item(1);
    }
};

struct IntCase
{
    const char* cell;
    bool parses;
    // For a cell that does not parse this is 0, the value a failed read returns.
    int32_t value;
};

TEST_F(CellParsingTest, IntegersAreDecimalWithSignAndWhiteSpaceOnly)
{
    // The two long numbers stand on either side of the limit: 2147483647 still fits, and one more
    // is refused instead of wrapping to a negative number. "4.0" is refused too, not cut to 4.
    const IntCase cases[] = {
        {" 42 ", true, 42}, {"-7", true, -7},      {"+3", true, 3},        {"2147483647", true, INT32_MAX},
        {"4.0", false, 0},  {"0x10", false, 0},    {"1,000", false, 0},    {"2147483648", false, 0},
        {"", false, 0},
    };
    for (const IntCase& c : cases)
    {
        SCOPED_TRACE(c.cell);
        // Without this an error from an earlier case would be found again and counted against the
        // present one.
        m_Log.Clear();
        StringGridRow* row = RowWithCell(c.cell);
        EXPECT_EQ(row->ParseCell<int32_t>(Str("V")), c.value);
        // The result is a position in the log, negative when nothing matches, so two positions
        // also tell which message came first.
        int parseError = FirstErrorContaining("CellParseError");
        int readError = FirstErrorContaining("CellReadFailed");
        EXPECT_EQ(readError >= 0, !c.parses);
        // Unparsable text logs message 8 before message 6; an empty cell only message 6.
        EXPECT_EQ(parseError >= 0, !c.parses && *c.cell != '\0');
        if (parseError >= 0)
        {
            EXPECT_LT(parseError, readError);
        }
    }
}

TEST_F(CellParsingTest, OptionalReadsGiveTheDefaultAndLogOnlyUnparsableText)
{
    // The default 9 differs from the 0 of a failed plain read, so the two results cannot be
    // confused.
    EXPECT_EQ(RowWithCell("")->ParseCellOptional<int32_t>(Str("V"), 9), 9);
    EXPECT_EQ(RowWithCell("5")->ParseCellOptional<int32_t>(Str("Missing"), 9), 9);
    // Has to stand before the next read, which does log.
    EXPECT_EQ(m_Log.Count(), 0u);
    EXPECT_EQ(RowWithCell("x")->ParseCellOptional<int32_t>(Str("V"), 9), 9);
    EXPECT_EQ(ErrorsContaining("CellParseError"), 1u);
    EXPECT_EQ(ErrorsContaining("CellReadFailed"), 0u);
}

TEST_F(CellParsingTest, FloatsBoolsAndEnumerations)
{
    float f = 0;
    EXPECT_TRUE(StringGridRow::TryParse(Str("2.5"), f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(StringGridRow::TryParse(Str("1e-3"), f));
    // 0.001 has no exact binary form, hence the tolerant comparison; 2.5 and 1234.5 are exact.
    EXPECT_FLOAT_EQ(f, 0.001f);
    EXPECT_TRUE(StringGridRow::TryParse(Str("1,234.5"), f)); // thousands allowed for floats
    EXPECT_EQ(f, 1234.5f);
    // The largest float is about 3.4e38.
    EXPECT_FALSE(StringGridRow::TryParse(Str("1e39"), f)); // beyond single precision
    EXPECT_FALSE(StringGridRow::TryParse(Str("abc"), f));

    // The number is 1 for true, 0 for false and -1 for text that is refused.
    const std::pair<const char*, int> bools[] = {{"TRUE", 1}, {" false ", 0}, {"True", 1}, {"1", -1}, {"yes", -1}};
    for (const auto& [text, expected] : bools)
    {
        // Starts as true to show that a refused text also writes the result: for "yes" the value
        // has to come back false.
        bool value = true;
        EXPECT_EQ(StringGridRow::TryParse(Str(text), value), expected >= 0) << text;
        EXPECT_EQ(value, expected == 1) << text;
    }

    StringGridType type{};
    EXPECT_TRUE(StringGridRow::TryParse(Str("Tsv"), type));
    EXPECT_EQ(type, StringGridType::Tsv);
    EXPECT_FALSE(StringGridRow::TryParse(Str("tsv"), type)); // letter case exact
    EXPECT_TRUE(StringGridRow::TryParse(Str("3"), type));    // any number is a value
    EXPECT_EQ(int32_t(type), 3);
    PivotAlignment pivot{};
    EXPECT_TRUE(ToolKit::TryParseEnum(Str(" Top , Left "), pivot)); // names combined by or
    // The values are joined bit by bit: 1 | 3 is 3, not the sum 4.
    EXPECT_EQ(int32_t(pivot), 1 | 3);
}

TEST_F(CellParsingTest, ColourCellsGiveTransparentBlackOnFailure)
{
    RovedEngine::Color color{};
    EXPECT_TRUE(RowWithCell("#ff000080")->TryParseCell(Str("V"), color));
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    // Hexadecimal 80 is 128, so alpha is about 0.502.
    EXPECT_FLOAT_EQ(color.a, 128 / 255.0f);
    EXPECT_FALSE(RowWithCell("Red")->TryParseCell(Str("V"), color));
    // The variable still held alpha 128 / 255 from the read before, so 0 proves that a failed read
    // overwrites it.
    EXPECT_EQ(color.a, 0.0f);
    RovedEngine::Color fallback{0, 0, 1, 1};
    // The three-digit form is not accepted. Blue 1 can come only from the fallback, as a parsed
    // red would have blue 0.
    EXPECT_EQ(RowWithCell("#F00")->ParseCellOptional(Str("V"), fallback).b, 1.0f);
}

struct ColorCase
{
    const char* text;
    bool parses;
    // Channels as bytes, compared only when the text parses; the refused cases leave them at 0.
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

TEST_F(CellParsingTest, ColourTextsAndTheirFormatting)
{
    // Six digits imply alpha 255, and colour names match in lower case only: "red" parses, "Red"
    // does not. "#gggggg" has the right length but no hexadecimal digits.
    const ColorCase cases[] = {
        {"#ff000080", true, 255, 0, 0, 128}, {"#00FF00", true, 0, 255, 0, 255}, {"red", true, 255, 0, 0, 255},
        {"fuchsia", true, 255, 0, 255, 255}, {"Red", false},                     {"#F00", false},
        {"#gggggg", false},                  {"", false},                        {"#", false},
    };
    for (const ColorCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        RovedEngine::Color color{};
        ASSERT_EQ(ColorUtil::TryParseColor(Str(c.text), color), c.parses);
        if (c.parses)
        {
            EXPECT_EQ(color.r, c.r / 255.0f);
            EXPECT_EQ(color.g, c.g / 255.0f);
            EXPECT_EQ(color.b, c.b / 255.0f);
            EXPECT_EQ(color.a, c.a / 255.0f);
        }
    }
    // 0.5 * 255 is 127.5 and is cut to 127, hence 7f and not 80. The text carries no '#';
    // AddColorTag below puts one in.
    EXPECT_EQ(Utf8(ColorUtil::ToColorString(RovedEngine::Color{1, 0.5f, 0, 1})), "ff7f00ff");
    EXPECT_EQ(Utf8(ColorUtil::ToColorRGBString(RovedEngine::Color{1, 0.5f, 0, 0})), "ff7f00");
    EXPECT_EQ(Utf8(ColorUtil::AddColorTag(Str("t"), RovedEngine::Color{1, 0, 0, 1})), "<color=#ff0000ff>t</color>");
    // TryParseColor returns false for the same text.
    EXPECT_THROW(ColorUtil::ParseColor(Str("Red")), ri2var::Ri2VarExceptionWrapper);
}

TEST_F(CellParsingTest, TagsAcceptedByTheCallbackDisappear)
{
    std::vector<std::pair<std::string, std::string>> seen;
    // Records each call, accepted or not. Returning true removes the tag from the text; "v" is
    // accepted for the sake of the "<=v>" case.
    auto acceptB = [&](String* name, String* value) {
        seen.emplace_back(Utf8(name), Utf8(value));
        return Utf8(name) == "b" || Utf8(name) == "v";
    };
    EXPECT_EQ(Utf8(ParserUtil::ParseTags(Str("a<b>c"), acceptB)), "ac");
    // A refused tag stays in the text with its brackets.
    EXPECT_EQ(Utf8(ParserUtil::ParseTags(Str("a<x>c"), acceptB)), "a<x>c");
    EXPECT_EQ(Utf8(ParserUtil::ParseTags(Str("a<b"), acceptB)), "a<b");
    EXPECT_EQ(Utf8(ParserUtil::ParseTags(Str("<<b>"), acceptB)), "<"); // a later '<' can still start a tag
    seen.clear();
    // With nothing before the '=', the part after it is handed over as the name and the value is
    // empty.
    EXPECT_EQ(Utf8(ParserUtil::ParseTags(Str("<=v>"), acceptB)), "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("v"), std::string("")));
    seen.clear();
    // A second '=' makes the tag malformed: the callback is not even asked.
    ParserUtil::ParseTags(Str("<a=b=c>"), acceptB);
    EXPECT_TRUE(seen.empty());
}

TEST_F(CellParsingTest, PivotAndScaleTexts)
{
    // The two parts differ, so a mix-up of x and y would show.
    RovedEngine::Vector2 fallback{0.1f, 0.2f};
    // A text with one axis leaves the other at 0.5, not at the fallback: "x=0.25" gives y 0.5. The
    // fallback serves the empty text.
    const std::tuple<const char*, float, float> pivots[] = {
        {"TopLeft", 0, 1}, {"4", 0.5f, 0.5f}, {"9", 0.5f, 0.5f}, {"x=0.25", 0.25f, 0.5f}, {"", 0.1f, 0.2f}};
    for (const auto& [text, x, y] : pivots)
    {
        RovedEngine::Vector2 v = ParserUtil::ParsePivot(Str(text), fallback);
        EXPECT_EQ(v.x, x) << text;
        EXPECT_EQ(v.y, y) << text;
    }
    EXPECT_THROW(ParserUtil::ParsePivot(Str("z=1"), fallback), ri2var::Ri2VarExceptionWrapper);
    RovedEngine::Vector2 scale = ParserUtil::ParseScale(Str("2"), fallback);
    EXPECT_EQ(scale.x, 2);
    EXPECT_EQ(scale.y, 2);
    // Unlike a pivot, a scale takes the axis that is not named from the fallback, here x = 0.1.
    scale = ParserUtil::ParseScale(Str("y=3"), fallback);
    EXPECT_EQ(scale.x, 0.1f);
    EXPECT_EQ(scale.y, 3);
    RovedEngine::Vector2 v{};
    // The call returns false and still fills the vector with the defaults it was given.
    EXPECT_FALSE(ParserUtil::TryParseVector2(Str("   "), v, 7, 8));
    EXPECT_EQ(v.x, 7);
}

TEST_F(CellParsingTest, ColumnReadersMatchTheHeaderExactly)
{
    auto* grid = ri2var::New<StringGrid>(Str("g"), StringGridType::Csv, Str("FileName,version\nbg.png,3"));
    StringGridRow* row = grid->get_Rows()->get_Item(1);
    EXPECT_EQ(Utf8(AdvParser::ParseCell<String*>(row, AdvColumnName::FileName)), "bg.png");
    EXPECT_EQ(AdvParser::ParseCellOptional<int32_t>(row, AdvColumnName::Version, 1), 1); // "version" is not "Version"
    EXPECT_EQ(m_Log.Count(), 0u);
    // The same missing column read as required gives 0 and logs, where the optional read above
    // stayed silent.
    EXPECT_EQ(AdvParser::ParseCell<int32_t>(row, AdvColumnName::Version), 0);
    EXPECT_EQ(ErrorsContaining("CellReadFailed"), 1u);
    EXPECT_EQ(Utf8(AdvParser::ToColumnName(AdvColumnName::ThumbnailVersion)), "ThumbnailVersion");
}

// A command reads the row it was made from: by member or by header text, and
// "no value" for a missing or empty cell where a number is optional.
TEST_F(CellParsingTest, CommandReadersReadTheCommandsRow)
{
    // Arg1 holds a number, Arg2 is empty, Arg3 holds text and there is no Arg4 column: one column
    // for each outcome below.
    auto* grid = ri2var::New<StringGrid>(Str("book:cmd"), StringGridType::Tsv,
                                         Str("Command\tArg1\tArg2\tArg3\nSay\t1.5\t\tx"));
    auto* command = ri2var::New<ScenarioFakes::ProbeCommand>(Str("Say"), grid->get_Rows()->get_Item(1));

    System::Nullable<float> x = command->ParseCellOptionalNull<float>(AdvColumnName::Arg1);
    EXPECT_TRUE(x.hasValue);
    EXPECT_EQ(x.value, 1.5f);
    EXPECT_FALSE(command->ParseCellOptionalNull<float>(AdvColumnName::Arg2).hasValue); // empty cell
    EXPECT_FALSE(command->ParseCellOptionalNull<float>(AdvColumnName::Arg4).hasValue); // no such column
    EXPECT_EQ(m_Log.Count(), 0u);

    // An unparsable number still gives a value: 0, after messages 8 and 6.
    System::Nullable<float> bad = command->ParseCellOptionalNull<float>(AdvColumnName::Arg3);
    EXPECT_TRUE(bad.hasValue);
    EXPECT_EQ(bad.value, 0.0f);
    EXPECT_EQ(ErrorsContaining("CellParseError"), 1u);
    EXPECT_EQ(ErrorsContaining("CellReadFailed"), 1u);

    String* text = nullptr;
    EXPECT_TRUE(command->TryParseCell<String*>(Str("Arg3"), text));
    EXPECT_EQ(Utf8(text), "x");
    // An empty cell counts as a failed read even when the wanted type is text.
    EXPECT_FALSE(command->TryParseCell<String*>(AdvColumnName::Arg2, text));
    EXPECT_EQ(command->ParseCell<float>(Str("Arg1")), 1.5f);
}
} // namespace
