/*
 * Checks which GL calls the render state code issues, on a logged GL that records calls instead of
 * drawing. A description goes to the state object, which hands back a pointer to one shared record
 * for equal descriptions; the Apply functions compare that record with what was set last and issue
 * the difference. The tests therefore compare pointers for the lookup half and count logged calls
 * for the apply half. Counts mean something only from a known start, so the fixture sets the
 * defaults first and then clears the log. The last test instead feeds failing compile and link
 * answers to the blit program.
 */
#include "Runtime/GfxDeviceGLES/BlitProgramGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class RenderStatesGLESTest : public testing::Test
{
protected:
    // The order matters: state is built on gl->gl, so gl must exist first, and the log is cleared
    // last so that the calls made for the defaults do not count in the tests.
    RenderStatesGLESTest()
    {
        gl.emplace();
        state.emplace(gl->gl);
        state->ResetToDefaults();
        state->InitSpecialStates();
        gl->log.ClearCalls();
    }
    DeviceBlendState AlphaBlend() const
    {
        DeviceBlendState desc;
        desc.srcBlend = desc.srcBlendAlpha = 5;  // source alpha
        desc.dstBlend = desc.dstBlendAlpha = 10; // one minus source alpha
        return desc;
    }
    // Declared before state, so it is destroyed after it.
    std::optional<LoggedGL> gl;
    std::optional<DeviceStateGLES> state;
};
} // namespace

TEST_F(RenderStatesGLESTest, EqualDescriptionsShareOneRecordAndSettingItAgainIssuesNothing)
{
    // Records are compared by address: two descriptions built separately but equal in value must
    // give the same pointer.
    const DeviceBlendState* first = state->GetBlendState(AlphaBlend());
    EXPECT_EQ(state->GetBlendState(AlphaBlend()), first);
    EXPECT_NE(state->GetBlendState(DeviceBlendState()), first);
    ApplyBlendStateGLES(gl->gl, *state, first);
    gl->log.ClearCalls();
    // The record is looked up afresh here, so the test covers lookup and apply together.
    ApplyBlendStateGLES(gl->gl, *state, state->GetBlendState(AlphaBlend()));
    EXPECT_TRUE(gl->log.Calls().empty());
}

TEST_F(RenderStatesGLESTest, BlendOffAndOnIssueOnlyWhatChanged)
{
    const DeviceBlendState* on = state->GetBlendState(AlphaBlend());
    const DeviceBlendState* off = state->GetBlendState(DeviceBlendState());
    ApplyBlendStateGLES(gl->gl, *state, on);
    ApplyBlendStateGLES(gl->gl, *state, off);
    gl->log.ClearCalls();

    // Back on with the factors of the last enabled state: still enable, func and one equation.
    ApplyBlendStateGLES(gl->gl, *state, on);
    EXPECT_EQ(gl->log.Count("glEnable"), 1u);
    EXPECT_EQ(gl->log.Count("glBlendFuncSeparate"), 1u);
    EXPECT_EQ(gl->log.Count("glBlendEquationSeparate") + gl->log.Count("glBlendEquation"), 1u);
    // Neither description touches the write mask, so going from one to the other leaves the colour
    // mask alone.
    EXPECT_EQ(gl->log.Count("glColorMask"), 0u);

    gl->log.ClearCalls();
    ApplyBlendStateGLES(gl->gl, *state, off);
    // Factors and equation have no effect while blending is off, so one glDisable is enough.
    ASSERT_EQ(gl->log.Calls().size(), 1u);
    EXPECT_EQ(gl->log.Calls()[0].name, "glDisable");
    EXPECT_EQ(gl->log.Calls()[0].Int(0), GL_BLEND);
}

TEST_F(RenderStatesGLESTest, MinMaxWithoutSupportChangesFactorsButNoEquation)
{
    gl->caps.hasBlendMinMax = false;
    DeviceBlendState max = AlphaBlend();
    // Operation 4 needs hasBlendMinMax. Without it the factors are still sent, but the equation
    // stays as it was.
    max.blendOp = max.blendOpAlpha = 4;
    ApplyBlendStateGLES(gl->gl, *state, state->GetBlendState(max));
    EXPECT_EQ(gl->log.Count("glBlendFuncSeparate"), 1u);
    EXPECT_EQ(gl->log.Count("glBlendEquationSeparate") + gl->log.Count("glBlendEquation"), 0u);
}

TEST_F(RenderStatesGLESTest, VariantsReturnTheStateItselfWhenNothingChanges)
{
    const DeviceBlendState* on = state->GetBlendState(AlphaBlend());
    // The mask has one bit for each of the four colour channels; 15 is what the record already
    // has, so no variant is made.
    EXPECT_EQ(state->GetBlendStateWithWriteMask(on, 15), on);
    const DeviceBlendState* masked = state->GetBlendStateWithWriteMask(on, 0);
    EXPECT_EQ(masked->renderTargetWriteMask, 0u);
    EXPECT_EQ(masked->srcBlend, on->srcBlend);

    const DeviceDepthState* depth = state->GetDepthState(true, 4);
    EXPECT_EQ(state->GetDepthStateWithWrite(depth, true), depth);
    // A variant comes from the same store as a direct lookup, so both ways lead to one record.
    EXPECT_EQ(state->GetDepthStateWithWrite(depth, false), state->GetDepthState(false, 4));
}

