// What the engine writes into saves and reads back: the system save file, the
// jump manager's call stack, the message windows, the load order of a save slot
// and old slots; and the window of files the player keeps preloaded and reads
// in ahead.

#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Game/ADV/ParamTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace Zurad;
using namespace EngineHarness;

namespace
{
// ---- Jump manager ----

class JumpManagerSaveTest : public AdvTests::AdvTest
{
protected:
    // Calls are built with an engine and read back against one. It is created bare, as these tests
    // look only at labels and counts.
    AdvEngine* m_Engine = ri2var::New<AdvEngine>();
};

TEST_F(JumpManagerSaveTest, TwoStackedCallsReadBackWithTheSameCallOnTop)
{
    auto* jumps = ri2var::New<AdvJumpManager>();
    // After the engine come the return label, the calling label and the ordinal. S2 is reserved
    // second, so its call ends up on top.
    jumps->ReserveSubroutine(Str("S1"), ri2var::New<AdvSubroutineInfo>(m_Engine, Str("R1"), Str("L1"), 0));
    jumps->ReserveSubroutine(Str("S2"), ri2var::New<AdvSubroutineInfo>(m_Engine, Str("R2"), Str("L2"), 1));
    ByteArray* buffer = BinaryBufferUtil::ToBuffer([jumps](BinaryWriter* writer) { jumps->Write(writer); });
    // Version, count, then the calls from the top down: version, return label, calling label, ordinal.
    EXPECT_EQ(AdvTests::ToVector(buffer),
              (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 0, 0,   0,   0, 2,   'R', '2', 2, 'L', '2',
                                    1, 0, 0, 0, 0, 0, 0, 0, 2, 'R', '1', 2, 'L', '1', 0,   0, 0,   0}));

    auto* read = ri2var::New<AdvJumpManager>();
    // The buffer lists the top call first, so the reader cannot simply push the calls as they
    // come: that would leave R1 on top and the story would return to the wrong place.
    BinaryBufferUtil::ReadBuffer(buffer, [&](BinaryReader* reader) { read->Read(m_Engine, reader); });
    ASSERT_EQ(read->get_SubroutineDepth(), 2);
    EXPECT_EQ(Utf8(read->PeekSubroutine()->get_ResumeLabel()), "R2");
    // Takes R2 off the stack and keeps it as the call to return from, which leaves R1 on top.
    read->EndSubroutine();
    EXPECT_EQ(Utf8(read->get_SubroutineReturnInfo()->get_ResumeLabel()), "R2");
    EXPECT_EQ(Utf8(read->PeekSubroutine()->get_ResumeLabel()), "R1");

    // Another version reads nothing.
    BinaryBufferUtil::ReadBuffer(AdvTests::Bytes(std::vector<uint8_t>{7, 0, 0, 0, 1, 0, 0, 0}),
                                 [&](BinaryReader* reader) { read->Read(m_Engine, reader); });
    // R1 was still stacked before this read, so a depth of 0 shows that the calls already open are
    // dropped even when the buffer is refused.
    EXPECT_EQ(read->get_SubroutineDepth(), 0);
    EXPECT_EQ(ErrorsContaining("UnknownVersion"), 1u);
}

TEST_F(JumpManagerSaveTest, EndingASubroutineWithNoCallOpenReservesNothing)
{
    auto* jumps = ri2var::New<AdvJumpManager>();
    // With an empty stack there is no label to return to, so the call logs an error and no jump is
    // left reserved.
    jumps->EndSubroutine();
    EXPECT_FALSE(jumps->IsReserved());
    EXPECT_EQ(ErrorsContaining("no subroutine call open"), 1u);
}

// ---- System save data ----

class SystemSaveTest : public AdvEngineScene
{
protected:
    // An engine with the test sheet's parameters ("seen" is system-scope), its
    // configuration and its system save data, not booted.
    static AdvEngine* NewEngine()
    {
        auto* object = ri2var::New<RovedEngine::GameObject>(Str("Engine"));
        AdvEngine* engine = object->AddComponent<AdvEngine>();
        object->AddComponent<AdvConfig>();
        object->AddComponent<AdvSystemSaveData>();
        // The engine's parameters are copied from a manager made of the test sheet, so seen is
        // declared before Init reads a file that may hold a value for it.
        engine->get_Param()->InitDefaultAll(AdvTests::ManagerFromSheets({{"Param", AdvTests::kParamSheet}}));
        return engine;
    }
    // Init reads the system file if there is one and otherwise applies the default configuration.
    // Settings made before this call are therefore overwritten, and records have to be filled
    // after it.
    static AdvSystemSaveData* Start(AdvEngine* engine)
    {
        AdvSystemSaveData* system = engine->get_SystemSaveData();
        system->Init(engine);
        return system;
    }
    // Pages read, a choice taken, a picture and a scene seen, and "seen" set.
    static void FillRecords(AdvEngine* engine)
    {
        AdvSystemSaveData* system = engine->get_SystemSaveData();
        system->get_ReadHistory()->AddReadPage(Str("Start"), 2);
        // The choice is put in through the record's own reader, from a buffer built by hand: the
        // version, a count of 1, and one entry of three strings. The first string is the key that
        // RestoredFrom looks for.
        ByteArray* choice = BinaryBufferUtil::ToBuffer(
            [](BinaryWriter* w)
            {
                w->Write(AdvSelectedHistorySaveData::kVersion);
                w->Write(int32_t(1));
                w->Write(Str("key1"));
                w->Write(Str("Yes"));
                w->Write(Str("Next"));
            });
        BinaryBufferUtil::ReadBuffer(choice, [&](BinaryReader* r) { system->get_SelectedHistory()->Read(r); });
        system->get_GalleryData()->AddCgLabel(Str("Sunset"));
        system->get_GalleryData()->AddSceneLabel(Str("Ending"));
        engine->get_Param()->TrySetParameter(Str("seen"), ExpressionValue::FromBool(true));
        // 0.25 is exact in binary floating point, so the tests can compare it with ==, and it
        // differs from the default of 0.5.
        engine->get_Config()->set_TextSpeed(0.25f);
    }

