// The commands that show things, run by the engine in the headless scene: what
// they ask of the graphic, effect and sound managers (recorded by the fake
// sink), how long fades and tweens hold the scenario, with and without skipping,
// and what their rows report when they are built.

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Effect/AdvTransitionManager.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Graphic/AdvGraphicObject.h"
#include "Game/ADV/Presentation/AdvMoviePlayer.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Game/ADV/Commands/AdvPresentationCommands.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Input/Input.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Game/ADV/PresentationSinkFake.h"

#include <algorithm>

using namespace Zurad;
using namespace EngineHarness;

namespace
{
constexpr const char* kCharacters = "Character\tPattern\tNameText\tFileName\n"
                                    "Student\t\tThe student\tstudent\n"
                                    "Student\thappy\t\tstudent_happy\n"
                                    "Friend\t\t\tfriend\n";
constexpr const char* kTextures = "Label\tType\tFileName\n"
                                  "Room\tBg\troom\n"
                                  "Sunset\tEvent\tsunset\n"
                                  "Star\tSprite\tstar\n";
constexpr const char* kSounds = "Label\tType\tFileName\n"
                                "Theme\tBgm\ttheme\n"
                                "Rain\tAmbience\train\n"
                                "Bell\tSe\tbell\n";
constexpr const char* kLayers = "LayerName\tType\tOrder\n"
                                "Front\tCharacter\t100\n"
                                "Back\tCharacter\t50\n"
                                "Stage\tBg\t0\n"
                                "Sky\tSprite\t200\n";

// Columns: Command Arg1 Arg2 Arg3 Arg4 Arg5 Arg6 WindowType PageCtrl Text Voice VoiceVersion.
constexpr const char* kScenarioHeader =
    "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tWindowType\tPageCtrl\tText\tVoice\tVoiceVersion\n";

std::string Scenario(const std::string& rows)
{
    return std::string(kScenarioHeader) + rows;
}

class PresentationCommandTest : public AdvEngineScene
{
protected:
    void BootWith(const std::string& rows)
    {
        UseDownloadDummies();
        m_Rows = Scenario(rows);
        Boot({{"Character", kCharacters},
              {"Texture", kTextures},
              {"Sound", kSounds},
              {"Layer", kLayers},
              {"Main", m_Rows}});
    }
    // Plays the label, tapping at every wait, until the player has run the command of
    // the transcript line; the sink and the window keep this run's requests only.
    void PlayUntilRun(const char* label, const std::string& runLine)
    {
        // A new game leaves the sound alone here, so that the sink holds the rows' requests only.
        m_Engine->_isClearSoundOnReset = false;
        m_Sink.Clear();
        m_Log.Clear();
        m_Window->_calls->Clear();
        // A start runs the commands that need no files at once.
        m_Engine->StartGame(Str(label));
        ASSERT_TRUE(RunUntil(
            [&]
            {
                if (m_Page->get_IsWaitInputInPage() || m_Page->get_IsWaitInputPageEnd())
                    m_Ui->OnTapMessageArea();
                const std::vector<std::string> lines = Transcript();
                return std::find(lines.begin(), lines.end(), runLine) != lines.end();
            }))
            << runLine;
    }
    std::vector<std::string> Requests(const std::string& channel) const
    {
        std::vector<std::string> lines = m_Sink.LinesOf(channel);
        std::erase(lines, "[gfx] clear");
        return lines;
    }
    // Errors other than the failed loads of the files the fixture does not have.
    std::vector<std::string> CommandErrors() const
    {
        std::vector<std::string> errors;
        for (const LogCapture::Entry& entry : m_Log.Entries())
            if ((entry.type == kLogTypeError || entry.type == kLogTypeException) &&
                entry.message.find("Load failed") == std::string::npos &&
                entry.message.find("No such resource") == std::string::npos)
                errors.push_back(entry.message);
        return errors;
    }
    std::vector<std::string> WindowTexts()
    {
        std::vector<std::string> texts;
        for (const std::string& call : m_Window->Calls())
            if (call.starts_with("text ") && call != "text ")
                texts.push_back(call.substr(5));
        return texts;
    }
    // Seconds from the run of the command class until the player runs the next
    // command (0 when it ran in the same frame), in frames of the given length.
    double SecondsHeld(const char* label, const std::string& commandClass, double frame = 0.01)
    {
        m_Log.Clear();
        m_Engine->StartGame(Str(label));
        auto runsAfterCommand = [this, &commandClass]() -> int
        {
            int after = -1;
            for (const std::string& line : Transcript())
                if (line.starts_with("run "))
                    after = line.starts_with("run " + commandClass + " ") ? 0 : (after < 0 ? -1 : after + 1);
            return after;
        };
        if (!RunUntil([&] { return runsAfterCommand() >= 0; }))
            return -1;
        double held = 0;
        while (runsAfterCommand() == 0 && held < 5)
        {
            Frame(frame);
            held += frame;
        }
        return held;
    }

