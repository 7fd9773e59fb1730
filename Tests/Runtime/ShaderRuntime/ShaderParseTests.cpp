/*
 * Feeds shader text through the whole route from parser to runtime objects and checks both
 * results. Parsed runs ParseAndCreateShader once and keeps the error list, the parsed tree and the
 * runtime shader, and the tests then look into whichever of these matters to them. The tree can
 * exist where no runtime shader was asked for in the check, so tests of pure syntax assert on
 * parsed and tests of built state assert on shader. Most tests install a ShaderTestDevice before
 * parsing. Values are compared as the numbers stored, so a change to an enum's numbering shows up
 * here.
 */
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"
#include "Tests/Runtime/ShaderRuntime/ShaderTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One shader that shows most of what the text can say.
const char kFixture[] = R"shader(Shader "Test/Fixture" {
Properties {
  [HDR] [Gamma] [Foo] _Color ("Main Color", Color) = (1, 0, 0)
  [NoScaleOffset] _MainTex ("Base (RGB)", 2D) = "white" {}
  _Cutoff ("Alpha cutoff", Range(0, 1)) = 0.5
  _Offset ("Offset", Vector) = (1, 2, 3, 4)
}
SubShader {
  Tags { "Queue"="Geometry+1" }
  LOD 200
  Pass {
    Name "base"
    Tags { "LightMode"="ForwardBase" }
    ZTest Off
    Blend SrcAlpha OneMinusSrcAlpha
    ColorMask RGB
    Cull [_Cull]
    Stencil { Ref [_Ref] Comp Always Pass Replace }
    Program "vp" { SubProgram "gles " { Keywords { "FOG_EXP2" } "vertex text" } }
    Program "fp" { SubProgram "gles " { "fragment text" } }
  }
  Pass {
    Tags { "LightMode"="ShadowCaster" }
    Offset 1, 1
    Program "vp" { SubProgram "gles " { "v" } }
    Program "fp" { SubProgram "gles " { "f" } }
  }
  Pass {
    Tags { "LightMode"="ForwardAdd" }
    Offset 1, 2
    Blend Off
    Program "vp" { SubProgram "gles " { "v" } }
    Program "fp" { SubProgram "gles " { "f" } }
  }
}
SubShader {
  Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } }
  UsePass "PassOnly"
}
Fallback Off
}
)shader";

// Holds all that one parse yields. The work happens in the constructor, so a device or a log
// capture has to be declared before the Parsed object to take part in it.
struct Parsed
{
    ShaderErrors errors;
    std::unique_ptr<Shading::ParserShader> parsed;
    std::unique_ptr<Shading::Shader> shader;

    explicit Parsed(const std::string& text)
    {
        shader = Shading::ParseAndCreateShader(text.data(), text.size(), &parsed, errors, 4,
                                               Shading::ShaderBuildEnvironment());
    }
    // Both the full message text and the line must match. Messages that belong to no place in the
    // text are expected with -1 or 0, depending on the check that raised them.
    bool HasMessage(const std::string& message, int32_t line) const
    {
        for (const ShaderError& error : errors.GetErrors())
            if (error.message == message && error.line == line)
                return true;
        return false;
    }
};

std::string ShaderWithPass(const std::string& passBody)
{
    return "Shader \"S\" { SubShader { Pass { " + passBody + " } } }";
}
} // namespace

