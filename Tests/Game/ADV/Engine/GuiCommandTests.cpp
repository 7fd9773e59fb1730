// The GUI state manager and the GUI and script-message commands through the
// headless engine: named UI objects shown, hidden, moved in their root's space,
// resized with their anchors and reset; their state in save records and slots;
// messages to the scenario's receiver and the refusal of other targets by name.

#include "Game/ADV/Commands/AdvGuiCommands.h"
#include "Game/ADV/Engine/AdvGuiManager.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "Tests/Game/ADV/EngineHarness.h"

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Zurad;
using namespace EngineHarness;
using RovedEngine::RectTransform;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace GuiCommandTests
{
// The scenario's message target (and any other object): records what reaches it.
struct MessageReceiver : RovedEngine::MonoBehaviour
{
    // Calls of OnDoCommand since the test last zeroed it.
    int32_t _executes;
    int32_t _waits;
    // Calls of OnNamed; the by-name test zeroes it on all three receivers before a case.
    int32_t _named;
    int32_t _waitFrames; // how many wait messages to hold the scenario for
    // Name, Arg2, Arg5, text and voice of the latest OnDoCommand, joined with "|"; Arg3 and Arg4
    // are not recorded.
    String* _lastArguments;

    void OnDoCommand(AdvCommandSendMessage* command)
    {
        ++_executes;
        _lastArguments = Concat({command->get_Name(), Str("|"), command->get_Arg2(), Str("|"), command->get_Arg5(),
                                 Str("|"), command->get_Text(), Str("|"), command->get_Voice()});
        // With _waitFrames 0 the command is told at once not to wait; with 3 it waits until OnWait
        // clears the flag.
        command->set_IsWait(_waitFrames > 0);
    }
    void OnWait(AdvCommandSendMessage* command)
    {
        ++_waits;
        // Counts first, then compares: for _waitFrames 3 the third call clears the wait, and for 0
        // the first call does.
        if (_waits >= _waitFrames)
            command->set_IsWait(false);
    }
    void OnNamed(AdvCommandSendMessageByName* command)
    {
        ++_named;
        // A receiver that is reached does not hold the scenario, so the pages after the message
        // can play.
        command->set_IsWait(false);
    }
    // Fields and handlers are listed by hand for the runtime's type data, so a new one must be
    // added here as well as declared. The sheets name a handler by its text, as in "OnNamed".
    static void Describe(ri2var::ClassBuilder<MessageReceiver>& c)
    {
        using Self = MessageReceiver;
        c.Name("GuiCommandTests", "MessageReceiver")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_FIELD(_executes)
            .RI2VAR_FIELD(_waits)
            .RI2VAR_FIELD(_named)
            .RI2VAR_FIELD(_waitFrames)
            .RI2VAR_FIELD(_lastArguments)
            .RI2VAR_METHOD(OnDoCommand)
            .RI2VAR_METHOD(OnWait)
            .RI2VAR_METHOD(OnNamed);
    }
};

// Columns: Command, Arg1, Arg2, Arg3, PageCtrl, Text.
constexpr const char* kPages = "*Start\n"
                               "Say\t\t\t\t\tOne\n"
                               "Say\t\t\t\t\tTwo\n";

// Builds the small UI tree that the GUI and message tests share, and gives the helpers that turn
// its state into text to compare.
class GuiTest : public AdvEngineScene
{
protected:
    // A root "Canvas" (moved and scaled), a "Group" in it off its centre, and in
    // the group the managed "Status" (fixed size) and "Badge" (stretched across).
    void SetUp() override
    {
        // The base goes first: m_Ui and m_SaveManager, used below, are not set here.
        AdvEngineScene::SetUp();
        ::GameObject& canvas = MakeObject("Canvas", nullptr, true);
        ::GameObject& group = MakeObject("Group", canvas.GetTransform(), true);
        ::GameObject& status = MakeObject("Status", group.GetTransform(), true);
        ::GameObject& badge = MakeObject("Badge", group.GetTransform(), true);
        // A world-space canvas: the screen does not drive its rect transform.
        NativeOf(Managed(canvas)->AddComponent<RovedEngine::Canvas>()).SetRenderMode(2);
        m_Canvas = RectOf(Managed(canvas));
        m_Canvas->set_sizeDelta(Vector2{800, 600});
        // Offset and scale make world and canvas coordinates differ: Status, at (-20, 35) in the
        // canvas, is at (100 - 40, 50 + 70) = (60, 120) in the world. Code that mixed up the two
        // spaces would miss the expected numbers.
        m_Canvas->set_localPosition(Vector3{100, 50, 0});
        m_Canvas->set_localScale(Vector3{2, 2, 1});
        RectTransform* groupRect = RectOf(Managed(group));
        groupRect->set_sizeDelta(Vector2{200, 100});
        // Off centre, so that an anchored position is not a canvas position either: Status has
        // (10, 20) in the group and (10 - 30, 20 + 15) = (-20, 35) in the canvas.
        groupRect->set_anchoredPosition(Vector2{-30, 15});
        m_Status = Managed(status);
        RectOf(m_Status)->set_sizeDelta(Vector2{120, 40});
        RectOf(m_Status)->set_anchoredPosition(Vector2{10, 20});
        m_Badge = Managed(badge);
        RectOf(m_Badge)->set_anchorMin(Vector2{0, 0.5f});
        RectOf(m_Badge)->set_anchorMax(Vector2{1, 0.5f});
        // The x anchors span the group, so -20 is a difference from its width: 200 - 20 = 180. The
        // y anchors coincide, so 30 is the height itself.
        RectOf(m_Badge)->set_sizeDelta(Vector2{-20, 30});

        m_Gui = m_Ui->get_GuiManager();
        // Only these two are managed; Canvas and Group serve as their surroundings.
        m_Gui->get_Objects()->Add(m_Status);
        m_Gui->get_Objects()->Add(m_Badge);
        // Puts the manager in the list that the slot test hands to SaveGameData, so that GUI state
        // goes into a slot too.
        m_SaveManager->get_CustomSaveDataList()->Add(ri2var::As<IAdvSaveData>(m_Gui));
    }

    static RovedEngine::GameObject* Managed(::GameObject& native)
    {
        // The fixture makes native objects while the GUI manager takes managed ones; this crosses
        // over through the scripting wrapper, which is created if there is none yet.
        return reinterpret_cast<RovedEngine::GameObject*>(ToManaged(GetOrCreateScriptingWrapper(&native)));
    }
    static UI::Canvas& NativeOf(RovedEngine::Canvas* canvas)
    {
        // The way back, from a managed canvas to the native one, needed to set the render mode on
        // the native side.
        return *static_cast<UI::Canvas*>(ScriptingWrapperGetNativeSelf(reinterpret_cast<ScriptingObjectPtr>(canvas)));
    }
    static RectTransform* RectOf(RovedEngine::GameObject* gameObject)
    {
        return ri2var::As<RectTransform>(gameObject->get_transform());
    }
    // Shown or hidden, the position in the canvas's space and the rectangle's size.
    std::string State(RovedEngine::GameObject* gameObject)
    {
        RectTransform* rect = RectOf(gameObject);
        // Going through the world position and back cancels the canvas's own offset and scale: (60
        // - 100) / 2 = -20.
        Vector3 p = m_Canvas->InverseTransformPoint(rect->get_position());
        RovedEngine::Rect r = rect->get_rect();
        char text[160];
        // One decimal hides float noise from the transforms. The size is the local rectangle's, so
        // the canvas's scale of 2 does not show in it.
        std::snprintf(text, sizeof text, "%s (%.1f, %.1f, %.1f) %.1fx%.1f",
                      gameObject->get_activeSelf() ? "shown" : "hidden", p.x, p.y, p.z, r.width, r.height);
        return text;
    }
    // Status first, then Badge; the expected strings of the command test are joined in the same
    // way.
    std::string States() { return State(m_Status) + " | " + State(m_Badge); }
    ByteArray* Record()
    {
        // The manager's state as bytes in memory, without a save slot. ReadRecord feeds such bytes
        // back, and also takes records that a test writes by hand.
        return BinaryBufferUtil::ToBuffer([this](BinaryWriter* writer) { m_Gui->Write(writer); });
    }
    void ReadRecord(ByteArray* bytes)
    {
        BinaryBufferUtil::ReadBuffer(bytes, [this](BinaryReader* reader) { m_Gui->Read(reader); });
    }

    AdvGuiManager* m_Gui = nullptr;
    RectTransform* m_Canvas = nullptr;
    RovedEngine::GameObject* m_Status = nullptr;
    RovedEngine::GameObject* m_Badge = nullptr;
};

// ---- GUI commands ----

TEST_F(GuiTest, CommandsChangeTheNamedObjectOrEveryOneAndUnknownNamesChangeNothing)
{
    // One case: its rows (several commands are split by a newline), the state both objects must
    // then have, and a part of the one error expected, or "" for none.
    struct Case
    {
        const char* rows; // Command, Arg1, Arg2, Arg3
        const char* status;
        const char* badge;
        const char* error;
    };
    // At start-up Status sits at (-20, 35) in the canvas and is 120x40; Badge at
    // (-30, 15), 180 wide (the group's 200 less 20) and 30 high.
    const Case cases[] = {
        {"GuiActive\tStatus\tfalse", "hidden (-20.0, 35.0, 0.0) 120.0x40.0", "shown (-30.0, 15.0, 0.0) 180.0x30.0", ""},
        {"GuiActive\t\tfalse", "hidden (-20.0, 35.0, 0.0) 120.0x40.0", "hidden (-30.0, 15.0, 0.0) 180.0x30.0", ""},
        {"GuiPosition\tStatus\t40", "shown (40.0, 35.0, 0.0) 120.0x40.0", "shown (-30.0, 15.0, 0.0) 180.0x30.0", ""},
        {"GuiPosition\tStatus\t\t-5", "shown (-20.0, -5.0, 0.0) 120.0x40.0", "shown (-30.0, 15.0, 0.0) 180.0x30.0", ""},
        {"GuiSize\tStatus\t\t25", "shown (-20.0, 35.0, 0.0) 120.0x25.0", "shown (-30.0, 15.0, 0.0) 180.0x30.0", ""},
        {"GuiSize\t\t50", "shown (-20.0, 35.0, 0.0) 50.0x40.0", "shown (-30.0, 15.0, 0.0) 50.0x30.0", ""},
        {"GuiActive\tStatus\tfalse\nGuiSize\tBadge\t60\t10\nGuiReset\tStatus", "shown (-20.0, 35.0, 0.0) 120.0x40.0",
         "shown (-30.0, 15.0, 0.0) 60.0x10.0", ""},
        {"GuiActive\tStatus\tfalse\nGuiSize\tBadge\t60\t10\nGuiReset", "shown (-20.0, 35.0, 0.0) 120.0x40.0",
         "shown (-30.0, 15.0, 0.0) 180.0x30.0", ""},
        {"GuiActive\tNobody\tfalse", "shown (-20.0, 35.0, 0.0) 120.0x40.0", "shown (-30.0, 15.0, 0.0) 180.0x30.0",
         "Nobody is not a GUI object"},
        {"GuiPosition\t\t40", "shown (-20.0, 35.0, 0.0) 120.0x40.0", "shown (-30.0, 15.0, 0.0) 180.0x30.0",
         " is not a GUI object"},
    };
    // Each case ends in a page that waits, so that its effect can be seen before
    // the end of the scenario resets the objects with the engine.
    std::string sheet = "Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n";
    // EndScenario closes a case so that play does not run on into the next label's commands.
    for (size_t i = 0; i < std::size(cases); ++i)
        sheet += "*Case" + std::to_string(i) + "\n" + cases[i].rows + "\nSay\t\t\t\t\tDone\nEndScenario\n";
    Boot({{"Main", sheet}});
    // Taken after Boot and before any command; the state after each case is compared with it.
    const std::string startUp = States();
    EXPECT_EQ(startUp, "shown (-20.0, 35.0, 0.0) 120.0x40.0 | shown (-30.0, 15.0, 0.0) 180.0x30.0");

    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.rows);
        m_Log.Clear();
        m_Engine->StartGame(Str("Case" + std::to_string(i)));
        ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
        // A cell left empty keeps its axis: GuiPosition with only 40 moves Status to (40, 35).
        // Without a name GuiSize resizes both objects, and 50 is then Badge's real width, although
        // it is stretched over a 200 wide group. GuiPosition without a name is refused.
        EXPECT_EQ(States(), std::string(c.status) + " | " + c.badge);
        // With no error expected, no error at all ("" is in every message).
        EXPECT_EQ(ErrorsContaining(c.error), *c.error != '\0' ? 1u : 0u);
        // Ending the scenario resets the objects, so the next case starts from the start-up state;
        // the check below holds that to account.
        ASSERT_TRUE(PlayToEnd());
        EXPECT_EQ(States(), startUp);
    }
}

