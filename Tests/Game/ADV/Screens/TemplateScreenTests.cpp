// The main game screen and the save and load screen over the headless engine:
// boot requests consumed once, the menu's saves with their screenshots, the
// toggles following the config, gallery replays, the indicator; the slot grid
// with the automatic slot first, saving into a slot, the remembered page and the
// slots' buttons and thumbnails.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Tests/Game/ADV/EngineHarness.h"

#include <algorithm>

using namespace Zurad;
using namespace EngineHarness;
using MGameObject = RovedEngine::GameObject;

namespace TemplateScreenTests
{
// Start has two pages; A one; Point is a save point.
constexpr const char* kScenario = "*Start\n"
                                  "Say\t\t\t\t\tFirst page\n"
                                  "Say\t\t\t\t\tSecond page\n"
                                  "*A\n"
                                  "Say\t\t\t\t\tIn A\n"
                                  "*Point\t1\n"
                                  "Say\t\t\t\t\tAt the point\n";

// Five views linked in code as a stored scene would link them: a title, a config, a gallery, a
// save and load screen, and the main game, which is given the other four. The views start
// inactive, so a test opens them through the main game or directly. The class is the fixture of
// the main game tests under an alias and the base of the save and load tests.
class ScreenScene : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        // The instance is static and outlives a test, so one left by an earlier test is forgotten
        // before the screens are made.
        SystemUi::s_Instance = nullptr;
        m_Title = MakeView<UiView>("Title");
        m_ConfigView = MakeView<UiView>("Config");
        m_Gallery = MakeView<UiView>("Gallery");
        m_SaveLoad = MakeSaveLoad();
        m_Main = MakeView<UiMainGame>("MainGame");
        m_Main->set_Views(m_Title, m_ConfigView, m_SaveLoad, m_Gallery);
        m_Menu = Child("Menu", m_Main->get_gameObject());
        m_Main->set_MenuRoot(m_Menu);
        m_Skip = Child("Skip", m_Main->get_gameObject())->AddComponent<RovedEngine::UI::Toggle>();
        // The toggles report to the main game, so a change of either one, by a tap or by code,
        // reaches the config through OnTapSkip and OnTapAuto.
        m_Skip->onValueChanged->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallback1<bool>, &UiMainGame::OnTapSkip>(m_Main));
        m_Auto = Child("Auto", m_Main->get_gameObject())->AddComponent<RovedEngine::UI::Toggle>();
        m_Auto->onValueChanged->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallback1<bool>, &UiMainGame::OnTapAuto>(m_Main));
        m_Main->set_Toggles(m_Skip, m_Auto);
        auto* camera = ri2var::New<MGameObject>(Str("Camera"));
        camera->AddComponent<RovedEngine::Camera>();
        m_Main->set_LetterBoxCamera(camera->AddComponent<LetterBoxCamera>());
    }
    void TearDown() override
    {
        // A system UI the test made installed its dialog for the asset files; with
        // the instance forgotten its destruction no longer takes it back.
        SystemUi::s_Instance = nullptr;
        AdvSystemDialogs::Install(nullptr);
        AdvEngineScene::TearDown();
    }
    static MGameObject* Child(const char* name, MGameObject* parent)
    {
        auto* object = ri2var::New<MGameObject>(Str(name));
        object->AddComponent<RovedEngine::RectTransform>();
        if (parent != nullptr)
            object->get_transform()->SetParent(parent->get_transform(), false);
        return object;
    }
    // The view is added while its object is still active, and the object is switched off last. The
    // caller receives a closed view that has yet to be opened.
    template <typename T> static T* MakeView(const char* name)
    {
        MGameObject* object = Child(name, nullptr);
        object->AddComponent<RovedEngine::CanvasGroup>();
        T* view = object->AddComponent<T>();
        object->SetActive(false);
        return view;
    }
    UiSaveLoad* MakeSaveLoad()
    {
        auto* view = MakeView<UiSaveLoad>("SaveLoad");
        MGameObject* object = view->get_gameObject();
        MGameObject* gridObject = Child("Grid", object);
        auto* layout = gridObject->AddComponent<RovedEngine::UI::GridLayoutGroup>();
        m_Grid = object->AddComponent<GridPages>();
        m_Grid->set_Grid(layout);
        // With six items a page, a list of 19 items fills four pages and the last of them holds a
        // single item.
        m_Grid->maxItemPerPage = 6;
        // The item prefab, kept out of the way.
        m_ItemPrefab = Child("Slot", nullptr);
        auto* item = m_ItemPrefab->AddComponent<UiSaveLoadItem>();
        // The child names matter as much as the parts themselves: TextOf and Thumbnail look the
        // children up by name in the items made from this prefab.
        item->set_Parts(Child("Title", m_ItemPrefab)->AddComponent<RovedEngine::UI::Text>(),
                        Child("No", m_ItemPrefab)->AddComponent<RovedEngine::UI::Text>(),
                        Child("Date", m_ItemPrefab)->AddComponent<RovedEngine::UI::Text>(),
                        Child("Thumbnail", m_ItemPrefab)->AddComponent<RovedEngine::UI::RawImage>());
        m_ItemPrefab->AddComponent<RovedEngine::UI::Button>();
        m_Grid->set_ItemPrefab(m_ItemPrefab);
        m_SaveRoot = Child("SaveHeading", object);
        m_LoadRoot = Child("LoadHeading", object);
        // The main game is null here because SetUp makes it only after this view;
        // SaveLoadScreenTest sets the parts again once it exists.
        view->set_Parts(m_Grid, nullptr, m_SaveRoot, m_LoadRoot);
        return view;
    }
    void BootScreens() { Boot({{"Main", kScenario}}); }
    bool Shows(UiView* view) { return view->get_gameObject()->get_activeSelf(); }
    // Counts how often the story started at a label. The space after the label closes the match,
    // so for A a line beginning "start A " counts, while a label that merely begins with A does
    // not.
    size_t Starts(const std::string& label)
    {
        std::vector<std::string> lines = Transcript();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.starts_with("start " + label + " "); }));
    }
    // Frames until the page waits at its end (the automatic snapshot is then taken).
    bool PlayToPageEnd()
    {
        return RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); });
    }
    // Starts the game on the main screen and plays its first page.
    void StartOnMainScreen()
    {
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // goes on. Callers count on ending at Start's first page, whose text later appears as a
        // saved slot's title.
        BootScreens();
        m_Main->OpenStartGame();
        ASSERT_TRUE(PlayUntilStarted("Start"));
        ASSERT_TRUE(PlayToPageEnd());
        ASSERT_TRUE(m_Main->get_IsReady());
    }
    static RovedEngine::Texture2D* SomeTexture() { return ri2var::New<RovedEngine::Texture2D>(4, 4); }

    UiView* m_Title = nullptr;
    UiView* m_ConfigView = nullptr;
    UiView* m_Gallery = nullptr;
    UiSaveLoad* m_SaveLoad = nullptr;
    UiMainGame* m_Main = nullptr;
    MGameObject* m_Menu = nullptr;
    RovedEngine::UI::Toggle* m_Skip = nullptr;
    RovedEngine::UI::Toggle* m_Auto = nullptr;
    GridPages* m_Grid = nullptr;
    MGameObject* m_ItemPrefab = nullptr;
    MGameObject* m_SaveRoot = nullptr;
    MGameObject* m_LoadRoot = nullptr;
};