TEST(ShaderParse, TheFixtureBecomesARuntimeShader)
{
    ShaderTestDevice device;
    ConsoleCapture console;
    Parsed result(kFixture);
    ASSERT_NE(result.shader, nullptr);
    const Shading::ParserShader& parsed = *result.parsed;

    ASSERT_EQ(parsed.properties.size(), 4u);
    const Shading::ParserProperty& color = parsed.properties[0];
    // [HDR] and [Gamma] are recognised and end up in the flags, while the unknown [Foo] is kept as
    // text in attributes.
    EXPECT_EQ(color.flags, 48u);
    EXPECT_EQ(color.attributes, std::vector<std::string>{"Foo"});
    // The fixture writes three colour components; the missing fourth one is filled in as 1.
    EXPECT_EQ(color.defaults[3], 1.0f);
    EXPECT_EQ(parsed.properties[1].flags, uint32_t(Shading::kPropertyFlagNoScaleOffset));
    EXPECT_EQ(parsed.properties[1].textureDimension, 2);
    // For a Range property this slot holds the upper end, 1, and not the default value 0.5.
    EXPECT_EQ(parsed.properties[2].defaults[2], 1.0f);
    EXPECT_TRUE(parsed.fallbackOff);

    // The use pass without a separator dropped the second subshader.
    EXPECT_TRUE(result.HasMessage("UsePass: unable to separate shader/passname part in 'PassOnly'", -1));
    const Shading::Shader& shader = *result.shader;
    // The fixture has two subshaders, but the bad UsePass in the second removes it as a whole,
    // including its valid pass. The shader is still built from the first.
    ASSERT_EQ(shader.subShaders.size(), 1u);
    // The tag "Geometry+1" resolves to 2000 + 1.
    EXPECT_EQ(shader.renderQueue, 2001);
    const Shading::SubShader& subShader = *shader.subShaders[0];
    EXPECT_EQ(subShader.lod, 200);
    ASSERT_EQ(subShader.GetValidPassCount(), 3);

    const Shading::Pass& base = *subShader.GetPass(0);
    // Pass names are stored in upper case, so "base" in the text is found as "BASE".
    EXPECT_EQ(base.name, "BASE");
    const Shading::RenderStateValues& values = base.GetState().values;
    EXPECT_EQ(values.zTest.value, 0.0f);
    EXPECT_EQ(values.srcBlend.value, 5.0f);
    // Blend was given one pair of factors, so the alpha factors take the colour ones:
    // OneMinusSrcAlpha, 10, appears here too.
    EXPECT_EQ(values.dstBlendAlpha.value, 10.0f);
    // The full mask is 15 and alpha is bit 1, so RGB leaves 15 - 1 = 14.
    EXPECT_EQ(values.colorMask.value, 14.0f);
    // A name in brackets is stored as a property reference to be looked up later, instead of a
    // constant.
    EXPECT_STREQ(values.cull.property.GetName(), "_Cull");
    EXPECT_EQ(values.stencilBoth.pass.value, 2.0f);
    EXPECT_STREQ(base.GetState().stencilRef.property.GetName(), "_Ref");
    ASSERT_NE(base.GetState().GetProgram(Shading::kProgramVertex), nullptr);
    EXPECT_EQ(base.GetState().GetProgram(Shading::kProgramVertex)->GetVariants()[0]->GetKeywords().ToString(),
              "FOG_EXP2");

    const Shading::RenderStateValues& caster = subShader.GetPass(1)->GetState().values;
    // The ShadowCaster pass writes Offset 1, 1, yet both bias values come out as 0. The ForwardAdd
    // pass below keeps its 1, 2, which shows that offsets are not dropped in general.
    EXPECT_EQ(caster.slopeDepthBias.value, 0.0f);
    EXPECT_EQ(caster.depthBias.value, 0.0f);
    const Shading::RenderStateValues& add = subShader.GetPass(2)->GetState().values;
    EXPECT_EQ(add.slopeDepthBias.value, 1.0f);
    EXPECT_EQ(add.depthBias.value, 2.0f);
    // Blend Off is stored as the factors One and Zero, which leave the source colour unchanged, so
    // there is no separate off value to test for here.
    EXPECT_EQ(add.srcBlend.value, 1.0f);
    EXPECT_EQ(add.dstBlend.value, 0.0f);

    // The declared defaults form the shader's property sheet.
    EXPECT_GE(shader.defaultProperties->FindTextureOffset(FastPropertyName::GetID("_MainTex")), 0);
    // Offsets of zero and above are positions in the sheet, so 0 counts as found.
    EXPECT_GE(shader.defaultProperties->FindFloatOffset(FastPropertyName::GetID("_Cutoff")), 0);
}

