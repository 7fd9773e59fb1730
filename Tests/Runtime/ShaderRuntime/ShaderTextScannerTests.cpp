/*
 * Tests the scanner that cuts shader text into tokens, and the way the grammar returns the texts
 * it was given. Scan runs the scanner over a string until it yields 0, turning each token into a
 * short string and noting its line, so expected results can be written as plain lists. The
 * keywords recognised depend on what came before, so many cases hold a whole statement and not a
 * single word. The last tests drive the context directly, to inspect its string arena after a
 * parse and to see the process end when the input buffer cannot be had.
 */
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"
#include "Runtime/ShaderRuntime/parser/ShaderTextGrammar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The prefixes keep token kinds apart when their text is equal: the identifier color gives
// id:color, the quoted one str:color.
std::string Id(const char* text)
{
    return std::string("id:") + text;
}
std::string Str(const char* text)
{
    return std::string("str:") + text;
}
std::string Br(const char* text)
{
    return std::string("br:") + text;
}
// Expected and scanned values pass through the same stream formatting, so they compare equal
// without a tolerance; 12. and 12 both print as num:12.
std::string Num(float value)
{
    std::ostringstream text;
    text << "num:" << value;
    return text.str();
}
std::string Kw(int kind)
{
    return "kw" + std::to_string(kind);
}
std::string Val(int kind, int32_t value)
{
    return Kw(kind) + "=" + std::to_string(value);
}
std::string Ch(char c)
{
    return std::string("'") + c + "'";
}

// Lists the kinds whose integer is meaningful. A kind left out is printed without its value, and a
// wrong value would then go unnoticed, so a new token with an integer has to be added here.
bool CarriesInteger(int kind)
{
    switch (kind)
    {
    case TOK_CULL_MODE:
    case TOK_BLEND_FACTOR:
    case TOK_BLEND_OP:
    case TOK_COMPARE_FUNC:
    case TOK_STENCIL_OP:
    case TOK_FOG_MODE:
    case TOK_COLOR_MATERIAL_MODE:
    case TOK_COMBINER_SOURCE:
    case TOK_TEXTURE_DIM:
    case TOK_TEXGEN_MODE:
    case TOK_BIND_SOURCE:
    case TOK_COLOR_MASK_VALUE:
        return true;
    default:
        return false;
    }
}

struct Scan
{
    // Must stay declared before context, which is constructed with it; members are initialised in
    // order of declaration.
    ShaderErrors errors;
    Shading::ShaderParseContext context{errors, 4};
    std::vector<std::string> tokens;
    std::vector<int32_t> lines;

    explicit Scan(const std::string& text)
    {
        context.scanner.BeginInput(text.data(), text.size());
        Shading::ShaderTokenValue value;
        // Token 0 marks the end of input, which a NUL byte or a fatal scanning error also brings
        // about.
        for (int kind; (kind = context.scanner.NextToken(&value)) != 0;)
        {
            // Read after the token was consumed, so a string that spans lines is listed with the
            // line it ends on.
            lines.push_back(context.scanner.GetLine());
            // Kinds below 256 are single characters that stand for themselves.
            if (kind < 256)
                tokens.push_back(Ch(char(kind)));
            else if (kind == TOK_IDENTIFIER)
                tokens.push_back(Id(value.text));
            else if (kind == TOK_STRING)
                tokens.push_back(Str(value.text));
            else if (kind == TOK_BRACKET_NAME)
                tokens.push_back(Br(value.text));
            else if (kind == TOK_NUMBER)
                tokens.push_back(Num(value.number));
            else if (CarriesInteger(kind))
                tokens.push_back(Val(kind, value.integer));
            else
                tokens.push_back(Kw(kind));
        }
        context.scanner.EndInput();
    }
};
} // namespace

