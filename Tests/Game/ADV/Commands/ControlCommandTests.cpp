// The commands that steer play rather than show it, run by the scenario player
// frame by frame: waits for time, taps and the UI's signal; parameter
// expressions; pausing and ending the scenario or a gallery scene; the message
// window flags and window choice; the page-control mark; and the factory that
// makes them.

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Tests/Game/ADV/EngineHarness.h"

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

using namespace Zurad;
using namespace EngineHarness;

namespace
{
// The sheet gives one integer, n, which starts at 2. The parameter tests count on that start: 2 *
// 10 + 1 is 21, and one more makes 22.
constexpr const char* kControlParams = "Label\tType\tValue\tFileType\n"
                                       "n\tInt\t2\t\n";

// All argument columns, so that rows can reach Arg6.
constexpr const char* kControlHeader = "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tWindowType\tPageCtrl\tText\n";

// One sheet row: the command cell, then Arg1 onwards in header order.
std::string Row(std::initializer_list<std::string> cells)
{
    // Cells left off the end are simply absent, so Row({"Note"}) is just "Note" and a line end.
    // Cells in the middle must be passed as empty strings, or the later ones slide into the wrong
    // columns: PageCtrl is reached by seven empty cells after the command.
    std::string row;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell)
        row += (cell == cells.begin() ? "" : "\t") + *cell;
    return row + "\n";
}

// A name gtest accepts for a case: its words joined by underscores.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    // gtest takes only letters, digits and underscores, and the names within a suite must differ.
    // "a time-out of 0" becomes "a_time_out_of_0", so two cases that differ only in punctuation
    // would collide.
    std::string name;
    // The cast matters because isalnum is undefined for a negative char, which a byte outside
    // ASCII can be.
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Failure messages name a case by its name rather than its bytes.
template <typename Case>
requires std::is_same_v<decltype(Case::name), const char*>
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// A command with only its Arg6 cell set.
std::string Arg6Row(const std::string& command, const std::string& arg6)
{
    // The five empty cells hold the places of Arg1 to Arg5.
    return Row({command, "", "", "", "", "", arg6});
}

// A null command gives an empty string rather than a crash, so Current() can be compared at
// moments when the player has no command.
std::string TypeName(AdvCommand* command)
{
    return command != nullptr ? Utf8(command->GetType()->get_Name()) : "";
}

// When each command began and when its wait ended, by the frame clock.
struct CommandClock : System::Object
{
    // The two lists run in parallel: entry i of one belongs to entry i of the other. Record is the
    // one place that adds to them, and it must add to both.
    System::Collections::Generic::List<String*>* _names;
    System::Collections::Generic::List<float>* _times;

    void Ctor()
    {
        _names = ri2var::New<System::Collections::Generic::List<String*>>();
        _times = ri2var::New<System::Collections::Generic::List<float>>();
    }
    void OnBegin(AdvCommand* command) { Record("begin ", command); }
    void OnEnd(AdvCommand* command) { Record("end ", command); }
    void OnAskWait(AdvCommand* command) { Record("ask ", command); }
    void Record(const char* what, AdvCommand* command)
    {
        // An event's name is the prefix, with its trailing space, followed by the class name, as
        // in "begin AdvCommandWait". The lookups below compare the whole string.
        _names->Add(Str(what + TypeName(command)));
        // Time stands still within a frame, so events of one frame get exactly the same value.
        // Some tests rely on this and compare times with EXPECT_EQ.
        _times->Add(RovedEngine::Time::get_time());
    }
    int32_t CountOf(const std::string& event)
    {
        int32_t count = 0;
        for (String* name : *_names)
            count += Utf8(name) == event ? 1 : 0;
        return count;
    }
    // The times of every event of that name, in order.
    std::vector<float> TimesOf(const std::string& event)
    {
        std::vector<float> times;
        for (int32_t i = 0; i < _names->get_Count(); ++i)
            if (Utf8(_names->get_Item(i)) == event)
                times.push_back(_times->get_Item(i));
        return times;
    }
    // Gives the first event of that name, or -1 if there was none. When a command class occurs
    // more than once, a difference of two TimeOf results measures from its first occurrence;
    // TimesOf gives the rest.
    float TimeOf(const std::string& event)
    {
        for (int32_t i = 0; i < _names->get_Count(); ++i)
            if (Utf8(_names->get_Item(i)) == event)
                return _times->get_Item(i);
        return -1.0f;
    }
    static void Describe(ri2var::ClassBuilder<CommandClock>& c)
    {
        using Self = CommandClock;
        c.Name("EngineHarness", "CommandClock")
            .RI2VAR_FIELD(_names)
            .RI2VAR_FIELD(_times)
            .Constructor<&Self::Ctor>()
            .RI2VAR_METHOD(OnBegin)
            .RI2VAR_METHOD(OnEnd)
            .RI2VAR_METHOD(OnAskWait);
    }
};

