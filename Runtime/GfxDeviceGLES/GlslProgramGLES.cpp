/*
 * Turns one GLSL text with stage blocks into a linked GL program, and releases it again.
 * SplitStageSources cuts the text into stage texts for CompileAndLink, which compiles them, has
 * BindVertexAttributes fix the input locations, links, and then reads tessellation and geometry
 * facts back from the program. GL names go into the caller's GlslProgramBuildGLES as they are
 * made, so after a failure the caller can still release them with DestroyGlslProgramGLES. Source
 * patches go in behind the #version and #extension lines that SplitShaderHeader finds, because
 * GLSL wants #version ahead of other code.
 */
#include "Runtime/GfxDeviceGLES/GlslProgramGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>
#include <cctype>

// ---- Source patching ----
namespace glslprogram_gles
{
// One vertex input under two spellings. Both lead to the same location and channel, so a shader
// text may use either.
struct AttributeRow
{
    const char* names[2];
    int32_t location; // -1: never bound
    int32_t channel;  // -1: none
};

// Row number = vertex input index of the channel assignments.
const AttributeRow kAttributes[12] = {
    {{"_glesVertex", "in_POSITION0"}, 0, 0},
    {{"_glesColor", "in_COLOR0"}, 1, 2},
    {{"_glesNormal", "in_NORMAL0"}, 2, 1},
    {{"_gles_unused__", "_gles_unused__"}, -1, -1},
    {{"_glesMultiTexCoord0", "in_TEXCOORD0"}, 3, 3},
    {{"_glesMultiTexCoord1", "in_TEXCOORD1"}, 4, 4},
    {{"_glesMultiTexCoord2", "in_TEXCOORD2"}, 5, 5},
    {{"_glesMultiTexCoord3", "in_TEXCOORD3"}, 6, 6},
    {{"_glesMultiTexCoord4", "in_TEXCOORD4"}, 7, -1},
    {{"_glesMultiTexCoord5", "in_TEXCOORD5"}, 8, -1},
    {{"_glesMultiTexCoord6", "in_TEXCOORD6"}, 9, -1},
    {{"_glesMultiTexCoord7", "in_TEXCOORD7"}, 10, -1},
};

// A plain substring test on the source text, so a hit inside a longer identifier or a comment
// counts too.
bool Contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}

// The search resumes one character after each hit. BindVertexAttributes asks for a count of two or
// more, since an input that is declared and then read appears at least twice.
size_t CountOf(const std::string& text, const char* what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A text of nothing but blanks, tabs and newlines becomes empty, which CompileAndLink takes to
// mean that the stage does not exist.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \n\t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \n\t") - first + 1);
}

// A range test, so it relies on the ES levels lying next to each other in the level numbering.
bool IsESLevel(int32_t level)
{
    return level >= kGfxLevelES2 && level <= kGfxLevelES31AEP;
}
} // namespace glslprogram_gles

// Alternately skips white space and whole directive lines until something else turns up. For
// "#version 300 es\nvoid main" the header is "#version 300 es\n" and the body "void main"; a text
// without directives gives only its leading white space as header.
std::pair<std::string, std::string> SplitShaderHeader(const std::string& text)
{
    size_t at = 0;
    for (;;)
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at < text.size() && text[at] == '#' &&
            (text.compare(at + 1, 3, "ext") == 0 || text.compare(at + 1, 3, "ver") == 0))
        {
            // Stops on the line break and not behind it. The white space loop then takes the break
            // into the header, so text inserted after the header starts on a line of its own.
            const size_t end = text.find_first_of("\n\r", at);
            at = end == std::string::npos ? text.size() : end;
            continue;
        }
        break;
    }
    return {text.substr(0, at), text.substr(at)};
}

std::string InsertAdrenoDefine(const std::string& text)
{
    auto [header, body] = SplitShaderHeader(text);
    return header + "#define ROVED_ADRENO_ES3 1\n" + body;
}

namespace glslprogram_gles
{
// ES 3 always has high-precision fragment floats; ES 2 only where the driver
// reports a range or precision for them.
bool HasHighpFragmentFloat(GLApiTable& gl)
{
    if (gl.Level() != kGfxLevelES2)
        return true;
    // The entry point may be absent on ES 2; without it the answer is no, and the caller falls
    // back to mediump.
    if (!gl.glGetShaderPrecisionFormat)
        return false;
    GLint range[2] = {};
    GLint precision = 0;
    gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    return range[0] != 0 || range[1] != 0 || precision != 0;
}
} // namespace glslprogram_gles

