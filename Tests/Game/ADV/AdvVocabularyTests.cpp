// The scenario vocabulary: the author's reference in docs/scenario-reference.md agrees with the
// table, and the tables themselves hold what the readers rely on.

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Graphic/AdvGraphicInfo.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

#include <fstream>
#include <sstream>

using namespace Zurad;

namespace
{
class AdvVocabularyTest : public AdvTests::AdvTest
{
protected:
    static std::string Reference()
    {
        std::ifstream file(std::string(ROVED_SOURCE_DIR) + "/docs/scenario-reference.md");
        std::stringstream text;
        text << file.rdbuf();
        std::string reference = text.str();
        EXPECT_TRUE(reference.starts_with("# Scenario author's reference")) << "docs/scenario-reference.md";
        return reference;
    }
    // The table rows ("| `...") of one "## " subsection, in order.
    static std::vector<std::string> TableRows(const std::string& reference, const std::string& heading)
    {
        size_t start = reference.find("\n## " + heading);
        EXPECT_NE(start, std::string::npos) << heading;
        size_t end = reference.find("\n## ", start + 1);
        std::istringstream lines(reference.substr(start, end == std::string::npos ? std::string::npos : end - start));
        std::vector<std::string> rows;
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("| `"))
                rows.push_back(line);
        return rows;
    }
    static std::string Code(std::string_view text)
    {
        std::string code;
        for (char c : text)
            code += c == '|' ? std::string("\\|") : std::string(1, c);
        return "`" + code + "`";
    }
    static std::string Row(std::initializer_list<std::string> cells)
    {
        std::string row = "|";
        for (const std::string& cell : cells)
            row += " " + cell + " |";
        return row;
    }
};

TEST_F(AdvVocabularyTest, TheAuthorsReferenceListsEveryWordOfTheTables)
{
    const std::string reference = Reference();
    std::vector<std::string> commands;
    for (const auto& command : AdvVocabulary::kCommands)
        commands.push_back(Row({Code(command.keyword), std::string(command.effect), std::string(command.columns)}));
    std::vector<std::string> controls;
    for (const auto& control : AdvVocabulary::kPageControls)
        controls.push_back(Row({Code(control.name), std::string(control.meaning)}));
    EXPECT_EQ(TableRows(reference, "Commands"), commands);
    EXPECT_EQ(TableRows(reference, "Labels, entities, page control and macros"), controls);

    std::vector<std::string> expressions;
    for (const auto& op : AdvVocabulary::kOperators)
        expressions.push_back(Row({Code(op.text), std::to_string(op.priority), std::string(op.meaning)}));
    for (const auto& function : AdvVocabulary::kFunctions)
        expressions.push_back(
            Row({Code(function.name), std::to_string(function.argCount), std::string(function.meaning)}));
    EXPECT_EQ(TableRows(reference, "Parameters and expressions"), expressions);

    std::vector<std::string> tags;
    for (const auto& tag : AdvVocabulary::kTextTags)
        tags.push_back(Row({Code(tag.name), std::string(tag.meaning)}));
    EXPECT_EQ(TableRows(reference, "Text tags"), tags);

    for (const System::EnumMember& column : EnumMembers(AdvColumnName{}))
        EXPECT_NE(reference.find("`" + Utf8(Str(column.name)) + "`"), std::string::npos) << Utf8(Str(column.name));
    for (std::string_view word :
         {AdvVocabulary::kParamSheetName, AdvVocabulary::kMacroSheetName, AdvVocabulary::kMacroEndKeyword,
          AdvVocabulary::kCommentKeyword, AdvVocabulary::kCommentPrefix, AdvVocabulary::kDebugLogCommand,
         AdvVocabulary::kMarot2DFileType})
        EXPECT_NE(reference.find(Code(word)), std::string::npos) << word;
    for (const System::EnumMember& playType : EnumMembers(MotionPlayType{}))
        EXPECT_NE(reference.find("`" + Utf8(Str(playType.name)) + "`"), std::string::npos) << Utf8(Str(playType.name));
}

TEST_F(AdvVocabularyTest, TheTablesHoldWhatTheReadersRelyOn)
{
    // The operator search takes the first entry whose text stands at the position:
    // no text may begin with the whole text of an earlier entry.
    for (size_t i = 0; i < AdvVocabulary::kOperators.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(AdvVocabulary::kOperators[i].text.starts_with(AdvVocabulary::kOperators[j].text))
                << AdvVocabulary::kOperators[i].text << " hidden by " << AdvVocabulary::kOperators[j].text;
    // Every command has its own keyword, found by the factory under its index.
    for (const auto& command : AdvVocabulary::kCommands)
        EXPECT_EQ(AdvCommandParser::FindCommandIndex(Str(std::string(command.keyword))), command.index)
            << command.keyword;
    // Every text tag has its own name, at the position of its kind.
    for (size_t i = 0; i < AdvVocabulary::kTextTags.size(); ++i)
    {
        EXPECT_EQ(size_t(AdvVocabulary::kTextTags[i].kind), i) << AdvVocabulary::kTextTags[i].name;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(AdvVocabulary::kTextTags[i].name, AdvVocabulary::kTextTags[j].name);
    }
    // A function name must not read as a number, a bool or a text.
    for (const auto& function : AdvVocabulary::kFunctions)
        EXPECT_EQ(ExpressionToken::CreateToken(Str(std::string(function.name)))->get_Type(),
                  ExpressionToken::TokenType::Function);
}
} // namespace
