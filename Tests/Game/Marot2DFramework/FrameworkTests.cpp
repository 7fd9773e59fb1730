// The framework layer: expressions read and applied through the motion queue,
// the priority queue, the eye blink and the pose on the test clock, the physics
// file, and the matrices.

#include "Game/Marot2DFramework/Expression.h"
#include "Game/Marot2DFramework/EyeBlinkPose.h"
#include "Game/Marot2DFramework/FrameworkModel.h"
#include "Game/Marot2DFramework/FrameworkPhysics.h"
#include "Game/Marot2DFramework/Matrices.h"
#include "Tests/Game/Marot2DFramework/FrameworkTestSupport.h"

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
// The empty fixtures give each area its own suite name to filter by. Each inherits SetUpTestSuite,
// so the assemblies are registered once per suite.
class ExpressionTest : public FrameworkTest
{
};
class BlinkPoseTest : public FrameworkTest
{
};
class FrameworkPhysicsTest : public FrameworkTest
{
};
class MatrixTest : public FrameworkTest
{
};

FacialExpression* Expression(const char* json)
{
    return FacialExpression::FromJson(S(json));
}
} // namespace

// ---- Expressions ----

TEST_F(ExpressionTest, ParametersConvertBySetAddOrMultiply)
{
    FacialExpression* e = Expression(R"({"fadeIn": 300, "fadeOut": "x", "params": [
        {"id": "A", "value": 3, "calc": "set", "default": 9},
        {"id": "B", "value": 5, "calc": "add", "default": 2},
        {"id": "C", "value": 4, "calc": "mult", "default": 2},
        {"id": "D", "value": 4, "calc": "mult", "default": 0},
        {"id": "E", "value": 7, "calc": "other"},
        {"id": "F", "value": "not a number"}]})");
    EXPECT_EQ(e->GetFadeIn(), 300);
    EXPECT_EQ(e->GetFadeOut(), 1000) << "a fade that is not a number keeps the default";
    struct Expected
    {
        const char* id;
        int32_t calc;
        float value;
    };
    // Calc 0 sets, 1 adds and 2 multiplies. The neutral value is folded in on reading: B is 5 - 2
    // = 3 and C is 4 / 2 = 2, while A ignores its default of 9. D's default of 0 cannot divide, so
    // its 4 is kept. E's unknown calc and F's missing one both become add, and F's text value
    // reads as 0.
    const Expected expected[] = {{"A", 0, 3}, {"B", 1, 3}, {"C", 2, 2}, {"D", 2, 4}, {"E", 1, 7}, {"F", 1, 0}};
    ASSERT_EQ(e->GetParams()->get_Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        FacialExpressionParam* p = e->GetParams()->get_Item(i);
        EXPECT_EQ(Utf8(p->_paramId), expected[i].id);
        EXPECT_EQ(p->_calc, expected[i].calc) << expected[i].id;
        EXPECT_FLOAT_EQ(p->_value, expected[i].value) << expected[i].id;
    }
    EXPECT_EQ(Expression("{}")->GetParams()->get_Count(), 0) << "without parameters it changes nothing";
}

TEST_F(ExpressionTest, AppliedHalfwayThroughItsFadeAnAddOfTenAddsFive)
{
    Marot2DModelBase* model = ModelWith({"A", "M", "S"});
    model->SetParameter(S("M"), 4.0f);
    model->SetParameter(S("S"), 10.0f);
    // Saved after M and S are set, so each LoadParameters below brings back A = 0, M = 4 and S =
    // 10.
    model->SaveParameters();
    FacialExpression* e = Expression(R"({"fadeIn": 1000, "params": [
        {"id": "A", "value": 10}, {"id": "M", "value": 3, "calc": "mult"}, {"id": "S", "value": 0, "calc": "set"}]})");
    auto* queue = ri2var::New<Marot2DMotionQueue>();
    queue->StartMotion(e);
    gClockMSec = 1000;
    queue->UpdateParam(model); // the entry's times start here
    for (int frame = 0; frame < 2; ++frame)
    {
        // Without this restore the second frame would build on the first one's result: A would go
        // from 5 to 10 instead of staying at 5.
        model->LoadParameters();
        gClockMSec = 1500; // the fade curve is at 0.5 halfway
        queue->UpdateParam(model);
        EXPECT_FLOAT_EQ(Param(model, "A"), 5.0f) << "on top of the restored state, frame " << frame;
        // The factor itself is faded from 1 towards 3: 1 + (3 - 1) * 0.5 = 2, so M becomes 8.
        EXPECT_FLOAT_EQ(Param(model, "M"), 4.0f * 2.0f);
        // A set blends from the current value to the target: 10 + (0 - 10) * 0.5 = 5.
        EXPECT_FLOAT_EQ(Param(model, "S"), 5.0f);
    }
}