TEST_F(RenderStatesGLESTest, GlobalBiasIsAddedAndTruncated)
{
    struct Case
    {
        int32_t bias;
        float slope;
        float globalBias;
        float globalSlope;
        int32_t expectedBias;
        float expectedSlope;
    };
    // The sum is cut towards zero, not rounded down: 1 + 0.5 = 1.5 gives 1, and 1 - 1.5 = -0.5
    // gives 0 where rounding down would give -1. The slope is added without rounding, 1 + 0.25 =
    // 1.25; these values are exact in a float, so they can be compared for equality.
    const Case cases[] = {
        {1, 0.0f, 0.5f, 0.0f, 1, 0.0f},
        {1, 2.0f, -1.5f, 0.0f, 0, 2.0f},
        {0, 1.0f, 2.0f, 0.25f, 2, 1.25f},
    };
    for (const Case& c : cases)
    {
        DeviceRasterState desc;
        desc.depthBias = c.bias;
        desc.slopeScaledDepthBias = c.slope;
        const DeviceRasterState* biased =
            state->GetRasterStateWithBias(state->GetRasterState(desc), c.globalBias, c.globalSlope);
        EXPECT_EQ(biased->depthBias, c.expectedBias) << c.bias << " + " << c.globalBias;
        EXPECT_EQ(biased->slopeScaledDepthBias, c.expectedSlope);
    }
}

TEST_F(RenderStatesGLESTest, DepthAndRasterIssueOnlyChangedFields)
{
    ApplyDepthStateGLES(gl->gl, *state, state->GetDepthState(true, 4));
    EXPECT_EQ(gl->log.Count("glEnable"), 1u);
    EXPECT_EQ(gl->log.Count("glDepthFunc"), 1u);
    EXPECT_EQ(gl->log.Count("glDepthMask"), 1u);
    gl->log.ClearCalls();
    // Same test and function as before with writing off, so the mask is the one field that
    // differs.
    ApplyDepthStateGLES(gl->gl, *state, state->GetDepthState(false, 4));
    ASSERT_EQ(gl->log.Calls().size(), 1u);
    EXPECT_EQ(gl->log.Calls()[0].name, "glDepthMask");
    gl->log.ClearCalls();
    ApplyDepthStateGLES(gl->gl, *state, state->DepthOffState());
    EXPECT_EQ(gl->log.Count("glDisable"), 1u);
    // The depth function does not matter while the test is off, so it is not sent.
    EXPECT_EQ(gl->log.Count("glDepthFunc"), 0u);

    gl->log.ClearCalls();
    DeviceRasterState biased;
    biased.cullMode = 0;
    biased.depthBias = 1;
    ApplyRasterStateGLES(gl->gl, *state, state->GetRasterState(biased));
    // A depth bias needs polygon offset switched on as well as set, which accounts for the one
    // glEnable below. Cull mode 0 has no face to choose.
    EXPECT_EQ(gl->log.Count("glPolygonOffset"), 1u);
    EXPECT_EQ(gl->log.Count("glCullFace"), 0u);
    EXPECT_EQ(gl->log.Count("glEnable"), 1u);
}

// A built-in copy program that does not build is reported, and nothing is left
// half made: the caller is told to skip the copy.
TEST_F(RenderStatesGLESTest, BlitProgramThatFailsToBuildIsReportedAndAnswersFalse)
{
    ConsoleCapture console;
    struct Case
    {
        GLint compileStatus;
        GLint linkStatus;
    };
    // The first case stops at compiling; the second compiles and stops at linking.
    const Case cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases)
    {
        console.Clear();
        // These are the answers the logged GL gives when the code asks for a status.
        gl->log.integers[GL_COMPILE_STATUS] = c.compileStatus;
        gl->log.integers[GL_LINK_STATUS] = c.linkStatus;
        gl->log.infoLog = "broken";
        // GL counts the terminating null in the length: six letters and one more.
        gl->log.integers[GL_INFO_LOG_LENGTH] = 7;
        BlitProgramGLES program;
        EXPECT_FALSE(program.Create(gl->gl, *state, 0, false));
        EXPECT_FALSE(program.IsCreated());
        // The driver's log reaches the console.
        EXPECT_NE(console.Text().find("broken"), std::string::npos) << c.compileStatus << c.linkStatus;
        // The log is not cleared between the cases, so this covers both: the vertex buffer is not
        // made before the program has built.
        EXPECT_EQ(gl->log.Count("glGenBuffers"), 0u);
    }
}
