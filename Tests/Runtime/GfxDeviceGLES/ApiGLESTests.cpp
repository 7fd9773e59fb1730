/*
 * Runs the GLES function table against a logged GL and checks which calls get through and with
 * which arguments. The table shadows GL state to skip redundant calls, so many tests repeat a
 * call, or delete a bound object, and then count what was sent. The log also plays the driver:
 * tests fill in its info log, shader source, integer answers, errors or framebuffer status before
 * the call that queries them. Further tests cover the translation of formats, targets, shader
 * stages and blend states, partly on tables built without any GL.
 */
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class ApiGLESTest : public testing::Test
{
protected:
    ApiGLESTest()
    {
        // The reset gives the shadow state known values but makes GL calls of its own. Clearing
        // the log and the console afterwards lets each test count from zero.
        gl.gl.ResetState();
        gl.log.ClearCalls();
        console.Clear();
    }
    // Declared before gl, so it is constructed first and already captures while gl is being set
    // up.
    ConsoleCapture console;
    LoggedGL gl;
};
} // namespace

// ---- State cache ----
TEST_F(ApiGLESTest, CachedSwitchesReachGLOnlyOnChange)
{
    gl.gl.Enable(kCapBlend);
    gl.gl.Enable(kCapBlend);
    gl.gl.Disable(kCapDepthTest); // already off after the reset
    gl.gl.SetCullMode(2);         // already back after the reset
    gl.gl.SetCullMode(3);         // no GL meaning: shadow only
    EXPECT_EQ(gl.log.Count("glEnable"), 1u);
    EXPECT_EQ(gl.log.Count("glDisable"), 0u);
    EXPECT_EQ(gl.log.Count("glCullFace"), 0u);
    // Differs from the shadowed 3 as well as from the earlier 2, so this one is sent.
    gl.gl.SetCullMode(1);
    EXPECT_EQ(gl.log.Count("glCullFace"), 1u);
}

TEST_F(ApiGLESTest, StencilStateIsSentAgainAfterAReset)
{
    DeviceStencilState state;
    state.enabled = 1;
    gl.gl.SetStencilState(&state, 3);
    gl.gl.SetStencilState(&state, 3);
    EXPECT_EQ(gl.log.Count("glStencilFuncSeparate"), 2u); // front and back once
    // After a reset the shadow no longer vouches for what GL holds, so the very same state and
    // reference value must be sent in full.
    gl.gl.ResetState();
    gl.log.ClearCalls();
    gl.gl.SetStencilState(&state, 3);
    EXPECT_EQ(gl.log.Count("glStencilFuncSeparate"), 2u);
    EXPECT_EQ(gl.log.Count("glStencilMask"), 1u);
}

TEST_F(ApiGLESTest, DrawElementsDropsBaseVertexWithoutSupport)
{
    ASSERT_FALSE(gl.caps.gles.hasBaseVertex);
    gl.gl.DrawElements(0, 32, 6, 16, 1);
    ASSERT_EQ(gl.log.Count("glDrawElements"), 1u);
    EXPECT_EQ(gl.log.Count("glDrawElementsBaseVertex"), 0u);
    // Argument 2 of glDrawElements is the index type; the indices are 16-bit.
    EXPECT_EQ(gl.log.CallsOf("glDrawElements")[0].Int(2), GL_UNSIGNED_SHORT);

    // The capability is read at each draw, so changing it here affects the next call without a new
    // setup.
    gl.caps.gles.hasBaseVertex = true;
    gl.gl.DrawElements(0, 32, 6, 16, 1);
    ASSERT_EQ(gl.log.Count("glDrawElementsBaseVertex"), 1u);
    EXPECT_EQ(gl.log.CallsOf("glDrawElementsBaseVertex")[0].Int(4), 16);
}

TEST_F(ApiGLESTest, TessellationProgramDrawsPatches)
{
    // The second argument marks a program with tessellation. It is remembered until the draw,
    // where it overrides the topology passed in.
    gl.gl.UseProgram(5, true);
    gl.gl.DrawArrays(0, 0, 3, 1);
    ASSERT_EQ(gl.log.Count("glDrawArrays"), 1u);
    EXPECT_EQ(gl.log.CallsOf("glDrawArrays")[0].Int(0), GL_PATCHES);
}