// ---- Main game ----

using MainGameScreenTest = ScreenScene;

// The boot is held open, so the request cannot be met when it is made. Three frames show that it
// is kept, and letting the manifest in shows that it is carried out. The boot type falling back to
// None shows that the request is used up.
TEST_F(MainGameScreenTest, ALoadRequestedWhileTheEngineBootsLoadsOnTheFirstFrameAfterTheBoot)
{
    auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder.Path() + "/slot"));
    // The slot is filled by hand with a label other than Start, so the transcript can tell a load
    // from a fresh start.
    slot->_scenarioLabel = Str("A");
    slot->_fileVersion = 2;
    AdvEngineLauncher* launcher = Launcher({{"Main", kScenario}});
    // The boot waits for a folder manifest that arrives when the test says.
    ConvertFileListManager* fileLists = AssetFileManager::GetInstance()->get_ConvertFileListManager();
    fileLists->set_IsLoadEnd(false);
    launcher->set_ReadFolderManifest(true, false);
    launcher->Boot();
    m_Main->OpenLoadGame(slot);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    ASSERT_TRUE(m_Engine->get_IsBooting());
    EXPECT_FALSE(m_Main->get_IsReady()) << "the request waits for the boot";
    EXPECT_TRUE(Transcript().empty());
    fileLists->set_IsLoadEnd(true);
    ASSERT_TRUE(RunUntil([this] { return !m_Engine->get_IsBooting(); }));
    // The screen may notice the end of the boot in the same frame or in the next one, so readiness
    // is accepted at once or after one more frame, but no later.
    const bool readyAtBootEnd = m_Main->get_IsReady();
    if (!readyAtBootEnd)
        Frame();
    EXPECT_TRUE(m_Main->get_IsReady()) << "handed over no later than the frame after the boot";
    EXPECT_EQ(m_Main->get_BootType(), UiMainGameBootType::None);
    ASSERT_TRUE(PlayUntilStarted("A"));
    EXPECT_EQ(Starts("Start"), 0u) << "loaded, not started";
}

