// The backlog: entries opened by pages and filled by their texts through the
// headless engine, the cap on entries, the entry's views of its items, the save
// record (also through a save slot), and the filter by message window.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Engine/AdvBacklog.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Tests/Game/ADV/EngineHarness.h"

#include <algorithm>
#include <functional>

using namespace Zurad;
using namespace EngineHarness;

namespace BacklogTests
{
// Counts the manager's events.
struct BacklogEventCounter : System::Object
{
    // Neither counter has an initializer and the tests compare them with exact totals, so each
    // test makes a fresh object with New and relies on it starting at zero.
    int32_t _pages;
    int32_t _texts;
    void OnAddPage(AdvBacklogManager*) { ++_pages; }
    void OnAddData(AdvBacklogManager*) { ++_texts; }
    // Has to be called before StartGame, as events fired earlier are not counted. Nothing here
    // removes the listeners again.
    void Listen(AdvBacklogManager* manager)
    {
        using Callback = RovedEngine::EventCallbackN<AdvBacklogManager*>;
        manager->get_OnAddPage()->AddListener(ri2var::MakeDelegate<Callback, &BacklogEventCounter::OnAddPage>(this));
        manager->get_OnAddData()->AddListener(ri2var::MakeDelegate<Callback, &BacklogEventCounter::OnAddData>(this));
    }
    static void Describe(ri2var::ClassBuilder<BacklogEventCounter>& c)
    {
        using Self = BacklogEventCounter;
        c.Name("BacklogTests", "BacklogEventCounter")
            .RI2VAR_FIELD(_pages)
            .RI2VAR_FIELD(_texts)
            .RI2VAR_METHOD(OnAddPage)
            .RI2VAR_METHOD(OnAddData);
    }
};

// Eleven pages of one text each, "Page 1" to "Page 11".
std::string ElevenPages()
{
    // The label row opens "Start" and each following row is a page of its own. Five tabs follow
    // the command, so the text lands in the sixth column. Eleven pages are one more than the
    // backlog's ten entries, which makes the cap show.
    std::string rows = "*Start\n";
    for (int page = 1; page <= 11; ++page)
        rows += "Say\t\t\t\t\tPage " + std::to_string(page) + "\n";
    return rows;
}

// One backlog item in plain literals. A part that is absent is written as "" and not as null,
// since MakeEntry passes all four to Str.
struct Item
{
    const char* logText;
    const char* characterLabel;
    const char* nameText;
    const char* voice;
};

// Builds an entry straight from its items, with no scenario or command behind it. The log text is
// stored as given, so a caller that wants a sound tag or a line break has to write it into the
// literal.
AdvBacklogEntry* MakeEntry(std::initializer_list<Item> items)
{
    auto* entry = ri2var::New<AdvBacklogEntry>();
    for (const Item& item : items)
    {
        auto* data = ri2var::New<AdvBacklogDataInPage>();
        data->set_LogText(Str(item.logText));
        data->set_CharacterLabel(Str(item.characterLabel));
        data->set_CharacterNameText(Str(item.nameText));
        data->set_VoiceFileName(Str(item.voice));
        entry->get_DataList()->Add(data);
    }
    return entry;
}

// Flattens an entry into four strings per item, in the order text, label, name, voice. Two items
// give eight strings, so comparing two such lists also checks the number and the order of the
// items.
std::vector<std::string> Fields(AdvBacklogEntry* entry)
{
    std::vector<std::string> fields;
    for (AdvBacklogDataInPage* data : *entry->get_DataList())
        for (String* field : {data->get_LogText(), data->get_CharacterLabel(), data->get_CharacterNameText(),
                              data->get_VoiceFileName()})
            fields.push_back(Utf8(field));
    return fields;
}

class BacklogTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        // The base has to run first: it sets up the engine that the next line asks for its backlog
        // manager.
        AdvEngineScene::SetUp();
        m_Backlog = m_Engine->get_BacklogManager();
    }
    // Texts in list order, oldest entry first, so a test can compare the whole backlog at once and
    // see which end lost an entry.
    std::vector<std::string> EntryTexts()
    {
        std::vector<std::string> texts;
        for (AdvBacklogEntry* entry : *m_Backlog->get_Backlogs())
            texts.push_back(Utf8(entry->get_Text()));
        return texts;
    }
    // Taps through the pages until the given page of the started label waits for
    // its tap (the end of the scenario would clear the backlog with the engine).
    bool PlayToPage(const std::string& label, int page)
    {
        // The leading space keeps "Start" from matching a longer label that ends the same way, and
        // matching at the end of the line keeps page 1 apart from page 10.
        const std::string ending = " " + label + " page " + std::to_string(page);
        auto reached = [&]
        {
            // Looks through the whole transcript, so a page that ran earlier counts as reached. A
            // test that replays a page has to clear the log first, or the wait ends too soon.
            for (const std::string& each : Transcript())
                if (each.starts_with("run ") && each.ends_with(ending))
                    return true;
            return false;
        };
        return RunUntil(
            [&]
            {
                // Reaching the page and waiting for its tap must both hold. A page that waits
                // before the target is tapped on, while the target itself is left untapped, so its
                // entry is the newest one when this returns.
                bool waiting = m_Page->get_IsWaitInputPageEnd();
                if (waiting && reached())
                    return true;
                if (waiting)
                    m_Ui->OnTapMessageArea();
                return false;
            });
    }
    // Serializes the manager by itself, without a save slot, so tests can compare, cut or replay
    // the raw bytes.
    ByteArray* Record()
    {
        return BinaryBufferUtil::ToBuffer([this](BinaryWriter* writer) { m_Backlog->Write(writer); });
    }
    // Reading appends to the entries already there, so a test that wants just the record's entries
    // clears the backlog beforehand.
    void ReadRecord(ByteArray* bytes)
    {
        BinaryBufferUtil::ReadBuffer(bytes, [this](BinaryReader* reader) { m_Backlog->Read(reader); });
    }

    AdvBacklogManager* m_Backlog = nullptr;
};

