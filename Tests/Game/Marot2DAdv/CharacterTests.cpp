// Characters in the story: the lip-sync drivers and smoothing, the idle sway's
// fades and amplitudes, the files a model description names, and the character
// model's loading and motion player.

#include "Game/Marot2DAdv/LipSyncSway.h"
#include "Tests/Game/Marot2DAdv/CharacterTestSupport.h"
#include "Tests/Game/Marot2DCore/Marot2DEngineScope.h"

#include <cmath>
#include <memory>

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
class LipSyncTest : public CharacterTest
{
};
class IdleSwayTest : public CharacterTest
{
};
class DescriptionTest : public CharacterTest
{
protected:
    // Returns the collected paths as plain strings, in their order. An exception from the parse or
    // the collecting passes through, which the tests of bad descriptions rely on.
    std::vector<std::string> Paths(const char* json, int32_t motionSoundMode = 0)
    {
        auto* settings = ri2var::New<Marot2DSettings>();
        settings->motionSoundMode = motionSoundMode;
        std::vector<std::string> paths;
        // The third argument is the folder the names are put under, so the expected paths all
        // begin with "chara/student/".
        for (String* path : *Marot2DModelDescription::CollectSubFilePaths(settings, Marot2D::Marot2DJson::Parse(S(json)),
                                                                          S("chara/student")))
            paths.push_back(Utf8(path));
        return paths;
    }
};
class CharacterModelTest : public CharacterTest
{
protected:
    // The engine scope is made after the base is set up and released before the base is torn down,
    // so it lives wholly inside it.
    void SetUp() override
    {
        CharacterTest::SetUp();
        m_Engine = std::make_unique<Marot2DEngineScope>();
    }
    void TearDown() override
    {
        m_Engine.reset();
        CharacterTest::TearDown();
    }

    // Builds the character from a json text and its files, always with the small model and default
    // settings.
    Marot2DCharacterModel* Character(const std::string& json, const std::map<std::string, std::string>& files)
    {
        auto* settings = ri2var::New<Marot2DSettings>();
        try
        {
            return ri2var::New<Marot2DCharacterModel>(
                Description("chara/student.model.json", json, files, SmallModel()), settings, 0, 100.0f);
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            ADD_FAILURE() << ri2var::ExceptionGetMessage(wrapper.GetException());
            // The message goes into the test's failure first. Throwing on then ends the test,
            // which could not continue without a character.
            throw;
        }
    }
    // Two values of P and no fades of its own, so any other fade a test reads must come from the
    // description.
    static constexpr const char* kMotion = "$fadein=0\n$fadeout=0\nP=0,1\n";
    std::unique_ptr<Marot2DEngineScope> m_Engine;
};
} // namespace

// ---- Lip-sync ----

TEST_F(LipSyncTest, TheVoiceLevelRisesAtOnceAndFallsInDampedSteps)
{
    auto* lipSync = ri2var::New<Marot2DLipSync>();
    EXPECT_FLOAT_EQ(lipSync->Smooth(true, 1.0f), 0.8f) << "from 0 a rise is followed almost at once";
    // Set by hand, so that the fall starts from a round 1 and not from the 0.8 reached above.
    lipSync->_previousLevel = 1.0f;
    // The first five steps multiply by 0.7, down to 0.16807. The last three multiply by 0.9:
    // 0.16807 × 0.9 = 0.151263, and so on. The fall is slower near the end.
    const float expected[] = {0.7f, 0.49f, 0.343f, 0.2401f, 0.16807f, 0.151263f, 0.136137f, 0.122523f};
    for (float value : expected)
        EXPECT_NEAR(lipSync->Smooth(true, 0.0f), value, 1e-6f);
    EXPECT_EQ(lipSync->Smooth(false, 0.4f), 0.4f) << "without smoothing the raw level";
}