TEST(ShaderTextScanner, TokensOfEachState)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> tokens;
    };
    // Keywords ignore case but must match a whole word, and exponents are not read: 1.5e3 is 1.5
    // and then e3. A minus joins its number, a plus does not. A state ends after its value, so
    // Less after LEqual is a mere identifier. The same word can differ by state: Zero is 0 for
    // Blend and 1 in Stencil. Two spaces in previous  alpha keep the words apart, and block
    // comments nest.
    const Case cases[] = {
        {"sHaDeR", {Kw(TOK_SHADER)}},
        {"Shaders Shader_x", {Id("Shaders"), Id("Shader_x")}},
        {"Shader.x", {Kw(TOK_SHADER), Ch('.'), Id("x")}},
        {"1.5e3", {Num(1.5f), Id("e3")}},
        {"+1 -.5 12.", {Ch('+'), Num(1), Num(-0.5f), Num(12)}},
        {"[_Foo Bar]", {Br("_Foo Bar")}},
        {"[a-b]", {Ch('['), Id("a"), Ch('-'), Id("b"), Ch(']')}},
        {"[1] [] [ x]", {Ch('['), Num(1), Ch(']'), Ch('['), Ch(']'), Ch('['), Id("x"), Ch(']')}},
        {"ColorMask RGBA", {Kw(TOK_COLORMASK), Val(TOK_COLOR_MASK_VALUE, 15)}},
        {"ColorMask 0", {Kw(TOK_COLORMASK), Val(TOK_COLOR_MASK_VALUE, 0)}},
        {"ColorMask Red A", {Kw(TOK_COLORMASK), Id("Red"), Val(TOK_COLOR_MASK_VALUE, 1)}},
        {"ZTest [_ZTest] LEqual Less", {Kw(TOK_ZTEST), Br("_ZTest"), Val(TOK_COMPARE_FUNC, 4), Id("Less")}},
        {"Bind \"color\", Color", {Kw(TOK_BIND), Str("color"), Ch(','), Val(TOK_BIND_SOURCE, 1)}},
        {"Blend One Zero", {Kw(TOK_BLEND), Val(TOK_BLEND_FACTOR, 1), Val(TOK_BLEND_FACTOR, 0)}},
        {"Stencil { Pass Zero Comp Always } Pass",
         {Kw(TOK_STENCIL), Ch('{'), Kw(TOK_STENCIL_PASS), Val(TOK_STENCIL_OP, 1), Kw(TOK_COMP),
          Val(TOK_COMPARE_FUNC, 8), Ch('}'), Kw(TOK_PASS)}},
        {"Fog { Mode Exp2 }", {Kw(TOK_FOG), Ch('{'), Kw(TOK_MODE), Val(TOK_FOG_MODE, 3), Ch('}')}},
        {"SetTexture [_T] { Combine previous  alpha * Texture Alpha Double }",
         {Kw(TOK_SETTEXTURE), Br("_T"), Ch('{'), Kw(TOK_COMBINE), Val(TOK_COMBINER_SOURCE, 0), Id("alpha"), Ch('*'),
          Val(TOK_COMBINER_SOURCE, 5), Kw(TOK_DOUBLE), Ch('}')}},
        {"SetTexture [_T] { Previous Alpha Constant Alpha Primary Alpha One - }",
         {Kw(TOK_SETTEXTURE), Br("_T"), Ch('{'), Val(TOK_COMBINER_SOURCE, 4), Val(TOK_COMBINER_SOURCE, 6),
          Val(TOK_COMBINER_SOURCE, 7), Kw(TOK_COMBINE_ONE), Ch('-'), Ch('}')}},
        {"2DArray 2D Cube", {Val(TOK_TEXTURE_DIM, 5), Val(TOK_TEXTURE_DIM, 2), Val(TOK_TEXTURE_DIM, 4)}},
        {"ColorMaterial x AmbientAndDiffuse On", {Kw(TOK_COLORMATERIAL), Val(TOK_COLOR_MATERIAL_MODE, 2), Kw(TOK_ON)}},
        {"/* a /* b */ c */ x", {Id("x")}},
        {"a // note\r\nb", {Id("a"), Id("b")}},
        {"#LINEX #foo #", {Id("#LINEX"), Id("#foo"), Id("#")}},
        {"\"open", {Ch('"'), Id("open")}},
    };
    for (const Case& c : cases)
    {
        Scan scan(c.text);
        EXPECT_EQ(scan.tokens, c.tokens) << c.text;
        // Even the unclosed quote reports nothing here: it comes out as a single character and is
        // left to the grammar.
        EXPECT_TRUE(scan.errors.GetErrors().empty()) << c.text;
    }
}