    // The file an older build wrote: the records its version holds, in its order.
    void WriteSystemFile(int32_t version)
    {
        // This engine is not started, so nothing on disk is read into it; its records serve only
        // as the source of the bytes written below.
        AdvEngine* source = NewEngine();
        FillRecords(source);
        AdvSystemSaveData* records = source->get_SystemSaveData();
        auto* manager = ri2var::New<FileIOManager>();
        // Init creates this folder, but no engine has been started yet when a test writes its
        // first file.
        manager->CreateDirectory(Str(m_Folder / "Zurad/Save/"));
        manager->WriteEncode(Str(m_Folder / "Zurad/Save/system"),
                             [&](BinaryWriter* w)
                             {
                                 // Version 1 holds the read history, the configuration and the
                                 // gallery. Version 2 adds the system parameters at the end, and
                                 // version 3 puts the selected history second. In a version 2 file
                                 // the configuration thus follows the read history directly.
                                 w->Write(AdvSystemSaveData::MagicID);
                                 w->Write(version);
                                 records->get_ReadHistory()->Write(w);
                                 if (version >= 3)
                                     records->get_SelectedHistory()->Write(w);
                                 source->get_Config()->WriteConfig(w);
                                 records->get_GalleryData()->Write(w);
                                 if (version >= 2)
                                     source->get_Param()->WriteSystemData(w);
                             });
    }

    // One flag or value for each thing FillRecords sets, so a test can name the record that was
    // lost.
    struct Restored
    {
        bool readPage, choice, picture, scene, seen;
        float textSpeed;
    };
    // The choice counts as restored only if there is exactly one entry and its key is key1, so an
    // entry read twice also fails. The page asked for, Start 2, is the one FillRecords marks as
    // read.
    static Restored RestoredFrom(AdvEngine* engine)
    {
        AdvSystemSaveData* system = engine->get_SystemSaveData();
        AdvSelectedHistoryList* choices = system->get_SelectedHistory()->get_DataList();
        return {system->get_ReadHistory()->CheckReadPage(Str("Start"), 2),
                choices->get_Count() == 1 && Utf8(choices->get_Item(0)->get_HistoryKey()) == "key1",
                system->get_GalleryData()->CheckCgLabel(Str("Sunset")),
                system->get_GalleryData()->CheckSceneLabel(Str("Ending")),
                AdvTests::ParamText(engine->get_Param(), "seen") == "True",
                engine->get_Config()->get_TextSpeed()};
    }
};

TEST_F(SystemSaveTest, RoundTripKeepsTheConfigurationAndEveryRecord)
{
    AdvEngine* engine = NewEngine();
    AdvSystemSaveData* system = Start(engine);
    EXPECT_TRUE(system->get_IsInit());
    EXPECT_EQ(system->get_Engine(), engine);
    EXPECT_EQ(m_Log.Count(), 0u); // a missing file is the first run: silent defaults
    // Init creates the save folder even when there is no file to read, so the later quit has a
    // place to write to.
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder / "Zurad/Save"));
    FillRecords(engine);
    engine->get_Config()->set_IsAuto(true);
    // The engine broadcasts OnApplicationQuit to every script by name.
    ScriptingMethodPtr quit = FindMethodByName(ri2var::ClassOf<AdvSystemSaveData>(), "OnApplicationQuit");
    ASSERT_NE(quit, nullptr);
    ScriptingExceptionPtr exception = nullptr;
    // Called through the scripting layer, as a broadcast would be. An exception comes back in the
    // last argument and does not propagate, so it has to be checked apart.
    ScriptingMethodInvokeNoArgs(quit, reinterpret_cast<ScriptingObjectPtr>(system), &exception);
    EXPECT_EQ(exception, nullptr);

    // A second engine over the same folder starts with empty records, so what it holds after Start
    // came from the file.
    AdvEngine* again = NewEngine();
    Start(again);
    const Restored restored = RestoredFrom(again);
    EXPECT_TRUE(restored.readPage);
    EXPECT_TRUE(restored.choice);
    EXPECT_TRUE(restored.picture);
    EXPECT_TRUE(restored.scene);
    EXPECT_TRUE(restored.seen);
    EXPECT_EQ(restored.textSpeed, 0.25f);
    EXPECT_TRUE(again->get_Config()->get_IsAuto());
    // Page 2 was recorded, and the page after it must still count as unread.
    EXPECT_FALSE(again->get_SystemSaveData()->get_ReadHistory()->CheckReadPage(Str("Start"), 3));
}

TEST_F(SystemSaveTest, OlderVersionsReadTheirRecordsAndUnknownOnesFallBack)
{
    struct Case
    {
        int32_t version;
        bool choice, seen;
    };
    // No selected history before version 3, no system parameters before version 2.
    for (const Case& c : {Case{1, false, false}, Case{2, false, true}, Case{3, true, true}})
    {
        SCOPED_TRACE(c.version);
        // Each round overwrites the file of the one before. The engines are never told to quit
        // here, so none of them replaces it with a file of the current version.
        WriteSystemFile(c.version);
        AdvEngine* engine = NewEngine();
        Start(engine);
        const Restored restored = RestoredFrom(engine);
        EXPECT_TRUE(restored.readPage);
        EXPECT_EQ(restored.choice, c.choice);
        EXPECT_TRUE(restored.picture);
        EXPECT_TRUE(restored.scene);
        EXPECT_EQ(restored.seen, c.seen);
        EXPECT_EQ(restored.textSpeed, 0.25f);
        EXPECT_EQ(m_Log.Count(), 0u);
    }

    // Counted from kVersion, so the test still uses an unknown version after the format moves on.
    const int32_t unknown = AdvSystemSaveData::kVersion + 1;
    WriteSystemFile(unknown);
    AdvEngine* refused = NewEngine();
    // 0.7 is neither the default nor the 0.25 in the file. Finding 0.5 afterwards shows that the
    // defaults were applied, and that neither this setting nor the refused file's value stayed.
    refused->get_Config()->set_TextSpeed(0.7f);
    Start(refused);
    // The version's own error, then the read failure naming the file and why.
    EXPECT_EQ(ErrorsContaining("UnknownVersion: " + std::to_string(unknown)), 2u);
    EXPECT_EQ(ErrorsContaining("FileReadFailed: "), 1u);
    EXPECT_EQ(ErrorsContaining("system: "), 1u);
    EXPECT_EQ(refused->get_Config()->get_TextSpeed(), 0.5f); // the default configuration applied
    EXPECT_FALSE(RestoredFrom(refused).readPage);
}