// Relax writes the mouth only while it is still closing one that the voice opened. Before and
// after that the parameter belongs to whoever else sets it.
TEST_F(LipSyncTest, RelaxingClosesAnOpenMouthOnTheEighthFrameAndThenWritesNothing)
{
    Marot2DModelBase* model = ModelWith({"MouthOpen"});
    auto* lipSync = ri2var::New<Marot2DLipSync>();
    // A mark that no lip-sync step would write, so any touch would show.
    model->SetParameter(S("MouthOpen"), 7.0f);
    lipSync->Relax(model);
    EXPECT_EQ(Param(model, "MouthOpen"), 7.0f) << "a mouth never opened is not touched";
    // The level and one unsmoothed voice step put the driver into its open state. Setting the
    // parameter alone would not, as the check above shows.
    lipSync->_previousLevel = 1.0f;
    lipSync->ApplyVoiceLevel(model, false, 1.0f);
    model->SetParameter(S("MouthOpen"), 1.0f);
    int32_t frames = 0;
    // IsClosed is asked before each step, so the count is the number of Relax calls needed. The
    // limit of 20 turns a mouth that never closes into a failure instead of an endless loop.
    while (!lipSync->IsClosed() && frames < 20)
    {
        lipSync->Relax(model);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    model->SetParameter(S("MouthOpen"), 0.5f);
    lipSync->Relax(model);
    EXPECT_EQ(Param(model, "MouthOpen"), 0.5f) << "motions drive a closed mouth freely";
}

TEST_F(LipSyncTest, VowelsPickTheirShapeWithTheFirstVowelAsFallback)
{
    Marot2DModelBase* model = ModelWith({"MouthOpen", "MouthWide"});
    auto* lipSync = ri2var::New<Marot2DLipSync>();
    // The result is a hiragana vowel whichever script the letter comes from: katakana ki gives
    // hiragana i. The syllable n stands for itself, and a letter outside the groups counts as a.
    EXPECT_EQ(lipSync->FindVowel(u'\u304B'), u'\u3042') << "ka";
    EXPECT_EQ(lipSync->FindVowel(u'\u30AD'), u'\u3044') << "katakana ki";
    EXPECT_EQ(lipSync->FindVowel(u'\u3093'), u'\u3093') << "n";
    EXPECT_EQ(lipSync->FindVowel(u'x'), u'\u3042') << "in no group";

    auto* table = ri2var::New<LipSyncCharacterTable>(S("Student"));
    auto* a = ri2var::New<LipSyncVowelShape>(u'\u3042');
    a->_values->Add(ri2var::New<LipSyncParamValue>(S("MouthOpen"), 1.0f));
    auto* i = ri2var::New<LipSyncVowelShape>(u'\u3044');
    i->_values->Add(ri2var::New<LipSyncParamValue>(S("MouthWide"), 1.0f));
    // The shape for i goes in before the one for a, so the fallback must find a by its letter and
    // not by its place in the table.
    table->_shapes->Add(i);
    table->_shapes->Add(a);
    // Ki has the vowel i, whose shape opens MouthWide to 1. Blended from 0 that is 0.8.
    lipSync->ApplyVowel(model, u'\u304D', table); // ki
    EXPECT_FLOAT_EQ(Param(model, "MouthWide"), 0.8f);
    lipSync->ApplyVowel(model, u'\u304F', table); // ku: no shape, falls back to a
    EXPECT_FLOAT_EQ(Param(model, "MouthOpen"), 0.8f);

    // A table with neither shape leaves the mouth alone.
    auto* empty = ri2var::New<LipSyncCharacterTable>(S("Other"));
    // The vowel e is neither the u that is asked for nor the a it falls back to, so there is no
    // shape to apply.
    empty->_shapes->Add(ri2var::New<LipSyncVowelShape>(u'\u3048'));
    model->SetParameter(S("MouthOpen"), 0.3f);
    lipSync->ApplyVowel(model, u'\u304F', empty);
    EXPECT_FLOAT_EQ(Param(model, "MouthOpen"), 0.3f);
}

// ---- Idle sway ----

TEST_F(IdleSwayTest, TheSwayFadesInToItsAmplitudesAndFadesOutWritingZeroOnce)
{
    Marot2DModelBase* model = ModelWith({"HeadTurn", "HeadTilt", "BodyTurn", "BodyLean", "Breath"});
    auto* settings = ri2var::New<Marot2DSettings>();
    auto* sway = ri2var::New<Marot2DIdleSway>();
    // The first step only starts the fade. The next adds its 0.1 and reaches 0.5, so the full fade
    // takes 0.2, and the third step arrives at 1 and switches to on.
    sway->Step(model, settings, false, false, 0.0f, 0.1f);
    EXPECT_EQ(sway->GetState(), Marot2DIdleSway::kFadingIn);
    EXPECT_EQ(sway->GetWeight(), 0.0f) << "the first frame starts from weight 0";
    sway->Step(model, settings, false, false, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(sway->GetWeight(), 0.5f);
    sway->Step(model, settings, false, false, 0.0f, 0.1f);
    EXPECT_EQ(sway->GetState(), Marot2DIdleSway::kOn);

    // The peak of each wave: a quarter of its period.
    const float periods[] = {6.5345f, 3.5345f, 5.5345f, 15.5345f};
    const char* ids[] = {"HeadTurn", "HeadTilt", "BodyTurn", "BodyLean"};
    const float amplitudes[] = {7.5f, 4.0f, 5.0f, 2.0f};
    for (int32_t k = 0; k < 4; ++k)
    {
        // Puts the parameters back to their saved values, so that each reading holds one step of
        // the sway and not what earlier steps left.
        model->LoadParameters();
        // The fade is complete, so the weight is 1 and the peak shows the full amplitude. For
        // HeadTurn the time is 6.5345 / 4, about 1.634, and the value 7.5.
        sway->Step(model, settings, false, false, periods[k] / 4.0f, 0.016f);
        EXPECT_NEAR(Param(model, ids[k]), amplitudes[k], 1e-3f) << ids[k];
    }

    settings->idleSwayMode = 1;
    // With no fade-out time the weight is 0 after a single step. The state still passes through
    // fading out and needs one more step to reach off.
    settings->idleSwayFadeOut = 0.0f;
    sway->Step(model, settings, false, false, 1.0f, 0.016f);
    EXPECT_EQ(sway->GetState(), Marot2DIdleSway::kFadingOut);
    EXPECT_EQ(sway->GetWeight(), 0.0f);
    // A mark to show who writes last: the step that turns the sway off overwrites it with 0, and
    // the steps after that leave it alone.
    model->SetParameter(S("Breath"), 0.7f);
    sway->Step(model, settings, false, false, 1.0f, 0.016f);
    EXPECT_EQ(sway->GetState(), Marot2DIdleSway::kOff);
    EXPECT_EQ(Param(model, "Breath"), 0.0f) << "written once more with weight 0";
    model->SetParameter(S("Breath"), 0.7f);
    sway->Step(model, settings, false, false, 1.0f, 0.016f);
    EXPECT_EQ(Param(model, "Breath"), 0.7f) << "then nothing is written";
}

// ---- Description ----

TEST_F(DescriptionTest, TheNamedFilesRegisterInOrderUnderTheDescriptionsFolder)
{
    // The model's name gets its ".moc" extension, and a backslash in a texture's name becomes a
    // slash. The json's doubled backslash stands for a single one.
    EXPECT_EQ(Paths(R"({"model": "student", "textures": ["tex\\0.png", "1.png"]})"),
              (std::vector<std::string>{"chara/student/student.moc", "chara/student/tex/0.png",
                                        "chara/student/1.png"}));
    const char* full = R"({"model": "m", "textures": [], "pose": "p.json", "physics": "ph.json",
        "expressions": [{"name": "smile", "file": "smile.exp.json"}],
        "motions": {"Idle": [{"file": "idle", "sound": "hi.wav"}]}})";
    // The order is fixed by the collecting and not by the json: motions come before the pose, the
    // physics and the expressions, although the json names them last.
    EXPECT_EQ(Paths(full), (std::vector<std::string>{"chara/student/m.moc", "chara/student/idle.moc",
                                                     "chara/student/p.json", "chara/student/ph.json",
                                                     "chara/student/smile.exp.json"}));
    // With mode 1 the sound follows directly after its motion. With mode 0, used above, it is left
    // out.
    EXPECT_EQ(Paths(full, 1).at(2), "chara/student/hi.wav") << "a motion sound only when motion sounds play";
}

