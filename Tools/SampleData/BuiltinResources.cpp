#include "Tools/SampleData/BuiltinResources.h"

#include "Runtime/Shaders/assets/Shader.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <string>

// The engine's built-in resources the player finds by name: the shaders drawn
// with when nothing else can be (the error shader) and when a render target is
// cleared by drawing. Their text carries GLSL ES 3.0 programs for the "gles3 "
// platform; the local IDs are those of the built-in resource table.
namespace SampleBuiltinResources
{
constexpr int64_t kErrorShaderLocalID = 17;
constexpr int64_t kClearShaderLocalID = 68;

// One GLSL text per program, its stages in "#ifdef VERTEX" / "FRAGMENT" blocks
// (the fragment program's own text stays empty); vertex inputs and the
// model-view-projection matrix under the names the OpenGL ES device binds.
#define ROVED_GLSL_PROGRAM(VERTEX_BODY, FRAGMENT_BODY)                                                                  \
    "#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nuniform highp mat4 "     \
    "glstate_matrix_mvp;\nout lowp vec4 color;\nvoid main() { " VERTEX_BODY " }\n#endif\n#ifdef FRAGMENT\nin lowp " \
    "vec4 color;\nout lowp vec4 fragmentColor;\nvoid main() { " FRAGMENT_BODY " }\n#endif\n"

// Magenta wherever a shader could not be used.
const std::string kErrorShaderText = std::string(R"shader(Shader "Hidden/InternalErrorShader" {
Properties { _Color ("Color", Color) = (1, 0, 1, 1) }
SubShader {
  Pass {
    Program "vp" { SubProgram "gles3 " { ")shader") +
    ROVED_GLSL_PROGRAM("gl_Position = glstate_matrix_mvp * _glesVertex; color = vec4(1.0, 0.0, 1.0, 1.0);",
                       "fragmentColor = color;") +
    R"shader(" } }
    Program "fp" { SubProgram "gles3 " { "" } }
  }
}
Fallback Off
}
)shader";

// The quad clear of a render target: the pass of index (bit 0 colour, bit 1
// depth, bit 2 stencil) writes what those flags clear, vertex colours straight
// through, with no test that could keep a pixel.
std::string ClearShaderText()
{
    const std::string program =
        ROVED_GLSL_PROGRAM("gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor;", "fragmentColor = color;");
    std::string text = R"shader(Shader "Hidden/Internal-Clear" {
SubShader {
  ZTest Always Cull Off
CLEAR_PASSES
}
Fallback Off
}
)shader";
    text.replace(text.find("CLEAR_PASSES"), 12, R"shader(  Pass { ColorMask 0 ZWrite Off Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } }
  Pass { ColorMask RGBA ZWrite Off Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } }
  Pass { ColorMask 0 ZWrite On Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } }
  Pass { ColorMask RGBA ZWrite On Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } }
  Pass { ColorMask 0 ZWrite Off Stencil { Ref 0 Comp Always Pass Replace } Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } }
  Pass { ColorMask RGBA ZWrite Off Stencil { Ref 0 Comp Always Pass Replace } Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } }
  Pass { ColorMask 0 ZWrite On Stencil { Ref 0 Comp Always Pass Replace } Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } }
  Pass { ColorMask RGBA ZWrite On Stencil { Ref 0 Comp Always Pass Replace } Program "vp" { SubProgram "gles3 " { "CLEAR_PROGRAM" } } Program "fp" { SubProgram "gles3 " { "" } } })shader");
    for (size_t at = text.find("CLEAR_PROGRAM"); at != std::string::npos; at = text.find("CLEAR_PROGRAM", at))
    {
        text.replace(at, 13, program);
        at += program.size();
    }
    return text;
}

void AddShader(FixtureFileBuilder& file, int64_t localID, const char* storedName, const std::string& text)
{
    auto* shader = file.Add<Shader>(localID);
    shader->SetName(storedName);
    shader->SetScriptText(text.c_str());
}
} // namespace SampleBuiltinResources
#undef ROVED_GLSL_PROGRAM

bool WriteBuiltinResources(const std::string& dataFolder)
{
    using namespace SampleBuiltinResources;
    FixtureFileBuilder resources;
    AddShader(resources, kErrorShaderLocalID, "Internal-ErrorShader", kErrorShaderText);
    AddShader(resources, kClearShaderLocalID, "Internal-Clear", ClearShaderText());
    return resources.Write(dataFolder + "/roved default resources");
}
