// The configuration screen over the booted engine, its controls wired to its
// handlers by name as a scene wires them: opening shows the stored values and
// changes none, also when the screen opens while the engine still boots (it used
// to stay inert then); a change reaches the configuration and the sound manager
// at once; restoring the defaults keeps the auto-advance flag; the window-only
// toggles are hidden on a phone; leaving stores the system save data, and going
// to the title ends the story.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Screens/UiConfig.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/UILib/ListView.h"
#include "Tests/Game/ADV/Screens/TemplateScreenScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace ConfigScreenTests
{
using namespace Zurad;
using RovedEngine::UI::Slider;
using RovedEngine::UI::Toggle;

// The five tabs after Say put the text in the sixth column, leaving the cells between empty. Two
// Say rows make a story that stops for input before it is over.
constexpr const char* kStory = "*Story\n"
                               "Say\t\t\t\t\tFirst page\n"
                               "Say\t\t\t\t\tSecond page\n";

// Every value the screen shows, in the order of the screen's rows.
struct ConfigValues
{
    // Read, Shown and the literals in the tests fill this struct by position. A field moved here
    // must be moved in all of them, since two swapped floats would still compile.
    bool fullScreen, wheel, skipUnread, stopSkip;
    float text, autoSpeed, transparency, sound, bgm, se, ambience, voice;
    int32_t voiceStop;
    // Compares the floats exactly, with no tolerance. That works because a control should give
    // back the very number that was put on it.
    bool operator==(const ConfigValues&) const = default;
    // GoogleTest prints both sides of a failed EXPECT_EQ with this operator, so a mismatch shows
    // the values and not raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const ConfigValues& v)
    {
        return out << v.fullScreen << v.wheel << v.skipUnread << v.stopSkip << " " << v.text << " " << v.autoSpeed
                   << " " << v.transparency << " " << v.sound << " " << v.bgm << " " << v.se << " " << v.ambience << " "
                   << v.voice << " " << v.voiceStop;
    }
};

// Takes a snapshot by value; later changes to the configuration do not reach it, so it can serve
// as the "before" side of a comparison.
ConfigValues Read(AdvConfig* config)
{
    return {config->get_IsFullScreen(),
            config->get_IsWheelAdvance(),
            config->get_IsSkipUnread(),
            config->get_StopSkipAtSelection(),
            config->get_TextSpeed(),
            config->get_AutoPageSpeed(),
            config->get_MessageWindowTransparency(),
            config->get_SoundVolume(),
            config->get_BgmVolume(),
            config->get_SeVolume(),
            config->get_AmbienceVolume(),
            config->get_VoiceVolume(),
            config->get_VoiceStopType()};
}

// Builds a title view and a configuration view with real toggles, sliders and a toggle group, then
// wires each control to the screen by handler name. Tests move a control and look at the
// configuration, or change the configuration and look at the controls through Shown.
class ConfigScreenTest : public TemplateScreenScene
{
protected:
    void SetUp() override
    {
        TemplateScreenScene::SetUp();
        m_Title = MakeView<UiView>("Title");
        m_Config = MakeView<UiConfig>("Config");
        m_Config->set_Title(m_Title);
        RovedEngine::GameObject* object = m_Config->get_gameObject();
        // Each control is a child of the screen's own object and is wired as soon as it is made.
        // From then on a change of its value reaches the screen's handler, even before the screen
        // has been opened.
        auto toggle = [&](const char* name, const char* handler)
        {
            Toggle* control = MakeObject(name, object)->AddComponent<Toggle>();
            Wire(control->onValueChanged, m_Config, handler);
            return control;
        };
        auto slider = [&](const char* name, const char* handler)
        {
            Slider* control = MakeObject(name, object)->AddComponent<Slider>();
            Wire(control->get_onValueChanged(), m_Config, handler);
            return control;
        };
        m_FullScreen = toggle("FullScreen", "OnChangeFullScreen");
        m_Wheel = toggle("Wheel", "OnChangeWheelAdvance");
        m_SkipUnread = toggle("SkipUnread", "OnChangeSkipUnread");
        m_StopSkip = toggle("StopSkip", "OnChangeStopSkipAtSelection");
        m_Config->set_FullScreenToggle(m_FullScreen);
        m_Config->set_WheelAdvanceToggle(m_Wheel);
        m_Config->set_SkipUnreadToggle(m_SkipUnread);
        m_Config->set_StopSkipAtSelectionToggle(m_StopSkip);
        // The position in this list is the slider's index in the tests: 0 is the text speed, 3 the
        // overall sound volume, 4 the music and 7 the voice. The setters below and Shown rely on
        // the same order.
        const char* handlers[] = {
            "OnChangeTextSpeed",      "OnChangeAutoPageSpeed", "OnChangeMessageWindowTransparency",
            "OnChangeSoundVolume",    "OnChangeBgmVolume",     "OnChangeSeVolume",
            "OnChangeAmbienceVolume", "OnChangeVoiceVolume"};
        // The handler's name also serves as the object's name, so one list is enough for both.
        for (int i = 0; i < 8; ++i)
            m_Sliders[i] = slider(handlers[i], handlers[i]);
        m_Config->set_TextSpeedSlider(m_Sliders[0]);
        m_Config->set_AutoPageSpeedSlider(m_Sliders[1]);
        m_Config->set_MessageWindowTransparencySlider(m_Sliders[2]);
        m_Config->set_SoundVolumeSlider(m_Sliders[3]);
        m_Config->set_BgmVolumeSlider(m_Sliders[4]);
        m_Config->set_SeVolumeSlider(m_Sliders[5]);
        m_Config->set_AmbienceVolumeSlider(m_Sliders[6]);
        m_Config->set_VoiceVolumeSlider(m_Sliders[7]);
        RovedEngine::GameObject* groupObject = MakeObject("VoiceStopType", object);
        m_VoiceStop = groupObject->AddComponent<ToggledGroupIndexed>();
        // The tests use the group's indexes 0 and 1, so it needs two toggles.
        for (const char* name : {"KeepVoice", "StopVoice"})
            m_VoiceStop->Add(MakeObject(name, groupObject)->AddComponent<Toggle>());
        Wire(m_VoiceStop->get_OnValueChanged(), m_Config, "OnChangeVoiceStopType");
        m_Config->set_VoiceStopTypeGroup(m_VoiceStop);
    }
    void BootStory() { Boot({{"Main", std::string(EngineHarness::kSheetHeader) + kStory}}); }
    // Values other than every default.
    void StoreOwnValues()
    {
        // Writes straight to the configuration, past the screen. The eight float values all
        // differ, so a slider tied to the wrong setting shows up in a comparison. The full-screen
        // flag is left as it is.
        AdvConfig* config = m_Engine->get_Config().Get();
        config->set_IsWheelAdvance(false);
        config->set_IsSkipUnread(true);
        config->set_StopSkipAtSelection(false);
        config->set_TextSpeed(0.8f);
        config->set_AutoPageSpeed(0.1f);
        config->set_MessageWindowTransparency(0.6f);
        config->set_SoundVolume(0.9f);
        config->set_BgmVolume(0.2f);
        config->set_SeVolume(0.3f);
        config->set_AmbienceVolume(0.4f);
        config->set_VoiceVolume(0.7f);
        config->set_VoiceStopType(1);
    }
    // Reads the controls and not the configuration, in the field order of ConfigValues, so the
    // result can be compared directly with what Read gives.
    ConfigValues Shown()
    {
        return {m_FullScreen->get_isOn(),       m_Wheel->get_isOn(),       m_SkipUnread->get_isOn(),
                m_StopSkip->get_isOn(),         m_Sliders[0]->get_value(), m_Sliders[1]->get_value(),
                m_Sliders[2]->get_value(),      m_Sliders[3]->get_value(), m_Sliders[4]->get_value(),
                m_Sliders[5]->get_value(),      m_Sliders[6]->get_value(), m_Sliders[7]->get_value(),
                m_VoiceStop->get_CurrentIndex()};
    }
    AdvConfig* Config() { return m_Engine->get_Config().Get(); }
    // Looks at the view's own active flag; whether a parent object is active plays no part.
    bool IsOpen(UiView* view) { return view->get_gameObject()->get_activeSelf(); }

    UiView* m_Title = nullptr;
    UiConfig* m_Config = nullptr;
    Toggle* m_FullScreen = nullptr;
    Toggle* m_Wheel = nullptr;
    Toggle* m_SkipUnread = nullptr;
    Toggle* m_StopSkip = nullptr;
    Slider* m_Sliders[8] = {};
    ToggledGroupIndexed* m_VoiceStop = nullptr;
};

TEST_F(ConfigScreenTest, OpeningShowsTheStoredValuesAndChangesNone)
{
    BootStory();
    StoreOwnValues();
    // Both snapshots are taken before the screen opens, so the checks below compare against the
    // state that opening could have disturbed.
    const ConfigValues stored = Read(Config());
    const float music = m_Sound->get_BgmVolume();

    m_Config->OpenFrom(m_Title);
    // Two steps leave room for the values to be put on the controls and for a write that this
    // might set off through the wired handlers.
    Step();
    Step();

    EXPECT_TRUE(m_Config->get_IsInit());
    EXPECT_EQ(Shown(), stored) << "the controls show the stored values";
    EXPECT_EQ(Read(Config()), stored) << "putting the values on the controls wrote none";
    EXPECT_FLOAT_EQ(m_Sound->get_BgmVolume(), music);
}

TEST_F(ConfigScreenTest, OpenedWhileTheEngineBootsTheScreenWaitsForTheBootAndThenTakesChanges)
{
    // The boot waits for the convert-file lists: a folder manifest that arrives late.
    ConvertFileListManager* fileLists = AssetFileManager::GetInstance()->get_ConvertFileListManager();
    // Has to be cleared before Boot, because this flag is what holds the boot back until the test
    // sets it again.
    fileLists->set_IsLoadEnd(false);
    AdvEngineLauncher* launcher = Launcher({{"Main", std::string(EngineHarness::kSheetHeader) + kStory}});
    launcher->set_ReadFolderManifest(true, false);
    launcher->Boot();
    Step();
    // Without this the test could pass with a boot that had already ended, and the early drag
    // would prove nothing.
    ASSERT_TRUE(m_Engine->get_IsBooting());
    m_Config->OpenFrom(m_Title);
    m_Sliders[4]->set_value(0.9f); // the player drags before anything is shown
    Step();
    // The step has run with the screen open, yet it must not count as initialised while the boot
    // is held.
    EXPECT_FALSE(m_Config->get_IsInit());

    fileLists->set_IsLoadEnd(true);
    ASSERT_TRUE(RunUntil([this] { return !m_Engine->get_IsBooting(); }));
    // The boot's end and the filling of the controls are separate events, so the screen gets one
    // more step before it is checked.
    Step();
    ASSERT_TRUE(m_Config->get_IsInit()) << "the values are put on the controls once the boot has ended";
    EXPECT_FLOAT_EQ(Config()->get_BgmVolume(), 0.5f) << "the drag during the boot was dropped";
    EXPECT_FLOAT_EQ(m_Sliders[4]->get_value(), 0.5f);

    // The same slider that was ignored at 0.9 now takes effect, which shows that the screen came
    // alive and was not left inert.
    m_Sliders[4]->set_value(0.2f);
    EXPECT_FLOAT_EQ(Config()->get_BgmVolume(), 0.2f);
}

TEST_F(ConfigScreenTest, LeftDuringTheBootTheScreenWritesNothingAndReportsNothing)
{
    ConvertFileListManager* fileLists = AssetFileManager::GetInstance()->get_ConvertFileListManager();
    fileLists->set_IsLoadEnd(false);
    AdvEngineLauncher* launcher = Launcher({{"Main", std::string(EngineHarness::kSheetHeader) + kStory}});
    launcher->set_ReadFolderManifest(true, false);
    launcher->Boot();
    Step();
    ASSERT_TRUE(m_Engine->get_IsBooting());
    m_Config->OpenFrom(m_Title);
    Step();
    // Leaves before the screen was ever initialised, so there are no shown values that could be
    // stored.
    m_Config->Back();
    Step();
    EXPECT_FALSE(IsOpen(m_Config));
    EXPECT_TRUE(IsOpen(m_Title));
    // Leaving normally stores the system save data. Here that must not even be tried in a way that
    // logs an error.
    EXPECT_EQ(ErrorsContaining("system data"), 0u);
    // Lets the held boot go on, so the flag does not stay cleared on the manager after the test.
    fileLists->set_IsLoadEnd(true);
}

TEST_F(ConfigScreenTest, EachControlWritesItsValueAtOnceAndVolumesReachTheSoundManager)
{
    BootStory();
    m_Config->OpenFrom(m_Title);
    Step();

    // The full-screen and wheel toggles are not touched, so the expected values begin with their
    // defaults, false and true.
    m_SkipUnread->set_isOn(true);
    m_StopSkip->set_isOn(false);
    m_Sliders[0]->set_value(1.0f);
    m_Sliders[1]->set_value(0.0f);
    m_Sliders[2]->set_value(0.5f);
    // The five volumes are all different (0.8, 0.2, 0.1, 0.3, 0.6), so a handler writing to the
    // wrong channel fails the checks below.
    m_Sliders[3]->set_value(0.8f);
    m_Sliders[4]->set_value(0.2f);
    m_Sliders[5]->set_value(0.1f);
    m_Sliders[6]->set_value(0.3f);
    m_Sliders[7]->set_value(0.6f);
    m_VoiceStop->SetIndex(1);

    const ConfigValues expected{false, true, true, false, 1.0f, 0.0f, 0.5f, 0.8f, 0.2f, 0.1f, 0.3f, 0.6f, 1};
    // No step lies between the changes and this check: the handlers must have written during the
    // set calls themselves.
    EXPECT_EQ(Read(Config()), expected);
    EXPECT_FLOAT_EQ(Config()->get_TimeSendChar(), 0.0f) << "text speed 1 shows the text at once";
    EXPECT_FLOAT_EQ(Config()->get_MessageWindowAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(m_Sound->get_MasterVolume(), 0.8f);
    EXPECT_FLOAT_EQ(m_Sound->get_BgmVolume(), 0.2f);
    EXPECT_FLOAT_EQ(m_Sound->get_SeVolume(), 0.1f);
    EXPECT_FLOAT_EQ(m_Sound->get_AmbienceVolume(), 0.3f);
    EXPECT_FLOAT_EQ(m_Sound->get_VoiceVolume(), 0.6f);
    // A group's volume is the overall volume times its own: 0.8 * 0.2 gives 0.16 for the music.
    EXPECT_FLOAT_EQ(m_Sound->GetGroupVolume(SoundManager::BgmGroupName()), 0.8f * 0.2f);
}

TEST_F(ConfigScreenTest, RestoringTheDefaultsKeepsTheAutoFlagAndTheControlsShowTheDefaults)
{
    BootStory();
    // Starts away from the defaults, as restoring them would otherwise change nothing that could
    // be seen.
    StoreOwnValues();
    // The auto-advance flag is not a field of ConfigValues, so it is set and checked on its own.
    Config()->set_IsAuto(true);
    m_Config->OpenFrom(m_Title);
    Step();

    m_Config->OnTapInitDefault();

    const ConfigValues defaults{false, true, false, true, 0.5f, 0.5f, 0.3f, 1.0f, 0.5f, 0.5f, 0.5f, 0.75f, 0};
    EXPECT_EQ(Read(Config()), defaults);
    EXPECT_TRUE(Config()->get_IsAuto()) << "the auto-advance flag keeps its value";
    // Again without a step: the controls must follow within the call, not at the next frame.
    EXPECT_EQ(Shown(), defaults);
    EXPECT_FLOAT_EQ(m_Sound->get_BgmVolume(), 0.5f);
    EXPECT_TRUE(m_Config->get_IsInit());
}

TEST_F(ConfigScreenTest, TheFullScreenAndWheelTogglesShowOnlyWhereAWindowAndAWheelExist)
{
    struct Case
    {
        int32_t platform;
        bool shown;
    };
    const Case cases[] = {{8, false}, {2, true}, {13, true}};
    BootStory();
    for (const Case& c : cases)
    {
        SetPlatform(c.platform);
        // Both toggles are switched on before each opening. The first case leaves them hidden, and
        // the later ones should be judged by what this opening does, not by what the last one
        // left.
        m_FullScreen->get_gameObject()->SetActive(true);
        m_Wheel->get_gameObject()->SetActive(true);
        m_Config->OpenFrom(m_Title);
        Step();
        EXPECT_EQ(m_FullScreen->get_gameObject()->get_activeSelf(), c.shown) << "platform " << c.platform;
        EXPECT_EQ(m_Wheel->get_gameObject()->get_activeSelf(), c.shown) << "platform " << c.platform;
        EXPECT_TRUE(m_SkipUnread->get_gameObject()->get_activeSelf());
        // Closed at the end of each round, so that the next case opens the screen anew under its
        // own platform.
        m_Config->Close();
        Step();
    }
}

TEST_F(ConfigScreenTest, BackAndARightClickStoreTheSystemSaveDataAndReturnWhereTheScreenWasOpenedFrom)
{
    // Set before the boot, so that the system save data is in use from the start of the run.
    m_Engine->get_SystemSaveData()->set_DontUseSystemSaveData(false);
    BootStory();
    const std::filesystem::path file = std::filesystem::path(m_Folder.Path()) / "Zurad" / "Save" / "system";
    // Removes what the boot may have written, so the file's presence later can only come from
    // leaving the screen. Removing a file that is not there is no error.
    std::filesystem::remove(file);
    SetPlatform(2); // the right click is a desktop's

    m_Config->OpenFrom(m_Title);
    Step();
    m_Sliders[4]->set_value(0.2f);
    ASSERT_FALSE(std::filesystem::exists(file)) << "a change alone stores nothing";
    m_Config->Back();
    Step();
    EXPECT_TRUE(std::filesystem::exists(file)) << "leaving the screen stores the configuration";
    EXPECT_FALSE(IsOpen(m_Config));
    EXPECT_TRUE(IsOpen(m_Title));

    // What was stored is the value set on the screen.
    Config()->set_BgmVolume(0.9f);
    // The configuration was just set to 0.9, so reading back 0.2 proves that the number came from
    // the file and not from memory.
    ASSERT_TRUE(m_Engine->get_SystemSaveData()->TryReadSystemData());
    EXPECT_FLOAT_EQ(Config()->get_BgmVolume(), 0.2f);

    // The second half repeats the check for the right click. The file is removed again and a new
    // value, 0.4, is used, so nothing from the first half can satisfy it.
    std::filesystem::remove(file);
    m_Config->OpenFrom(m_Title);
    Step();
    m_Sliders[4]->set_value(0.4f);
    // The click is only queued here; it takes the following steps for it to arrive and for the
    // screen to close.
    RightClickNextFrame();
    Step();
    Step();
    EXPECT_FALSE(IsOpen(m_Config));
    EXPECT_TRUE(IsOpen(m_Title));
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(m_Engine->get_SystemSaveData()->TryReadSystemData());
    EXPECT_FLOAT_EQ(Config()->get_BgmVolume(), 0.4f);
}

TEST_F(ConfigScreenTest, GoingToTheTitleEndsTheRunningStoryAndShowsTheTitle)
{
    BootStory();
    UiView* game = MakeView<UiView>("MainGame");
    game->OpenFrom(m_Title);
    m_Engine->StartGame(Str("Story"));
    // The story must be waiting inside its first page, so that there is a running story to end.
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    game->Close();
    // Opened from the game view and not from the title. Going back would therefore lead to the
    // game, which lets the last checks tell going to the title from simply leaving.
    m_Config->OpenFrom(game);
    Step();

    m_Config->OnTapGotoTitle();
    Step();

    EXPECT_TRUE(m_Engine->get_IsEndScenario()) << "the story ended";
    EXPECT_FALSE(IsOpen(m_Config));
    EXPECT_TRUE(IsOpen(m_Title));
    EXPECT_FALSE(IsOpen(game));
}
} // namespace ConfigScreenTests
