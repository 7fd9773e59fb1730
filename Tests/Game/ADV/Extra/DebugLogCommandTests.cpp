// The debug-log command a project adds with its custom-command component: made
// from its keyword, logging its Text cell, added to the parser once however often
// the engine boots, and unknown without the component.

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Extra/AdvDebugLogCommand.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

using namespace Zurad;
using namespace AdvTests;

namespace
{
class DebugLogCommandTest : public AdvTest
{
protected:
    void TearDown() override
    {
        // Creators are kept in a static list, so the one registered by a test here would otherwise
        // still answer in the next test.
        Zurad::AdvCommandParser::ClearCustomCommandCreators();
        AdvTest::TearDown();
    }
    Zurad::StringGridRow* RowOf(const std::string& command, const std::string& text)
    {
        // RowOf("Wait", "") gives the header line and one row with an empty Text cell; the data
        // top index skips the header and picks that row.
        auto* grid = ri2var::New<Zurad::StringGrid>(Str("fixture:debug"), Zurad::StringGridType::Tsv,
                                             Str("Command\tText\n" + command + "\t" + text + "\n"));
        return grid->get_Rows()->get_Item(grid->get_DataTopIndex());
    }
};
} // namespace

TEST_F(DebugLogCommandTest, TheComponentsKeywordMakesACommandThatLogsItsText)
{
    // Starting from an empty list makes the first creation a true "unknown keyword" case, which
    // must return null and log an error.
    Zurad::AdvCommandParser::ClearCustomCommandCreators();
    Zurad::StringGridRow* row = RowOf(std::string(Zurad::AdvVocabulary::kDebugLogCommand), "hello there");
    EXPECT_EQ(Zurad::AdvCommandParser::CreateCommandFromRow(row, nullptr), nullptr) << "unknown without the component";
    EXPECT_GE(ErrorsContaining(""), 1u);
    // Counted after the failed creation, so a mention of the row's text in that error cannot pass
    // for the command's own output.
    const size_t logged = m_Log.CountContaining("hello there");

    auto* component = ri2var::New<Zurad::AdvDebugLogCommandComponent>();
    // The same component goes through three boots, yet the delegate must hold one entry, or a
    // keyword would be offered to it repeatedly.
    for (int boot = 0; boot < 3; ++boot)
        ri2var::CallVirtual<&Zurad::AdvCustomCommandManager::OnBootInit>(component);
    EXPECT_EQ(Zurad::AdvCommandParser::OnCreateCustomCommand->GetInvocationCount(), 1) << "once per component";

    // As yields null for another type, so the assertion below checks both that a command was made
    // and that it is the debug-log one.
    auto* command = ri2var::As<Zurad::AdvCommandDebugLog>(Zurad::AdvCommandParser::CreateCommandFromRow(row, nullptr));
    ASSERT_NE(command, nullptr);
    ri2var::CallVirtual<&Zurad::AdvCommand::DoCommand>(command, nullptr);
    EXPECT_EQ(m_Log.CountContaining("hello there"), logged + 1);
    EXPECT_FALSE(ri2var::CallVirtual<&Zurad::AdvCommand::Wait>(command, nullptr)) << "the scenario goes on at once";
    // This accepts whatever the parser makes of Wait, as long as it is not the debug-log command.
    EXPECT_EQ(ri2var::As<Zurad::AdvCommandDebugLog>(Zurad::AdvCommandParser::CreateCommandFromRow(RowOf("Wait", ""), nullptr)),
              nullptr)
        << "other keywords fall through to the built-in commands";
}

TEST_F(DebugLogCommandTest, TheTextHitLoggerWritesTheClickedSpansArgument)
{
    auto* area = ri2var::New<Zurad::NovelTextClickArea>();
    area->set_EventArg(Str("link:glossary"));
    auto* logger = ri2var::New<Zurad::AdvTextHitLogger>();
    const size_t before = m_Log.CountContaining("link:glossary");
    logger->OnHit(area);
    EXPECT_EQ(m_Log.CountContaining("link:glossary"), before + 1);
    // The error count below covers the whole test, so it shows that neither the real hit nor the
    // null one logged an error or exception.
    logger->OnHit(nullptr);
    EXPECT_EQ(ErrorsContaining(""), 0u) << "no area, nothing written";
}
