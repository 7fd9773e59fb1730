// The easing table: every curve's ends, the exponential family's corrections,
// the overshooting curves, and a duration without time.

#include "Game/ADV/UILib/EaseFunctions.h"
#include "Tests/Game/ADV/AdvTestSupport.h"

using AdvTests::AdvTest;
using Zurad::EaseFunctions;

namespace
{
class EaseFunctionsTest : public AdvTest
{
};
} // namespace

TEST_F(EaseFunctionsTest, EveryCurveRunsFromItsStartToItsEnd)
{
    ri2var::Array<Zurad::EaseFunction*>* table = EaseFunctions::get_Table();
    ASSERT_EQ(table->get_Length(), 41);
    for (int32_t i = 0; i < 41; ++i)
    {
        EXPECT_NEAR(table->Data()[i]->Invoke(0.0f, 2.0f, 3.0f, 0.5f), 2.0f, 1e-5f) << i;
        // The in-expo curve (and the out-in one, whose second half it is) ends short.
        const float end = i == 21 ? 2.0f + 0.999f * 3.0f : i == 24 ? 2.0f + 1.5f + 0.999f * 1.5f : 5.0f;
        EXPECT_NEAR(table->Data()[i]->Invoke(0.5f, 2.0f, 3.0f, 0.5f), end, 1e-5f) << i;
        EXPECT_EQ(EaseFunctions::Evaluate(i, 0.0f, 2.0f, 3.0f, 0.0f), 5.0f) << "no time: the end, " << i;
    }
}

TEST_F(EaseFunctionsTest, TheExponentialCurvesCarryTheirCorrectionsAndBackOvershoots)
{
    EXPECT_FLOAT_EQ(EaseFunctions::EaseInExpo(0.5f, 0.0f, 1.0f, 1.0f), 0.03025f);
    EXPECT_FLOAT_EQ(EaseFunctions::EaseOutExpo(0.5f, 0.0f, 1.0f, 1.0f), 0.96971875f);
    EXPECT_GT(EaseFunctions::EaseOutBack(0.8f, 0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_LT(EaseFunctions::EaseInBack(0.2f, 0.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(EaseFunctions::EaseInQuad(0.5f, 0.0f, 1.0f, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(EaseFunctions::EaseOutInQuad(0.25f, 0.0f, 1.0f, 1.0f), 0.375f);
}
