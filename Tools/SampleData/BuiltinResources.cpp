#include "Tools/SampleData/BuiltinResources.h"

#include "Runtime/Shaders/assets/Shader.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <string>

// The engine's built-in resources the player finds by name: the shaders drawn
// with when nothing else can be (the error shader) and when a render target is
// cleared by drawing. Their text carries GLSL programs for the "gles3 " platform,
// and the same in GLSL ES 1.0 for "gles " so that an OpenGL ES 2 device has them
// too; the local IDs are those of the built-in resource table.
namespace SampleBuiltinResources
{
constexpr int64_t kErrorShaderLocalID = 17;
constexpr int64_t kClearShaderLocalID = 68;

// One GLSL text per program, its stages in "#ifdef VERTEX" / "FRAGMENT" blocks
// (the fragment program's own text stays empty); vertex inputs and the
// model-view-projection matrix under the names the OpenGL ES device binds. The
// vertex stage writes `color` from the given expression.
std::string GlslES3Program(const char* vertexColor)
{
    return std::string("#version 300 es\n"
                       "#ifdef VERTEX\n"
                       "in highp vec4 _glesVertex;\n"
                       "in lowp vec4 _glesColor;\n"
                       "uniform highp mat4 glstate_matrix_mvp;\n"
                       "out lowp vec4 color;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = ") +
           vertexColor +
           "; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "in lowp vec4 color;\n"
           "out lowp vec4 fragmentColor;\n"
           "void main() { fragmentColor = color; }\n"
           "#endif\n";
}

std::string GlslES2Program(const char* vertexColor)
{
    return std::string("#ifdef VERTEX\n"
                       "attribute highp vec4 _glesVertex;\n"
                       "attribute lowp vec4 _glesColor;\n"
                       "uniform highp mat4 glstate_matrix_mvp;\n"
                       "varying lowp vec4 color;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = ") +
           vertexColor +
           "; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "varying lowp vec4 color;\n"
           "void main() { gl_FragColor = color; }\n"
           "#endif\n";
}

// The program blocks of a pass: both platforms' texts in the vertex program.
std::string PassPrograms(const char* vertexColor)
{
    return "Program \"vp\" { SubProgram \"gles3 \" { \"" + GlslES3Program(vertexColor) + "\" } SubProgram \"gles \" { \"" +
           GlslES2Program(vertexColor) +
           "\" } }\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } SubProgram \"gles \" { \"\" } }";
}

// Magenta wherever a shader could not be used.
std::string ErrorShaderText()
{
    return "Shader \"Hidden/InternalErrorShader\" {\n"
           "Properties { _Color (\"Color\", Color) = (1, 0, 1, 1) }\n"
           "SubShader {\n"
           "  Pass {\n    " +
           PassPrograms("vec4(1.0, 0.0, 1.0, 1.0)") +
           "\n  }\n"
           "}\n"
           "Fallback Off\n"
           "}\n";
}

// The quad clear of a render target: the pass of index (bit 0 colour, bit 1
// depth, bit 2 stencil) writes what those flags clear, vertex colours straight
// through, with no test that could keep a pixel.
std::string ClearShaderText()
{
    const std::string programs = PassPrograms("_glesColor");
    std::string text = "Shader \"Hidden/Internal-Clear\" {\nSubShader {\n  ZTest Always Cull Off\n";
    for (int flags = 0; flags < 8; ++flags)
    {
        text += std::string("  Pass { ColorMask ") + ((flags & 1) != 0 ? "RGBA" : "0") + " ZWrite " +
                ((flags & 2) != 0 ? "On" : "Off");
        if ((flags & 4) != 0)
            text += " Stencil { Ref 0 Comp Always Pass Replace }";
        text += "\n    " + programs + "\n  }\n";
    }
    return text + "}\nFallback Off\n}\n";
}

void AddShader(FixtureFileBuilder& file, int64_t localID, const char* storedName, const std::string& text)
{
    auto* shader = file.Add<Shader>(localID);
    shader->SetName(storedName);
    shader->SetScriptText(text.c_str());
}
} // namespace SampleBuiltinResources

bool WriteBuiltinResources(const std::string& dataFolder)
{
    using namespace SampleBuiltinResources;
    FixtureFileBuilder resources;
    AddShader(resources, kErrorShaderLocalID, "Internal-ErrorShader", ErrorShaderText());
    AddShader(resources, kClearShaderLocalID, "Internal-Clear", ClearShaderText());
    return resources.Write(dataFolder + "/roved default resources");
}