TEST(ShaderParse, ErrorsCarryTheirLines)
{
    ShaderTestDevice device;
    struct Case
    {
        std::string text;
        const char* message;
        int32_t line;
        bool built;
    };
    const Case cases[] = {
        {"Shader \"S\" {\n SubShader {\n Pass {\n ZTest Bogus\n } } }", "Parse error: syntax error", 4, false},
        {"Shader \"S\" {\n SubShader { }\n}", "Parse error: syntax error", 2, false},
        {"Shader \"S\" { } extra", "Parse error: syntax error", 1, false},
        {"\xEF\xBB\xBF", "Parse error: syntax error", 1, false},
        {ShaderWithPass("\nProgram \"vp\" { }\nProgram \"vp\" { }"), "Shader program of type 'vp' already exists", 3,
         false},
        {ShaderWithPass("Program \"xp\" { }"), "Shader program had errors", 1, false},
        {ShaderWithPass("BindChannels { Bind \"normal\", Color }"), "Invalid channel binding (1 to 1)", 0, false},
        {"Shader \"S\" {\n#LINE 40\n SubShader { Pass { ZTest Off } }\n Fallback \"S\"\n}",
         "can't fallback to the same shader name 'S'", 0, false},
        {ShaderWithPass("SetTexture [_MainTex] { Combine texture +- previous }"),
         "Support for SetTexture combiner +- has been removed", 1, false},
    };
    for (const Case& c : cases)
    {
        Parsed result(c.text);
        EXPECT_TRUE(result.HasMessage(c.message, c.line)) << c.text;
        // None of these cases may leave a runtime shader behind, whether the fault is one of
        // syntax or was found in a later check.
        EXPECT_EQ(result.shader != nullptr, c.built) << c.text;
    }
}

TEST(ShaderParse, AcceptedFormsAndWhatTheyBuild)
{
    ShaderTestDevice device;
    // A byte-order mark is skipped; a pass without programs still parses.
    Parsed bom("\xEF\xBB\xBFShader \"S\" { SubShader { Pass { ZTest On Cull Off ColorMask Off } } Fallback Off }");
    // The message is checked on the error list as well, because the parsed tree can exist even
    // when errors or warnings were reported.
    ASSERT_NE(bom.parsed, nullptr);
    EXPECT_EQ(bom.parsed->name, "S");
    EXPECT_FALSE(bom.errors.HasErrors());

    Parsed empty("Shader \"Empty\" { }");
    ASSERT_NE(empty.parsed, nullptr);
    // An empty body is valid syntax, so the tree exists; that nothing in it can run is reported
    // separately, with no line.
    EXPECT_TRUE(empty.parsed->subShaders.empty());
    EXPECT_TRUE(
        empty.HasMessage("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)", -1));

    // Commands before a pass are inherited by it: name, tags and LOD included.
    Parsed inherited("Shader \"S\" { SubShader { Tags { \"A\"=\"B\" } Name \"outer\" LOD 50 ZTest Always Pass { } } }");
    ASSERT_NE(inherited.parsed, nullptr);
    // The passes are reached through a common base type. The cast is valid because the text holds
    // a plain Pass block at this index; it must not be copied to a test whose first pass is of
    // another kind.
    const auto& pass = static_cast<const Shading::ParserPass&>(*inherited.parsed->subShaders[0]->passes[0]);
    EXPECT_EQ(pass.state.name, "OUTER");
    EXPECT_EQ(pass.state.lod, 50);
    // The pass body is empty, so ZTest Always, stored as 8, can have come only from the enclosing
    // subshader.
    EXPECT_EQ(pass.state.zTest.value, 8.0f);
    EXPECT_EQ(pass.state.tags.count(ShaderTagID("A")), 1u);
}