// A file that does not read is kept beside as system.damaged-N before the quit
// writes the defaults; each flipped bit of the written file is found, by the
// codec or by the records' checksum, and no record of a damaged file is applied.
TEST_F(SystemSaveTest, ADamagedFileIsKeptBesideAndEveryFlippedBitIsRefused)
{
    const std::filesystem::path file = m_Folder / "Zurad/Save/system";
    AdvEngine* writer = NewEngine();
    Start(writer);
    FillRecords(writer);
    // The quit is what writes the file, so the records have to be filled before it.
    writer->get_SystemSaveData()->OnApplicationQuit();
    std::ifstream in(file, std::ios::binary);
    // The good bytes stay in memory and each round changes a new copy, so a damaged file differs
    // from the written one in a single byte.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_GT(written.size(), 16u);

    for (size_t at = 0; at < written.size(); ++at)
    {
        // Without this the file kept in the round before would still hold number 1, and the next
        // one would be kept under another number.
        for (const std::filesystem::path& kept : {std::filesystem::path(file.string() + ".damaged-1"),
                                                  std::filesystem::path(file.string() + ".damaged-2")})
            std::filesystem::remove(kept);
        std::string damaged = written;
        // XOR with 0x10 flips one bit: a byte of 0x41 becomes 0x51. A file of 200 bytes gives 200
        // rounds, one for each position.
        damaged[at] = char(damaged[at] ^ 0x10);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        m_Log.Clear();
        AdvEngine* engine = NewEngine();
        Start(engine);
        SCOPED_TRACE("byte " + std::to_string(at));
        // ASSERT and not EXPECT, so the first position that fails ends the test, named by the
        // trace, and the same failure is not repeated for the rest of the file.
        ASSERT_FALSE(RestoredFrom(engine).readPage);
        ASSERT_EQ(engine->get_Config()->get_TextSpeed(), 0.5f);
        // The damaged file is moved and not copied: its old name is free again, so a later write
        // cannot destroy the kept bytes.
        ASSERT_FALSE(std::filesystem::exists(file));
        ASSERT_TRUE(std::filesystem::exists(file.string() + ".damaged-1"));
        ASSERT_EQ(m_Log.CountContaining("is kept as " + file.string() + ".damaged-1"), 1u);
    }

    // A second damage is kept beside the first, and the quit writes a file that reads.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a save";
    AdvEngine* again = NewEngine();
    Start(again)->OnApplicationQuit();
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".damaged-2"));
    m_Log.Clear();
    // A silent start shows that the file written by the quit before it reads without an error.
    Start(NewEngine());
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(SystemSaveTest, DoNotUseReadsAndWritesNothing)
{
    AdvEngine* engine = NewEngine();
    // Has to be set before Start, since Init is where the file would be read.
    engine->get_SystemSaveData()->set_DontUseSystemSaveData(true);
    engine->get_Config()->set_TextSpeed(0.7f);
    Start(engine)->OnApplicationQuit();
    // The configuration is still reset to its defaults, from 0.7 to 0.5; only the file is left
    // out.
    EXPECT_EQ(engine->get_Config()->get_TextSpeed(), 0.5f);
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "Zurad/Save/system"));
}

// ---- Message windows ----

class MessageWindowTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        // Both windows have to exist before ResetWindows, which takes the active ones as the
        // start-up set. Inactive stays out of that set but can still be found by name later.
        m_Dialog = AddWindow("Dialog", true);
        m_Inactive = AddWindow("Inactive", false);
        m_Windows = m_Engine->get_MessageWindowManager();
        m_Windows->ResetWindows();
    }
    RecordingWindow* AddWindow(const char* name, bool active)
    {
        auto* window = ri2var::New<RovedEngine::GameObject>(Str(name));
        window->get_transform()->SetParent(m_Engine->get_transform());
        auto* view = window->AddComponent<RecordingWindow>();
        // Switched off only after the component is added, so the view is attached while the object
        // is active, whichever state the test asks for.
        window->SetActive(active);
        return view;
    }
    // The names come in the order the manager holds its active windows. The tests compare that
    // order too, because a window that replaces another takes over its position.
    std::vector<std::string> ActiveNames()
    {
        std::vector<std::string> names;
        m_Windows->get_ActiveWindows()->ForEach([&](String* name, AdvMessageWindow*) { names.push_back(Utf8(name)); });
        return names;
    }
    // Needs a current window: get_CurrentWindow returns null for a manager that has none.
    std::string CurrentName() { return Utf8(m_Windows->get_CurrentWindow()->get_Name()); }

    RecordingWindow* m_Dialog = nullptr;
    RecordingWindow* m_Inactive = nullptr;
    AdvMessageWindowManager* m_Windows = nullptr;
};

TEST_F(MessageWindowTest, ABufferWithTwoActiveWindowsRestoresBothTextsAndTheCurrentWindow)
{
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"MessageWindow", "Dialog"}));
    m_Windows->FindWindow(Str("MessageWindow"))->set_Text(ri2var::New<TextData>(Str("<b>one</b>")));
    m_Windows->FindWindow(Str("Dialog"))->set_Text(ri2var::New<TextData>(Str("two")));
    m_Windows->FindWindow(Str("Dialog"))->set_NameText(Str("Ann"));
    m_Windows->ChangeCurrentWindow(Str("Dialog"));
    ByteArray* buffer = BinaryBufferUtil::ToBuffer([this](BinaryWriter* writer) { m_Windows->Write(writer); });

    // Empties the texts and goes back to the start-up windows, so what is found after the read can
    // only come from the buffer.
    m_Windows->ResetWindows();
    EXPECT_EQ(Utf8(m_Windows->FindWindow(Str("Dialog"))->get_Text()->get_SourceText()), "");
    BinaryBufferUtil::ReadBuffer(buffer, [this](BinaryReader* reader) { m_Windows->Read(reader); });
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"MessageWindow", "Dialog"}));
    EXPECT_EQ(CurrentName(), "Dialog");
    EXPECT_EQ(Utf8(m_Windows->FindWindow(Str("MessageWindow"))->get_Text()->get_SourceText()), "<b>one</b>");
    EXPECT_EQ(Utf8(m_Windows->FindWindow(Str("Dialog"))->get_Text()->get_SourceText()), "two");
    EXPECT_EQ(Utf8(m_Windows->FindWindow(Str("Dialog"))->get_NameText()), "Ann");
    // The restored current window is told so last, after its texts are set, so the view ends in
    // the state of a current window.
    EXPECT_EQ(m_Dialog->Calls().back(), "current");
}

