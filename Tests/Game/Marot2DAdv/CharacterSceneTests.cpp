// A character in a scene with the story's engine, page and sound manager: where
// its mouth takes its shape from (this character's voice, by the voice
// condition, or the typed text, which waits for the next page once the voice has
// spoken), the parameter table's row that feeds the model, clicks inside a named
// hit area, and the graphic kind's position, clear keyword and repeated graphic.

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/Marot2DAdv/AdvAssembly.h"
#include "Game/Marot2DAdv/Marot2DObject.h"
#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Marot2DAssembly.h"
#include "Game/Marot2DFramework/FrameworkAssembly.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Tests/Game/ADV/AudioFakes.h"
#include "Tests/Game/ADV/ParamTestSupport.h"
#include "Tests/Game/Marot2DAdv/CharacterTestSupport.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace Marot2D;
using Marot2DTests::CharacterTest;
using Marot2DTests::S;

namespace
{
// The model's time comes from here: SetUp puts it at 100 and Frame adds 33 before each update, so
// time passes only when a test asks for it.
int64_t gSceneClock = 0;
// MakeDelegate takes the function as a template argument, so it has to be a free function and its
// state a global.
int64_t SceneClock()
{
    return gSceneClock;
}

// A global for the same reason as the clock. It outlives a test, so the click test sets it to 0
// before counting.
int32_t gClicks = 0;
void CountClick(RovedEngine::UI::BaseEventData*)
{
    ++gClicks;
}

// Derives from ScriptTest, not from CharacterTest, and borrows only the static helpers of the
// latter. The tests set up the page, the voice and the settings by hand, build a Student and then
// step it with Frame.
class CharacterSceneTest : public ScriptTest
{
protected:
    CharacterSceneTest()
    {
        // Filled in the constructor, which runs before SetUp, so that the list is complete when
        // ScriptTest::SetUp starts.
        m_ExtraAssemblies = {Zurad::kAdvAssemblyName, kMarot2DAssemblyName, kMarot2DFrameworkAssemblyName,
                             kMarot2DAdvAssemblyName};
    }
    void SetUp() override
    {
        ScriptTest::SetUp();
        // This fixture does not inherit from CharacterTest, so the test framework would not run
        // that suite's setup by itself. Here it runs once for each test.
        CharacterTest::SetUpTestSuite();
        gSceneClock = 100;
        Marot2DClock::SetTimeSource(ri2var::MakeDelegate<Marot2DTimeSource, &SceneClock>());
        // Both ends of the order range are statics and outlive a test. They go back to the default
        // so that models drawn in an earlier test leave no trace here.
        DrawDataBase::s_TotalMinOrder = DrawDataBase::kDefaultDrawOrder;
        DrawDataBase::s_TotalMaxOrder = DrawDataBase::kDefaultDrawOrder;
        ClipManager::s_CheckRenderTextureSupport = false;
        auto* engineObject = ri2var::New<RovedEngine::GameObject>(S("Engine"));
        // The engine and the page controller sit on one object. Student hands the character the
        // engine alone, never the page or the sound manager.
        m_Engine = engineObject->AddComponent<Zurad::AdvEngine>();
        m_Page = engineObject->AddComponent<Zurad::AdvPageController>();
        m_Sound = ri2var::New<RovedEngine::GameObject>(S("Sound"))->AddComponent<Zurad::SoundManager>();
        // The fake lets a test write whether a voice plays and how loud it is, with no audio
        // behind it.
        m_Voice = ri2var::New<AdvTests::FakeSoundSystem>();
        m_Sound->set_System(m_Voice);
        m_Settings = ri2var::New<Marot2DSettings>();
    }
    void TearDown() override
    {
        // Time source and sound manager instance are statics that point into this test. They are
        // cleared before the base tears down, or the next test would start with them.
        Marot2DClock::SetTimeSource(nullptr);
        Zurad::SoundManager::s_Instance = nullptr;
        ScriptTest::TearDown();
    }

