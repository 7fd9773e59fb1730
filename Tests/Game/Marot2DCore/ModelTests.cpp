// The model as the rest of the system holds it: parameters by identifier and
// index with their clamping and arithmetic, saved values, identifiers made unique,
// deformers in dependency order, failures during the update, draw modes and the
// library's one-time banner and error code.

#include "Game/Marot2DCore/DrawParam.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tools/Marot2D/SampleCharacter.h"

#include <cmath>

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
// Adds nothing to the base fixture and only gives these tests a suite of their own.
class ModelTest : public Marot2DTest
{
};
} // namespace

TEST_F(ModelTest, UnknownParametersAreCreatedWithAWideRangeAndEveryWriteIsClamped)
{
    Marot2DModelBase* model = ri2var::New<Marot2DModelBase>();
    // Reading an unknown name already creates the parameter, with the value 0, so the index asked
    // for next is valid.
    EXPECT_EQ(model->GetParameter(S("Unknown")), 0.0f);
    const int32_t index = model->GetParameterIndex(S("Unknown"));
    EXPECT_EQ(model->get_ModelContext()->GetParamMin(index), -1000000.0f);
    EXPECT_EQ(model->get_ModelContext()->GetParamMax(index), 1000000.0f);
    model->SetParameter(S("Unknown"), 5000000.0f);
    EXPECT_EQ(model->GetParameter(index), 1000000.0f);

    struct Case
    {
        float minimum, maximum;
        float stored; // after NaN
    };
    // A NaN is stored as 0 clamped to the range: 0 in -1..1, 1 in 1..2 and -1 in -2..-1. Neither
    // the old value nor the default of 0.5 comes back.
    const Case cases[] = {{-1, 1, 0}, {1, 2, 1}, {-2, -1, -1}};
    for (const Case& c : cases)
    {
        // All three rounds use the same identifier, so the value is set and read through the index
        // returned here and not by name.
        const int32_t added =
            model->get_ModelContext()->AddFloatParam(ParamID::GetInstance(S("NaN")), 0.5f, c.minimum, c.maximum);
        // NaN fails every comparison, so clamping by comparisons alone would let it into the
        // table.
        model->SetParameter(added, std::nanf(""));
        EXPECT_EQ(model->GetParameter(added), c.stored) << c.minimum << ".." << c.maximum;
    }
}