// Shared helpers for the suites below. A typical test plays a few rows, steps frames until a given
// command is current, acts on the UI or the engine, and then checks the transcript of what ran.
class ControlCommandTest : public AdvEngineScene
{
protected:
    // Boots a "Main" sheet of the rows (under kControlHeader) and starts at *Start;
    // the configuration is set in between (the boot reads the stored one).
    void Play(const std::string& rows, const std::function<void()>& configure = {})
    {
        Boot({{"Param", kControlParams}, {"Main", kControlHeader + rows}});
        if (configure)
            configure();
        // The start can run commands at once, so listeners and settings that must cover the first
        // row have to be in place before this call.
        m_Engine->StartGame();
    }
    void Skip()
    {
        // Both flags are needed here, since a test plays its rows for the first time and they
        // count as unread.
        m_Config->set_IsSkip(true);
        m_Config->set_IsSkipUnread(true);
    }
    // Each call makes a new clock and adds three more listeners to the player, so a clock records
    // only what happens after it was made.
    CommandClock* Clock()
    {
        auto* clock = ri2var::New<CommandClock>();
        m_Player->get_OnBeginCommand()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallback1<AdvCommand*>, &CommandClock::OnBegin>(clock));
        m_Player->get_OnEndCommand()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallback1<AdvCommand*>, &CommandClock::OnEnd>(clock));
        m_Player->get_OnUpdatePreWaitingCommand()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallback1<AdvCommand*>, &CommandClock::OnAskWait>(clock));
        return clock;
    }
    std::string Current() { return TypeName(m_Player->get_CurrentCommand()); }
    // Used for commands that hold the player, such as waits and the pause; one that begins and
    // ends inside a frame need not be current when the condition is tested.
    bool RunUntilCurrent(const std::string& type)
    {
        return RunUntil([&] { return Current() == type; });
    }
    // Compares whole transcript lines, so the label and the page number must match too: "run
    // NoteCommand Start page 0" does not count the same command on page 1.
    int Count(const std::string& line)
    {
        int count = 0;
        for (const std::string& each : Transcript())
            count += each == line ? 1 : 0;
        return count;
    }
    bool Ran(const std::string& line) { return Count(line) > 0; }
    int32_t ParamInt(const char* name) { return ExpressionCast::ToInt(m_Engine->get_Param()->GetParameter(Str(name))); }
};

// ---- Waits ----

struct TimedWaitCase
{
    const char* name;
    const char* command;
    // The text of the Arg6 cell, as a sheet would hold it; expected is the resulting wait in
    // seconds of game time.
    const char* seconds;
    bool skip;
    float expected;
};

// Skipping divides the time of a Wait: 2 s at speed 20 lasts 0.1 s. A WaitInput is not divided but
// ends at once. Divided, 1.5 s would be 0.075 s, which is past the 0.05 s the test allows over an
// expected 0, so the last case tells the two apart.
const TimedWaitCase kTimedWaits[] = {
    {"a wait", "Wait", "2", false, 2.0f},
    {"a wait while skipping at speed 20", "Wait", "2", true, 0.1f},
    {"a wait-for-input with a time-out and no tap", "WaitInput", "1.5", false, 1.5f},
    {"a wait-for-input with a time-out of 0 while skipping", "WaitInput", "0", true, 0.0f},
    {"a wait-for-input with a time-out while skipping", "WaitInput", "1.5", true, 0.0f},
};