    // The character "Student" on an object of its own: a model of parameters only
    // (P, the mouth and the eyes) or, with a face, a square drawable "Face" of 100
    // canvas pixels at (0, 0) that is its hit area "Head".
    Marot2DObject* Student(bool withFace = false)
    {
        // Without a face the model starts from an empty shape, so it has no drawable and no hit
        // area. The collider test relies on that for a character without bounds.
        marot2d::ModelShape shape =
            withFace ? Marot2DTests::OnePart({Marot2DTests::Square("Face", 0, 0, 100)}) : marot2d::ModelShape{};
        // Each row gives the lowest, highest and starting value: the mouth starts closed at 0, the
        // eyes open at 1.
        shape.params = {{"P", -1, 1, 0}, {"MouthOpen", 0, 1, 0}, {"EyeOpenL", 0, 1, 1}, {"EyeOpenR", 0, 1, 1}};
        if (!withFace)
            shape.parts = {marot2d::PartShape{"Part", false, true, false, {}, {}}};
        // The area's name "Head" differs from the drawable's id "Face", so a test that finds
        // "Head" has gone through the description's mapping.
        const char* json = withFace ? R"({"model": "model", "textures": [], "hitAreas": [{"name": "Head", "id": "Face"}]})"
                                    : R"({"model": "model", "textures": []})";
        Zurad::DirectAssetFile* description = CharacterTest::Description(
            "chara/student.model.json", json, {}, Marot2DTests::Bytes(marot2d::WriteModel(shape, {})));
        auto* object = ri2var::New<RovedEngine::GameObject>(S("Student"))->AddComponent<Marot2DObject>();
        // The 100 is canvas pixels per world unit, so the 100 pixel square is one unit wide in the
        // scene.
        object->InitWith(S("Student"), m_Engine, description, m_Settings, 100.0f, 0);
        return object;
    }
    // Goes through the character's model to the model inside it. The first is null when loading
    // failed, so tests assert get_Model() before they call this.
    float Mouth(Marot2DObject* student) { return student->get_Model()->get_Model()->GetParameter(S("MouthOpen")); }
    void Frame(Marot2DObject* student)
    {
        // The clock moves first, so the update sees 33 more than the frame before.
        gSceneClock += 33;
        student->UpdateFrame();
    }
    void Speaks(const char* label, float level)
    {
        // The label on the sound manager says whose voice it is, the fake says that it sounds and
        // how loud. The voice goes on over later frames until a test clears _voicePlaying.
        m_Sound->set_VoiceCharacterLabel(S(label));
        m_Voice->_voicePlaying = true;
        m_Voice->_voiceLevel = level;
    }
    void PageOf(const char* speaker, Zurad::AdvPageStatus status, const char* text = "")
    {
        // Writes the page's state piece by piece, the status straight into its field. The page is
        // not run, so a test that needs the begin-text event raises it itself.
        m_Page->set_CharacterLabel(S(speaker));
        m_Page->_status = status;
        m_Page->set_SaveText(S(text));
        m_Page->set_CurrentTextLength(0);
    }

    Zurad::AdvEngine* m_Engine = nullptr;
    Zurad::AdvPageController* m_Page = nullptr;
    Zurad::SoundManager* m_Sound = nullptr;
    AdvTests::FakeSoundSystem* m_Voice = nullptr;
    Marot2DSettings* m_Settings = nullptr;
    LogCapture m_Log;
};
} // namespace

