// The engine component and its launchers in the headless scene: start, jump,
// load and clear, the managers it finds or makes, booting from a chapter file,
// and what it does when a boot, a command or a label goes wrong.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileSettings.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Setting/AdvTextureSetting.h"
#include "Game/ADV/Text/TextData.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Support/TestHttpServer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Zurad;
using namespace EngineHarness;

namespace
{
constexpr const char* kEngineParams = "Label\tType\tValue\tFileType\n"
                                      "n\tInt\t2\t\n"
                                      "word\tString\tNote\t\n";

// Start waits for a tap; A and B are one page each.
constexpr const char* kEngineScenario = "*Start\n"
                                        "Say\t\t\t\t\tFirst page\n"
                                        "Say\t\t\t\t\tSecond page\n"
                                        "*A\n"
                                        "Say\t\t\t\t\tIn A\n"
                                        "*B\n"
                                        "Say\t\t\t\t\tIn B\n";

// Counts the engine events it listens to.
struct EngineEventCounter : System::Object
{
    // Counts from zero without being set, so use a new object for each event that is to be
    // counted.
    int32_t _count;
    void On(AdvEngine*) { ++_count; }
    static void Describe(ri2var::ClassBuilder<EngineEventCounter>& c)
    {
        using Self = EngineEventCounter;
        c.Name("EngineHarness", "EngineEventCounter").RI2VAR_FIELD(_count).RI2VAR_METHOD(On);
    }
};

class EngineTest : public AdvEngineScene
{
protected:
    // Parameters and scenario are two sheets of one project. Tests that boot twice call this twice
    // on the same engine.
    void BootFixture() { Boot({{"Param", kEngineParams}, {"Main", kEngineScenario}}); }
    // Gives the value as text, so an integer parameter is compared with a string such as "2".
    std::string ParamText(const char* name) { return Utf8(m_Engine->get_Param()->GetParameter(Str(name)).ToText()); }
};

TEST_F(EngineTest, AStartWhileBootingWaitsThenResetsTheParametersAndStartsAtTheStartLabel)
{
    AdvEngineLauncher* launcher = Launcher({{"Param", kEngineParams}, {"Main", kEngineScenario}});
    ConvertFileListManager* fileLists = AssetFileManager::GetInstance()->get_ConvertFileListManager();
    // Cleared before Boot, so that the boot finds the lists unfinished and stays in its waiting
    // step until the test sets the flag again.
    fileLists->set_IsLoadEnd(false);
    // The boot waits for the convert-file lists: here a folder manifest that never arrives.
    launcher->set_ReadFolderManifest(true, false);
    launcher->Boot();
    // A start during the boot is remembered and not refused: nothing plays for three frames, and
    // the game begins after the lists are marked as loaded.
    m_Engine->StartGame();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    ASSERT_TRUE(m_Engine->get_IsBooting());
    EXPECT_FALSE(m_Player->get_IsPlaying());
    fileLists->set_IsLoadEnd(true);
    ASSERT_TRUE(PlayUntilStarted("Start"));
    EXPECT_EQ(Transcript().front(), "start Start page 0");

    // A new game puts the parameters back to their defaults.
    m_Engine->get_Param()->TrySetParameter(Str("n"), ExpressionValue::FromInt(9));
    m_Log.Clear();
    // n was set to 9 just before. Starting anew restores the sheet's default of 2, also when the
    // start names a label other than Start.
    m_Engine->StartGame(Str("A"));
    ASSERT_TRUE(PlayUntilStarted("A"));
    EXPECT_EQ(ParamText("n"), "2");
}

TEST_F(EngineTest, AJumpLabelLosesItsLeadingMarkUnlessItIsTheMarkAlone)
{
    BootFixture();
    m_Engine->JumpScenario(Str("*A"));
    ASSERT_TRUE(PlayUntilStarted("A"));

    // Ends play first, so the next jump starts at once instead of being reserved behind the page
    // of A.
    m_Engine->EndScenario();
    m_Log.Clear();
    m_Engine->JumpScenario(Str("*"));
    // The label "*" is kept whole: stripping the mark would leave nothing to look for. The start
    // is noted in the transcript even though no such label can be loaded.
    ASSERT_TRUE(PlayUntilStarted("*"));
    // No scenario holds "*": the player waits, reporting the label once.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_TRUE(m_Player->get_IsWaitLoading());
    // Ten frames of waiting give one error, so the report is not repeated from frame to frame.
    EXPECT_EQ(ErrorsContaining("LabelNotLoaded"), 1u);
}

TEST_F(EngineTest, AJumpWhilePlayingIsOnlyReservedUntilThePageEnds)
{
    BootFixture();
    m_Engine->StartGame();
    // Stops at the first page's tap, so the jump arrives while a page is open.
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    m_Engine->JumpScenario(Str("B"));
    // The label sits in the jump manager until the page is done. The open page is neither closed
    // nor skipped by the call.
    EXPECT_EQ(Utf8(m_Player->get_JumpManager()->get_Label()), "B");
    Frame();
    EXPECT_TRUE(m_Page->get_IsWaitInputPageEnd()); // the page still waits for its tap
    ASSERT_TRUE(PlayUntilStarted("B"));
    // The rest of Start (its second page) never ran.
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"start Start page 0", "run SayCommand Start page 0",
                                                      "start B page 0", "run SayCommand B page 0"}));
}