// The transcript decides this test: a restart or a reload would add a second start line for Start,
// so the count has to stay at one after the way there and back.
TEST_F(MainGameScreenTest, ComingBackFromTheConfigScreenNeitherRestartsNorReloadsTheStory)
{
    StartOnMainScreen();
    m_Main->OnTapConfig();
    Frame();
    EXPECT_FALSE(Shows(m_Main));
    ASSERT_TRUE(Shows(m_ConfigView));
    EXPECT_EQ(m_ConfigView->get_PreviousView(), m_Main);
    m_ConfigView->Back();
    Frame();
    ASSERT_TRUE(Shows(m_Main));
    EXPECT_TRUE(m_Main->get_IsReady());
    EXPECT_EQ(m_Ui->get_Status(), AdvUiStatus::Default) << "the UI reopened";
    EXPECT_TRUE(m_Page->get_IsWaitInputPageEnd()) << "still on the page it was left on";
    EXPECT_EQ(Starts("Start"), 1u);
}

// A new screenshot can be taken only after a frame is drawn, so the save screen then opens one
// frame after the tap. A save point already has its capture, so the screen opens during the tap.
// Both ways run in turn on the same game.
TEST_F(MainGameScreenTest, SaveCapturesAfterTheFrameButSaveType1KeepsTheSavePointCapture)
{
    StartOnMainScreen();
    m_SaveManager->set_Type(AdvSaveManagerSaveType::SavePoint);
    // The later checks compare identity: the same pointer means that the capture was kept, another
    // non-null one that a new screenshot took its place.
    RovedEngine::Texture2D* savePointCapture = SomeTexture();
    m_SaveManager->SetCaptureTexture(savePointCapture);
    m_Main->OnTapSave();
    EXPECT_TRUE(Shows(m_SaveLoad)) << "opens at once";
    EXPECT_TRUE(m_SaveLoad->get_IsSave());
    EXPECT_EQ(m_SaveManager->get_CaptureTexture(), savePointCapture);
    m_SaveLoad->Back();
    Frame();
    ASSERT_TRUE(Shows(m_Main));
    EXPECT_EQ(m_SaveManager->get_CaptureTexture(), savePointCapture) << "reopening keeps a save point's capture";

    // The save point's texture is left in the manager, so the second half can see it outlast the
    // tap and be replaced by the frame.
    m_SaveManager->set_Type(AdvSaveManagerSaveType::Default);
    m_Main->OnTapSave();
    EXPECT_FALSE(Shows(m_SaveLoad)) << "waits for the frame to be drawn";
    EXPECT_EQ(m_SaveManager->get_CaptureTexture(), savePointCapture);
    Frame();
    EXPECT_TRUE(Shows(m_SaveLoad));
    EXPECT_NE(m_SaveManager->get_CaptureTexture(), nullptr);
    EXPECT_NE(m_SaveManager->get_CaptureTexture(), savePointCapture);
}

// The story starts straight at Point, the scenario's save point. No button is tapped: the capture
// comes from the page being shown, and the log message confirms the reason for it.
TEST_F(MainGameScreenTest, ASavePointTakesItsCaptureOnceThePageTextIsShown)
{
    m_SaveManager->set_Type(AdvSaveManagerSaveType::SavePoint);
    BootScreens();
    m_Main->OpenStartLabel(Str("Point"));
    ASSERT_TRUE(PlayUntilStarted("Point"));
    ASSERT_TRUE(PlayToPageEnd());
    // One more frame after the page end gives the screen its turn to take the capture.
    Frame();
    EXPECT_TRUE(m_Log.Contains(UiMainGame::kSavePointCaptureMessage));
    EXPECT_NE(m_SaveManager->get_CaptureTexture(), nullptr);
}

