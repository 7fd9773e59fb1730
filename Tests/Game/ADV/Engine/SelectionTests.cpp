// Choices: the selection commands and the end commands the scenario data adds
// after them, the selection manager (show, wait, take, clear, save records),
// automatic play and the selection time limit, all through the headless engine.

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Engine/AdvHistorySaveData.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/Graphic/AdvGraphicInfo.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/EngineHarness.h"

using namespace Zurad;
using namespace EngineHarness;

namespace SelectionTests
{
// What the selection manager announced, in order.
struct SelectionEventLog : System::Object
{
    // Created in Ctor, which Describe registers as the constructor. Record relies on the list
    // being there before the first event arrives.
    System::Collections::Generic::List<String*>* _events;

    void Ctor() { _events = ri2var::New<System::Collections::Generic::List<String*>>(); }
    // The count is read while the event is being handled, so "show 2" means that both choices were
    // already in the manager when it announced them.
    void OnBeginShow(AdvSelectionManager* manager) { Record("show " + std::to_string(manager->get_TotalCount())); }
    void OnBeginWaitInput(AdvSelectionManager*) { Record("wait"); }
    // A logged "clear 0" shows that the lists were already empty when the clearing was announced.
    void OnClear(AdvSelectionManager* manager) { Record("clear " + std::to_string(manager->get_TotalCount())); }
    void OnSelected(AdvSelectionManager* manager)
    {
        // The position is looked up in the list of text choices during the event. A choice still
        // listed gives its index; one that is not in that list, such as a clickable one, gives -1.
        AdvSelection* selected = manager->get_Selected();
        Record("selected " + Utf8(selected->get_Label()) + " at " +
               std::to_string(manager->get_Selections()->IndexOf(selected)));
    }
    void Record(const std::string& event) { _events->Add(Str(event)); }
    // Returns a copy as plain strings, so a result taken earlier does not change when more events
    // arrive.
    std::vector<std::string> Events()
    {
        std::vector<std::string> events;
        for (String* event : *_events)
            events.push_back(Utf8(event));
        return events;
    }
    void Listen(AdvSelectionManager* manager)
    {
        using Callback = RovedEngine::EventCallbackN<AdvSelectionManager*>;
        manager->get_OnBeginShow()->AddListener(ri2var::MakeDelegate<Callback, &SelectionEventLog::OnBeginShow>(this));
        manager->get_OnBeginWaitInput()->AddListener(
            ri2var::MakeDelegate<Callback, &SelectionEventLog::OnBeginWaitInput>(this));
        manager->get_OnClear()->AddListener(ri2var::MakeDelegate<Callback, &SelectionEventLog::OnClear>(this));
        manager->get_OnSelected()->AddListener(ri2var::MakeDelegate<Callback, &SelectionEventLog::OnSelected>(this));
    }
    static void Describe(ri2var::ClassBuilder<SelectionEventLog>& c)
    {
        using Self = SelectionEventLog;
        c.Name("SelectionTests", "SelectionEventLog")
            .RI2VAR_FIELD(_events)
            .Constructor<&Self::Ctor>()
            .RI2VAR_METHOD(OnBeginShow)
            .RI2VAR_METHOD(OnBeginWaitInput)
            .RI2VAR_METHOD(OnClear)
            .RI2VAR_METHOD(OnSelected);
    }
};

// The scenario's message target: records the commands automatic play hands it.
struct AutomaticPlayReceiver : RovedEngine::MonoBehaviour
{
    // Counts the messages since the last reset. The release test sets it back to 0 before each
    // case, because one receiver serves them all.
    int32_t _received;
    void OnAutomaticPlay(AdvCommand*) { ++_received; }
    static void Describe(ri2var::ClassBuilder<AutomaticPlayReceiver>& c)
    {
        using Self = AutomaticPlayReceiver;
        c.Name("SelectionTests", "AutomaticPlayReceiver")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_FIELD(_received)
            .RI2VAR_METHOD(OnAutomaticPlay);
    }
};

// The start values decide what is offered: "friend" is false, so the choice with that condition
// drops out, and "courage" starts at 0, so its later value shows which expression ran.
constexpr const char* kSelectionParams = "Label\tType\tValue\tFileType\n"
                                         "courage\tInt\t0\t\n"
                                         "friend\tBool\tfalse\t\n";

// Columns: Command, Arg1-Arg6, PageCtrl, Text.
constexpr const char* kSelectionScenario = "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tPageCtrl\tText\n"
                                           "*Start\n"
                                           "Say\t\t\t\t\t\t\t\tGood morning\n"
                                           "Selection\t*Wait\t\tcourage=courage+1\t\t\t\t\tWait for my friend\n"
                                           "Selection\t*Hidden\tfriend\t\t\t\t\t\tOnly with a friend\n"
                                           "Selection\t*Alone\t\tcourage=courage+5\tBigButton\t10\t\t\tGo alone\n"
                                           "Say\t\t\t\t\t\t\t\tNot reached\n"
                                           "*Wait\n"
                                           "Say\t\t\t\t\t\t\t\tWaited\n"
                                           "*Alone\n"
                                           "Say\t\t\t\t\t\t\t\tAlone\n"
                                           "*Hidden\n"
                                           "Say\t\t\t\t\t\t\t\tHidden\n"
                                           "*InPage\n"
                                           "Selection\t*Wait\t\t\t\t\t\tInput\tStay\n"
                                           "Say\t\t\t\t\t\t\t\tAsked within the page\n"
                                           "*Clickable\n"
                                           "Sprite\tDoor\n"
                                           "Sprite\tWindow\n"
                                           "SelectionClick\t*Wait\t\t\tDoor\n"
                                           "SelectionClick\t*Alone\t\t\tWindow\tfalse\n"
                                           "Say\t\t\t\t\t\t\t\tNot reached\n"
                                           "*Loop\n"
                                           "Selection\t*Loop\t\t\t\t\t\t\tFirst\n"
                                           "Selection\t*Loop\t\t\t\t\t\t\tSecond\n"
                                           "Selection\t*Loop\t\t\t\t\t\t\tThird\n"
                                           "*Tap\n"
                                           "WaitInput\n"
                                           "Say\t\t\t\t\t\t\t\tAfter the tap\n";

class SelectionTest : public AdvEngineScene
{
protected:
    void SetUp() override
    {
        AdvEngineScene::SetUp();
        m_Selection = m_Engine->get_SelectionManager();
        m_Events = ri2var::New<SelectionEventLog>();
        // The log listens from here on, before a test boots its sheets, so it also picks up what
        // the boot announces.
        m_Events->Listen(m_Selection);
    }