TEST_F(GuiTest, PositionsAreInTheNearestCanvasAndInTheWorldOutsideOne)
{
    Boot({{"Main", std::string("Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n") + kPages}});
    RovedEngine::GameObject* group = m_Status->get_transform()->get_parent()->get_gameObject();
    // Status now has two canvases above it, this one on its parent and the root; the nearer one
    // must be found.
    auto* inner = group->AddComponent<RovedEngine::Canvas>();
    auto* status = ri2var::New<AdvGuiBase>(m_Status);
    EXPECT_EQ(status->get_Canvas(), inner);
    EXPECT_EQ(status->get_CanvasRectTransform(), RectOf(group));
    // Read before the move, to show afterwards that an axis without a value kept its place.
    const float groupY = RectOf(group)->InverseTransformPoint(RectOf(m_Status)->get_position()).y;
    // The first member of the Nullable says whether there is a value. Measured in the root canvas,
    // 40 would come out as 40 + 30 = 70 in the group, so the check below tells the two canvases
    // apart.
    status->SetPosition(System::Nullable<float>{true, 40}, System::Nullable<float>{});
    const Vector3 inGroup = RectOf(group)->InverseTransformPoint(RectOf(m_Status)->get_position());
    EXPECT_FLOAT_EQ(inGroup.x, 40.0f);
    EXPECT_FLOAT_EQ(inGroup.y, groupY);

    ::GameObject& loose = MakeObject("Loose", nullptr, true);
    RovedEngine::GameObject* looseObject = Managed(loose);
    // No parent and so no canvas: positions are world positions, and three different numbers show
    // which axis a call changed.
    RectOf(looseObject)->set_position(Vector3{5, 6, 7});
    auto* outside = ri2var::New<AdvGuiBase>(looseObject);
    EXPECT_EQ(outside->get_Canvas(), nullptr);
    EXPECT_EQ(outside->get_CanvasRectTransform(), nullptr);
    // Only y is given, so x = 5 and z = 7 must survive.
    outside->SetPosition(System::Nullable<float>{}, System::Nullable<float>{true, -1});
    const Vector3 moved = RectOf(looseObject)->get_position();
    EXPECT_FLOAT_EQ(moved.x, 5.0f);
    EXPECT_FLOAT_EQ(moved.y, -1.0f);
    EXPECT_FLOAT_EQ(moved.z, 7.0f);
}

