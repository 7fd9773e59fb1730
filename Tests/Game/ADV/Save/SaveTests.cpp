// Save slots, the system save data and the configuration record.

#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/Save/SaveFakes.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

using namespace Zurad;
using namespace AdvTests;

namespace
{
// Fixture for the save slot tests. Each test starts with one initialised manager, and the tests
// then work in two ways: they save through the manager and read back, or they place hand-made
// record bytes at a slot's path and ask the manager to read them. A second manager made inside a
// test stands for a restarted application, since what it shares with the first is the save folder.
class SaveTest : public AdvFileTest
{
protected:
    void SetUp() override
    {
        AdvFileTest::SetUp();
        m_Manager = ri2var::New<AdvSaveManager>();
        m_Manager->Init();
    }

    AdvSaveDataComponentList* Components(std::initializer_list<std::pair<const char*, int32_t>> parts)
    {
        // A test can build the same keys twice with different values, once to be saved and once to
        // be filled on reading, because the list and its components are new on every call.
        auto* list = ri2var::New<AdvSaveDataComponentList>();
        for (const auto& [key, value] : parts)
            list->Add(ri2var::New<FakeSaveComponent>(Str(key), value));
        return list;
    }

    // A slot record of an older version, as those versions wrote it.
    ByteArray* OldSlotRecord(int32_t version)
    {
        // The version number steers the layout: the gallery label appears from version 2 and the
        // fifth buffer from version 4. A version 1 record thus has neither, a version 3 record has
        // the label and four buffers, and a version 4 record has both. Several tests compute byte
        // offsets into this record, so a changed text length or field order here must be carried
        // over to them.
        return BinaryBufferUtil::ToBuffer(
            [version](BinaryWriter* w)
            {
                w->Write(AdvSaveData::MagicID);
                w->Write(version);
                w->Write(Str("old page"));
                w->Write(int64_t(630822816000000000)); // 2000-01-01
                w->Write(Str("*old"));
                w->Write(int32_t(3));
                if (version >= 2)
                    w->Write(Str("scene"));
                w->Write(int32_t(0)); // no thumbnail
                // Every buffer holds its own position as its single byte, so a reader that shifts
                // or skips a buffer shows up: Selection must read back as 4 and IfState as 5.
                for (uint8_t b : {1, 2, 3, 4})
                    BinaryUtil::WriteBuffer(w, Bytes(std::vector<uint8_t>{b}));
                if (version >= 4)
                    BinaryUtil::WriteBuffer(w, Bytes(std::vector<uint8_t>{5}));
            });
    }

    // Lets a test put raw record bytes at a slot's path without going through Save, which takes
    // its content from the current snapshot and so cannot produce old or damaged records.
    FileIOManager* Files() { return m_Manager->_fileIOManager; }