TEST_F(ExpressionTest, TheEarlierOfTwoParametersWithOneIdIsAppliedLast)
{
    Marot2DModelBase* model = ModelWith({"A"});
    // The parameters are applied from the last to the first. At full weight a set replaces the
    // value, so A becomes 2 and then 1.
    Expression(R"({"params": [{"id": "A", "value": 1, "calc": "set"}, {"id": "A", "value": 2, "calc": "set"}]})")
        ->Apply(model, 1.0f);
    EXPECT_EQ(Param(model, "A"), 1.0f);
}

TEST_F(ExpressionTest, ExpressionSetsAddAgainstTheirNeutralEntry)
{
    Dictionary<String*, FacialExpression*>* set = FacialExpression::LoadAll(Bytes(std::string(
        R"({"DEFAULT": {"params": {"A": 1, "B": 2}}, "smile": {"FADE_IN": 200, "params": {"A": 4}}})")));
    // The neutral entry is used up as the base of the others and is not returned as an expression,
    // which leaves only "smile".
    ASSERT_EQ(set->get_Count(), 1);
    FacialExpression* smile = set->get_Item(S("smile"));
    EXPECT_EQ(smile->GetFadeIn(), 200);
    // The difference from the neutral entry is stored: 4 - 1 = 3.
    EXPECT_FLOAT_EQ(smile->GetParams()->get_Item(0)->_value, 3.0f);
    EXPECT_THROW(FacialExpression::LoadAll(Bytes(std::string(
                     R"({"DEFAULT": {"params": {"A": 1}}, "x": {"params": {"Z": 4}}})"))),
                 ri2var::Ri2VarExceptionWrapper)
        << "a parameter the neutral entry lacks";
}

TEST_F(ExpressionTest, APriorityIsRefusedWhileOneAsHighRunsOrIsReserved)
{
    Marot2DModelBase* model = ModelWith({"P"});
    auto* manager = ri2var::New<PriorityMotionManager>();
    // Three values at the default 30 frames per second last 100 ms. With both fades at 0 nothing
    // else affects when the motion ends.
    Marot2DMotionFile* motion = Marot2DMotionFile::Load(Bytes(std::string("$fadein=0\n$fadeout=0\nP=1,1,1\n")));
    EXPECT_TRUE(manager->ReserveMotion(2));
    EXPECT_FALSE(manager->ReserveMotion(2)) << "reserved";
    // Starting at the reserved priority uses up the reservation. From here on the running motion's
    // own priority does the refusing.
    manager->StartMotionPrio(motion, 2);
    EXPECT_EQ(manager->GetReservePriority(), 0);
    EXPECT_FALSE(manager->ReserveMotion(2)) << "running";
    EXPECT_TRUE(manager->ReserveMotion(3));
    // Drops the reservation of 3. If it stayed, the last ReserveMotion(2) would be refused even
    // after the motion had ended.
    manager->SetReservePriority(0);
    gClockMSec = 10;
    // The first update starts the motion's clock at 10, so the jump to 1000 below lies well past
    // its end.
    manager->UpdateParam(model);
    gClockMSec = 1000; // past the motion's 100 ms
    manager->UpdateParam(model);
    // The priority is checked only after a second update past the end, when the finished motion is
    // gone from the queue and the manager can fall back to 0.
    manager->UpdateParam(model);
    EXPECT_EQ(manager->GetCurrentPriority(), 0);
    EXPECT_TRUE(manager->ReserveMotion(2));
}

// ---- Eye blink and pose ----