TEST_F(ApiGLESTest, DeletingTheElementBufferUnbindsItAndDirtiesTheDevice)
{
    gl.gl.BindElementArrayBuffer(9);
    // Cleared first, so the bits checked below can come only from the deletion.
    gl.gl.DeviceDirtyFlags() = 0;
    gl.log.ClearCalls();
    uint32_t name = 9;
    gl.gl.DeleteBuffer(name);
    EXPECT_EQ(name, kInvalidGLName);
    // GL may hand out a deleted name again. If the shadow still held 9, binding a new buffer 9
    // would be skipped as redundant.
    EXPECT_EQ(gl.gl.GetBufferBinding(kBufferTargetElementArray), 0u);
    EXPECT_EQ(gl.gl.DeviceDirtyFlags() & 7, 7u);
    EXPECT_EQ(gl.log.Count("glDeleteBuffers"), 1u);

    // Name 0 is no buffer, so nothing reaches GL and the count stays at 1.
    uint32_t none = 0;
    gl.gl.DeleteBuffer(none);
    EXPECT_EQ(gl.log.Count("glDeleteBuffers"), 1u);
}

TEST_F(ApiGLESTest, DeletingTheCurrentProgramUnbindsItFirst)
{
    gl.gl.UseProgram(7, false);
    uint32_t program = 7;
    gl.gl.DeleteProgram(program);
    gl.gl.UseProgram(7, false); // a new program that got the same name
    const auto uses = gl.log.CallsOf("glUseProgram");
    // The three calls are 7, then 0 from the deletion, then 7 again. With a stale shadow the last
    // would be missing.
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[1].Int(0), 0);
    EXPECT_EQ(uses[2].Int(0), 7);
}

TEST_F(ApiGLESTest, DeletingATextureBoundOnTwoUnitsKeepsTheActiveUnit)
{
    gl.gl.BindTextureOnUnit(3, 11, kTextureTarget2D);
    gl.gl.BindTextureOnUnit(0, 11, kTextureTarget2D);
    // Neither unit that holds the texture is active, so unbinding has to switch units and then
    // return to 5.
    gl.gl.SetActiveTextureUnit(5);
    uint32_t texture = 11;
    gl.gl.DeleteTexture(texture);
    EXPECT_EQ(gl.gl.GetBoundTexture(0), 0u);
    EXPECT_EQ(gl.gl.GetBoundTexture(3), 0u);
    EXPECT_EQ(gl.gl.GetActiveTextureUnit(), 5u);
    EXPECT_EQ(gl.log.CallsOf("glActiveTexture").back().Int(0), GL_TEXTURE0 + 5);
}

// ---- Compile and link ----
TEST_F(ApiGLESTest, CompileFailurePrintsSourceStageAndLog)
{
    gl.log.infoLog = "0:3(1): error: syntax error";
    gl.log.shaderSource = "\n#version 300 es\n\nvoid main() { oops }\n";
    // The stage printed in the message comes from this answer of the driver.
    gl.log.integers[GL_SHADER_TYPE] = GL_FRAGMENT_SHADER;
    uint32_t shader = gl.gl.CreateShader(kShaderStageFragment, "ignored");
    EXPECT_FALSE(gl.gl.CheckShader(shader));
    EXPECT_EQ(shader, kInvalidGLName);
    // Empty source lines are left out, and the printed source is the one the driver returns, not
    // the "ignored" text passed to CreateShader.
    EXPECT_EQ(console.Text(), "-------- Shader compilation failed\n#version 300 es\nvoid main() { oops }\n"
                              "-------- failed compiling:\nfragment evaluation shader\n0:3(1): error: syntax error\n");
    EXPECT_EQ(gl.log.Count("glDeleteShader"), 1u);

    // A source line past 1,023 characters goes on in the next printed line.
    console.Clear();
    // The "// " takes 3 characters, so 1,020 of the x fit into the first 1,023 and 80 go to the
    // next line.
    gl.log.shaderSource = "// " + std::string(1100, 'x') + "\n";
    shader = gl.gl.CreateShader(kShaderStageFragment, "ignored");
    EXPECT_FALSE(gl.gl.CheckShader(shader));
    EXPECT_NE(console.Text().find("-------- Shader compilation failed\n// " + std::string(1020, 'x') + "\n" +
                                  std::string(80, 'x') + "\n-------- failed compiling:\n"),
              std::string::npos)
        << console.Text();

    // A log without a source the driver gives back: only the log line.
    console.Clear();
    gl.log.shaderSource.clear();
    shader = gl.gl.CreateShader(kShaderStageFragment, "ignored");
    EXPECT_FALSE(gl.gl.CheckShader(shader));
    EXPECT_EQ(console.Text(), "0:3(1): error: syntax error\n");
}

TEST_F(ApiGLESTest, CompileFailureWithoutLogOnlyLogsTheFixedText)
{
    LogCapture log;
    uint32_t shader = gl.gl.CreateShader(kShaderStageVertex, "x");
    EXPECT_FALSE(gl.gl.CheckShader(shader));
    EXPECT_TRUE(log.Contains("GLSL compilation failed, no infolog provided"));
    EXPECT_EQ(console.Text().find("--------"), std::string::npos);
}