TEST(ShaderParse, GlslTextTakesTheProgramTypeOfItsPlatform)
{
    ShaderTestDevice device;
    struct Case
    {
        const char* platform;
        int32_t type;
    };
    // The program text is the same "v" each time, so the platform string alone decides the type.
    // For metal no GLSL type applies and the result is 0. The trailing space is part of each
    // platform string.
    const Case cases[] = {{"gles3 ", kGpuProgramGLES3}, {"gles ", kGpuProgramGLES2}, {"glcore ", kGpuProgramGLCore32},
                          {"metal ", 0}};
    for (const Case& c : cases)
    {
        const std::string platform = std::string("\"") + c.platform + "\"";
        Parsed result("Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram " + platform +
                      " { \"v\" } } } } }");
        // The check is on the parsed tree, not on the runtime shader, since the pass has no
        // fragment program and the platform varies.
        ASSERT_NE(result.parsed, nullptr) << c.platform;
        const auto& pass = static_cast<const Shading::ParserPass&>(*result.parsed->subShaders[0]->passes[0]);
        ASSERT_EQ(pass.programs[Shading::kProgramVertex].size(), 1u) << c.platform;
        EXPECT_EQ(pass.programs[Shading::kProgramVertex][0]->programType, c.type) << c.platform;
    }
}

TEST(ShaderParse, DeepNestingRunsOutOfParserStackWithAnError)
{
    ShaderTestDevice device;
    // The 6000 blocks are never closed. The parser has to run out of stack while still opening
    // them, before it can reach the end of the text and report a plain syntax error instead.
    std::string text = "Shader \"S\" { ";
    for (int i = 0; i < 6000; ++i)
        text += "Category { ";
    Parsed result(text);
    EXPECT_EQ(result.parsed, nullptr);
    EXPECT_TRUE(result.errors.Contains("Parse error: memory exhausted"));
}

TEST(ShaderParse, NumbersBeyondTheIntegerRangeAreHeldToIt)
{
    ShaderTestDevice device;
    // Forty nines are far beyond what 32 bits can hold. LOD is held to INT32_MAX, and the same
    // digits after a minus sign are held to INT32_MIN instead of wrapping around.
    const std::string huge(40, '9');
    Parsed result("Shader \"S\" { SubShader { LOD " + huge + " Pass { GpuProgramID -" + huge +
                  " AlphaTest Greater 1 } } }");
    ASSERT_NE(result.parsed, nullptr);
    EXPECT_EQ(result.parsed->subShaders[0]->lod, INT32_MAX);
    const auto& pass = static_cast<const Shading::ParserPass&>(*result.parsed->subShaders[0]->passes[0]);
    EXPECT_EQ(pass.state.gpuProgramID, INT32_MIN);
    // The statement after the huge number is checked too, to show that scanning went on correctly;
    // Greater is stored as 5.
    EXPECT_EQ(pass.state.alphaTestFunc, 5);
}

TEST(ShaderParse, SubProgramBindingsNameTheDevicesVertexInputs)
{
    // The string names the mesh channel, the keyword the program input as the
    // devices number them (the GLES attribute _glesMultiTexCoord0 is input 4).
    ShaderTestDevice device;
    Parsed result("Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
                  "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"normal\" Normal Bind \"texcoord\" TexCoord0 "
                  "Bind \"texcoord1\" TexCoord1 \"v\" } } } } }");
    ASSERT_NE(result.parsed, nullptr);
    const auto& pass = static_cast<const Shading::ParserPass&>(*result.parsed->subShaders[0]->passes[0]);
    ASSERT_EQ(pass.programs[Shading::kProgramVertex].size(), 1u);
    const auto& program = *pass.programs[Shading::kProgramVertex][0];
    // One bit is set for each bound input: 0, 1, 2, 4 and 5 give 1 + 2 + 4 + 16 + 32 = 0x37. Bit 3
    // stays clear because nothing binds input 3.
    EXPECT_EQ(program.boundTargetMask, 0x37u);
    EXPECT_EQ(program.channelSources[0], kShaderChannelVertex);
    EXPECT_EQ(program.channelSources[1], kShaderChannelColor);
    EXPECT_EQ(program.channelSources[2], kShaderChannelNormal);
    // channelSources is indexed by program input and holds the mesh channel, so the first texture
    // coordinate sits at index 4, not 3.
    EXPECT_EQ(program.channelSources[4], kShaderChannelTexCoord0);
    EXPECT_EQ(program.channelSources[5], kShaderChannelTexCoord1);
}

