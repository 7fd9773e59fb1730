// Keyform blending: where a value falls among the pivots, the combinations and
// weights around it, the blends' arithmetic, and objects with more interpolated
// parameters than the combination table holds.

#include "Game/Marot2DCore/Interpolator.h"
#include "Tests/Game/Marot2DCore/Marot2DTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <cmath>

using namespace Marot2D;
using namespace Marot2DTests;

namespace
{
// Works on a bare model and a pivot manager built by hand, so pivots, parameter values and the
// tables computed from them can be set and read directly, without loading a model.
class InterpolatorTest : public Marot2DTest
{
protected:
    // Tests also call this in their loops to begin a case with a new model and no pivots, without
    // a TearDown in between. Whatever is added here must therefore bear being run several times in
    // one test.
    void SetUp() override
    {
        Marot2DTest::SetUp();
        m_Model = ri2var::New<Marot2DModelBase>();
        m_Pivots = ri2var::New<PivotManager>();
        m_Pivots->_paramPivots = ri2var::NewArray<ParamPivots*>(0);
        m_Outside = ri2var::NewArray<bool>(1);
    }

    Marot2DModelContext* Context() { return m_Model->get_ModelContext(); }

    // A parameter (range -100..100) with its pivots, added to the manager.
    ParamPivots* AddPivots(const char* id, std::vector<float> values)
    {
        // The order of the calls matters: the first parameter added varies fastest in the keyform
        // arrays and has the lowest bit in a combination. The range is wide enough that values
        // just beyond the pivots, such as 31 or -31, are not clamped before the lookup.
        auto* pivots = ri2var::New<ParamPivots>();
        pivots->_paramId = ParamID::GetInstance(S(id));
        pivots->_pivotCount = int32_t(values.size());
        pivots->_pivotValues = ri2var::NewArray<float>(values.size());
        std::copy(values.begin(), values.end(), pivots->_pivotValues->Data());
        Context()->AddFloatParam(pivots->_paramId, 0.0f, -100.0f, 100.0f);
        // Managed arrays have a fixed length, so the list is copied into one that is an element
        // longer and the manager is pointed at that.
        auto* grown = ri2var::NewArray<ParamPivots*>(m_Pivots->_paramPivots->Length() + 1);
        std::copy(m_Pivots->_paramPivots->begin(), m_Pivots->_paramPivots->end(), grown->Data());
        grown->Data()[grown->Length() - 1] = pivots;
        m_Pivots->_paramPivots = grown;
        return pivots;
    }

    void Set(const char* id, float value) { m_Model->SetParameter(S(id), value); }

    std::vector<int16_t> Indices(int32_t count)
    {
        // Reads the table as it stands after the last calculation. Counts passed by the tests
        // include the end mark, 32767 for indices and -1 for weights, so that a table that runs on
        // too far is noticed.
        return std::vector<int16_t>(Context()->_pivotTableIndices->Data(),
                                    Context()->_pivotTableIndices->Data() + count);
    }
    std::vector<float> Weights(int32_t count)
    {
        return std::vector<float>(Context()->_pivotWeights->Data(), Context()->_pivotWeights->Data() + count);
    }

    Marot2DModelBase* m_Model = nullptr;
    PivotManager* m_Pivots = nullptr;
    BoolArray* m_Outside = nullptr;
};
} // namespace