TEST_F(BlinkPoseTest, ABlinkFallsOverHundredMillisecondsHoldsFiftyAndRisesOverHundredFifty)
{
    // With "close if zero" off the eyes take the negated value: 0 down to -1.
    for (const bool closeIfZero : {true, false})
    {
        SCOPED_TRACE(closeIfZero ? "closed at 0" : "negated");
        const float sign = closeIfZero ? 1.0f : -1.0f;
        Marot2DModelBase* model = ModelWith({"EyeOpenL", "EyeOpenR"});
        auto* blink = ri2var::New<EyeBlinkController>();
        blink->SetCloseIfZero(closeIfZero);
        // A fixed seed makes the random wait before the blink the same on each run.
        Marot2DMath::SetRandomSeed(1);
        gClockMSec = 1000;
        blink->Apply(model);
        EXPECT_EQ(blink->GetState(), EyeBlinkController::kWaiting);
        // One millisecond past the planned time, so the blink begins whether the time is compared
        // with < or <=.
        const int64_t start = blink->_nextBlinkTime + 1;
        // The wait is drawn at random, so only its upper limit is checked, counted from the
        // clock's 1000.
        EXPECT_LE(blink->_nextBlinkTime - 1000, 7999);
        gClockMSec = start;
        blink->Apply(model); // the blink begins
        struct Step
        {
            int64_t at;
            float eye;
        };
        // Times count from the start of the blink. Falling takes 100 ms, so at 25 the eye is at 1
        // - 25 / 100 = 0.75. It stays shut until 150, then rises over 150 ms: at 225 it is at (225
        // - 150) / 150 = 0.5. The steps land exactly on 100, 150 and 300, where one phase hands
        // over to the next.
        const Step steps[] = {{25, 0.75f}, {50, 0.5f}, {100, 0.0f}, {130, 0.0f}, {150, 0.0f}, {225, 0.5f}, {300, 1.0f}};
        for (const Step& step : steps)
        {
            gClockMSec = start + step.at;
            blink->Apply(model);
            EXPECT_FLOAT_EQ(Param(model, "EyeOpenL"), sign * step.eye) << step.at;
            EXPECT_FLOAT_EQ(Param(model, "EyeOpenR"), sign * step.eye) << step.at;
        }
        // Once fully open again the controller is back to waiting, ready for another blink.
        EXPECT_EQ(blink->GetState(), EyeBlinkController::kWaiting);
    }
}

TEST_F(BlinkPoseTest, APoseShowsOnePartPerGroupAndCapsTheOthers)
{
    Marot2DModelBase* model = ModelWith({}, {"ArmA", "ArmB", "Sleeve"});
    // The sleeve belongs to no group of its own. It is linked to ArmA and must follow that part's
    // opacity.
    PartsPose* pose = PartsPose::FromJson(
        S(R"({"fadeIn": 1000, "partsVisible": [{"group": [{"id": "ArmA", "link": ["Sleeve"]}, {"id": "ArmB"}]}]})"));
    EXPECT_EQ(pose->GetFadeTime(), 1000);
    const int32_t a = model->GetPartsIndex(PartsID::GetInstance(S("ArmA")));
    const int32_t b = model->GetPartsIndex(PartsID::GetInstance(S("ArmB")));
    const int32_t sleeve = model->GetPartsIndex(PartsID::GetInstance(S("Sleeve")));
    gClockMSec = 1000;
    pose->Update(model); // both visibility parameters start at 1: the first wins
    EXPECT_EQ(model->GetPartsOpacity(a), 1.0f);
    EXPECT_EQ(model->GetPartsOpacity(sleeve), 1.0f);

    // Switch to B, whose opacity is 0.1: it rises by dt / fade; the others get the ceiling.
    model->SetParameter(S("VISIBLE:ArmA"), 0.0f);
    // Starts B from a known opacity, so the rise can be worked out: 200 ms of a 1000 ms fade adds
    // 0.2, and 0.1 + 0.2 = 0.3.
    model->SetPartsOpacity(b, 0.1f);
    gClockMSec = 1200;
    pose->Update(model);
    EXPECT_FLOAT_EQ(model->GetPartsOpacity(b), 0.3f);
    // The 0.7 is what B still lacks, 1 - 0.3. The ceiling limits how much background shows through
    // both parts to 0.15: (1 - 0.785714) * 0.7 = 0.15. ArmA was at 1, so it is lowered to the
    // ceiling.
    EXPECT_NEAR(model->GetPartsOpacity(a), 0.785714f, 1e-5f) << "1 - 0.15 / 0.7";
    EXPECT_NEAR(model->GetPartsOpacity(sleeve), 0.785714f, 1e-5f) << "linked to its leader";
}