TEST_F(MessageWindowTest, AnInactiveWindowMadeCurrentTakesTheCurrentOnesPlace)
{
    EXPECT_EQ(CurrentName(), "MessageWindow");
    m_Windows->ChangeCurrentWindow(Str("Inactive"));
    // MessageWindow was first and current, and Inactive takes that first place; it is not added
    // behind Dialog.
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Inactive", "Dialog"}));
    EXPECT_EQ(CurrentName(), "Inactive");
    // The window that was replaced has to hear of it, or its view would go on showing.
    std::vector<std::string> calls = m_Window->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "inactive"), calls.end());
    // The same name again changes nothing.
    size_t count = m_Inactive->Calls().size();
    m_Windows->ChangeCurrentWindow(Str("Inactive"));
    EXPECT_EQ(m_Inactive->Calls().size(), count);
}

TEST_F(MessageWindowTest, MissingWindowsAreLoggedAndTheManagerStaysUsable)
{
    // A saved window the scene no longer has.
    ByteArray* buffer = BinaryBufferUtil::ToBuffer(
        [](BinaryWriter* writer)
        {
            // Built by hand, because Write could not name a window the scene does not have: a
            // version of 0, two windows, then the name of the current one.
            writer->Write(int32_t(0));
            writer->Write(int32_t(2));
            for (const char* name : {"Gone", "Dialog"})
            {
                writer->Write(Str(name));
                ByteArray* window = BinaryBufferUtil::ToBuffer(
                    [name](BinaryWriter* inner)
                    {
                        inner->Write(Str(std::string("text of ") + name));
                        inner->Write(Str(""));
                        inner->Write(Str(""));
                    });
                // The length in front of each window's bytes lets the reader step over the text of
                // Gone, for which there is no window, and still find Dialog's text where it
                // begins.
                writer->Write(int32_t(window->Length()));
                writer->Write(window);
            }
            writer->Write(Str("Gone"));
        });
    BinaryBufferUtil::ReadBuffer(buffer, [this](BinaryReader* reader) { m_Windows->Read(reader); });
    EXPECT_EQ(ErrorsContaining("Gone: no message window"), 1u);
    // MessageWindow is absent because the buffer does not name it as active, although it becomes
    // the current window next.
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Dialog"}));
    EXPECT_EQ(CurrentName(), "MessageWindow"); // the first start-up window stands in for "Gone"
    EXPECT_EQ(Utf8(m_Windows->FindWindow(Str("Dialog"))->get_Text()->get_SourceText()), "text of Dialog");

    // A manager without windows: no start-up window, no current window for text.
    auto* empty = ri2var::New<RovedEngine::GameObject>(Str("Empty"))->AddComponent<AdvMessageWindowManager>();
    empty->ResetWindows();
    empty->ChangeCurrentWindow(Str("Any"));
    empty->OnTextChanged(m_Page);
    EXPECT_EQ(empty->get_CurrentWindow(), nullptr);
    EXPECT_EQ(ErrorsContaining("no current message window"), 1u);
}

// ---- Loading a save ----

constexpr const char* kSaveScenario = "*Start\n"
                                      "Say\t\t\t\t\tBefore the call\n"
                                      "JumpSubroutine\t*Sub\t\t*After\n"
                                      "*Sub\n"
                                      "Say\t\t\t\t\tIn the subroutine\n"
                                      "EndSubroutine\n"
                                      "*After\n"
                                      "Say\t\t\t\t\tAfter\n"
                                      "*Old\n"
                                      "Note\tnot a page end\n"
                                      "Say\t\t\t\t\tFirst page of an old save\n"
                                      "Note\tsecond page\n"
                                      "Say\t\t\t\t\tSecond page\n";

class EngineLoadTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        // n starts at 2, so a test can tell the sheet's value from those it sets or loads. The Bg
        // layer gives the background manager a default layer to place an object on.
        Boot({{"Param", "Label\tType\tValue\tFileType\nn\tInt\t2\t\n"},
              {"Layer", "LayerName\tType\tOrder\nStage\tBg\t0\n"},
              {"Main", kSaveScenario}});
    }
    // A new, empty slot object at each call, but with the same path, so two of them stand for one
    // slot on disk.
    AdvSaveData* NewSlot()
    {
        return ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder.Path() + "/slot"));
    }
};