    // Boots the sheets; the event log starts after the boot's own clearing.
    // The picture choices' objects stand in the sprite layer.
    void BootFixture()
    {
        UseDownloadDummies();
        Boot({{"Param", kSelectionParams},
              {"Layer", "LayerName\tType\tOrder\nSky\tSprite\t200\n"},
              {"Main", kSelectionScenario}});
        // Drops the boot's own events. Without this the exact event lists in the tests would start
        // with entries that no test caused.
        m_Events->_events->Clear();
        ShowClickObjects();
    }
    void ShowClickObjects()
    {
        // "Door" and "Window" are the objects of the scenario's clickable choices. "Obj" appears
        // in no sheet and serves the save record test.
        for (const char* name : {"Door", "Window", "Obj"})
        {
            GraphicInfoList* graphic = AdvGraphicResolver::ResolveFileName(m_Engine, Str(name));
            Graphics()->get_SpriteManager()->DrawToLayerOrDefault(
                nullptr, Str(name), ri2var::New<AdvGraphicDrawArg>(nullptr, graphic, false, 0.0f));
        }
        // The pictures load over several frames. Waiting here means that later calls to find or
        // click an object do not depend on how far loading has come.
        ASSERT_TRUE(RunUntil([this] { return !Graphics()->get_IsLoading(); }));
    }
    // Starts the label and plays until its choices wait for the player.
    bool PlayToChoices(const char* label)
    {
        // The label is passed with its asterisk here, unlike in FindScenarioLabelData, where the
        // tests leave it out.
        m_Engine->StartGame(Str(label));
        // Goes through PlayUntil because a text may stand before the choices: "*Start" first shows
        // "Good morning", which has to be tapped away.
        return PlayUntil([this] { return m_Selection->get_IsWaitInput(); });
    }
    // Frames until the condition holds, tapping through the texts on the way.
    bool PlayUntil(const std::function<bool()>& done, double frameSeconds = 0.05)
    {
        // The limit lets a test fail instead of hanging. At the default frame length, 400 frames
        // are 20 s of play.
        for (int frame = 0; frame < 400; ++frame)
        {
            // Checked before the tap and the frame, so a condition that already holds costs no
            // frame and sends no input.
            if (done())
                return true;
            // Taps only while the page waits for input. A pending choice is not answered here; a
            // test takes it itself or leaves it to a component.
            if (m_Page->get_IsWaitInputInPage() || m_Page->get_IsWaitInputPageEnd())
                m_Ui->OnTapMessageArea();
            Frame(frameSeconds);
        }
        // The last frame of the loop may have fulfilled the condition, so it is checked once more.
        return done();
    }
    // Compares as text, so an Int parameter reads as "5" and one test helper serves the different
    // types.
    std::string Param(const char* name) { return Utf8(m_Engine->get_Param()->GetParameter(Str(name)).ToText()); }
    std::vector<std::string> Texts()
    {
        // Covers the text choices only; clickable ones are kept in the manager's separate sprite
        // list.
        std::vector<std::string> texts;
        for (AdvSelection* selection : *m_Selection->get_Selections())
            texts.push_back(Utf8(selection->get_Text()));
        return texts;
    }
    // The factory indices of a label's commands, page by page ("|" between pages).
    std::string CommandIndices(const char* label)
    {
        std::string text;
        AdvScenarioLabelData* data = m_Data->FindScenarioLabelData(Str(label));
        for (AdvScenarioPageData* page : *data->get_PageDataList())
        {
            // Each index is followed by a blank and the separator brings its own, so two blanks
            // stand before a bar: "-1 " and then " | " give "-1  | ".
            text += text.empty() ? "" : " | ";
            for (AdvCommand* command : *page->get_CommandList())
                text += std::to_string(command->get_CommandIndex()) + " ";
        }
        return text;
    }
    bool StartedLabel(const std::string& label)
    {
        // Searches the whole transcript since the log was last cleared, so an earlier start of the
        // same label counts too. The " page" after the label keeps a longer label with the same
        // beginning from matching.
        for (const std::string& line : Transcript())
            if (line.starts_with("start " + label + " page"))
                return true;
        return false;
    }
    AdvGraphicManager* Graphics() { return m_Engine->get_GraphicManager(); }
    bool IsClickable(const char* name)
    {
        // False stands both for an object that is not in the scene and for one whose click
        // handling is off.
        AdvGraphicObject* object = Graphics()->FindObject(Str(name));
        return object != nullptr && object->get_IsClickEnabled();
    }

