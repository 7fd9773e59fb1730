// The character on stage: the object's frame order (the first frame's idle
// motion and instant pose, later frames restored first), the lip-sync modes,
// the graphic kind's expressions and save state, and the sample character
// loaded from its description: idle, the greeting with the raised arm, the smile.

#include "Game/Marot2DAdv/Marot2DObject.h"
#include "Tests/Game/Marot2DAdv/CharacterTestSupport.h"
#include "Tests/Game/Marot2DCore/Marot2DEngineScope.h"
#include "Tools/Marot2D/SampleCharacter.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
// Runs a Marot2D character one update at a time on a clock set by hand, and reads the parameters
// and part opacities that come out. Characters are built from descriptions whose files sit in
// memory: a small one with a constant idle motion, or the sample character. After the first frame
// an update begins by restoring the saved parameters, so a value written from outside lasts only
// if it is saved too. The hook must exist before a character is built, because its settings go
// into InitWith. The expression and save state tests use a graphic object with no character shown.
class CharacterObjectTest : public CharacterTest
{
protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        m_Engine = std::make_unique<Marot2DEngineScope>();
        m_Hook = ri2var::New<Marot2DForZurad>();
        Marot2DForZurad::s_Instance = m_Hook;
    }
    void TearDown() override
    {
        Marot2DForZurad::s_Instance = nullptr;
        m_Engine.reset();
        CharacterTest::TearDown();
    }

    // A character whose idle motion holds P at 0.5 and whose pose has two arms.
    Marot2DObject* Student()
    {
        auto* object = ri2var::New<Marot2DObject>();
        // With no fade-in the motion counts in full from the first frame, and with every sample at
        // 0.5 the value of P does not depend on when it is read.
        Zurad::DirectAssetFile* description = Description(
            "chara/student.model.json",
            R"({"model": "model", "textures": [], "motions": {"Idle": [{"file": "idle"}]}})",
            {{"idle.moc", "$fadein=0\n$fadeout=0\nP=0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5\n"}}, SmallModel());
        object->InitWith(S("Student"), nullptr, description, m_Hook->get_Settings(), 100.0f, 0);
        return object;
    }

    std::unique_ptr<Marot2DEngineScope> m_Engine;
    Marot2DForZurad* m_Hook = nullptr;
};
} // namespace

TEST_F(CharacterObjectTest, TheFirstFrameAppliesTheIdleMotionAndLaterFramesRestoreFirst)
{
    Marot2DObject* student = Student();
    ASSERT_NE(student->get_Model(), nullptr);
    Marot2DRovedModel* model = student->get_Model()->get_Model();
    gClockMSec = 100;
    student->UpdateFrame();
    EXPECT_FLOAT_EQ(model->GetParameter(S("P")), 0.5f) << "the idle motion begun by Init";
    EXPECT_TRUE(student->get_Model()->get_FirstFrameDone());
    // Written after the save: restored away at the next frame before the motion runs.
    model->SetParameter(S("MouthOpen"), 0.9f);
    gClockMSec = 133;
    student->UpdateFrame();
    EXPECT_FLOAT_EQ(model->GetParameter(S("MouthOpen")), 0.0f);
}

TEST_F(CharacterObjectTest, LipSyncModeOneLeavesTheMouthAndOtherModesRelaxIt)
{
    struct Case
    {
        int32_t mode;
        float mouth;
    };
    // Mode 1 leaves the mouth at 1.0, while 4 and -1 both bring it down to 0.2 in a single update,
    // with the clock standing still.
    for (const Case c : {Case{1, 1.0f}, Case{4, 0.2f}, Case{-1, 0.2f}})
    {
        m_Hook->get_Settings()->lipSyncMode = c.mode;
        Marot2DObject* student = Student();
        Marot2DRovedModel* model = student->get_Model()->get_Model();
        gClockMSec = 100;
        student->UpdateFrame();
        // An open mouth in the saved state, as a voice would have left it.
        model->SetParameter(S("MouthOpen"), 1.0f);
        // The next update restores before anything else, so without this save the 1.0 would be
        // lost and mode 1 would read the old value.
        model->SaveParameters();
        student->get_LipSync()->_closed = false;
        student->UpdateFrame();
        EXPECT_FLOAT_EQ(model->GetParameter(S("MouthOpen")), c.mouth) << c.mode;
    }
}

TEST_F(CharacterObjectTest, ExpressionsAreSetClearedAndKeptByName)
{
    auto* object = ri2var::New<AdvGraphicObjectMarot2D>();
    object->_expressionName = S("smile");
    EXPECT_TRUE(object->SetExpression(S("")));
    EXPECT_EQ(Utf8(object->get_ExpressionName()), "");
    EXPECT_TRUE(object->SetExpression(S("clear")));
    EXPECT_EQ(Utf8(object->get_ExpressionName()), "");
    // The result tells whether the expression could be shown, not whether the name was taken: it
    // is false here, and the name is still kept.
    EXPECT_FALSE(object->SetExpression(S("smile"))) << "no character shown yet";
    EXPECT_EQ(Utf8(object->get_ExpressionName()), "smile");
}