TEST_F(EngineLoadTest, ASaveIsReadInOrderAndPlayResumesAtItsLabelAndPage)
{
    m_Engine->StartGame();
    // Plays through the first page and the call, so one subroutine call is open when the slot is
    // saved.
    ASSERT_TRUE(PlayUntilStarted("Sub"));
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    m_Engine->get_Param()->TrySetParameter(Str("n"), ExpressionValue::FromInt(5));
    // A background whose file is missing: restoring it keeps the graphics loading
    // through the file manager's retries, until the load gives up.
    AdvGraphicLayer* layer = m_Engine->get_GraphicManager()->get_BgManager()->get_DefaultLayer();
    // Object and last graphic name the same picture, which has no file. This makes the load wait
    // and gives the test time to look at the state in between.
    AdvGraphicObject* pending = layer->CreateObject(Str("Pending"), ri2var::New<GraphicInfoList>(Str("pending")), true);
    pending->_lastGraphic = ri2var::New<GraphicInfoList>(Str("pending"));
    AdvSaveData* slot = NewSlot();
    // The null is the picture of the slot, which this test does without.
    slot->SaveGameData(m_Engine->get_SaveEngine(), nullptr, m_SaveManager->GetCustomSaveDataObjects(),
                       m_SaveManager->get_CustomSaveDataList());
    EXPECT_EQ(Utf8(slot->get_ScenarioLabel()), "Sub");

    m_Engine->EndScenario();
    // 1 is neither the saved 5 nor the sheet's 2, so the 5 found after the load must come from the
    // slot.
    m_Engine->get_Param()->TrySetParameter(Str("n"), ExpressionValue::FromInt(1));
    m_Log.Clear();
    m_Engine->LoadSaveData(slot);
    // The parameters are back at once; the call stack only once the graphics have loaded.
    EXPECT_EQ(Utf8(m_Engine->get_Param()->GetParameter(Str("n")).ToText()), "5");
    // Five frames are fewer than the retries take. While the graphics still load, the call stack
    // must be empty and the player must not run yet.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(m_Player->get_JumpManager()->get_SubroutineDepth(), 0);
    EXPECT_FALSE(m_Player->get_IsPlaying());

    ASSERT_TRUE(PlayUntilStarted("Sub"));
    // The failed picture is logged and the load goes on: a graphic that cannot be found does not
    // keep the player from resuming.
    EXPECT_GE(ErrorsContaining("pending failed to load"), 1u);
    // The log was cleared before the load, so the first line shows that play begins at the saved
    // label and not at Start.
    EXPECT_EQ(Transcript().front(), "start Sub page 0");
    EXPECT_EQ(m_Player->get_JumpManager()->get_SubroutineDepth(), 1);
    // The restored call returns to its label.
    ASSERT_TRUE(PlayUntilStarted("After"));
}

TEST_F(EngineLoadTest, AThumbnailReadsBackAtItsSizeClampedAtItsEdgesAndGoesWithClear)
{
    // Three by two, so a swap of width and height would show. The default wrap mode is checked
    // first, or the Clamp found later would prove nothing.
    auto* picture = ri2var::New<RovedEngine::Texture2D>(3, 2, RovedEngine::TextureFormat::RGB24, false);
    ASSERT_EQ(picture->get_wrapMode(), RovedEngine::TextureWrapMode::Repeat) << "a texture's own default";
    ByteArray* png = picture->EncodeToPNG();
    AdvSaveData* slot = NewSlot();
    slot->SaveGameData(m_Engine->get_SaveEngine(), png, m_SaveManager->GetCustomSaveDataObjects(),
                       m_SaveManager->get_CustomSaveDataList());
    AdvSaveData* read = NewSlot();
    // Goes through the bytes without a file: Write makes the buffer and Read fills a second slot
    // object, which has to build its texture from the PNG alone.
    BinaryBufferUtil::ReadBuffer(BinaryBufferUtil::ToBuffer([slot](BinaryWriter* w) { slot->Write(w); }),
                                 [read](BinaryReader* r) { read->Read(r); });
    // The slot that was saved and the one read back must both give the same size and wrap mode.
    for (AdvSaveData* holder : {slot, read})
    {
        RovedEngine::Texture2D* thumbnail = holder->get_Texture();
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->get_width(), 3);
        EXPECT_EQ(thumbnail->get_height(), 2);
        EXPECT_EQ(thumbnail->get_wrapMode(), RovedEngine::TextureWrapMode::Clamp);
    }
    read->Clear();
    EXPECT_EQ(read->get_Texture(), nullptr);
}

TEST_F(EngineLoadTest, AnOldSlotRunsOnlyPageEndingCommandsOnItsFirstPage)
{
    AdvSaveData* slot = NewSlot();
    // Filled in by hand, since saving would stamp the current version. The version of 2 is what
    // makes the load treat the slot as an old one.
    slot->_scenarioLabel = Str("Old");
    slot->_pageNo = 0;
    slot->_fileVersion = 2;
    m_Engine->LoadSaveData(slot);
    ASSERT_TRUE(PlayToEnd());
    // Each page is a Note followed by a Say. On page 0 only the Say runs, as it ends the page; the
    // Note before it is passed over. Page 1 was not the saved one and runs both.
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"start Old page 0", "run SayCommand Old page 0",
                                                      "run NoteCommand Old page 1", "run SayCommand Old page 1"}));
}

TEST_F(EngineLoadTest, ASlotSavedInThisRunResumesItsFirstPageWhole)
{
    // Starts at the same label and page as the old slot above, so the two transcripts differ only
    // because of the slot's version.
    m_Engine->StartGame(Str("Old"));
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    AdvSaveData* slot = NewSlot();
    // Through the automatic snapshot, as a save slot is written.
    m_Engine->WriteSaveData(slot);
    EXPECT_EQ(slot->get_FileVersion(), AdvSaveData::kVersion);
    m_Engine->EndScenario();
    m_Log.Clear();
    m_Engine->LoadSaveData(slot);
    ASSERT_TRUE(PlayToEnd());
    // Unlike an old file's slot, the first page's commands that end no page run too.
    EXPECT_EQ(Transcript(),
              (std::vector<std::string>{"start Old page 0", "run NoteCommand Old page 0", "run SayCommand Old page 0",
                                        "run NoteCommand Old page 1", "run SayCommand Old page 1"}));
}

// The text a slot keeps for the save screens is the page as the reader reads it:
// the entity's value when the page begins, and once its text shows, the text shown.
class SaveTextTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        // The second page sets n to 7 before it shows n, so its text depends on when it is read:
        // one value as the page begins, another once the Param command has run.
        Boot({{"Param", "Label\tType\tValue\tFileType\nn\tInt\t2\t\n"},
              {"Main", "*Start\n"
                       "Say\t\t\t\t\tFirst\n"
                       "Param\tn=7\n"
                       "Say\t\t\t\t\tCount &n\n"}});
    }
};