TEST_F(ApiGLESTest, ProgramOfVertexAndFragmentAttachesTwoShaders)
{
    const uint32_t program = gl.gl.CreateProgram(3, 0, 0, 0, 4);
    EXPECT_NE(program, 0u);
    EXPECT_EQ(gl.log.Count("glAttachShader"), 2u);
    // Creating a program attaches the stages whose names are not 0 and leaves linking to a later
    // step.
    EXPECT_EQ(gl.log.Count("glLinkProgram"), 0u);
}

// ---- Diagnostics ----
TEST_F(ApiGLESTest, ErrorReportsStopAfterTen)
{
    LogCapture log;
    for (int i = 0; i < 12; ++i)
        gl.log.errors.push_back(i == 3 ? 0x0777 : GL_INVALID_ENUM);
    gl.gl.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "file", 1);
    // Ten reports and the closing message make 11.
    EXPECT_EQ(log.Count(), 11u);
    EXPECT_TRUE(log.Contains("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range"));
    EXPECT_TRUE(log.Contains("OPENGL NATIVE PLUG-IN ERROR: Unknown error"));
    EXPECT_TRUE(console.Text().ends_with("GLES: error count exceeds 10, stop reporting errors\n"));
    // Eleven of the twelve errors were fetched: the eleventh triggers the closing message, and the
    // last stays queued.
    EXPECT_EQ(gl.log.errors.size(), 1u);
}

TEST_F(ApiGLESTest, IncompleteFramebufferDescribesItsAttachments)
{
    gl.log.framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
    // The log gives the same answer for any attachment, so each one described shows a texture
    // named 5.
    gl.log.integers[GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME] = 5;
    gl.log.integers[GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE] = GL_TEXTURE;
    gl.gl.BindFramebuffer(0, 2);
    std::string description;
    EXPECT_FALSE(gl.gl.CheckFramebuffer(8, 1, &description));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(description.rfind("Framebuffer fail: INCOMPLETE_ATTACHMENT\nDetailed description:\n"
                                "GL_COLOR_ATTACHMENT0 Type:GL_TEXTURE Value:5\n",
                                0),
              0u);
    EXPECT_TRUE(description.ends_with("GL_DEPTH_ATTACHMENT Type:GL_TEXTURE Value:5\n"
                                      "GL_STENCIL_ATTACHMENT Type:GL_TEXTURE Value:5\n"))
        << description;
    // The check leaves the binding made before it in place.
    EXPECT_EQ(gl.gl.GetFramebufferBinding(0), 2u);

    gl.log.framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    std::string none;
    EXPECT_TRUE(gl.gl.CheckFramebuffer(8, 1, &none));
    EXPECT_EQ(none, "");
}

