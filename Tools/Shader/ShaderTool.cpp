// roved-shader: shows what the engine makes of shader text.
//
//   roved-shader dump <file>     the runtime shader: properties, subshaders, passes
//                                with their render states, and the errors with lines
//   roved-shader dump -          the same from standard input
//
// Exit status 0 when a runtime shader was built, 1 when the text had errors, 2 on
// wrong usage or an unreadable file.

#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
// Returns the status it is given, so main can print and leave in one statement. The caller picks
// stream and status together: a request for help goes to stdout with 0, a wrong command line to
// stderr with 2.
int Usage(FILE* stream, int status)
{
    std::fprintf(stream, "usage: roved-shader dump <shader text file, or - for standard input>\n"
                         "Parses the text and prints the runtime shader: its properties, subshaders,\n"
                         "passes with their render states and programs, and every error and warning\n"
                         "with its line.\n");
    return status;
}

// A state value is either a literal number or bound to a material property. A valid property name
// wins and is shown in brackets, so a value bound to _Cull prints as [_Cull] while a literal 2
// prints as 2.
std::string ValueText(const Shading::StateValue& value)
{
    if (value.property.IsValid())
        return std::string("[") + value.property.GetName() + "]";
    std::ostringstream text;
    text << value.value;
    return text.str();
}

// The separator is added only when something is already in the text, so two tags A=1 and B=2 give
// "A=1 B=2" with no space at either end. An empty map gives an empty string, which is why callers
// test for that first and leave out the braces.
std::string TagsText(const ShaderTagMap& tags)
{
    std::string text;
    for (const auto& [name, value] : tags)
        text += std::string(text.empty() ? "" : " ") + ShaderTagName(name) + "=" + ShaderTagName(value);
    return text;
}

// Shared by the both, front and back blocks of PrintPass. Each operation goes through ValueText,
// so it too may be shown as a property name.
std::string StencilText(const Shading::StencilOpValues& block)
{
    return "comp " + ValueText(block.comparison) + " pass " + ValueText(block.pass) + " fail " + ValueText(block.fail) +
           " zfail " + ValueText(block.depthFail);
}

void PrintPass(const Shading::Pass& pass, int index)
{
    // Indexed directly by the pass kind, so the order of the names has to follow the enum's
    // values; a new kind needs an entry here.
    static const char* const kKinds[] = {"Pass", "UsePass", "GrabPass"};
    std::printf("    %s %d \"%s\"", kKinds[pass.GetKind()], index, pass.name.c_str());
    if (!pass.tags.empty())
        std::printf(" tags {%s}", TagsText(pass.tags).c_str());
    std::printf("\n");
    // A grab pass ends here, before its state is asked for. Without a valid texture name of its
    // own it is shown with _GrabTexture. The other two kinds go on to the render state below.
    if (pass.GetKind() == Shading::kPassGrab)
    {
        std::printf("      texture %s\n", pass.grabTexture.IsValid() ? pass.grabTexture.GetName() : "_GrabTexture");
        return;
    }
    const Shading::PassState& state = pass.GetState();
    const Shading::RenderStateValues& v = state.values;
    // The strings from ValueText are temporaries. They live until the end of the full expression,
    // so the pointers from c_str() are valid during the printf call but must not be kept beyond
    // it.
    std::printf("      Blend %s %s, %s %s  BlendOp %s, %s  ColorMask %s  AlphaToMask %s\n",
                ValueText(v.srcBlend).c_str(), ValueText(v.dstBlend).c_str(), ValueText(v.srcBlendAlpha).c_str(),
                ValueText(v.dstBlendAlpha).c_str(), ValueText(v.blendOp).c_str(), ValueText(v.blendOpAlpha).c_str(),
                ValueText(v.colorMask).c_str(), ValueText(v.alphaToMask).c_str());
    std::printf("      ZTest %s  ZWrite %s  Cull %s  Offset %s, %s\n", ValueText(v.zTest).c_str(),
                ValueText(v.zWrite).c_str(), ValueText(v.cull).c_str(), ValueText(v.slopeDepthBias).c_str(),
                ValueText(v.depthBias).c_str());
    std::printf("      Stencil ref %s read %s write %s\n", ValueText(state.stencilRef).c_str(),
                ValueText(v.stencilReadMask).c_str(), ValueText(v.stencilWriteMask).c_str());
    // The three stencil blocks are printed independently, each only when it is set, so a pass
    // without stencil operations shows just the reference and mask line above.
    if (v.stencilBoth.IsSet())
        std::printf("        both %s\n", StencilText(v.stencilBoth).c_str());
    if (v.stencilFront.IsSet())
        std::printf("        front %s\n", StencilText(v.stencilFront).c_str());
    if (v.stencilBack.IsSet())
        std::printf("        back %s\n", StencilText(v.stencilBack).c_str());
    // Indexed by program kind, with a blank entry at 0. The loop runs up to kProgramKindCount, so
    // the table needs a name for every kind below that count which can hold a program.
    static const char* const kProgramKinds[] = {"", "vp", "fp", "gp", "hp", "dp"};
    for (int32_t kind = 0; kind < Shading::kProgramKindCount; ++kind)
    {
        const Shading::Program* program = state.GetProgram(kind);
        // No program of this kind in the pass; the kind is left out rather than listed with zero
        // variants.
        if (program == nullptr)
            continue;
        std::printf("      Program %s: %zu variants\n", kProgramKinds[kind], program->GetVariants().size());
        for (const Shading::SubProgram* variant : program->GetVariants())
            std::printf("        keywords {%s}\n", variant->GetKeywords().ToString().c_str());
    }
}

