// Chapters loaded through the asset files from a folder, and the data manager
// importing their sheets, finding labels and walking jumps for downloads.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvJumpManager.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Tests/Game/ADV/ParamTestSupport.h"
#include "Tests/Game/ADV/ScenarioFakes.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Zurad;
using AdvTests::FakePlatform;
using AdvTests::SheetGrid;

namespace
{
// Runs an enumerator to its end, entering every enumerator it yields (as the
// engine waits for a yielded coroutine); false when it runs past the frame limit.
bool RunToEnd(System::Collections::IEnumerator* routine, const std::function<void()>& frame, int maxSteps = 2000)
{
    // The top of the stack is the routine now running. A yielded enumerator goes on top and runs
    // to its end before the one that yielded it continues.
    std::vector<ri2var::CoroutineEnumerator*> stack{ri2var::As<ri2var::CoroutineEnumerator>(routine)};
    // A step is one MoveNext, not one frame, and the empty stack is only noticed at the start of a
    // following step. With a limit of 2, a routine passes only if its first MoveNext already ends
    // it: step 0 pops it, step 1 returns true.
    for (int step = 0; step < maxSteps; ++step)
    {
        if (stack.empty())
            return true;
        ri2var::CoroutineEnumerator* top = stack.back();
        if (!top->MoveNext())
        {
            // A finished routine is popped without calling frame, so its caller resumes within the
            // same frame.
            stack.pop_back();
            continue;
        }
        // Whatever is yielded that is no coroutine enumerator, null included, counts as a wait of
        // one frame.
        if (auto* inner = ri2var::As<ri2var::CoroutineEnumerator>(top->get_Current()))
            stack.push_back(inner);
        else
            frame();
    }
    return false;
}

System::Collections::IEnumerator* Enumerator(ri2var::Coroutine routine)
{
    return static_cast<System::Collections::IEnumerator*>(routine.ToManaged());
}

// Keeps the order of the list, so a comparison checks the load order as well as the names.
std::vector<std::string> SheetNames(StringGridList* grids)
{
    std::vector<std::string> names;
    for (StringGrid* grid : *grids)
        names.push_back(Utf8(grid->get_SheetName()));
    return names;
}

// Loads chapters through an AssetFileManager over a temporary folder. A test puts its sheets there
// with Write, then drives the load with RunToEnd and Frame.
class ChapterLoadingTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        AdvPlatform::Install(ri2var::New<FakePlatform>(Str(m_Folder.Path())));
        // The static instance is cleared before the component is added, so a manager left from an
        // earlier test cannot stand in for the new one.
        AssetFileManager::s_Instance = nullptr;
        AssetFileManager* manager =
            ri2var::New<RovedEngine::GameObject>(Str("Files"))->AddComponent<AssetFileManager>();
        manager->get_Settings()->set_LoadType(AssetFileLoadType::PerFileType);
        // Write puts its files under StreamingAssets, so the Csv type has to be read from there.
        manager->get_Settings()->FindSettingByType(AssetFileType::Csv)->set_UseStreamingAssetsFlag(true);
    }
    void TearDown() override
    {
        // The instance and the platform are static and would outlive this test, with the platform
        // still naming its temporary folder.
        AssetFileManager::s_Instance = nullptr;
        AdvPlatform::Install(nullptr);
        ScriptTest::TearDown();
    }
    void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::path file = std::filesystem::path(m_Folder.Path()) / "StreamingAssets" / path;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary: the file is flushed and closed when this statement ends, so a
        // load started right after sees the whole text.
        std::ofstream(file) << text;
    }
    void Frame()
    {
        RunFrame();
        // Lets real time pass between frames, so that work finishing outside this thread can
        // arrive before RunToEnd uses up its steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    TemporaryFolder m_Folder;
    LogCapture m_Log;
};