    std::string m_Rows;
    AdvTests::RecordingPresentationSink m_Sink;
};

// ---- Characters and text ----

TEST_F(PresentationCommandTest, CharacterRowsDrawTheirPatternOnALayerAndShowTheirText)
{
    BootWith("*Talk\n"
             "\tStudent\thappy\t\t\t\t\t\t\tGood morning.\n"
             "\tStudent\t\tBack\t\t\t0.5\t\t\tOn the back layer.\n"
             "\tFriend\t<Off>\t\t\t\t\t\t\tHidden.\n"
             "\t\t\t\t\t\t\t\t\tJust text.\n");
    // The speaker's display name comes with the text.
    PlayUntilRun("Talk", "run AdvCommandCharacter Talk page 0");
    EXPECT_EQ(Utf8(m_Page->get_NameText()), "The student");

    PlayUntilRun("Talk", "run AdvCommandText Talk page 3");
    EXPECT_EQ(Requests("gfx"), (std::vector<std::string>{
                                   // No layer cell: the kind's default layer (the first character layer of the table).
                                   "[gfx] character Student graphic Student,happy layer Front fade 0.2",
                                   // Another layer: off the old one first.
                                   "[gfx] character off Student fade 0.5",
                                   "[gfx] character Student graphic Student, layer Back fade 0.5",
                                   // The hide tag fades out instead of drawing.
                                   "[gfx] character off Friend fade 0.2",
                               }));
    EXPECT_EQ(WindowTexts(),
              (std::vector<std::string>{"Good morning.", "On the back layer.", "Hidden.", "Just text."}));
    // Rows without page control each ended their page.
    EXPECT_EQ(m_Page->get_CurrentPageNo(), 3);
    EXPECT_EQ(CommandErrors(), std::vector<std::string>{});
}

// A row without a pattern keeps the face the character shows, and the request
// says so (a character not shown yet appears with its first pattern, above).
TEST_F(PresentationCommandTest, ACharacterRowWithoutAPatternKeepsTheFaceShownAndSaysSo)
{
    BootWith("*Faces\n"
             "\tStudent\thappy\t\t\t\t\t\t\tHappy.\n"
             "\tStudent\t\t\t\t\t\t\t\tStill happy.\n"
             "\t\t\t\t\t\t\t\t\tJust text.\n");
    PlayUntilRun("Faces", "run AdvCommandText Faces page 2");
    EXPECT_EQ(Requests("gfx"), (std::vector<std::string>{
                                   "[gfx] character Student graphic Student,happy layer Front fade 0.2",
                                   "[gfx] character Student graphic Student,happy kept layer Front fade 0.2",
                               }));
    AdvGraphicObject* student = m_Engine->get_GraphicManager()->get_CharacterManager()->FindObject(Str("Student"));
    ASSERT_NE(student, nullptr);
    ASSERT_NE(student->get_LastGraphic(), nullptr);
    EXPECT_EQ(Utf8(student->get_LastGraphic()->get_Key()), "Student,happy");
}

TEST_F(PresentationCommandTest, AnEventPictureStandsInForCharactersUntilTheNextBackground)
{
    BootWith("*Event\n"
             "Sprite\tStar\n"
             "\tStudent\t\t\t\t\t\t\t\tBefore.\n"
             "BgEvent\tSunset\n"
             "\tStudent\thappy\t\t\t\t\t\t\tIn the picture.\thello\n"
             "BgEventOff\n"
             "\tFriend\t\t\t\t\t\t\t\tStill none.\n"
             "Bg\tRoom\n"
             "\tFriend\t\t\t\t\t\t\t\tBack again.\n");
    PlayUntilRun("Event", "run AdvCommandCharacter Event page 3");
    AdvGraphicManager* graphics = m_Engine->get_GraphicManager();
    EXPECT_EQ(Requests("gfx"), (std::vector<std::string>{
                                   "[gfx] sprite Star graphic Star layer Sky fade 0.2",
                                   "[gfx] character Student graphic Student, layer Front fade 0.2",
                                   // The event picture takes the characters off and stands in for the background.
                                   "[gfx] character off all fade 0.2",
                                   "[gfx] bg Background graphic Sunset layer Stage fade 0.2",
                                   // The character rows in event mode change no graphic...
                                   "[gfx] bg off all fade 0.2",
                                   "[gfx] bg Background graphic Room layer Stage fade 0.2",
                                   // ...until a background ends the event mode.
                                   "[gfx] character Friend graphic Friend, layer Front fade 0.2",
                               }));
    // ...but they play their voice and show their text.
    ASSERT_EQ(Requests("sound").size(), 1u);
    EXPECT_TRUE(Requests("sound")[0].starts_with("[sound] voice Student file hello")) << Requests("sound")[0];
    EXPECT_EQ(WindowTexts(), (std::vector<std::string>{"Before.", "In the picture.", "Still none.", "Back again."}));
    EXPECT_TRUE(m_Engine->get_SystemSaveData()->get_GalleryData()->CheckCgLabel(Str("Sunset")));
    EXPECT_FALSE(graphics->get_IsEventMode());
    // The sprite outlived the event picture.
    EXPECT_NE(graphics->get_SpriteManager()->FindObject(Str("Star")), nullptr);
}

TEST_F(PresentationCommandTest, EventModeHoldsAfterTheEventPictureIsTakenOff)
{
    BootWith("*Event\n"
             "\tStudent\t\t\t\t\t\t\t\tOn.\n"
             "BgEvent\tSunset\n"
             "BgEventOff\n"
             "\t\t\t\t\t\t\t\t\tEnd.\n");
    for (int visit = 0; visit < 2; ++visit)
    {
        PlayUntilRun("Event", "run AdvCommandText Event page 1");
        AdvGraphicManager* graphics = m_Engine->get_GraphicManager();
        EXPECT_TRUE(graphics->get_IsEventMode());
        EXPECT_EQ(graphics->get_CharacterManager()->GetAllObjects()->get_Count(), 0);
    }
    // The picture is recorded once however often it is shown.
    EXPECT_EQ(m_Engine->get_SystemSaveData()->get_GalleryData()->get_CgLabels()->get_Count(), 1);
}

namespace
{
// A graphic group whose fades a project overrides: it counts them.
struct FadeCountingGroup : AdvGraphicLayerManager
{
    int32_t fadeOutAllCalls;
    int32_t fadeOutCalls;
    void FadeOutAll(float time)
    {
        ++fadeOutAllCalls;
        AdvGraphicLayerManager::FadeOutAll(time);
    }
    void FadeOut(String* name, float time)
    {
        ++fadeOutCalls;
        AdvGraphicLayerManager::FadeOut(name, time);
    }
    static void Describe(ri2var::ClassBuilder<FadeCountingGroup>& c)
    {
        using Self = FadeCountingGroup;
        c.Name("EngineHarness", "FadeCountingGroup")
            .Parent<AdvGraphicLayerManager>()
            .RI2VAR_FIELD(fadeOutAllCalls, ri2var::kFieldPublic)
            .RI2VAR_FIELD(fadeOutCalls, ri2var::kFieldPublic)
            .RI2VAR_OVERRIDE(FadeOutAll)
            .RI2VAR_OVERRIDE(FadeOut);
    }
};
} // namespace

// The rows that take backgrounds, event pictures, characters and sprites off ask
// the group through its class, so that a group a project derives fades its own way.
TEST_F(PresentationCommandTest, RowsTakingPicturesOffCallTheGroupsOwnFades)
{
    struct Case
    {
        const char* rows;
        AdvLayerType group;
        int32_t fadeOutAll;
        int32_t fadeOut;
    };
    const Case cases[] = {
        {"BgOff\n", AdvLayerType::Bg, 1, 0},
        {"BgEvent\tSunset\nBgEventOff\n", AdvLayerType::Bg, 1, 0},
        {"BgEvent\tSunset\n", AdvLayerType::Character, 1, 0},
        {"CharacterOff\tStudent\n", AdvLayerType::Character, 0, 1},
        {"CharacterOff\n", AdvLayerType::Character, 1, 0},
        {"SpriteOff\tStar\n", AdvLayerType::Sprite, 0, 1},
        {"SpriteOff\n", AdvLayerType::Sprite, 1, 0},
    };
    std::string rows;
    for (size_t i = 0; i < std::size(cases); ++i)
        rows += "*Off" + std::to_string(i) + "\n" + cases[i].rows + "\t\t\t\t\t\t\t\t\tEnd.\n";
    BootWith(rows);
    AdvGraphicManager* graphics = m_Engine->get_GraphicManager();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.rows);
        auto* counting = ri2var::New<FadeCountingGroup>(c.group, nullptr, graphics);
        AdvGraphicLayerManager* original = graphics->get_Managers()->get_Item(int32_t(c.group));
        graphics->get_Managers()->set_Item(int32_t(c.group), counting);
        const std::string label = "Off" + std::to_string(i);
        PlayUntilRun(label.c_str(), "run AdvCommandText " + label + " page 0");
        graphics->get_Managers()->set_Item(int32_t(c.group), original);
        EXPECT_EQ(counting->fadeOutAllCalls, c.fadeOutAll);
        EXPECT_EQ(counting->fadeOutCalls, c.fadeOut);
    }
}