TEST_F(DescriptionTest, PathsLeadingOutOfTheFolderAreRefused)
{
    // The first five lead out: a rooted path, two steps up, one folder down and two up, a drive
    // letter and a web address. The last goes down one and up one, so it stays inside, and it is
    // returned as written, with its "..".
    const char* json = R"({"model": "m", "textures": ["/etc/passwd", "../../x.png", "a/../../y.png",
        "C:/z.png", "http://host/t.png", "a/../ok.png"]})";
    EXPECT_EQ(Paths(json), (std::vector<std::string>{"chara/student/m.moc", "chara/student/a/../ok.png"}));
    // A refused path is logged and left out while the rest go on. A missing model or motions of
    // the wrong kind throw instead.
    EXPECT_EQ(Logged("leads outside the description's folder"), 5u);
    EXPECT_THROW(Paths(R"({"textures": []})"), ri2var::Ri2VarExceptionWrapper) << "the model is required";
    EXPECT_THROW(Paths(R"({"model": "m", "textures": [], "motions": 3})"), ri2var::Ri2VarExceptionWrapper)
        << "motions that are no map";
}

// ---- Character model ----

TEST_F(CharacterModelTest, FadesAreDecimalIntegersAndAFailingEntryIsSkipped)
{
    // Each entry tries one form of a fade: a number, the same number as text, a fraction, text
    // with blanks around it, the lowest 32-bit integer, values past the highest one, and a blank
    // between digits.
    const char* json = R"({"model": "model", "textures": [], "motions": {
        "Idle": [{"file": "a", "fadeIn": 500}, {"file": "b", "fadeIn": "500", "fadeOut": 250},
                 {"file": "c", "fadeIn": 500.5}, {"file": "missing"}, {"file": "a"}],
        "Wide": [{"file": "d", "fadeIn": " 300\t", "fadeOut": "-2147483648"}, {"file": "e", "fadeIn": "9999999999"},
                 {"file": "f", "fadeIn": "2147483648"}, {"file": "g", "fadeIn": "3 0"}]},
        "expressions": [{"name": "smile", "file": "smile.json"}, {"name": "bad", "file": "nothing.json"}],
        "hitAreas": [{"name": "Head", "id": "Face"}],
        "initParams": [{"id": "P", "value": 0.5}]})";
    Marot2DCharacterModel* character = Character(
        json, {{"a.moc", kMotion}, {"b.moc", kMotion}, {"c.moc", kMotion}, {"d.moc", kMotion}, {"e.moc", kMotion},
               {"f.moc", kMotion}, {"g.moc", kMotion}, {"smile.json", R"({"params": []})"}});
    ASSERT_NE(character->get_Model(), nullptr);
    EXPECT_FLOAT_EQ(character->get_Width(), 4.0f) << "400 canvas units at 100 per unit";
    // Each motion is kept twice: the described one takes its fades from the description, the plain
    // one stays with the file's 0.
    EXPECT_EQ(character->FindMotion(S("a"))->_described->GetFadeIn(), 500);
    EXPECT_EQ(character->FindMotion(S("a"))->_plain->GetFadeIn(), 0) << "the plain motion keeps the file's";
    EXPECT_EQ(character->FindMotion(S("b"))->_described->GetFadeIn(), 500);
    EXPECT_EQ(character->FindMotion(S("b"))->_described->GetFadeOut(), 250);
    EXPECT_EQ(character->FindMotion(S("c")), nullptr) << "500.5 fails its entry";
    EXPECT_EQ(character->FindMotion(S("missing")), nullptr);
    // Of five entries two are left: c fails on its fraction, one file is missing, and the second
    // "a" is a repeat.
    EXPECT_EQ(character->_motionGroups->get_Item(S("Idle"))->get_Count(), 2) << "a file listed twice loads once";
    EXPECT_TRUE(character->SetExpression(S("smile")));
    // The expression's file is not there. That costs this one expression, and the load goes on.
    EXPECT_FALSE(character->SetExpression(S("bad")));
    // The starting value from initParams replaces the model's own 0.
    EXPECT_FLOAT_EQ(character->get_Model()->GetParameter(S("P")), 0.5f);
    // The message names the description, the file and the offending value, which is enough to find
    // the entry.
    EXPECT_EQ(Logged("Marot2D description chara/student.model.json: c.moc: 500.5"), 1u);
    // Blanks around the number pass, as a platform integer parse lets them; a
    // number past 32 bits fails its entry instead of wrapping.
    ASSERT_NE(character->FindMotion(S("d")), nullptr);
    EXPECT_EQ(character->FindMotion(S("d"))->_described->GetFadeIn(), 300);
    // The lowest 32-bit integer is still accepted. 2147483648 in entry f is one past the highest
    // and is refused.
    EXPECT_EQ(character->FindMotion(S("d"))->_described->GetFadeOut(), INT32_MIN);
    EXPECT_EQ(character->FindMotion(S("e")), nullptr);
    EXPECT_EQ(character->FindMotion(S("f")), nullptr);
    EXPECT_EQ(character->FindMotion(S("g")), nullptr);
    EXPECT_EQ(Logged("e.moc: 9999999999"), 1u);
}