    AdvSaveManager* m_Manager = nullptr;
};

TEST_F(SaveTest, CurrentVersionSlotRoundTripsWithCustomRecords)
{
    auto* engine = ri2var::New<FakeSaveEngine>(Str("*chapter1"), 4);
    // The snapshot is filled directly instead of through UpdateAutoSave so that the test can
    // choose the custom components of both groups. It gets no thumbnail here; the picture set on
    // the manager afterwards is the one that Save must put into the slot.
    m_Manager->_currentAutoSaveData->SaveGameData(engine, nullptr, Components({{"A1", 11}, {"A2", 12}}),
                                                  Components({{"B1", 21}}));
    ByteArray* thumbnail = ThumbnailPng();
    m_Manager->set_CaptureTexturePng(thumbnail);
    AdvSaveData* slot = m_Manager->get_SaveDataList()->get_Item(0);
    ASSERT_TRUE(m_Manager->Save(slot));
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "Zurad/Save/save1"));

    // The new manager has nothing in memory from the save above, so the values checked below can
    // only have come from the file.
    auto* fresh = ri2var::New<AdvSaveManager>();
    fresh->Init();
    AdvSaveData* read = fresh->get_SaveDataList()->get_Item(0);
    ASSERT_TRUE(fresh->ReadSaveData(read));
    // The number is written out instead of taken from kVersion, so raising the format version
    // makes this check fail until it is updated deliberately.
    EXPECT_EQ(read->get_FileVersion(), 6);
    EXPECT_EQ(Utf8(read->get_ScenarioLabel()), "*chapter1");
    EXPECT_EQ(read->get_PageNo(), 4);
    EXPECT_EQ(Utf8(read->get_SceneGalleryLabel()), "gallery");
    EXPECT_EQ(Utf8(read->get_Title()), "text of *chapter1");
    EXPECT_EQ(ToVector(read->get_ThumbnailPng()), ToVector(thumbnail));
    EXPECT_EQ(ToVector(read->get_Buffer(AdvSaveBuffer::IfState)), (std::vector<uint8_t>{0xB4}));

    // Stored values are matched to components by key. The zeros for A1 and A2 must be overwritten
    // with 11 and 12, while A3, which was not saved, starts at 99 so that an unwanted reset to
    // zero would be noticed.
    AdvSaveDataComponentList* componentsA = Components({{"A1", 0}, {"A2", 0}, {"A3", 99}});
    read->get_CustomSaveDataA()->ReadCustomData(componentsA);
    EXPECT_EQ(static_cast<FakeSaveComponent*>(componentsA->get_Item(0))->_value, 11);
    EXPECT_EQ(static_cast<FakeSaveComponent*>(componentsA->get_Item(1))->_value, 12);
    EXPECT_EQ(static_cast<FakeSaveComponent*>(componentsA->get_Item(2))->_value, 99); // nothing stored: untouched
    AdvSaveDataComponentList* componentsB = Components({{"B1", 0}});
    read->get_CustomSaveDataB()->ReadCustomData(componentsB);
    EXPECT_EQ(static_cast<FakeSaveComponent*>(componentsB->get_Item(0))->_value, 21);

    // Loading hands the stored buffers to the engine, and the fake keeps them by buffer index.
    // Sound is expected to hold a different byte from the IfState buffer checked above, so mixing
    // up the two would fail.
    auto* restore = ri2var::New<FakeSaveEngine>(Str(""), 0);
    read->LoadGameData(restore);
    EXPECT_EQ(ToVector((*restore->_restored)[int32_t(AdvSaveBuffer::Sound)]), (std::vector<uint8_t>{0xB2}));
}

TEST_F(SaveTest, OlderVersionsReadWithEmptyLaterFields)
{
    // The versions lie on either side of the layout changes: 1 lacks the gallery label and the
    // fifth buffer, 3 has the label but not the buffer, and 4 has both. All rounds reuse the quick
    // save slot, so each read must replace what the round before left in it.
    for (int32_t version : {1, 3, 4})
    {
        SCOPED_TRACE(version);
        AdvSaveData* slot = m_Manager->get_QuickSaveData();
        ASSERT_TRUE(Files()->WriteEncode(slot->get_Path(), OldSlotRecord(version)));
        ASSERT_TRUE(m_Manager->ReadQuickSaveData());
        EXPECT_EQ(slot->get_FileVersion(), version);
        EXPECT_EQ(Utf8(slot->get_ScenarioLabel()), "*old");
        EXPECT_EQ(Utf8(slot->get_SceneGalleryLabel()), version >= 2 ? "scene" : "");
        EXPECT_EQ(ToVector(slot->get_Buffer(AdvSaveBuffer::Selection)), (std::vector<uint8_t>{4}));
        EXPECT_EQ(ToVector(slot->get_Buffer(AdvSaveBuffer::IfState)),
                  version >= 4 ? std::vector<uint8_t>{5} : std::vector<uint8_t>{});
        EXPECT_EQ(slot->get_CustomSaveDataA()->get_Count(), 0);
        EXPECT_EQ(slot->get_CustomSaveDataB()->get_Count(), 0);
        // A thumbnail length of zero reads back as null, not as an empty array.
        EXPECT_EQ(slot->get_ThumbnailPng(), nullptr);
        EXPECT_EQ(slot->get_Date().get_Ticks(), 630822816000000000);
    }
    EXPECT_EQ(m_Log.Count(), 0u);
}

struct BadSlotCase
{
    // The name labels a failing case in the test output. The record holds the plain bytes, before
    // WriteEncode turns them into a file, so the damage reaches the code that parses the record.
    const char* name;
    std::vector<uint8_t> record;
};

