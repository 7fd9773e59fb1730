// The sample receivers of the send-message command, driven by scenarios through
// the headless engine: objects shown, turned and their children found by name;
// a logged text, an input that holds the page while it shows and sets a
// parameter, and a restart from the automatic save that stops the page at once.

#include "Game/ADV/Commands/AdvGuiCommands.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Screens/SampleReceivers.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Tests/Game/ADV/EngineHarness.h"

#include <algorithm>
#include <cmath>

using namespace Zurad;
using namespace EngineHarness;

namespace SampleReceiverTests
{
// Shared helpers over the headless engine. Tests follow a scenario through the transcript, whose
// lines name the command run, the label and the page, such as "run SayCommand Ask page 0".
class SampleReceiverTest : public AdvEngineScene
{
protected:
    // Compares whole lines, so the text must match the transcript exactly, page number included.
    bool Ran(const std::string& line)
    {
        std::vector<std::string> lines = Transcript();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Mostly of use for zero: a count of 0 shows that a command was never reached.
    size_t Count(const std::string& line)
    {
        std::vector<std::string> lines = Transcript();
        return size_t(std::count(lines.begin(), lines.end(), line));
    }
    // Frames, tapping at every input wait, until the line is in the transcript.
    bool PlayUntilRan(const std::string& line, int maxFrames = 200)
    {
        // The tap comes before the check. If the line appears while the page waits for input, that
        // wait has already been tapped when this returns. False means the frames ran out first.
        return RunUntil(
            [&]
            {
                if (m_Page->get_IsWaitInputInPage() || m_Page->get_IsWaitInputPageEnd())
                    m_Ui->OnTapMessageArea();
                return Ran(line);
            },
            maxFrames);
    }
    static RovedEngine::GameObject* Object(const char* name, bool active)
    {
        auto* object = ri2var::New<RovedEngine::GameObject>(Str(name));
        object->SetActive(active);
        return object;
    }
};

// ---- SampleObjectReceiver ----

class SampleObjectReceiverTest : public SampleReceiverTest
{
protected:
    void SetUp() override
    {
        SampleReceiverTest::SetUp();
        auto* target = ri2var::New<RovedEngine::GameObject>(Str("Receiver"));
        m_Receiver = target->AddComponent<SampleObjectReceiver>();
        // Sign and Door start hidden, Window starts shown. Each is the opposite of what the
        // scenario's first command for it does, so a command that did nothing would be noticed.
        m_Shown = Object("Sign", false);
        m_Turned = Object("Wheel", true);
        m_Door = Object("Door", false);
        m_Window = Object("Window", true);
        m_Receiver->set_ShowObject(m_Shown);
        m_Receiver->set_RotateObject(m_Turned);
        m_Receiver->get_Children()->Add(m_Door);
        m_Receiver->get_Children()->Add(m_Window);
        // The player sends its messages to this object, so the receiver component has to sit on
        // it.
        m_Player->set_SendMessageTarget(target);
    }
    // Only the turn about the vertical axis is read.
    float Angle() { return m_Turned->get_transform()->get_localEulerAngles().y; }
    // The degrees turned over one second of frames.
    float TurnOverASecond()
    {
        // Twenty frames of 0.05 make one second. Adding 360 before the remainder handles the wrap:
        // from 350 to 5 the difference is -345, which becomes 15. A full turn would read as 0.
        const float before = Angle();
        for (int i = 0; i < 20; ++i)
            Frame(0.05);
        return std::fmod(Angle() - before + 360.0f, 360.0f);
    }