TEST_F(BlinkPoseTest, AGroupWithNothingVisibleShowsItsFirstPartAndAnotherModelIsSetUpAgain)
{
    Marot2DModelBase* model = ModelWith({}, {"ArmA", "ArmB"});
    PartsPose* pose = PartsPose::FromJson(S(R"({"partsVisible": [{"group": [{"id": "ArmA"}, {"id": "ArmB"}]}]})"));
    const int32_t a = model->GetPartsIndex(PartsID::GetInstance(S("ArmA")));
    const int32_t b = model->GetPartsIndex(PartsID::GetInstance(S("ArmB")));
    gClockMSec = 1000;
    pose->Update(model);
    // With both visibility parameters at 0 no part of the group is chosen, which is the case under
    // test.
    model->SetParameter(S("VISIBLE:ArmA"), 0.0f);
    model->SetParameter(S("VISIBLE:ArmB"), 0.0f);
    // Opacities unlike the expected ones, so that the checks cannot pass on values left over from
    // the first update.
    model->SetPartsOpacity(a, 0.2f);
    model->SetPartsOpacity(b, 0.9f);
    gClockMSec = 1100;
    pose->Update(model);
    // It goes from 0.2 to 1 in a single update although only 100 ms have passed, so this fallback
    // does not fade.
    EXPECT_EQ(model->GetPartsOpacity(a), 1.0f) << "the first part, fully";
    EXPECT_EQ(model->GetPartsOpacity(b), 0.0f) << "capped by the ceiling of a fully shown part";

    // A different model gets its visibility parameters set to 1 and its opacities from them.
    Marot2DModelBase* other = ModelWith({}, {"ArmA", "ArmB"});
    // The indices come from the first model. They hold here because both models are made from the
    // same part list in the same order.
    other->SetPartsOpacity(a, 0.0f);
    other->SetPartsOpacity(b, 0.0f);
    // The pose remembers which model it was set up for. Seeing another one, it sets up again, and
    // the clock does not have to move for that.
    pose->Update(other);
    EXPECT_EQ(Param(other, "VISIBLE:ArmB"), 1.0f);
    EXPECT_EQ(other->GetPartsOpacity(a), 1.0f);
    EXPECT_EQ(other->GetPartsOpacity(b), 0.0f) << "the second of two visible parts is capped";
    EXPECT_EQ(Param(model, "VISIBLE:ArmB"), 0.0f) << "the first model is left as it was";
}

TEST_F(BlinkPoseTest, AnInstantPoseSwitchesAtOnce)
{
    Marot2DModelBase* model = ModelWith({}, {"ArmA", "ArmB"});
    InstantPartsPose* pose =
        InstantPartsPose::FromJson(S(R"({"partsVisible": [{"group": [{"id": "ArmA"}, {"id": "ArmB"}]}]})"));
    // Sets both visibility parameters to 1, so clearing ArmA's below leaves ArmB as the only
    // visible part.
    pose->InitInstant(model);
    model->SetParameter(S("VISIBLE:ArmA"), 0.0f);
    // The clock is not moved between the two calls, so the switch cannot depend on elapsed time.
    pose->UpdateInstant(model);
    EXPECT_EQ(model->GetPartsOpacity(model->GetPartsIndex(PartsID::GetInstance(S("ArmA")))), 0.0f);
    EXPECT_EQ(model->GetPartsOpacity(model->GetPartsIndex(PartsID::GetInstance(S("ArmB")))), 1.0f);
    EXPECT_THROW(InstantPartsPose::FromJson(S(R"({"fadeIn": 3})")), ri2var::Ri2VarExceptionWrapper)
        << "the groups are required";
}

// ---- Physics file ----