TEST_F(EngineTest, APausedScenarioResumesOrStartsAFreshGameOnAJump)
{
    BootFixture();
    // Nothing has been played yet, so there is nothing to resume and the call answers false.
    EXPECT_FALSE(m_Engine->ResumeScenario());
    m_Engine->StartGame();
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    m_Player->Pause();
    // The query covers both ended and paused play, so it alone does not tell a caller whether a
    // resume is possible.
    EXPECT_TRUE(m_Engine->get_IsEndOrPauseScenario());
    EXPECT_TRUE(m_Engine->ResumeScenario());
    EXPECT_FALSE(m_Player->get_IsPausing());

    m_Player->Pause();
    m_Engine->get_Param()->TrySetParameter(Str("n"), ExpressionValue::FromInt(9));
    // A jump from a paused scenario does not wait for the open page as one during play does. It
    // starts over, which is why the 9 set above is gone again.
    m_Engine->JumpScenario(Str("A"));
    ASSERT_TRUE(PlayUntilStarted("A"));
    EXPECT_EQ(ParamText("n"), "2"); // a fresh game
}

TEST_F(EngineTest, QuickLoadWithoutAQuickSaveChangesNothing)
{
    BootFixture();
    // The answer is false, and the frame after it shows that no load was left pending to start
    // play later.
    EXPECT_FALSE(m_Engine->QuickLoad());
    Frame();
    EXPECT_FALSE(m_Player->get_IsPlaying());
    EXPECT_TRUE(Transcript().empty());
}

TEST_F(EngineTest, ClearingResetsSoundOnlyWhenAsked)
{
    BootFixture();
    struct Case
    {
        bool resetSound;
        int32_t stops;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}})
    {
        // The counters are read before each call and compared as differences, because booting or
        // the previous case may have raised them already.
        int32_t bgm = m_Sound->get_StopBgmCount();
        int32_t ambience = m_Sound->get_StopAmbienceCount();
        int32_t voice = m_Sound->get_StopVoiceCount();
        m_Engine->ClearSub(c.resetSound);
        EXPECT_EQ(m_Sound->get_StopBgmCount() - bgm, c.stops) << c.resetSound;
        EXPECT_EQ(m_Sound->get_StopAmbienceCount() - ambience, c.stops) << c.resetSound;
        // The voice count stays the same in both cases: the sound reset covers background music
        // and ambience.
        EXPECT_EQ(m_Sound->get_StopVoiceCount(), voice) << c.resetSound;
    }
    // Read after the loop, so it belongs to the case that did stop the sound, which fades over the
    // manager's default time.
    EXPECT_FLOAT_EQ(m_Sound->get_LastStopFadeTime(), m_Sound->get_DefaultFadeTime());
    EXPECT_GT(m_Commands->_clearCount, 0);
}

TEST_F(EngineTest, TheGraphicManagerChildIsMadeAgainOnceDestroyed)
{
    // The getter supplies the manager as a child object of the engine, named after its full type
    // and placed at depth 20.
    AdvGraphicManager* graphic = m_Engine->get_GraphicManager();
    RovedEngine::Transform* child = graphic->get_transform();
    EXPECT_EQ(child->get_parent(), m_Engine->get_transform());
    EXPECT_EQ(Utf8(graphic->get_gameObject()->get_name()), "Zurad.AdvGraphicManager");
    RovedEngine::Vector3 position = child->get_localPosition();
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);
    EXPECT_EQ(position.z, 20);
    // While the child lives, asking again gives the same object, so callers need not keep the
    // pointer.
    EXPECT_EQ(m_Engine->get_GraphicManager(), graphic);

    // Destroyed immediately and not at the end of the frame, so the very next call to the getter
    // already finds it gone.
    RovedEngine::Object::DestroyImmediate(graphic->get_gameObject());
    AdvGraphicManager* again = m_Engine->get_GraphicManager();
    // A destroyed object can still have a non-null pointer. The conversion asks whether the object
    // itself is alive, which a null check would not tell.
    ASSERT_TRUE(RovedEngine::Object::op_Implicit(again));
    EXPECT_NE(again, graphic);
    EXPECT_EQ(again->get_transform()->get_localPosition().z, 20);
}