TEST_F(SaveTextTest, ASlotKeepsThePageTextWithTheValuesTheReaderSees)
{
    // Not the value the row was parsed with (2): the one the page begins with.
    m_Engine->get_Param()->TrySetParameter(Str("n"), ExpressionValue::FromInt(5));
    m_Engine->JumpScenario(Str("Start")); // keeps the parameters as they are
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    // The automatic snapshot belongs to the page being shown and is replaced when the next one
    // begins.
    EXPECT_EQ(Utf8(m_SaveManager->get_CurrentAutoSaveData()->get_Title()), "First");
    m_Page->SetInputRequested();
    // The page number is part of the condition because the first page also waits for input, and
    // that alone could be true before the story has moved on.
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_CurrentPageNo() == 1 && m_Page->get_IsWaitInputPageEnd(); }));
    // The snapshot was taken before the Param command of this page ran, so it holds the 5 set
    // above.
    EXPECT_EQ(Utf8(m_SaveManager->get_CurrentAutoSaveData()->get_Title()), "Count 5")
        << "the snapshot of the page's beginning";
    EXPECT_EQ(Utf8(m_Page->get_SaveText()), "Count 7") << "the text shown";
    auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder.Path() + "/slot"));
    m_Engine->WriteSaveData(slot);
    // The slot is made from the snapshot, which says 5, but its title is taken from the text shown
    // by now. Play resumes at the page's start while the save screen shows what the reader saw.
    EXPECT_EQ(Utf8(slot->get_Title()), "Count 7");
}

// Calls without a return label, into labels of another sheet, one nested in
// the other: a slot is written (from the copy of the page snapshot, as the save
// screen writes it) while a called page shows and read back from its file.
class SubroutineLoadTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        // A JumpSubroutine ends its page. Start thus has page 0 with the first text, page 1 with
        // the first call, page 2 with the text after it, page 3 with the second call and page 4
        // with the last text. Outer returns to its page 1, after its own call.
        Boot({{"Param", "Label\tType\tValue\tFileType\nstep\tInt\t0\t\n"},
              {"Main", "*Start\n"
                       "Say\t\t\t\t\tBefore the calls\n"
                       "Param\tstep=1\n"
                       "JumpSubroutine\t*Diary\n"
                       "Say\t\t\t\t\tAfter the first call\n"
                       "Param\tstep=2\n"
                       "JumpSubroutine\t*Outer\n"
                       "Say\t\t\t\t\tAfter the second call\n"},
              {"Subroutines", "*Diary\n"
                              "Say\t\t\t\t\tDear diary\n"
                              "EndSubroutine\n"
                              "*Outer\n"
                              "JumpSubroutine\t*Diary\n"
                              "EndSubroutine\n"}});
    }
    // The labels the player starts, in order, after the log was last cleared.
    std::vector<std::string> Starts() const
    {
        // The "run" lines are left out, so the result shows only where play was sent by a start, a
        // jump or a return. Pages reached by simply reading on, such as page 3 of Start, have no
        // line.
        std::vector<std::string> starts;
        for (const std::string& line : Transcript())
            if (line.starts_with("start "))
                starts.push_back(line);
        return starts;
    }
};

TEST_F(SubroutineLoadTest, ASlotSavedInsideASubroutineResumesOnItsPageAndReturnsAfterTheCall)
{
    struct Case
    {
        int diaryVisit;   // which showing of the diary's page is saved
        int depth;        // calls open there
        std::string step; // the parameter as it was
        std::vector<std::string> startsAfterLoad;
    };
    // Diary is shown twice: first called from Start at depth 1, then through Outer at depth 2.
    // Saved at the first showing, the rest of the story still holds the second call; saved at the
    // second, only the two returns remain, to Outer page 1 and to Start page 4.
    const Case cases[] = {
        {1,
         1,
         "1",
         {"start Diary page 0", "start Start page 2", "start Outer page 0", "start Diary page 0", "start Outer page 1",
          "start Start page 4"}},
        {2, 2, "2", {"start Diary page 0", "start Outer page 1", "start Start page 4"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.diaryVisit);
        m_Engine->StartGame();
        for (int visit = 0; visit < c.diaryVisit; ++visit)
        {
            // The line of an earlier visit would satisfy PlayUntilStarted at once, and the second
            // case would then save on the first showing.
            m_Log.Clear(); // each visit waits for a start of its own
            ASSERT_TRUE(PlayUntilStarted("Diary"));
        }
        ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
        ASSERT_EQ(m_Player->get_JumpManager()->get_SubroutineDepth(), c.depth);
        auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder.Path() + "/slot"));
        m_Engine->WriteSaveData(slot);
        EXPECT_EQ(Utf8(slot->get_ScenarioLabel()), "Diary");
        EXPECT_EQ(slot->get_PageNo(), 0);

        m_Engine->EndScenario();
        // 9 appears nowhere in the story, so the value found after the load must come from the
        // slot.
        m_Engine->get_Param()->TrySetParameter(Str("step"), ExpressionValue::FromInt(9));
        // A second object with the same path is filled from the file, so the test does not lean on
        // what the first slot still holds in memory.
        auto* read = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, slot->get_Path());
        ASSERT_TRUE(m_SaveManager->ReadSaveData(read));
        m_Log.Clear();
        m_Engine->LoadSaveData(read);
        ASSERT_TRUE(PlayUntilStarted("Diary"));
        EXPECT_EQ(Utf8(m_Engine->get_Param()->GetParameter(Str("step")).ToText()), c.step);
        EXPECT_EQ(m_Player->get_JumpManager()->get_SubroutineDepth(), c.depth);
        ASSERT_TRUE(PlayToEnd());
        EXPECT_EQ(Starts(), c.startsAfterLoad);
        // Each restored call has been returned from once; one left open would also spoil the next
        // case, which uses the same engine.
        EXPECT_EQ(m_Player->get_JumpManager()->get_SubroutineDepth(), 0);
    }
}

// ---- Preloading ----

class PreloadTest : public AdvEngineScene
{
};