// ---- Fades and tweens ----

TEST_F(PresentationCommandTest, FadesLastTheirTimeDividedByTheSkipSpeedWhileSkipping)
{
    auto* fader = ri2var::New<RovedEngine::GameObject>(Str("Fader"));
    fader->AddComponent<Node2D>();
    fader->AddComponent<AdvTransitionManager>();
    BootWith("*Out\n"
             "FadeOut\t\t\t\t\t\t1\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n"
             "Jump\t*Done\n"
             "*In\n"
             "FadeIn\tblack\t\t\t\t\t1\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n"
             "*Done\n");
    m_Config->set_IsSkipUnread(true);
    struct Case
    {
        const char* label;
        const char* commandClass;
        bool skip;
        float skipSpeed;
        const char* line;
        double seconds;
    };
    const Case cases[] = {
        {"Out", "AdvCommandFadeOut", true, 20.0f, "[fx] fade out 0.05 colour 1 1 1 1", 0.05},
        {"Out", "AdvCommandFadeOut", false, 20.0f, "[fx] fade out 1 colour 1 1 1 1", 1.0},
        {"In", "AdvCommandFadeIn", true, 20.0f, "[fx] fade in 0.05 colour 0 0 0 1", 0.05},
        // A scene that stores no usable skip speed: the fade keeps its time instead of never ending.
        {"Out", "AdvCommandFadeOut", true, 0.0f, "[fx] fade out 1 colour 1 1 1 1", 1.0},
    };
    for (const Case& c : cases)
    {
        m_Config->set_IsSkip(c.skip);
        m_Config->_skipSpeed = c.skipSpeed;
        m_Sink.Clear();
        double held = SecondsHeld(c.label, c.commandClass);
        EXPECT_EQ(Requests("fx"), std::vector<std::string>{c.line}) << c.label << c.skip;
        // Frames of 0.01 s: the fade ends within a frame of its time.
        EXPECT_NEAR(held, c.seconds, 0.015) << c.label << c.skip;
    }
}