    SampleObjectReceiver* m_Receiver = nullptr;
    RovedEngine::GameObject* m_Shown = nullptr;
    RovedEngine::GameObject* m_Turned = nullptr;
    RovedEngine::GameObject* m_Door = nullptr;
    RovedEngine::GameObject* m_Window = nullptr;
};

TEST_F(SampleObjectReceiverTest, ObjectsAreShownTurnedAndFoundByName)
{
    // Each Say makes the scenario wait for a tap, which splits it into four stages the test can
    // measure one by one. The word "fast" stands where a number is expected, and "Jump" is a
    // message the receiver does not know.
    Boot({{"Main", std::string(kSheetHeader) + "*Objects\n"
                                               "SendMessage\tShow\n"
                                               "SendMessage\tRotate\tfast\n"
                                               "Say\t\t\t\t\tTurning at the default speed\n"
                                               "SendMessage\tRotate\t90\n"
                                               "Say\t\t\t\t\tTurning at 90\n"
                                               "SendMessage\tStopRotate\n"
                                               "SendMessage\tShowChild\tNobody\tOpen\n"
                                               "SendMessage\tShowChild\tDoor\n"
                                               "SendMessage\tHideChild\tWindow\n"
                                               "SendMessage\tJump\n"
                                               "Say\t\t\t\t\tStopped\n"
                                               "SendMessage\tRotate\t45\n"
                                               "SendMessage\tHide\n"
                                               "Say\t\t\t\t\tHidden\n"}});
    m_Engine->StartGame(Str("Objects"));
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    EXPECT_TRUE(m_Shown->get_activeSelf());
    // No number: 15 degrees a second.
    EXPECT_FLOAT_EQ(m_Receiver->get_RotationSpeed(), 15);
    EXPECT_NEAR(TurnOverASecond(), 15, 1e-2);

    m_Ui->OnTapMessageArea();
    // Waits for the speed itself and not for the page, so the measuring begins once the second
    // Rotate has been handled.
    ASSERT_TRUE(RunUntil([this] { return m_Receiver->get_RotationSpeed() == 90; }));
    // Started twice, two rotations run, both at the latest speed.
    EXPECT_NEAR(TurnOverASecond(), 2 * 90, 1e-2);

    // Cleared so that the error counts below cover this stage alone.
    m_Log.Clear();
    m_Ui->OnTapMessageArea();
    // ShowChild for Door comes after StopRotate in the scenario, so an open door means that the
    // stop has already been handled.
    ASSERT_TRUE(RunUntil([this] { return m_Door->get_activeSelf(); }));
    EXPECT_NEAR(TurnOverASecond(), 0, 1e-3);
    EXPECT_TRUE(m_Door->get_activeSelf());
    EXPECT_FALSE(m_Window->get_activeSelf());
    EXPECT_EQ(m_Receiver->FindChild(Str("Nobody")), nullptr);
    // An unknown message is reported once and the scenario goes on; the HideChild before it and
    // the Say behind it still run.
    EXPECT_EQ(ErrorsContaining("unknown command Jump"), 1u);
    EXPECT_EQ(ErrorsContaining("Nobody"), 0u); // a child nobody has is simply not found

    // Hiding the shown object also stops the rotation started just before.
    m_Ui->OnTapMessageArea();
    // Hide follows Rotate 45 directly, so once the sign is gone the new rotation has been started
    // as well. Without the stop, the next line would measure 45 degrees and not 0.
    ASSERT_TRUE(RunUntil([this] { return !m_Shown->get_activeSelf(); }));
    EXPECT_NEAR(TurnOverASecond(), 0, 1e-3);
    ASSERT_TRUE(PlayToEnd());
}

// ---- SampleInputReceiver ----

class SampleInputReceiverTest : public SampleReceiverTest
{
protected:
    void SetUp() override
    {
        SampleReceiverTest::SetUp();
        auto* target = ri2var::New<RovedEngine::GameObject>(Str("Receiver"));
        m_Receiver = target->AddComponent<SampleInputReceiver>();
        auto* fieldObject = ri2var::New<RovedEngine::GameObject>(Str("Field"));
        fieldObject->AddComponent<RovedEngine::RectTransform>();
        m_Field = fieldObject->AddComponent<RovedEngine::UI::InputField>();
        // Hidden only after its components are in place. From here on a showing field means that
        // an Input command opened it.
        fieldObject->SetActive(false);
        m_Receiver->set_InputField(m_Field);
        m_Player->set_SendMessageTarget(target);
        m_Player->set_DebugOutput(int32_t(AdvScenarioPlayerDebug::Log));
    }
    // The parameter sheet declares playerName with the value "nobody" and has no entry called
    // missing, so the two Input commands cover a known and an unknown name.
    void BootInput()
    {
        Boot({{"Param", "Label\tType\tValue\tFileType\nplayerName\tString\tnobody\t\n"},
              {"Main", std::string(kSheetHeader) + "*Ask\n"
                                                   "SendMessage\tLog\tAsking for a name\n"
                                                   "SendMessage\tInput\tplayerName\n"
                                                   "Say\t\t\t\t\tAfter the name\n"
                                                   "SendMessage\tInput\tmissing\n"
                                                   "Say\t\t\t\t\tAfter the missing one\n"}});
    }
    bool FieldShows() { return m_Field->get_gameObject()->get_activeSelf(); }

