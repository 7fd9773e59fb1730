// Scenario sheets made into labels, pages and commands: label rows, comment rows,
// extra commands, text records, entities and macros.

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvMacroManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Tests/Game/ADV/ParamTestSupport.h"
#include "Tests/Game/ADV/ScenarioFakes.h"

using namespace Zurad;
using namespace AdvTests;
using namespace ScenarioFakes;

namespace
{
// Cells are matched by position, so empty ones need their tabs: in "Say\tc\t\t\t\tbye" the four
// tabs after "c" pass over Arg2, Arg3 and PageCtrl to reach Text.
constexpr const char* kHeader = "Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n";

// Turns sheets written as strings into scenarios and reads back what was made of them. Settings
// and macros are new for each test; commands come from the probe creator, whose objects tell their
// keyword and first argument.
class ScenarioDataTest : public AdvTest
{
protected:
    void SetUp() override
    {
        AdvTest::SetUp();
        InstallProbeCreator();
        m_Settings = ri2var::New<AdvSettingDataManager>();
        // The entity tests rest on the values of this sheet, such as 3 for "n".
        m_Settings->get_DefaultParam()->ParseGrid(SheetGrid("Param", kParamSheet), nullptr);
        m_Macros = ri2var::New<AdvMacroManager>();
    }
    void TearDown() override
    {
        // Creators are held statically and would otherwise go on making commands in later tests.
        AdvCommandParser::ClearCustomCommandCreators();
        AdvTest::TearDown();
    }

    // Labels, pages, commands and jumps are ready on return. Macros are expanded during Init, so
    // AddMacros has to come before this call.
    AdvScenarioData* Scenario(const std::string& sheet, const std::string& rows)
    {
        auto* data = ri2var::New<AdvScenarioData>(Str(sheet), SheetGrid(sheet, kHeader + rows));
        data->Init(m_Settings, m_Macros);
        return data;
    }
    void AddMacros(const std::string& rows)
    {
        // A failed ASSERT leaves only this helper; the test itself goes on, with the failure
        // recorded.
        ASSERT_TRUE(m_Macros->TryAddMacroSheet(Str("Macro"), SheetGrid("Macro", kHeader + rows)));
    }
    // Lists the labels in sheet order, beginning with the one that carries the sheet's name.
    static std::vector<std::string> Labels(AdvScenarioData* data)
    {
        std::vector<std::string> names;
        for (AdvScenarioLabelData* label : *data->get_ScenarioLabels())
            names.push_back(Utf8(label->get_ScenarioLabel()));
        return names;
    }
    // Keyword:argument of every command of a label, page by page ("|" between pages).
    static std::string Pages(AdvScenarioLabelData* label)
    {
        std::string text;
        for (AdvScenarioPageData* page : *label->get_PageDataList())
        {
            // The separator is written only once there is text, so an empty first page leaves no
            // trace in the result.
            if (!text.empty())
                text += " | ";
            for (AdvCommand* command : *page->get_CommandList())
            {
                // The cast is unchecked, so this may only be used on labels whose commands were
                // all made by the probe creator.
                auto* probe = static_cast<ProbeCommand*>(command);
                // A space follows each command, the last one of a page too, which is why expected
                // strings end in a space and have two before "|".
                text += probe->Keyword() + ":" + probe->Argument() + " ";
            }
        }
        return text;
    }

