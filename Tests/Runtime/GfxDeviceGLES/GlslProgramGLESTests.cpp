/*
 * Checks the way from shader text to a linked GL program: patching the source, giving vertex
 * attributes their locations and compiling the stage blocks. The patching and binding tests use a
 * logging GL table, so the calls can be inspected and limits such as the attribute count set by
 * hand. The last test runs on Mesa, where the text really has to compile and link.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslProgramGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GlslSourcePatchingTest, HeaderSplitAndPrecisionLine)
{
    struct Case
    {
        const char* text;
        GfxDeviceLevelGL level;
        const char* patched;
    };
    // GLSL wants #version and #extension ahead of other code, so the default precision goes after
    // them and before the first declaration. Text that already sets a precision stays as it is,
    // desktop levels get no line, and empty text becomes the line alone.
    const Case cases[] = {
        {"#version 300 es\n#extension GL_EXT_foo : enable\nout vec4 c;\n", kGfxLevelES3,
         "#version 300 es\n#extension GL_EXT_foo : enable\nprecision highp float;\nout vec4 c;\n"},
        {"#version 300 es\nprecision mediump float;\nout vec4 c;\n", kGfxLevelES3,
         "#version 300 es\nprecision mediump float;\nout vec4 c;\n"},
        {"#version 150\nout vec4 c;\n", kGfxLevelDesktopFirst + 1, "#version 150\nout vec4 c;\n"},
        {"", kGfxLevelES3, "precision highp float;\n"},
    };
    for (const Case& c : cases)
    {
        LoggedGLContext context;
        context.requestedLevel = c.level;
        if (c.level >= kGfxLevelDesktopFirst)
        {
            context.version = "4.1 Mesa";
            context.major = 4;
            context.minor = 1;
        }
        LoggedGL gl(context);
        gl.gl.SetLevel(c.level);
        EXPECT_EQ(PatchFragmentSource(gl.gl, c.text), c.patched) << c.text;
    }
    // The header ends at the first line that is neither a version nor an extension, so the #define
    // falls into the body. Indentation and the carriage return survive unchanged.
    const auto [header, body] = SplitShaderHeader("  #version 300 es\r\n#define X\n");
    EXPECT_EQ(header, "  #version 300 es\r\n");
    EXPECT_EQ(body, "#define X\n");
    EXPECT_EQ(InsertAdrenoDefine("#version 300 es\nvoid main(){}"),
              "#version 300 es\n#define ROVED_ADRENO_ES3 1\nvoid main(){}");
}

TEST(GlslSourcePatchingTest, VertexAttributesBindToTheirLocationsUpToTheLimit)
{
    LoggedGL gl;
    ConsoleCapture console;
    // Locations 0 to 7 remain. Texture coordinate 0 sits at location 3, so coordinate 5 would need
    // 3 + 5 = 8, the first one past the limit, and the call returns false.
    gl.caps.gles.maxVertexAttributes = 8;
    ChannelAssigns assigns;
    const std::string text = "attribute vec4 _glesVertex; in vec4 in_POSITION0; attribute vec4 _glesMultiTexCoord0;"
                             " attribute vec4 _glesMultiTexCoord5; attribute vec4 _glesMultiTexCoord6;";
    EXPECT_FALSE(BindVertexAttributes(gl.gl, text, assigns, 7));
    EXPECT_NE(console.Text().find("Shader uses too many vertex attributes for this platform"), std::string::npos);
    const auto binds = gl.log.CallsOf("glBindAttribLocation");
    ASSERT_EQ(binds.size(), 3u); // both position names, then texcoord 0; texcoord 5 is past the limit
    EXPECT_EQ(binds[0].Int(1), 0);
    EXPECT_EQ(binds[1].Int(1), 0);
    EXPECT_EQ(binds[2].Int(1), 3);
    EXPECT_EQ(assigns.channels[0], 0);
    EXPECT_EQ(assigns.channels[4], 3);

    // Tangent: the first free input from 6 on, at location input - 1.
    gl.caps.gles.maxVertexAttributes = 11;
    ChannelAssigns withTangent;
    BindChannel(withTangent, 6, 7);
    gl.log.ClearCalls();
    EXPECT_TRUE(BindVertexAttributes(gl.gl, "_glesTANGENT _glesTANGENT _glesMultiTexCoord2", withTangent, 7));
    EXPECT_EQ(withTangent.channels[6], 5);
    // Input 8 gives location 8 - 1 = 7, clear of location 5, which texture coordinate 2 holds. The
    // tangent is named first in the text but bound last, hence the look at the last call.
    EXPECT_EQ(withTangent.channels[8], 7);
    EXPECT_EQ(gl.log.CallsOf("glBindAttribLocation").back().Int(1), 7);
}

namespace
{
class GlslProgramMesaTest : public MesaGLTableTest
{
};
} // namespace

TEST_F(GlslProgramMesaTest, StageBlocksCompileAndLink)
{
    // Both stages share one text, and the VERTEX and FRAGMENT symbols pick the block that a stage
    // compiles.
    const std::string source = "#version 300 es\n"
                               "#ifdef VERTEX\n"
                               "in vec4 in_POSITION0;\n"
                               "void main() { gl_Position = in_POSITION0; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "out vec4 colour;\n"
                               "void main() { colour = vec4(1.0); }\n"
                               "#endif\n";
    ChannelAssigns assigns;
    GlslProgramBuildGLES build;
    EXPECT_TRUE(SplitStageSources(*gl, source, assigns, build));
    EXPECT_NE(build.program, 0u);
    EXPECT_EQ(build.stages[1], 1);
    EXPECT_EQ(build.stages[2], 1);
    // GL applies attribute bindings when it links, so finding location 0 here shows that they were
    // made before the link.
    EXPECT_EQ(gl->glGetAttribLocation(build.program, "in_POSITION0"), 0);
    EXPECT_EQ(assigns.channels[0], 0);
    DestroyGlslProgramGLES(*gl, build);
}