TEST_F(ChapterLoadingTest, BooksLoadInOrderThenTheFilesOfAListBook)
{
    // Five rows exercise different rules: plain books load in row order, BookList.tsv stands for
    // the files it lists, the row starting with "//" is skipped, and the path leading out of the
    // folder is refused.
    Write("chapters/ch1.tsv", "Book\tVersion\n"
                              "book1.tsv\t0\n"
                              "BookList.tsv\t0\n"
                              "//book9.tsv\t0\n"
                              "book3.tsv\t0\n"
                              "../outside.tsv\t0\n");
    Write("chapters/book1.tsv", "Command\tArg1\nSay\tone");
    Write("chapters/book3.tsv", "Command\tArg1\nSay\tthree");
    // The listed names carry no extension, and the first lacks the folder too; both are found
    // under Sheets beside the chapter.
    Write("chapters/BookList.tsv", "FileName\tVersion\nlisted1\t\nSheets/listed2\t1\n");
    Write("chapters/Sheets/listed1.tsv", "Command\tArg1\nSay\tl1");
    Write("chapters/Sheets/listed2.tsv", "Command\tArg1\nSay\tl2");
    // This file exists, so its absence from the result comes from the path check and not from a
    // failed read.
    Write("outside.tsv", "Command\nSay");

    auto* chapter = ri2var::New<AdvChapterData>(Str("ch1"));
    ASSERT_TRUE(RunToEnd(Enumerator(chapter->LoadAsync(Str("chapters/ch1.tsv"), 0)), [this] { Frame(); }));
    // book3 comes before listed1 although its row follows the list's: the files of a list book
    // wait until the plain books are in.
    EXPECT_EQ(SheetNames(chapter->get_DataGridList()),
              (std::vector<std::string>{"book1", "book3", "listed1", "listed2"}));
    EXPECT_EQ(m_Log.CountContaining("The path \"../outside.tsv\" leads outside"), 1u);

    // Made twice on purpose of the check below: a second call must not add the sheets again, so
    // the count stays at 4 and does not become 8.
    chapter->MakeGridList();
    chapter->MakeGridList();
    EXPECT_EQ(chapter->get_ScenarioList()->get_Count(), 4);
    EXPECT_EQ(chapter->get_SettingList()->get_Count(), 0);
}

// ---- The data manager ----

const std::string kHeader = "Command\tArg1\n";

// Feeds the data manager with sheets built in memory, without files. Chapters are added first,
// then a boot call turns their sheets into scenarios and macros; the probe commands let a test
// read back which row a command came from.
class DataManagerTest : public AdvTests::AdvTest
{
protected:
    void SetUp() override
    {
        AdvTest::SetUp();
        ScenarioFakes::InstallProbeCreator();
        m_Data = ri2var::New<AdvDataManager>();
    }
    void TearDown() override
    {
        // The creators are registered statically, so one left in place would also make the
        // commands of later tests.
        AdvCommandParser::ClearCustomCommandCreators();
        AdvTest::TearDown();
    }
    // Fills the grid list directly in place of a load. Chapters are kept in the order of the
    // calls, which matters when two of them hold a sheet of the same name. The rows must bring
    // their own header line.
    AdvChapterData* Chapter(const char* name, std::initializer_list<std::pair<std::string, std::string>> sheets)
    {
        auto* chapter = ri2var::New<AdvChapterData>(Str(name));
        for (const auto& [sheet, rows] : sheets)
            chapter->get_DataGridList()->Add(SheetGrid(sheet, rows));
        m_Data->get_SettingDataManager()->AddChapter(chapter);
        return chapter;
    }

    AdvDataManager* m_Data = nullptr;
};

TEST_F(DataManagerTest, TheFirstSheetOfANameWinsAndSettingSheetsGoToTheirTables)
{
    Chapter("one", {{"Main", kHeader + "*a\nSay\tfirst\n"}, {"Param", "Label\tType\tValue\nflag\tBool\ttrue\n"}});
    Chapter("two",
            {{"Main", kHeader + "*b\nSay\tsecond\n"}, {"Macro", kHeader + "*M\nSay\tm\nEndMacro\n"}, {"Setting", ""}});
    // Settings are imported before the scenarios are made, since entities in scenario rows take
    // their values from the default parameters while a sheet is read.
    for (AdvChapterData* chapter : *m_Data->get_SettingDataManager()->get_Chapters())
        m_Data->get_SettingDataManager()->ImportChapterSettings(chapter);
    m_Data->BootInitScenario();
    EXPECT_NE(m_Data->FindScenarioLabelData(Str("a")), nullptr);
    // "b" stands only in the second Main, so finding it would mean that the later sheet had
    // replaced the first or been merged into it.
    EXPECT_EQ(m_Data->FindScenarioLabelData(Str("b")), nullptr);
    EXPECT_EQ(m_Log.CountContaining("already a scenario sheet"), 1u);
    EXPECT_EQ(m_Log.CountContaining("reserved sheet name"), 1u);
    EXPECT_TRUE(m_Data->get_MacroManager()->get_MacroTable()->ContainsKey(Str("M")));
    AdvParamData* flag = nullptr;
    EXPECT_TRUE(m_Data->get_SettingDataManager()->get_DefaultParam()->TryGetParamData(Str("flag"), flag));

    EXPECT_FALSE(m_Data->IsLoadEndScenarioLabel(Str("nowhere")));
    EXPECT_EQ(ErrorsContaining(Utf8(LanguageAdvMessages::GetText(LanguageAdvMessage::LabelNotLoaded))), 1u);
    // A sheet opens with a label of its own name for the rows before its first label row; here
    // that label is "Main" and the next one is "a".
    EXPECT_EQ(Utf8(m_Data->NextScenarioLabelData(Str("Main"))->get_ScenarioLabel()), "a");
}