TEST_F(PresentationCommandTest, ATweenHoldsItsCommandOnlyWithWaitKindZero)
{
    BootWith("*Wait\n"
             "Sprite\tStar\n"
             "Tween\tStar\tMoveTo\ttime=0.5 x=1\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n"
             "Jump\t*Done\n"
             "*NoWait\n"
             "Sprite\tStar\n"
             "Tween\tStar\tMoveTo\ttime=0.5 x=1\t\t\tNoWait\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n"
             "Jump\t*Done\n"
             "*Stop\n"
             "Sprite\tStar\n"
             "Tween\tStar\tStop\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n"
             "Jump\t*Done\n"
             "*Shake\n"
             "Sprite\tStar\n"
             "PresetTween\t\tStar\ttime=0.3\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n"
             "*Done\n");
    struct Case
    {
        const char* label;
        const char* commandClass;
        const char* line;
        double seconds;
    };
    const Case cases[] = {
        {"Wait", "AdvCommandTween", "[fx] tween Star MoveTo args time=0.5 x=1 wait 0", 0.5},
        {"NoWait", "AdvCommandTween", "[fx] tween Star MoveTo args time=0.5 x=1 wait 1", 0.0},
        // A stop takes no time and never holds.
        {"Stop", "AdvCommandTween", "[fx] tween Star Stop args - wait 2", 0.0},
        // The preset shakes its target on both axes unless its arguments name one.
        {"Shake", "AdvCommandPresetTween", "[fx] tween Star ShakePosition args time=0.3 x=30 y=30 wait 0", 0.3},
    };
    for (const Case& c : cases)
    {
        m_Sink.Clear();
        double held = SecondsHeld(c.label, c.commandClass);
        EXPECT_EQ(Requests("fx"), std::vector<std::string>{c.line}) << c.label;
        // The library starts a tween on the frame after its launch and the player
        // ends with the frame that destroys it: two frames over the tween's time.
        EXPECT_NEAR(held, c.seconds, 0.025) << c.label;
        EXPECT_EQ(CommandErrors(), std::vector<std::string>{}) << c.label;
    }
}