    AdvSelectionManager* m_Selection = nullptr;
    SelectionEventLog* m_Events = nullptr;
};

// ---- Commands and the scenario data ----

TEST_F(SelectionTest, ARunOfChoicesIsClosedByAnEndAndAPageControlUnlessItsLastRowSetsOne)
{
    BootFixture();
    // Say has no factory index (-1); 30 choice, 31 selection end, 57 page control, 32 clickable.
    EXPECT_EQ(CommandIndices("Start"), "-1  | 30 30 30 31 57  | -1 ");
    // The choice row has "Input" in its PageCtrl cell, so no 57 is added. The page stays open and
    // the following Say, the -1, belongs to it.
    EXPECT_EQ(CommandIndices("InPage"), "30 31 -1 ");
    // The two Sprite rows give the 7s and share the page with the choices. The clickable run is
    // closed in the same way as a run of text choices.
    EXPECT_EQ(CommandIndices("Clickable"), "7 7 32 32 31 57  | -1 ");
    // No other command follows the run here; the end of the label closes it just as well.
    EXPECT_EQ(CommandIndices("Loop"), "30 30 30 31 57 ");
}

TEST_F(SelectionTest, TheErrorCheckReadsAChoicesTextAsNovelText)
{
    BootFixture();
    // A separate grid with its own header, so the faulty row is parsed only where the test asks
    // for it and not while the fixture boots.
    auto* grid = ri2var::New<StringGrid>(Str("fixture:Check"), StringGridType::Tsv,
                                         Str("Command\tArg1\tText\nSelection\t*Wait\t<param=nobody>\n"));
    // The first data row, past the header.
    StringGridRow* row = grid->get_Rows()->get_Item(grid->get_DataTopIndex());
    for (bool errorCheck : {false, true})
    {
        m_Log.Clear();
        // The flag is static and shared by all commands. It is raised for this one parse and
        // lowered before the check, so that a failing expectation cannot leave it set for other
        // tests.
        AdvCommand::set_IsEditorErrorCheck(errorCheck);
        // The created command is not needed; what matters is the error that parsing writes to the
        // log. The parameter "nobody" does not exist, which is noticed only when the text is read
        // as novel text.
        AdvCommandParser::CreateCommandFromRow(row, m_Data->get_SettingDataManager());
        AdvCommand::set_IsEditorErrorCheck(false);
        EXPECT_EQ(ErrorsContaining("TextValueMissing"), errorCheck ? 1u : 0u) << errorCheck;
    }
}

TEST_F(SelectionTest, ChoicesWithAFalseConditionAreNotOfferedAndTheRestWaitForThePlayer)
{
    BootFixture();
    ASSERT_TRUE(PlayToChoices("*Start"));
    // "friend" is false, so the row between these two is missing. Indices therefore count the
    // offered choices and not the rows: "Go alone" is the third row but has index 1.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Wait for my friend", "Go alone"}));
    EXPECT_TRUE(m_Selection->get_IsShowing());
    // Starting the game clears the manager first.
    EXPECT_EQ(m_Events->Events(), (std::vector<std::string>{"clear 0", "show 2", "wait"}));
    AdvSelection* alone = m_Selection->get_Selections()->get_Item(1);
    EXPECT_EQ(Utf8(alone->get_PrefabName()), "BigButton");
    // Arg5 holds 10 and Arg6 is empty. An empty cell leaves the coordinate without a value instead
    // of setting it to 0, so a view can tell the two apart.
    EXPECT_TRUE(alone->get_X().hasValue);
    EXPECT_EQ(alone->get_X().value, 10.0f);
    EXPECT_FALSE(alone->get_Y().hasValue);

    // The page holds while the choice is pending.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_TRUE(m_Selection->get_IsWaitInput());
    EXPECT_FALSE(StartedLabel("Wait"));
    EXPECT_FALSE(StartedLabel("Alone"));
}

TEST_F(SelectionTest, ShowingTheChoicesEndsSkippingWhenTheConfigAsks)
{
    // The order matters: the fixture is booted in the round with true, which has to come first.
    // The second round plays the same label again on the same engine.
    for (bool stopSkip : {true, false})
    {
        SCOPED_TRACE(stopSkip ? "stop skip at choices" : "skip on");
        if (stopSkip)
            BootFixture();
        m_Config->set_StopSkipAtSelection(stopSkip);
        // Switched on in each round, because the first round is expected to have ended it.
        m_Config->set_IsSkip(true);
        ASSERT_TRUE(PlayToChoices("*Start"));
        // With the option set, skipping is off when the choices wait; without it, skipping is
        // still on at that point.
        EXPECT_EQ(m_Config->get_IsSkip(), !stopSkip);
        // Skipping never takes a choice.
        for (int frame = 0; frame < 10; ++frame)
            Frame();
        EXPECT_TRUE(m_Selection->get_IsWaitInput());
    }
}

TEST_F(SelectionTest, TakingAChoiceRunsItsExpressionRecordsItClearsAndJumps)
{
    BootFixture();
    ASSERT_TRUE(PlayToChoices("*Start"));
    AdvSelection* alone = m_Selection->get_Selections()->get_Item(1);
    // Asked before the choice is taken, so the later check proves that taking it made the record.
    EXPECT_FALSE(m_Engine->get_SystemSaveData()->get_SelectedHistory()->Check(alone));

    m_Selection->SelectByIndex(1);
    // No frame has run since the choice was taken, so the expression is evaluated within the call:
    // 0 + 5 gives "5".
    EXPECT_EQ(Param("courage"), "5");
    // OnSelected saw the choice in the list; the clear came after it.
    EXPECT_EQ(m_Events->Events(),
              (std::vector<std::string>{"clear 0", "show 2", "wait", "selected Alone at 1", "clear 0"}));
    EXPECT_TRUE(m_Engine->get_SystemSaveData()->get_SelectedHistory()->Check(alone));
    EXPECT_FALSE(m_Selection->get_IsSelected());
    EXPECT_FALSE(m_Selection->get_IsShowing());
    EXPECT_FALSE(m_Selection->get_IsWaitInput());
    EXPECT_EQ(m_Selection->get_TotalCount(), 0);
    // Taking a choice only notes the target label in the jump manager. The label itself starts in
    // the frames that follow, which is why PlayUntil comes next.
    EXPECT_EQ(Utf8(m_Player->get_JumpManager()->get_Label()), "Alone");

    ASSERT_TRUE(PlayUntil([this] { return StartedLabel("Alone"); }));
    // Pages count from 0: the greeting is page 0, the choices are page 1 and "Not reached" is page
    // 2. The jump has to leave the label without touching page 2.
    for (const std::string& line : Transcript())
        EXPECT_EQ(line.find("Start page 2"), std::string::npos) << line;
}

TEST_F(SelectionTest, AnIndexOfNoChoiceIsLoggedAndTakesNothing)
{
    BootFixture();
    ASSERT_TRUE(PlayToChoices("*Start"));
    struct Case
    {
        const char* call;
        int32_t index;
    };
    // Two text choices and no clickable ones are offered, so 0 and 1 are the valid indices for
    // both calls. The cases lie just past the end and below zero.
    const Case cases[] = {{"by index", 2}, {"by index", -1}, {"by total index", 2}, {"by total index", -3}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so that exactly one error can be expected from each call.
        m_Log.Clear();
        if (std::string(c.call) == "by index")
            m_Selection->SelectByIndex(c.index);
        else
            m_Selection->SelectByTotalIndex(c.index);
        EXPECT_EQ(ErrorsContaining("No choice has index " + std::to_string(c.index)), 1u) << c.call << " " << c.index;
        // A refused index leaves the choices, the wait and the jump label as they were. The cases
        // rely on this too, since they run one after another on the same pending choices.
        EXPECT_EQ(m_Selection->get_TotalCount(), 2);
        EXPECT_TRUE(m_Selection->get_IsWaitInput());
        EXPECT_TRUE(String::IsNullOrEmpty(m_Player->get_JumpManager()->get_Label()));
    }
    // Neither expression ran in any of the four calls, so the parameter still has its start value.
    EXPECT_EQ(Param("courage"), "0");
}

TEST_F(SelectionTest, ClickableChoicesRegisterTheirObjectsAndAClickTakesTheChoice)
{
    BootFixture();
    ASSERT_TRUE(PlayToChoices("*Clickable"));
    // Asserted before the items are read, because the checks below index both of them.
    ASSERT_EQ(m_Selection->get_SpriteSelections()->get_Count(), 2);
    // No polygon cell: hit testing on the shape; "false" turns it off.
    EXPECT_TRUE(m_Selection->get_SpriteSelections()->get_Item(0)->get_ClickFlag());
    EXPECT_FALSE(m_Selection->get_SpriteSelections()->get_Item(1)->get_ClickFlag());
    EXPECT_TRUE(IsClickable("Door"));

    // Total indices count the text choices (none here) first.
    EXPECT_TRUE(Graphics()->ClickObject(Str("Window")));
    EXPECT_EQ(Utf8(m_Player->get_JumpManager()->get_Label()), "Alone");
    // Clearing took the click handling off both objects.
    EXPECT_FALSE(IsClickable("Door"));
    // A click on an object that is no longer registered reports false, so a second click cannot
    // take the choice twice.
    EXPECT_FALSE(Graphics()->ClickObject(Str("Window")));
}

TEST_F(SelectionTest, WaitingStartsOnlyWithSomethingToChoose)
{
    BootFixture();
    // No game has been started, so both lists are empty. The call refuses, and it announces
    // nothing either.
    EXPECT_FALSE(m_Selection->TryStartWaitInputIfShowing());
    EXPECT_FALSE(m_Selection->get_IsWaitInput());
    EXPECT_TRUE(m_Events->Events().empty());

    // A clickable choice is enough on its own to start the wait; no text choice is needed.
    m_Selection->AddSelectionClick(Str("Wait"), Str("Door"), true, nullptr, nullptr);
    EXPECT_TRUE(m_Selection->TryStartWaitInputIfShowing());
    // The choice was added directly and not by a command. Starting the wait announces "wait"
    // alone, without a "show" before it.
    EXPECT_EQ(m_Events->Events(), (std::vector<std::string>{"wait"}));
    // With no text choices in front of it, the first clickable choice has total index 0.
    m_Selection->SelectByTotalIndex(0);
    EXPECT_EQ(Utf8(m_Player->get_JumpManager()->get_Label()), "Wait");
}

// ---- Save records ----

TEST_F(SelectionTest, PendingChoicesRoundTripThroughTheSaveRecordAndClicksAreRegisteredAgain)
{
    BootFixture();
    // The expression is made from the default parameters, but its effect is checked in the
    // engine's own parameters at the end of the test.
    AdvParamManager* defaults = m_Data->get_SettingDataManager()->get_DefaultParam();
    // The object name and the X value are given on purpose, so that the check after reading can
    // show they were not saved.
    m_Selection->AddSelection(Str("Wait"), Str("Wait for my friend"), defaults->CreateExpression(Str("courage=7")),
                              Str("BigButton"), System::Nullable<float>{true, 3.0f}, System::Nullable<float>{},
                              nullptr);
    // "L" is no label of the scenario. That is enough here, because only the noted jump label is
    // read and no frame runs to carry out the jump.
    m_Selection->AddSelectionClick(Str("L"), Str("Obj"), true, nullptr, nullptr);
    ByteArray* saved = m_Selection->ToSaveBuffer();

    // Version 1; the text choices, then the clickable ones, each a version-2 record
    // of label, text, expression text, object name and flag.
    std::vector<uint8_t> expected{1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 'W', 'a', 'i', 't', 18};
    // The strings are appended character by character, so the expected record spells them as text.
    for (char ch : std::string("Wait for my friend"))
        expected.push_back(uint8_t(ch));
    expected.push_back(9);
    for (char ch : std::string("courage=7"))
        expected.push_back(uint8_t(ch));
    expected.insert(expected.end(), {0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 'L', 0, 0, 3, 'O', 'b', 'j', 1});
    EXPECT_EQ(AdvTests::ToVector(saved), expected);

    m_Selection->Clear();
    // Clearing took the click handling off, so the click that works after reading can only come
    // from the record.
    EXPECT_FALSE(IsClickable("Obj"));
    // Reading brings back the choices but neither the shown state nor the wait, and both are
    // checked below. They have to be started again separately.
    m_Selection->ReadSaveBuffer(saved);
    ASSERT_EQ(m_Selection->get_TotalCount(), 2);
    EXPECT_FALSE(m_Selection->get_IsShowing());
    EXPECT_FALSE(m_Selection->get_IsWaitInput());
    AdvSelection* text = m_Selection->get_Selections()->get_Item(0);
    EXPECT_EQ(Utf8(text->get_Text()), "Wait for my friend");
    // Asserted, because the next line reads the expression's text through this pointer.
    ASSERT_NE(text->get_Exp(), nullptr);
    EXPECT_EQ(Utf8(text->get_Exp()->get_Exp()), "courage=7");
    // Neither the view fields nor the history key are stored.
    EXPECT_EQ(text->get_PrefabName(), nullptr);
    EXPECT_FALSE(text->get_X().hasValue);

    EXPECT_TRUE(Graphics()->ClickObject(Str("Obj")));
    EXPECT_EQ(Utf8(m_Player->get_JumpManager()->get_Label()), "L");
    // The click above took a choice and so emptied the manager. The same buffer is read a second
    // time to try the text choice, which also shows that reading does not use the buffer up.
    m_Selection->ReadSaveBuffer(saved);
    m_Selection->SelectByIndex(0);
    // The restored expression works and is not just stored text: it sets the parameter to 7.
    EXPECT_EQ(Param("courage"), "7");
}

TEST_F(SelectionTest, OlderAndUnknownRecordsRestoreWhatTheyHold)
{
    BootFixture();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> record;
        int textChoices;
        const char* firstText; // of the first text choice
        bool hasExpression;
        // Number of messages expected in the log, whether about an unknown version or about a
        // record that could not be read.
        int errors;
    };
    const std::vector<Case> cases = {
        // Manager version 0: text choices only; a choice of version 0 holds a label and a text.
        {"v0 manager, v0 choice", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 'A', 2, 'h', 'i'}, 1, "hi", false, 0},
        // A version-1 choice with an empty expression has none.
        {"v0 manager, v1 choice", {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 'A', 1, 'x', 0}, 1, "x", false, 0},
        {"v1 manager, v1 choice with expression",
         {1,   0, 0,   0,   1,   0,   0,   0,   1,   0,   0,   0, 1, 'A', 1,
          'y', 9, 'c', 'o', 'u', 'r', 'a', 'g', 'e', '=', '2', 0, 0, 0,   0},
         1,
         "y",
         true,
         0},
        // An unknown manager version adds nothing; an unknown choice version keeps its defaults.
        {"v2 manager", {2, 0, 0, 0, 1, 0, 0, 0}, 0, "", false, 1},
        {"v1 manager, v3 choice", {1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, 1, "", false, 1},
        // A cut record restores nothing and says so.
        {"cut record", {1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0}, 0, "", false, 1},
        {"empty record", {}, 0, "", false, 0},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        // Something for the record to replace. It must be gone after every read, even after one
        // that restores nothing, such as the empty record, where the count has to be 0.
        m_Selection->AddSelection(Str("Old"), Str("old"), nullptr, nullptr, {}, {}, nullptr);
        m_Selection->ReadSaveBuffer(AdvTests::Bytes(c.record));
        // Asserted, because the first choice is fetched below according to the expected count.
        ASSERT_EQ(m_Selection->get_Selections()->get_Count(), c.textChoices) << c.name;
        EXPECT_EQ(m_Selection->get_SpriteSelections()->get_Count(), 0) << c.name;
        if (c.textChoices > 0)
        {
            AdvSelection* first = m_Selection->get_Selections()->get_Item(0);
            EXPECT_EQ(Utf8(first->get_Text()), c.firstText) << c.name;
            EXPECT_EQ(first->get_Exp() != nullptr, c.hasExpression) << c.name;
        }
        // The two messages are added up, so a case states only how many it expects. An unknown
        // version or a cut record gives 1; the empty record gives 0 and is not treated as an
        // error.
        size_t errors = ErrorsContaining("UnknownVersion") + ErrorsContaining("The saved choices were not read");
        EXPECT_EQ(errors, size_t(c.errors)) << c.name;
    }
}