TEST_F(CharacterObjectTest, TheKindStateIsVersionZeroMotionPlayTypeAndExpression)
{
    auto* object = ri2var::New<AdvGraphicObjectMarot2D>();
    object->_motionName = S("Greeting");
    object->_playType = 4;
    object->_expressionName = S("smile");
    ByteArray* bytes = Zurad::BinaryBufferUtil::ToBuffer([object](Zurad::BinaryWriter* writer) {
        ri2var::CallVirtual<&Zurad::AdvGraphicObject::WriteKindState>(object, writer);
    });
    Zurad::BinaryBufferUtil::ReadBuffer(bytes, [](Zurad::BinaryReader* reader) {
        // The buffer holds bare values with no names, so they have to be read back in the order
        // and types written: number, text, number, text.
        EXPECT_EQ(reader->ReadInt32(), 0);
        EXPECT_EQ(Utf8(reader->ReadString()), "Greeting");
        EXPECT_EQ(reader->ReadInt32(), 4);
        EXPECT_EQ(Utf8(reader->ReadString()), "smile");
    });
}

namespace
{
// The sample character from its description and files (the textures left
// empty), as the story loads it.
Marot2DObject* SampleCharacter(Marot2DSettings* settings)
{
    Zurad::DirectAssetFile* description = nullptr;
    std::vector<marot2d::SampleFile> files = marot2d::SampleCharacterFiles();
    // Two passes, because the other files are added to the description's own list and it must
    // exist before them, wherever it stands among the sample's files. A file with the description
    // role is required.
    for (const marot2d::SampleFile& file : files)
        if (file.role == "description")
            description = CharacterTest::File(std::string("chara/") + file.path,
                                              std::string(file.bytes.begin(), file.bytes.end()));
    for (const marot2d::SampleFile& file : files)
        if (file.role != "description")
            description->_subFileList->Add(
                CharacterTest::File("chara/" + file.path, std::string(file.bytes.begin(), file.bytes.end())));
    for (const char* texture : marot2d::kSampleTextureFiles)
        description->_subFileList->Add(CharacterTest::File(std::string("chara/") + texture, std::string()));
    auto* object = ri2var::New<Marot2DObject>();
    // InitWith builds the model from the description and its list, so the files have to be in it
    // by now.
    object->InitWith(S("Student"), nullptr, description, settings, 100.0f, 0);
    return object;
}

float PartOpacity(Marot2DRovedModel* model, const char* part)
{
    return model->GetPartsOpacity(model->GetPartsIndex(PartsID::GetInstance(S(part))));
}
} // namespace

TEST_F(CharacterObjectTest, TheSampleCharacterIdlesGreetsWithItsArmRaisedAndSmiles)
{
    Marot2DObject* student = SampleCharacter(m_Hook->get_Settings());
    ASSERT_NE(student->get_Model(), nullptr);
    Marot2DCharacterModel* character = student->get_Model();
    Marot2DRovedModel* model = character->get_Model();
    EXPECT_NE(character->get_Pose(), nullptr);
    EXPECT_NE(character->get_Physics(), nullptr);
    EXPECT_EQ(character->_hitAreas->get_Count(), 2);
    gClockMSec = 100;
    student->UpdateFrame();
    EXPECT_TRUE(character->InDefaultGroup()) << "the idle group from the start";
    // The first frame sets the pose at once, with no cross-fade: one arm is fully shown and the
    // other fully hidden.
    EXPECT_FLOAT_EQ(PartOpacity(model, marot2d::kSampleArmParts[0]), 1.0f);
    EXPECT_FLOAT_EQ(PartOpacity(model, marot2d::kSampleArmParts[1]), 0.0f);

    ASSERT_TRUE(character->PlayGroup(S(marot2d::kSampleGreetingGroup)));
    ASSERT_TRUE(character->SetExpression(S(marot2d::kSampleSmileExpression)));
    float hairMoved = 0.0f;
    // Twenty steps of 33 ms take the clock from 100 to 760, long enough for the arms to change
    // over and the smile to reach its full value of 1.
    for (int frame = 1; frame <= 20; ++frame)
    {
        gClockMSec = 100 + 33 * frame;
        m_Engine->NextFrame();
        student->UpdateFrame();
        // The largest sway in either direction is kept, because the hair may be passing through
        // zero again on the last frame.
        hairMoved = std::max(hairMoved, std::fabs(model->GetParameter(S("HairSway"))));
    }
    EXPECT_GT(PartOpacity(model, marot2d::kSampleArmParts[1]), 0.9f) << "the greeting raises the arm";
    EXPECT_LT(PartOpacity(model, marot2d::kSampleArmParts[0]), 0.1f);
    EXPECT_FLOAT_EQ(model->GetParameter(S(marot2d::kSampleSmileParam)), 1.0f) << "the smile after its fade-in";
    EXPECT_GT(hairMoved, 0.0f);
    EXPECT_EQ(m_Log.CountContaining("Marot2D"), 0u);
}