    AdvSettingDataManager* m_Settings = nullptr;
    AdvMacroManager* m_Macros = nullptr;
};

TEST_F(ScenarioDataTest, LabelRowsCutTheSheetIntoLabels)
{
    // The 1 beside "*start" is what makes get_IsTypeOne true. Neither the "//" row nor the Comment
    // row gives a command, and "**local" becomes "Main*local" both as a label and as a jump
    // target.
    AdvScenarioData* data = Scenario("Main", "*start\t1\n"
                                             "Say\ta\n"
                                             "// commented out\n"
                                             "Comment\tnot a command\n"
                                             "**local\n"
                                             "Go\t*start\n"
                                             "Go\t**local\n");
    EXPECT_EQ(Labels(data), (std::vector<std::string>{"Main", "start", "Main*local"}));
    // The sheet's own label exists even when no row stands before the first label row; it is just
    // empty.
    EXPECT_EQ(data->FindScenarioLabelData(Str("Main"))->get_CommandList()->get_Count(), 0);
    EXPECT_TRUE(data->FindScenarioLabelData(Str("start"))->get_IsTypeOne());
    EXPECT_FALSE(data->FindScenarioLabelData(Str("Main*local"))->get_IsTypeOne());
    EXPECT_EQ(Utf8(data->FindNextScenarioLabelData(Str("start"))->get_ScenarioLabel()), "Main*local");
    EXPECT_EQ(data->FindNextScenarioLabelData(Str("Main*local")), nullptr);
    ASSERT_EQ(data->get_JumpDataList()->get_Count(), 2);
    EXPECT_EQ(Utf8(data->get_JumpDataList()->get_Item(1)->get_JumpLabel()), "Main*local");
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(ScenarioDataTest, BadLabelsAndUnknownCommandsAreReported)
{
    AdvScenarioData* data = Scenario("Main", "*\n"
                                             "Nope\tx\n"
                                             "Say\ta\n"
                                             "*dup\n"
                                             "Say\tb\n"
                                             "*dup\n"
                                             "Say\tc\n"
                                             "*after\n");
    const std::string unknown = Utf8(LanguageAdvMessages::GetText(LanguageAdvMessage::UnknownCommand));
    const std::string duplicate = Utf8(LanguageAdvMessages::GetText(LanguageAdvMessage::DuplicateLabel));
    EXPECT_EQ(ErrorsContaining(unknown), 2u); // the lone '*' and "Nope"
    EXPECT_EQ(ErrorsContaining(duplicate), 1u);
    // The duplicate ends the labels: "after" is never built.
    EXPECT_EQ(Labels(data), (std::vector<std::string>{"Main", "dup"}));
    // Errors in the rows do not keep the sheet from counting as initialised.
    EXPECT_TRUE(data->get_IsInit());

    // A jump target has to begin with '*'; a plain word is reported.
    Scenario("Other", "Go\tnolabel\n");
    EXPECT_EQ(ErrorsContaining(Utf8(LanguageAdvMessages::GetText(LanguageAdvMessage::NotScenarioLabel))), 1u);
}

TEST_F(ScenarioDataTest, PagesEndAfterPageEndingCommandsAndExtrasFollowTheirCommand)
{
    AdvScenarioLabelData* label = Scenario("Main", "Say\t1\nEnd\t2\nSay\t3\n")->FindScenarioLabelData(Str("Main"));
    // End belongs to the page it closes, and the next command opens a new page.
    EXPECT_EQ(Pages(label), "Say:1 End:2  | Say:3 ");
    label = Scenario("Main", "Say\t1\nEnd\t2\nEnd\t3\n")->FindScenarioLabelData(Str("Main"));
    // The closing End of the sheet opens no empty third page: two Ends give pages 0 and 1, and
    // asking for page 2 gives null.
    EXPECT_EQ(label->get_PageNum(), 2);
    EXPECT_EQ(label->GetPageData(1)->get_PageNo(), 1);
    EXPECT_EQ(label->GetPageData(2), nullptr);

    // Each Pair gets its two extras right behind it; the extras have no row.
    label = Scenario("Main", "Pair\ta\nPair\tb\n")->FindScenarioLabelData(Str("Main"));
    EXPECT_EQ(Pages(label), "Pair:a Say: Say: Pair:b Say: Say: ");
    // Code that reads a command's row has to allow for null, as extras are made without one.
    EXPECT_EQ(label->GetPageData(0)->GetCommand(1)->get_RowData(), nullptr);
}

TEST_F(ScenarioDataTest, TextRecordsReadThePageControlCell)
{
    // The four rows differ in their PageCtrl and Text cells: a number, the word Br, an empty
    // PageCtrl, and neither cell.
    AdvScenarioLabelData* label =
        Scenario("Main", "Say\ta\t\t\t2.5\thello\nSay\tb\t\t\tBr\thi\nSay\tc\t\t\t\tbye\nSay\td\n")
            ->FindScenarioLabelData(Str("Main"));
    AdvTextDataList* records = label->GetPageData(0)->get_TextDataList();
    ASSERT_EQ(records->get_Count(), 4);
    // A number in the cell is a waiting time and at the same time ends the page, as the next two
    // checks show.
    EXPECT_EQ(records->get_Item(0)->get_WaitTime(), 2.5f);
    EXPECT_EQ(records->get_Item(0)->get_PageCtrlType(), AdvPageControlType::PageEnd);
    EXPECT_TRUE(records->get_Item(0)->get_IsNextPage());
    EXPECT_TRUE(records->get_Item(1)->get_IsLineBreak());
    EXPECT_FALSE(records->get_Item(1)->get_IsNextPage());
    // An empty control cell beside a text still moves on to the next page; only Br holds the text
    // on the page.
    EXPECT_TRUE(records->get_Item(2)->get_IsNextPage());
    EXPECT_TRUE(records->get_Item(3)->get_IsEmpty());
    EXPECT_TRUE(records->get_Item(3)->get_IsNoText());
}

TEST_F(ScenarioDataTest, TheErrorCheckReportsATextThatWillNotParseWhenTheSheetIsRead)
{
    for (bool errorCheck : {false, true})
    {
        // The log is emptied for each round, so the second count does not include what the first
        // round logged.
        m_Log.Clear();
        // The flag is static: it is set just for this one parse and turned off before the check,
        // so that later tests do not run with it.
        AdvCommand::set_IsEditorErrorCheck(errorCheck);
        // No parameters to read the tag's value from: the text does not parse.
        Scenario("Main", "Say\ta\t\t\t\t<param=nobody>\nSay\tb\t\t\t\tplain\n");
        AdvCommand::set_IsEditorErrorCheck(false);
        EXPECT_EQ(ErrorsContaining("NovelTextParseError"), errorCheck ? 1u : 0u) << errorCheck;
    }
}

TEST_F(ScenarioDataTest, EntitiesTakeDefaultParameterValues)
{
    struct Case
    {
        const char* cell;
        const char* expanded;
        bool entity;
    };
    const Case cases[] = {
        {"&n", "3", true},
        {"a&n.b", "a3.b", true}, // the name ends at the period
        {"&n\xE2\x80\xAFx", "3\xE2\x80\xAFx", true}, // and at any white space: U+202F
        {"&n\xE1\x9A\x80x", "3\xE1\x9A\x80x", true}, // U+1680
        {"[&s]", "[ab]", true},
        {"&&n", "&3", true}, // "&n" is unknown, so the second '&' starts "n"
        {"x&", "x&", false}, // a trailing '&' stays
        {"&unknown", "&unknown", false},
        {"&Item[k].c", "&Item[k].c", false},
    };
    // Each cell is parsed in a sheet of its own, so command 0 of page 0 is the one made from it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cell);
        AdvScenarioData* data = Scenario("Main", std::string("Say\t") + c.cell + "\n");
        auto* probe =
            static_cast<ProbeCommand*>(data->FindScenarioLabelData(Str("Main"))->GetPageData(0)->GetCommand(0));
        EXPECT_EQ(probe->Argument(), c.expanded);
        // The flag tells whether something was replaced, not whether the cell holds an '&': "x&"
        // and "&unknown" leave it false.
        EXPECT_EQ(probe->get_IsEntityType(), c.entity);
        // The sheet row itself keeps the entity.
        EXPECT_EQ(Utf8(probe->get_SheetRowData()->ParseCellOptional<String*>(Str("Arg1"), nullptr)), c.cell);
    }
    // The static check flag must be off again once parsing is over.
    EXPECT_FALSE(AdvCommand::get_IsEntityCheck());
}

TEST_F(ScenarioDataTest, MacrosExpandWithTheCallersCellsDepthFirst)
{
    // Greet's label row gives defaults for Arg1 and Arg2 but none for Arg3. The row after its
    // EndMacro belongs to no macro and is passed over without a report.
    AddMacros("*Greet\tdefault\tlabelDefault\n"
              "Say\t%Arg1\n"
              "Say\t%Arg2\n"
              "Say\t%Arg3\n"
              "EndMacro\n"
              "between rows are ignored\n"
              "*Twice\n"
              "Greet\tfirst\n"
              "Say\tmiddle\n"
              "Greet\n"
              "EndMacro\n");
    EXPECT_TRUE(m_Macros->get_MacroTable()->ContainsKey(Str("Greet")));
    // Greet gives three commands and Twice seven: three from "Greet first", then "middle", then
    // three from a Greet without arguments. Each inner call is expanded where it stands, so
    // "middle" comes between the two.
    AdvScenarioLabelData* label = Scenario("Main", "Greet\tcaller\n"
                                                   "Twice\n")
                                      ->FindScenarioLabelData(Str("Main"));
    // Caller's cell, else the label row's, else "".
    EXPECT_EQ(Pages(label), "Say:caller Say:labelDefault Say: "
                            "Say:first Say:labelDefault Say: Say:middle Say:default Say:labelDefault Say: ");
    EXPECT_EQ(m_Log.Count(), 0u);

    EXPECT_TRUE(AdvMacroManager::IsMacroSheetName(Str("Macro2")));
    EXPECT_FALSE(AdvMacroManager::IsMacroSheetName(Str("Main")));
    // A sheet with another name is turned down with false and is not taken in as macros.
    EXPECT_FALSE(m_Macros->TryAddMacroSheet(Str("Main"), SheetGrid("Main", kHeader)));
}

TEST_F(ScenarioDataTest, ASelfCallingMacroStopsWithAnError)
{
    // The second Loop is refused and the first stays in force. Had the empty second one won, the
    // call below would make no command at all.
    AddMacros("*Loop\n"
              "Say\tonce\n"
              "Loop\n"
              "EndMacro\n"
              "*Loop\n"
              "EndMacro\n");
    EXPECT_EQ(ErrorsContaining("already a macro"), 1u);
    AdvScenarioLabelData* label = Scenario("Main", "Loop\n")->FindScenarioLabelData(Str("Main"));
    EXPECT_EQ(ErrorsContaining("too deeply"), 1u);
    // Each level makes one Say before it calls itself, so the number of commands equals the number
    // of levels entered.
    EXPECT_EQ(label->get_CommandList()->get_Count(), AdvVocabulary::kMacroDepthLimit);
}

TEST_F(ScenarioDataTest, AMacroCallingItselfTwicePerRowStopsAtTheRowLimit)
{
    // Depth alone allows 2^16 calls here.
    AddMacros("*Twice\n"
              "Say\tonce\n"
              "Twice\n"
              "Twice\n"
              "EndMacro\n");
    AdvScenarioLabelData* label = Scenario("Main", "Twice\n")->FindScenarioLabelData(Str("Main"));
    // Exactly one error: when the limit is hit the whole expansion stops, and the calls still
    // waiting at outer levels do not report it again.
    EXPECT_EQ(ErrorsContaining("too many rows"), 1u);
    // Each call brings three rows before EndMacro but only one command, so the commands stay below
    // the row limit.
    EXPECT_LT(label->get_CommandList()->get_Count(), AdvVocabulary::kMacroRowLimit);
}

TEST_F(ScenarioDataTest, TheLastCustomCreatorDecidesAndTheFactoryFillsIn)
{
    // Despite its name, this creator is added after the one that SetUp installed.
    ProbeCreator* first = ri2var::New<ProbeCreator>();
    AdvCommandParser::AddCustomCommandCreator(
        ri2var::MakeDelegate<AdvCreateCustomCommand, &ProbeCreator::Create>(first));
    AdvScenarioData* data = Scenario("Main", "Say\tx\n*label\n");
    // It was asked for both the Say row and the label row, so it comes before the earlier creator.
    EXPECT_EQ(first->_calls, 2);
    // The label row is no custom keyword: the built-in factory made it.
    EXPECT_NE(ri2var::As<AdvCommandScenarioLabel>(data->FindScenarioLabelData(Str("label"))->get_LabelCommand()),
              nullptr);

    // Keywords resolve exactly; rows without a command cell take the implicit names.
    auto* grid = SheetGrid("Main", std::string(kHeader) + "\tchara\n\t\t\t\t\ttext\n\t\t\t\tBr\n");
    // Item 0 is the header. A row with just Arg1 is a Character, while one with only a Text or
    // only a PageCtrl cell is a Text.
    EXPECT_EQ(Utf8(AdvCommandParser::ParseCommandName(grid->get_Rows()->get_Item(1))), "Character");
    EXPECT_EQ(Utf8(AdvCommandParser::ParseCommandName(grid->get_Rows()->get_Item(2))), "Text");
    EXPECT_EQ(Utf8(AdvCommandParser::ParseCommandName(grid->get_Rows()->get_Item(3))), "Text");
    // Case matters: "say" is not found, and -1 stands for no such keyword.
    EXPECT_EQ(AdvCommandParser::FindCommandIndex(Str("say")), -1);
    // Pins the keyword's place in the table; putting another keyword in front of it would shift
    // the number.
    EXPECT_EQ(AdvCommandParser::FindCommandIndex(Str("JumpSubroutine")), 36);
}
} // namespace