TEST_F(MainGameScreenTest, QuickSaveWithSaveType0CapturesAfterTheFrameWritesTheQuickSlotAndReleasesTheCapture)
{
    StartOnMainScreen();
    // Skip is on beforehand so that the tap can be seen to switch it off.
    m_Config->set_IsSkip(true);
    // The slot object is fetched before the tap and looked at twice, unsaved after the tap and
    // saved after the frame, which pins the write to the frame.
    AdvSaveData* quick = m_SaveManager->get_QuickSaveData();
    m_Main->OnTapQSave();
    EXPECT_FALSE(m_Config->get_IsSkip());
    EXPECT_FALSE(quick->get_IsSaved()) << "written once the frame is drawn";
    Frame();
    ASSERT_TRUE(quick->get_IsSaved());
    EXPECT_NE(quick->get_ThumbnailPng(), nullptr) << "with the screenshot";
    EXPECT_EQ(m_SaveManager->get_CaptureTexture(), nullptr) << "released";
}

// Config and toggle follow each other in both directions. During a frame the config's value is
// carried to the toggle, and the toggle's change event writes back to the config through the
// screen's handler.
TEST_F(MainGameScreenTest, TurningSkipOrAutoOnInTheConfigFlipsItsToggleInTheSameLateUpdate)
{
    StartOnMainScreen();
    Frame();
    ASSERT_FALSE(m_Skip->get_isOn());
    m_Config->set_IsSkip(true);
    // Flipping the toggle raises its event, which calls OnTapSkip with the new value; the config
    // has to come out of that round trip still on.
    Frame();
    EXPECT_TRUE(m_Skip->get_isOn());
    EXPECT_TRUE(m_Config->get_IsSkip()) << "the toggle's event agrees with the config";
    m_Config->set_IsAuto(true);
    Frame();
    EXPECT_TRUE(m_Auto->get_isOn());
    // This direction needs no frame, as the event runs inside the setter.
    m_Auto->set_isOn(false);
    EXPECT_FALSE(m_Config->get_IsAuto()) << "a tap on the toggle sets the config";
}

// Two conditions are switched one at a time while the other one holds, so each is seen to hide the
// menu by itself.
TEST_F(MainGameScreenTest, TheMenuShowsOnlyWithItsButtonsShownAndTheUiInItsDefaultStatus)
{
    StartOnMainScreen();
    Frame();
    EXPECT_TRUE(m_Menu->get_activeSelf());
    m_Ui->HideMenuButton();
    Frame();
    EXPECT_FALSE(m_Menu->get_activeSelf()) << "hidden by the scenario";
    // The button is shown again before the status changes, or its being hidden would already
    // explain the missing menu.
    m_Ui->ShowMenuButton();
    m_Ui->set_Status(AdvUiStatus::HideMessageWindow);
    Frame();
    EXPECT_FALSE(m_Menu->get_activeSelf()) << "the player hid the window";
    m_Ui->set_Status(AdvUiStatus::Default);
    Frame();
    EXPECT_TRUE(m_Menu->get_activeSelf());
}

// The four taps share one frame afterwards, because an accepted save would show its effect only
// once a frame has been drawn.
TEST_F(MainGameScreenTest, AGalleryReplayRefusesSaveAndLoadAndEndsInTheGallery)
{
    BootScreens();
    m_Main->OpenSceneGallery(Str("A"));
    ASSERT_TRUE(PlayUntilStarted("A"));
    ASSERT_TRUE(PlayToPageEnd());
    // Skip serves as a witness: an accepted quick save turns it off, so finding it still on shows
    // that the taps were turned away early.
    m_Config->set_IsSkip(true);
    m_Main->OnTapSave();
    m_Main->OnTapLoad();
    m_Main->OnTapQSave();
    m_Main->OnTapQLoad();
    Frame();
    EXPECT_TRUE(Shows(m_Main));
    EXPECT_FALSE(Shows(m_SaveLoad));
    EXPECT_FALSE(m_SaveManager->get_QuickSaveData()->get_IsSaved());
    EXPECT_TRUE(m_Config->get_IsSkip()) << "refused before anything changed";

    m_Config->set_IsSkip(false);
    ASSERT_TRUE(PlayToEnd());
    Frame();
    EXPECT_FALSE(Shows(m_Main));
    EXPECT_TRUE(Shows(m_Gallery));
    EXPECT_FALSE(Shows(m_Title));
}