// Under condition 0 this character's voice is enough, whoever the page belongs to. Under condition
// 2 the page's speaker must be the same character too, and under condition 1 the voice does not
// move the mouth even when both match.
TEST_F(CharacterSceneTest, OnlyThisCharactersVoiceMovesTheMouthAndConditionTwoNeedsThePagesSpeaker)
{
    struct Case
    {
        const char* voiceOf;
        const char* speaker;
        int32_t condition;
        bool moves;
    };
    // The second row is the counterpart of the first: the page is the student's but the voice is
    // not, and the mouth stays shut. The last two rows differ only in the page's speaker, which
    // shows that condition 2 depends on it.
    for (const Case c : {Case{"Student", "Friend", 0, true}, Case{"Friend", "Student", 0, false},
                         Case{"Student", "Student", 1, false}, Case{"Student", "Friend", 2, false},
                         Case{"Student", "Student", 2, true}})
    {
        SCOPED_TRACE(std::string(c.voiceOf) + " speaking, page of " + c.speaker + ", condition " +
                     std::to_string(c.condition));
        m_Settings->voiceCondition = c.condition;
        // A new character for each case, because the smoothed level and the latch carry over from
        // frame to frame. A reused one would not start from a closed mouth, and 0.64 would no
        // longer be the result.
        Marot2DObject* student = Student();
        ASSERT_NE(student->get_Model(), nullptr);
        // Waiting for input: the text source stays off, so only the voice can open the mouth.
        PageOf(c.speaker, Zurad::AdvPageStatus::WaitInputPageEnd);
        Speaks(c.voiceOf, 0.2f);
        Frame(student);
        // Level 0.2 × scale 5 from a closed mouth: smoothed to 0.8, blended at 0.8.
        EXPECT_FLOAT_EQ(Mouth(student), c.moves ? 0.64f : 0.0f);
        // The latch goes on in the same frame as the voice moves the mouth. A voice that is
        // refused leaves it off, so it does not hold back the typed text.
        EXPECT_EQ(student->get_VoiceLatch(), c.moves);
    }
}

// One page is followed through its stages: another character's text, this character's text, the
// voice, the silence after it, and the next page. The steps build on each other, so their order
// matters.
TEST_F(CharacterSceneTest, TheTypedTextShapesTheMouthUntilTheVoiceSpokeThenWaitsForTheNextPage)
{
    // The table carries the character's label and one shape: the vowel a opens the mouth fully, to
    // 1.
    auto* table = ri2var::New<LipSyncCharacterTable>(S("Student"));
    auto* open = ri2var::New<LipSyncVowelShape>(u'\u3042');
    open->_values->Add(ri2var::New<LipSyncParamValue>(S("MouthOpen"), 1.0f));
    table->_shapes->Add(open);
    m_Settings->characterTables = ri2var::NewArray<LipSyncCharacterTable*>(1);
    m_Settings->characterTables->Data()[0] = table;
    Marot2DObject* student = Student();
    ASSERT_NE(student->get_Model(), nullptr);

    // The status says that text is being typed and the letter has a shape, so the speaker's name
    // is the one thing that keeps the mouth shut here.
    PageOf("Friend", Zurad::AdvPageStatus::SendChar, "\u3042");
    Frame(student);
    EXPECT_FLOAT_EQ(Mouth(student), 0.0f) << "another character's text";
    PageOf("Student", Zurad::AdvPageStatus::SendChar, "\u3042");
    Frame(student);
    // From a closed mouth the blend gives 0 + (1 - 0) × 0.8 = 0.8.
    EXPECT_FLOAT_EQ(Mouth(student), 0.8f) << "the vowel's shape, blended at 0.8";

    Speaks("Student", 0.2f);
    Frame(student);
    EXPECT_TRUE(student->get_VoiceLatch());
    // The page is still the student's and still typing, so without the latch the text would take
    // the mouth back at once.
    m_Voice->_voicePlaying = false;
    Frame(student);
    // The bound tells the two sources apart: the vowel's shape would leave the mouth above 0.75,
    // as the end of this test shows, while relaxing brings it under 0.2.
    EXPECT_LT(Mouth(student), 0.2f) << "the voice has spoken on this page: the text waits, the mouth relaxes";
    // The next page's text begins.
    m_Page->get_OnBeginText()->Invoke(m_Page);
    // The event clears the latch at once, with no frame in between. Nothing else on the page has
    // changed, so the next frame finds the same text and speaker.
    EXPECT_FALSE(student->get_VoiceLatch());
    Frame(student);
    // From an opening x the blend gives 0.8 + 0.2x, which depends on how far the mouth had
    // relaxed. Hence a lower bound and not an exact value.
    EXPECT_GT(Mouth(student), 0.75f);
}