TEST_F(SaveTest, BadSlotFilesFailAndLeaveTheSlotEmpty)
{
    std::vector<uint8_t> valid = ToVector(OldSlotRecord(4));
    std::vector<uint8_t> badMagic = valid;
    badMagic[0] = 'X';
    std::vector<uint8_t> version0 = valid;
    // Numbers are stored with the low byte first, so the version occupies bytes 4 to 7 after the
    // four magic bytes, and clearing byte 4 turns version 4 into version 0.
    version0[4] = 0;
    std::vector<uint8_t> hugeThumbnail = valid;
    // The thumbnail length sits after the header, page text, ticks, label, page and gallery label.
    size_t thumbnailOffset = 4 + 4 + (1 + 8) + 8 + (1 + 4) + 4 + (1 + 5);
    // The offset adds up to 8 + 9 + 8 + 5 + 4 + 6 = 40, where each text counts one length byte
    // plus its characters. Byte 43 is the top byte of the length, so the stored 0 becomes
    // 0x7F000000, over two billion bytes, and the reader must refuse it against the real file
    // size.
    hugeThumbnail[thumbnailOffset + 3] = 0x7F;
    std::vector<uint8_t> truncated(valid.begin(), valid.end() - 3);
    // Damage the record's own layout shows: a text that is no UTF-8, a date or a
    // page out of range, bytes after the end.
    const size_t pageText = 4 + 4 + 1, ticks = pageText + 8, page = ticks + 8 + 5;
    std::vector<uint8_t> textNotUtf8 = valid, negativeTicks = valid, ticksPast9999 = valid, negativePage = valid,
                         longer = valid;
    // 0xC3 opens a two-byte UTF-8 sequence and needs a continuation byte next, but the letter "d"
    // follows, so the text is invalid while its length stays right.
    textNotUtf8[pageText + 1] = 0xC3;
    // Byte 7 is the top byte of the 64-bit tick count. 0x80 sets the sign bit and makes the date
    // negative; 0x7F in the next line gives about 9.2e18 ticks, beyond the roughly 3.16e18 that
    // mark the end of year 9999.
    negativeTicks[ticks + 7] = 0x80;
    ticksPast9999[ticks + 7] = 0x7F;
    // Setting the sign bit turns page 3 into -2147483645.
    negativePage[page + 3] = 0x80;
    longer.push_back(0);
    // A current record with a thumbnail and custom data: a byte of the picture
    // fails its PNG chunk's checksum, a key that is no UTF-8.
    auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder / "record"));
    slot->SaveGameData(ri2var::New<FakeSaveEngine>(Str("*now"), 1), ThumbnailPng(), Components({{"Score", 5}}),
                       nullptr);
    const std::vector<uint8_t> current = ToVector(BinaryBufferUtil::ToBuffer([slot](BinaryWriter* w) { slot->Write(w); }));
    // Finds the first place where the text occurs in the record. A text that does not occur gives
    // the record's size, which is no valid index, so the changes below rely on both texts being
    // present.
    const auto at = [&](const std::string& text)
    { return size_t(std::search(current.begin(), current.end(), text.begin(), text.end()) - current.begin()); };
    std::vector<uint8_t> thumbnailFlipped = current, keyNotUtf8 = current;
    // The chunk type takes four bytes, so +5 is the second byte of the chunk's data. Flipping one
    // bit there keeps the lengths and the PNG structure intact, which leaves the checksum as the
    // means to notice it.
    thumbnailFlipped[at("IDAT") + 5] ^= 0x01;
    // 0xFF cannot occur anywhere in UTF-8, and replacing the key's first letter leaves its length
    // unchanged.
    keyNotUtf8[at("Score")] = 0xFF;
    const BadSlotCase cases[] = {{"bad magic", badMagic},
                                 {"version 0", version0},
                                 {"thumbnail longer than the file", hugeThumbnail},
                                 {"truncated", truncated},
                                 {"page text not UTF-8", textNotUtf8},
                                 {"a date before year 1", negativeTicks},
                                 {"a date after year 9999", ticksPast9999},
                                 {"a negative page", negativePage},
                                 {"a byte after the record", longer},
                                 {"a thumbnail byte its chunk's checksum does not match", thumbnailFlipped},
                                 {"a custom data key not UTF-8", keyNotUtf8}};
    for (const BadSlotCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The check at the end of the round wants exactly one error. Without clearing, the second
        // case would already count two.
        m_Log.Clear();
        AdvSaveData* slot = m_Manager->get_SaveDataList()->get_Item(1);
        // A slot that held a game before the failed read.
        ASSERT_TRUE(Files()->WriteEncode(slot->get_Path(), Bytes(valid)));
        // Reading a good record first makes the slot count as saved. Otherwise the later check
        // that it is empty would pass even if a failed read left the old content in place.
        ASSERT_TRUE(m_Manager->ReadSaveData(slot));
        ASSERT_TRUE(slot->get_IsSaved());
        ASSERT_TRUE(Files()->WriteEncode(slot->get_Path(), Bytes(c.record)));
        EXPECT_FALSE(m_Manager->ReadSaveData(slot));
        EXPECT_FALSE(slot->get_IsSaved());
        EXPECT_EQ(ErrorsContaining("FileReadFailed"), 1u);
    }
}