// A tween that leaves its command but not its page holds the end of the page: the
// page waits for the effect first, and for the tap once the effect has ended.
TEST_F(PresentationCommandTest, ATweenOfTheKindThePageWaitsForHoldsTheEndOfItsPage)
{
    BootWith("*NoWait\n"
             "Sprite\tStar\n"
             "Tween\tStar\tMoveTo\ttime=2 x=1\t\t\tNoWait\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n"
             "*Done\n");
    m_Engine->StartGame(Str("NoWait"));
    ASSERT_TRUE(RunUntil([&] { return m_Page->get_Status() == AdvPageStatus::WaitEffect; }));
    EXPECT_TRUE(m_Engine->get_EffectManager()->IsPageWaiting());
    ASSERT_TRUE(RunUntil([&] { return m_Page->get_IsWaitInputPageEnd(); }));
    EXPECT_FALSE(m_Engine->get_EffectManager()->IsPageWaiting());
}

TEST_F(PresentationCommandTest, ATweenRowWithABadColourIsLoggedWithItsRowAndTheStoryStillBootsAndPlays)
{
    BootWith("*Tint\n"
             "Sprite\tStar\n"
             "Tween\tStar\tColorTo\ttime=0.2 color=nocolor\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n");
    ASSERT_FALSE(m_Engine->get_IsBootFailed());
    const std::string reason =
        Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::ColorParseError, {Str("nocolor")}));
    ASSERT_EQ(ErrorsContaining(reason), 1u);
    for (const std::string& error : CommandErrors())
    {
        if (error.find(reason) != std::string::npos)
            EXPECT_TRUE(error.ends_with("line 4")) << error;
    }
    // The row still runs and makes its request; the story goes on past it.
    m_Sink.Clear();
    SecondsHeld("Tint", "AdvCommandTween");
    EXPECT_EQ(Requests("fx"), std::vector<std::string>{"[fx] tween Star ColorTo args time=0.2 color=nocolor wait 0"});
}

namespace
{
std::vector<std::string> gMoviesPlayed;

bool RecordMovie(System::String* path, RovedEngine::Color*, RovedEngine::FullScreenMovieControlMode controlMode,
                 RovedEngine::FullScreenMovieScalingMode)
{
    gMoviesPlayed.push_back(Utf8(path) + " mode " + std::to_string(int32_t(controlMode)));
    return true;
}

// The handheld movie player recorded; the scene's movie player forgotten after.
class MovieCommandTest : public PresentationCommandTest
{
protected:
    void SetUp() override
    {
        PresentationCommandTest::SetUp();
        gMoviesPlayed.clear();
        m_PreviousMovie = RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell.load();
        RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell = &RecordMovie;
    }
    void TearDown() override
    {
        RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell = m_PreviousMovie;
        AdvMoviePlayer::s_Instance = nullptr;
        AdvMoviePlayer::s_IsPlaying = false;
        PresentationCommandTest::TearDown();
    }
    decltype(RovedEngine::HandheldCalls::INTERNAL_CALL_PlayFullScreenMovie.cell.load()) m_PreviousMovie = nullptr;
};
} // namespace