namespace
{
TEST_F(ScenarioDataTest, LabelsKnowWhereTheirFlowEnds)
{
    AdvScenarioData* data = Scenario("Main", "Say\tx\n"
                                             "*end\nEndScenario\n"
                                             "*jump\nJump\t*end\n"
                                             "*maybe\nJump\t*end\tn==3\n"
                                             "*ask\nSelectionEnd\n"
                                             "*back\nEndSubroutine\n"
                                             "*empty\n"
                                             "*last\nSay\ty\n");
    struct Case
    {
        const char* label;
        bool endFlow;
    };
    // "jump" always leaves, but the condition in "maybe" can fail and let the flow run on into the
    // next label. A label without commands, like "empty", runs on as well.
    for (const Case& c : {Case{"Main", false}, Case{"end", true}, Case{"jump", true}, Case{"maybe", false},
                          Case{"ask", true}, Case{"back", true}, Case{"empty", false}, Case{"last", false}})
        EXPECT_EQ(data->FindScenarioLabelData(Str(c.label))->IsEndFlow(), c.endFlow) << c.label;
    // An unknown label gives null, while a known label with nothing to load gives an empty list,
    // so callers have to tell the two apart.
    EXPECT_EQ(data->MakePreloadFileList(Str("nowhere"), 0, 5), nullptr);
    EXPECT_EQ(data->MakePreloadFileList(Str("end"), 0, 5)->get_Count(), 0);
}

TEST_F(ScenarioDataTest, APageEnteredInsideAnIfBlockSkipsToItsEnd)
{
    AdvScenarioPageData* page =
        Scenario("Main", "Say\ta\nElse\nSay\tb\nEndIf\nSay\tc\n")->FindScenarioLabelData(Str("Main"))->GetPageData(0);
    // The commands are Say 0, Else 1, Say 2, EndIf 3, Say 4. From 0 an Else turns up with no If
    // before it, so the start lies inside a block and running resumes at its EndIf, 3. From 4 no
    // block end follows, and the index stays.
    EXPECT_EQ(page->GetIfSkipIndex(0), 3);
    EXPECT_EQ(page->GetIfSkipIndex(4), 4);
    page = Scenario("Main", "Say\ta\nIf\tn==3\nSay\tb\nEndIf\n")->FindScenarioLabelData(Str("Main"))->GetPageData(0);
    // Here the If comes before the EndIf, so the block opens after the start and nothing is
    // skipped.
    EXPECT_EQ(page->GetIfSkipIndex(0), 0);
}
} // namespace