TEST_F(BacklogTest, AnEleventhPageDropsTheFirst)
{
    Boot({{"Main", ElevenPages()}});
    auto* counter = ri2var::New<BacklogEventCounter>();
    counter->Listen(m_Backlog);
    m_Engine->StartGame();
    // Pages count from zero, so page 10 is the one that shows "Page 11".
    ASSERT_TRUE(PlayToPage("Start", 10));

    // The events count what was opened, not what is still held: eleven of each, though the list
    // ends with ten entries.
    EXPECT_EQ(counter->_pages, 11);
    EXPECT_EQ(counter->_texts, 11);
    std::vector<std::string> expected;
    for (int page = 2; page <= 11; ++page)
        expected.push_back("Page " + std::to_string(page));
    EXPECT_EQ(EntryTexts(), expected);
    EXPECT_EQ(Utf8(m_Backlog->get_LastLog()->get_Text()), "Page 11");
}

TEST_F(BacklogTest, WhileTheLogIsIgnoredTheEventsStillFireButNothingIsKept)
{
    Boot({{"Main", ElevenPages()}});
    auto* counter = ri2var::New<BacklogEventCounter>();
    counter->Listen(m_Backlog);
    // Set before the game starts, so that the very first page already falls under it.
    m_Backlog->set_IgnoreLog(true);
    m_Engine->StartGame();
    ASSERT_TRUE(PlayToPage("Start", 10));
    EXPECT_EQ(counter->_pages, 11);
    EXPECT_EQ(counter->_texts, 11);
    EXPECT_EQ(m_Backlog->get_Backlogs()->get_Count(), 0);

    // Entries read back from a save are dropped as well.
    m_Backlog->set_IgnoreLog(false);
    m_Backlog->get_Backlogs()->Add(MakeEntry({{"kept?", "", "", ""}}));
    ByteArray* bytes = Record();
    // Emptied before the flag goes back on, so the zero count below speaks for the read and not
    // for a leftover entry.
    m_Backlog->Clear();
    m_Backlog->set_IgnoreLog(true);
    ReadRecord(bytes);
    EXPECT_EQ(m_Backlog->get_Backlogs()->get_Count(), 0);
    // With no entries the last log is null, so callers must check it before asking for its text.
    EXPECT_EQ(m_Backlog->get_LastLog(), nullptr);
}

