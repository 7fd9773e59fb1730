/*
 * Checks how the GLES state cache turns texture and program requests into GL calls, by counting
 * the calls in a log. The fixture builds a logged ES 3.1 context with the cache on top, resets the
 * cache and then clears the log, so the counts in a test come from its own requests.
 */
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
class DeviceStateGLESTest : public testing::Test
{
protected:
    DeviceStateGLESTest()
    {
        LoggedGLContext context;
        context.major = 3;
        context.minor = 1;
        context.requestedLevel = kGfxLevelES31;
        gl.emplace(context);
        state.emplace(gl->gl);
        state->ResetToDefaults();
        gl->log.ClearCalls();
    }
    ConsoleCapture console;
    // The cache is built on gl->gl, so gl is declared first: members are destroyed in reverse
    // order, and the cache goes before the table it was given.
    std::optional<LoggedGL> gl;
    std::optional<DeviceStateGLES> state;
};
} // namespace

TEST_F(DeviceStateGLESTest, InlineSamplersAreSharedPerKindAndTexturesBoundOnce)
{
    ASSERT_TRUE(gl->caps.hasComputeShaders);
    state->SetTexture(5, kTextureTarget2D, 0, 1);
    state->SetTexture(6, kTextureTarget2D, 1, 1);
    // Repeats the previous request exactly, so the counts below must stay at two binds.
    state->SetTexture(6, kTextureTarget2D, 1, 1);
    EXPECT_EQ(gl->log.Count("glGenSamplers"), 1u); // one bilinear-clamp sampler for both units
    EXPECT_EQ(gl->log.Count("glBindSampler"), 2u);
    EXPECT_EQ(gl->log.Count("glBindTexture"), 2u);
    EXPECT_EQ(state->BoundUnitCount(), 2u);
    bool clampedBilinear = false;
    for (const auto& call : gl->log.CallsOf("glSamplerParameteri"))
        clampedBilinear = clampedBilinear || (call.Int(1) == GL_TEXTURE_MIN_FILTER && call.Int(2) == GL_LINEAR);
    EXPECT_TRUE(clampedBilinear);

    // No inline sampler: sampler 0.
    state->SetTexture(6, kTextureTarget2D, 1, DeviceStateGLES::kNoInlineSampler);
    EXPECT_EQ(gl->log.CallsOf("glBindSampler").back().Int(1), 0);
}

TEST_F(DeviceStateGLESTest, ActiveProgramDirtiesTheProgramBindings)
{
    state->DirtyFlags() = 0;
    state->SetActiveProgram(9, false, 0);
    state->SetActiveProgram(9, false, 0);
    EXPECT_EQ(gl->log.Count("glUseProgram"), 1u);
    // The flags start at 0, so finding the three lowest bits set shows that the change of program
    // raised them.
    EXPECT_EQ(state->DirtyFlags() & 7, 7u);
}