class TimedWaitTest : public ControlCommandTest, public testing::WithParamInterface<TimedWaitCase>
{
};

TEST_P(TimedWaitTest, LastsItsSecondsDividedByTheSkipSpeedWhileSkipping)
{
    const TimedWaitCase& c = GetParam();
    CommandClock* clock = Clock();
    Play("*Start\n" + Arg6Row(c.command, c.seconds) + Row({"Note"}),
         [&]
         {
             if (c.skip)
                 Skip();
         });
    ASSERT_TRUE(PlayToEnd());
    const std::string type = std::string("AdvCommand") + c.command;
    float waited = clock->TimeOf("end " + type) - clock->TimeOf("begin " + type);
    // The wait is tested once a frame: it ends within a frame after its time.
    EXPECT_GE(waited, c.expected - 1e-4f);
    // The 0.05 s is one frame of the scene's clock, and 1e-4 absorbs float rounding. A 2 s wait
    // may therefore measure anything from 1.9999 s to just under 2.0501 s.
    EXPECT_LT(waited, c.expected + 0.05f + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimedWaitTest, testing::ValuesIn(kTimedWaits), CaseName<TimedWaitCase>);

struct TapWaitCase
{
    const char* name;
    const char* timeOut;
    int32_t voiceStopType;
    // The total number of voice stops after the tap, not a difference, so a stop at any earlier
    // point of the test would also show up in it.
    int32_t voiceStops;
};

// Empty, zero and negative time-outs all mean that there is no limit. Zero ends the wait at once
// only while skipping, as the timed cases show.
const TapWaitCase kTapWaits[] = {
    {"an empty time-out, voice kept", "", 0, 0},
    {"a time-out of 0, voice stopped on the tap", "0", 1, 1},
    {"a negative time-out", "-3", 0, 0},
};

class TapWaitTest : public ControlCommandTest, public testing::WithParamInterface<TapWaitCase>
{
};

TEST_P(TapWaitTest, WaitsForATapWithoutLimitAndStopsTheVoiceWhenConfigured)
{
    const TapWaitCase& c = GetParam();
    // The signal wait after it holds the page, whose end would stop the voice too.
    Play("*Start\n" + Arg6Row("WaitInput", c.timeOut) + Row({"WaitUiSignal"}),
         [&] { m_Config->set_VoiceStopType(c.voiceStopType); });
    ASSERT_TRUE(RunUntilCurrent("AdvCommandWaitInput"));
    for (int frame = 0; frame < 100; ++frame)
        Frame();
    EXPECT_EQ(Current(), "AdvCommandWaitInput"); // 5 s and still waiting
    // The voice is made to sound only now, after the idle frames, so that it is playing at the
    // moment the tap arrives.
    m_SoundSystem->_voicePlaying = true;
    m_Ui->OnTapMessageArea();
    Frame();
    EXPECT_EQ(Current(), "AdvCommandWaitUiSignal");
    EXPECT_EQ(m_Sound->get_StopVoiceCount(), c.voiceStops);
    EXPECT_FALSE(m_Ui->get_IsInputPressed()); // the tap was taken
}

INSTANTIATE_TEST_SUITE_P(Cases, TapWaitTest, testing::ValuesIn(kTapWaits), CaseName<TapWaitCase>);

// Two waits stand in a row so that one signal can be seen to release only one of them.
TEST_F(ControlCommandTest, EachSignalWaitWaitsForASignalOfItsOwn)
{
    Play("*Start\n" + Row({"WaitUiSignal"}) + Row({"WaitUiSignal"}) + Row({"Note"}));
    ASSERT_TRUE(RunUntilCurrent("AdvCommandWaitUiSignal"));
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_FALSE(Ran("run NoteCommand Start page 0"));
    m_Ui->set_IsResumeSignaled(true);
    Frame();
    // The first wait took the signal; the second waits for a new one.
    ASSERT_EQ(Count("run AdvCommandWaitUiSignal Start page 0"), 2);
    // These frames show that the signal was used up. Were it still set, the second wait would end
    // as well and the Note would run without a new signal.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_EQ(Current(), "AdvCommandWaitUiSignal");
    EXPECT_FALSE(Ran("run NoteCommand Start page 0"));
    m_Ui->set_IsResumeSignaled(true);
    EXPECT_TRUE(PlayToEnd());
    EXPECT_TRUE(Ran("run NoteCommand Start page 0"));
}

TEST_F(ControlCommandTest, WithoutAUiManagerOnlyATimeOutHoldsThePlayer)
{
    // The UI manager is gone before the first row runs, so nothing can tap or signal in this test,
    // and m_Ui must not be used after this line.
    RovedEngine::Object::DestroyImmediate(m_Ui->get_gameObject(), false);
    CommandClock* clock = Clock();
    Play("*Start\n" + Row({"WaitUiSignal"}) + Row({"WaitInput"}) + Arg6Row("WaitInput", "1") + Row({"Note"}));
    ASSERT_TRUE(PlayToEnd());
    // Equal times mean that the wait ended in the very frame it began.
    EXPECT_EQ(clock->TimeOf("end AdvCommandWaitUiSignal"), clock->TimeOf("begin AdvCommandWaitUiSignal"));
    // The wait for a tap without a time-out ends at once too; the one with a time-out lasts it.
    EXPECT_NEAR(clock->TimeOf("begin NoteCommand") - clock->TimeOf("begin AdvCommandWaitUiSignal"), 1.0f, 0.051f);
}

// ---- Parameters ----

TEST_F(ControlCommandTest, AParamRowChangesParametersThroughItsAssignments)
{
    // Traced from n = 2: the first row makes it 21, the second 22, so the condition holds and the
    // Note inside the If runs.
    Play("*Start\n" + Row({"Param", "n = n * 10 + 1"}) + Row({"Param", "n += 1"}) + Row({"If", "n == 22"}) +
         Row({"Note", "taken"}) + Row({"EndIf"}));
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(ParamInt("n"), 22);
    EXPECT_TRUE(Ran("run NoteCommand Start page 0"));
    EXPECT_EQ(ErrorsContaining("fixture:Main"), 0u);
}

TEST_F(ControlCommandTest, AParamRowThatDoesNotParseIsReportedWithItsRowAndChangesNothing)
{
    // The first expression lacks its closing bracket and the second row has no expression at all.
    // Each counts as one report, and n keeps its starting 2.
    Play("*Start\n" + Row({"Param", "n = (3"}) + Row({"Param"}));
    // Both rows are reported at boot, each with its own row.
    EXPECT_EQ(ErrorsContaining("fixture:Main"), 2u);
    m_Log.Clear();
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(ParamInt("n"), 2);
}

// ---- Scenario control ----

TEST_F(ControlCommandTest, AnEndRowEndsTheScenarioWithoutRunningTheRestOfItsPage)
{
    Play("*Start\n" + Row({"Note"}) + Row({"EndScenario"}) + Row({"Note", "after"}) + "*Next\n" + Row({"Note"}));
    ASSERT_TRUE(PlayToEnd());
    // The whole transcript is compared, so the Note after the end row and the label *Next are both
    // shown not to have run.
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"start Start page 0", "run NoteCommand Start page 0",
                                                      "run AdvCommandEndScenario Start page 0"}));
    EXPECT_TRUE(m_Engine->get_IsEndScenario());
}