TEST_F(BacklogTest, AnItemTakesItsSpeakerItsVoiceAsATagAndItsLineBreak)
{
    // The voice is named by its file's name, the path it is loaded by.
    const std::string voice = m_Folder.Path() + "/Voice/hello.mp3";
    // The sound tag wraps the spoken text alone. A line break from the page control comes after
    // the closing tag, as the third case expects.
    const std::string tagged = "<sound=" + voice + ">Hello</sound>";
    struct Case
    {
        const char* pageControl;
        bool withSpeakerAndVoice;
        std::string logText;
    };
    const Case cases[] = {
        {"", false, "Hello"},
        {"Br", false, "Hello\n"},
        {"Br", true, tagged + "\n"},
        {"", true, tagged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pageControl) + (c.withSpeakerAndVoice ? " with speaker and voice" : ""));
        // A header line and one data row. The Command and Arg1 cells stay empty, which makes it a
        // plain text row, and the case's page control goes into the third cell. "Br" there ends
        // the logged text with a line break.
        auto* grid = ri2var::New<StringGrid>(
            Str("fixture:Item"), StringGridType::Tsv,
            Str(std::string("Command\tArg1\tPageCtrl\tText\n\t\t") + c.pageControl + "\tHello\n"));
        // DataTopIndex skips the header line, so the row fetched is the one holding "Hello".
        AdvCommand* command = AdvCommandParser::CreateCommandFromRow(
            grid->get_Rows()->get_Item(grid->get_DataTopIndex()), m_Data->get_SettingDataManager());
        ASSERT_NE(command, nullptr);
        auto* record = ri2var::New<AdvScenarioTextDataInPage>(command);
        if (c.withSpeakerAndVoice)
        {
            // Speaker and voice are put on the record by hand, so the case needs no character
            // settings or voice column in its grid.
            auto* speaker = ri2var::New<AdvCharacterInfo>();
            speaker->_label = Str("student");
            speaker->_nameText = Str("Student");
            record->set_CharacterInfo(speaker);
            record->set_VoiceFile(AssetFileManager::GetFileCreateIfMissing(Str(voice)));
        }
        // Made last, when the record already has its speaker and voice, because the item takes its
        // four strings from that record.
        auto* item = ri2var::New<AdvBacklogDataInPage>(record);
        EXPECT_EQ(Utf8(item->get_LogText()), c.logText);
        EXPECT_EQ(Utf8(item->get_CharacterLabel()), c.withSpeakerAndVoice ? "student" : "");
        EXPECT_EQ(Utf8(item->get_CharacterNameText()), c.withSpeakerAndVoice ? "Student" : "");
        EXPECT_EQ(Utf8(item->get_VoiceFileName()), c.withSpeakerAndVoice ? voice : "");
    }
}

TEST_F(BacklogTest, AnEntryJoinsItsTextsAndFindsItsSpeakerAndVoices)
{
    // The first item has neither speaker nor voice, so the main name and main voice have to come
    // from a later item.
    AdvBacklogEntry* voiced = MakeEntry({
        {"Hello\n", "", "", ""},
        {"<sound=v1>there</sound>\n", "Student", "Student", "v1"},
        {"line\nbreak\n\n", "Friend", "Friend", "v2"},
    });
    // The texts are joined with nothing added between them, and the breaks at the very end are
    // dropped. "line\nbreak\n\n" loses its last two breaks but keeps the inner one.
    EXPECT_EQ(Utf8(voiced->get_Text()), "Hello\n<sound=v1>there</sound>\nline\nbreak");
    // The first name that is not empty wins: the first item has none, so the second one's
    // "Student" is taken ahead of "Friend".
    EXPECT_EQ(Utf8(voiced->get_MainCharacterNameText()), "Student");
    EXPECT_EQ(Utf8(voiced->get_MainVoiceFileName()), "v1");
    EXPECT_EQ(voiced->get_CountVoice(), 2);
    // The lookup goes from a voice file name to the label of the item that holds it. A name that
    // is not found gives an empty string.
    EXPECT_EQ(Utf8(voiced->FindCharacterLabel(Str("v2"))), "Friend");
    EXPECT_EQ(Utf8(voiced->FindCharacterLabel(Str("V2"))), ""); // exact names only

    AdvBacklogEntry* silent = MakeEntry({{"Just text", "", "", ""}});
    EXPECT_EQ(silent->get_CountVoice(), 0);
    EXPECT_EQ(Utf8(silent->get_MainVoiceFileName()), "");
    EXPECT_EQ(Utf8(silent->get_MainCharacterNameText()), "");
    EXPECT_EQ(Utf8(silent->FindCharacterLabel(Str("v1"))), "");
    EXPECT_TRUE(ri2var::New<AdvBacklogEntry>()->get_IsEmpty());
}