// ---- Automatic play and the time limit ----

TEST_F(SelectionTest, InOrderAutomaticPlayTakesTheChoicesOfAPageOneAfterAnother)
{
    BootFixture();
    auto* automatic = ri2var::New<RovedEngine::GameObject>(Str("Automatic"))->AddComponent<AdvSelectionAutomatic>();
    automatic->set_SelectionType(AdvSelectionAutomaticType::InOrder);
    automatic->set_WaitTime(0.1f);
    // Gives the new component a frame of its own before the game starts.
    Frame();
    m_Engine->StartGame(Str("*Loop"));
    // Keeps the "selected" entries only. Each round through the label also logs its clearing,
    // showing and waiting, which would hide the order of the choices.
    auto taken = [this]
    {
        std::vector<std::string> events;
        for (const std::string& event : m_Events->Events())
            if (event.starts_with("selected"))
                events.push_back(event);
        return events;
    };
    // Each choice of "*Loop" jumps back to the same label, so one page is offered again and again.
    // There are three choices, and the fourth round shows what happens past the last one: the
    // position stays at 2 and does not go back to 0.
    ASSERT_TRUE(PlayUntil([&] { return taken().size() == 4; }));
    // Switched off at once, before a frame can take a fifth choice.
    automatic->set_Disable(true);
    EXPECT_EQ(taken(), (std::vector<std::string>{"selected Loop at 0", "selected Loop at 1", "selected Loop at 2",
                                                 "selected Loop at 2"}));
    // Positions are kept by page. Four rounds through the same page still make a single entry.
    EXPECT_EQ(automatic->get_PageIndices()->get_Count(), 1);

    // Disabled, it takes nothing and keeps its positions.
    ASSERT_TRUE(PlayUntil([this] { return m_Selection->get_IsWaitInput(); }));
    for (int frame = 0; frame < 40; ++frame)
        Frame();
    EXPECT_EQ(taken().size(), 4u);
    EXPECT_EQ(automatic->get_PageIndices()->get_Count(), 1);
    m_Engine->EndScenario();
    // The end of the scenario forgets the positions, so a later game starts each page at its first
    // choice.
    EXPECT_EQ(automatic->get_PageIndices()->get_Count(), 0);
}