// A version after this one is read as this one: the fields it adds after the
// record are no damage.
TEST_F(SaveTest, ALaterVersionReadsWithTheFieldsItAddsAfterTheRecord)
{
    std::vector<uint8_t> later = ToVector(OldSlotRecord(4));
    // Byte 4 is the low byte of the version. The record is then read with the current layout, so
    // the two empty custom data blocks must follow the version 4 fields; without them the reader
    // would take the three extra bytes for custom data.
    later[4] = uint8_t(AdvSaveData::kVersion + 1);
    for (int record = 0; record < 2; ++record) // custom data A and B, empty
        later.insert(later.end(), {0, 0, 0, 0});
    later.insert(later.end(), {1, 2, 3});
    AdvSaveData* slot = m_Manager->get_QuickSaveData();
    ASSERT_TRUE(Files()->WriteEncode(slot->get_Path(), Bytes(later)));
    ASSERT_TRUE(m_Manager->ReadQuickSaveData());
    EXPECT_EQ(Utf8(slot->get_ScenarioLabel()), "*old");
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(SaveTest, DamagedRecordsNeverCrashAndNeverLeaveAHalfReadSlot)
{
    std::vector<uint8_t> valid = ToVector(OldSlotRecord(4));
    // The seed is fixed, so the same damage comes up on every run and the round number in a
    // failure message is enough to reproduce it.
    std::mt19937 random(99);
    AdvSaveData* slot = m_Manager->get_SaveDataList()->get_Item(2);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> damaged = valid;
        // One to four bytes are overwritten per round. A random byte may equal the old one or fall
        // where any value is legal, so some records still read, and the test therefore accepts
        // success and checks the slot only after a failure.
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            damaged[8 + random() % (damaged.size() - 8)] = uint8_t(random()); // the header stays valid
        // About a third of the records are also cut short. The new size lies between 8 and one
        // less than the full size, so the magic and version survive and a record may end right
        // after them.
        if (random() % 3 == 0)
            damaged.resize(8 + random() % (damaged.size() - 8));
        ASSERT_TRUE(Files()->WriteEncode(slot->get_Path(), Bytes(damaged)));
        if (!m_Manager->ReadSaveData(slot))
        {
            EXPECT_FALSE(slot->get_IsSaved()) << "round " << round;
        }
    }
}

// A process killed mid-write leaves its temporary file beside the slot; the next
// start removes such files, and only those a process that ended left.
TEST_F(SaveTest, StartUpRemovesTemporaryFilesThatEndedWritersLeft)
{
    const std::filesystem::path folder = Utf8(m_Manager->get_DirectoryPath());
    const struct
    {
        const char* name;
        // Tells the test to set the file's modification time an hour back, so that it looks like
        // something an earlier process left. Removal takes both an old time and a name made of a
        // file name, ".tmp", digits, a dash and digits; the cases break one of these conditions at
        // a time.
        bool old;
        bool removed;
    } cases[] = {
        {"save1.tmp4242-0", true, true},
        {"system.tmp17-12", true, true},
        {"save1.tmp4242-1", false, false}, // a live writer's, newer than this process
        {"save1", true, false},
        {"save1.tmp", true, false},
        {"save1.tmp42", true, false},
        {"save1.tmpabc-1", true, false},
        {"save1.tmp4-2-3", true, false},
        {".tmp4242-0", true, false},
        {"notes.tmp", true, false},
    };
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& c : cases)
    {
        std::ofstream(folder / c.name) << "x";
        if (c.old)
            std::filesystem::last_write_time(folder / c.name, hourAgo);
    }
    std::filesystem::create_directory(folder / "old.tmp1-1"); // a folder is no file of a write

    // The clean-up runs in Init. The fixture's manager went through Init before these files
    // existed, so a second manager is needed to trigger it.
    auto* restarted = ri2var::New<AdvSaveManager>();
    restarted->Init();
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "old.tmp1-1"));
    // A folder that does not exist counts as having nothing to remove and gives 0.
    EXPECT_EQ(Files()->RemoveLeftoverTemporaryFiles(Str(m_Folder / "no such folder")), 0);
}