TEST_F(BacklogTest, TheRecordRoundTripsWithoutEmptyEntriesAndThroughTheCap)
{
    // The name is split after \xA9 because a hex escape takes in all hex digits that follow, and
    // "d" is one. The two bytes are the UTF-8 form of an accented e, so the record is also tried
    // with text beyond ASCII.
    AdvBacklogEntry* first = MakeEntry({{"One", "Student", "Student", ""},
                                        {"Two", "Friend",
                                         "Fr\xC3\xA9"
                                         "d",
                                         "v2"}});
    AdvBacklogEntry* second = MakeEntry({{"Three", "", "", ""}});
    m_Backlog->get_Backlogs()->Add(first);
    m_Backlog->get_Backlogs()->Add(ri2var::New<AdvBacklogEntry>()); // a page whose texts were all skipped
    m_Backlog->get_Backlogs()->Add(second);
    ByteArray* bytes = Record();

    m_Backlog->Clear();
    ReadRecord(bytes);
    // Three entries were in the list, but the empty one is left out of the record, so two come
    // back and the second moves up to index 1.
    ASSERT_EQ(m_Backlog->get_Backlogs()->get_Count(), 2);
    EXPECT_EQ(Fields(m_Backlog->get_Backlogs()->get_Item(0)), Fields(first));
    EXPECT_EQ(Fields(m_Backlog->get_Backlogs()->get_Item(1)), Fields(second));
    // Written again, the record is the same but for the empty entry.
    m_Backlog->get_Backlogs()->Insert(1, ri2var::New<AdvBacklogEntry>());
    ByteArray* again = Record();
    // Compared byte by byte, so a change in field order or an extra value in the record is caught
    // even when reading would still give equal entries.
    EXPECT_EQ(std::vector<uint8_t>(again->Data(), again->Data() + again->Length()),
              std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length()));

    // Reading adds to what is there, never more than the cap.
    m_Backlog->Clear();
    // Nine old entries and two from the record make eleven. The cap of ten drops the oldest, and
    // the record's second entry ends up last.
    for (int i = 0; i < 9; ++i)
        m_Backlog->get_Backlogs()->Add(MakeEntry({{"old", "", "", ""}}));
    ReadRecord(bytes);
    ASSERT_EQ(m_Backlog->get_Backlogs()->get_Count(), 10);
    EXPECT_EQ(Fields(m_Backlog->get_LastLog()), Fields(second));
}