TEST_F(InterpolatorTest, ValuesFindTheirPivotWithinTheEpsilon)
{
    struct Case
    {
        std::vector<float> pivots;
        float value;
        int32_t index;
        float t;
        bool outside;
    };
    // Between pivots, t is the share of the way to the next: 15 lies between 0 and 30, so index 1
    // and t = 0.5. A value within the epsilon of a pivot snaps to it, so 29.99995 gives index 2
    // with t = 0. Beyond the ends the nearest pivot is still reported, but flagged as outside; the
    // epsilon lies between 0.00005 and 0.0002.
    const Case cases[] = {
        {{-30, 0, 30}, 15.0f, 1, 0.5f, false},     {{-30, 0, 30}, 30.00005f, 2, 0.0f, false},
        {{-30, 0, 30}, 29.99995f, 2, 0.0f, false}, {{-30, 0, 30}, 31.0f, 2, 0.0f, true},
        {{-30, 0, 30}, -31.0f, 0, 0.0f, true},     {{0, 1}, -0.00005f, 0, 0.0f, false},
        {{0, 1}, -0.0002f, 0, 0.0f, true},         {{0}, 0.5f, 0, 0.0f, true},
        {{0}, 0.00005f, 0, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        // Without a new manager the pivots of the earlier cases would stay in the list, and the
        // number of interpolated parameters would count them as well.
        SetUp();
        ParamPivots* pivots = AddPivots("V", c.pivots);
        Set("V", c.value);
        (*m_Outside)[0] = false;
        // Returns how many parameters lie between two pivots, that is, have a t other than 0.
        // Parameters that sit on a pivot add no combinations.
        const int32_t interpolated = m_Pivots->CalcPivotValues(Context(), m_Outside);
        EXPECT_EQ(pivots->_tmpPivotIndex, c.index) << c.value;
        EXPECT_FLOAT_EQ(pivots->_tmpT, c.t) << c.value;
        EXPECT_EQ(interpolated, c.t != 0.0f ? 1 : 0) << c.value;
        EXPECT_EQ((*m_Outside)[0], c.outside) << c.value;
    }
}

TEST_F(InterpolatorTest, CombinationsTakeTheUpperPivotByTheirBits)
{
    ParamPivots* first = AddPivots("A", {0, 1, 2});
    ParamPivots* second = AddPivots("B", {0, 1});
    // The results of the pivot lookup are written by hand, so the last argument of
    // CalcPivotIndices has to equal the number of parameters whose t is not zero.
    first->_tmpPivotIndex = 1;
    first->_tmpT = 0.25f;
    second->_tmpPivotIndex = 0;
    second->_tmpT = 0.0f;
    ASSERT_TRUE(m_Pivots->CalcPivotIndices(Context()->_pivotTableIndices, Context()->_pivotWeights, 1));
    // With three pivots on A, a keyform's index is a + 3 * b. B sits on its pivot 0, so just A's
    // lower and upper keyforms, 1 and 2, are listed, and B contributes no weight.
    EXPECT_EQ(Indices(3), (std::vector<int16_t>{1, 2, 32767}));
    EXPECT_EQ(Weights(2), (std::vector<float>{0.25f, -1.0f}));

    second->_tmpT = 0.5f;
    ASSERT_TRUE(m_Pivots->CalcPivotIndices(Context()->_pivotTableIndices, Context()->_pivotWeights, 2));
    // Now B is between pivots too, and its upper pivot adds 3 to both: 1 and 2 become 4 and 5. A
    // changes from one entry to the next because it was added first.
    EXPECT_EQ(Indices(5), (std::vector<int16_t>{1, 2, 4, 5, 32767}));
    EXPECT_EQ(Weights(3), (std::vector<float>{0.25f, 0.5f, -1.0f}));
}

TEST_F(InterpolatorTest, IntegersTruncateStepByStepAndRoundOnTheGeneralPath)
{
    AddPivots("A", {0, 1});
    Set("A", 0.99f);
    IntArray* orders = ri2var::NewArray<int32_t>(2);
    orders->Data()[0] = 500;
    orders->Data()[1] = 501;
    // 500 + (501 - 500) * 0.99 = 500.99, and the conversion drops the fraction. The general path
    // below rounds nearly the same sum up to 501, so the two results must not be brought into line
    // by accident.
    EXPECT_EQ(Interpolator::InterpolateInt(Context(), m_Pivots, m_Outside, orders), 500);

    // Five parameters: every combination 500 but the all-upper one, 501, whose
    // weight (0.998^5) makes the sum 500.99.
    SetUp();
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (const char* name : names)
    {
        AddPivots(name, {0, 1});
        Set(name, 0.998f);
    }
    orders = ri2var::NewArray<int32_t>(32);
    std::fill_n(orders->Data(), 32, 500);
    orders->Data()[31] = 501;
    EXPECT_EQ(Interpolator::InterpolateInt(Context(), m_Pivots, m_Outside, orders), 501);
    // Every keyform has the same value, so the result is 2 only if the 32 weights add up to 1.
    FloatArray* values = ri2var::NewArray<float>(32);
    std::fill_n(values->Data(), 32, 2.0f);
    EXPECT_NEAR(Interpolator::InterpolateFloat(Context(), m_Pivots, m_Outside, values), 2.0f, 1e-5f);
}

TEST_F(InterpolatorTest, TheWrittenOutBlendsAgreeWithTheWeightedSum)
{
    // Up to four parameters each blend has its own formula; every one must give
    // what the sum of weight times value gives.
    const char* names[] = {"A", "B", "C", "D"};
    const float settings[] = {0.3f, 0.7f, 0.25f, 0.9f};
    for (int32_t n = 1; n <= 4; ++n)
    {
        SetUp();
        for (int32_t j = 0; j < n; ++j)
        {
            AddPivots(names[j], {0, 1});
            Set(names[j], settings[j]);
        }
        const int32_t count = 1 << n;
        FloatArray* values = ri2var::NewArray<float>(uintptr_t(count));
        auto* keyforms = ri2var::NewArray<FloatArray*>(uintptr_t(count));
        float expected = 0.0f;
        for (int32_t k = 0; k < count; ++k)
        {
            // The squares keep the values from being linear in k, so a formula that mixes up two
            // combinations gives a different result and does not pass by luck.
            values->Data()[k] = float(k * k + 1);
            keyforms->Data()[k] = ri2var::NewArray<float>(2);
            keyforms->Data()[k]->Data()[0] = float(k * k + 1);
            keyforms->Data()[k]->Data()[1] = -float(k);
            // Bit j of k chooses between the upper weight and its complement. For n = 2 the
            // weights are 0.21, 0.09, 0.49 and 0.21 and the values 1, 2, 5 and 10, which gives
            // 0.21 + 0.18 + 2.45 + 2.1 = 4.94.
            float weight = 1.0f;
            for (int32_t j = 0; j < n; ++j)
                weight *= ((k >> j) & 1) != 0 ? settings[j] : 1.0f - settings[j];
            expected += weight * float(k * k + 1);
        }
        EXPECT_NEAR(Interpolator::InterpolateFloat(Context(), m_Pivots, m_Outside, values), expected, 1e-4f) << n;
        FloatArray* point = ri2var::NewArray<float>(2);
        Interpolator::InterpolatePoints(Context(), m_Pivots, m_Outside, 1, keyforms, point, 0, 2);
        EXPECT_NEAR(point->Data()[0], expected, 1e-4f) << n;
    }
}

TEST_F(InterpolatorTest, TheWrittenOutBlendsKeepTheirArithmeticOrderToTheBit)
{
    // Each formula written out in single precision, term by term in its own
    // order. With these values the usual regroupings (a lerp for a weighted
    // pair, partial sums added apart) round differently in some field.
    const char* names[] = {"A", "B", "C", "D"};
    const float t[] = {0.31f, 0.67f, 0.15f, 0.83f};
    auto value = [](int32_t k, int32_t field) { return float(k + 1) * (float(field) + 1.3f) + 0.1f * float(k * k); };
    // Must stay in this form. Writing it as a * (1 - w) + b * w is equal on paper but can differ
    // in the last bit, and the comparisons below allow no tolerance.
    auto lerp = [](float a, float b, float w) { return a + (b - a) * w; };
    for (int32_t n = 2; n <= 4; ++n)
    {
        SetUp();
        for (int32_t j = 0; j < n; ++j)
        {
            AddPivots(names[j], {0, 1});
            Set(names[j], t[j]);
        }
        const int32_t count = 1 << n;
        auto* keyforms = ri2var::NewArray<FloatArray*>(uintptr_t(count));
        auto* forms = ri2var::NewArray<AffineForm*>(uintptr_t(count));
        for (int32_t k = 0; k < count; ++k)
        {
            keyforms->Data()[k] = ri2var::NewArray<float>(2);
            keyforms->Data()[k]->Data()[0] = value(k, 0);
            keyforms->Data()[k]->Data()[1] = value(k, 1);
            AffineForm* form = forms->Data()[k] = ri2var::New<AffineForm>();
            form->_originX = value(k, 0);
            form->_originY = value(k, 1);
            form->_scaleX = value(k, 2);
            form->_scaleY = value(k, 3);
            form->_rotationDeg = value(k, 4);
            // One flag is set on the first form alone and the other on the last alone. A blend
            // that combined the flags of all forms, or took them from the upper one, would fail at
            // least one of the two checks at the end.
            form->_reflectX = k == 0;
            form->_reflectY = k == count - 1;
        }

        // Scalars: nested lerps along t0, then t1, t2, t3.
        for (int32_t field = 0; field < 5; ++field)
        {
            FloatArray* values = ri2var::NewArray<float>(uintptr_t(count));
            for (int32_t k = 0; k < count; ++k)
                values->Data()[k] = value(k, field);
            auto f = [&](int32_t k) { return value(k, field); };
            // The inner pairs are lerps, but the two halves are joined as a weighted sum with the
            // upper half first. Rotation forms use lerps at this level as well, so the two
            // formulas cannot share a helper here.
            auto nested2 = [&](int32_t b)
            { return lerp(f(b + 2), f(b + 3), t[0]) * t[1] + lerp(f(b + 0), f(b + 1), t[0]) * (1.0f - t[1]); };
            auto nested3 = [&](int32_t b) { return nested2(b + 4) * t[2] + nested2(b) * (1.0f - t[2]); };
            const float scalar =
                n == 2 ? nested2(0) : n == 3 ? nested3(0) : nested3(8) * t[3] + nested3(0) * (1.0f - t[3]);
            EXPECT_EQ(Interpolator::InterpolateFloat(Context(), m_Pivots, m_Outside, values), scalar)
                << n << " values " << field;
        }

        // Points: each combination's weight times its value, summed in combination order.
        FloatArray* point = ri2var::NewArray<float>(2);
        Interpolator::InterpolatePoints(Context(), m_Pivots, m_Outside, 1, keyforms, point, 0, 2);
        for (int32_t c = 0; c < 2; ++c)
        {
            auto a = [&](int32_t k) { return value(k, c); };
            float expected = 0.0f;
            if (n == 2)
            {
                const float w00 = (1.0f - t[0]) * (1.0f - t[1]), w10 = t[0] * (1.0f - t[1]),
                            w01 = (1.0f - t[0]) * t[1];
                expected = w00 * a(0) + w10 * a(1) + w01 * a(2) + t[0] * t[1] * a(3);
            }
            else if (n == 3)
            {
                // For three parameters the weights of t1 and t2 are multiplied first and the
                // factor of t0 is applied to that product. For four, the factors are multiplied
                // one after another from t0 on. The grouping decides the rounding, so neither can
                // stand in for the other.
                const float u = 1.0f - t[0];
                const float p0 = (1.0f - t[1]) * (1.0f - t[2]), p1 = t[1] * (1.0f - t[2]), p2 = (1.0f - t[1]) * t[2],
                            p3 = t[1] * t[2];
                expected = u * p0 * a(0) + t[0] * p0 * a(1) + u * p1 * a(2) + t[0] * p1 * a(3) + u * p2 * a(4) +
                           t[0] * p2 * a(5) + u * p3 * a(6) + t[0] * p3 * a(7);
            }
            else
            {
                auto factor = [&](int32_t k, int32_t j) { return ((k >> j) & 1) != 0 ? t[j] : 1.0f - t[j]; };
                expected = factor(0, 0) * factor(0, 1) * factor(0, 2) * factor(0, 3) * a(0);
                for (int32_t k = 1; k < 16; ++k)
                    expected += factor(k, 0) * factor(k, 1) * factor(k, 2) * factor(k, 3) * a(k);
            }
            EXPECT_EQ(point->Data()[c], expected) << n << " coordinate " << c;
        }

        // Rotation forms: lerps within each group of four, then (1 - t) a + t b across groups.
        Interpolator::Prepare(Context(), m_Pivots, m_Outside);
        AffineForm* blended = ri2var::New<AffineForm>();
        // BlendForm is not given the pivots; it works from the tables that Prepare has just left
        // in the context, and n must be the number of parameters between pivots that Prepare
        // found. The scalar and point blends above take the pivots and need no such call first.
        Interpolator::BlendForm(Context(), n, forms, blended);
        const float fields[] = {blended->_originX, blended->_originY, blended->_scaleX, blended->_scaleY,
                                blended->_rotationDeg};
        for (int32_t field = 0; field < 5; ++field)
        {
            auto F = [&](int32_t k) { return value(k, field); };
            auto L = [&](int32_t b)
            { return lerp(lerp(F(b), F(b + 1), t[0]), lerp(F(b + 2), F(b + 3), t[0]), t[1]); };
            // Joins two groups of four with the lower group first, the reverse of the scalar
            // formula.
            auto across = [&](int32_t b) { return (1.0f - t[2]) * L(b) + t[2] * L(b + 4); };
            const float expected = n == 2 ? L(0) : n == 3 ? across(0) : (1.0f - t[3]) * across(0) + t[3] * across(8);
            EXPECT_EQ(fields[field], expected) << n << " field " << field;
        }
        EXPECT_TRUE(blended->_reflectX) << "the flags of the all-lower form";
        EXPECT_FALSE(blended->_reflectY);
    }
}

TEST_F(InterpolatorTest, WithNothingBetweenPivotsTheAllLowerKeyformIsCopied)
{
    AddPivots("A", {0, 1});
    AddPivots("B", {0, 1, 2});
    Set("A", 1.0f);
    Set("B", 2.0f);
    auto* keyforms = ri2var::NewArray<FloatArray*>(6);
    // Each keyform is filled with its own index, so the result names the one that was copied. A on
    // pivot 1 and B on pivot 2 give 1 + 2 * 2 = 5, and checking all four floats shows that both
    // points are copied.
    for (int32_t k = 0; k < 6; ++k)
    {
        keyforms->Data()[k] = ri2var::NewArray<float>(4);
        std::fill_n(keyforms->Data()[k]->Data(), 4, float(k));
    }
    FloatArray* out = ri2var::NewArray<float>(4);
    Interpolator::InterpolatePoints(Context(), m_Pivots, m_Outside, 2, keyforms, out, 0, 2);
    EXPECT_EQ(std::vector<float>(out->begin(), out->end()), (std::vector<float>{5, 5, 5, 5}));
}

TEST_F(InterpolatorTest, SevenParametersBetweenPivotsLogAndKeepTheLastShape)
{
    // A mesh keyed on seven parameters: 128 combinations of one point.
    marot2d::MeshShape mesh = Square("M", 0, 0, 1);
    mesh.pivots.clear();
    marot2d::ModelShape model = OnePart({});
    for (int32_t j = 0; j < 7; ++j)
    {
        const std::string id = "Q" + std::to_string(j);
        mesh.pivots.push_back({id, {0, 1}});
        model.params.push_back({id, 0, 1, 0});
    }
    // Keyform k is the unit square moved k to the right, so the x of its first point reads back as
    // the blended combination number. Draw orders and opacities need an entry for each of the 128
    // combinations as well.
    mesh.keyforms.clear();
    for (int32_t k = 0; k < 128; ++k)
        mesh.keyforms.push_back({float(k), 0, float(k), 1, float(k) + 1, 0, float(k) + 1, 1});
    mesh.drawOrders.assign(128, 500);
    mesh.opacities.assign(128, 1.0f);
    model.parts[0].meshes = {mesh};
    Marot2DRovedModel* loaded = Load(model);
    loaded->Update();
    EXPECT_EQ(loaded->GetTransformedPoints(0)->Data()[0], 0.0f);

    // Six parameters halfway give 64 combinations of weight 1/64. Q6 is still at 0, so these are
    // keyforms 0 to 63, whose mean is 31.5.
    for (int32_t j = 0; j < 6; ++j)
        loaded->SetParameter(S(("Q" + std::to_string(j)).c_str()), 0.5f);
    loaded->Update(); // six: 64 combinations still fit
    const float sixBetween = loaded->GetTransformedPoints(0)->Data()[0];
    EXPECT_NEAR(sixBetween, 31.5f, 1e-4f);
    EXPECT_EQ(Logged("pivot combinations"), 0u);

    // The seventh parameter doubles the combinations to 128. The blend is given up before any
    // point is written, so the drawable keeps the shape of the previous update, and the library's
    // error code stays 0.
    loaded->SetParameter(S("Q6"), 0.5f);
    loaded->Update();
    EXPECT_EQ(loaded->GetTransformedPoints(0)->Data()[0], sixBetween) << "the last shape stays";
    EXPECT_EQ(Logged("128 pivot combinations, at most 64"), 1u);
    EXPECT_EQ(Logged("too many interpolated parameters"), 2u);
    EXPECT_EQ(Marot2DLibrary::GetError(), 0) << "not a failure of the drawable";
    // Called directly, the same overflow is not absorbed as it is in the model's update, but
    // reaches the caller as a managed exception. The array has a value for all 128 combinations,
    // so its length is not what is exceeded.
    EXPECT_NE(ManagedExceptionOf(
                  [&]
                  {
                      Interpolator::InterpolateFloat(
                          loaded->get_ModelContext(),
                          ri2var::Cast<MeshDrawData>(
                              reinterpret_cast<System::Object*>(loaded->get_ModelContext()->GetDrawData(0)))
                              ->_pivotManager,
                          m_Outside, ri2var::NewArray<float>(128));
                  })
                  .find("IndexOutOfRangeException"),
              std::string::npos);
}