TEST_F(MovieCommandTest, MoviesPlayFromTheStreamingAssetsUntilTapToCancelAndHoldTheirRowTillPlaybackReturns)
{
    BootWith("*Show\n"
             "Movie\topening\ttrue\n"
             "Movie\tending\t\t\t\t\t3\n"
             "Vibrate\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n");
    m_EngineObject->AddComponent<AdvMoviePlayer>();
    auto address = [](const char* name)
    { return "file://" + Utf8(FilePathUtil::Combine({RovedEngine::Application::get_streamingAssetsPath(), Str(name)})); };
    // The engine sleeps through the movie; the row holds until the frames go on.
    const double held = SecondsHeld("Show", "AdvCommandMovie");
    EXPECT_GT(held, 0.0);
    EXPECT_LT(held, 0.05);
    ASSERT_FALSE(gMoviesPlayed.empty());
    EXPECT_EQ(gMoviesPlayed.front(), address("opening") + " mode 2");

    gMoviesPlayed.clear();
    PlayUntilRun("Show", "run AdvCommandText Show page 0");
    EXPECT_EQ(gMoviesPlayed, (std::vector<std::string>{address("opening") + " mode 2", address("ending") + " mode 2"}));
    EXPECT_FALSE(AdvMoviePlayer::get_IsPlaying());
    EXPECT_EQ(Requests("movie"), (std::vector<std::string>{"[movie] play opening loop", "[movie] play ending once"}));
    EXPECT_EQ(Requests("fx"), std::vector<std::string>{"[fx] vibrate"});
}

TEST_F(MovieCommandTest, WithoutAMoviePlayerInTheSceneAMovieRowSaysSoAndHoldsNothing)
{
    BootWith("*Show\n"
             "Movie\topening\n"
             "\t\t\t\t\t\t\t\t\tAfter.\n");
    EXPECT_EQ(SecondsHeld("Show", "AdvCommandMovie"), 0.0);
    EXPECT_TRUE(gMoviesPlayed.empty());
    EXPECT_EQ(m_Log.CountContaining("The scene has no AdvMoviePlayer: the movie opening is not played."), 1u);
}

// ---- Sound ----

TEST_F(PresentationCommandTest, SoundRowsReachTheSoundManagerWithTheirFadeTimes)
{
    BootWith("*Sound\n"
             "Bgm\tTheme\n"
             "Bgm\tTheme\t\t\t\t0.5\t1\n"
             "Ambience\tRain\n"
             "Ambience\tRain\ttrue\n"
             "Se\tBell\n"
             "StopSe\tBell\n"
             "StopBgm\n"
             "StopAmbience\t\t\t\t\t\t2\n"
             "Voice\tFriend\t\t\t\t\t\t\t\t\thi\n"
             "StopVoice\n"
             "StopSound\n"
             "\t\t\t\t\t\t\t\t\tAfter.\tyo\n");
    int32_t stopVoices = m_Sound->get_StopVoiceCount();
    PlayUntilRun("Sound", "run AdvCommandText Sound page 0");
    // Sound files take the platform's extension.
    EXPECT_EQ(Requests("sound"), (std::vector<std::string>{
                                     // Music always loops; without fade cells the old one fades out over 0.2 s.
                                     "[sound] bgm theme.mp3 loop fadein 0 fadeout 0.2",
                                     "[sound] bgm theme.mp3 loop fadein 1 fadeout 0.5",
                                     "[sound] ambience rain.mp3 once fadein 0 fadeout 0.2",
                                     "[sound] ambience rain.mp3 loop fadein 0 fadeout 0.2",
                                     "[sound] se Bell file bell.mp3",
                                     "[sound] stop se Bell fade 0.2",
                                     "[sound] stop bgm fade 0.2",
                                     "[sound] stop ambience fade 2",
                                     "[sound] voice Friend file hi.mp3",
                                     "[sound] stop voice fade 0.2",
                                     // Stopping all sound leaves sound effects and the voice alone.
                                     "[sound] stop bgm fade 0.15",
                                     "[sound] stop ambience fade 0.15",
                                     // A text row's voice is nobody's.
                                     "[sound] voice - file yo.mp3",
                                 }));
    EXPECT_EQ(m_Sound->get_StopVoiceCount() - stopVoices, 1);
    EXPECT_EQ(CommandErrors(), std::vector<std::string>{});
}

// ---- Rows checked when built ----