TEST_F(BacklogTest, RecordsOfAnotherVersionOrCutShortAddNothing)
{
    m_Backlog->get_Backlogs()->Add(MakeEntry({{"One", "", "", ""}}));
    // Kept for the end of the test, where it shows that the manager still reads a good record
    // after the bad ones.
    ByteArray* whole = Record();
    struct Case
    {
        const char* name;
        // A function and not a ready array, so the bytes are made when the case runs.
        std::function<ByteArray*()> bytes;
        size_t versionErrors;
    };
    const Case cases[] = {
        {"manager version 1",
         [] { return BinaryBufferUtil::ToBuffer([](BinaryWriter* writer) { writer->Write(int32_t(1)); }); }, 1},
        {"entry version 7",
         []
         {
             // Three integers: the manager's version 0, a count of one entry, then that entry's
             // version 7. The manager's part is accepted and the entry's version is what gets
             // refused.
             return BinaryBufferUtil::ToBuffer(
                 [](BinaryWriter* writer)
                 {
                     writer->Write(int32_t(0));
                     writer->Write(int32_t(1));
                     writer->Write(int32_t(7));
                 });
         },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Backlog and log are both emptied for each case, so entries or errors of the previous one
        // cannot count for this one.
        m_Backlog->Clear();
        m_Log.Clear();
        ReadRecord(c.bytes());
        EXPECT_EQ(m_Backlog->get_Backlogs()->get_Count(), 0);
        EXPECT_EQ(ErrorsContaining("UnknownVersion"), c.versionErrors);
    }

    // A record cut inside its last entry raises and restores none of the entries before it.
    m_Backlog->get_Backlogs()->Add(MakeEntry({{"Two", "", "", ""}}));
    ByteArray* two = Record();
    // Drops the last two bytes, so the reader runs out of data part way through the entry. Unlike
    // an unknown version, which is logged, this is thrown to the caller.
    auto* cut = ri2var::NewArray<uint8_t>(two->Length() - 2);
    std::copy(two->Data(), two->Data() + cut->Length(), cut->Data());
    m_Backlog->Clear();
    EXPECT_THROW(ReadRecord(cut), ri2var::Ri2VarExceptionWrapper);
    EXPECT_EQ(m_Backlog->get_Backlogs()->get_Count(), 0);
    ReadRecord(whole);
    EXPECT_EQ(m_Backlog->get_Backlogs()->get_Count(), 1);
}

TEST_F(BacklogTest, ASaveSlotCarriesTheBacklogAndLoadingReplacesTheCurrentOne)
{
    Boot({{"Main", ElevenPages()}});
    m_Engine->StartGame();
    // Pages 0 to 2 have run, so the slot is written with the entries "Page 1" to "Page 3" while
    // the third page waits for its tap.
    ASSERT_TRUE(PlayToPage("Start", 2));
    auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder.Path() + "/slot"));
    slot->SaveGameData(m_Engine->get_SaveEngine(), nullptr, m_SaveManager->GetCustomSaveDataObjects(),
                       m_SaveManager->get_CustomSaveDataList());

    ASSERT_TRUE(PlayToPage("Start", 10));
    ASSERT_EQ(m_Backlog->get_Backlogs()->get_Count(), 10);
    // The transcript already holds page 3 from the first run. Without this the wait after loading
    // would be met by that old line.
    m_Log.Clear();
    m_Engine->LoadSaveData(slot);
    // The saved entries replace the ten; play resumes at the saved page, which
    // opens its entry once more.
    ASSERT_TRUE(PlayToPage("Start", 3));
    // Three entries come from the slot. The resumed page adds "Page 3" a second time, and playing
    // on to page 3, counted from zero, adds "Page 4".
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"Page 1", "Page 2", "Page 3", "Page 3", "Page 4"}));
}

// ---- Filter ----

class BacklogFilterTest : public BacklogTest
{
protected:
    void SetUp() override
    {
        // The windows below are parented to the engine object, so the base scene must exist first.
        // They are added here, ahead of the test's Boot, because that is when windows are
        // registered.
        BacklogTest::SetUp();
        // Two more message windows, registered with the first when the engine boots.
        for (const char* name : {"A", "B"})
        {
            auto* window = ri2var::New<RovedEngine::GameObject>(Str(name));
            window->get_transform()->SetParent(m_EngineObject->get_transform());
            window->AddComponent<RecordingWindow>();
        }
        m_Filter = ri2var::New<RovedEngine::GameObject>(Str("Filter"))->AddComponent<AdvBacklogFilter>();
    }
    AdvBacklogFilter* m_Filter = nullptr;
};

// Columns: Command, Arg1, WindowType, PageCtrl, Text; text rows (no command) name
// their page's window.
constexpr const char* kWindowScenario = "Command\tArg1\tWindowType\tPageCtrl\tText\n"
                                        "*Start\n"
                                        "\t\tB\t\tIn B\n"
                                        "\t\tA\t\tIn A\n"
                                        "\t\tB\t\tIn B again\n";

TEST_F(BacklogFilterTest, OnlyPagesOfTheListedWindowsReachTheBacklogWithTheirTexts)
{
    // A new filter lists the default window name first. The test clears the list, so "A" is then
    // the one name let through.
    EXPECT_EQ(Utf8(m_Filter->get_FilterMessageWindowNames()->get_Item(0)), AdvBacklogFilter::kDefaultWindowName);
    m_Filter->get_FilterMessageWindowNames()->Clear();
    m_Filter->get_FilterMessageWindowNames()->Add(Str("A"));
    Boot({{"Main", kWindowScenario}});
    Frame(); // the filter starts listening
    m_Engine->StartGame();
    // Page 2 is the last of the three, so both pages in window B have run as well and left no
    // entry.
    ASSERT_TRUE(PlayToPage("Start", 2));
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"In A"}));
}
} // namespace BacklogTests