// ---- GUI state in save data ----

TEST_F(GuiTest, LoadingGivesTheSavedStateOrTheStartUpOneWhenSavedUnchanged)
{
    Boot({{"Main", std::string("Command\tArg1\tArg2\tArg3\tPageCtrl\tText\n") + kPages}});
    AdvGuiBase* status = nullptr;
    ASSERT_TRUE(m_Gui->TryGetGuiObject(Str("Status"), status));
    const std::string startUp = States();
    // Four rounds: the manager's record alone and a whole save slot, each saved with and without a
    // change made before.
    for (bool throughSlot : {false, true})
    {
        for (bool changedBeforeSave : {true, false})
        {
            SCOPED_TRACE(std::string(throughSlot ? "save slot" : "manager record") +
                         (changedBeforeSave ? ", changed before saving" : ", saved unchanged"));
            // Starting a game resets the objects with the engine: the changes come after.
            if (throughSlot)
            {
                m_Engine->StartGame();
                ASSERT_TRUE(RunUntil([this] { return m_Page->get_IsWaitInputPageEnd(); }));
            }
            if (changedBeforeSave)
            {
                status->SetActive(false);
                status->SetPosition(System::Nullable<float>{true, 70}, System::Nullable<float>{});
            }
            // Equal to startUp when nothing was changed; otherwise Status is hidden at (70, 35).
            const std::string saved = States();
            ByteArray* record = nullptr;
            AdvSaveData* slot = nullptr;
            if (throughSlot)
            {
                // The slot's path lies in the fixture's own folder.
                slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str(m_Folder.Path() + "/slot"));
                slot->SaveGameData(m_Engine->get_SaveEngine(), nullptr, m_SaveManager->GetCustomSaveDataObjects(),
                                   m_SaveManager->get_CustomSaveDataList());
            }
            else
            {
                record = Record();
            }

            // Moves Status to a third state, shown, 99x11 and at y = -60, so that loading has to
            // bring back the position and the size, and the hidden flag where one was saved.
            status->SetActive(true);
            status->SetSize(System::Nullable<float>{true, 99}, System::Nullable<float>{true, 11});
            status->SetPosition(System::Nullable<float>{}, System::Nullable<float>{true, -60});
            // If the state still equalled the saved one, the comparison after loading would prove
            // nothing.
            ASSERT_NE(States(), saved);
            if (throughSlot)
                m_Engine->LoadSaveData(slot);
            else
                ReadRecord(record);
            // An object saved unchanged has no values in its record, so loading must put the
            // start-up state back instead of leaving the 99x11 one.
            EXPECT_EQ(States(), changedBeforeSave ? saved : startUp);
            // The flag follows the record too: the calls after saving changed the object, yet
            // loading an unchanged record clears it.
            EXPECT_EQ(status->get_HasChanged(), changedBeforeSave);
            // Both calls bring the next round back to a stopped engine and start-up objects,
            // whichever way this round loaded.
            m_Engine->EndScenario();
            m_Gui->ResetAll();
        }
    }
}