TEST_F(PreloadTest, ThePlayerHoldsAtMostItsWindowOfFilesAndReleasesWhatLeavesIt)
{
    std::string rows = "*Files\n";
    // Thirty files are more than the window of 20, so its limit and not the length of the story
    // decides the count. Starting at 100 keeps the names equally long.
    for (int i = 0; i < 30; ++i)
        rows += "File\tfile" + std::to_string(100 + i) + ".txt\n";
    Boot({{"Main", rows}});

    m_Player->UpdatePreloadFiles(Str("Files"), 0);
    AssetFileList* first = m_Player->get_PreloadFileList();
    ASSERT_EQ(first->get_Count(), 20);
    AssetFile* leaving = first->get_Item(0);
    // Asks the file itself whether the player is among its references. The list alone would not
    // show whether a file that left it was also released.
    auto holdsIt = [this](AssetFile* file)
    { return static_cast<LoadableAssetFile*>(file)->_references->Contains(m_Player); };
    EXPECT_TRUE(holdsIt(leaving));

    // Moves the window on so that the first file falls behind it. That file must leave the list
    // and lose its reference as well, or it could never be unloaded.
    m_Player->UpdatePreloadFiles(Str("Files"), 5);
    AssetFileList* moved = m_Player->get_PreloadFileList();
    EXPECT_LE(moved->get_Count(), 20);
    EXPECT_FALSE(moved->Contains(leaving));
    EXPECT_FALSE(holdsIt(leaving));
    AssetFile* kept = moved->get_Item(0);
    EXPECT_TRUE(holdsIt(kept));

    m_Player->ReleasePreloadFiles();
    // The list is emptied and the references are dropped with it, as the next line checks on a
    // file that was still held.
    EXPECT_EQ(m_Player->get_PreloadFileList()->get_Count(), 0);
    EXPECT_FALSE(holdsIt(kept));
}

// Pictures kept as their PNG files in the resources, as a bundle keeps them.
class ReadAheadTest : public PreloadTest
{
protected:
    // Two more than the four that fit into the memory the test allows, so some pictures have to
    // wait.
    static constexpr int kPictures = 6;
    // A picture of kSide x kSide pixels counts 4 bytes a pixel: four take a megabyte.
    static constexpr int32_t kSide = 256;
    // 256 * 256 * 4 = 262,144 bytes, the decoded size; the PNG behind it is far smaller.
    static constexpr int32_t kPictureBytes = kSide * kSide * 4;

    void SetUp() override
    {
        PreloadTest::SetUp();
        AdvTextures::Install(nullptr);
        SetScriptingClassForClassID(ClassID::TextAsset, ri2var::ClassOf<RovedEngine::TextAsset>());
        SetScriptingClassForClassID(ClassID::Texture2D, ri2var::ClassOf<RovedEngine::Texture2D>());
        m_Resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<uint8_t> pixels(size_t(kPictureBytes), 0xFF);
        dynamic_array<uint8_t> png(kMemTempAlloc);
        // Encoded once, from opaque white pixels, and shared by the six files. kSide * 4 is the
        // length of one pixel row in bytes.
        ASSERT_TRUE(EncodePNG(pixels.data(), kSide, kSide, kSide * 4, kTexFormatRGBA32, png));
        for (int i = 1; i <= kPictures; ++i)
        {
            auto* file = static_cast<::TextAsset*>(
                ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
            file->SetName(("p" + std::to_string(i)).c_str());
            // The size is passed along because a PNG contains zero bytes, and text built from the
            // pointer alone would end at the first of them.
            file->SetScriptText(EngineString(reinterpret_cast<const char*>(png.data()), png.size()));
            // The key has no extension, while the story and Picture ask for the same name with
            // .png.
            m_Resources->GetContainer().emplace("bg/p" + std::to_string(i), PPtr<::Object>(file));
            m_Files.push_back(file);
        }
        SetManagerBySlot(kResourceManagerSlot, m_Resources);
    }
    void TearDown() override
    {
        // The manager is taken out of its slot before anything is deleted, so nothing can reach it
        // through the slot while its files go. The files are deleted before the container that
        // points to them.
        SetManagerBySlot(kResourceManagerSlot, nullptr);
        for (::TextAsset* file : m_Files)
            DeleteObject(file);
        DeleteObject(m_Resources);
        PreloadTest::TearDown();
    }
    // A page that waits for a tap, then a page for each picture with a tap after it.
    static std::string Story()
    {
        std::string rows = "*Start\nSay\t\t\t\t\tLook.\n";
        for (int i = 1; i <= kPictures; ++i)
            rows += "File\tbg/p" + std::to_string(i) + ".png\nSay\t\t\t\t\tPicture " + std::to_string(i) + ".\n";
        return rows;
    }
    // Gives the file's entry without waiting for it to load, so the tests can ask about a picture
    // that has not been read yet.
    static AssetFile* Picture(int number)
    {
        return AssetFileManager::GetFileCreateIfMissing(Str("bg/p" + std::to_string(number) + ".png"));
    }
    size_t FileCommandsRun() const
    {
        size_t count = 0;
        for (const std::string& line : Transcript())
            count += line.starts_with("run FileCommand") ? 1 : 0;
        return count;
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<::TextAsset*> m_Files;
};

// The player reads the window's pictures in ahead of the pages that show them,
// one after another while the files in use take less than the memory the
// manager keeps when it unloads; what the story has left behind is unloaded by
// the manager's rules.
TEST_F(ReadAheadTest, PicturesAheadAreDecodedBeforeTheirCommandsWithinTheKeptMemoryAndReleasedBehind)
{
    Boot({{"Main", Story()}});
    AssetFileManager* files = AssetFileManager::GetInstance();
    // Four pictures kept, unloading past five.
    files->_unloadSizeMB = 1.0f;
    files->_rangeOfFilesOnTheMemoryMB = 1.25f;
    m_Engine->StartGame();
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    // The pictures are read one after another, so the frames run on while the page waits for its
    // tap.
    for (int frame = 0; frame < 20; ++frame)
        Frame();

    // Still on the first page: no picture's command has run, and the first four
    // pictures are decoded; the fourth filled the memory kept.
    ASSERT_TRUE(m_Page->get_IsWaitInputPageEnd());
    EXPECT_EQ(FileCommandsRun(), 0u);
    std::vector<RovedEngine::Texture2D*> decoded;
    for (int i = 1; i <= 4; ++i)
    {
        SCOPED_TRACE(i);
        auto* texture = ri2var::As<AdvEngineTexture>(Picture(i)->get_Texture());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->get_width(), kSide);
        // Kept to see later whether this very texture was destroyed; asking the file again would
        // not tell, as it could have been loaded anew.
        decoded.push_back(texture->get_Texture2D());
    }
    // Reading ahead stops once the files in use fill the kept memory, so the fifth and sixth are
    // not loaded although they are in the window.
    for (int i = 5; i <= kPictures; ++i)
        EXPECT_FALSE(Picture(i)->get_IsLoadEnd()) << i;
    EXPECT_EQ(AssetFileManager::GetUsingMemorySize(), AssetFileManager::GetKeepMemorySize());

    // Tapped through: the pictures read ahead were shown from memory, those
    // behind the story were released and unloaded once loads passed the ceiling.
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(FileCommandsRun(), size_t(kPictures));
    // The C++ pointer stays non-null after the texture is destroyed; the engine's own conversion
    // to bool is what reports that the object is gone.
    EXPECT_FALSE(RovedEngine::Object::op_Implicit(decoded[0]));
    EXPECT_FALSE(Picture(1)->get_IsLoadEnd());
    // Unloading follows the load that passes the ceiling, so the total may stand above it by one
    // picture.
    EXPECT_LE(AssetFileManager::GetTotalMemorySize(), AssetFileManager::GetMaxMemorySize() + kPictureBytes);
    // Nothing holds a picture once the story ended: every one can go.
    files->UnloadAllUnused();
    for (int i = 1; i <= kPictures; ++i)
        EXPECT_FALSE(Picture(i)->get_IsLoadEnd()) << i;
}
// ---- The save manager's parts ----

// A save part the scene places on an object: one number under its key.
struct SavedCounter : RovedEngine::MonoBehaviour
{
    // Set by the test after the component is added; until then get_SaveKey has no key to return.
    String* _key;
    int32_t _value;

