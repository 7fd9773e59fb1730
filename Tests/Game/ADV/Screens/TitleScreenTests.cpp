// The way from start-up to the story: the boot screen's logo and boot wait, the
// title's menu and its download button, the download-wait screen's network
// check (reachability set through the platform services) with its offline
// question and retry, the download bar over files from the local test server
// that finish and join late, and a chapter start that leaves no listener behind.

#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Screens/UiBoot.h"
#include "Game/ADV/Screens/UiLoadWait.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/Screens/UiTitle.h"
#include "Game/ADV/UILib/ImageLoaders.h"
#include "Game/ADV/UILib/ListView.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace Zurad;
using namespace EngineHarness;

namespace TitleScreenTests
{
// Counts a view's openings.
struct OpenCounter : System::Object
{
    // There is no initialiser, and the tests count from zero, so a new object has to come zeroed.
    int32_t _count;
    void OnOpen() { ++_count; }
    static void Describe(ri2var::ClassBuilder<OpenCounter>& c)
    {
        using Self = OpenCounter;
        c.Name("TitleScreenTests", "OpenCounter").RI2VAR_FIELD(_count).RI2VAR_METHOD(OnOpen);
    }
};

// Listens to the wait screen's questions and keeps the last one's buttons.
struct QuestionRecorder : System::Object
{
    // Counts every question, while the text and the buttons are those of the latest one. A test
    // can thus tell a repeated question from one that is still standing.
    int32_t _questions;
    String* _text;
    DialogButtonList* _buttons;