TEST_F(FrameworkPhysicsTest, ItemsAreReadInOrderAndAnUnknownTypeActsAsKindZero)
{
    // The first item has an unknown source type and a known target type; the second has a
    // resistance that is not a number and empty lists.
    const char* json = R"({"items": [
        {"setup": {"length": 0.5, "resistance": 0.4, "mass": 0.2},
         "sources": [{"id": "S", "type": "sideways", "scale": 1, "weight": 1}],
         "targets": [{"id": "T", "type": "angularSpeed", "scale": 2, "weight": 0.5}]},
        {"setup": {"length": 0.3, "resistance": "?", "mass": 1}, "sources": [], "targets": []}]})";
    FrameworkPhysics* physics = FrameworkPhysics::FromJson(S(json));
    EXPECT_EQ(Logged("unknown type sideways"), 1u);
    ASSERT_EQ(physics->GetItems()->get_Count(), 2);
    Marot2DPendulumPhysics* first = physics->GetItems()->get_Item(0);
    // The bob hangs straight below an anchor at 0, so its y equals the length.
    EXPECT_FLOAT_EQ(first->GetBob()->_y, 0.5f);
    // Kind 0 moves the anchor's x, so an unknown type still has an effect. It is also logged, once
    // for the one bad source.
    EXPECT_EQ(first->_sources->get_Item(0)->_kind, 0);
    EXPECT_EQ(first->_targets->get_Item(0)->_kind, 1);
    EXPECT_EQ(physics->GetItems()->get_Item(1)->_airResistance, 0.0f) << "a non-number counts as 0";
    // In turn: an item without its setup, items that are not a list, a root that is not an object,
    // and text that ends too early. Each raises instead of giving a partly read result.
    for (const char* broken : {R"({"items": [{"sources": [], "targets": []}]})", R"({"items": 3})", "[]", "{"})
        EXPECT_THROW(FrameworkPhysics::FromJson(S(broken)), ri2var::Ri2VarExceptionWrapper) << broken;
}

// ---- Matrices ----

TEST_F(MatrixTest, ElementsAreSetOnlyFromSixteenValues)
{
    auto* m = ri2var::New<FrameworkMatrix>();
    for (int32_t n : {15, 17})
    {
        // The new array holds zeros, so a matrix that took them would have a scale of 0. A scale
        // of 1 shows that the wrong length was ignored and the identity kept.
        m->SetElements(ri2var::NewArray<float>(uintptr_t(n)));
        EXPECT_EQ(m->ScaleX(), 1.0f) << n;
        EXPECT_EQ(m->ScaleY(), 1.0f) << n;
    }
    m->PreScale(2.0f, 4.0f);
    m->PreTranslate(1.0f, -1.0f);
    // The scale applies first and the translation is not scaled: 3 * 2 + 1 = 7. In the other order
    // it would be (3 + 1) * 2 = 8.
    EXPECT_EQ(m->MapX(3.0f), 7.0f);
    EXPECT_EQ(m->MapY(1.0f), 3.0f);
    // The inverse takes the translation off before dividing: (7 - 1) / 2 = 3.
    EXPECT_EQ(m->UnmapX(7.0f), 3.0f);
}