// ---- Textures ----
TEST_F(ApiGLESTest, BlockCompressedChainsDropLevelsBelowOneBlock)
{
    struct Case
    {
        int32_t row, target, requested, usable;
    };
    // A full chain of n levels starts at an edge of 2^(n-1), and levels smaller than a block are
    // dropped. Nine levels start at 256: block edge 4 keeps 256 down to 4, which is 7, and edge 16
    // keeps 5. Four levels start at 8, so block edge 8 keeps 1.
    const Case cases[] = {
        {52, kTextureTarget2D, 9, 7},   // ETC2: 2x2 and 1x1 go
        {38, kTextureTarget2D, 9, 9},   // DXT5 keeps them
        {42, kTextureTarget2D, 4, 1},   // PVRTC 4-bit: block edge 8
        {40, kTextureTarget2D, 9, 5},   // PVRTC 2-bit: block edge 16
        {42, kTextureTargetCube, 9, 5}, // PVRTC 4-bit cube: edge 16
        {3, kTextureTarget2D, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(GLApiTable::UsableMipCount(c.row, c.target, c.requested, gl.gl.Translation().Format(c.row).flags),
                  c.usable);
    }
    const uint32_t texture = gl.gl.GenTexture();
    gl.log.ClearCalls();
    EXPECT_EQ(gl.gl.AllocateTextureStorage(texture, kTextureTarget2D, 52, 9, 256, 256, 1), 7);
    const auto storage = gl.log.CallsOf("glTexStorage2D");
    ASSERT_EQ(storage.size(), 1u);
    EXPECT_EQ(storage[0].Int(1), 9); // the maximum level keeps GL from sampling the rest
    bool maxLevelSet = false;
    // Other texture parameters may be set too, so the calls are searched for this one. The maximum
    // level is an index: 7 usable levels give 6.
    for (const auto& call : gl.log.CallsOf("glTexParameteri"))
        maxLevelSet = maxLevelSet || (call.Int(1) == GL_TEXTURE_MAX_LEVEL && call.Int(2) == 6);
    EXPECT_TRUE(maxLevelSet);
}

TEST_F(ApiGLESTest, ImmutableTextureIsNotAllocatedTwice)
{
    gl.log.integers[GL_TEXTURE_IMMUTABLE_FORMAT] = 1;
    gl.gl.AllocateTextureStorage(4, kTextureTarget2D, kFormatRowRGBA8, 1, 8, 8, 1);
    // Storage that is already immutable cannot be specified again in GL, so the allocation leaves
    // the texture and its parameters alone.
    EXPECT_EQ(gl.log.Count("glTexStorage2D"), 0u);
    EXPECT_EQ(gl.log.Count("glTexParameteri"), 0u);
}

// ---- Translation tables ----
TEST_F(ApiGLESTest, FormatRowsAndTheirSRGBTwins)
{
    const GLTranslationTables& tables = gl.gl.Translation();
    EXPECT_EQ(tables.RowOfTextureFormat(34, true), 51);
    EXPECT_EQ(tables.RowOfTextureFormat(34, false), 50);
    // This format has no sRGB twin, so both requests give the same row.
    EXPECT_EQ(tables.RowOfRenderTextureFormat(16, false), 12);
    EXPECT_EQ(tables.RowOfRenderTextureFormat(16, true), 12);
    EXPECT_EQ(uint32_t(tables.RowOfRenderTextureFormat(21, false)), kGLNoEquivalent);
    EXPECT_EQ(GLTranslationTables::RowOfInternalFormat(GL_RGBA8), 3);
    EXPECT_EQ(GLTranslationTables::StageOfShaderType(GL_COMPUTE_SHADER), 5u);
    // An enum that names no shader stage gives the "no equivalent" value instead of an arbitrary
    // stage.
    EXPECT_EQ(GLTranslationTables::StageOfShaderType(GL_TEXTURE_2D), kGLNoEquivalent);
}

TEST(TranslationTablesGLES, ES2WithoutImmutableStorageUsesUnsizedSRGB)
{
    GraphicsCaps caps;
    caps.gles.hasSRGB = true;
    caps.has3DTextures = false;
    GLTranslationTables tables;
    tables.Init(caps, kGfxLevelES2);
    EXPECT_EQ(tables.Format(3).flags, 0u);
    // ES2 requires the internal format and the format of an upload to be equal, so both are the
    // unsized enum.
    EXPECT_EQ(tables.Format(2).internalFormat, uint32_t(GL_SRGB_EXT));
    EXPECT_EQ(tables.Format(2).format, uint32_t(GL_SRGB_EXT));
    EXPECT_EQ(tables.TextureTarget(kTextureTarget3D), kGLNoEquivalent);
    // Row 50 falls back to ETC1 at this level.
    EXPECT_EQ(tables.Format(50).internalFormat, uint32_t(GL_ETC1_RGB8_OES));
    EXPECT_EQ(tables.FramebufferTarget(1), uint32_t(GL_FRAMEBUFFER));
}

TEST(TranslationTablesGLES, BlendFeatureClass)
{
    struct Case
    {
        uint8_t colorOp, alphaOp;
        int32_t featureClass;
    };
    // Colour operation 4 alone gives class 1 and alpha operation 21 alone gives 2; together they
    // give 3, so both operations count towards the class.
    const Case cases[] = {{0, 0, 0}, {4, 0, 1}, {0, 21, 2}, {4, 21, 3}, {3, 35, 3}};
    for (const Case& c : cases)
    {
        DeviceBlendState state;
        state.blendOp = c.colorOp;
        state.blendOpAlpha = c.alphaOp;
        EXPECT_EQ(ConvertBlendStateGLES(state).featureClass, c.featureClass) << int(c.colorOp) << "/" << int(c.alphaOp);
    }
}

TEST(ApiGLESWithoutSeparateTargets, BindingTheReadFramebufferMovesBoth)
{
    LoggedGLContext context;
    // Has to be set before LoggedGL is built from the context, which is why this test does not use
    // the fixture.
    context.requestedLevel = 1;
    ConsoleCapture console;
    LoggedGL gl(context);
    gl.gl.ResetState();
    gl.gl.BindFramebuffer(1, 6);
    // With a single framebuffer target in GL, both shadowed bindings must follow; otherwise a
    // later bind to the other target could be skipped wrongly.
    EXPECT_EQ(gl.gl.GetFramebufferBinding(0), 6u);
    EXPECT_EQ(gl.gl.GetFramebufferBinding(1), 6u);
}