// The row is chosen by the character's label: "Friend" has a row of its own with -0.4, which must
// not reach the student.
TEST_F(CharacterSceneTest, TheParameterTableRowOfTheLabelFeedsTheModelEveryFrame)
{
    // The sheet has a row of column names, a row of types, a blank row and then the data. The
    // settings' table name is left as it is, so its default has to lead to this sheet.
    m_Engine->get_Param()->ParseGrid(AdvTests::SheetGrid("Marot2DParams{}", "\tP\tMood\n"
                                                                            "\tFloat\tString\n"
                                                                            "\t\t\n"
                                                                            "Student\t0.7\thappy\n"
                                                                            "Friend\t-0.4\tcalm\n"),
                                     nullptr);
    Marot2DObject* student = Student();
    ASSERT_NE(student->get_Model(), nullptr);
    Marot2DRovedModel* model = student->get_Model()->get_Model();
    Frame(student);
    EXPECT_FLOAT_EQ(model->GetParameter(S("P")), 0.7f) << "the row of the character's label";
    // A column that is not a number is reported and passed over, and the row's other column still
    // reaches the model. The count is taken after a single frame.
    EXPECT_EQ(m_Log.CountContaining("parameter Mood of type String is not a number"), 1u);
    // Writing 0 by hand shows that the row is applied again on each update and not just once at
    // the start: a value set from outside lasts until the next frame.
    model->SetParameter(S("P"), 0.0f);
    Frame(student);
    EXPECT_FLOAT_EQ(model->GetParameter(S("P")), 0.7f) << "fed again on the next frame";

    // The table is still there with its 0.7, so P staying at its starting 0 comes from the empty
    // name alone.
    m_Settings->parameterTableName = S("");
    Marot2DObject* unfed = Student();
    Frame(unfed);
    EXPECT_FLOAT_EQ(unfed->get_Model()->get_Model()->GetParameter(S("P")), 0.0f) << "an empty name feeds nothing";
}

TEST_F(CharacterSceneTest, AClickCountsInsideTheHitAreaTheRowNames)
{
    // The character is put straight into the graphic's field, which skips the graphic's own way of
    // loading one.
    auto* graphic = ri2var::New<RovedEngine::GameObject>(S("StudentGraphic"))->AddComponent<AdvGraphicObjectMarot2D>();
    Marot2DObject* student = Student(true);
    ASSERT_NE(student->get_Model(), nullptr);
    graphic->_marot2D = student;
    // No frame runs in this test, so the model is updated once by hand before its hit area is
    // asked for.
    student->get_Model()->get_Model()->Update();
    // The area's name stands in Arg6 of the row. The command column is empty and Arg1 carries the
    // character's label.
    auto* grid = ri2var::New<Zurad::StringGrid>(S("fixture:click"), Zurad::StringGridType::Tsv,
                                                S("Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\n"
                                                  "\tStudent\t\t\t\t\tHead\n"));
    // The header line is not data, so the row is taken from the grid's first data index.
    Zurad::StringGridRow* row = grid->get_Rows()->get_Item(grid->get_DataTopIndex());
    auto* callback = ri2var::MakeDelegate<Zurad::AdvGraphicClickCallback, &CountClick>();
    // There is no event system behind the pointer. The test fills in the raycast's world position
    // and nothing more.
    auto* pointer = ri2var::New<RovedEngine::UI::PointerEventData>(static_cast<RovedEngine::UI::EventSystem*>(nullptr));
    // Clicks are written in canvas pixels, where the square is easy to see, and this matrix takes
    // them into the world.
    RovedEngine::Matrix4x4 placement = student->get_Model()->get_Placement();
    struct Case
    {
        float canvasX, canvasY;
        int32_t clicks;
    };
    gClicks = 0;
    // The square covers 0 to 100 both ways. (50, 50) is its middle and lands at (-1.5, 1.5) in the
    // world, (150, 50) is 50 pixels past the right edge, and (50, 99) is just inside the far edge.
    for (const Case c : {Case{50, 50, 1}, Case{150, 50, 0}, Case{50, 99, 1}})
    {
        const RovedEngine::Vector3 at = placement.MultiplyPoint(RovedEngine::Vector3{c.canvasX, c.canvasY, 0});
        pointer->pointerCurrentRaycast.worldPosition = at;
        const int32_t before = gClicks;
        // Called through the base class's method, so what runs is the override of the Marot2D
        // kind.
        ri2var::CallVirtual<&Zurad::AdvGraphicObject::HandleClick>(graphic, pointer, row, callback);
        EXPECT_EQ(gClicks - before, c.clicks) << c.canvasX << "," << c.canvasY;
    }
    // With a null pointer event the call neither throws nor counts, so the total stays at the two
    // clicks that hit.
    ri2var::CallVirtual<&Zurad::AdvGraphicObject::HandleClick>(graphic, nullptr, row, callback);
    EXPECT_EQ(gClicks, 2) << "a click without a pointer position is ignored";
}