    String* get_SaveKey() { return _key; }
    void OnClear() { _value = 0; }
    // OnWrite and OnRead have to match: one 32-bit int each.
    void OnWrite(BinaryWriter* writer) { writer->Write(_value); }
    void OnRead(BinaryReader* reader) { _value = reader->ReadInt32(); }
    static void Describe(ri2var::ClassBuilder<SavedCounter>& c)
    {
        using Self = SavedCounter;
        // The interface has to be listed here for the manager to find the component as a save part
        // and for ri2var::As to convert it.
        c.Name("EngineSaveTests", "SavedCounter")
            .Parent<RovedEngine::MonoBehaviour>()
            .Implements<IAdvSaveData>()
            .RI2VAR_FIELD(_key)
            .RI2VAR_FIELD(_value)
            .RI2VAR_METHOD(get_SaveKey)
            .RI2VAR_METHOD(OnClear)
            .RI2VAR_METHOD(OnWrite)
            .RI2VAR_METHOD(OnRead);
    }
};

class SavePartsTest : public AdvEngineScene
{
protected:
    static SavedCounter* AddCounter(RovedEngine::GameObject* object, const char* key)
    {
        auto* counter = object->AddComponent<SavedCounter>();
        counter->_key = Str(key);
        return counter;
    }
    static RovedEngine::GameObject* Child(RovedEngine::GameObject* parent, const char* name)
    {
        auto* child = ri2var::New<RovedEngine::GameObject>(Str(name));
        child->get_transform()->SetParent(parent->get_transform());
        return child;
    }
};

TEST_F(SavePartsTest, TheManagerGathersItsChildrensPartsOnceAndEachExtraObjectsFirstPart)
{
    auto* saves = ri2var::New<RovedEngine::GameObject>(Str("Saves"));
    AdvSaveManager* manager = saves->AddComponent<AdvSaveManager>();
    SavedCounter* own = AddCounter(saves, "own");
    // Two levels below the manager and switched off, to show that the search goes deeper than
    // direct children and does not skip inactive objects.
    RovedEngine::GameObject* hidden = Child(Child(saves, "Panel"), "Hidden");
    SavedCounter* deep = AddCounter(hidden, "deep");
    hidden->SetActive(false);

    // The first call gathers the parts, so the objects have to be in place before it. The
    // manager's own part comes ahead of those below it.
    AdvSaveDataComponentList* gathered = manager->get_CustomSaveDataList();
    ASSERT_EQ(gathered->get_Count(), 2) << "the manager's own object and an inactive descendant";
    EXPECT_EQ(gathered->get_Item(0), ri2var::As<IAdvSaveData>(own));
    EXPECT_EQ(gathered->get_Item(1), ri2var::As<IAdvSaveData>(deep));
    // Added after the gathering, so this part is not in the list: the manager returns the same
    // list and does not search again.
    AddCounter(Child(saves, "Later"), "later");
    EXPECT_EQ(manager->get_CustomSaveDataList(), gathered) << "gathered once";
    EXPECT_EQ(gathered->get_Count(), 2);

    auto* extra = ri2var::New<RovedEngine::GameObject>(Str("Extra"));
    SavedCounter* first = AddCounter(extra, "first");
    // An extra object gives one part only, the first component found, so this second one must not
    // turn up in the list.
    AddCounter(extra, "second");
    auto* bare = ri2var::New<RovedEngine::GameObject>(Str("Bare"));
    // Put ahead of the good object, to show that an object without a part is logged and passed
    // over and does not end the search.
    manager->get_SaveDataObjects()->Add(bare);
    manager->get_SaveDataObjects()->Add(extra);
    AdvSaveDataComponentList* parts = manager->GetCustomSaveDataObjects();
    ASSERT_EQ(parts->get_Count(), 1);
    EXPECT_EQ(parts->get_Item(0), ri2var::As<IAdvSaveData>(first));
    EXPECT_EQ(ErrorsContaining("The object Bare has no component that keeps save data."), 1u);
    EXPECT_NE(manager->GetCustomSaveDataObjects(), parts) << "a new list at each call";
}
} // namespace