// The middle of the 400 by 400 canvas, (200, 200), goes to the origin. The canvas counts downwards
// and the world upwards, so y changes its sign.
TEST_F(CharacterModelTest, ACanvasMapsCentredIntoWorldUnits)
{
    Marot2DCharacterModel* character = Character(R"({"model": "model", "textures": []})", {});
    RovedEngine::Matrix4x4 placement = character->get_Placement();
    const RovedEngine::Vector3 corner = placement.MultiplyPoint(RovedEngine::Vector3{0.0f, 0.0f, 0.0f});
    const RovedEngine::Vector3 point = placement.MultiplyPoint(RovedEngine::Vector3{300.0f, 100.0f, 0.0f});
    // The canvas origin is the top left corner: (0 - 200) / 100 = -2 across and (200 - 0) / 100 =
    // 2 up.
    EXPECT_FLOAT_EQ(corner.x, -2.0f);
    EXPECT_FLOAT_EQ(corner.y, 2.0f);
    EXPECT_FLOAT_EQ(point.x, (300.0f - 200.0f) / 100.0f);
    EXPECT_FLOAT_EQ(point.y, (200.0f - 100.0f) / 100.0f);
}

TEST_F(CharacterModelTest, RepeatingThePlayingMotionRestartsItOnlyForSomePlayTypes)
{
    Marot2DCharacterModel* character = Character(
        R"({"model": "model", "textures": [], "motions": {"Idle": [{"file": "a"}], "Greeting": [{"file": "b"}]}})",
        {{"a.moc", kMotion}, {"b.moc", kMotion}});
    struct Case
    {
        int32_t playType;
        bool restarts;
    };
    // Types 0, 2 and 4 start a new playback. Types 1 and 3 keep the one that is playing.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}})
    {
        // Type 0 restarts, so each case begins with a fresh playback, whatever the one before left
        // behind.
        ASSERT_TRUE(character->PlayMotion(S("b"), 0));
        Marot2DMotionPlayback* before = character->get_CurrentPlayback();
        // Set by hand to show that a kept playback is made live again: the flag must be false
        // afterwards on either path.
        before->_finished = true;
        ASSERT_TRUE(character->PlayMotion(S("b"), c.playType));
        EXPECT_EQ(character->get_CurrentPlayback() != before, c.restarts) << c.playType;
        // A kept playback takes on the new play type, so what follows its end is decided by the
        // latest call.
        EXPECT_EQ(character->get_CurrentPlayback()->_playType, c.playType);
        EXPECT_FALSE(character->get_CurrentPlayback()->_finished);
    }
    EXPECT_FALSE(character->PlayMotion(S("none"), 0));

    // The default group asked while it plays in group mode keeps its motion.
    ASSERT_TRUE(character->PlayGroup(S("Idle")));
    // Kept to compare the object itself: asking for the group again must return true without
    // starting a second playback.
    Marot2DMotionPlayback* idle = character->get_CurrentPlayback();
    EXPECT_TRUE(character->InDefaultGroup());
    EXPECT_TRUE(character->PlayGroup(S("Idle")));
    EXPECT_EQ(character->get_CurrentPlayback(), idle);
    EXPECT_FALSE(character->PlayGroup(S("Nothing")));
}