// The counterpart of the gallery replay: the same label, but opened as a story, so its end leads
// to the title instead of the gallery.
TEST_F(MainGameScreenTest, TheStoryEndReturnsToTheTitleWithTheMainScreenAsPreviousView)
{
    BootScreens();
    m_Main->OpenStartLabel(Str("A"));
    ASSERT_TRUE(PlayToEnd());
    Frame();
    EXPECT_FALSE(Shows(m_Main));
    ASSERT_TRUE(Shows(m_Title));
    EXPECT_EQ(m_Title->get_PreviousView(), m_Main);
}

// The indicator follows the engine's loading state, shown in a frame that loads and stopped in one
// that does not. The test passes through one long load and then through a start of the indicator
// that no load caused.
TEST_F(MainGameScreenTest, TheIndicatorStopsWhenLoadingEndsWhoeverStartedIt)
{
    MGameObject* root = Child("SystemUi", nullptr);
    auto* system = root->AddComponent<SystemUi>();
    MGameObject* indicatorObject = Child("Indicator", root);
    auto* indicator = indicatorObject->AddComponent<IndicatorIcon>();
    indicator->set_Icon(Child("Icon", indicatorObject));
    indicatorObject->SetActive(false);
    system->set_Indicator(indicator);
    BootScreens();
    // No scenario holds the label: the player waits for it to load.
    m_Main->OpenStartLabel(Str("Missing"));
    // IsReady alone would not show that a load is under way, and IsLoading alone would not show
    // that the request has been handed over.
    ASSERT_TRUE(RunUntil([this] { return m_Main->get_IsReady() && m_Engine->get_IsLoading(); }));
    Frame();
    EXPECT_TRUE(indicator->get_IsShowing()) << "shown while loading";
    m_Log.Clear();
    // The label will not turn up, so the waiting scenario is ended and the engine sent to a label
    // that exists.
    m_Engine->EndScenario();
    m_Engine->JumpScenario(Str("A"));
    ASSERT_TRUE(PlayUntilStarted("A"));
    ASSERT_TRUE(RunUntil([this] { return !m_Engine->get_IsLoading(); }));
    Frame();
    EXPECT_FALSE(indicator->get_IsShowing()) << "stopped once loading ended";

    // Started by someone else's request on its behalf, stopped all the same;
    // a stop it did not ask for is harmless.
    system->StartIndicator(m_Main);
    Frame();
    EXPECT_FALSE(indicator->get_IsShowing());
    Frame();
    EXPECT_FALSE(indicator->get_IsShowing());
}

TEST_F(MainGameScreenTest, TheSkipButtonIsEnabledOnlyWhereSkippingIsPossible)
{
    auto* button = Child("SkipButton", nullptr)->AddComponent<RovedEngine::UI::Button>();
    auto* state = button->get_gameObject()->AddComponent<UiSkipButtonState>();
    state->set_Button(button);
    StartOnMainScreen();
    Frame();
    EXPECT_FALSE(button->get_interactable()) << "an unread page";
    // The page stays unread and only the setting changes, so the setting alone enables the button.
    m_Config->set_IsSkipUnread(true);
    Frame();
    EXPECT_TRUE(button->get_interactable());
}

// ---- Save and load ----

class SaveLoadScreenTest : public ScreenScene
{
protected:
    void SetUp() override
    {
        ScreenScene::SetUp();
        // The parts are set a second time, now with the main game that did not exist when the view
        // was made. A tapped slot needs it, as a loaded game continues on the main screen.
        m_SaveLoad->set_Parts(m_Grid, m_Main, m_SaveRoot, m_LoadRoot);
    }
    // Waits until the screen is ready, because Item reads whatever items the grid holds at that
    // moment.
    void Open(bool save)
    {
        if (save)
            m_SaveLoad->OpenSave(m_Main);
        else
            m_SaveLoad->OpenLoad(m_Main);
        ASSERT_TRUE(RunUntil([this] { return m_SaveLoad->get_IsReady(); }));
    }
    // The argument is a place on the current page, not a slot index: on page 2, place 0 holds
    // index 12.
    UiSaveLoadItem* Item(int32_t onPage)
    {
        return m_Grid->get_Items()->get_Item(onPage)->GetComponent<UiSaveLoadItem>();
    }
    static std::string TextOf(const char* child, UiSaveLoadItem* item)
    {
        return Utf8(item->get_transform()->Find(Str(child))->GetComponent<RovedEngine::UI::Text>()->get_text());
    }
    static RovedEngine::UI::RawImage* Thumbnail(UiSaveLoadItem* item)
    {
        return item->get_transform()->Find(Str("Thumbnail"))->GetComponent<RovedEngine::UI::RawImage>();
    }
};