TEST_F(EngineTest, ACommandThatThrowsIsLoggedWithItsRowAndPlayGoesOn)
{
    Boot({{"Param", kEngineParams}, {"Main", "*Start\nBoom\nSay\t\t\t\t\tStill here\n"}});
    m_Engine->StartGame();
    ASSERT_TRUE(PlayToEnd());
    // The throwing command is noted as run, and the text row after it still runs on the same page
    // 0. One bad row costs that row and not the page.
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"start Start page 0", "run BoomCommand Start page 0",
                                                      "run SayCommand Start page 0"}));
    EXPECT_EQ(ErrorsContaining("boom"), 1u);
    EXPECT_EQ(ErrorsContaining("Main"), 1u); // the row's sheet
}

TEST_F(EngineTest, AnEntityRowThatMakesNoCommandIsPassedOver)
{
    // "&what" in the argument cell stands for the value of the parameter "what", so the command is
    // made from the row with the value the parameter has at that time.
    Boot({{"Param", "Label\tType\tValue\tFileType\nwhat\tString\tsome\t\n"},
          {"Main", "*Start\nNote\t&what\nSay\t\t\t\t\tAfter\n"}});
    // Replaces the sheet's default "some". For this value the row gives no command, and play moves
    // on to the next row without a transcript line.
    m_Engine->get_Param()->TrySetParameter(Str("what"), ExpressionValue::FromString(Str("none")));
    m_Engine->JumpScenario(Str("Start")); // keeps the parameters as they are
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"start Start page 0", "run SayCommand Start page 0"}));
}

TEST_F(EngineTest, ABootThatFailsEndsTheBootAndStartsReportInsteadOfWaiting)
{
    // Called ahead of any boot: system data cannot be written yet, and the call reports that
    // instead of writing.
    m_Engine->WriteSystemData();
    EXPECT_EQ(ErrorsContaining("before the engine has booted"), 1u);

    auto* failing = ri2var::New<RovedEngine::GameObject>(Str("Failing"));
    // Placed under the engine object before the boot, so that the boot meets the failing manager
    // among the engine's own components.
    failing->get_transform()->SetParent(m_Engine->get_transform());
    failing->AddComponent<FailingCommandManager>();
    Launcher({{"Param", kEngineParams}, {"Main", kEngineScenario}})->Boot();
    // The booting flag also drops after a failure, so code that waits for it has to ask
    // IsBootFailed before it goes on.
    ASSERT_TRUE(RunUntil([this] { return !m_Engine->get_IsBooting(); }));
    EXPECT_TRUE(m_Engine->get_IsBootFailed());
    EXPECT_EQ(ErrorsContaining("a boot step failed"), 1u);

    m_Engine->StartGame();
    m_Engine->JumpScenario(Str("A"));
    Frame();
    EXPECT_FALSE(m_Player->get_IsPlaying());
    // One error from StartGame and one from JumpScenario. Neither call is held back for a boot
    // that will not finish.
    EXPECT_EQ(ErrorsContaining("the engine's boot failed"), 2u);
}

TEST_F(EngineTest, AnEngineThatLostAComponentItNeedsRefusesToBootWithOneError)
{
    // Damaged scene data: the page controller is gone.
    RovedEngine::Object::DestroyImmediate(m_Page);
    Launcher({{"Param", kEngineParams}, {"Main", kEngineScenario}})->Boot();
    // The missing component is named in the message and reported once, before any boot step can
    // trip over it.
    EXPECT_EQ(ErrorsContaining("The ADV engine cannot boot: its AdvPageController is missing."), 1u);
    EXPECT_TRUE(m_Engine->get_IsBootFailed());
    Frame();
    m_Engine->StartGame();
    EXPECT_EQ(ErrorsContaining("the engine's boot failed"), 1u);
    // What needs the missing component raises NullReferenceException, as managed
    // code does, instead of calling through null.
    try
    {
        // Clear has to throw here. If it returns, the next line records the failure, since the
        // catch block would otherwise be skipped and the test would pass.
        m_Engine->Clear();
        ADD_FAILURE() << "cleared without a page controller";
    }
    catch (const ri2var::Ri2VarExceptionWrapper& failure)
    {
        // The wrapper carries the managed exception, so the type is checked by its full class name
        // and not by the C++ type caught.
        EXPECT_EQ(ri2var::ClassGetFullName(ri2var::ObjectGetClass(failure.GetException())),
                  "System.NullReferenceException");
    }
}

