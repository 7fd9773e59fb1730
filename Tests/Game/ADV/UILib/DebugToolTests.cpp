// The debug print and menu: a frame rate that first shows after a second, the log
// lines, the menu's mode cycle with its pages and titles, a log page that appends
// each time it opens, the wrapping language switch, and the data-wiping commands
// refused outside debug builds.

#include "Game/ADV/File/Language.h"
#include "Game/ADV/UILib/DebugTools.h"
#include "Game/ADV/UILib/Localize.h"
#include "Managed/Engine/Graphics/DeviceQueries.h"
#include "Managed/Engine/Player/Application.h"
#include "Runtime/CoreBindings/DebugBuildQuery.h"
#include "Tests/Game/ADV/UILib/UiLibTestSupport.h"

#include <gtest/gtest.h>

using namespace Zurad;
using RovedEngine::UI::Text;

namespace DebugToolTests
{
// Records the clear-all-data message.
struct WipeReceiver : RovedEngine::MonoBehaviour
{
    int32_t _wipes;
    void OnDeleteAllSaveDataAndQuit() { ++_wipes; }
    static void Describe(ri2var::ClassBuilder<WipeReceiver>& c)
    {
        using Self = WipeReceiver;
        c.Name("DebugToolTests", "WipeReceiver")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_FIELD(_wipes)
            .RI2VAR_METHOD(OnDeleteAllSaveDataAndQuit);
    }
};

int gPrefsDeleted = 0;
int gQuits = 0;
void FakeDeleteAll()
{
    ++gPrefsDeleted;
}
void FakeQuit()
{
    ++gQuits;
}

class DebugToolTest : public UiLibTest
{
protected:
    void SetUp() override
    {
        UiLibTest::SetUp();
        DebugPrint::s_Instance = nullptr;
        gPrefsDeleted = gQuits = 0;
        m_PreviousDeleteAll = RovedEngine::PlayerPrefsCalls::DeleteAll.cell.load();
        m_PreviousQuit = RovedEngine::ApplicationCalls::Quit.cell.load();
        RovedEngine::PlayerPrefsCalls::DeleteAll.cell = &FakeDeleteAll;
        RovedEngine::ApplicationCalls::Quit.cell = &FakeQuit;
    }
    void TearDown() override
    {
        RovedEngine::PlayerPrefsCalls::DeleteAll.cell = m_PreviousDeleteAll;
        RovedEngine::ApplicationCalls::Quit.cell = m_PreviousQuit;
        SetDebugBuildQuery(nullptr);
        LanguageManager::set_Instance(nullptr);
        DebugPrint::s_Instance = nullptr;
        UiLibTest::TearDown();
    }
    DebugPrint* MakePrint() { return RectObject("Print", CodeCanvas()->get_gameObject())->AddComponent<DebugPrint>(); }
    LanguageManager* InstallManager(const char* language)
    {
        auto* manager = ri2var::New<LanguageManager>();
        manager->AddLanguageSheet(Str("SystemTexts"), Str("Key\tEnglish\tFrench\tJapanese\n"
                                                          "DebugInfoTitle\tInformation\tInformations\tJoho\n"
                                                          "DebugLogTitle\tLog\tJournal\tKiroku\n"
                                                          "DebugCommandTitle\tCommands\tCommandes\tKomando\n"));
        manager->set_LanguageSetting(Str(language));
        LanguageManager::set_Instance(manager);
        manager->Init();
        return manager;
    }
    // The menu with its panels under one root, started as the scene starts it.
    DebugMenu* MakeMenu()
    {
        RovedEngine::GameObject* root = RectObject("DebugRoot", CodeCanvas()->get_gameObject());
        m_TitleArea = RectObject("TitleArea", root);
        m_Title = RectObject("Title", m_TitleArea)->AddComponent<Text>();
        m_InfoPanel = RectObject("Info", root);
        m_InfoText = RectObject("InfoText", m_InfoPanel)->AddComponent<Text>();
        m_LogPanel = RectObject("LogPanel", root);
        m_LogText = RectObject("LogText", m_LogPanel)->AddComponent<Text>();
        m_CommandPanel = RectObject("Commands", root);
        m_Target = ri2var::New<RovedEngine::GameObject>(Str("Game"))->AddComponent<WipeReceiver>();
        auto* menu = root->AddComponent<DebugMenu>();
        menu->root = root;
        menu->titleArea = m_TitleArea;
        menu->title = m_Title->get_gameObject()->AddComponent<Localize>();
        menu->infoPanel = m_InfoPanel;
        menu->infoText = m_InfoText;
        menu->logPanel = m_LogPanel;
        menu->logText = m_LogText;
        menu->commandPanel = m_CommandPanel;
        menu->messageTarget = m_Target->get_gameObject();
        RunFrame();
        return menu;
    }
    // Which of the four panels show: title area, info, log, commands.
    std::string Panels()
    {
        std::string shown;
        for (RovedEngine::GameObject* panel : {m_TitleArea, m_InfoPanel, m_LogPanel, m_CommandPanel})
            shown += panel->get_activeSelf() ? '1' : '0';
        return shown;
    }