TEST_F(ControlCommandTest, APauseHoldsThePlayerUntilResumedThenPlayGoesOnWithTheNextPage)
{
    Play("*Start\n" + Row({"Note"}) + Row({"PauseScenario"}) + Row({"Note", "after"}));
    ASSERT_TRUE(RunUntilCurrent("AdvCommandPauseScenario"));
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_TRUE(m_Player->get_IsPausing());
    EXPECT_TRUE(m_Engine->get_IsEndOrPauseScenario());
    EXPECT_FALSE(Ran("run NoteCommand Start page 1"));

    // Nothing but this call releases the pause; the ten frames before it left the player where it
    // was.
    EXPECT_TRUE(m_Engine->ResumeScenario());
    ASSERT_TRUE(PlayToEnd());
    // The pause ended its page: the row after it is on the next one.
    EXPECT_TRUE(Ran("run NoteCommand Start page 1"));
}

struct SceneEndCase
{
    const char* name;
    const char* label;
    bool fromGallery;
    bool recorded;
    // Whether the Note behind EndSceneGallery runs. It does not in a replay from the gallery,
    // where that row ends the scenario.
    bool restRuns;
    size_t closeErrors;
};

// The label decides whether the scene is recorded or an error is logged; the way of starting
// decides whether play goes on. A label without a row in the gallery sheet is not recorded, logs
// one error and plays on.
const SceneEndCase kSceneEnds[] = {
    {"a gallery scene in a game", "Scene", false, true, true, 0},
    {"a gallery scene replayed", "Scene", true, true, false, 0},
    {"a label that is no gallery scene", "Plain", false, false, true, 1},
};