TEST_F(EngineTest, ALauncherThatFindsNoEngineSaysSoAndBootsNothing)
{
    AdvEngineLauncher* launcher = Launcher({{"Param", kEngineParams}, {"Main", kEngineScenario}});
    // The launcher exists already when the engine goes away, so the lookup that fails is the one
    // made by Boot.
    RovedEngine::Object::DestroyImmediate(m_EngineObject);
    launcher->Boot();
    EXPECT_EQ(ErrorsContaining("The launcher finds no AdvEngine to boot."), 1u);
}

TEST_F(EngineTest, EachBootReplacesTheTextHookInsteadOfAddingToIt)
{
    BootFixture();
    BootFixture();
    ASSERT_NE(TextParser::CalcValueCallback, nullptr);
    // The hook is static and outlives a boot. After two boots it still holds one call, so a
    // parameter in a text is not looked up twice.
    EXPECT_EQ(TextParser::CalcValueCallback->GetInvocationCount(), 1);
    // The tag is resolved through the hook to the value of n from the parameter sheet, which is 2.
    EXPECT_EQ(Utf8(ri2var::New<TextData>(Str("n is <param=n>"))->get_PlainText()), "n is 2");
}

TEST_F(EngineTest, ABootReadsEachSettingRowOfTheProjectOnce)
{
    constexpr const char* kTextures = "Label\tType\tFileName\tFileType\n"
                                      "Room\tBg\troom\t\n";
    Boot({{"Texture", kTextures}, {"Main", kEngineScenario}});
    // A second pass over the rows would declare "Room" again and log this message, so its absence
    // stands for a single read.
    EXPECT_FALSE(m_Log.Contains("is already declared")) << "the project's rows were read twice";
    EXPECT_NE(m_Data->get_SettingDataManager()->get_TextureSetting()->LabelToGraphic(Str("Room")), nullptr);
}

TEST_F(EngineTest, TheBootPointsPictureConditionsAndTweenValuesAtTheParameters)
{
    BootFixture();
    BootFixture();
    GraphicInfoConditionEvaluator* condition = GraphicInfo::get_ConditionEvaluator();
    ASSERT_NE(condition, nullptr);
    // The expression is worked out against the engine's parameters: n is 2, so "n == 2" holds and
    // "n > 2" does not.
    EXPECT_TRUE(condition->Invoke(Str("n == 2")));
    EXPECT_FALSE(condition->Invoke(Str("n > 2")));

    // Added to the tween hook once per process, not once per boot.
    ASSERT_NE(TweenerData::get_CallbackGetValue(), nullptr);
    EXPECT_EQ(TweenerData::get_CallbackGetValue()->GetInvocationCount(), 1);
    // The argument string is read as name and value pairs. Here "n" is a parameter's name in the
    // place of a number, so the value of x comes from the engine.
    auto* tween = ri2var::New<TweenerData>(Str("MoveTo"), Str("x n y 1.5 local true"), Str(""), Str(""));
    EXPECT_TRUE(tween->get_IsDynamic());
    EXPECT_EQ(Utf8(tween->get_ErrorMessage()), "");
    ObjectList* pairs = tween->get_HashObjects();
    // Three pairs lie flat in the list, names at even and values at odd places: index 1 is x,
    // index 3 is y and index 5 is local.
    ASSERT_EQ(pairs->get_Count(), 6);
    EXPECT_EQ(ri2var::Unbox<float>(pairs->get_Item(1)), 2.0f) << "an int parameter becomes the float a tween reads";
    EXPECT_EQ(ri2var::Unbox<float>(pairs->get_Item(3)), 1.5f);
    EXPECT_TRUE(ri2var::Unbox<bool>(pairs->get_Item(5)));
}