TEST_F(MatrixTest, ACanvasIsPlacedCentredAtItsScale)
{
    auto* placement = ri2var::New<CanvasPlacementMatrix>(1280.0f, 720.0f);
    // The scale is set before centring because the offset depends on the scaled size: 1280 * 0.01
    // = 12.8 wide, so the left edge lies at -6.4. The negative y scale puts canvas row 0 at the
    // top, at +3.6.
    placement->SetScaling(0.01f, -0.01f);
    placement->CenterAt(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(placement->MapX(0.0f), -6.4f);
    EXPECT_FLOAT_EQ(placement->MapY(0.0f), 3.6f);
    EXPECT_FLOAT_EQ(placement->MapX(1280.0f), 6.4f);
    EXPECT_FLOAT_EQ(placement->MapY(720.0f), -3.6f);
}

TEST_F(MatrixTest, EachAlignmentPutsItsEdgeOrCentreOfTheScaledCanvasAtTheValue)
{
    // A 200 x 100 canvas at half scale (y flipped): 100 units wide, -50 high.
    struct Case
    {
        const char* name;
        void (CanvasPlacementMatrix::*align)(float);
        bool horizontal;
        float expected;
    };
    // The value passed is always 10. Right and centre subtract the whole or half scaled width, 10
    // - 100 = -90 and 10 - 50 = -40. The scaled height is -50, so subtracting it adds: bottom
    // gives 60 and centre 35.
    const Case cases[] = {
        {"AlignLeft", &CanvasPlacementMatrix::AlignLeft, true, 10.0f},
        {"PlaceX", &CanvasPlacementMatrix::PlaceX, true, 10.0f},
        {"AlignRight", &CanvasPlacementMatrix::AlignRight, true, 10.0f - 100.0f},
        {"AlignCenterX", &CanvasPlacementMatrix::AlignCenterX, true, 10.0f - 50.0f},
        {"AlignTop", &CanvasPlacementMatrix::AlignTop, false, 10.0f},
        {"PlaceY", &CanvasPlacementMatrix::PlaceY, false, 10.0f},
        {"AlignBottom", &CanvasPlacementMatrix::AlignBottom, false, 10.0f + 50.0f},
        {"AlignCenterY", &CanvasPlacementMatrix::AlignCenterY, false, 10.0f + 25.0f},
    };
    for (const Case& c : cases)
    {
        auto* placement = ri2var::New<CanvasPlacementMatrix>(200.0f, 100.0f);
        placement->SetScaling(0.5f, -0.5f);
        // Two different offsets, neither equal to an expected result, so a call that moves the
        // wrong axis or nothing at all is noticed.
        placement->SetTranslation(3.0f, 4.0f);
        (placement->*c.align)(10.0f);
        // The other axis keeps its translation.
        EXPECT_FLOAT_EQ(placement->MapX(0.0f), c.horizontal ? c.expected : 3.0f) << c.name;
        EXPECT_FLOAT_EQ(placement->MapY(0.0f), c.horizontal ? 4.0f : c.expected) << c.name;
    }
}

TEST_F(MatrixTest, ViewportsZoomWithinTheirLimitsAndFacesSettleOnTheirTarget)
{
    auto* view = ri2var::New<ViewportMatrix>();
    // The limits are set before zooming, as ZoomWithin holds the scale between them. A factor of
    // 10 stops at 2, and 2 * 0.01 = 0.02 is then raised to 0.5.
    view->SetMaxScale(2.0f);
    view->SetMinScale(0.5f);
    view->ZoomWithin(0.0f, 0.0f, 10.0f);
    EXPECT_TRUE(view->AtMaxScale());
    view->ZoomWithin(0.0f, 0.0f, 0.01f);
    EXPECT_TRUE(view->AtMinScale());

    auto* face = ri2var::New<FaceDirectionTracker>();
    face->SetTarget(1.0f, 0.0f);
    gClockMSec = 1000;
    face->Step();
    EXPECT_EQ(face->FaceX(), 0.0f) << "the first step only takes the time";
    // The other 199 steps of 33 ms cover about 6.5 seconds, time enough to speed up, slow down and
    // settle at the target.
    for (int i = 1; i < 200; ++i)
    {
        gClockMSec = 1000 + 33 * i;
        face->Step();
    }
    EXPECT_NEAR(face->FaceX(), 1.0f, 1e-3f);
    EXPECT_NEAR(face->FaceY(), 0.0f, 1e-6f);
}

// ---- Framework model ----

namespace
{
class FrameworkModelTest : public FrameworkTest
{
protected:
    void TearDown() override
    {
        // The loader is static and shared by all framework models. Clearing it keeps one test's
        // files from reaching the next.
        FrameworkModel::set_Loader(nullptr);
        FrameworkTest::TearDown();
    }
};
} // namespace

TEST_F(FrameworkModelTest, FilesComeThroughTheLoaderAndTheLongerSideSpansTwoUnits)
{
    auto* loader = ri2var::New<FakePlatformLoader>();
    // The square starts at (100, 200) with sides of 300, which gives the edges checked below: 100
    // to 400 and 200 to 500.
    marot2d::ModelShape shape = OnePart({Square("Face", 100, 200, 300)});
    shape.canvasWidth = 1000;
    shape.canvasHeight = 2000;
    loader->Add("chara/model.moc", Bytes(marot2d::WriteModel(shape, {})));
    loader->Add("chara/nod.mtn", Bytes("$fadein=0\nP=0.5,0.5\n"));
    loader->Add("chara/smile.exp.json", Bytes(R"({"params": [{"id": "P", "value": 1}]})"));
    loader->Add("chara/physics.json", Bytes(R"({"items": []})"));
    loader->Add("chara/pose.json", Bytes(R"({"partsVisible": []})"));
    // Set before the first load, since every file below is read through it.
    FrameworkModel::set_Loader(loader);

    auto* character = ri2var::New<FrameworkModel>();
    character->set_DebugLog(true);
    character->LoadModelFile(S("chara/model.moc"));
    ASSERT_NE(character->get_Model(), nullptr);
    CanvasPlacementMatrix* matrix = character->get_ModelMatrix();
    // The height of 2000 is the longer side, so 2 / 2000 = 0.001 per canvas unit. The width of
    // 1000 then spans one unit, -0.5 to 0.5. The y scale is negative because canvas rows run
    // downwards.
    EXPECT_FLOAT_EQ(matrix->ScaleX(), 0.001f);
    EXPECT_FLOAT_EQ(matrix->ScaleY(), -0.001f);
    EXPECT_FLOAT_EQ(matrix->MapX(0.0f), -0.5f);
    EXPECT_FLOAT_EQ(matrix->MapX(1000.0f), 0.5f);
    EXPECT_FLOAT_EQ(matrix->MapY(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(matrix->MapY(2000.0f), -1.0f);

    EXPECT_NE(character->LoadMotionFile(S("nod"), S("chara/nod.mtn")), nullptr);
    // The motion is still read and returned without a name; it is just not stored, so the count
    // below stays at 1.
    EXPECT_NE(character->LoadMotionFile(nullptr, S("chara/nod.mtn")), nullptr);
    EXPECT_EQ(character->get_Motions()->get_Count(), 1) << "a motion without a name is not kept";
    character->LoadExpressionFile(S("smile"), S("chara/smile.exp.json"));
    EXPECT_TRUE(character->get_Expressions()->ContainsKey(S("smile")));
    character->LoadPhysicsFile(S("chara/physics.json"));
    EXPECT_NE(character->get_Physics(), nullptr);
    character->LoadPoseFile(S("chara/pose.json"));
    EXPECT_NE(character->get_Pose(), nullptr);
    const std::vector<std::string> logged = loader->Log();
    // One line for each load: the model, the motion twice, the expression, the physics and the
    // pose. They appear only because the debug log was switched on above.
    ASSERT_EQ(logged.size(), 6u);
    EXPECT_EQ(logged[0], "Marot2D framework: load model chara/model.moc");
    EXPECT_EQ(logged[5], "Marot2D framework: load pose chara/pose.json");

    // The model is updated before the drawable is measured, so that its points are computed.
    character->get_Model()->Update();
    float left = 0, right = 0, top = 0, bottom = 0;
    ASSERT_TRUE(character->DrawableRect(S("Face"), left, right, top, bottom));
    EXPECT_FLOAT_EQ(left, 100.0f);
    EXPECT_FLOAT_EQ(right, 400.0f);
    EXPECT_FLOAT_EQ(top, 200.0f);
    EXPECT_FLOAT_EQ(bottom, 500.0f);
    // The rectangle's centre (250, 350) in the matrix's units, and a point beside it.
    EXPECT_TRUE(character->HitTestDrawable(S("Face"), matrix->MapX(250.0f), matrix->MapY(350.0f)));
    // 600 lies to the right of the edge at 400, while the y is still inside, so only x can cause
    // the miss.
    EXPECT_FALSE(character->HitTestDrawable(S("Face"), matrix->MapX(600.0f), matrix->MapY(350.0f)));
    EXPECT_FALSE(character->DrawableRect(S("Nose"), left, right, top, bottom));
    // The four variables still held Face's edges, so a sum of 0 shows that the failed lookup
    // overwrote them.
    EXPECT_EQ(left + right + top + bottom, 0.0f);
    EXPECT_FALSE(character->HitTestDrawable(S("Nose"), 0.0f, 0.0f));
}