    void OnQuestion(String* text, DialogButtonList* buttons)
    {
        ++_questions;
        _text = text;
        _buttons = buttons;
    }
    // Presses a button of the last question by its place, 0 to go on with the stored data and 1 to
    // retry. A question must have arrived first, as the list is used without a check.
    void Answer(int32_t button) { _buttons->get_Item(button)->get_Callback()->Invoke(); }
    static void Describe(ri2var::ClassBuilder<QuestionRecorder>& c)
    {
        using Self = QuestionRecorder;
        c.Name("TitleScreenTests", "QuestionRecorder")
            .RI2VAR_FIELD(_questions)
            .RI2VAR_FIELD(_text)
            .RI2VAR_FIELD(_buttons)
            .RI2VAR_METHOD(OnQuestion);
    }
};

// The value is read at each call, so a test can change the network in the middle of a run. It
// starts online; 0 means offline.
class ReachabilityPlatform : public IPlatformServices
{
public:
    int32_t GetInternetReachability() override { return reachability; }
    int32_t reachability = 2;
};

// Holds the answers of the paths it is told to hold until they are let go.
class Gate
{
public:
    // A path has to be held before it is requested, or its answer may already have gone out.
    void Hold(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held.insert(path);
    }
    void Release(const std::string& path)
    {
        {
            // The lock ends with the inner block, so a woken thread does not run straight into a
            // mutex that is still held here.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Held.erase(path);
        }
        m_Changed.notify_all();
    }
    // Blocks the server thread that answers a request until its path is released or the server
    // stops. Release wakes it at once, while a stop is noticed by looking again every 20 ms. The
    // loop also takes care of wake-ups that were meant for another path.
    void Wait(const HttpExchange& exchange)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (m_Held.contains(exchange.request.Path()) && !exchange.Stopping())
            m_Changed.wait_for(lock, std::chrono::milliseconds(20));
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::set<std::string> m_Held;
};

// Two labels with one page each: New Game begins at Start, and the label start uses Chapter2.
constexpr const char* kStory = "*Start\nSay\t\t\t\t\tHello\n*Chapter2\nSay\t\t\t\t\tLater\n";

// The network is under the test's control: reachability comes from m_Platform, files from
// m_Server, and m_Gate decides when a held answer may leave. Views and their links are made in
// code by the helpers below.
class TitleScreenTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        // The services are given a pointer to a member of this fixture, so TearDown takes it back
        // before the fixture is destroyed.
        SetPlatformServices(&m_Platform);
        AssetFileManagerSettings* settings = AssetFileManager::GetInstance()->get_Settings();
        settings->set_LoadType(AssetFileLoadType::ServerPure);
        auto* language = ri2var::New<LanguageManager>();
        // A tab-separated sheet with one row for each key. The tests compare what the screens show
        // with these texts: the key Ok reads Retry on the button, and DownloadCount with 1 of 2
        // files done reads 1/2.
        language->AddLanguageSheet(Str("SystemTexts"), Str("Key\tEnglish\n"
                                                           "Yes\tYes\n"
                                                           "Ok\tRetry\n"
                                                           "Downloading\tDownloading\n"
                                                           "DownloadCount\t{0}/{1}\n"
                                                           "DownloadFinished\tDone\n"
                                                           "OfflineQuestion\tOffline: use the stored data?\n"));
        LanguageManager::set_Instance(language);
        language->Init();
    }
    void TearDown() override
    {
        // Stopped before anything else, because route handlers on the server's threads use m_Gate,
        // which is declared after m_Server and so destroyed before it. A handler still waiting in
        // the gate leaves its wait when the server stops.
        m_Server.Stop();
        SetPlatformServices(nullptr);
        AdvEngineScene::TearDown();
    }
    // Closed unless asked otherwise. The boot screen is made active, as it starts by itself in the
    // next frame without being opened.
    template <typename T> T* MakeView(const char* name, bool active = false)
    {
        auto* gameObject = ri2var::New<RovedEngine::GameObject>(Str(name));
        gameObject->AddComponent<RovedEngine::CanvasGroup>();
        T* view = gameObject->AddComponent<T>();
        gameObject->SetActive(active);
        return view;
    }
    static bool Active(RovedEngine::Component* component) { return component->get_gameObject()->get_activeSelf(); }
    static bool Active(RovedEngine::GameObject* gameObject) { return gameObject->get_activeSelf(); }

    // A wait screen with its objects and texts, before the title.
    UiLoadWait* MakeWait()
    {
        UiLoadWait* wait = MakeView<UiLoadWait>("LoadWait");
        m_BootObjects = ri2var::New<RovedEngine::GameObject>(Str("BootObjects"));
        m_DownloadAllObjects = ri2var::New<RovedEngine::GameObject>(Str("DownloadAllObjects"));
        m_WaitingObjects = ri2var::New<RovedEngine::GameObject>(Str("WaitingObjects"));
        m_ProgressPanel = ri2var::New<RovedEngine::GameObject>(Str("ProgressPanel"));
        wait->set_Objects(m_BootObjects, m_DownloadAllObjects, m_WaitingObjects, m_ProgressPanel);
        m_Fill = ri2var::New<RovedEngine::GameObject>(Str("Fill"))->AddComponent<RovedEngine::UI::Image>();
        m_Status = ri2var::New<RovedEngine::GameObject>(Str("Status"))->AddComponent<RovedEngine::UI::Text>();
        m_Count = ri2var::New<RovedEngine::GameObject>(Str("Count"))->AddComponent<RovedEngine::UI::Text>();
        wait->set_Progress(m_Fill, m_Status, m_Count);
        m_Questions = ri2var::New<QuestionRecorder>();
        // With this listener in place the questions come to the recorder and wait there until a
        // test answers them through Answer.
        wait->get_OnOpenDialog()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallbackN<String*, DialogButtonList*>, &QuestionRecorder::OnQuestion>(
                m_Questions));
        return wait;
    }
    UiTitle* MakeTitle(UiLoadWait* wait)
    {
        UiTitle* title = MakeView<UiTitle>("Title");
        m_MainGame = MakeView<UiMainGame>("MainGame");
        m_SaveLoad = MakeView<UiSaveLoad>("SaveLoad");
        auto* slots = ri2var::New<RovedEngine::GameObject>(Str("Slots"));
        slots->AddComponent<RovedEngine::RectTransform>();
        // The grid has no item prefab, which is enough for tests that only look at whether the
        // save and load screen opened and in which mode.
        auto* pages = slots->AddComponent<GridPages>();
        pages->set_Grid(slots->AddComponent<RovedEngine::UI::GridLayoutGroup>());
        m_SaveLoad->set_Parts(pages, m_MainGame, ri2var::New<RovedEngine::GameObject>(Str("SaveHeading")),
                              ri2var::New<RovedEngine::GameObject>(Str("LoadHeading")));
        // Openings are counted because the active flag cannot show a second opening of a screen
        // that is already active.
        m_MainGameOpenings = ri2var::New<OpenCounter>();
        m_MainGame->get_onOpen()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallback, &OpenCounter::OnOpen>(m_MainGameOpenings));
        m_Config = MakeView<UiView>("Config");
        m_Gallery = MakeView<UiView>("Gallery");
        title->set_Screens(m_MainGame, m_Config, m_SaveLoad, m_Gallery, wait);
        // The link runs both ways: the title opens the wait screen for a download, and the wait
        // screen opens the title when a boot is done or the player returns.
        if (wait != nullptr)
            wait->set_Title(title);
        return title;
    }
    // A launcher of scenario data from the test server: a chapter list naming one book.
    AdvEngineLauncher* ServerLauncher()
    {
        // The list names book1.tsv without a path, and the book is served from the same folder as
        // the list.
        m_Server.RouteBytes("/data/ch1.tsv", "Book\tVersion\nbook1.tsv\t0\n");
        m_Server.RouteBytes("/data/book1.tsv", std::string(kSheetHeader) + kStory);
        auto* launcher = ri2var::New<RovedEngine::GameObject>(Str("Launcher"))->AddComponent<AdvEngineLauncher>();
        // Automatic boot is off, so the engine boots when the wait screen decides and not in the
        // first frame.
        launcher->set_IsAutomaticBoot(false);
        launcher->set_ScenarioDataLoadType(1);
        launcher->set_Url(Str(m_Server.URL("/data/ch1.tsv")));
        // This differs from the stored copy's version 0, so the manifest version tells which of
        // the two a boot used.
        launcher->set_Version(-1);
        launcher->set_RootResourceDir(Str(m_Server.URL("/res")));
        return launcher;
    }
    // Frames with a short pause, for downloads on the server's threads.
    bool RunUntilLoaded(const std::function<bool()>& done, int maxFrames = 1000)
    {
        // The condition is checked before each frame and once more after the last, so a result
        // that the final frame brings still counts. With 1000 frames that makes up to 1001 checks,
        // and none of the frames runs if the condition already holds.
        for (int frame = 0; frame < maxFrames; ++frame)
        {
            if (done())
                return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The chapter list fetched once online, so that a copy is stored.
    void StoreChapterList(AdvEngineLauncher* launcher)
    {
        // The engine object is named as the file's user for the time of the fetch and taken off
        // again below, so this helper keeps no hold on the file that the later boot reads.
        AssetFile* file = AssetFileManager::Load(AssetFileManager::GetFileCreateIfMissing(launcher->get_Url()),
                                                 m_EngineObject);
        ASSERT_TRUE(RunUntilLoaded([&] { return file->get_IsLoadEnd(); }));
        ASSERT_GE(file->get_CacheVersion(), 0) << "the list is kept in the download cache";
        file->Unuse(m_EngineObject);
    }
    // The count covers the server's whole run, so a test that wants to know about new requests
    // compares it with an earlier count.
    size_t ServerRequests(const std::string& path)
    {
        size_t count = 0;
        for (const HttpRequestRecord& request : m_Server.GetRequests())
            count += request.Path() == path ? 1 : 0;
        return count;
    }

    ReachabilityPlatform m_Platform;
    TestHttpServer m_Server;
    Gate m_Gate;
    RovedEngine::GameObject* m_BootObjects = nullptr;
    RovedEngine::GameObject* m_DownloadAllObjects = nullptr;
    RovedEngine::GameObject* m_WaitingObjects = nullptr;
    RovedEngine::GameObject* m_ProgressPanel = nullptr;
    RovedEngine::UI::Image* m_Fill = nullptr;
    RovedEngine::UI::Text* m_Status = nullptr;
    RovedEngine::UI::Text* m_Count = nullptr;
    QuestionRecorder* m_Questions = nullptr;
    UiMainGame* m_MainGame = nullptr;
    UiSaveLoad* m_SaveLoad = nullptr;
    OpenCounter* m_MainGameOpenings = nullptr;
    UiView* m_Config = nullptr;
    UiView* m_Gallery = nullptr;
};

// ---- Title ----

TEST_F(TitleScreenTest, TheDownloadButtonShowsOnlyForScenarioDataFromAServer)
{
    // Type 1 is the one that reads from a server, as ServerLauncher uses it; the other two have to
    // leave the button hidden.
    const struct
    {
        int32_t loadType;
        bool shown;
    } cases[] = {{0, false}, {1, true}, {7, false}};
    for (const auto& each : cases)
    {
        // Each case makes its own launcher, title and button, and those of the earlier cases stay
        // in the scene. The title is therefore told its launcher explicitly.
        auto* launcher = ri2var::New<RovedEngine::GameObject>(Str("Launcher"))->AddComponent<AdvEngineLauncher>();
        launcher->set_IsAutomaticBoot(false);
        launcher->set_ScenarioDataLoadType(each.loadType);
        UiTitle* title = MakeView<UiTitle>("Title", true);
        title->set_Launcher(launcher);
        auto* button = ri2var::New<RovedEngine::GameObject>(Str("Download"));
        title->set_DownloadButton(button);
        // The title settles the button's state during a frame, so one has to pass before the
        // check.
        Frame();
        EXPECT_EQ(Active(button), each.shown) << "scenario data load type " << each.loadType;
    }
}

TEST_F(TitleScreenTest, EachMenuChoiceClosesTheTitleAndOpensItsScreen)
{
    UiLoadWait* wait = MakeWait();
    UiTitle* title = MakeTitle(wait);
    Boot({{"Main", kStory}});

    // Each choice closes the title, so it is opened again before the next one.
    title->Open();
    title->OnTapStart();
    EXPECT_FALSE(Active(title));
    EXPECT_TRUE(Active(m_MainGame));
    auto label = [&] { return Utf8(m_Engine->get_PageController()->get_ScenarioLabel()); };
    EXPECT_TRUE(RunUntil([&] { return label() == "Start"; })) << "New Game starts the story";
    title->Open();
    title->OnTapStartLabel(Str("Chapter2"));
    // One opening came from New Game and one from the label start.
    EXPECT_EQ(m_MainGameOpenings->_count, 2) << "a label start opens the main game too";
    title->Open();
    title->OnTapLoad();
    EXPECT_TRUE(Active(m_SaveLoad));
    EXPECT_FALSE(m_SaveLoad->get_IsSave()) << "the title only continues a game";
    EXPECT_EQ(m_SaveLoad->get_PreviousView(), title);

    // The cast gives the list a single element type, without which the loop could not deduce one.
    for (UiView* screen : {m_Config, m_Gallery, static_cast<UiView*>(wait)})
    {
        title->Open();
        if (screen == m_Config)
            title->OnTapConfig();
        else if (screen == m_Gallery)
            title->OnTapGallery();
        else
            title->OnTapDownload();
        EXPECT_FALSE(Active(title));
        EXPECT_TRUE(Active(screen));
        EXPECT_EQ(screen->get_PreviousView(), title) << "Back returns to the title";
    }
    // The last round went through OnTapDownload, which opens the wait screen to fetch everything
    // and not to boot.
    EXPECT_EQ(wait->get_Type(), UiLoadWaitType::DownloadAll);
}

// Start and label start each report the missing main game, which makes two errors, and load
// reports the missing save and load screen once. Reaching the counts at all shows that no tap went
// through a null screen.
TEST_F(TitleScreenTest, NoScreenSetIsAnErrorNotACrash)
{
    UiTitle* title = MakeView<UiTitle>("Title", true);
    title->set_Screens(nullptr, nullptr, nullptr, nullptr, nullptr);
    title->OnTapStart();
    title->Open();
    title->OnTapStartLabel(Str("Chapter2"));
    title->Open();
    title->OnTapLoad();
    EXPECT_EQ(ErrorsContaining("no main game screen is set"), 2u);
    EXPECT_EQ(ErrorsContaining("no save and load screen is set"), 1u);
}

// ---- Boot ----

TEST_F(TitleScreenTest, TheBootScreenPlaysTheLogoWaitsForTheBootThenOpensTheTitle)
{
    // Active from the start, so the first frame can show that the boot screen puts the title away.
    UiTitle* title = MakeView<UiTitle>("Title", true);
    UiBoot* boot = MakeView<UiBoot>("Boot", true);
    auto* logoObject = ri2var::New<RovedEngine::GameObject>(Str("Logo"));
    logoObject->AddComponent<RovedEngine::UI::RawImage>();
    // The logo object starts switched off and has to be found active after the first frame, once
    // the boot screen has started the sequence.
    logoObject->SetActive(false);
    FadeTextureStream* logo = logoObject->AddComponent<FadeTextureStream>();
    auto* item = ri2var::New<FadeTextureStreamItem>();
    item->set_Texture(ri2var::New<RovedEngine::Texture2D>(4, 4));
    item->set_FadeInTime(0.1f);
    item->set_Duration(0.2f);
    item->set_FadeOutTime(0.1f);
    auto* items = ri2var::NewArray<FadeTextureStreamItem*>(1);
    items->Data()[0] = item;
    logo->set_Items(items);
    boot->set_LogoSequence(logo);
    boot->set_Title(title);
    boot->set_IsWaitBoot(true);
    // The launcher is made but not booted, so once the logo is over the boot wait is the only
    // thing that keeps the screen open.
    AdvEngineLauncher* launcher = Launcher({{"Main", kStory}});

    Frame();
    EXPECT_FALSE(Active(title)) << "the title waits for the boot screen";
    EXPECT_TRUE(Active(logoObject));
    ASSERT_TRUE(RunUntil([&] { return !logo->get_IsPlaying(); }));
    // A screen that waited for the logo alone would have opened the title within these frames.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_TRUE(Active(boot)) << "the engine has not booted yet";
    EXPECT_FALSE(Active(title));

    launcher->Boot();
    ASSERT_TRUE(RunUntil([&] { return Active(title); }));
    EXPECT_FALSE(m_Engine->get_IsBooting());
    EXPECT_FALSE(Active(boot));
}

TEST_F(TitleScreenTest, ALocalLauncherBootsAtOnceFromTheBootWaitAndTheTitleFollows)
{
    UiLoadWait* wait = MakeWait();
    UiTitle* title = MakeTitle(wait);
    UiBoot* boot = MakeView<UiBoot>("Boot", true);
    boot->set_Title(title);
    // This puts the wait screen between the boot screen and the title, so the title opens only
    // when the wait screen is done.
    boot->set_DownloadWait(wait);
    boot->set_UseDownloadWait(true);
    AdvEngineLauncher* launcher = Launcher({{"Main", kStory}});
    title->set_Launcher(launcher);

    Frame(); // the boot screen starts and hands over at once: no logo, no boot wait
    EXPECT_FALSE(Active(boot));
    EXPECT_TRUE(Active(wait));
    EXPECT_TRUE(m_Engine->get_BootBegunOnce()) << "a local launcher boots without a network check";
    EXPECT_EQ(wait->get_Mode(), UiLoadWaitMode::Downloading);
    // A boot shows its own objects and the progress panel, while those of a full download and of
    // the waiting state stay hidden.
    EXPECT_TRUE(Active(m_BootObjects));
    EXPECT_FALSE(Active(m_DownloadAllObjects));
    EXPECT_FALSE(Active(m_WaitingObjects));
    EXPECT_TRUE(Active(m_ProgressPanel));

    ASSERT_TRUE(RunUntil([&] { return Active(title); }));
    EXPECT_FALSE(Active(wait));
    EXPECT_EQ(wait->get_Type(), UiLoadWaitType::DownloadAll) << "closing forgets the boot purpose";
    EXPECT_EQ(m_Questions->_questions, 0);
}

// ---- Network check ----

TEST_F(TitleScreenTest, OfflineWithTheNoQuestionFlagBootsTheStoredVersionWithoutADialog)
{
    AdvEngineLauncher* launcher = ServerLauncher();
    // The copy is stored while the platform still reports a network, so there is something to fall
    // back on when reachability drops to 0.
    StoreChapterList(launcher);
    UiLoadWait* wait = MakeWait();
    UiTitle* title = MakeTitle(wait);
    wait->set_Launcher(launcher);
    wait->set_IsNoOfflineQuestion(true);
    // Only the reported state changes. The test server goes on answering, so whether the list was
    // fetched again has to be read from its request count.
    m_Platform.reachability = 0;
    // Taken after the copy was stored, so the fetch that stored it is not mistaken for a new one.
    const size_t listRequests = ServerRequests("/data/ch1.tsv");

    wait->OpenBoot();
    Frame();
    EXPECT_EQ(m_Questions->_questions, 0);
    EXPECT_TRUE(m_Engine->get_BootBegunOnce());
    EXPECT_EQ(AssetFileManager::GetInstance()->get_ManifestVersion(), 0) << "booted with the stored copy's version";
    // The pauses of RunUntilLoaded matter here, as the server's threads need real time to answer
    // and not just frames.
    ASSERT_TRUE(RunUntilLoaded([&] { return Active(title); }));
    EXPECT_FALSE(m_Engine->get_IsBootFailed());
    EXPECT_EQ(ServerRequests("/data/ch1.tsv"), listRequests) << "the stored list is read, not fetched";
}

// Both answers are given in one run. Retry leads back to the check and, with reachability still 0,
// to a second question; going on boots with the stored version 0.
TEST_F(TitleScreenTest, RetryWhileStillOfflineAsksAgainAndContinuingBootsTheStoredCopy)
{
    AdvEngineLauncher* launcher = ServerLauncher();
    StoreChapterList(launcher);
    UiLoadWait* wait = MakeWait();
    MakeTitle(wait);
    wait->set_Launcher(launcher);
    m_Platform.reachability = 0;

    wait->OpenBoot();
    Frame();
    // The text and buttons are read next, so the test ends here if no question came.
    ASSERT_EQ(m_Questions->_questions, 1);
    EXPECT_EQ(Utf8(m_Questions->_text), "Offline: use the stored data?");
    ASSERT_EQ(m_Questions->_buttons->get_Count(), 2);
    EXPECT_EQ(Utf8(m_Questions->_buttons->get_Item(0)->get_Text()), "Yes");
    EXPECT_EQ(Utf8(m_Questions->_buttons->get_Item(1)->get_Text()), "Retry");
    // The question has to hold the boot back over time and not just in the frame that asked it.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_FALSE(m_Engine->get_BootBegunOnce()) << "nothing boots while the question waits";
    EXPECT_EQ(wait->get_Mode(), UiLoadWaitMode::Start);

    m_Questions->Answer(1);
    Frame();
    EXPECT_EQ(m_Questions->_questions, 2) << "still offline: the same question";
    EXPECT_FALSE(m_Engine->get_BootBegunOnce());

    // Reachability is still 0, so the boot that follows can only come from this answer.
    m_Questions->Answer(0);
    Frame();
    EXPECT_EQ(m_Questions->_questions, 2);
    EXPECT_TRUE(m_Engine->get_BootBegunOnce());
    EXPECT_EQ(AssetFileManager::GetInstance()->get_ManifestVersion(), 0);
    EXPECT_EQ(wait->get_Mode(), UiLoadWaitMode::Downloading);
}

// Begins like the test above but changes the network before the retry. The repeated check then
// passes, so the question count stays at 1 and the manifest version is -1 where the stored copy
// would give 0.
TEST_F(TitleScreenTest, RetryOnceTheNetworkIsBackBootsTheNewestDataWithoutAskingAgain)
{
    AdvEngineLauncher* launcher = ServerLauncher();
    StoreChapterList(launcher);
    UiLoadWait* wait = MakeWait();
    MakeTitle(wait);
    wait->set_Launcher(launcher);
    m_Platform.reachability = 0;
    wait->OpenBoot();
    Frame();
    ASSERT_EQ(m_Questions->_questions, 1);

    m_Platform.reachability = 1; // a carrier network will do
    m_Questions->Answer(1);
    Frame();
    EXPECT_EQ(m_Questions->_questions, 1);
    EXPECT_TRUE(m_Engine->get_BootBegunOnce());
    EXPECT_EQ(AssetFileManager::GetInstance()->get_ManifestVersion(), -1) << "the launcher's own version";
}

TEST_F(TitleScreenTest, WithoutAListenerInTheSceneTheSystemUiAsksTheQuestion)
{
    auto* dialogObject = ri2var::New<RovedEngine::GameObject>(Str("Two"));
    auto* dialog = dialogObject->AddComponent<Dialog2Button>();
    auto text = [&](const char* name)
    { return ri2var::New<RovedEngine::GameObject>(Str(name))->AddComponent<RovedEngine::UI::Text>(); };
    RovedEngine::UI::Text* message = text("Message");
    dialog->set_Message(message);
    dialog->set_Caption1(text("Caption1"));
    dialog->set_Caption2(text("Caption2"));
    dialogObject->SetActive(false);
    SystemUi::s_Instance = nullptr;
    // Only the two-button dialog is supplied, in the third place; the question has two answers and
    // asks for no other kind.
    ri2var::New<RovedEngine::GameObject>(Str("SystemUi"))->AddComponent<SystemUi>()->set_Dialogs(nullptr, nullptr, dialog,
                                                                                                 nullptr);
    AdvEngineLauncher* launcher = ServerLauncher();
    StoreChapterList(launcher);
    // Made without MakeWait, whose recorder would count as a listener and take the question away
    // from the system UI.
    UiLoadWait* wait = MakeView<UiLoadWait>("LoadWait");
    wait->set_Launcher(launcher);
    m_Platform.reachability = 0;

    wait->OpenBoot();
    Frame();
    ASSERT_TRUE(Active(dialogObject));
    EXPECT_EQ(Utf8(message->get_text()), "Offline: use the stored data?");
    // Button 2 matches place 1 in the recorder's list, and button 1 matches place 0.
    dialog->OnTapButton2(); // retry, still offline
    Frame();
    EXPECT_TRUE(Active(dialogObject)) << "asked again";
    EXPECT_FALSE(m_Engine->get_BootBegunOnce());
    dialog->OnTapButton1();
    Frame();
    EXPECT_FALSE(Active(dialogObject));
    EXPECT_TRUE(m_Engine->get_BootBegunOnce());
    // Both outlive the scene and this fixture's TearDown does not reset them, so they are cleared
    // here; a later test would otherwise meet a dialog that is gone.
    SystemUi::s_Instance = nullptr;
    AdvSystemDialogs::Install(nullptr);
}

// ---- Download progress ----

TEST_F(TitleScreenTest, FilesJoiningLateRaiseTheTotalAndTheBarNeverGoesBack)
{
    // Each file answers only once its path is released, so the test fixes the order in which the
    // downloads finish.
    for (const char* name : {"a", "b", "c", "d", "e"})
    {
        const std::string path = std::string("/res/") + name + ".txt";
        m_Gate.Hold(path);
        m_Server.Route(path,
                       [this](HttpExchange& exchange)
                       {
                           m_Gate.Wait(exchange);
                           exchange.Respond(200, "text");
                       });
    }
    UiLoadWait* wait = MakeWait();
    UiTitle* title = MakeTitle(wait);
    Boot({{"Main", kStory}});
    auto request = [&](const char* name)
    {
        AssetFileManager::Load(
            AssetFileManager::GetFileCreateIfMissing(Str(m_Server.URL(std::string("/res/") + name + ".txt"))),
            m_EngineObject);
    };
    // Two files are under way when the wait screen opens, which makes the first total 2.
    request("a");
    request("b");
    title->Open();
    title->OnTapDownload();
    EXPECT_EQ(wait->get_Mode(), UiLoadWaitMode::Downloading) << "the engine has begun its boot already";
    EXPECT_TRUE(Active(m_DownloadAllObjects));
    EXPECT_FALSE(Active(m_BootObjects));
    EXPECT_EQ(Utf8(m_Status->get_text()), "Downloading");

    std::vector<float> fills;
    auto step = [&]
    {
        // The bar's value after each frame is kept for the comparison at the end, so frames in
        // this test go through step once the screen is open.
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fills.push_back(m_Fill->get_fillAmount());
    };
    auto stepUntilCount = [&](const std::string& count)
    {
        // The text it ended on is returned, so a count that does not come within 1000 frames shows
        // up in the failure message as what stood there instead.
        for (int frame = 0; frame < 1000 && Utf8(m_Count->get_text()) != count; ++frame)
            step();
        return Utf8(m_Count->get_text());
    };
    EXPECT_EQ(stepUntilCount("0/2"), "0/2");
    m_Gate.Release("/res/a.txt");
    EXPECT_EQ(stepUntilCount("1/2"), "1/2");
    EXPECT_FLOAT_EQ(m_Fill->get_fillAmount(), 0.5f);

    // Three more join while one is still waiting: the total rises past the
    // first count, the bar holds until the done part catches up.
    request("c");
    request("d");
    request("e");
    // The finished file a no longer counts, so b, c, d and e make 0 of 4. That alone would put the
    // bar at 0, but it stays at 0.5 through 1/4 and 2/4 and moves on only at 3/4, to 0.75.
    EXPECT_EQ(stepUntilCount("0/4"), "0/4");
    EXPECT_FLOAT_EQ(m_Fill->get_fillAmount(), 0.5f);
    // Three files are let go together, so the counts in between may be seen or skipped; only the
    // stop at 3/4 is certain, as e is still held.
    m_Gate.Release("/res/b.txt");
    m_Gate.Release("/res/c.txt");
    m_Gate.Release("/res/d.txt");
    EXPECT_EQ(stepUntilCount("3/4"), "3/4");
    EXPECT_FLOAT_EQ(m_Fill->get_fillAmount(), 0.75f);
    m_Gate.Release("/res/e.txt");
    for (int frame = 0; frame < 1000 && wait->get_Mode() != UiLoadWaitMode::Completed; ++frame)
        step();

    ASSERT_EQ(wait->get_Mode(), UiLoadWaitMode::Completed);
    // Each frame is compared with the one before, so even a drop that lasts a single frame is
    // caught.
    for (size_t i = 1; i < fills.size(); ++i)
        ASSERT_GE(fills[i], fills[i - 1]) << "frame " << i;
    EXPECT_TRUE(Active(wait)) << "a download of everything stays until the player returns";
    EXPECT_FALSE(Active(m_ProgressPanel));
    EXPECT_FALSE(Active(m_WaitingObjects));
    EXPECT_EQ(Utf8(m_Status->get_text()), "Done");
    EXPECT_EQ(Utf8(m_Count->get_text()), "");

    wait->OnTapReturnTitle();
    EXPECT_FALSE(Active(wait));
    EXPECT_TRUE(Active(title));
}

// ---- Chapter start ----

TEST_F(TitleScreenTest, AChapterStartOpensTheLabelOnceAndLeavesNoListenerOnTheWaitScreen)
{
    // The label Extra does not occur in kStory, so reaching it shows that this second chapter was
    // loaded after the boot.
    m_Server.RouteBytes("/data/ch2.tsv", "Book\tVersion\nbook2.tsv\t0\n");
    m_Server.RouteBytes("/data/book2.tsv", std::string(kSheetHeader) + "*Extra\nSay\t\t\t\t\tBonus\n");
    UiLoadWait* wait = MakeWait();
    UiTitle* title = MakeTitle(wait);
    Boot({{"Main", kStory}});
    auto* button = ri2var::New<RovedEngine::GameObject>(Str("ChapterButton"))->AddComponent<UiStartChapter>();
    button->set_Title(title);
    button->set_Url(Str(m_Server.URL("/data/ch2.tsv")));
    button->set_StartLabel(Str("Extra"));
    title->Open();

    // The click only opens the wait screen. The main game follows when that screen closes after
    // the download, which is why a listener on the closing could be left behind.
    button->OnClick();
    EXPECT_FALSE(Active(title));
    EXPECT_TRUE(Active(wait));
    EXPECT_EQ(wait->get_Type(), UiLoadWaitType::Chapter);
    EXPECT_FALSE(Active(m_WaitingObjects));
    // For a chapter the wait screen closes by itself when the files are in, unlike a download of
    // everything, which stays open until the player returns.
    ASSERT_TRUE(RunUntilLoaded([&] { return !Active(wait); }));
    EXPECT_TRUE(Active(m_MainGame));
    EXPECT_EQ(m_MainGameOpenings->_count, 1);
    ASSERT_TRUE(RunUntil([&] { return Utf8(m_Engine->get_PageController()->get_ScenarioLabel()) == "Extra"; }))
        << "the main game starts the story at the chapter's label";
    EXPECT_NE(m_Data->FindScenarioLabelData(Str("Extra")), nullptr) << "the chapter's labels joined the story";

    // A listener left from the click would answer this second closing too, and the count of
    // openings would go from 1 to 2.
    wait->Open();
    // Either state will do, as the test only needs the screen to have run its course before it is
    // closed.
    ASSERT_TRUE(RunUntil([&] { return wait->get_Mode() == UiLoadWaitMode::Completed || !Active(wait); }));
    wait->Close();
    EXPECT_FALSE(Active(wait));
    EXPECT_EQ(m_MainGameOpenings->_count, 1) << "a later close starts nothing";
}
} // namespace TitleScreenTests