TEST(ShaderTextScanner, LineNumbers)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> lines;
    };
    const Case cases[] = {
        {"a\nb\r\nc\n\rd\re", {1, 2, 3, 4, 5}},
        {"\"two\nlines\" x", {2, 2}},
        {"#LINE 42\nx\ny", {42, 43}},
        {"#line  4 2\nx", {42}},
        {"/* \r\n\n */ x", {3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text).lines, c.lines) << c.text;
}

TEST(ShaderTextScanner, DirectivesAndUnterminatedInputReportIntoTheList)
{
    struct Case
    {
        const char* text;
        const char* message;
        bool warning;
        int32_t line;
        size_t tokens;
    };
    const Case cases[] = {
        {"x\n#warning  check this\ny", "check this", true, 2, 2},
        {"#ERROR broken\n", "broken", false, 1, 0},
        {"#error\nx", "Parse error: #error not terminated", false, 1, 0},
        {"#warning unfinished", "Parse error: #warning not terminated", false, 1, 0},
        {"x /* never\n closed", "Parse error: Block comment not closed (EOF in comment)", false, 2, 1},
        {"#LINE 12", "Parse error: EOF in #LINE directive", false, 1, 0},
    };
    for (const Case& c : cases)
    {
        Scan scan(c.text);
        // Asserted before the first element is read, since begin() on an empty list must not be
        // dereferenced.
        ASSERT_EQ(scan.errors.GetErrors().size(), 1u) << c.text;
        const ShaderError& error = *scan.errors.GetErrors().begin();
        EXPECT_EQ(error.message, c.message) << c.text;
        EXPECT_EQ(error.warning, c.warning) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(scan.tokens.size(), c.tokens) << c.text;
    }
}

TEST(ShaderTextScanner, ANulByteEndsTheInput)
{
    // The length is given so that the string holds all three bytes; without it the text would end
    // at the NUL and b would not be there to ignore.
    const std::string text("a\0b", 3);
    EXPECT_EQ(Scan(text).tokens, (std::vector<std::string>{Id("a")}));
}

// Tokens of any length are scanned from the one input buffer: nothing the text
// holds makes the scanner give up on the process.
TEST(ShaderTextScanner, HugeTokensAreScannedNotFatal)
{
    const std::string identifier(1 << 20, 'x');
    const std::string longString = "\"" + std::string(2 << 20, 's') + "\"";
    const std::string digits(300000, '7');
    // The digits follow a dot, so 300000 sevens form a fraction near 0.78 and not a number too
    // large for a float.
    Scan scan(identifier + " " + longString + " [" + identifier + "] ." + digits);
    ASSERT_EQ(scan.tokens.size(), 4u);
    // The extra characters are the prefixes added by Scan: 3 for id: and br:, 4 for str:. The
    // quotes and brackets are not part of the token text.
    EXPECT_EQ(scan.tokens[0].size(), identifier.size() + 3);
    EXPECT_EQ(scan.tokens[1].size(), (2u << 20) + 4);
    EXPECT_EQ(scan.tokens[2].size(), identifier.size() + 3);
    EXPECT_EQ(scan.tokens[3].substr(0, 4), "num:");
    EXPECT_TRUE(scan.errors.GetErrors().empty());
}