TEST_F(SelectionTest, RandomAutomaticPlayTakesAnOfferedChoiceOnceItsWaitHasPassed)
{
    BootFixture();
    // No selection type is set, so this runs with the component's default. The default wait is
    // kept as well.
    auto* automatic = ri2var::New<RovedEngine::GameObject>(Str("Automatic"))->AddComponent<AdvSelectionAutomatic>();
    Frame();
    m_Engine->StartGame(Str("*Start"));
    ASSERT_TRUE(PlayUntil([this] { return m_Selection->get_IsWaitInput(); }, 0.25));

    // The default wait of 1 s counts from the wait's first update: 0, 0.25, ... 1.0.
    int frames = 0;
    // Runs bare frames without taps. The count holds exactly, because 0.25 and its sums have exact
    // binary values and 1.0 is reached without rounding. The limit of 100 ends the loop if nothing
    // is ever taken.
    while (m_Selection->get_IsWaitInput() && frames < 100)
    {
        Frame(0.25);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    // The last event is the clearing that follows a taken choice, so the choice itself is the one
    // before it.
    std::string taken = m_Events->Events().end()[-2];
    // The draw may fall on either offered choice. The hidden one must not turn up, and it would be
    // logged with a different label.
    EXPECT_TRUE(taken == "selected Wait at 0" || taken == "selected Alone at 1") << taken;
    // Positions belong to the in-order type; a random draw leaves none behind.
    EXPECT_EQ(automatic->get_PageIndices()->get_Count(), 0);
}

TEST_F(SelectionTest, AutomaticPlayTapsForAWaitForInputAfterItsWait)
{
    BootFixture();
    auto* automatic = ri2var::New<RovedEngine::GameObject>(Str("Automatic"))->AddComponent<AdvSelectionAutomatic>();
    automatic->set_WaitTime(0.5f);
    // The disabled round comes first and shows that nothing else answers the wait. Only then does
    // the enabled round prove that the tap came from the component.
    for (bool disabled : {true, false})
    {
        automatic->set_Disable(disabled);
        // tapped searches the transcript, so lines from before this round must not be in it.
        m_Log.Clear();
        m_Engine->StartGame(Str("*Tap"));
        int frames = 0;
        auto tapped = [this]
        {
            for (const std::string& line : Transcript())
                if (line.starts_with("run SayCommand Tap"))
                    return true;
            return false;
        };
        // Uses Frame and not PlayUntil, which would tap by itself. The 40 frames are 2 s, four
        // times the wait, so the disabled round has had ample time to go wrong.
        while (!tapped() && frames < 40)
        {
            Frame(0.05);
            ++frames;
        }
        EXPECT_EQ(tapped(), !disabled) << "disabled " << disabled;
        if (!disabled)
        {
            // The wait of 0.5 s is ten frames of 0.05 s. The other three leave room for the start
            // of the label and for the tap to take effect.
            EXPECT_LE(frames, 13);
        }
    }
}

TEST_F(SelectionTest, AutomaticPlayReleasesTheCommandsItIsMeantTo)
{
    BootFixture();
    auto* automatic = ri2var::New<RovedEngine::GameObject>(Str("Automatic"))->AddComponent<AdvSelectionAutomatic>();
    auto* receiver = ri2var::New<RovedEngine::GameObject>(Str("Director"))->AddComponent<AutomaticPlayReceiver>();
    // The message case is seen through this target; the other two kinds of release are read from
    // the interface and the page.
    m_Player->set_SendMessageTarget(receiver->get_gameObject());
    // With no wait, a single update is enough to release a command, so each case needs just one
    // call.
    automatic->set_WaitTime(0.0f);
    struct Case
    {
        const char* keyword;
        int32_t skipFlags;
        bool voicePlaying;
        const char* released; // "input", "page", "message" or ""
    };
    // The rows tell the two flags apart: 2 releases a Movie, and 1 releases a Text or Character
    // whose voice is playing. WaitInput and SendMessage go on with no flag at all, while Wait is
    // left alone even with both set.
    const Case cases[] = {
        {"WaitInput", 0, false, "input"},
        {"SendMessage", 0, false, "message"},
        {"Movie", 0, false, ""},
        {"Movie", 2, false, "input"},
        {"Text", 0, true, ""},
        {"Text", 1, true, "page"},
        {"Character", 1, true, "page"},
        {"Text", 1, false, ""}, // no voice: the page controller decides
        {"Wait", 3, true, ""},
    };
    for (const Case& c : cases)
    {
        Frame();
        auto* command = ri2var::New<NoteCommand>(nullptr);
        // The note command stands for the real one through its index alone. It is looked up by
        // keyword, so the cases do not depend on the numbers.
        command->set_CommandIndex(AdvCommandParser::FindCommandIndex(Str(c.keyword)));
        automatic->set_SkipFlags(c.skipFlags);
        m_SoundSystem->_voicePlaying = c.voicePlaying;
        // All three signals are reset, because a release left over from the case before would be
        // read as this one's.
        m_Ui->set_IsInputPressed(false);
        m_Page->_isInputRequested = false;
        receiver->_received = 0;

        // The component's callbacks are called directly, in the order begin and then update,
        // without playing a scenario.
        automatic->OnBeginCommand(command);
        automatic->OnUpdateWaitingCommand(command);
        // Names the first signal found, in the order input, page, message. An empty string means
        // that the command was left waiting.
        std::string released = m_Ui->get_IsInputPressed()  ? "input"
                               : m_Page->_isInputRequested ? "page"
                               : receiver->_received > 0   ? "message"
                                                           : "";
        EXPECT_EQ(released, c.released) << c.keyword << " flags " << c.skipFlags;
    }
}

TEST_F(SelectionTest, TheTimeLimitTakesItsChoiceOnceTheFrameTimesReachTheLimit)
{
    BootFixture();
    auto* limit = ri2var::New<RovedEngine::GameObject>(Str("Limit"))->AddComponent<AdvSelectionTimeLimit>();
    // Index 1 is "Go alone", since the choice with the false condition is not counted.
    limit->set_Index(1);
    Frame();
    m_Engine->StartGame(Str("*Start"));
    ASSERT_TRUE(PlayUntil([this] { return m_Selection->get_IsWaitInput(); }, 0.25));

    // The first update of the wait counts from 0; 40 more frames of 0.25 s make 10 s.
    int frames = 0;
    // No input is given here, so the choice can only be taken by the time limit.
    while (m_Selection->get_IsWaitInput() && frames < 100)
    {
        Frame(0.25);
        ++frames;
    }
    EXPECT_EQ(frames, 41);
    EXPECT_EQ(m_Events->Events().back(), "clear 0");
    // The limit takes the choice in the ordinary way: it is announced as selected first, and the
    // clearing comes last.
    EXPECT_EQ(m_Events->Events().end()[-2], "selected Alone at 1");
}

TEST_F(SelectionTest, ATimeLimitIndexOfNoChoiceIsLoggedOnceAndLeavesTheChoiceToThePlayer)
{
    BootFixture();
    auto* limit = ri2var::New<RovedEngine::GameObject>(Str("Limit"))->AddComponent<AdvSelectionTimeLimit>();
    limit->set_LimitTime(1.0f);
    // Two choices are offered, so 5 is out of range. The limit is shortened to 1 s so that it runs
    // out early in the loop below.
    limit->set_Index(5);
    Frame();
    ASSERT_TRUE(PlayToChoices("*Start"));
    // These 60 frames make 6 s, far beyond the limit. A new attempt on every frame after it would
    // fill the log, so a single error shows that the component tries once for this wait.
    for (int frame = 0; frame < 60; ++frame)
        Frame(0.1);
    EXPECT_EQ(ErrorsContaining("No choice has index 5"), 1u);
    EXPECT_TRUE(m_Selection->get_IsWaitInput());
    // The failed attempt has not used the choice up. The player can still take the first one,
    // which notes "Wait" as the target and raises "courage" from 0 to 1.
    m_Selection->SelectByIndex(0);
    EXPECT_EQ(Utf8(m_Player->get_JumpManager()->get_Label()), "Wait");
    EXPECT_EQ(Param("courage"), "1");
}
} // namespace SelectionTests