TEST_F(CharacterSceneTest, ThePositionInTheFourthColumnKeepsTheExpressionAndTheSameGraphicKeepsItsCharacter)
{
    auto* graphic = ri2var::New<RovedEngine::GameObject>(S("StudentGraphic"))->AddComponent<AdvGraphicObjectMarot2D>();
    Marot2DObject* student = Student();
    graphic->_marot2D = student;
    // The model has no expression at all, so any attempt to apply one by name would show in the
    // log.
    graphic->_expressionName = S("smile");
    // A draw without a motion whose fourth column is a number: a position.
    auto* moved = ri2var::New<Zurad::AdvGraphicDrawArg>();
    // The fourth column can hold an expression's name or a position. Here the text "120" comes
    // with an X, and that makes it a position.
    moved->set_Arg4(S("120"));
    moved->set_X(120.0f);
    ri2var::CallVirtual<&Zurad::AdvGraphicObject::ApplyKindArguments>(graphic, moved);
    EXPECT_EQ(Utf8(graphic->get_ExpressionName()), "smile");
    EXPECT_EQ(m_Log.CountContaining("no such Marot2D expression"), 0u);
    // The clear keyword in the same column without a position.
    auto* cleared = ri2var::New<Zurad::AdvGraphicDrawArg>();
    // No X is set this time, so the column is read as a word, and "clear" empties the kept name.
    cleared->set_Arg4(S("clear"));
    ri2var::CallVirtual<&Zurad::AdvGraphicObject::ApplyKindArguments>(graphic, cleared);
    EXPECT_EQ(Utf8(graphic->get_ExpressionName()), "");

    // The graphic already shown: the character stays as it is.
    auto* shown = ri2var::New<Zurad::GraphicInfoList>();
    // Handing ShowGraphic the same pointer as the last graphic is what makes it a repeat. The list
    // is empty, so it has no graphic a new character could be built from.
    graphic->_lastGraphic = shown;
    ri2var::CallVirtual<&Zurad::AdvGraphicObject::ShowGraphic>(graphic, shown, 0.0f);
    // Compares the object itself: a character rebuilt from the same data would not pass, as it
    // would have lost its running motion and expression.
    EXPECT_EQ(graphic->get_Marot2D(), student);
}

