/*
 * Runs the GL entry point table, its shader and program helpers and the buffer pool against a real
 * driver, so that the driver's own answers decide the result. SetUp makes the context current,
 * fills the table for the level asked and brings its state to a known start; the tests then use it
 * through gl, without a device. What the table prints while it starts up and when a shader fails
 * is kept in console, and two of the tests read their results from that text. The built-in shaders
 * are cut out of their stored text first, then built once for each stage.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tools/SampleData/BuiltinRenderShaders.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The device's GL foundations on a real context: Mesa's software rasteriser,
// without a window. A machine without an EGL display skips these.
namespace
{
class MesaGLESTest : public MesaGLTableTest
{
protected:
    // Asks for ES 3.1; Init may lower it to what the context has, so the tests may rely on no more
    // than ES 3.0.
    MesaGLESTest() : MesaGLTableTest(kGfxLevelES31) {}

    void SetUp() override
    {
        MesaGLTableTest::SetUp();
        // A skip or failure in the base SetUp returns from that function alone, and gl is then
        // still null.
        if (Ready())
            gl->ResetState();
    }

    // Built with the fixture, before SetUp runs, so it also holds what Init prints.
    ConsoleCapture console;
};
} // namespace

// Makes no calls of its own to set things up: it looks at what Init printed and stored during
// SetUp.
TEST_F(MesaGLESTest, CapabilityPassPrintsTheContextAndProbesFormats)
{
    const std::string& text = console.Text();
    EXPECT_NE(text.find("Renderer: "), std::string::npos);
    EXPECT_NE(text.find("Vendor:   "), std::string::npos);
    EXPECT_NE(text.find("Version:  OpenGL ES 3."), std::string::npos);
    EXPECT_NE(text.find("GLES:     3\n"), std::string::npos);
    EXPECT_GE(level, kGfxLevelES3);
    EXPECT_EQ(caps.gles.esMajorVersion, 3);
    EXPECT_STRNE(caps.driverText.c_str(), "n/a");
    // Colour formats every ES 3 context renders to, found by trying them.
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[5]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[6]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
    EXPECT_GT(caps.gles.maxSamples, 1);
    // An error left unread by the format probing would still be pending here.
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MesaGLESTest, CompileFailurePrintsSourceStageAndLog)
{
    // Drops what SetUp printed, so the positions below belong to the failed compile.
    console.Clear();
    uint32_t shader = gl->CreateShader(kShaderStageFragment, "#version 300 es\nvoid main() { undefinedCall(); }\n");
    // The check changes the variable it is given: after a failure it holds kInvalidGLName.
    EXPECT_FALSE(gl->CheckShader(shader));
    EXPECT_EQ(shader, kInvalidGLName);
    const std::string& text = console.Text();
    const size_t header = text.find("-------- Shader compilation failed\n");
    const size_t source = text.find("void main() { undefinedCall(); }\n");
    const size_t failed = text.find("-------- failed compiling:\n");
    const size_t stage = text.find("fragment evaluation shader\n");
    ASSERT_NE(header, std::string::npos) << text;
    EXPECT_LT(header, source);
    // A missing source line would be npos, the largest size_t, which is less than nothing, so this
    // fails then too.
    EXPECT_LT(source, failed);
    EXPECT_LT(failed, stage);
    // The stage line is 27 characters long with its newline, so at least two more must come after
    // it.
    EXPECT_GT(text.size(), stage + 28); // the driver's log follows
}

TEST_F(MesaGLESTest, ProgramsLinkAndBuffersRoundTrip)
{
    uint32_t vertex =
        gl->CreateShader(kShaderStageVertex, "#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n");
    uint32_t fragment =
        gl->CreateShader(kShaderStageFragment,
                         "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    ASSERT_TRUE(gl->CheckShader(vertex));
    ASSERT_TRUE(gl->CheckShader(fragment));
    // The three zeros are the stages between vertex and fragment, absent here.
    uint32_t program = gl->CreateProgram(vertex, 0, 0, 0, fragment);
    gl->LinkProgram(program);
    EXPECT_TRUE(gl->CheckProgram(program));
    gl->DeleteProgram(program);
    gl->DeleteShader(vertex);
    gl->DeleteShader(fragment);

    // The pool works through gl, so it is local to the test and gone before TearDown resets the
    // table.
    BufferPoolGLES pool(gl.get(), true);
    DataBufferGLES* buffer = pool.AcquireBuffer(16, 9, true);
    const uint32_t words[4] = {1, 2, 3, 4};
    // Offset and size are in bytes: 8 bytes from words[1] land on bytes 4 to 11, which puts 2 and
    // 3 in the middle. The outer words are not written and must read as zero.
    buffer->Upload(4, 8, &words[1]);
    const auto* mapped = static_cast<const uint32_t*>(buffer->Map(0, 16, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped[0], 0u);
    EXPECT_EQ(mapped[1], 2u);
    EXPECT_EQ(mapped[2], 3u);
    EXPECT_EQ(mapped[3], 0u);
    buffer->Unmap();
    buffer->Release();
    pool.AdvanceFrame();
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
}

namespace
{
// The program text of a built-in shader's first "gles3 " subprogram, as stored.
std::string FirstProgram(const std::string& shader)
{
    const std::string start = "\"#version 300 es\n";
    const size_t from = shader.find(start);
    // If start is not found, from is npos and this search finds nothing either; both cases give an
    // empty string, which the caller rejects. The cut below drops the opening quote and stops
    // before the closing one.
    const size_t to = shader.find("\" }", from);
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                 : shader.substr(from + 1, to - from - 1);
}

std::string Stage(const std::string& program, const char* define)
{
    // GLSL wants #version on the first line, so the define goes right after it: "#version 300
    // es\nbody" with VERTEX becomes "#version 300 es\n#define VERTEX\nbody".
    const size_t line = program.find('\n') + 1;
    return program.substr(0, line) + "#define " + define + "\n" + program.substr(line);
}
} // namespace

// The GI debug overlays' shaders as the sample data ships them compile and link
// on a real context.
TEST_F(MesaGLESTest, TheGIDebugShadersCompileAndLink)
{
    for (const std::string& shader :
         {BuiltinRenderShaders::GIDebugTextureShaderText(), BuiltinRenderShaders::GIDebugUVShaderText(),
          BuiltinRenderShaders::UnlitColorShaderText()})
    {
        const std::string program = FirstProgram(shader);
        ASSERT_FALSE(program.empty()) << shader;
        // Both stages come from the same text, and the define picks which one is compiled. The
        // temporary string lives until CreateShader returns.
        uint32_t vertex = gl->CreateShader(kShaderStageVertex, Stage(program, "VERTEX").c_str());
        uint32_t fragment = gl->CreateShader(kShaderStageFragment, Stage(program, "FRAGMENT").c_str());
        EXPECT_TRUE(gl->CheckShader(vertex)) << shader;
        EXPECT_TRUE(gl->CheckShader(fragment)) << shader;
        uint32_t linked = gl->CreateProgram(vertex, 0, 0, 0, fragment);
        gl->LinkProgram(linked);
        EXPECT_TRUE(gl->CheckProgram(linked)) << shader;
        gl->DeleteProgram(linked);
        gl->DeleteShader(vertex);
        gl->DeleteShader(fragment);
    }
}