class SceneEndTest : public ControlCommandTest, public testing::WithParamInterface<SceneEndCase>
{
};

TEST_P(SceneEndTest, RecordsTheGallerySceneAndEndsOnlyAReplayFromTheGallery)
{
    const SceneEndCase& c = GetParam();
    // Both labels hold the same three rows, so a case differs only in its label and its way of
    // starting. The EndScenario after *Scene is needed because labels fall through: without it,
    // play would go on into *Plain and meet the second EndSceneGallery there.
    Boot({{"Param", kControlParams},
          {"SceneGallery", "ScenarioLabel\tTitle\tThumbnail\tGalleryCategory\n*Scene\tThe scene\tthumb\t\n"},
          {"Main", kControlHeader + ("*Scene\n" + Row({"EndSceneGallery"}) + Row({"Note"}) + Row({"EndScenario"}) +
                                     "*Plain\n" + Row({"EndSceneGallery"}) + Row({"Note"}) + Row({"EndScenario"}))}});
    if (c.fromGallery)
        m_Engine->StartSceneGallery(Str(c.label));
    else
        m_Engine->StartGame(Str(c.label));
    ASSERT_TRUE(PlayToEnd());
    // Asks about "Scene" in every case, so the *Plain case shows that closing an ordinary label
    // does not record the gallery scene.
    EXPECT_EQ(m_Engine->get_SystemSaveData()->get_GalleryData()->CheckSceneLabel(Str("Scene")), c.recorded);
    EXPECT_EQ(Ran(std::string("run NoteCommand ") + c.label + " page 0"), c.restRuns);
    EXPECT_EQ(ErrorsContaining("NoGallerySceneToClose"), c.closeErrors);
    // The player must not keep a scene label once play has ended, whichever way the scene was
    // started.
    EXPECT_TRUE(Utf8(m_Player->get_GallerySceneLabel()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneEndTest, testing::ValuesIn(kSceneEnds), CaseName<SceneEndCase>);

// ---- The player's walk through labels, pages and frames ----

TEST_F(ControlCommandTest, ALabelWithoutPagesFallsThroughAndTheLastLabelEndsTheScenario)
{
    Play("*Start\n" + Row({"Note"}) + "*Empty\n" + "*Next\n" + Row({"Note", "next"}));
    ASSERT_TRUE(PlayToEnd());
    // There is one start line although two labels ran: a label reached by falling through adds
    // none of its own, and *Empty leaves no trace.
    EXPECT_EQ(Transcript(), (std::vector<std::string>{"start Start page 0", "run NoteCommand Start page 0",
                                                      "run NoteCommand Next page 0"}));
    EXPECT_TRUE(m_Engine->get_IsEndScenario());
}

TEST_F(ControlCommandTest, CommandsThatDoNotWaitRunOneAfterAnotherInOneFrame)
{
    CommandClock* clock = nullptr;
    // The leading Wait moves the rest of the rows to a later frame whose time the clock knows,
    // which gives the Notes and the end row one moment to be compared with.
    Play("*Start\n" + Arg6Row("Wait", "0.2") + Row({"Note", "a"}) + Row({"Note", "b"}) + Row({"EndScenario"}),
         [&] { clock = Clock(); });
    ASSERT_TRUE(PlayToEnd());
    float waitEnded = clock->TimeOf("end AdvCommandWait");
    EXPECT_GE(waitEnded - clock->TimeOf("begin AdvCommandWait"), 0.2f - 1e-4f);
    EXPECT_EQ(clock->TimesOf("begin NoteCommand"), (std::vector<float>{waitEnded, waitEnded}));
    EXPECT_EQ(clock->TimeOf("begin AdvCommandEndScenario"), waitEnded);
}

TEST_F(ControlCommandTest, APauseWhileACommandWaitsKeepsAskingItAndHoldsAfterTheNextCommandRuns)
{
    CommandClock* clock = nullptr;
    // The Input mark makes the text wait for a tap inside its page, so both Notes stay on page 0.
    // Two Notes are needed to show that the pause lets exactly one command through.
    Play("*Start\n" + Row({"Say", "", "", "", "", "", "", "", "Input", "First"}) + Row({"Note"}) + Row({"Note"}) +
             Row({"EndScenario"}),
         [&] { clock = Clock(); });
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputInPage(); }));
    m_Player->Pause();
    // Counted after the pause is set, so the three frames below must add exactly three.
    int32_t asked = clock->CountOf("ask SayCommand");
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    // The pause is tested only before a command's wait: the text keeps being asked.
    EXPECT_EQ(clock->CountOf("ask SayCommand"), asked + 3);

    m_Ui->OnTapMessageArea();
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(Count("run NoteCommand Start page 0"), 1); // ran, then held by the pause
    EXPECT_FALSE(m_Engine->get_IsEndScenario());

    EXPECT_TRUE(m_Engine->ResumeScenario());
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(Count("run NoteCommand Start page 0"), 2);
}

