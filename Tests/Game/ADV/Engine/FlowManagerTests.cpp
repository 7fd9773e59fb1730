// The if manager's branches and the jump manager's random draw, on their own.

#include "Game/ADV/Engine/AdvJumpManager.h"
#include "Runtime/Utilities/Random.h"
#include "Tests/Game/ADV/AdvTestSupport.h"
#include "Tests/Game/ADV/ParamTestSupport.h"

#include <map>

using namespace Zurad;

namespace
{
// Drives the if manager and the jump manager by direct calls, with no engine or scenario around
// them. SetUp makes a parameter manager with one Int, x = 0, and the conditions are compiled
// against it, so an assignment inside a condition leaves a trace if that condition is evaluated.
// The branch tests read the skip flag of the current block after a branch call, and expect no
// current block once the EndIf calls balance. The jump test adds candidates, draws, reads the
// label and clears.
class FlowManagerTest : public AdvTests::AdvTest
{
protected:
    void SetUp() override
    {
        AdvTests::AdvTest::SetUp();
        m_Param = AdvTests::ManagerFromSheets({{"Param", "Label\tType\tValue\tFileType\nx\tInt\t0\t\n"}});
    }
    // The branch of if / else-if / else that runs, with how often x was assigned.
    std::string Branch(const char* ifCondition, const char* elseIfCondition)
    {
        auto* ifs = ri2var::New<AdvIfManager>();
        std::string taken;
        ifs->BeginIf(m_Param, m_Param->CreateExpressionBoolean(Str(ifCondition)));
        // Names are appended, so a block that ran two branches would give "ifelse" and fail the
        // comparison.
        if (!ifs->get_CurrentIfData()->get_IsSkip())
            taken += "if";
        ifs->ElseIf(m_Param, m_Param->CreateExpressionBoolean(Str(elseIfCondition)));
        if (!ifs->get_CurrentIfData()->get_IsSkip())
            taken += "elseif";
        ifs->Else();
        if (!ifs->get_CurrentIfData()->get_IsSkip())
            taken += "else";
        ifs->EndIf();
        EXPECT_EQ(ifs->get_CurrentIfData(), nullptr);
        return taken;
    }
    AdvParamManager* m_Param = nullptr;
};

TEST_F(FlowManagerTest, OneBranchOfABlockRunsAndLaterConditionsAreNotEvaluated)
{
    EXPECT_EQ(Branch("true", "(x=1)==1"), "if");
    EXPECT_EQ(AdvTests::ParamText(m_Param, "x"), "0"); // the else-if was not evaluated
    // The calls share m_Param, so order counts: x must still be 0 above, and only the next call
    // sets it to 1.
    EXPECT_EQ(Branch("false", "false"), "else");
    EXPECT_EQ(Branch("false", "(x=1)==1"), "elseif");
    EXPECT_EQ(AdvTests::ParamText(m_Param, "x"), "1");
}

TEST_F(FlowManagerTest, ANestedBlockChoosesItsBranchByItsOwnConditionEvenInsideASkippedBranch)
{
    struct Case
    {
        const char* outer;
        const char* inner;
        const char* runs;
    };
    for (const Case& c : {Case{"true", "true", "outer inner "}, Case{"true", "false", "outer innerElse "},
                          Case{"false", "true", "inner outerElse "}, Case{"false", "false", "innerElse outerElse "}})
    {
        auto* ifs = ri2var::New<AdvIfManager>();
        std::string runs;
        // For false / true the outer branch is skipped, the inner one runs and the outer else
        // runs: "inner outerElse ".
        auto note = [&](const char* branch)
        {
            if (!ifs->get_CurrentIfData()->get_IsSkip())
                runs += std::string(branch) + " ";
        };
        ifs->BeginIf(m_Param, m_Param->CreateExpressionBoolean(Str(c.outer)));
        note("outer");
        ifs->BeginIf(m_Param, m_Param->CreateExpressionBoolean(Str(c.inner)));
        note("inner");
        ifs->Else();
        note("innerElse");
        ifs->EndIf();
        // The inner block is closed by now, so this Else belongs to the outer one.
        ifs->Else();
        note("outerElse");
        ifs->EndIf();
        EXPECT_EQ(runs, c.runs) << c.outer << " / " << c.inner;
        EXPECT_EQ(ifs->get_CurrentIfData(), nullptr);
    }
}

TEST_F(FlowManagerTest, BranchCommandsWithoutAnIfAreReportedUnlessTheLabelStartedMidway)
{
    for (bool midway : {false, true})
    {
        m_Log.Clear();
        auto* ifs = ri2var::New<AdvIfManager>();
        ifs->set_IsMidLabelStart(midway);
        ifs->Else();  // opens a block of its own
        ifs->EndIf(); // closes it
        ifs->EndIf();
        EXPECT_EQ(ErrorsContaining("ElseWithoutIf"), midway ? 0u : 1u);
        EXPECT_EQ(ErrorsContaining("EndIfWithoutIf"), midway ? 0u : 1u);
        EXPECT_EQ(ifs->get_CurrentIfData(), nullptr);
    }
}

TEST_F(FlowManagerTest, RandomJumpsDrawByRateAndNeverDrawARateOfZero)
{
    std::map<std::string, int> drawn;
    auto* jumps = ri2var::New<AdvJumpManager>();
    // A fixed seed repeats the same draws. With 4000 of them the standard deviation is about
    // 0.007, well inside the 0.03 allowed.
    GetGlobalRandom().Seed(11);
    for (int i = 0; i < 4000; ++i)
    {
        jumps->AddRandom(Str("A"), 1);
        jumps->AddRandom(Str("B"), 0);
        jumps->AddRandom(Str("C"), 3);
        jumps->DoRandom();
        ++drawn[Utf8(jumps->get_Label())];
        jumps->ClearOnJump();
    }
    // count() looks without inserting; drawn["B"] would add the key.
    EXPECT_EQ(drawn.count("B"), 0u);
    EXPECT_NEAR(drawn["A"] / 4000.0, 0.25, 0.03);
    EXPECT_NEAR(drawn["C"] / 4000.0, 0.75, 0.03);

    // With a lone candidate of rate 0 there is nothing to draw, so no jump is reserved.
    jumps->AddRandom(Str("A"), 0);
    jumps->DoRandom();
    EXPECT_FALSE(jumps->IsReserved());
}
} // namespace