std::string PatchFragmentSource(GLApiTable& gl, const std::string& text)
{
    std::string result = text;
    // An explicit highp or mediump statement anywhere in the text wins, since a second one placed
    // in front would be pointless. Other GL levels skip the step.
    if (glslprogram_gles::IsESLevel(gl.Level()) && !glslprogram_gles::Contains(text, "precision highp float") &&
        !glslprogram_gles::Contains(text, "precision mediump float"))
    {
        auto [header, body] = SplitShaderHeader(text);
        const bool highp = glslprogram_gles::HasHighpFragmentFloat(gl);
        result = header + (highp ? "precision highp float" : "precision mediump float") + ";\n" + body;
    }
    // Runs on the already patched text and splits it again at the same header, so the define ends
    // up before the inserted precision line: header, define, precision, body.
    if (gl.Caps().isAdreno)
        result = InsertAdrenoDefine(result);
    return result;
}

// Must run before the link, because glBindAttribLocation only takes effect at the next link of the
// program.
bool BindVertexAttributes(GLApiTable& gl, const std::string& vertexText, ChannelAssigns& assigns, uint32_t program)
{
    using glslprogram_gles::Contains;
    // The table's locations run from 0 to 10, so 11 covers them all. With a driver limit of 8, a
    // text that uses _glesMultiTexCoord5 (location 8) ends in the error below.
    const int32_t attributeCount = std::min(gl.Caps().maxVertexAttributes, 11);
    for (int32_t row = 0; row < 12; ++row)
    {
        const glslprogram_gles::AttributeRow& attribute = glslprogram_gles::kAttributes[row];
        for (const char* name : attribute.names)
        {
            if (attribute.location < 0 || !Contains(vertexText, name))
                continue;
            if (attribute.location >= attributeCount)
            {
                LogMessage("Shader uses too many vertex attributes for this platform", kLogModeError);
                return false;
            }
            // The location is bound even when the row has no channel, as for _glesMultiTexCoord4
            // to 7; the channel assignments then stay untouched for that row.
            gl.glBindAttribLocation(program, GLuint(attribute.location), name);
            if (attribute.channel >= 0)
                BindChannel(assigns, attribute.channel, row);
        }
    }
    // The tessellation position takes input 0 and location 0, the same places the table gives to
    // the ordinary vertex position.
    if (glslprogram_gles::CountOf(vertexText, "INTERNALTESSPOS") >= 2)
    {
        BindChannel(assigns, 0, 0);
        gl.glBindAttribLocation(
            program, 0, Contains(vertexText, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
    }
    // Tangents have no row in the table. They take the first input from 6 upwards that has no
    // channel yet, so this must follow the table loop. If the text uses texture coordinates 0 to
    // 2, input 6 is taken, input 7 is free, and the tangent gets location 6, in step with the
    // table's row 7.
    if (glslprogram_gles::CountOf(vertexText, "TANGENT") >= 2)
    {
        for (int32_t input = 6; input <= 26; ++input)
        {
            if (assigns.channels[input] != kNoShaderChannel)
                continue;
            BindChannel(assigns, 7, input);
            gl.glBindAttribLocation(program, GLuint(input - 1),
                                    Contains(vertexText, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
            break;
        }
    }
    return true;
}

// ---- Compile and link ----
bool SplitStageSources(GLApiTable& gl, const std::string& source, ChannelAssigns& assigns,
                       GlslProgramBuildGLES& build)
{
    // Each extraction appends what lies outside its blocks to a fresh remainder.
    std::string remainder = source;
    // Each call replaces the remainder, so a block found for one stage is gone before the next
    // stage is searched.
    auto extract = [&remainder](const char* name)
    {
        std::string rest;
        std::string block = ExtractIfdefBlock(name, remainder, &rest);
        remainder = std::move(rest);
        return block;
    };
    const std::string vertexBlock = extract("VERTEX");
    const std::string fragmentBlock = extract("FRAGMENT");
    const std::string geometryBlock = extract("GEOMETRY");
    const std::string domainBlock = extract("DOMAIN");
    const std::string hullBlock = extract("HULL");
    // Holds only the shared code once all five extractions are done; taken earlier it would still
    // contain the blocks of later stages.
    const std::string& common = remainder;
    // A block of at most two characters, such as a bare line break, counts as no stage. Without
    // this test the shared code alone would make an optional stage look present.
    auto withCommon = [&common](const std::string& block) { return block.size() > 2 ? common + block : block; };
    GlslStageTexts texts;
    texts.vertex = glslprogram_gles::Trim(common + vertexBlock);
    texts.fragment = glslprogram_gles::Trim(common + fragmentBlock);
    texts.hull = glslprogram_gles::Trim(withCommon(hullBlock));
    texts.domain = glslprogram_gles::Trim(withCommon(domainBlock));
    texts.geometry = glslprogram_gles::Trim(withCommon(geometryBlock));
    return CompileAndLink(gl, texts, assigns, build);
}

uint32_t CompileFragmentShader(GLApiTable& gl, const std::string& text)
{
    return gl.CreateShader(kShaderStageFragment, PatchFragmentSource(gl, text).c_str());
}

bool CompileAndLink(GLApiTable& gl, const GlslStageTexts& texts, ChannelAssigns& assigns, GlslProgramBuildGLES& build)
{
    const std::string& vertex = texts.vertex;
    const std::string& fragment = texts.fragment;
    const std::string& geometry = texts.geometry;
    const std::string& hull = texts.hull;
    const std::string& domain = texts.domain;
    const GraphicsCapsGLES& caps = gl.Caps();
    if ((!geometry.empty() && !caps.hasGeometryShaders) ||
        ((!hull.empty() || !domain.empty()) && !caps.hasTessellationShaders))
        return false;

    if (!vertex.empty())
    {
        const bool usesTextures =
            glslprogram_gles::Contains(vertex, "texture2D") || glslprogram_gles::Contains(vertex, "tex2D");
        if (!caps.hasVertexTextureFetch && usesTextures)
            LogMessage("GLES20: vprog textures are used, but not supported.\n", kLogModeError);
        else
            build.shaders[1] =
                gl.CreateShader(kShaderStageVertex, (caps.isAdreno ? InsertAdrenoDefine(vertex) : vertex).c_str());
    }
    if (!fragment.empty())
        build.shaders[2] = CompileFragmentShader(gl, fragment);
    if (!geometry.empty())
        build.shaders[3] = gl.CreateShader(kShaderStageGeometry, geometry.c_str());
    if (!hull.empty())
        build.shaders[4] = gl.CreateShader(kShaderStageTessControl, hull.c_str());
    if (!domain.empty())
        build.shaders[5] = gl.CreateShader(kShaderStageTessEvaluation, domain.c_str());

    // Every stage is checked so that every compile failure is reported.
    bool compiled = true;
    for (uint32_t& shader : build.shaders)
        if (shader != 0 && !gl.CheckShader(shader))
            compiled = false;
    if (!compiled)
        return false;

    // The arguments follow the pipeline order, vertex, hull, domain, geometry, fragment, and not
    // the slot order, hence 1, 4, 5, 3, 2.
    build.program =
        gl.CreateProgram(build.shaders[1], build.shaders[4], build.shaders[5], build.shaders[3], build.shaders[2]);
    BindVertexAttributes(gl, vertex, assigns, build.program);
    gl.LinkProgram(build.program);
    if (!gl.CheckProgram(build.program))
        return false;
    // Written only after a successful link, so a failed compile or link leaves the stage flags as
    // they were.
    build.stages[1] = build.stages[2] = 1;
    build.stages[3] = geometry.empty() ? 0 : 1;
    build.stages[4] = hull.empty() ? 0 : 1;
    build.stages[5] = domain.empty() ? 0 : 1;
    // GL answers this query, and the geometry one below, only for a linked program that contains
    // the stage in question.
    if (build.stages[4])
        gl.glGetProgramiv(build.program, GL_TESS_CONTROL_OUTPUT_VERTICES, &build.patchVertices);
    if (build.stages[3])
    {
        GLint input = 0;
        gl.glGetProgramiv(build.program, GL_GEOMETRY_INPUT_TYPE, &input);
        // Translates the GL enum into the topology numbers of the build structure; GL_LINES
        // becomes 3, for instance. Input types with adjacency have no number here and end in the
        // default case.
        switch (input)
        {
        case GL_POINTS:
            build.geometryInputTopology = 5;
            break;
        case GL_LINES:
            build.geometryInputTopology = 3;
            break;
        case GL_LINE_STRIP:
            build.geometryInputTopology = 4;
            break;
        case GL_TRIANGLES:
            build.geometryInputTopology = 0;
            break;
        case GL_TRIANGLE_STRIP:
            build.geometryInputTopology = 1;
            break;
        default:
            LogMessage("GLSL shader program has a geometry shader with unsupported primitive input type",
                       kLogModeError);
            gl.DeleteProgram(build.program);
            return false;
        }
    }
    return true;
}

// Also serves a build that failed halfway. The final reset clears names, stage flags and topology
// together, so no stale GL name is left in the structure.
void DestroyGlslProgramGLES(GLApiTable& gl, GlslProgramBuildGLES& build)
{
    for (uint32_t& shader : build.shaders)
        gl.DeleteShader(shader);
    gl.DeleteProgram(build.program);
    build = GlslProgramBuildGLES();
}