// ---- Message windows ----

struct WindowFlagCase
{
    const char* name;
    std::vector<const char*> commands;
    bool pageText;
    bool forceHide;
    // In each case this is pageText without forceHide: the window shows only when it is switched
    // on and not forced hidden.
    bool showing;
};

const WindowFlagCase kWindowFlags[] = {
    {"shown", {"ShowMessageWindow"}, true, false, true},
    {"shown then hidden", {"ShowMessageWindow", "HideMessageWindow"}, false, false, false},
    {"shown but forced hidden", {"ShowMessageWindow", "MessageWindowForceHideOn"}, true, true, false},
    {"forced hidden then let go",
     {"MessageWindowForceHideOn", "MessageWindowForceHideOff", "ShowMessageWindow"},
     true,
     false,
     true},
};

class WindowFlagTest : public ControlCommandTest, public testing::WithParamInterface<WindowFlagCase>
{
};

TEST_P(WindowFlagTest, DecidesWhetherTheMessageWindowShows)
{
    const WindowFlagCase& c = GetParam();
    std::string rows = "*Start\n";
    for (const char* command : c.commands)
        rows += Row({command});
    // The signal wait holds the scenario on this page, so the flags are read while the page still
    // stands and not after the end of play.
    Play(rows + Row({"WaitUiSignal"}));
    ASSERT_TRUE(RunUntilCurrent("AdvCommandWaitUiSignal"));
    EXPECT_EQ(m_Ui->get_IsPageTextActive(), c.pageText);
    EXPECT_EQ(m_Ui->get_IsForceHideMessageWindow(), c.forceHide);
    EXPECT_EQ(m_Ui->get_IsShowingMessageWindow(), c.showing);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowFlagTest, testing::ValuesIn(kWindowFlags), CaseName<WindowFlagCase>);