// UpdateMotionEnd acts on the play type once the queue has run out. The test rewrites the type on
// the current playback to go through three outcomes.
TEST_F(CharacterModelTest, PlayTypesDecideWhatFollowsTheEnd)
{
    Marot2DCharacterModel* character = Character(
        R"({"model": "model", "textures": [], "motions": {"Greeting": [{"file": "b"}]}})", {{"b.moc", kMotion}});
    Marot2DModelBase* model = character->get_Model();
    ASSERT_TRUE(character->PlayMotion(S("b"), Marot2DCharacterModel::kPlayRandomDefault));
    // The motion starts at 1 and is only two values long, so at 1000 it is well past its end. The
    // assert below makes sure that the queue is finished before the end is handled.
    gClockMSec = 1;
    character->get_MainQueue()->UpdateParam(model);
    gClockMSec = 1000;
    character->get_MainQueue()->UpdateParam(model);
    character->get_MainQueue()->UpdateParam(model);
    ASSERT_TRUE(character->get_MainQueue()->IsFinished());
    Marot2DMotionPlayback* playback = character->get_CurrentPlayback();
    character->UpdateMotionEnd();
    EXPECT_EQ(character->get_CurrentPlayback(), playback) << "no default group: nothing plays";
    // The playback is not marked finished when there was no group to go on with, unlike one that
    // plays once.
    EXPECT_FALSE(playback->_finished);

    // The queue is still finished, so changing the type is enough for the next call to treat the
    // same end as a loop's.
    playback->_playType = Marot2DCharacterModel::kPlayLoop;
    character->UpdateMotionEnd();
    EXPECT_NE(character->get_CurrentPlayback(), playback) << "a loop starts again";
    character->get_CurrentPlayback()->_playType = Marot2DCharacterModel::kPlayOnce;
    // The loop has just started a new motion. Stopping the queue brings on its end without moving
    // the clock.
    character->get_MainQueue()->StopAllMotions();
    character->UpdateMotionEnd();
    EXPECT_TRUE(character->get_CurrentPlayback()->_finished);
}