TEST_F(SaveTest, SavingNeedsASnapshotAndTheSaveTypeAllowsIt)
{
    // UpdateAutoSave has not run yet, so there is no snapshot: the save must return false, log the
    // reason and create no file.
    EXPECT_FALSE(m_Manager->QuickSave());
    EXPECT_EQ(ErrorsContaining("Nothing to save"), 1u);
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Zurad/Save/saveQuick"));

    // With this type, UpdateAutoSave takes a snapshot only while the engine reports a save point,
    // which is why the flag is set on the fake before the first update.
    m_Manager->set_Type(AdvSaveManagerSaveType::SavePoint);
    auto* engine = ri2var::New<FakeSaveEngine>(Str("*a"), 0);
    engine->_isSavePoint = true;
    m_Manager->UpdateAutoSave(engine);
    // Both components use the key "child". The second update must log the clash once and keep one
    // record, and components from this list land in group B, leaving group A empty.
    m_Manager->get_CustomSaveDataList()->Add(ri2var::New<FakeSaveComponent>(Str("child"), 2));
    m_Manager->get_CustomSaveDataList()->Add(ri2var::New<FakeSaveComponent>(Str("child"), 3));
    m_Manager->UpdateAutoSave(engine);
    EXPECT_EQ(ErrorsContaining("used twice"), 1u); // the first component with a key wins
    EXPECT_EQ(m_Manager->get_CurrentAutoSaveData()->get_CustomSaveDataA()->get_Count(), 0);
    EXPECT_EQ(m_Manager->get_CurrentAutoSaveData()->get_CustomSaveDataB()->get_Count(), 1);
    auto* later = ri2var::New<FakeSaveEngine>(Str("*b"), 1);
    m_Manager->UpdateAutoSave(later); // page 1: not a save point, the snapshot stays
    EXPECT_EQ(Utf8(m_Manager->get_CurrentAutoSaveData()->get_ScenarioLabel()), "*a");
    EXPECT_TRUE(m_Manager->QuickSave());

    m_Manager->WriteAutoSave();
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "Zurad/Save/saveAuto"));
    // Deleting must also remove the automatic save's file when automatic saving is switched off,
    // so the flag is cleared before the call.
    m_Manager->set_IsAutoSave(false);
    m_Manager->DeleteAllSaveData();
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Zurad/Save/saveAuto"));
    EXPECT_FALSE(m_Manager->get_QuickSaveData()->get_IsSaved());
}

// ---- Configuration ----

using ConfigTest = AdvFileTest;

TEST_F(ConfigTest, ConfigRecordLayoutAndDerivedValues)
{
    auto* data = ri2var::New<AdvConfigData>();
    std::vector<uint8_t> bytes = ToVector(BinaryBufferUtil::ToBuffer([data](BinaryWriter* w) { data->Write(w); }));
    // The parts add up to 50 bytes. The slices below start at 13 = 4 + 5 + 4 and 17, so they are
    // the second and third of the eight four-byte values, and moving a field in the record breaks
    // them.
    ASSERT_EQ(bytes.size(), 4u + 5 + 8 * 4 + 4 + 4 + 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 13, bytes.begin() + 17), (std::vector<uint8_t>{0, 0, 0, 0x3F}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 17, bytes.begin() + 21),
              (std::vector<uint8_t>{0x9A, 0x99, 0x99, 0x3E}));

    auto* config = ri2var::New<AdvConfig>();
    // Speeds run against waiting times: the text speed of 1 leaves no delay between characters,
    // while the page speed of 0 gives a wait of 2.5.
    config->set_TextSpeed(1);
    EXPECT_EQ(config->get_TimeSendChar(), 0);
    config->set_AutoPageSpeed(0);
    EXPECT_EQ(config->get_AutoPageWaitTime(), 2.5f);
    config->set_IsSkip(true);
    // The argument says whether the page was read before. With skip mode on, a read page is
    // skipped at once, but an unread one only after skipping unread pages is allowed as well.
    EXPECT_TRUE(config->CheckSkip(true));
    EXPECT_FALSE(config->CheckSkip(false));
    config->set_IsSkipUnread(true);
    EXPECT_TRUE(config->CheckSkip(false));
    config->set_StopSkipAtSelection(false);
    EXPECT_FALSE(config->CheckStopSkipAtSelection());
    EXPECT_TRUE(config->get_IsSkip());

    config->set_IsFullScreen(true); // iOS: the screen and the flag stay as they are
    EXPECT_FALSE(config->get_IsFullScreen());
    auto* desktop = ri2var::New<FakePlatform>(Str(m_Folder.Path()));
    desktop->_platform = 13;
    // The config object made earlier is kept, so the next call also shows that the platform is
    // looked up when full screen is set and not remembered from construction.
    AdvPlatform::Install(desktop);
    config->set_IsFullScreen(true);
    EXPECT_TRUE(config->get_IsFullScreen());

    config->set_IsAuto(true);
    // The two resets differ in the automatic mode: this one leaves it on, and InitDefault turns it
    // off.
    config->InitDefaultKeepAuto();
    EXPECT_TRUE(config->get_IsAuto());
    config->InitDefault();
    EXPECT_FALSE(config->get_IsAuto());
}