class MessageWindowCommandTest : public ControlCommandTest
{
protected:
    // The second window is built here, before a test calls Play, so that it already hangs under
    // the engine object when the boot runs. The base SetUp has to come first because it provides
    // that object.
    void SetUp() override
    {
        ControlCommandTest::SetUp();
        auto* narration = ri2var::New<RovedEngine::GameObject>(Str("Narration"));
        narration->get_transform()->SetParent(m_EngineObject->get_transform());
        m_Narration = narration->AddComponent<RecordingWindow>();
        // Registered, but not among the windows active at start-up.
        narration->SetActive(false);
    }
    AdvMessageWindowManager* Windows() { return m_Engine->get_MessageWindowManager(); }
    std::string CurrentWindow()
    {
        AdvMessageWindow* window = Windows()->get_CurrentWindow();
        return window != nullptr ? Utf8(window->get_Name()) : "";
    }
    bool IsActive(const char* name) { return Windows()->IsActive(Str(name)); }
    // Looks for one recorded call by its full text, such as "text Told by the narrator"; the order
    // and number of calls do not matter.
    static bool Got(RecordingWindow* window, const std::string& call)
    {
        for (const std::string& each : window->Calls())
            if (each == call)
                return true;
        return false;
    }

    RecordingWindow* m_Narration = nullptr;
};

TEST_F(MessageWindowCommandTest, AChangeRowMakesItsWindowCurrentForTheWholeOfItsPage)
{
    // The page's text comes before the change row, yet shows in the new window.
    Play("*Start\n" + Row({"Say", "", "", "", "", "", "", "", "Input", "Told by the narrator"}) +
         Row({"ChangeMessageWindow", "Narration"}));
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputInPage(); }));
    EXPECT_EQ(CurrentWindow(), "Narration");
    EXPECT_TRUE(Got(m_Narration, "text Told by the narrator"));
    EXPECT_FALSE(Got(m_Window, "text Told by the narrator"));
    // It took the place of the window it replaced in the active set.
    EXPECT_TRUE(IsActive("Narration"));
    EXPECT_FALSE(IsActive("MessageWindow"));
}

struct InitWindowsCase
{
    const char* name;
    std::vector<std::string> cells;
    bool messageActive;
    bool narrationActive;
    const char* current;
    size_t errors;
};

// Empty cells are passed over, and the first window named becomes the current one. With no name at
// all one error is logged and neither window is active, yet MessageWindow stays current.
const InitWindowsCase kInitWindows[] = {
    {"two windows, narration first", {"Narration", "", "MessageWindow"}, true, true, "Narration", 0},
    {"one window in the last cell", {"", "", "", "MessageWindow"}, true, false, "MessageWindow", 0},
    {"no window named", {}, false, false, "MessageWindow", 1},
};

class InitWindowsTest : public MessageWindowCommandTest, public testing::WithParamInterface<InitWindowsCase>
{
};

TEST_P(InitWindowsTest, SetsTheActiveWindowsAndAnEmptyOneIsReported)
{
    const InitWindowsCase& c = GetParam();
    // Joined by hand because the number of cells varies by case and Row takes only a list written
    // out in the code. Three empty cells and a name give four tabs before "MessageWindow".
    std::string row = "InitMessageWindows";
    for (const std::string& cell : c.cells)
        row += "\t" + cell;
    Play("*Start\n" + row + "\n" + Row({"WaitUiSignal"}));
    EXPECT_EQ(ErrorsContaining("No message window is named"), c.errors);
    ASSERT_TRUE(RunUntilCurrent("AdvCommandWaitUiSignal"));
    EXPECT_EQ(IsActive("MessageWindow"), c.messageActive);
    EXPECT_EQ(IsActive("Narration"), c.narrationActive);
    EXPECT_EQ(CurrentWindow(), c.current);
}