// The engine's own constant buffers are filled by the engine only at their
// expected sizes: another size is warned about and left to the program's values.
TEST(ShaderParse, BuiltinConstantBuffersOfAnotherSizeAreWarnedAbout)
{
    ShaderTestDevice device;
    LogCapture log;
    // The sizes cover four outcomes: 1088 is as expected, 8 fits after rounding, 32 is wrong for a
    // buffer of 16, and "Mine" is not a built-in name and so has no expected size.
    Parsed result(ShaderWithPass("Program \"vp\" { SubProgram \"gles \" { \"v\" ConstBuffer \"RovedStereoGlobals\" 1088 "
                                 "ConstBuffer \"RovedStereoEyeIndex\" 8 ConstBuffer \"RovedDrawCallInfo\" 32 "
                                 "ConstBuffer \"Mine\" 16 } } Program \"fp\" { SubProgram \"gles \" { \"f\" } }"));
    ASSERT_NE(result.shader, nullptr);
    EXPECT_FALSE(log.Contains("Expected size of RovedStereoGlobals"));
    EXPECT_FALSE(log.Contains("Expected size of RovedStereoEyeIndex")); // 8 is rounded up to 16 first
    // The shader is called unknown although the text names it "S", because Parsed passes a default
    // build environment without a shader object.
    EXPECT_TRUE(log.Contains("Expected size of RovedDrawCallInfo constant buffer is 16, but found 32 in shader "
                             "'<unknown shader>'. Stereo rendering may not work."));
    Shading::Program* program =
        result.shader->subShaders[0]->GetPass(0)->GetState().GetProgram(Shading::kProgramVertex);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetVariants().size(), 1u);
    const auto& buffers = program->GetVariants()[0]->GetParameters().GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 4u);
    // Only the two built-in buffers of the right size are marked as filled by the engine. The one
    // of the wrong size is treated like the program's own buffer "Mine".
    EXPECT_TRUE(buffers[0].boundElsewhere);
    EXPECT_TRUE(buffers[1].boundElsewhere);
    EXPECT_FALSE(buffers[2].boundElsewhere);
    EXPECT_FALSE(buffers[3].boundElsewhere);
}