TEST_F(EngineTest, TheDialogEventIsAnsweredByTheSystemUiOnlyWithoutAListenerOfItsOwn)
{
    BootFixture();
    EXPECT_EQ(m_Engine->get_OnOpenDialog()->m_CallList->m_RuntimeCalls->get_Count(), 0) << "no system UI in the scene";
    auto* systemUiObject = ri2var::New<RovedEngine::GameObject>(Str("SystemUi"));
    systemUiObject->AddComponent<SystemUi>();
    // An extra call whose result is dropped. The getter is what adds the system UI's listener, so
    // a second call could add it twice, and the count of 1 below rules that out.
    m_Engine->get_OnOpenDialog();
    EXPECT_EQ(m_Engine->get_OnOpenDialog()->m_CallList->m_RuntimeCalls->get_Count(), 1) << "added once";
    // This object was not placed under the engine, so the test removes it itself.
    RovedEngine::Object::DestroyImmediate(systemUiObject);
}

TEST_F(EngineTest, ALanguageChangeReachesTheEngineThroughTheCallbackItsBootInstalled)
{
    auto* language = RovedEngine::ScriptableObject::CreateInstance<LanguageManager>();
    // The instance has to be in place before the boot, because the boot installs its callback on
    // the current language manager.
    LanguageManager::set_Instance(language);
    BootFixture();
    auto* counter = ri2var::New<EngineEventCounter>();
    m_Engine->get_OnChangeLanguage()->AddListener(
        ri2var::MakeDelegate<RovedEngine::EventCallback1<AdvEngine*>, &EngineEventCounter::On>(counter));
    // Changing the language on the manager is enough: the installed callback passes it on to the
    // engine, whose event fires once.
    language->set_CurrentLanguage(Str("French"));
    EXPECT_EQ(counter->_count, 1);
}

// ---- Launchers ----

TEST_F(EngineTest, ALauncherWithoutAResourceDirectoryDoesNotBoot)
{
    AdvEngineLauncher* launcher = Launcher({{"Main", kEngineScenario}});
    launcher->set_RootResourceDir(ri2var::StringEmpty());
    launcher->set_IsAutomaticStartGame(true);
    launcher->Boot();
    EXPECT_EQ(ErrorsContaining("no resource directory"), 1u);
    // Boot gives up before the engine is touched, so the automatic start has nothing to follow and
    // no game begins in the frames after it.
    EXPECT_FALSE(m_Engine->get_BootBegunOnce());
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    // The engine counts as booting from the outset, even when no boot has begun. BootBegunOnce is
    // the one that tells the two apart.
    EXPECT_TRUE(m_Engine->get_IsBooting());
    EXPECT_FALSE(m_Player->get_IsPlaying());
}

TEST_F(EngineTest, AServerLocationWithItsLoadTypeAppliedPassesTheServerLoadType)
{
    AdvEngineLauncher* launcher = Launcher({{"Main", kEngineScenario}});
    launcher->set_ResourceLocation(1);
    // A local port with nothing listening, so a request sent by mistake would fail on this machine
    // and not reach a real server.
    launcher->set_RootResourceDir(Str("http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/res"));
    launcher->set_ApplyLoadType(true);
    launcher->set_ScenarioDataLoadType(7); // boots nothing
    launcher->Boot();
    // The settings hold the load type for a server location although no scenario data was booted,
    // so it is applied by the launcher itself.
    EXPECT_EQ(int32_t(AssetFileManager::GetInstance()->get_Settings()->get_LoadType()), 3);
    EXPECT_EQ(AssetFileManager::GetInstance()->get_ManifestPaths()->get_Count(), 0);
    EXPECT_FALSE(m_Engine->get_BootBegunOnce());
}