INSTANTIATE_TEST_SUITE_P(Cases, InitWindowsTest, testing::ValuesIn(kInitWindows), CaseName<InitWindowsCase>);

// ---- Page control ----

struct PageControlCase
{
    const char* name;
    const char* pageCtrl;
    const char* afterLine;
};

// Only PageEnd closes the page and moves the next row on to page 1; Continue and an empty cell
// leave it on page 0.
const PageControlCase kPageControls[] = {
    {"a page end", "PageEnd", "run NoteCommand Start page 1"},
    {"a continue", "Continue", "run NoteCommand Start page 0"},
    {"an empty cell", "", "run NoteCommand Start page 0"},
};

class PageControlTest : public ControlCommandTest, public testing::WithParamInterface<PageControlCase>
{
};

TEST_P(PageControlTest, EndsItsPageByItsPageControlCell)
{
    const PageControlCase& c = GetParam();
    Play("*Start\n" + Row({"Note"}) + Row({"PageControl", "", "", "", "", "", "", "", c.pageCtrl}) +
         Row({"Note", "after"}));
    ASSERT_TRUE(PlayToEnd());
    EXPECT_TRUE(Ran(c.afterLine));
}

INSTANTIATE_TEST_SUITE_P(Cases, PageControlTest, testing::ValuesIn(kPageControls), CaseName<PageControlCase>);

TEST_F(ControlCommandTest, APageControlMarkInsertedWithoutARowEndsItsPageWithoutText)
{
    AdvSettingDataManager* settings = m_Data->get_SettingDataManager();
    // The null stands for the missing sheet row: the command must be built from its keyword and
    // the settings alone.
    AdvCommand* mark = AdvCommandParser::CreateCommand(Str("PageControl"), nullptr, settings);
    ASSERT_EQ(TypeName(mark), "AdvCommandPageControl");
    auto* label = ri2var::New<AdvScenarioLabelData>(Str("L"), nullptr);
    auto* page = ri2var::New<AdvScenarioPageData>(label, 0);
    // CallVirtual picks the method by the object's class at run time, so the mark's own version
    // runs although the pointer is of the base type.
    ri2var::CallVirtual<&AdvCommand::InitFromPageData>(mark, page);
    EXPECT_TRUE(ri2var::CallVirtual<&AdvCommand::IsTypePageEnd>(mark));
    // The mark enters itself as the command that ends the page, while the page still counts as one
    // without text.
    EXPECT_EQ(mark->get_TextDataInPage()->get_Command(), mark);
    EXPECT_TRUE(page->IsNoTextPage());
}

// ---- Factory ----

TEST_F(ControlCommandTest, EachKeywordMakesItsOwnClass)
{
    // Positions in kCommands. The same list builds the rows and the expected class names, so both
    // sides share one order.
    const int indices[] = {15, 16, 26, 27, 28, 29, 42, 43, 44, 45, 46, 47, 54, 55, 56, 57};
    std::string rows = "*Start\n" + Row({"Note"}) + "*All\n";
    for (int index : indices)
    {
        const AdvVocabulary::CommandWord& word = AdvVocabulary::kCommands[size_t(index)];
        // All keywords get the same filler cells. Only the class each row makes is compared, not
        // what the row reports about its arguments.
        rows += Row({std::string(word.keyword), "x", "", "", "", "", "1"});
    }
    Play(rows);
    // Reads the commands built from the sheet rather than the transcript, so waits, pauses and end
    // rows among them cannot cut the list short.
    AdvCommandList* commands = m_Data->FindScenarioLabelData(Str("All"))->get_CommandList();
    std::vector<std::string> made;
    std::vector<std::string> expected;
    for (AdvCommand* command : *commands)
        made.push_back(TypeName(command));
    for (int index : indices)
        expected.emplace_back(AdvVocabulary::kCommands[size_t(index)].className);
    // Comparing the whole lists also catches a row that made no command or an extra one, besides a
    // wrong class.
    EXPECT_EQ(made, expected);
}
} // namespace