// Both cases run on one booted engine and switch automatic saving between openings, so the list
// has to be made up anew at each opening.
TEST_F(SaveLoadScreenTest, TheAutomaticSlotComesFirstOnlyWithAutomaticSaving)
{
    struct Case
    {
        bool autoSave;
        AdvSaveDataType firstType;
        const char* firstNumber;
        const char* secondNumber;
    };
    // The label follows the list index. The automatic slot takes index 0 and the first manual slot
    // is then No.1; without it the manual slots begin at No.0.
    const Case cases[] = {{true, AdvSaveDataType::Auto, "Auto", "No.1"},
                          {false, AdvSaveDataType::Default, "No.0", "No.1"}};
    BootScreens();
    for (const Case& c : cases)
    {
        m_SaveManager->set_IsAutoSave(c.autoSave);
        Open(false);
        // Nine manual slots, and one more for the automatic slot when it is on: 10 or 9.
        EXPECT_EQ(m_SaveLoad->get_SaveDataList()->get_Count(), 9 + (c.autoSave ? 1 : 0)) << "no quick slot";
        UiSaveLoadItem* first = Item(0);
        EXPECT_EQ(first->get_Index(), 0);
        EXPECT_EQ(first->get_Data()->get_Type(), c.firstType) << c.autoSave;
        EXPECT_EQ(TextOf("No", first), c.firstNumber);
        EXPECT_EQ(TextOf("No", Item(1)), c.secondNumber);
        // Place 1 holds manual slot 0 when the automatic slot stands in front of it, and manual
        // slot 1 otherwise.
        EXPECT_EQ(Item(1)->get_Data(), m_SaveManager->get_SaveDataList()->get_Item(c.autoSave ? 0 : 1));
        m_SaveLoad->Back();
        Frame();
    }
}

// The capture is handed to the manager and the screen opened directly, because going through the
// main screen's save button could replace it with a new screenshot.
TEST_F(SaveLoadScreenTest, SavingIntoASlotRefreshesThatItemAtOnceAndKeepsTheScreenOpen)
{
    StartOnMainScreen();
    // The thumbnail is the capture made at the save manager's thumbnail size.
    m_SaveManager->get_Setting()->set_CaptureSize(16, 9);
    m_SaveManager->SetCaptureTexture(ri2var::New<RovedEngine::Texture2D>(64, 36));
    Open(true);
    EXPECT_TRUE(m_SaveRoot->get_activeSelf());
    EXPECT_FALSE(m_LoadRoot->get_activeSelf());
    UiSaveLoadItem* item = Item(2);
    EXPECT_EQ(TextOf("Title", item), UiSaveLoadItem::kDefaultNoDataText);
    EXPECT_EQ(TextOf("Date", item), "");
    item->get_Button()->get_onClick()->Invoke();
    EXPECT_TRUE(item->get_Data()->get_IsSaved());
    EXPECT_EQ(TextOf("Title", item), "First page");
    EXPECT_NE(TextOf("Date", item), "");
    ASSERT_NE(Thumbnail(item)->get_texture(), nullptr) << "the capture as thumbnail";
    EXPECT_EQ(Thumbnail(item)->get_texture()->get_width(), 16);
    EXPECT_EQ(Thumbnail(item)->get_texture()->get_height(), 9);
    EXPECT_EQ(m_Grid->get_Items()->get_Item(2), item->get_gameObject()) << "the grid was not rebuilt";
    EXPECT_TRUE(Shows(m_SaveLoad));
}

