/*
 * Checks how uniform values reach GL, by the calls recorded in a LoggedGL and, on Mesa, by reading
 * the uniform back. Vector uploads go through a UniformValueCacheGLES, which holds the last values
 * packed and suppresses the call when they are unchanged; matrix uploads take no cache. Uploads
 * that are to be compared must therefore share one cache.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDeviceGLES/GlslProgramGLES.h"
#include "Runtime/GfxDeviceGLES/UniformUploadGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(UniformUploadGLESTest, UnchangedValuesSendNothingButMatricesAlwaysGo)
{
    LoggedGL gl;
    UniformValueCacheGLES cache(64);
    const float vector[4] = {1, 2, 3, 4};
    const UniformDescGLES vec4{5, 0, 0, 4, 1, 0};
    UploadVectorValue(gl.gl, cache, vec4, vector, 1);
    UploadVectorValue(gl.gl, cache, vec4, vector, 1);
    EXPECT_EQ(gl.log.Count("glUniform4fv"), 1u);
    // One differing component, 5 for 4, is enough to send the whole vector again.
    const float other[4] = {1, 2, 3, 5};
    UploadVectorValue(gl.gl, cache, vec4, other, 1);
    EXPECT_EQ(gl.log.Count("glUniform4fv"), 2u);

    float matrix[16] = {};
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
    const UniformDescGLES mat4{6, 8, 0, 4, 4, 1};
    UploadMatrixValue(gl.gl, mat4, matrix, 1);
    UploadMatrixValue(gl.gl, mat4, matrix, 1);
    EXPECT_EQ(gl.log.Count("glUniformMatrix4fv"), 2u);

    // Declared as an array of column vectors: four vec4 values.
    gl.log.ClearCalls();
    UploadMatrixValue(gl.gl, UniformDescGLES{7, 0, 0, 4, 4, 3}, matrix, 1);
    ASSERT_EQ(gl.log.Count("glUniform4fv"), 1u);
    EXPECT_EQ(gl.log.CallsOf("glUniform4fv")[0].Int(1), 4);
}

// On Mesa, reading back what GL holds.
namespace
{
class UniformUploadMesaTest : public MesaGLTableTest
{
};
} // namespace

TEST_F(UniformUploadMesaTest, IntegersAreTruncatedTowardZero)
{
    // Both stages read n, so it stays active after linking; for an inactive uniform
    // glGetUniformLocation would give -1.
    const std::string source = "#version 300 es\n"
                               "uniform highp int n;\n"
                               "#ifdef VERTEX\n"
                               "void main() { gl_Position = vec4(float(n)); }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "out vec4 colour;\n"
                               "void main() { colour = vec4(float(n)); }\n"
                               "#endif\n";
    ChannelAssigns assigns;
    GlslProgramBuildGLES build;
    ASSERT_TRUE(SplitStageSources(*gl, source, assigns, build));
    gl->UseProgram(build.program, false);
    const UniformDescGLES desc{gl->glGetUniformLocation(build.program, "n"), 0, 1, 1, 1, 0};
    struct Case
    {
        float given;
        GLint held;
    };
    for (const Case& c : {Case{-2.7f, -2}, Case{2.7f, 2}, Case{-0.5f, 0}})
    {
        // A new cache for each case keeps an earlier value from suppressing the upload. The order
        // helps too: GL holds 2 when -0.5 is uploaded, so reading 0 shows that a value was sent.
        UniformValueCacheGLES cache(8);
        UploadScalarValue(*gl, cache, desc, &c.given, 1);
        GLint held = 99;
        gl->glGetUniformiv(build.program, desc.location, &held);
        EXPECT_EQ(held, c.held) << c.given;
    }
    DestroyGlslProgramGLES(*gl, build);
}

TEST(UniformUploadGLESTest, NarrowVectorsArePackedFromSixteenByteElements)
{
    LoggedGL gl;
    UniformValueCacheGLES cache(16);
    // Elements lie 16 bytes apart, so the fourth float of each is filler. The 99s must vanish: 32
    // bytes given become 24 bytes cached, 1 to 6 without a gap.
    const float elements[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    UploadVectorValue(gl.gl, cache, UniformDescGLES{2, 0, 0, 3, 1, 0}, elements, 2);
    UploadVectorValue(gl.gl, cache, UniformDescGLES{2, 0, 0, 3, 1, 0}, elements, 2);
    EXPECT_EQ(gl.log.Count("glUniform3fv"), 1u);
    const float packed[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(cache.At(0), packed, sizeof(packed)), 0);
}