TEST_F(ModelTest, BlendAddAndMultiplyWeighTheirValue)
{
    Marot2DModelBase* model = ri2var::New<Marot2DModelBase>();
    const int32_t index = model->get_ModelContext()->AddFloatParam(ParamID::GetInstance(S("W")), 0.0f, -10, 10);
    // Blending moves from the old value towards the new one: 0 * (1 - 0.8) + 1 * 0.8 = 0.8.
    model->BlendParameter(index, 1.0f, 0.8f);
    EXPECT_FLOAT_EQ(model->GetParameter(index), 0.8f);
    model->SetParameter(index, 0.2f);
    // Only the added value is weighted: 0.2 + 1 * 0.5 = 0.7.
    model->AddParameter(S("W"), 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(model->GetParameter(index), 0.7f);
    model->SetParameter(index, 0.4f);
    // The weight acts on the factor's distance from 1: 0.4 * (1 + (2 - 1) * 0.5) = 0.6. A weight
    // of 0 would therefore leave the value alone instead of clearing it.
    model->MultiplyParameter(S("W"), 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(model->GetParameter(index), 0.6f);
    model->AddParameter(index, 100.0f, 1.0f);
    EXPECT_EQ(model->GetParameter(index), 10.0f) << "clamped";
}

TEST_F(ModelTest, TheTableDoublesWhenFullAndSavedValuesStartAsZeros)
{
    Marot2DModelBase* model = ri2var::New<Marot2DModelBase>();
    Marot2DModelContext* context = model->get_ModelContext();
    for (int32_t i = 0; i < 32; ++i)
        context->AddFloatParam(ParamID::GetInstance(S(("T" + std::to_string(i)).c_str())), float(i), -1, 100);
    // Exactly full and not yet grown; only the 33rd parameter doubles the table.
    EXPECT_EQ(context->_paramValues->Length(), 32u);
    context->AddFloatParam(ParamID::GetInstance(S("T32")), 32.0f, -1, 100);
    EXPECT_EQ(context->_paramValues->Length(), 64u);
    // Values, limits and identifiers are checked together because growth must carry all of them
    // over at the same indices.
    for (int32_t i = 0; i < 33; ++i)
    {
        EXPECT_EQ(model->GetParameter(i), float(i));
        EXPECT_EQ(context->GetParamMax(i), 100.0f);
        EXPECT_EQ(context->_paramIds->Data()[i], ParamID::GetInstance(S(("T" + std::to_string(i)).c_str())));
    }

    // Loading before any save copies the initial 32 zeros; a save then keeps all.
    model->LoadParameters();
    // Parameter 31 is the last one the 32 saved zeros cover. Number 32 lies beyond them and keeps
    // its value.
    EXPECT_EQ(model->GetParameter(31), 0.0f);
    EXPECT_EQ(model->GetParameter(32), 32.0f);
    model->SetParameter(5, 7.0f);
    model->SaveParameters();
    // Changed after the save, so that getting 7 back proves the load wrote it.
    model->SetParameter(5, 9.0f);
    model->LoadParameters();
    EXPECT_EQ(model->GetParameter(5), 7.0f);
}

TEST_F(ModelTest, RepeatedDrawableIdentifiersGetThePrefix)
{
    // The second "Same" becomes "_Same", which is then the name the third already carries, so the
    // third becomes "__Same". Identifiers taken over by renaming count as used too, and each clash
    // logs its own line.
    Marot2DRovedModel* model =
        Load(OnePart({Square("Same", 0, 0, 1), Square("Same", 5, 5, 1), Square("_Same", 9, 9, 1)}));
    Marot2DModelContext* context = model->get_ModelContext();
    // The first holder keeps its name, so a lookup by the repeated name finds the first drawable.
    EXPECT_EQ(model->GetDrawDataIndex(S("Same")), 0);
    EXPECT_EQ(Utf8(context->GetDrawData(1)->GetDrawDataID()->ToString()), "_Same");
    EXPECT_EQ(Utf8(context->GetDrawData(2)->GetDrawDataID()->ToString()), "__Same");
    EXPECT_EQ(Logged("drawable identifier Same is used twice"), 1u);
    EXPECT_EQ(Logged("drawable identifier _Same is used twice"), 1u);
}

TEST_F(ModelTest, DeformersComeAfterTheirTargetsWhateverTheFileOrder)
{
    Marot2DRovedModel* model = Load(marot2d::SampleCharacterModel());
    Marot2DModelContext* context = model->get_ModelContext();
    // Collected from the context's own list. A deformer's result builds on its target's, so the
    // target has to stand earlier for one pass through the list to be enough.
    std::vector<std::string> order;
    for (DeformerBase* deformer : *context->_deformers)
        order.push_back(Utf8(deformer->GetId()->ToString()));
    EXPECT_EQ(order, (std::vector<std::string>{"BodyWarp", "ArmWaveWarp", "HeadRotation", "HairBackWarp", "HairFrontWarp"}));
    EXPECT_EQ(model->get_CanvasWidth(), 512.0f);
}

TEST_F(ModelTest, AFailingDrawableSetsTheErrorCodeOnceAndTheOthersStillUpdate)
{
    // A warp without cells: a point below it reaches for a grid column that does not exist.
    marot2d::DeformerShape flat;
    flat.id = "Flat";
    flat.grids = {{0, 0}};
    marot2d::MeshShape failing = Square("Failing", 0.5f, -1.5f, 0.25f);
    failing.target = "Flat";
    // "Fine" stands after the failing drawable, so it can only be up to date if the update went on
    // past the failure.
    Marot2DRovedModel* model = Load(OnePart({failing, Square("Fine", 1, 1, 1)}, {flat}));
    model->Update();
    EXPECT_EQ(Marot2DLibrary::GetError(), Marot2DLibrary::kDrawableUpdateError);
    // Reading the error clears it: the first call gives the code, the second 0. A caller has to
    // keep the value it got.
    EXPECT_EQ(Marot2DLibrary::GetError(), 0);
    EXPECT_EQ(Logged("a drawable failed to update"), 1u);
    // Index 1 is "Fine"; its first x is the 1 it was built with.
    EXPECT_EQ(model->GetTransformedPoints(1)->Data()[0], 1.0f);
}

TEST_F(ModelTest, ADrawOrderOutsideTheRangeIsLoggedAndNotDrawn)
{
    Marot2DRovedModel* model = Load(OnePart({Square("Near", 0, 0, 1, 0, 500), Square("Far", 0, 0, 1, 0, 600)}));
    // Lowered only after the load, because loading the order 600 would itself widen the maximum to
    // 600 and nothing would lie outside.
    DrawDataBase::s_TotalMaxOrder = 550;
    model->Update();
    EXPECT_EQ(Logged("draw order 600 of Far lies outside the draw-order range"), 1u);
    Marot2DModelContext* context = model->get_ModelContext();
    // A bucket's number is the draw order less the minimum. The minimum is 500 here, so the order
    // 500 falls into bucket 0, which holds the index 0 of "Near".
    EXPECT_EQ(context->_orderListFirst->Data()[0], 0) << "Near stands in the bucket of 500";
    for (int16_t first : *context->_orderListFirst)
        EXPECT_NE(first, 1) << "Far is in no bucket";
}

TEST_F(ModelTest, DrawingOrPreDrawingBeforeTheFirstUpdateLogsEachCall)
{
    Marot2DRovedModel* model = Load(OnePart({Square("M", 0, 0, 1)}));
    Marot2DModelContext* context = model->get_ModelContext();
    // One early PreDraw and two early Draws: each call logs its own line, which makes three.
    context->PreDraw(model->GetDrawParam());
    context->Draw(model->GetDrawParam());
    context->Draw(model->GetDrawParam());
    EXPECT_EQ(Logged("the model is drawn before its first update"), 3u);
    model->Update();
    context->PreDraw(model->GetDrawParam());
    // Still three, since the update has made the context ready and the second PreDraw adds none.
    EXPECT_EQ(Logged("the model is drawn before its first update"), 3u);
}

TEST_F(ModelTest, DrawModesChooseTheDrawingParameters)
{
    Marot2DRovedModel* model = Load(OnePart({Square("M", 0, 0, 1)}));
    EXPECT_EQ(model->GetDrawMode(), 0);
    EXPECT_TRUE(ri2var::IsInstance<RovedDrawParamNow>(reinterpret_cast<System::Object*>(model->GetDrawParam())));
    // In mode 0 the layer has nowhere to go; the call only logs.
    model->SetLayer(3);
    EXPECT_EQ(Logged("SetLayer needs draw mode 1"), 1u);

    // The existing parameters are dropped before the mode is checked, so even a refused mode
    // leaves _drawParam null. Pointers taken from GetDrawParam do not stay current across a mode
    // change.
    model->SetDrawMode(2);
    EXPECT_EQ(Logged("drawing parameters dropped"), 1u);
    EXPECT_EQ(Logged("unknown draw mode 2; the mode stays 0"), 1u);
    EXPECT_EQ(model->_drawParam, nullptr);
    model->SetDrawMode(1);
    // The parameters now have the class of mode 1. As gives null for any other class, hence the
    // assertion before the fields are used.
    auto* mesh = ri2var::As<RovedDrawParamMesh>(reinterpret_cast<System::Object*>(model->GetDrawParam()));
    ASSERT_NE(mesh, nullptr);
    model->SetLayer(3);
    EXPECT_EQ(mesh->_layer, 3);
    EXPECT_TRUE(mesh->_variantLock);
    EXPECT_FALSE(mesh->_shaderVariant) << "locked off: drawables cannot turn it on";
}

TEST_F(ModelTest, TheBannerIsWrittenOnce)
{
    // The flag belongs to the whole process and an earlier Init may have used it up; then no
    // banner would appear at all.
    Marot2DLibrary::s_FirstInit = true;
    Marot2DLibrary::Init();
    Marot2DLibrary::Init();
    EXPECT_EQ(Logged("Marot2D version 1.0.0"), 1u);
}

TEST_F(ModelTest, TheClockAndTheGeneratorAreSeams)
{
    // The test clock is the installed time source, so the library sees exactly this number.
    gClockMSec = 1234;
    EXPECT_EQ(Marot2DClock::GetTimeMSec(), 1234);
    // A null source switches back to the stopwatch, whose value the test cannot know; it can only
    // ask that it is not negative.
    Marot2DClock::SetTimeSource(nullptr);
    EXPECT_GE(Marot2DClock::GetTimeMSec(), 0) << "the stopwatch's own time";

    // The same seed must give the same number again, which makes anything built on the generator
    // repeatable.
    Marot2DMath::SetRandomSeed(5);
    const double first = Marot2DMath::NextRandom();
    Marot2DMath::SetRandomSeed(5);
    EXPECT_EQ(Marot2DMath::NextRandom(), first);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
}