TEST_F(GuiTest, TheRecordHoldsTwentyFloatsForAChangedObjectAndRefusesWhatItCannotRead)
{
    // A second object of a managed name is left out.
    ::GameObject& other = MakeObject("Status", nullptr, true);
    // The list of objects now has three entries, but the manager keeps one per name.
    m_Gui->get_Objects()->Add(Managed(other));
    ASSERT_EQ(m_Gui->get_GuiObjects()->get_Count(), 2);
    AdvGuiBase* status = nullptr;
    ASSERT_TRUE(m_Gui->TryGetGuiObject(Str("Status"), status));
    // The object added first keeps the name.
    EXPECT_EQ(status->get_Target(), m_Status);

    // Unchanged: version and flag; changed: also the active flag and 20 floats.
    EXPECT_EQ(status->ToBuffer()->Length(), 4u + 1u);
    // Only the height is given; the width of 120 and the position must stay, as the state below
    // shows.
    status->SetSize(System::Nullable<float>{}, System::Nullable<float>{true, 10});
    // 4 + 1 + 1 + 80 = 86 bytes. A field added to the record changes this number, and with it what
    // older records can be read as.
    EXPECT_EQ(status->ToBuffer()->Length(), 4u + 1u + 1u + 20u * 4u);
    EXPECT_EQ(State(m_Status), "shown (-20.0, 35.0, 0.0) 120.0x10.0");

    // A record written by hand that the manager must refuse with exactly one matching error.
    struct Case
    {
        const char* name;
        std::function<void(BinaryWriter*)> write;
        const char* error;
    };
    const Case cases[] = {
        {"manager version 1", [](BinaryWriter* w) { w->Write(int32_t(1)); }, "UnknownVersion"},
        {"a name the scene lacks",
         [](BinaryWriter* w)
         {
             // The manager's layout: an int32 version, 0 here, an int32 count, then for each
             // object its name and its own buffer.
             w->Write(int32_t(0));
             w->Write(int32_t(1));
             w->Write(Str("Gone"));
             BinaryUtil::WriteBuffer(w, BinaryBufferUtil::ToBuffer(
                                            [](BinaryWriter* inner)
                                            {
                                                // The object's own record in its shortest form:
                                                // version 0 and the flag for "unchanged", with
                                                // nothing after it.
                                                inner->Write(int32_t(0));
                                                inner->Write(false);
                                            }));
         },
         "Gone: no GUI object of this name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        ReadRecord(BinaryBufferUtil::ToBuffer(c.write));
        EXPECT_EQ(ErrorsContaining(c.error), 1u);
        EXPECT_EQ(State(m_Status), "shown (-20.0, 35.0, 0.0) 120.0x10.0"); // untouched
    }

    // A record of a negative version raises with the unknown-version message; the
    // manager logs it and goes on with the next record.
    ByteArray* negative = BinaryBufferUtil::ToBuffer(
        [](BinaryWriter* w)
        {
            w->Write(int32_t(-1));
            w->Write(false);
        });
    try
    {
        // Read directly, the failure reaches the caller as a managed exception inside a C++
        // wrapper, which is why the catch below names the wrapper.
        status->ReadBuffer(negative);
        // Does not end the test, so the checks after the catch still run.
        ADD_FAILURE() << "no exception";
    }
    catch (const ri2var::Ri2VarExceptionWrapper& error)
    {
        EXPECT_NE(Utf8(error.GetException()->get_Message()).find("UnknownVersion"), std::string::npos);
    }
    AdvGuiBase* badge = nullptr;
    ASSERT_TRUE(m_Gui->TryGetGuiObject(Str("Badge"), badge));
    // The record is taken while Badge is hidden and Badge is then shown again, so a hidden Badge
    // after reading can only come from the record.
    badge->SetActive(false);
    ByteArray* badgeRecord = badge->ToBuffer();
    badge->SetActive(true);
    m_Log.Clear();
    ReadRecord(BinaryBufferUtil::ToBuffer(
        [&](BinaryWriter* w)
        {
            w->Write(int32_t(0));
            w->Write(int32_t(2));
            w->Write(Str("Status"));
            // The bad record stands before the good one on purpose of order: reversed, Badge would
            // be read even if the manager stopped at the first failure.
            BinaryUtil::WriteBuffer(w, negative);
            w->Write(Str("Badge"));
            BinaryUtil::WriteBuffer(w, badgeRecord);
        }));
    EXPECT_EQ(ErrorsContaining("Status: its saved state was not read"), 1u);
    EXPECT_FALSE(m_Badge->get_activeSelf());
    // Status keeps the height set above and still counts as changed, since none of its record was
    // applied.
    EXPECT_TRUE(status->get_HasChanged());
}

// ---- Script messages ----

class SendMessageTest : public GuiTest
{
protected:
    // Three receivers: Director is the player's target, Helper lies under it, and Intruder is a
    // root object of its own with the same handlers, so only its place in the hierarchy sets it
    // apart.
    void SetUp() override
    {
        GuiTest::SetUp();
        auto* director = ri2var::New<RovedEngine::GameObject>(Str("Director"));
        m_Director = director->AddComponent<MessageReceiver>();
        auto* helper = ri2var::New<RovedEngine::GameObject>(Str("Helper"));
        helper->get_transform()->SetParent(director->get_transform());
        m_Helper = helper->AddComponent<MessageReceiver>();
        m_Intruder = ri2var::New<RovedEngine::GameObject>(Str("Intruder"))->AddComponent<MessageReceiver>();
        // Only Director is registered; Helper gets its permission from being its child.
        m_Player->set_SendMessageTarget(director);
    }
    MessageReceiver* m_Director = nullptr;
    MessageReceiver* m_Helper = nullptr;
    MessageReceiver* m_Intruder = nullptr;
};

// Columns: Command, Arg1-Arg5, PageCtrl, Text, Voice.
constexpr const char* kMessageHeader = "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tPageCtrl\tText\tVoice\n";

TEST_F(SendMessageTest, TheReceiverGetsTheCommandAndHoldsTheScenarioUntilItClearsTheWait)
{
    // Arg3, Arg4 and PageCtrl are empty, so a column read one place off would show in
    // _lastArguments.
    Boot({{"Main", std::string(kMessageHeader) + "*Message\n"
                                                 "SendMessage\tHello\tsecond\t\t\tfifth\t\tThe text\tvoice1\n"
                                                 "Say\t\t\t\t\t\t\tAfter\n"}});
    // Held for no frame, the wait message still goes out once.
    for (int32_t waitFrames : {0, 3})
    {
        SCOPED_TRACE(waitFrames);
        // The counts checked below are for one round, so both start again from zero.
        m_Director->_executes = m_Director->_waits = 0;
        m_Director->_waitFrames = waitFrames;
        m_Log.Clear();
        m_Engine->StartGame(Str("Message"));
        // The sheet has a single Say, after the message, so any SayCommand line means the scenario
        // has gone past it.
        auto saidAfter = [this]
        {
            for (const std::string& line : Transcript())
                if (line.starts_with("run SayCommand"))
                    return true;
            return false;
        };
        ASSERT_TRUE(RunUntil([&] { return m_Director->_waits >= 1; }));
        // While the receiver holds the scenario, the text after the message waits.
        for (int frame = 0; frame < 10 && m_Director->_waits < waitFrames; ++frame)
        {
            EXPECT_FALSE(saidAfter());
            Frame();
        }
        ASSERT_TRUE(RunUntil(saidAfter));
        EXPECT_EQ(m_Director->_executes, 1);
        // max(0, 1) = 1 and max(3, 1) = 3: the wait message goes out at least once, and stops once
        // the flag is cleared.
        EXPECT_EQ(m_Director->_waits, std::max(waitFrames, 1));
        EXPECT_EQ(Utf8(m_Director->_lastArguments), "Hello|second|fifth|The text|voice1");
        ASSERT_TRUE(PlayToEnd());
    }
}

TEST_F(SendMessageTest, ByNameOnlyTheReceiverAndTheObjectsUnderItAreReached)
{
    // One target by name: who must get the message, if anyone, and a part of the error expected,
    // or "" for none.
    struct Case
    {
        const char* object;
        const char* method;
        const char* reached; // the receiving object's name, or null
        const char* error;
    };
    const Case cases[] = {
        {"Director", "OnNamed", "Director", ""},
        {"Helper", "OnNamed", "Helper", ""},
        {"Intruder", "OnNamed", nullptr, "Intruder is not a permitted message target"},
        {"Engine", "EndScenario", nullptr, "Engine is not a permitted message target"},
        {"Nobody", "OnNamed", nullptr, "Nobody was not found"},
    };
    std::string sheet = kMessageHeader;
    // The object goes into Arg1 and the method into Arg2; the seven tabs after Say lead to the
    // Text column.
    for (size_t i = 0; i < std::size(cases); ++i)
        sheet += "*Case" + std::to_string(i) + "\nSendMessageByName\t" + cases[i].object + "\t" + cases[i].method +
                 "\nSay\t\t\t\t\t\t\tAfter\nEndScenario\n";
    Boot({{"Main", sheet}});
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.object);
        m_Log.Clear();
        for (MessageReceiver* receiver : {m_Director, m_Helper, m_Intruder})
            receiver->_named = 0;
        m_Engine->StartGame(Str("Case" + std::to_string(i)));
        ASSERT_TRUE(PlayToEnd());
        for (MessageReceiver* receiver : {m_Director, m_Helper, m_Intruder})
        {
            // With no receiver expected this is false for all three, so a refused message must
            // leave every counter at 0.
            bool isReached = c.reached != nullptr && Utf8(receiver->get_gameObject()->get_name()) == c.reached;
            EXPECT_EQ(receiver->_named, isReached ? 1 : 0) << Utf8(receiver->get_gameObject()->get_name());
        }
        EXPECT_EQ(ErrorsContaining(c.error), *c.error != '\0' ? 1u : 0u);
        // The scenario goes on past a refused or missing target.
        std::vector<std::string> lines = Transcript();
        // The label is part of the line, so the Say of another case cannot satisfy this check.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "run SayCommand Case" + std::to_string(i) + " page 0"),
                  lines.end());
    }
}
} // namespace GuiCommandTests
