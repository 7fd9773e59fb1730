#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/BuiltinRenderMeshes.h"
#include "Tools/SampleData/BuiltinRenderShaders.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Camera/GraphicsSettings.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Rendering/CanvasBatchIntermediateRenderer.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Marot2D/Marot2DShaders.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The engine's built-in resources the player finds by name: the shaders drawn
// with when nothing else can be (the error shader) and when a render target is
// cleared by drawing, and the default font with its text shader and materials. Their text carries GLSL programs for the
// "gles3 " platform, and the same in GLSL ES 1.0 for "gles " so that an OpenGL ES 2 device has them too; the local IDs
// are those of the built-in resource table.
namespace SampleBuiltinResources
{
constexpr int64_t kLocalIDOfErrorShader = 17;
constexpr int64_t kLocalIDOfClearShader = 68;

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
    return "Program \"vp\" { SubProgram \"gles3 \" { \"" + GlslES3Program(vertexColor) +
           "\" } SubProgram \"gles \" { \"" + GlslES2Program(vertexColor) +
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

// ---- The UI shaders ----

constexpr int64_t kLocalIDOfUIDefaultShader = 10770;
constexpr int64_t kLocalIDOfUIDefaultETC1Shader = 10771;

// The keyword of the canvas program's variant that drops fragments below alpha
// 0.001, which masks enable on their materials: without it the fragment
// program has no discard, and software rasterisers take their fast path.
constexpr const char kUIAlphaClipKeyword[] = "UI_ALPHA_CLIP";

// The canvas program's colour before clipping, for batches whose textures are of
// the kind: the texel plus "_TextureSampleAdd" times the colour in general; for
// colour textures (the add is 0) the texel times the colour; for alpha-only ones
// (the add is white, the texel's colour 0) the colour with the texel's alpha.
std::string UIColourText(CanvasTextureKind kind, const std::string& sample)
{
    switch (kind)
    {
    case CanvasTextureKind::kColour:
        return sample + " * color";
    case CanvasTextureKind::kAlphaOnly:
        return "vec4(color.rgb, " + sample + ".a * color.a)";
    default:
        return "(" + sample + " + _TextureSampleAdd) * color";
    }
}

// One GLSL text of the canvas program; es3 picks GLSL ES 3.0 over 1.0; unclipped
// leaves out the clip-rect test (batches without a clipped draw ask for it).
std::string UIProgramText(bool separateAlpha, bool es3, bool alphaClip, bool unclipped, CanvasTextureKind kind)
{
    const char* in = es3 ? "in" : "attribute";
    const char* out = es3 ? "out" : "varying";
    const char* varyingIn = es3 ? "in" : "varying";
    const std::string texture = es3 ? "texture" : "texture2D";
    const std::string sample = separateAlpha
                                   ? "vec4(" + texture + "(_MainTex, uv).rgb, " + texture + "(_AlphaTex, uv).r)"
                                   : texture + "(_MainTex, uv)";
    return std::string(es3 ? "#version 300 es\n" : "") +
           (alphaClip ? std::string("#define ") + kUIAlphaClipKeyword + "\n" : std::string()) +
           "#ifdef VERTEX\n" + in + " highp vec4 _glesVertex;\n" + in + " lowp vec4 _glesColor;\n" + in +
           " highp vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "uniform lowp vec4 _Color;\n" +
           out + " lowp vec4 color;\n" + out + " highp vec2 uv;\n" + out +
           " highp vec2 canvasPosition;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor * _Color; "
           "uv = _glesMultiTexCoord0.xy; canvasPosition = _glesVertex.xy; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp sampler2D _MainTex;\n" +
           (separateAlpha ? "uniform lowp sampler2D _AlphaTex;\n" : "") +
           "uniform lowp vec4 _TextureSampleAdd;\n"
           "uniform highp vec4 _ClipRect;\n"
           "uniform highp float _UseClipRect;\n" +
           varyingIn + " lowp vec4 color;\n" + varyingIn + " highp vec2 uv;\n" + varyingIn +
           " highp vec2 canvasPosition;\n" + (es3 ? "out lowp vec4 fragmentColor;\n" : "") +
           "void main() {\n"
           "  lowp vec4 c = " +
           UIColourText(kind, sample) + ";\n" +
           (unclipped ? std::string()
                      : std::string("  if (_UseClipRect > 0.5) {\n"
                                    "    highp vec2 inside = step(_ClipRect.xy, canvasPosition) * "
                                    "step(canvasPosition, _ClipRect.zw);\n"
                                    "    c.a *= inside.x * inside.y;\n"
                                    "  }\n")) +
           "#ifdef " + kUIAlphaClipKeyword + "\n"
           "  if (c.a < 0.001) discard;\n"
           "#endif\n  " +
           (es3 ? "fragmentColor" : "gl_FragColor") +
           " = c;\n"
           "}\n"
           "#endif\n";
}

// The canvas program's sub-programs: without and with the alpha-clip keyword, the
// unclipped batches' keyword and the texture kinds' keywords, for GLSL ES 3.0 and 1.0.
std::string UIVariants(bool separateAlpha, const std::string& binds)
{
    std::string programs;
    for (const bool alphaClip : {false, true})
        for (const bool unclipped : {false, true})
            for (const CanvasTextureKind kind :
                 {CanvasTextureKind::kAny, CanvasTextureKind::kColour, CanvasTextureKind::kAlphaOnly})
                for (const bool es3 : {true, false})
                {
                    std::string keywords;
                    if (alphaClip)
                        keywords += std::string(" \"") + kUIAlphaClipKeyword + "\"";
                    if (unclipped)
                        keywords += std::string(" \"") + kUnclippedCanvasKeyword + "\"";
                    if (kind == CanvasTextureKind::kColour)
                        keywords += std::string(" \"") + kColourTextureCanvasKeyword + "\"";
                    if (kind == CanvasTextureKind::kAlphaOnly)
                        keywords += std::string(" \"") + kAlphaTextureCanvasKeyword + "\"";
                    programs += std::string(" SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " +
                                (keywords.empty() ? std::string() : "Keywords {" + keywords + " } ") + binds + "\"" +
                                UIProgramText(separateAlpha, es3, alphaClip, unclipped, kind) + "\" }";
                }
    return programs + " ";
}

// Canvas elements: texture (plus "_TextureSampleAdd", white for alpha-only textures,
// which batches of one kind of texture leave to their variant) times the vertex colour times "_Color", cut to "_ClipRect" when "_UseClipRect" is
// set and dropped below alpha 0.001 with the alpha-clip keyword, blended over what is
// drawn. The depth test follows "roved_GUIZTestMode" (always for overlays); stencil
// and colour mask come from the material, as masks set them. With separateAlpha the
// alpha comes from "_AlphaTex" (ETC1 textures keep it apart).
std::string UIShaderText(const char* name, bool separateAlpha)
{
    const std::string binds = "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 ";
    return std::string("Shader \"") + name +
           "\" {\n"
           "Properties {\n"
           "  _MainTex (\"Sprite Texture\", 2D) = \"white\" {}\n" +
           (separateAlpha ? "  _AlphaTex (\"Alpha Texture\", 2D) = \"white\" {}\n" : "") +
           "  _Color (\"Tint\", Color) = (1, 1, 1, 1)\n"
           "  _StencilComp (\"Stencil Comparison\", Float) = 8\n"
           "  _Stencil (\"Stencil ID\", Float) = 0\n"
           "  _StencilOp (\"Stencil Operation\", Float) = 0\n"
           "  _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n"
           "  _StencilReadMask (\"Stencil Read Mask\", Float) = 255\n"
           "  _ColorMask (\"Color Mask\", Float) = 15\n"
           "  _UseAlphaClip (\"Use Alpha Clip\", Float) = 0\n"
           "}\n"
           "SubShader {\n"
           "  Tags { \"Queue\"=\"Transparent\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"Transparent\" }\n"
           "  Pass {\n"
           "    Stencil { Ref [_Stencil] Comp [_StencilComp] Pass [_StencilOp] ReadMask [_StencilReadMask] "
           "WriteMask [_StencilWriteMask] }\n"
           "    Cull Off Lighting Off ZWrite Off ZTest [roved_GUIZTestMode]\n"
           "    Blend SrcAlpha OneMinusSrcAlpha\n"
           "    ColorMask [_ColorMask]\n"
           "    Program \"vp\" {" +
           UIVariants(separateAlpha, binds) +
           "}\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } SubProgram \"gles \" { \"\" } }\n"
           "  }\n"
           "}\n"
           "Fallback Off\n"
           "}\n";
}

Shader* AddShader(FixtureFileBuilder& file, int64_t localID, const char* storedName, const std::string& text)
{
    auto* shader = file.Add<Shader>(localID);
    shader->SetName(storedName);
    shader->SetScriptText(text.c_str());
    return shader;
}

// ---- The default sprite material ----

constexpr int64_t kLocalIDOfSpritesDefaultShader = 10753;
constexpr int64_t kLocalIDOfSpritesDefaultMaterial = 10754;

// One GLSL text of the sprite program; es3 picks GLSL ES 3.0 over 1.0. The
// untinted variant (a sprite drawn with white, tint and vertex colour) writes the
// texture as it is: the product with white costs every fragment of a software
// rasteriser and changes nothing.
std::string SpriteProgramText(bool es3, bool untinted)
{
    const char* in = es3 ? "in" : "attribute";
    const char* out = es3 ? "out" : "varying";
    const char* varyingIn = es3 ? "in" : "varying";
    const std::string texel = std::string(es3 ? "texture" : "texture2D") + "(_MainTex, uv)";
    const std::string colour = untinted ? std::string() : out + std::string(" lowp vec4 color;\n");
    return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " highp vec4 _glesVertex;\n" + in +
           " lowp vec4 _glesColor;\n" + in +
           " highp vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "uniform lowp vec4 _Color;\n" +
           colour + out +
           " highp vec2 uv;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; " +
           (untinted ? "" : "color = _glesColor * _Color; ") +
           "uv = _glesMultiTexCoord0.xy; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp sampler2D _MainTex;\n" +
           (untinted ? std::string() : varyingIn + std::string(" lowp vec4 color;\n")) + varyingIn +
           " highp vec2 uv;\n" + (es3 ? "out lowp vec4 fragmentColor;\n" : "") + "void main() { " +
           (es3 ? "fragmentColor = " : "gl_FragColor = ") + texel + (untinted ? "" : " * color") +
           "; }\n"
           "#endif\n";
}

// Sprites made at run time (renderers no material was given): the texture times
// the renderer's colour, blended over what is drawn in the renderers' sorting
// order, without depth.
std::string SpriteShaderText()
{
    const std::string binds = "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 ";
    std::string programs;
    for (const bool untinted : {false, true})
        for (const bool es3 : {true, false})
            programs += std::string(" SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " +
                        (untinted ? std::string("Keywords { \"") + kUntintedSpriteKeyword + "\" } " : std::string()) +
                        binds + "\"" + SpriteProgramText(es3, untinted) + "\" }";
    return "Shader \"Sprites/Default\" {\n"
           "Properties {\n"
           "  _MainTex (\"Sprite Texture\", 2D) = \"white\" {}\n"
           "  _Color (\"Tint\", Color) = (1, 1, 1, 1)\n"
           "}\n"
           "SubShader {\n"
           "  Tags { \"Queue\"=\"Transparent\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"Transparent\" }\n"
           "  Cull Off Lighting Off ZWrite Off\n"
           "  Blend SrcAlpha OneMinusSrcAlpha\n"
           "  Pass {\n    Program \"vp\" {" +
           programs +
           " }\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } SubProgram \"gles \" { \"\" } }\n  }\n"
           "}\n"
           "Fallback Off\n"
           "}\n";
}

void AddSpritesDefaultMaterial(FixtureFileBuilder& file)
{
    Shader* shader = AddShader(file, kLocalIDOfSpritesDefaultShader, "Sprites/Default", SpriteShaderText());
    auto* material = file.Add<Material>(kLocalIDOfSpritesDefaultMaterial);
    material->SetName("Sprites-Default");
    material->SetShader(shader);
}

// ---- The default font ----

constexpr int64_t kFontMaterialLocalID = 10100;
constexpr int64_t kLocalIDOfFontShader = 10101;
constexpr int64_t kFontLocalID = 10102;
constexpr int64_t kFontTextureLocalID = 10103;
constexpr int64_t kTextMaterialLocalID = 10104;
constexpr int32_t kDefaultFontSize = 16;

// Text: the vertex colour, its alpha times the glyph coverage in the font
// texture's alpha, blended over what is drawn.
std::string FontShaderText()
{
    const std::string es3 = "#version 300 es\n"
                            "#ifdef VERTEX\n"
                            "in highp vec4 _glesVertex;\n"
                            "in lowp vec4 _glesColor;\n"
                            "in highp vec4 _glesMultiTexCoord0;\n"
                            "uniform highp mat4 glstate_matrix_mvp;\n"
                            "out lowp vec4 color;\n"
                            "out highp vec2 uv;\n"
                            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; "
                            "uv = _glesMultiTexCoord0.xy; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "uniform lowp sampler2D _MainTex;\n"
                            "in lowp vec4 color;\n"
                            "in highp vec2 uv;\n"
                            "out lowp vec4 fragmentColor;\n"
                            "void main() { fragmentColor = vec4(color.rgb, color.a * texture(_MainTex, uv).a); }\n"
                            "#endif\n";
    const std::string es2 = "#ifdef VERTEX\n"
                            "attribute highp vec4 _glesVertex;\n"
                            "attribute lowp vec4 _glesColor;\n"
                            "attribute highp vec4 _glesMultiTexCoord0;\n"
                            "uniform highp mat4 glstate_matrix_mvp;\n"
                            "varying lowp vec4 color;\n"
                            "varying highp vec2 uv;\n"
                            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; "
                            "uv = _glesMultiTexCoord0.xy; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "uniform lowp sampler2D _MainTex;\n"
                            "varying lowp vec4 color;\n"
                            "varying highp vec2 uv;\n"
                            "void main() { gl_FragColor = vec4(color.rgb, color.a * texture2D(_MainTex, uv).a); }\n"
                            "#endif\n";
    // The vertex inputs the programs read, by the device's attribute names.
    const std::string binds = "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 ";
    return "Shader \"Hidden/Internal-Text\" {\n"
           "Properties { _MainTex (\"Font Texture\", 2D) = \"white\" {} }\n"
           "SubShader {\n"
           "  Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n"
           "  Lighting Off Cull Off ZTest Always ZWrite Off\n"
           "  Blend SrcAlpha OneMinusSrcAlpha\n"
           "  Pass {\n    Program \"vp\" { SubProgram \"gles3 \" { " +
           binds + "\"" + es3 + "\" } SubProgram \"gles \" { " + binds + "\"" + es2 +
           "\" } }\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } SubProgram \"gles \" { \"\" } }\n  }\n"
           "}\n"
           "Fallback Off\n"
           "}\n";
}

Material* AddTextMaterial(FixtureFileBuilder& file, int64_t localID, const char* name, Shader* shader,
                          Texture2D* texture)
{
    auto* material = file.Add<Material>(localID);
    material->SetName(name);
    material->SetShader(shader);
    // The writer has no device to build the material with: the saved value is
    // what the player builds it from.
    if (texture != nullptr)
        material->GetSavedProperties().m_TexEnvs[FastPropertyName::GetID("_MainTex")].textureInstanceID =
            texture->GetInstanceID();
    return material;
}

// "Arial.ttf": the dynamic font of text that names no font, with its glyph
// texture and material; "Font.mat", the text material of GUI text.
bool AddDefaultFont(FixtureFileBuilder& file)
{
    const DynamicFontIDs ids{kFontLocalID, kFontTextureLocalID, kFontMaterialLocalID, kLocalIDOfFontShader};
    TextRenderingPrivate::Font* font = AddDejaVuSansFont(file, ids, "Arial", kDefaultFontSize);
    if (font == nullptr)
        return false;
    AddTextMaterial(file, kTextMaterialLocalID, "Font", font->m_DefaultMaterial->GetShader(), nullptr);
    return true;
}
} // namespace SampleBuiltinResources

TextRenderingPrivate::Font* AddDejaVuSansFont(FixtureFileBuilder& file, const DynamicFontIDs& ids, const char* name,
                                              int32_t fontSize)
{
    using namespace SampleBuiltinResources;
    std::ifstream input(kSampleFontFile, std::ios::binary);
    if (!input)
        return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    Shader* shader = AddShader(file, ids.shader, "Hidden/Internal-Text", FontShaderText());
    auto* texture = file.Add<Texture2D>(ids.texture);
    texture->SetName("Font Texture");
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
    Material* material = AddTextMaterial(file, ids.material, "Font Material", shader, texture);
    auto* font = file.Add<TextRenderingPrivate::Font>(ids.font);
    font->SetName(name);
    font->m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    font->m_FontSize = fontSize;
    font->m_FontData = std::move(bytes);
    font->m_FontNames = {"DejaVu Sans"};
    font->m_Texture = PPtr<Texture>(texture);
    font->m_DefaultMaterial = PPtr<Material>(material);
    // The metrics an importer stores, from the face's design units (2,048 per em:
    // ascender 1,901, descender -483, line height 2,384) at the font's size.
    constexpr float kUnitsPerEm = 2048.0f;
    font->m_Ascent = float(fontSize) * 1901.0f / kUnitsPerEm;
    font->m_Descent = float(fontSize) * -483.0f / kUnitsPerEm;
    font->m_LineSpacing = float(fontSize) * 2384.0f / kUnitsPerEm;
    return font;
}

namespace SampleBuiltinResources
{
// The 3D render loops' shaders, listed in the shader table by name.
struct RenderShaderEntry
{
    int64_t localID;
    const char* name;
    std::string (*text)();
};
const RenderShaderEntry kRenderShaders[] = {
    {10790, BuiltinRenderShaders::kLitName, &BuiltinRenderShaders::LitShaderText},
    {10791, BuiltinRenderShaders::kScreenSpaceShadowsName, &BuiltinRenderShaders::ScreenSpaceShadowsShaderText},
    {10792, BuiltinRenderShaders::kDepthNormalsName, &BuiltinRenderShaders::DepthNormalsShaderText},
    {10793, BuiltinRenderShaders::kBlitCopyName, &BuiltinRenderShaders::BlitCopyShaderText},
    {10794, BuiltinRenderShaders::kHaloName, &BuiltinRenderShaders::HaloShaderText},
    {10795, BuiltinRenderShaders::kFlareName, &BuiltinRenderShaders::FlareShaderText},
    {10796, BuiltinRenderShaders::kDeferredShadingName, &BuiltinRenderShaders::DeferredShadingShaderText},
    {10797, BuiltinRenderShaders::kDeferredReflectionsName, &BuiltinRenderShaders::DeferredReflectionsShaderText},
    {10798, BuiltinRenderShaders::kLegacyDeferredName, &BuiltinRenderShaders::LegacyDeferredShaderText},
    {10799, BuiltinRenderShaders::kStencilWriteName, &BuiltinRenderShaders::StencilWriteShaderText},
    {10800, BuiltinRenderShaders::kCombineDepthNormalsName, &BuiltinRenderShaders::CombineDepthNormalsShaderText},
    {10801, BuiltinRenderShaders::kMotionVectorsName, &BuiltinRenderShaders::MotionVectorsShaderText},
    {10802, BuiltinRenderShaders::kCubeBlendName, &BuiltinRenderShaders::CubeBlendShaderText},
    {10803, BuiltinRenderShaders::kCubeCopyName, &BuiltinRenderShaders::CubeCopyShaderText},
    {10804, BuiltinRenderShaders::kCubeBlurName, &BuiltinRenderShaders::CubeBlurShaderText},
    {10805, BuiltinRenderShaders::kGIDebugTextureName, &BuiltinRenderShaders::GIDebugTextureShaderText},
    {10806, BuiltinRenderShaders::kGIDebugUVName, &BuiltinRenderShaders::GIDebugUVShaderText},
    {10807, BuiltinRenderShaders::kUnlitColorName, &BuiltinRenderShaders::UnlitColorShaderText},
};
} // namespace SampleBuiltinResources

// ---- The Marot2D characters' shaders ----
//
// They ship with the player's resources and join the shader table, so that
// characters find their materials' shaders by name.

constexpr int64_t kLocalIDOfFirstMarot2DShader = 30000;

const char* Marot2DShaderName(int32_t slot)
{
    return slot < int32_t(Marot2D::Vocabulary::kShaderNames.size()) ? Marot2D::Vocabulary::kShaderNames[size_t(slot)]
                                                                     : Marot2D::Vocabulary::kMaskShaderName;
}

void AddMarot2DShaders(FixtureFileBuilder& file)
{
    for (int32_t slot = 0; slot < kMarot2DShaderCount; ++slot)
        SampleBuiltinResources::AddShader(file, kLocalIDOfFirstMarot2DShader + slot, Marot2DShaderName(slot),
                                          Marot2DShaderText(slot));
}

bool WriteBuiltinResources(const std::string& dataFolder)
{
    using namespace SampleBuiltinResources;
    FixtureFileBuilder resources;
    AddShader(resources, kLocalIDOfErrorShader, "Internal-ErrorShader", ErrorShaderText());
    AddShader(resources, kLocalIDOfClearShader, "Internal-Clear", ClearShaderText());
    AddShader(resources, kLocalIDOfUIDefaultShader, "UI/Default", UIShaderText("UI/Default", false));
    AddShader(resources, kLocalIDOfUIDefaultETC1Shader, "UI/DefaultETC1", UIShaderText("UI/DefaultETC1", true));
    AddBuiltinGUIShaders(resources);
    for (const RenderShaderEntry& entry : kRenderShaders)
        AddShader(resources, entry.localID, entry.name, entry.text());
    for (const BuiltinRenderMeshes::Entry& entry : BuiltinRenderMeshes::kMeshes)
        BuiltinRenderMeshes::Fill(*resources.Add<Mesh>(entry.localID), entry.name);
    AddMarot2DShaders(resources);
    AddSpritesDefaultMaterial(resources);
    if (!AddDefaultFont(resources) || !AddBuiltinGUISkin(resources))
        return false;
    return resources.Write(dataFolder + "/roved default resources");
}

void AddBuiltinShadersToTable(FixtureFileBuilder& managers, ScriptMapper& shaders)
{
    using namespace SampleBuiltinResources;
    const int32_t resources = managers.AddExternal(kDefaultResourcesPath);
    std::vector<std::pair<int64_t, const char*>> listed{{kLocalIDOfUIDefaultShader, "UI/Default"},
                                                        {kLocalIDOfUIDefaultETC1Shader, "UI/DefaultETC1"}};
    const std::vector<std::pair<int64_t, const char*>> gui = BuiltinGUIShaderNames();
    listed.insert(listed.end(), gui.begin(), gui.end());
    for (const RenderShaderEntry& entry : kRenderShaders)
        listed.emplace_back(entry.localID, entry.name);
    for (int32_t slot = 0; slot < kMarot2DShaderCount; ++slot)
        listed.emplace_back(kLocalIDOfFirstMarot2DShader + slot, Marot2DShaderName(slot));
    for (const auto& [localID, name] : listed)
        shaders.GetShaders().m_ObjectToName.emplace(PPtr<Shader>(managers.ExternalReference(resources, localID)),
                                                    name);
    shaders.GetShaders().RebuildNameIndex();
}

void NameBuiltinRenderShaders(FixtureFileBuilder& file, GraphicsSettings& settings)
{
    using namespace SampleBuiltinResources;
    const int32_t resources = file.AddExternal(kDefaultResourcesPath);
    settings.m_ScreenSpaceShadows.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[1].localID);
    settings.m_DepthNormals.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[2].localID);
    settings.m_LightHalo.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[4].localID);
    settings.m_LensFlare.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[5].localID);
    settings.m_Deferred.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[6].localID);
    settings.m_DeferredReflections.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[7].localID);
    settings.m_LegacyDeferred.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[8].localID);
    settings.m_MotionVectors.m_Shader.instanceID = file.ExternalReference(resources, kRenderShaders[11].localID);
}

int32_t ReferenceBuiltinSpriteMaterial(FixtureFileBuilder& file)
{
    using namespace SampleBuiltinResources;
    return file.ExternalReference(file.AddExternal(kDefaultResourcesPath), kLocalIDOfSpritesDefaultMaterial);
}