TEST_F(EngineTest, TheManifestListFollowsTheFlagsOfTheChosenLocationAndCarriesTheVersion)
{
    struct Case
    {
        int32_t location;
        // Flags come in pairs, one for location 0 and one for location 1. Only the half for the
        // chosen location counts: in the second case both server flags are set, yet location 0
        // yields an empty list.
        bool folderLocal, folderServer, platformLocal, platformServer;
        std::vector<std::string> manifests; // under the root
    };
    // The folder manifest is named after the root's last folder; the platform one
    // lies in the platform's folder ("iOS" for this player).
    const Case cases[] = {
        {0, true, false, true, false, {"Novel/Novel.manifest", "Novel/iOS/iOS.manifest"}},
        {0, false, true, false, true, {}},
        {1, false, true, false, false, {"Novel/Novel.manifest"}},
        {1, true, false, false, true, {"Novel/iOS/iOS.manifest"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location);
        AdvEngineLauncher* launcher = Launcher({{"Main", kEngineScenario}});
        launcher->set_ResourceLocation(c.location);
        launcher->set_RootResourceDir(Str("Novel"));
        launcher->set_ReadFolderManifest(c.folderLocal, c.folderServer);
        launcher->set_ReadPlatformManifest(c.platformLocal, c.platformServer);
        launcher->set_ScenarioDataLoadType(7); // boots nothing
        // All cases share one asset manager, so Boot has to replace its manifest list. Otherwise
        // the two paths of the first case would still be there in the second.
        launcher->Boot(12);
        std::vector<std::string> manifests;
        for (String* path : *AssetFileManager::GetInstance()->get_ManifestPaths())
            manifests.push_back(Utf8(path));
        EXPECT_EQ(manifests, c.manifests);
        EXPECT_EQ(AssetFileManager::GetInstance()->get_ManifestVersion(), 12);
    }
}

TEST_F(EngineTest, AStartLabelWithStartAfterBootStartsThereNowAndLater)
{
    AdvEngineLauncher* launcher = Launcher({{"Param", kEngineParams}, {"Main", kEngineScenario}});
    launcher->set_StartScenario(Str("B"));
    launcher->set_IsAutomaticStartGame(true);
    launcher->Boot();
    ASSERT_TRUE(PlayUntilStarted("B"));
    m_Log.Clear();
    // No label is passed, yet play begins at B again: the launcher's label stays as the engine's
    // start label after the boot.
    m_Engine->StartGame();
    ASSERT_TRUE(PlayUntilStarted("B"));
}
} // namespace

// ---- Booting from a chapter file ----

namespace
{
class ChapterBootTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        AssetFileManagerSettings* settings = AssetFileManager::GetInstance()->get_Settings();
        // Loading is decided per file type, and the Csv type is then pointed at StreamingAssets,
        // so the .tsv files written by the tests are read from the local folder.
        settings->set_LoadType(AssetFileLoadType::PerFileType);
        settings->FindSettingByType(AssetFileType::Csv)->set_UseStreamingAssetsFlag(true);
    }
    void WriteFile(const std::string& path, const std::string& text)
    {
        // Paths are taken relative to StreamingAssets inside the test's own folder, and missing
        // parent folders are made first because opening the stream would not create them.
        std::filesystem::path file = std::filesystem::path(m_Folder.Path()) / "StreamingAssets" / path;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a test goes on to boot.
        std::ofstream(file) << text;
    }
};

TEST_F(ChapterBootTest, ALauncherBootsFromAChapterFileAndStartsTheGame)
{
    // No convert-file list has been read: the launcher's boot starts reading its
    // manifests (none here), so the chapter boot does not wait for ever.
    AssetFileManager::GetInstance()->get_ConvertFileListManager()->set_IsLoadEnd(false);
    // The chapter lists its books by names relative to its own folder: "book1.tsv" is found next
    // to ch1.tsv under chapters.
    WriteFile("chapters/ch1.tsv", "Book\tVersion\nbook1.tsv\t0\n");
    // The book is a raw sheet, so it needs its header line in front of the rows for the columns to
    // be found.
    WriteFile("chapters/book1.tsv", std::string(kSheetHeader) + "*Start\nSay\t\t\t\t\tFrom a chapter\n");
    auto* launcher = ri2var::New<RovedEngine::GameObject>(Str("Launcher"))->AddComponent<AdvEngineLauncher>();
    // Turned off while the launcher is being set up, so that the explicit Boot below is the one
    // that runs, with all settings in place.
    launcher->set_IsAutomaticBoot(false);
    // Type 1 makes the launcher boot from the chapter file at its URL. The project sheets used by
    // the other tests play no part here.
    launcher->set_ScenarioDataLoadType(1);
    launcher->set_Url(Str("chapters/ch1.tsv"));
    launcher->set_RootResourceDir(Str(m_Folder.Path()));
    launcher->set_IsAutomaticStartGame(true);
    launcher->Boot();
    bool ended = false;
    // At most 2000 frames, so a boot that hangs fails the test instead of blocking it. The sleep
    // of a millisecond per frame gives file loading real time to finish.
    for (int frame = 0; frame < 2000 && !ended; ++frame)
    {
        // The page waits for a tap and would hold the scenario open, so the loop taps whenever it
        // is asked to.
        if (m_Page->get_IsWaitInputPageEnd())
            m_Ui->OnTapMessageArea();
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = m_Player->get_IsEndScenario();
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"start Start page 0", "run SayCommand Start page 0"}));
}
} // namespace