std::vector<std::string> gScreenCalls;

// On a desktop full screen switches the screen; leaving it goes back to the
// window's size once that is known, else only leaves full screen. Elsewhere the
// screen and the flag stay as they are.
TEST_F(ConfigTest, OnADesktopLeavingFullScreenGoesBackToTheWindowsSize)
{
    namespace Screen = RovedEngine::ScreenCalls;
    // These hooks are shared by the whole process, so they are set back to null at the end of the
    // test. The checks in between are EXPECTs, which let a failing test carry on to that reset.
    Screen::set_fullScreen.cell = [](bool on) { gScreenCalls.push_back(on ? "full screen" : "windowed"); };
    Screen::SetResolution.cell = [](int32_t width, int32_t height, bool full, int32_t)
    { gScreenCalls.push_back(std::to_string(width) + "x" + std::to_string(height) + (full ? " full" : " window")); };
    Screen::get_width.cell = [] { return 1280; };
    Screen::get_height.cell = [] { return 720; };
    gScreenCalls.clear();
    auto* desktop = ri2var::New<FakePlatform>(Str(m_Folder.Path()));
    desktop->_platform = 13;
    AdvPlatform::Install(desktop);
    auto* config = ri2var::New<AdvConfig>();
    // The first round trip happens before a window size is known, so leaving full screen yields
    // just "windowed". RecordWindowSize then picks up 1280 by 720 while the window is showing, and
    // the second round trip ends with a switch to that size.
    config->set_IsFullScreen(true);
    config->set_IsFullScreen(false);
    config->RecordWindowSize();
    config->ToggleFullScreen();
    EXPECT_TRUE(config->get_IsFullScreen());
    config->ToggleFullScreen();
    EXPECT_FALSE(config->get_IsFullScreen());
    EXPECT_EQ(gScreenCalls, (std::vector<std::string>{"full screen", "windowed", "full screen", "1280x720 window"}));

    gScreenCalls.clear();
    AdvPlatform::Install(ri2var::New<FakePlatform>(Str(m_Folder.Path())));
    config->ToggleFullScreen();
    EXPECT_FALSE(config->get_IsFullScreen());
    EXPECT_TRUE(gScreenCalls.empty());
    Screen::set_fullScreen.cell = nullptr;
    Screen::SetResolution.cell = nullptr;
    Screen::get_width.cell = nullptr;
    Screen::get_height.cell = nullptr;
}