TEST_F(DataManagerTest, MacroSheetsNeverBecomeScenariosAndALocalLabelInAMacroIsTheCallers)
{
    // Main calls Hop although the macro's sheet comes later in the list, so macros have to be
    // collected from the sheets before a scenario is expanded.
    Chapter("one", {{"Main", kHeader + "Hop\tthere\n**there\nSay\tx\n"},
                    {"MacroMoves", kHeader + "*Hop\nGo\t**%Arg1\nEndMacro\n"},
                    {"Macro", kHeader + "*M\nSay\tm\nEndMacro\n"},
                    {"AMacro", kHeader + "*N\nSay\tn\n"}});
    m_Data->BootInitScenario();
    struct Case
    {
        const char* sheet;
        bool macro;
        const char* label;
    };
    // A macro sheet is known by how its name starts: "MacroMoves" counts, "AMacro" does not and
    // becomes an ordinary scenario.
    const Case cases[] = {{"Macro", true, "M"}, {"MacroMoves", true, "Hop"}, {"AMacro", false, "N"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(m_Data->get_ScenarioDataTbl()->ContainsKey(Str(c.sheet)), !c.macro);
        EXPECT_EQ(m_Data->get_MacroManager()->get_MacroTable()->ContainsKey(Str(c.label)), c.macro);
        EXPECT_EQ(m_Data->FindScenarioLabelData(Str(c.label)) != nullptr, !c.macro);
    }
    // "**" in the macro's row names a label of the sheet that calls the macro.
    AdvScenarioData* main = m_Data->get_ScenarioDataTbl()->get_Item(Str("Main"));
    ASSERT_EQ(main->get_JumpDataList()->get_Count(), 1);
    // Traced: "Hop there" puts "there" for %Arg1, the macro's row becomes "Go **there", and "**"
    // takes the calling sheet's name, giving "Main*there" and not "MacroMoves*there".
    EXPECT_EQ(Utf8(main->get_JumpDataList()->get_Item(0)->get_JumpLabel()), "Main*there");
    EXPECT_NE(m_Data->FindScenarioLabelData(Str("Main*there")), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(DataManagerTest, AJumpCycleIsDownloadedOnceAndTheWalkEnds)
{
    // The jumps form two loops, A to B to A and B to C to B, besides one jump to a label that does
    // not exist. Nothing jumps to D, so it must stay untouched.
    Chapter("one", {{"A", kHeader + "Go\t*B\nGo\t*missing\n"},
                    {"B", kHeader + "Go\t*A\nGo\t*C\n"},
                    {"C", kHeader + "Go\t*B\n"},
                    {"D", kHeader + "Say\tx\n"}});
    m_Data->BootInitScenario();
    int frames = 0;
    ASSERT_TRUE(RunToEnd(Enumerator(m_Data->DownloadScenarioLabel(Str("*A"))), [&] { ++frames; }));
    for (const char* sheet : {"A", "B", "C"})
        EXPECT_TRUE(m_Data->FindScenarioData(Str(sheet))->get_IsAlreadyBackGroundLoad()) << sheet;
    EXPECT_FALSE(m_Data->FindScenarioData(Str("D"))->get_IsAlreadyBackGroundLoad());
    EXPECT_EQ(frames, 1); // the one jump to a missing label waits a frame
    EXPECT_EQ(ErrorsContaining(Utf8(LanguageAdvMessages::GetText(LanguageAdvMessage::LabelNotLoaded))), 1u);

    // An unknown starting label is reported, and the routine still has to end rather than wait for
    // it.
    ASSERT_TRUE(RunToEnd(Enumerator(m_Data->DownloadScenarioLabel(Str("unknown"))), [] {}));
    EXPECT_EQ(ErrorsContaining("no scenario holds"), 1u);
}

TEST_F(DataManagerTest, ASubroutineReturnsAfterItsCall)
{
    // JumpSubroutine ends its page, so label "a" has page 0 with "1" and a call, and page 1 with
    // "2" and a call. Label "b" holds the third call as the last row of the sheet.
    Chapter("one", {{"A", kHeader + "*a\nSay\t1\nJumpSubroutine\t*sub\nSay\t2\nJumpSubroutine\t*sub\n"
                                    "*b\nSay\t3\nJumpSubroutine\t*sub\n"},
                    {"S", kHeader + "*sub\nSay\ts\nEndSubroutine\n"}});
    m_Data->BootInitScenario();
    AdvScenarioLabelData* a = m_Data->FindScenarioLabelData(Str("a"));
    // Calls are numbered from 0 through the whole label, not per page: the call at index 1 of page
    // 1 is the label's second, number 1.
    EXPECT_EQ(a->GetSubroutineCallOrdinal(a->GetPageData(1)->GetCommand(1)), 1);

    // Values that no lookup here returns, so an output that was never written shows up in the
    // checks.
    String* label = Str("unset");
    int32_t page = -1;
    AdvCommand* command = nullptr;
    // The first call ends its page: the return is the next page's first command.
    ASSERT_TRUE(m_Data->SetSubroutineReturnInfo(Str("a"), 0, label, page, command));
    EXPECT_EQ(Utf8(label), "a");
    EXPECT_EQ(page, 1);
    EXPECT_EQ(static_cast<ScenarioFakes::ProbeCommand*>(command)->Argument(), "2");
    // The last call of a label returns to the next label's first command.
    ASSERT_TRUE(m_Data->SetSubroutineReturnInfo(Str("a"), 1, label, page, command));
    EXPECT_EQ(Utf8(label), "b");
    EXPECT_EQ(page, 0);
    // A call that ends its scenario leaves the record as it was.
    label = Str("unset");
    // The only call of "b" is the last row of its sheet, so there is no command to return to.
    EXPECT_FALSE(m_Data->SetSubroutineReturnInfo(Str("b"), 0, label, page, command));
    EXPECT_EQ(Utf8(label), "unset");
    // "a" has only calls 0 and 1, so number 5 is refused with false.
    EXPECT_FALSE(m_Data->SetSubroutineReturnInfo(Str("a"), 5, label, page, command));
}

TEST_F(DataManagerTest, AChapterIsInitialisedOnce)
{
    AdvChapterData* chapter = Chapter("ch", {{"Main", kHeader + "Say\tx\n"}});
    // The chapter is found by its bare name: the folder and ".chapter.tsv" fall away, leaving
    // "ch".
    m_Data->BootInitChapter(Str("path/ch.chapter.tsv"));
    EXPECT_TRUE(chapter->get_IsInited());
    ASSERT_EQ(chapter->get_ScenarioDataList()->get_Count(), 1);
    AdvScenarioData* scenario = chapter->get_ScenarioDataList()->get_Item(0);
    EXPECT_TRUE(scenario->get_IsInit());
    // Another spelling of the same chapter's file; a second start must not add its scenario again.
    m_Data->BootInitChapter(Str("ch.tsv"));
    EXPECT_EQ(chapter->get_ScenarioDataList()->get_Count(), 1);

    m_Data->BootInitChapter(Str("other.tsv"));
    EXPECT_EQ(ErrorsContaining("was not loaded"), 1u);
    // A chapter whose name is already loaded is not loaded again.
    EXPECT_TRUE(RunToEnd(
        Enumerator(m_Data->LoadChapter(Str("x/ch.tsv"), 0)), [] {}, 2));
    // The step limit of 2 above also demands that LoadChapter ends at once, without yielding for a
    // file.
    EXPECT_EQ(m_Data->get_SettingDataManager()->get_Chapters()->get_Count(), 1);
}
} // namespace

// ---- Subroutine return point ----

namespace
{
// Checks the saved form of a subroutine's return point. Load must run before a record is made or
// read, because it gives the engine the data manager in which labels are looked up.
class SubroutineRecordTest : public DataManagerTest
{
protected:
    // Each call parses the same sheets into a new data manager, so labels and commands are equal
    // in content but are different objects. Tests use this to act out a reload between saving and
    // restoring.
    void Load()
    {
        m_Data = ri2var::New<AdvDataManager>();
        Chapter("one", {{"A", kHeader + "*a\nSay\t1\nJumpSubroutine\t*sub\nSay\t2\nJumpSubroutine\t*sub\nSay\t3\n"},
                        {"S", kHeader + "*sub\nSay\ts\nEndSubroutine\n"}});
        m_Data->BootInitScenario();
        m_Engine->set_DataManager(m_Data);
    }
    // Writes the record and reads it back against the data the engine holds at that moment. The
    // result is null when Read refuses the record.
    AdvSubroutineInfo* RoundTrip(AdvSubroutineInfo* info, std::vector<uint8_t>* bytes = nullptr)
    {
        ByteArray* buffer = BinaryBufferUtil::ToBuffer([info](BinaryWriter* w) { info->Write(w); });
        if (bytes != nullptr)
            *bytes = AdvTests::ToVector(buffer);
        AdvSubroutineInfo* read = nullptr;
        BinaryBufferUtil::ReadBuffer(buffer, [&](BinaryReader* r) { read = AdvSubroutineInfo::Read(m_Engine, r); });
        return read;
    }
    // Made together with the fixture object, thus before SetUp runs.
    AdvEngine* m_Engine = ri2var::New<AdvEngine>();
};

TEST_F(SubroutineRecordTest, TheRecordIsAVersionTwoLengthPrefixedStringsAndTheCallIndex)
{
    Load();
    std::vector<uint8_t> bytes;
    AdvSubroutineInfo* read = RoundTrip(ri2var::New<AdvSubroutineInfo>(m_Engine, Str("b"), Str("a"), 258), &bytes);
    // Four bytes of version 0, then the return label and the caller's label, each with its length
    // in front, then the call index with the lowest byte first: 2 + 1 * 256 = 258.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0, 1, 'b', 1, 'a', 2, 1, 0, 0}));
    ASSERT_NE(read, nullptr);
    // No loaded sheet has a label "b": the record keeps an explicit label as given, with page 0
    // and no command.
    EXPECT_EQ(Utf8(read->get_ResumeLabel()), "b") << "an explicit label resumes at its start";
    EXPECT_EQ(read->get_ResumePage(), 0);
    EXPECT_EQ(read->get_ResumeCommand(), nullptr);
    EXPECT_EQ(read->get_CallIndex(), 258);
    EXPECT_EQ(Utf8(read->get_ReturnLabel()), "b");
    EXPECT_EQ(Utf8(read->get_CallerLabel()), "a");
}

TEST_F(SubroutineRecordTest, ARecordOfAnotherVersionIsReportedAndNothingMoreOfItIsRead)
{
    Load();
    AdvSubroutineInfo* read = nullptr;
    String* after = nullptr;
    // Only the version differs from a valid record, so nothing else can be the cause of the
    // refusal.
    BinaryBufferUtil::ReadBuffer(AdvTests::Bytes(std::vector<uint8_t>{1, 0, 0, 0, 1, 'b', 1, 'a', 0, 0, 0, 0}),
                                 [&](BinaryReader* r) {
                                     read = AdvSubroutineInfo::Read(m_Engine, r);
                                     after = r->ReadString(); // the return label is still there to read
                                 });
    EXPECT_EQ(read, nullptr);
    EXPECT_TRUE(m_Log.Contains("UnknownVersion"));
    EXPECT_EQ(Utf8(after), "b");
}

TEST_F(SubroutineRecordTest, AfterTheScenarioIsReloadedTheSameCallIsFoundByLabelAndRunningNumber)
{
    Load();
    // Without a return label the place after the call is used. Call 1 of "a" ends page 1, so the
    // resume point is the first command of page 2, "Say 3".
    auto* info = ri2var::New<AdvSubroutineInfo>(m_Engine, nullptr, Str("a"), 1);
    const int32_t page = info->get_ResumePage();
    ASSERT_NE(info->get_ResumeCommand(), nullptr);
    AdvScenarioLabelData* before = m_Data->FindScenarioLabelData(Str("a"));
    // The position is noted as an index, because the command object itself is replaced by the
    // reload.
    const int32_t commandAt = before->GetPageData(page)->get_CommandList()->IndexOf(info->get_ResumeCommand());

    Load(); // fresh command objects
    // info still points at the old command, but the record holds just labels and the call number,
    // so reading finds the matching command in the new data.
    AdvSubroutineInfo* read = RoundTrip(info);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Utf8(read->get_ResumeLabel()), "a");
    EXPECT_EQ(read->get_ResumePage(), page);
    AdvScenarioLabelData* after = m_Data->FindScenarioLabelData(Str("a"));
    // Makes sure that the reload really built new objects; otherwise the last check could pass
    // with the old command.
    EXPECT_NE(after, before);
    EXPECT_EQ(read->get_ResumeCommand(), after->GetPageData(page)->GetCommand(commandAt));
}
} // namespace