// Reads two views of the same text: the property declarations come from the parsed tree, while the
// queue, subshaders, passes and fallback come from the runtime shader built out of it. Both must
// therefore come from the same parse.
void PrintShader(const Shading::Shader& shader, const Shading::ParserShader& parsed)
{
    std::printf("Shader \"%s\"\n", shader.name.c_str());
    std::printf("  queue %d, LOD limit %d, active subshader %d\n", shader.renderQueue, shader.maximumLOD,
                shader.activeSubShader);
    std::printf("  Properties\n");
    // Indexed by the parsed property type, so the order follows that enum.
    static const char* const kTypes[] = {"Color", "Vector", "Float", "Range", "Texture"};
    for (const Shading::ParserProperty& property : parsed.properties)
    {
        // The four default numbers are printed for every type, also for those that use fewer of
        // them; a texture gets its default name and dimension in addition.
        std::printf("    %s (\"%s\", %s) flags %u = (%g, %g, %g, %g)", property.name.c_str(),
                    property.description.c_str(), kTypes[property.type], property.flags, property.defaults[0],
                    property.defaults[1], property.defaults[2], property.defaults[3]);
        if (property.type == Shading::kParserPropertyTexture)
            std::printf(" \"%s\" dimension %d", property.defaultTexture.c_str(), property.textureDimension);
        for (const std::string& attribute : property.attributes)
            std::printf(" [%s]", attribute.c_str());
        std::printf("\n");
    }
    for (size_t i = 0; i < shader.subShaders.size(); ++i)
    {
        const Shading::SubShader& subShader = *shader.subShaders[i];
        // The queue is asked for per subshader here, so it can differ from the shader-wide number
        // in the heading.
        std::printf("  SubShader %zu LOD %d queue %d", i, subShader.lod, shader.GetRenderQueue(int32_t(i)));
        if (!subShader.tags.empty())
            std::printf(" tags {%s}", TagsText(subShader.tags).c_str());
        std::printf("\n");
        // Bounded by the valid pass count, so the index printed with a pass is its position among
        // those passes.
        for (int32_t pass = 0; pass < subShader.GetValidPassCount(); ++pass)
            PrintPass(*subShader.GetPass(pass), pass);
    }
    if (!shader.fallbackName.empty())
        std::printf("  Fallback \"%s\"\n", shader.fallbackName.c_str());
}

void PrintErrors(const char* path, const ShaderErrors& errors)
{
    const char* file = std::strcmp(path, "-") == 0 ? "<stdin>" : path;
    for (const ShaderError& error : errors.GetErrors())
        std::printf("%s: %s (line %d): %s\n", file, error.warning ? "warning" : "error", error.line,
                    error.message.c_str());
}

// Loads the whole text, parses it, then prints the shader followed by the messages. The result
// becomes the process's exit status.
int Dump(const char* path)
{
    std::string text;
    if (std::strcmp(path, "-") == 0)
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    else
    {
        // Binary mode keeps the bytes as they are in the file, with no line-end translation before
        // the parser sees them.
        std::ifstream file(path, std::ios::binary);
        if (!file)
        {
            std::fprintf(stderr, "roved-shader: cannot read %s\n", path);
            // Leaves before any parsing, which keeps an unreadable file (2) distinct from text
            // that gives no shader (1).
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // These objects are filled by the parse call and read afterwards. As locals they are destroyed
    // in reverse order, so the shader goes first, before the environment, the parsed tree and the
    // errors.
    ShaderErrors errors;
    std::unique_ptr<Shading::ParserShader> parsed;
    Shading::ShaderBuildEnvironment environment;
    std::unique_ptr<Shading::Shader> shader =
        Shading::ParseAndCreateShader(text.data(), text.size(), &parsed, errors, 4, environment);
    if (shader && parsed)
        PrintShader(*shader, *parsed);
    else
        std::printf("No runtime shader was built.\n");
    // Runs whether or not a shader was built: with a shader the list may still hold warnings, and
    // without one it is where the reasons are found.
    PrintErrors(path, errors);
    return shader ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("roved-shader");
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return Usage(stdout, 0);
    // "dump" without a file also ends here, since argc is then 2.
    if (argc != 3 || std::strcmp(argv[1], "dump") != 0)
        return Usage(stderr, 2);
    return Dump(argv[2]);
}