// The screens' switches invert their flag; the application's flags go by index.
TEST_F(ConfigTest, TogglesInvertTheirFlagsAndExtraFlagsGoByIndex)
{
    auto* config = ri2var::New<AdvConfig>();
    struct Case
    {
        const char* name;
        void (AdvConfig::*toggle)();
        bool (AdvConfig::*get)();
    };
    const Case cases[] = {
        {"wheel", &AdvConfig::ToggleWheelAdvance, &AdvConfig::get_IsWheelAdvance},
        {"third", &AdvConfig::ToggleThirdFlag, &AdvConfig::get_ThirdFlag},
        {"skip unread", &AdvConfig::ToggleSkipUnread, &AdvConfig::get_IsSkipUnread},
        {"stop at selection", &AdvConfig::ToggleStopSkipAtSelection, &AdvConfig::get_StopSkipAtSelection},
        {"auto", &AdvConfig::ToggleAuto, &AdvConfig::get_IsAuto},
    };
    // Toggling twice makes the check independent of each flag's default and puts the flag back as
    // it was.
    for (const Case& c : cases)
    {
        const bool before = (config->*c.get)();
        (config->*c.toggle)();
        EXPECT_NE((config->*c.get)(), before) << c.name;
        (config->*c.toggle)();
        EXPECT_EQ((config->*c.get)(), before) << c.name;
    }
    auto* stored = ri2var::New<AdvConfigData>();
    stored->_extraFlags = ri2var::NewArray<bool>(2);
    stored->_extraFlags->Data()[1] = true;
    // The config must copy the array. Flag 0 is later set through the config, and the stored
    // record has to keep its false.
    config->SetData(stored, false);
    ASSERT_EQ(config->get_ExtraFlagCount(), 2);
    EXPECT_FALSE(config->get_ExtraFlag(0));
    EXPECT_TRUE(config->get_ExtraFlag(1));
    config->set_ExtraFlag(0, true);
    EXPECT_TRUE(config->get_ExtraFlag(0));
    EXPECT_FALSE(stored->_extraFlags->Data()[0]) << "the config keeps a copy of the stored flags";
    // With two flags the valid indexes are 0 and 1; anything else, on reading or writing, raises a
    // managed exception instead of touching memory outside the array.
    EXPECT_THROW(config->get_ExtraFlag(2), ri2var::Ri2VarExceptionWrapper);
    EXPECT_THROW(config->set_ExtraFlag(-1, true), ri2var::Ri2VarExceptionWrapper);
}

// The key that the fake input reports as held; -1 matches none of the keys in the cases and so
// means that nothing is pressed.
int32_t gHeldKey = -1;
bool FakeKeyHeld(int32_t key)
{
    return key == gHeldKey;
}

// A held Control key skips on a desktop (either key, only while key skip is on),
// never on the phone; skip mode is off throughout.
TEST_F(ConfigTest, AHeldControlKeySkipsOnADesktopOnly)
{
    struct Case
    {
        int32_t platform;
        int32_t key;
        bool keySkip;
        bool skips;
    };
    // The first two rows show either Control key skipping on a desktop. The others change one
    // thing each: key skip turned off, a different key, and a phone as the platform.
    const Case cases[] = {
        {13, 306, true, true}, {1, 305, true, true}, {13, 306, false, false},
        {13, 97, true, false}, {8, 306, true, false},
    };
    RovedEngine::InputCalls::GetKeyInt.cell = &FakeKeyHeld;
    for (const Case& c : cases)
    {
        auto* platform = ri2var::New<FakePlatform>(Str(m_Folder.Path()));
        platform->_platform = c.platform;
        AdvPlatform::Install(platform);
        auto* config = ri2var::New<AdvConfig>();
        config->_isSkipSpeedKey = c.keySkip;
        gHeldKey = c.key;
        EXPECT_EQ(config->CheckSkip(true), c.skips) << c.platform << " " << c.key << " " << c.keySkip;
        // Releasing the key must end the skip at once, which shows that holding it does not switch
        // skip mode on.
        gHeldKey = -1;
        EXPECT_FALSE(config->CheckSkip(true)) << c.platform;
    }
    RovedEngine::InputCalls::GetKeyInt.cell = nullptr;
}

// The component's fields as a scene stores them, and their layout.
std::vector<uint8_t> StoredFieldsOf(AdvConfig* config)
{
    dynamic_array<uint8_t> output;
    MemoryCacheWriter sink(output);
    BinaryWriteTransfer transfer(0);
    // The cursor has to be attached to the sink before any field is written and completed before
    // the output is copied.
    transfer.GetCursor().Init(sink);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(config), ri2var::ClassOf<AdvConfig>(), nullptr);
    transfer.GetCursor().Complete();
    return std::vector<uint8_t>(output.begin(), output.end());
}

TypeTree StoredLayoutOf(AdvConfig* config)
{
    TypeTree tree;
    // Runs the same field walk as StoredFieldsOf, but records names and types instead of values.
    // Both therefore list the fields in the same order, which lets the layout describe those bytes
    // when they are read back.
    TypeTreeTransfer transfer(tree, 0, nullptr, 0, config, ScriptingClassGetInstanceSize(ri2var::ClassOf<AdvConfig>()));
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(config), ri2var::ClassOf<AdvConfig>(), nullptr);
    transfer.EndField();
    return tree;
}