    SampleInputReceiver* m_Receiver = nullptr;
    RovedEngine::UI::InputField* m_Field = nullptr;
};

TEST_F(SampleInputReceiverTest, TheInputHoldsThePageExactlyWhileTheFieldShows)
{
    BootInput();
    m_Engine->StartGame(Str("Ask"));
    ASSERT_TRUE(RunUntil([this] { return FieldShows(); }));
    EXPECT_EQ(m_Log.CountContaining("Asking for a name"), 1u);
    // Ten frames go by without the edit ending. The Say behind the Input command must not run in
    // that time.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_FALSE(Ran("run SayCommand Ask page 0"));
    // The entered text ends the edit: the parameter takes it and the field closes.
    m_Field->get_onEndEdit()->Invoke(Str("Aya"));
    // No frame has passed since the event was raised, so the field must be closed by the listener
    // itself.
    EXPECT_FALSE(FieldShows());
    EXPECT_EQ(Utf8(m_Engine->get_Param()->GetParameter(Str("playerName")).ToText()), "Aya");
    // At most three frames may pass: once the field is closed, the page has to go on by itself,
    // without a tap.
    ASSERT_TRUE(RunUntil([this] { return Ran("run SayCommand Ask page 0"); }, 3));

    // A parameter that does not exist is reported by name; the input closes anyway.
    ASSERT_TRUE(PlayUntilRan("run AdvCommandSendMessage Ask page 1"));
    // The transcript line tells that the command ran; the field is waited for separately before
    // text is entered.
    ASSERT_TRUE(RunUntil([this] { return FieldShows(); }));
    m_Field->get_onEndEdit()->Invoke(Str("anything"));
    EXPECT_EQ(ErrorsContaining("missing: no such parameter"), 1u);
    EXPECT_FALSE(FieldShows());
    ASSERT_TRUE(PlayToEnd());
    // Only the latest input's listener was left on the field.
    m_Field->get_onEndEdit()->Invoke(Str("again"));
    // One more error, from 1 to 2, means that one listener answered. Had the first input's
    // listener stayed on the field, playerName would now be "again" and not "Aya".
    EXPECT_EQ(ErrorsContaining("missing: no such parameter"), 2u);
    EXPECT_EQ(Utf8(m_Engine->get_Param()->GetParameter(Str("playerName")).ToText()), "Aya");
}

TEST_F(SampleInputReceiverTest, TheEndOfAnInputCommandClosesTheFieldAndOthersAreIgnored)
{
    BootInput();
    m_Engine->StartGame(Str("Ask"));
    ASSERT_TRUE(RunUntil([this] { return FieldShows(); }));
    // The input command is still the current one because it holds the page. The cast gives null
    // for a command of another type, which the next line guards against.
    auto* input = ri2var::As<AdvCommandSendMessage>(m_Player->get_CurrentCommand());
    ASSERT_NE(input, nullptr);
    // An end without a command must leave the open field alone. Only the call with the input
    // command itself closes it.
    m_Receiver->OnEndCommand(nullptr);
    EXPECT_TRUE(FieldShows());
    m_Receiver->OnEndCommand(input);
    EXPECT_FALSE(FieldShows());
}

// The first Say fills page 0. Reload opens page 1, so the last Say can run only if the reload
// fails to stop the page.
constexpr const char* kReloadScenario = "*Story\n"
                                        "Say\t\t\t\t\tFirst page\n"
                                        "SendMessage\tReload\n"
                                        "Say\t\t\t\t\tNever shown\n";

TEST_F(SampleInputReceiverTest, AReloadStopsThePageAndContinuesFromTheAutomaticSave)
{
    Boot({{"Main", std::string(kSheetHeader) + kReloadScenario}});
    m_Engine->StartGame(Str("Story"));
    ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
    ASSERT_TRUE(m_SaveManager->get_IsAutoSave());
    // Saved while page 0 waits for input, so the automatic slot leads back to page 0.
    ASSERT_TRUE(m_SaveManager->Save(m_SaveManager->get_AutoSaveData()));
    m_Log.Clear();
    m_Ui->OnTapMessageArea();
    ASSERT_TRUE(RunUntil([this] { return Ran("run AdvCommandSendMessage Story page 1"); }));
    EXPECT_EQ(m_Log.CountContaining("continuing from the automatic save"), 1u);
    // This flag keeps the rest of the page from running after the reload; the Say behind it would
    // otherwise come next.
    EXPECT_TRUE(m_Player->get_IsBreakCommandLoop());
    // The next frame the game goes on from the automatic slot's page.
    ASSERT_TRUE(RunUntil([this] { return Ran("start Story page 0"); }, 5));
    // The flag must be down again after the restart, or the reloaded page could not run its
    // commands.
    EXPECT_FALSE(m_Player->get_IsBreakCommandLoop());
    ASSERT_TRUE(RunUntil([this] { return Ran("run SayCommand Story page 0"); }));
    // Page 0 was played again, and still the Say behind the reload has never run.
    EXPECT_EQ(Count("run SayCommand Story page 1"), 0u);
}

TEST_F(SampleInputReceiverTest, WithoutAnAutomaticSaveTheReloadLeavesTheScenarioStoppedWithAnError)
{
    Boot({{"Main", std::string(kSheetHeader) + kReloadScenario}});
    // Switched off before the game starts, so that no automatic save is made for the reload to
    // find.
    m_SaveManager->set_IsAutoSave(false);
    m_Engine->StartGame(Str("Story"));
    ASSERT_TRUE(PlayUntilRan("run AdvCommandSendMessage Story page 1"));
    // Twenty more frames, with a tap at each wait, give the scenario every chance to move on. It
    // must stay where it is.
    for (int frame = 0; frame < 20; ++frame)
    {
        if (m_Page->get_IsWaitInputInPage() || m_Page->get_IsWaitInputPageEnd())
            m_Ui->OnTapMessageArea();
        Frame();
    }
    EXPECT_EQ(ErrorsContaining("no automatic save to continue from"), 1u);
    EXPECT_EQ(Count("run SayCommand Story page 1"), 0u);
    // The scenario is stopped, not ended: the failed reload leaves it in the middle of page 1.
    EXPECT_FALSE(m_Player->get_IsEndScenario());
}
} // namespace SampleReceiverTests