TEST_F(PresentationCommandTest, RowsReportLabelsAndLayersTheSettingsDoNotKnow)
{
    BootWith("*Unused\n");
    struct Case
    {
        const char* row;
        const char* error; // empty: the row reports nothing
    };
    const Case cases[] = {
        {"Bg\tNowhere\n", "Nowhere is not a texture label."},
        {"Bg\thttps://example.com/room.png\n", ""}, // a URI needs no table row
        {"Sprite\tStar\t\tFront\n", "Front is not a layer of this kind."},
        {"Sprite\tMoon\n", "Moon is not a texture label."}, // no texture cell: the sprite's name is its label
        {"\tStudent\tangry\n", "Student,angry is no pattern of this character."},
        {"\tStudent\t\tSky\n", "Sky is not a layer of this kind."},
        {"Se\tThunder\n", "Thunder is not a sound label."},
        {"StopSe\tThunder\n", "Thunder is not a sound label."},
        {"Bgm\thttps://example.com/theme.mp3\n", ""},
    };
    for (const Case& c : cases)
    {
        auto* grid = ri2var::New<StringGrid>(Str("fixture:Rows"), StringGridType::Tsv, Str(Scenario(c.row)));
        m_Log.Clear();
        AdvCommand* command = AdvCommandParser::CreateCommandFromRow(
            grid->get_Rows()->get_Item(grid->get_DataTopIndex()), m_Data->get_SettingDataManager());
        ASSERT_NE(command, nullptr) << c.row;
        if (*c.error == '\0')
            EXPECT_EQ(CommandErrors(), std::vector<std::string>{}) << c.row;
        else
            EXPECT_EQ(ErrorsContaining(c.error), 1u) << c.row;
    }
}

TEST_F(PresentationCommandTest, EveryPresentationKeywordMakesItsClassEvenBeforeTheSettingsBoot)
{
    // Settings that no boot has seen, as tools and fuzzing read rows.
    auto* settings = ri2var::New<AdvSettingDataManager>();
    int made = 0;
    for (const AdvVocabulary::CommandWord& word : AdvVocabulary::kCommands)
    {
        if (!(word.index <= 14 || (word.index >= 17 && word.index <= 25)))
            continue;
        std::string row = std::string(word.keyword) + "\tStar\tMoveTo\t\t\t\t\t\t\tText.\tline1\n";
        auto* grid = ri2var::New<StringGrid>(Str("fixture:Rows"), StringGridType::Tsv, Str(Scenario(row)));
        AdvCommand* command =
            AdvCommandParser::CreateCommandFromRow(grid->get_Rows()->get_Item(grid->get_DataTopIndex()), settings);
        ASSERT_NE(command, nullptr) << word.keyword;
        EXPECT_EQ(Utf8(command->GetType()->get_Name()), word.className);
        ++made;
    }
    EXPECT_EQ(made, 24);
}

// ---- Records ----

TEST_F(PresentationCommandTest, TheGalleryRecordAndTheEventModeSurviveTheirSaves)
{
    BootWith("*Unused\n");
    AdvGallerySaveData* gallery = m_Engine->get_SystemSaveData()->get_GalleryData();
    gallery->AddCgLabel(Str("Sunset"));
    gallery->AddCgLabel(Str("Dawn"));
    gallery->AddSceneLabel(Str("Ending"));
    // The record as the system save file holds it, read over one that has a stale label.
    ByteArray* bytes = BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { gallery->Write(writer); });
    auto* read = ri2var::New<AdvGallerySaveData>();
    read->AddCgLabel(Str("Stale"));
    BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { read->Read(reader); });
    EXPECT_TRUE(read->CheckCgLabel(Str("Sunset")));
    EXPECT_TRUE(read->CheckCgLabel(Str("Dawn")));
    EXPECT_TRUE(read->CheckSceneLabel(Str("Ending")));
    EXPECT_FALSE(read->CheckCgLabel(Str("Stale")));

    AdvGraphicManager* graphics = m_Engine->get_GraphicManager();
    graphics->set_IsEventMode(true);
    ByteArray* saved = graphics->ToSaveBuffer();
    graphics->set_IsEventMode(false);
    graphics->ReadSaveBuffer(saved);
    EXPECT_TRUE(graphics->get_IsEventMode());
    // A slot of the first version carried no graphics state: nothing changes.
    graphics->ReadSaveBuffer(BinaryBufferUtil::ToBuffer([](BinaryWriter* writer) { writer->Write(int32_t(0)); }));
    EXPECT_TRUE(graphics->get_IsEventMode());
}
} // namespace