    RovedEngine::GameObject* m_TitleArea = nullptr;
    Text* m_Title = nullptr;
    RovedEngine::GameObject* m_InfoPanel = nullptr;
    Text* m_InfoText = nullptr;
    RovedEngine::GameObject* m_LogPanel = nullptr;
    Text* m_LogText = nullptr;
    RovedEngine::GameObject* m_CommandPanel = nullptr;
    WipeReceiver* m_Target = nullptr;
    decltype(RovedEngine::PlayerPrefsCalls::DeleteAll.cell.load()) m_PreviousDeleteAll = nullptr;
    decltype(RovedEngine::ApplicationCalls::Quit.cell.load()) m_PreviousQuit = nullptr;
};

// ---- DebugPrint ----

TEST_F(DebugToolTest, TheFirstFrameRateShowsAfterOneSecondOfRealTime)
{
    DebugPrint* print = MakePrint();
    EXPECT_EQ(DebugPrint::GetInstance(), print);
    // The window starts in the first frame, which it counts too; a second of
    // quarter-second frames later the first rate shows (the clock's float may put
    // that second one frame later).
    int frames = 0;
    while (print->get_FrameRate() == 0 && frames < 10)
    {
        RunFrame(0.25);
        ++frames;
    }
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
    EXPECT_GE(print->get_FrameRate(), 4.8f);
    EXPECT_LE(print->get_FrameRate(), 5.0f);
    // Later windows average their second or so: four frames a second.
    for (int frame = 0; frame < 8; ++frame)
        RunFrame(0.25);
    EXPECT_NEAR(print->get_FrameRate(), 4, 1e-3);

    EXPECT_GT(print->get_ManagedTotal(), 0);
    const std::string info = Utf8(DebugPrint::GetDebugInfoText());
    EXPECT_TRUE(info.starts_with(Utf8(DebugPrint::get_HeaderText()))) << info;
    EXPECT_NE(info.find("Frame rate: 4.0\n"), std::string::npos) << info;
    EXPECT_NE(info.find("System memory: "), std::string::npos) << info;
}

TEST_F(DebugToolTest, LogLinesAreKeptInOrderAndNothingIsKeptWithoutAnInstance)
{
    DebugPrint::Log(Str("lost"));
    EXPECT_EQ(Utf8(DebugPrint::GetLogText()), "");
    EXPECT_EQ(DebugPrint::GetLogList(), nullptr);

    MakePrint();
    DebugPrint::Log(Str("one"));
    int32_t number = 7;
    DebugPrint::LogWarning(ri2var::ValueBox(ri2var::ClassOf<int32_t>(), &number)); // no string: an empty entry
    DebugPrint::LogError(Str("three"));
    DebugPrint::LogException(ri2var::New<System::Exception>(Str("boom")));
    EXPECT_EQ(Utf8(DebugPrint::GetLogText()), "one\n\nthree\nboom\n");
    EXPECT_EQ(DebugPrint::GetLogList()->get_Count(), 4);
}

// ---- DebugMenu ----

TEST_F(DebugToolTest, OutsideDebugBuildsTheMenuIsHiddenAndItsModeStays)
{
    DebugMenu* menu = MakeMenu();
    EXPECT_FALSE(menu->root->get_activeSelf());
    EXPECT_EQ(Panels(), "0000");
    menu->OnTapChangeMode();
    EXPECT_EQ(menu->get_Mode(), 0);
}

TEST_F(DebugToolTest, TheModeCyclesThroughItsPagesWithTheirTitles)
{
    SetDebugBuildQuery([] { return true; });
    InstallManager("French");
    DebugMenu* menu = MakeMenu();
    MakePrint();
    EXPECT_TRUE(menu->root->get_activeSelf());
    EXPECT_EQ(Panels(), "0000");
    struct Step
    {
        int32_t mode;
        const char* panels;
        const char* title;
    };
    for (const Step& step : {Step{1, "1100", "Informations"}, Step{2, "1010", "Journal"}, Step{3, "1001", "Commandes"},
                             Step{0, "0000", nullptr}})
    {
        SCOPED_TRACE(step.mode);
        menu->OnTapChangeMode();
        RunFrame();
        EXPECT_EQ(menu->get_Mode(), step.mode);
        EXPECT_EQ(Panels(), step.panels);
        if (step.title != nullptr)
            EXPECT_EQ(Utf8(m_Title->get_text()), step.title);
    }
    // The information page shows the figures afresh every frame, until it is left.
    menu->ChangeMode(1);
    RunFrame();
    EXPECT_EQ(Utf8(m_InfoText->get_text()), Utf8(DebugPrint::GetDebugInfoText()));
    menu->ChangeMode(2);
    m_InfoText->set_text(Str("left"));
    RunFrame();
    EXPECT_EQ(Utf8(m_InfoText->get_text()), "left");
    menu->ChangeMode(9); // past the last mode: off
    EXPECT_EQ(menu->get_Mode(), 0);
}

TEST_F(DebugToolTest, OpeningTheLogPageTwiceAppendsTheLogTwice)
{
    SetDebugBuildQuery([] { return true; });
    DebugMenu* menu = MakeMenu();
    MakePrint();
    DebugPrint::Log(Str("first"));
    menu->ChangeMode(2);
    EXPECT_EQ(Utf8(m_LogText->get_text()), "first\n");
    menu->ChangeMode(2); // the same mode: nothing
    menu->ChangeMode(0);
    menu->ChangeMode(2);
    EXPECT_EQ(Utf8(m_LogText->get_text()), "first\nfirst\n");
}

TEST_F(DebugToolTest, TheLanguageSwitchGoesToTheNextLanguageAndWraps)
{
    DebugMenu* menu = MakeMenu();
    menu->OnTapChangeLanguage(); // no manager: nothing
    LanguageManager* manager = InstallManager("French");
    struct Case
    {
        const char* current;
        const char* next;
    };
    for (const Case& c : {Case{"French", "Japanese"}, Case{"Japanese", "English"}, Case{"German", "English"}})
    {
        manager->set_CurrentLanguage(Str(c.current));
        menu->OnTapChangeLanguage();
        EXPECT_EQ(Utf8(manager->get_CurrentLanguage()), c.next) << c.current;
    }
    // A manager without languages keeps its current one.
    auto* empty = ri2var::New<LanguageManager>();
    LanguageManager::set_Instance(empty);
    empty->Init();
    String* before = empty->get_CurrentLanguage();
    menu->OnTapChangeLanguage();
    EXPECT_EQ(empty->get_CurrentLanguage(), before);
}

TEST_F(DebugToolTest, WipingDataIsRefusedOutsideDebugBuilds)
{
    DebugMenu* menu = MakeMenu();
    menu->OnTapClearAllData();
    menu->OnTapDeleteCache();
    EXPECT_EQ(m_Target->_wipes, 0);
    EXPECT_EQ(gPrefsDeleted, 0);
    EXPECT_EQ(gQuits, 0);
    EXPECT_EQ(m_Log.CountContaining("is refused outside debug builds"), 2u);

    SetDebugBuildQuery([] { return true; });
    m_Log.Clear();
    menu->OnTapClearAllData();
    EXPECT_EQ(m_Target->_wipes, 1);
    EXPECT_EQ(gPrefsDeleted, 1);
    EXPECT_EQ(gQuits, 1);
    EXPECT_EQ(m_Log.CountContaining("refused"), 0u);
}
} // namespace DebugToolTests