TEST_F(CharacterSceneTest, BoxClickCollidersTakeTheModelsBoundsInTheirOwnSpace)
{
    // The collider needs the physics bindings, a world and the module, made in this order. The end
    // of the test takes them down in reverse. The world is never stepped, so the gravity has no
    // effect.
    RegisterPhysics2DInternalCalls();
    CreatePhysics2DWorld(Vector2f(0.0f, -9.81f));
    CreatePhysics2DModule();
    auto* graphic = ri2var::New<RovedEngine::GameObject>(S("StudentGraphic"))->AddComponent<AdvGraphicObjectMarot2D>();
    // The collider's object is moved and scaled: offset and size are in its own units.
    auto* clickObject = ri2var::New<RovedEngine::GameObject>(S("Click"));
    // Position and scale differ from the defaults, and the two scales from each other, so a
    // missing offset, a missing division or swapped axes would each give a wrong number.
    clickObject->get_transform()->set_position(RovedEngine::Vector3{1.0f, 1.0f, 0.0f});
    clickObject->get_transform()->set_localScale(RovedEngine::Vector3{2.0f, 4.0f, 1.0f});
    auto* box = clickObject->AddComponent<RovedEngine::BoxCollider2D>();
    // A mark the fit would not produce, so an untouched collider can be told from a fitted one.
    box->set_offset(RovedEngine::Vector2{7.0f, 7.0f});
    graphic->get_ClickColliders()->Add(box);

    // A character without hit areas has no bounds: the collider keeps its own.
    graphic->_marot2D = Student();
    graphic->FitClickColliders();
    EXPECT_FLOAT_EQ(box->get_offset().x, 7.0f);

    Marot2DObject* student = Student(true);
    graphic->_marot2D = student;
    // The bounds come from the updated model, and no frame runs here to update it.
    student->get_Model()->get_Model()->Update();
    RovedEngine::Rect bounds{};
    ASSERT_TRUE(student->GetBounds(bounds));
    // Rules out an empty box, with which the size checks below would compare zeros and prove
    // nothing.
    ASSERT_GT(bounds.get_width(), 0.0f);
    // The student's one hit area is her whole box.
    auto* areas = student->get_Model()->GetAllAreaRects(student->get_transform()->get_localToWorldMatrix());
    ASSERT_EQ(areas->get_Count(), 1);
    RovedEngine::Rect head{};
    ASSERT_TRUE(areas->TryGetValue(S("Head"), head));
    EXPECT_FLOAT_EQ(head.get_width(), bounds.get_width());
    graphic->FitClickColliders();
    // World to collider space: take off the object's position, then divide by its scale. The
    // square's centre is (-1.5, 1.5) and its side 1, so the offset is (-1.5 - 1) / 2 = -1.25 and
    // (1.5 - 1) / 4 = 0.125, and the size 0.5 by 0.25.
    EXPECT_NEAR(box->get_offset().x, (bounds.get_center().x - 1.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(box->get_offset().y, (bounds.get_center().y - 1.0f) / 4.0f, 1e-5f);
    EXPECT_NEAR(box->get_size().x, bounds.get_width() / 2.0f, 1e-5f);
    EXPECT_NEAR(box->get_size().y, bounds.get_height() / 4.0f, 1e-5f);
    // The collider goes with its world.
    RovedEngine::Object::DestroyImmediate(clickObject);
    // The module goes before the world, the reverse of how they were made, and both after the
    // collider that lived in them.
    DestroyPhysics2DModule();
    DestroyPhysics2DWorld();
}

// A name is looked up among the motions first and among the groups second. When neither has it,
// the call returns false and the motion that was playing goes on.
TEST_F(CharacterSceneTest, AMotionNamePlaysThatMotionElseOneOfTheGroupOfThatName)
{
    auto* graphic = ri2var::New<RovedEngine::GameObject>(S("StudentGraphic"))->AddComponent<AdvGraphicObjectMarot2D>();
    constexpr const char* kMotion = "$fadein=0\n$fadeout=0\nP=0,1\n";
    // Each group holds a single file, so the pick from a group is certain and the test can name
    // the motion it expects. A motion is known by its file's name.
    Zurad::DirectAssetFile* description = CharacterTest::Description(
        "chara/student.model.json",
        R"({"model": "model", "textures": [], "motions": {"Idle": [{"file": "a"}], "Wave": [{"file": "b"}]}})",
        {{"a.moc", kMotion}, {"b.moc", kMotion}}, CharacterTest::SmallModel());
    // Built here and not with Student, whose description has no motions.
    auto* student = ri2var::New<RovedEngine::GameObject>(S("Student"))->AddComponent<Marot2DObject>();
    student->InitWith(S("Student"), m_Engine, description, m_Settings, 100.0f, 0);
    ASSERT_NE(student->get_Model(), nullptr);
    graphic->_marot2D = student;
    struct Case
    {
        const char* name;
        bool found;
        const char* playing; // the motion playing afterwards
    };
    // "b" is a motion. "Idle" and "Wave" are no motions but groups, which lead to "a" and "b".
    // "dance" is neither, so "b" from the row before is still playing.
    for (const Case c : {Case{"b", true, "b"}, Case{"Idle", true, "a"}, Case{"Wave", true, "b"}, Case{"dance", false, "b"}})
    {
        EXPECT_EQ(graphic->PlayMotion(S(c.name), 0), c.found) << c.name;
        Marot2DMotionPlayback* playing = student->get_Model()->get_CurrentPlayback();
        ASSERT_NE(playing, nullptr) << c.name;
        EXPECT_EQ(Utf8(playing->_entry->_name), c.playing) << c.name;
        EXPECT_EQ(Utf8(graphic->get_MotionName()), c.name) << "kept for the save data, found or not";
    }
}