// Every grammar rule that reads a token text gives it back to the parse's string
// arena once it has used it, so a whole shader leaves the arena empty; a text too
// long for the arena's block is given back too.
TEST(ShaderTextScanner, TheGrammarGivesEveryTextBackToTheArena)
{
    // Long enough to go past the arena's block, so this text takes the overflow route checked at
    // the end.
    const std::string longSource(40000, 's');
    const std::string text = R"(Shader "Test/Texts" {
Properties {
  [HDR] [Foo] _Color ("Color", Color) = (1, 0, 0)
  _MainTex ("Base", 2D) = "white" { Matrix [_TexMatrix] }
}
Category {
  SubShader {
    Tags { Queue = Geometry "RenderType"="Opaque" }
    Name "outer"
    BindChannels { Bind "vertex", Vertex }
    Pass {
      Cull [_Cull] ZTest [_ZTest] ZWrite [_ZWrite] ColorMask [_Mask] AlphaToMask [_A2M]
      Blend [_Src] [_Dst] BlendOp [_Op] AlphaTest Greater [_Cutoff] Offset [_Factor], [_Units]
      Color [_Tint] Material { Diffuse ([_R], 1, 1) Shininess [_Shine] }
      Stencil { Ref [_Ref] ReadMask [_Read] Comp [_Comp] Pass [_Pass] }
      Fog { Density [_Density] Range [_Start], [_End] }
      Program "vp" { SubProgram "gles " {
        Keywords { "KEY_A" } GpuProgramIndex 1 Bind "texcoord" TexCoord0
        Float 0 [_f] Vector 1 [_v] Vector 2 [_v3] 3 VectorInt 3 [_vi] 4 2 Matrix 4 [_m] MatrixHalf 5 [_mh] 3
        ConstBuffer "CB" 16 BindCB "CB" 0 SetBuffer 0 [_Buffer]
        SetTexture 0 [_T0] 2D 1 SetTexture 1 [_T1] 2D SetTexture [_T2] 2D
        ")" + longSource + R"("
      } }
      SetTexture [_MainTex] { Matrix [_StageMatrix] ConstantColor [_Constant] Combine texture }
    }
    GrabPass { Tags { "A"="B" } Name "grab" "_Grab" }
    UsePass "Other/PASS"
  }
}
Fallback "Other" Fallback "Other", 1 Dependency "Base" = "Other" CustomEditor "Editor"
})";
    ShaderErrors errors;
    // The context is set up by hand because its arena has to be examined after the parse. The
    // state stack needs a starting state and the shader must exist before the grammar's rules run.
    Shading::ShaderParseContext context(errors, 4);
    context.stateStack.Reset(Shading::ParserState());
    context.shader = std::make_unique<Shading::ParserShader>();
    context.scanner.BeginInput(text.data(), text.size());
    // 0 means the text was accepted. A parse that stopped early would not have exercised the rules
    // further down, and the empty arena would prove little.
    ASSERT_EQ(Shading::ShaderParser::Parse(context), 0);
    context.scanner.EndInput();
    EXPECT_EQ(context.shader->subShaders.size(), 1u);
    EXPECT_EQ(context.stringArena->GetAllocatedMemorySize(), 0u);
    // Texts too long for the arena are kept here instead, so both places must be empty for nothing
    // to be left over.
    EXPECT_TRUE(context.overflowTexts.empty());
}

// The scanner cannot go on without memory for its copy of the input: it says
// which buffer it could not have and ends the process with status 2.
TEST(ShaderTextScannerDeathTest, NoMemoryForTheInputEndsTheProcess)
{
    ShaderErrors errors;
    Shading::ShaderParseContext context(errors, 4);
    const char text[] = "Shader";
    // A request the allocator refuses as too large; nothing is read before it fails.
    EXPECT_EXIT(context.scanner.BeginInput(text, SIZE_MAX - 64), testing::ExitedWithCode(2),
                "out of dynamic memory in yy_scan_bytes\\(\\)");
}