// Having no files is no exception: the character is built, its model is null, and one line is
// logged. Users of a character therefore have to check get_Model().
TEST_F(CharacterModelTest, ADescriptionWithoutFilesLeavesTheCharacterEmpty)
{
    auto* settings = ri2var::New<Marot2DSettings>();
    auto* character = ri2var::New<Marot2DCharacterModel>(
        Description("chara/s.model.json", R"({"model": "m", "textures": []})", {}, nullptr), settings, 0, 100.0f);
    EXPECT_EQ(character->get_Model(), nullptr);
    EXPECT_EQ(Logged("has no files loaded with it"), 1u);
}

TEST_F(CharacterModelTest, AModelThatFailsToLoadEndsTheLoadWithAnExceptionNamingItsFiles)
{
    // These bytes do not open the way a model file does, so the reader refuses them at the very
    // start.
    std::vector<uint8_t> bytes = {'m', 'o', 'x', 11};
    ByteArray* notAModel = ri2var::NewArray<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), notAModel->Data());
    auto* settings = ri2var::New<Marot2DSettings>();
    try
    {
        // Made directly and not through Character, which would report the expected exception as a
        // failure.
        ri2var::New<Marot2DCharacterModel>(
            Description("chara/student.model.json", R"({"model": "model", "textures": []})", {}, notAModel), settings,
            0, 100.0f);
        ADD_FAILURE() << "the load went on";
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        System::Exception* exception = wrapper.GetException();
        EXPECT_EQ(ri2var::ExceptionGetMessage(exception),
                  std::string("Marot2D description chara/student.model.json: model.moc: ") + Vocabulary::kWrongMagic);
        // The outer exception adds the description's path and the file's name in front of the
        // message. The reader's own stays inside it, and it is checked for null before its message
        // is read.
        ASSERT_NE(exception->get_InnerException(), nullptr) << "the reader's own exception is kept";
        EXPECT_EQ(ri2var::ExceptionGetMessage(exception->get_InnerException()), Vocabulary::kWrongMagic);
    }
}