// Combiner codes: scale in bits 24-31, first source in 16-23, operation in 8-15,
// second (or third) source in 0-7; removed forms parse as their replacement and
// warn.
TEST(ShaderParse, CombineFormsPackTheirCodes)
{
    struct Case
    {
        const char* stage;
        uint32_t colorCode;
        uint32_t alphaCode;
        const char* warning; // null: none
    };
    // Sources are previous 0, texture 1, constant 2 and primary 3, plus 4 for their alpha. So
    // texture * primary is 01 01 01 03: scale 1, texture, multiply, primary. One minus adds 8 to
    // the source, giving 09. With three sources the middle one shares the operation byte: lerp
    // (constant) is 0x80 + 2, and multiply by primary then add is 0xA0 + 3. dot3 becomes operation
    // 2, the same as plus.
    const Case cases[] = {
        {"", 0x01010000u, 0x01050004u, nullptr},
        {"Combine texture", 0x01010000u, 0x01010000u, nullptr},
        {"Combine texture * primary", 0x01010103u, 0x01010103u, nullptr},
        {"Combine texture + previous Double", 0x02010200u, 0x02010200u, nullptr},
        {"Combine texture - previous Quad", 0x04010400u, 0x04010400u, nullptr},
        {"Combine One - texture", 0x01090000u, 0x01090000u, nullptr},
        {"Combine previous alpha * constant alpha", 0x01040106u, 0x01040106u, nullptr},
        {"Combine texture lerp (constant) previous", 0x01018200u, 0x01018200u, nullptr},
        {"Combine texture * primary + constant", 0x0101A302u, 0x0101A302u, nullptr},
        {"Combine texture * primary + - constant", 0x0101A302u, 0x0101A302u,
         "Support for SetTexture combiner *+- has been removed"},
        {"Combine texture * primary - constant", 0x0101A302u, 0x0101A302u,
         "Support for SetTexture combiner *- has been removed"},
        {"Combine texture dot3 primary", 0x01010203u, 0x01010203u, "Support for SetTexture combiner dot3 has been removed"},
        {"Combine texture dot3rgba primary", 0x01010203u, 0x01010203u,
         "Support for SetTexture combiner dot3rgba has been removed"},
        {"Combine texture * primary, previous * texture", 0x01010103u, 0x01040105u, nullptr},
    };
    for (const Case& c : cases)
    {
        Parsed result(ShaderWithPass(std::string("SetTexture [_MainTex] { ") + c.stage + " }"));
        ASSERT_NE(result.parsed, nullptr) << c.stage;
        const auto& pass = static_cast<const Shading::ParserPass&>(*result.parsed->subShaders[0]->passes[0]);
        ASSERT_EQ(pass.stages.size(), 1u) << c.stage;
        EXPECT_EQ(pass.stages[0].colorCombiner, c.colorCode) << c.stage;
        // Without a comma the alpha code equals the colour code. After a comma the sources are
        // read as their alpha forms, so previous * texture gives 04 and 05, not 00 and 01. A stage
        // with no Combine has a separate alpha default.
        EXPECT_EQ(pass.stages[0].alphaCombiner, c.alphaCode) << c.stage;
        // A removed form has to warn and still yield a stage. The negative check looks just for
        // combiner warnings, because the list may hold other messages, such as one about a shader
        // that cannot run.
        if (c.warning != nullptr)
            EXPECT_TRUE(result.HasMessage(c.warning, 1)) << c.stage;
        else
            EXPECT_FALSE(result.errors.Contains("Support for SetTexture combiner")) << c.stage;
    }
}

// Program messages name the shader by its parsed name, by its object's name when
// the text names none, and as "<unknown shader>" without an object.
TEST(ShaderParse, ProgramMessagesNameTheShader)
{
    ShaderTestDevice device;
    struct Case
    {
        const char* shaderName;
        bool hasObject;
        const char* shown;
    };
    const Case cases[] = {{"Parsed", true, "Parsed"}, {"", true, "FromObject"}, {"Parsed", false, "<unknown shader>"}};
    for (const Case& c : cases)
    {
        Shading::ShaderBuildEnvironment environment;
        // The flag decides whether the object's name may be used at all; objectName is set in each
        // case so that the third one proves it is ignored without an object.
        environment.hasShaderObject = c.hasObject;
        environment.objectName = "FromObject";
        // GpuProgramIndex 3 refers to binary program data that the test does not supply, which
        // provokes the message whose shader name is checked.
        const std::string text = std::string("Shader \"") + c.shaderName +
                                 "\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { GpuProgramIndex 3 "
                                 "\"v\" } } } } }";
        ShaderErrors errors;
        std::unique_ptr<Shading::ParserShader> parsed;
        LogCapture log;
        // The returned shader is dropped at once, since the test reads just the log. The capture
        // must already exist when this call runs.
        Shading::ParseAndCreateShader(text.data(), text.size(), &parsed, errors, 4, environment);
        EXPECT_TRUE(log.Contains(std::string("Failed to find expected binary shader data in '") + c.shown + "'."))
            << c.shaderName;
    }
}