TEST_F(ConfigTest, TheProjectsSettingsAreStoredAndTheSkipSpeedAlsoReadsItsOlderName)
{
    auto* source = ri2var::New<AdvConfig>();
    source->_dontUseSystemSaveData = true;
    source->_autoPageWaitSecMax = 4.0f;
    source->_bgmVolumeFilterOfPlayingVoice = 0.25f;
    source->_skipSpeed = 8.0f;
    source->set_IsSkip(true); // run-time state: never stored
    const std::vector<uint8_t> bytes = StoredFieldsOf(source);
    TypeTree layout = StoredLayoutOf(source);

    std::vector<std::string> names;
    for (TypeTreeIterator field = layout.Root().FirstChild(); field; field = field.NextSibling())
        names.push_back(field.GetName());
    // (The project's default record follows them where the framework's assembly
    // is among the script manager's; this bare runtime has no such manager.)
    const std::vector<std::string> settings = {"_dontUseSystemSaveData", "_sendCharWaitSecMax",
                                               "_autoPageWaitSecMax",    "_autoPageWaitSecMin",
                                               "_bgmVolumeFilterOfPlayingVoice", "_isSkipSpeedKey",
                                               "_skipSpeed"};
    // The comparison below takes the first seven names, so a shorter list must stop the test here,
    // before the iterator passes its end. Only the beginning is compared because another record
    // may follow the settings.
    ASSERT_GE(names.size(), settings.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + std::ptrdiff_t(settings.size())), settings);
    for (const char* state : {"_current", "_isSizeKnown", "_windowWidth", "_windowHeight", "_isSkip"})
        EXPECT_EQ(std::count(names.begin(), names.end(), state), 0) << state;

    // Data stored before the skip speed was renamed.
    for (TypeTreeIterator field = layout.Root().FirstChild(); field; field = field.NextSibling())
        if (std::string(field.GetName()) == "_skipSpeed")
            layout.SetNameString(field, "skipSpped");
    // The layout now calls the speed "skipSpped" while the bytes are unchanged. The converting
    // read looks fields up by name, so 8 can reach the copy only if AdvConfig also accepts the
    // older name.
    auto* copy = ri2var::New<AdvConfig>();
    MemoryCacheReader reader(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(layout.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(reader, 0, bytes.size());
    // The fields are children of this node, so it must be entered before they can be found.
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), ConvertingReadTransfer::kFieldAbsent);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(copy), ri2var::ClassOf<AdvConfig>(), nullptr);
    transfer.EndField();
    EXPECT_TRUE(copy->_dontUseSystemSaveData);
    EXPECT_EQ(copy->_autoPageWaitSecMax, 4.0f);
    EXPECT_EQ(copy->_bgmVolumeFilterOfPlayingVoice, 0.25f);
    EXPECT_EQ(copy->get_SkipSpeed(), 8.0f);
    EXPECT_FALSE(copy->get_IsSkip());
}
} // namespace

// ---- Application quit ----

namespace
{
// The engine broadcasts OnApplicationQuit to every script by name; the save
// manager answers it by writing the automatic snapshot.
void QuitAsTheEngineDoes(ri2var::Class* klass, System::Object* component)
{
    // The lookup goes by the method's text name, so a renamed method fails here and not at compile
    // time. A failed ASSERT leaves this helper only; the calling test goes on to its own checks.
    ScriptingMethodPtr method = FindMethodByName(klass, "OnApplicationQuit");
    ASSERT_NE(method, nullptr);
    // An exception thrown by the invoked method comes back through this pointer, so it has to be
    // checked explicitly.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvokeNoArgs(method, reinterpret_cast<ScriptingObjectPtr>(component), &exception);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(SaveTest, ApplicationQuitWritesTheAutomaticSnapshot)
{
    // Quitting writes the snapshot that already exists, so one has to be taken first.
    m_Manager->UpdateAutoSave(ri2var::New<FakeSaveEngine>(Str("*quit"), 1));
    QuitAsTheEngineDoes(ri2var::ClassOf<AdvSaveManager>(), m_Manager);
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "Zurad/Save/saveAuto"));
    ASSERT_TRUE(m_Manager->ReadAutoSaveData());
    EXPECT_EQ(Utf8(m_Manager->get_AutoSaveData()->get_ScenarioLabel()), "*quit");
}
} // namespace