TEST_F(SaveLoadScreenTest, AnEmptySlotIsTappableOnlyInSaveModeAndASavedOneLoadsOnTheMainScreen)
{
    StartOnMainScreen();
    // Manual slot 0 is written straight through the engine. With the automatic slot in front it
    // appears at place 1, and place 2 stays empty.
    m_Engine->WriteSaveData(m_SaveManager->get_SaveDataList()->get_Item(0));
    // The main screen's own button is used here instead of Open, so the closing of the main screen
    // is covered too.
    m_Main->OnTapLoad();
    ASSERT_TRUE(RunUntil([this] { return m_SaveLoad->get_IsReady(); }));
    EXPECT_FALSE(Shows(m_Main));
    EXPECT_TRUE(m_LoadRoot->get_activeSelf());
    UiSaveLoadItem* saved = Item(1);
    UiSaveLoadItem* empty = Item(2);
    EXPECT_TRUE(saved->get_Button()->get_interactable());
    EXPECT_FALSE(empty->get_Button()->get_interactable());
    // The event is invoked directly although the button is disabled, so the handler itself has to
    // turn the empty slot away.
    empty->get_Button()->get_onClick()->Invoke();
    EXPECT_TRUE(Shows(m_SaveLoad)) << "an empty slot loads nothing";

    // The log still holds a start of this label from the first run, so it is emptied before the
    // load is expected to bring a new one.
    m_Log.Clear();
    saved->get_Button()->get_onClick()->Invoke();
    Frame();
    EXPECT_FALSE(Shows(m_SaveLoad));
    EXPECT_TRUE(Shows(m_Main));
    ASSERT_TRUE(PlayUntilStarted("Start"));
    EXPECT_TRUE(m_Main->get_IsReady());

    // The same empty place is looked at again, this time with the screen opened for saving.
    m_SaveLoad->OpenSave(m_Main);
    ASSERT_TRUE(RunUntil([this] { return m_SaveLoad->get_IsReady(); }));
    EXPECT_TRUE(Item(2)->get_Button()->get_interactable()) << "save mode";
}

TEST_F(SaveLoadScreenTest, TheAutomaticSlotShowsItsIconOrBlackAndCannotBeWrittenByHand)
{
    StartOnMainScreen();
    // The slot has to be saved first: an empty one would be disabled for loading as well, and the
    // button would then look the same in both modes.
    m_SaveManager->WriteAutoSave();
    RovedEngine::Texture2D* icon = SomeTexture();
    for (RovedEngine::Texture* setIcon :
         {static_cast<RovedEngine::Texture*>(icon), static_cast<RovedEngine::Texture*>(nullptr)})
    {
        // The icon goes on the prefab, and the screen is opened again for each pass, so the new
        // items carry the icon of their round. Two icons and two modes make four passes.
        m_ItemPrefab->GetComponent<UiSaveLoadItem>()->set_AutoSaveIcon(setIcon);
        for (bool save : {true, false})
        {
            Open(save);
            UiSaveLoadItem* automatic = Item(0);
            ASSERT_TRUE(automatic->get_Data()->get_IsSaved());
            EXPECT_EQ(automatic->get_Button()->get_interactable(), !save) << "loaded, never written by hand";
            EXPECT_EQ(Thumbnail(automatic)->get_texture(), setIcon);
            RovedEngine::Color colour = Thumbnail(automatic)->get_color();
            // Red alone is enough to tell the two tints apart: 1 with an icon, 0 for black.
            EXPECT_EQ(colour.r, setIcon != nullptr ? 1.0f : 0.0f) << "black without an icon";
            m_SaveLoad->Back();
            Frame();
        }
    }
}

// The screen remembers its page across a close, but the list may be shorter at the next opening,
// so the remembered page has to be brought back into range.
TEST_F(SaveLoadScreenTest, TheScreenReopensOnThePageItClosedOnOrTheLastPageLeft)
{
    m_SaveManager->get_Setting()->set_SaveMax(18); // with the automatic slot 19 items: pages 0 to 3
    BootScreens();
    Open(false);
    m_Grid->CreateItems(2);
    m_SaveLoad->Back();
    Frame();
    EXPECT_EQ(m_SaveLoad->get_LastPage(), 2);
    Open(false);
    EXPECT_EQ(m_Grid->get_CurrentPage(), 2);
    EXPECT_EQ(Item(0)->get_Index(), 12);

    m_Grid->CreateItems(3);
    m_SaveLoad->Back();
    Frame();
    m_SaveManager->set_IsAutoSave(false); // 18 items: page 3 is gone
    Open(false);
    // Page 3 held only item 18. With 18 items the last page is 2, holding items 12 to 17, so all
    // six places are filled.
    EXPECT_EQ(m_Grid->get_CurrentPage(), 2);
    EXPECT_EQ(m_Grid->get_Items()->get_Count(), 6);
}
} // namespace TemplateScreenTests