namespace
{
TEST_F(ScenarioDataTest, AnEntityCommandIsMadeAgainWithTheRunningValues)
{
    // While the sheet is read the entity takes the default value, so the parsed command says "3
    // apples" and is marked for being made again.
    AdvScenarioData* data = Scenario("Main", "Say\t&n apples\t\t\t\thi\nSay\tplain\n");
    AdvScenarioPageData* page = data->FindScenarioLabelData(Str("Main"))->GetPageData(0);
    auto* parsed = static_cast<ProbeCommand*>(page->GetCommand(0));
    ASSERT_TRUE(parsed->get_IsEntityType());

    auto* dataManager = ri2var::New<AdvDataManager>();
    auto* engine = ri2var::New<AdvEngine>();
    engine->set_DataManager(dataManager);
    // Defaults go in before n is set to 7; in the other order the default 3 would take its place
    // again.
    engine->get_Param()->InitDefaultAll(m_Settings->get_DefaultParam());
    engine->get_Param()->TrySetParameter(Str("n"), ExpressionValue::FromInt(7));

    auto* running = static_cast<ProbeCommand*>(parsed->CreateEntityCommand(engine));
    ASSERT_NE(running, parsed);
    EXPECT_EQ(running->Argument(), "7 apples");
    // The new command has its entities already replaced, so it counts as a plain one.
    EXPECT_FALSE(running->get_IsEntityType());
    // The page's text record now points at the new command; the page keeps the parsed one.
    EXPECT_EQ(running->get_TextDataInPage(), parsed->get_TextDataInPage());
    EXPECT_EQ(parsed->get_TextDataInPage()->get_Command(), running);
    EXPECT_EQ(page->GetCommand(0), parsed);
    // A command without entities is itself.
    EXPECT_EQ(page->GetCommand(1)->CreateEntityCommand(engine), page->GetCommand(1));
}
} // namespace
