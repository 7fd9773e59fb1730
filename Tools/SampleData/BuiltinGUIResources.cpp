// The immediate-mode GUI's built-in resources: its three shaders and the default
// skin "GameSkin/GameSkin.guiskin", twenty styles of this project's own look
// whose backgrounds are made here, in code.

#include "Tools/SampleData/BuiltinResources.h"

#include "Managed/Engine/IMGUI/GUISkin.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/GUIStyleValue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace SampleBuiltinResources
{
namespace
{
// ---- Shaders ----

// GUI quads: the vertex colour times "_MainTex"; with clip, the alpha also times
// the clip texture at roved_GUIClipTextureMatrix × the vertex's GUI position;
// text takes its colour from "_Color" and its coverage from the font's alpha.
std::string GUIProgram(bool clip, bool text, bool es3)
{
    // GLSL ES 3.00 dropped the attribute and varying keywords and texture2D, so the words that
    // differ are picked here and one body serves both language versions.
    const char* in = es3 ? "in" : "attribute";
    const char* out = es3 ? "out" : "varying";
    const char* varyingIn = es3 ? "in" : "varying";
    const std::string sample = es3 ? "texture" : "texture2D";
    // Both stages share one text, split by the VERTEX and FRAGMENT blocks. GLSL accepts #version
    // only ahead of everything but comments and white space, so it comes before the first #ifdef.
    // The clip matrix and clipUV are written even when clip is false, which keeps the vertex stage
    // the same for all the shaders.
    std::string program = std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in +
                          " highp vec4 _glesVertex;\n" + in + " lowp vec4 _glesColor;\n" + in +
                          " highp vec4 _glesMultiTexCoord0;\n"
                          "uniform highp mat4 glstate_matrix_mvp;\n"
                          "uniform highp mat4 glstate_matrix_modelview0;\n"
                          "uniform highp mat4 roved_GUIClipTextureMatrix;\n" +
                          out + " lowp vec4 color;\n" + out + " highp vec2 uv;\n" + out +
                          " highp vec2 clipUV;\n"
                          "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; "
                          "uv = _glesMultiTexCoord0.xy; "
                          "clipUV = (roved_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }\n"
                          "#endif\n"
                          "#ifdef FRAGMENT\n"
                          "uniform lowp sampler2D _MainTex;\n"
                          "uniform lowp sampler2D _GUIClipTexture;\n"
                          "uniform lowp vec4 _Color;\n" +
                          varyingIn + " lowp vec4 color;\n" + varyingIn + " highp vec2 uv;\n" + varyingIn +
                          " highp vec2 clipUV;\n" + (es3 ? "out lowp vec4 fragmentColor;\n" : "") +
                          "void main() {\n";
    // For text, only the alpha of the glyph texture is read and the vertex colour is ignored.
    // Otherwise all four channels of the picture are multiplied by the vertex colour.
    program += text ? "  lowp vec4 c = vec4(_Color.rgb, _Color.a * " + sample + "(_MainTex, uv).a);\n"
                    : "  lowp vec4 c = color * " + sample + "(_MainTex, uv);\n";
    // Only alpha is scaled, so with the SrcAlpha blend a pixel whose clip alpha is 0 leaves the
    // target as it was.
    if (clip)
        program += "  c.a *= " + sample + "(_GUIClipTexture, clipUV).a;\n";
    // ES 3.00 has no gl_FragColor, so that version writes to the output variable declared above
    // main. The last #endif closes the FRAGMENT block.
    program += std::string("  ") + (es3 ? "fragmentColor" : "gl_FragColor") + " = c;\n}\n#endif\n";
    return program;
}

// Wraps the two language versions from GUIProgram into one ShaderLab text. The whole program,
// fragment stage included, sits in the "vp" subprograms, and the "fp" ones are left as empty
// strings. The name goes in unescaped, so it must not contain a double quote.
std::string GUIShaderText(const char* name, bool clip, bool text)
{
    // Put before both vertex subprograms: the mesh channels that feed the position, colour and
    // texture coordinate inputs of GUIProgram.
    const std::string binds = "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 ";
    return std::string("Shader \"") + name +
           "\" {\n"
           "Properties { _MainTex (\"Texture\", 2D) = \"white\" {} _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           "SubShader {\n"
           "  Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n"
           "  Lighting Off Cull Off ZTest Always ZWrite Off\n"
           "  Blend SrcAlpha OneMinusSrcAlpha\n"
           "  Pass {\n    Program \"vp\" { SubProgram \"gles3 \" { " +
           binds + "\"" + GUIProgram(clip, text, true) + "\" } SubProgram \"gles \" { " + binds + "\"" +
           GUIProgram(clip, text, false) +
           "\" } }\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } SubProgram \"gles \" { \"\" } }\n  }\n"
           "}\n"
           "Fallback Off\n"
           "}\n";
}

// One shader to write. The name must begin with "Hidden/", because AddBuiltinGUIShaders skips that
// many characters to get the object's name.
struct GUIShaderEntry
{
    int64_t localID;
    const char* name;
    bool clip;
    bool text;
};
// Each local ID identifies its object in the written file, so the IDs must differ from one
// another. The text shader is also a clipped one; there is no entry for text without clipping.
constexpr GUIShaderEntry kGUIShaders[] = {
    {10780, "Hidden/Internal-GUITexture", false, false},
    {10781, "Hidden/Internal-GUITextureClip", true, false},
    {10782, "Hidden/Internal-GUITextureClipText", true, true},
};

// ---- Skin backgrounds ----

struct Rgba
{
    // The order matches the four bytes per pixel that PanelPicture writes, and the colour lists in
    // kSkinTextures rely on it as well.
    uint8_t r, g, b, a;
};

// A 12 × 12 panel: a fill that lightens towards the top, a one-pixel border and
// rounded-off corners.
SamplePicture PanelPicture(Rgba fill, Rgba border)
{
    SamplePicture picture;
    picture.width = picture.height = 12;
    // Four bytes a pixel, 576 in all; the loops below overwrite each of them.
    picture.rgba.resize(12 * 12 * 4);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == 11 || y == 11;
            // A corner pixel is an edge pixel too, so it first takes the border colour and then
            // loses its alpha below.
            const bool corner = (x == 0 || x == 11) && (y == 0 || y == 11);
            Rgba c = edge ? border : fill;
            // The border keeps its flat colour; only the inner 10 × 10 pixels are shaded.
            if (!edge)
            {
                // Rows are stored bottom first: higher rows are lighter.
                const int32_t lift = y * 2;
                // The sum is worked out as an int and capped before it is narrowed, so a bright
                // fill stops at 255 and does not wrap round to dark. Row 1 adds 2 and row 10 adds
                // 20: a red of 44 becomes 46 at the bottom and 64 at the top. Alpha is not lifted.
                c.r = uint8_t(std::min(255, c.r + lift));
                c.g = uint8_t(std::min(255, c.g + lift));
                c.b = uint8_t(std::min(255, c.b + lift));
            }
            // The see-through corners also mean that AddPixelTexture finds a panel not opaque and
            // keeps its alpha channel, even where fill and border are both solid.
            if (corner)
                c.a = 0;
            // Byte offset of the pixel: x = 3, y = 2 gives (2 * 12 + 3) * 4 = 108.
            uint8_t* p = &picture.rgba[size_t(y * 12 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return picture;
}

// One panel to draw. The name is both the key by which a StyleLook finds the texture and, after
// "GameSkin/", the texture's own name.
struct SkinTexture
{
    int64_t localID;
    const char* name;
    Rgba fill;
    Rgba border;
};
// Names must be unique, since a repeated one would replace the earlier entry in the SkinTextureIDs
// map. A name used in SlotLooks has to appear here, letter for letter.
constexpr SkinTexture kSkinTextures[] = {
    {11001, "box", {32, 36, 48, 200}, {90, 100, 130, 255}},
    {11006, "button", {44, 62, 92, 255}, {120, 150, 200, 255}},
    {11003, "button hover", {56, 80, 118, 255}, {160, 190, 235, 255}},
    {11002, "button active", {28, 40, 62, 255}, {200, 215, 240, 255}},
    {11005, "button on", {70, 104, 60, 255}, {150, 200, 130, 255}},
    {11004, "button on hover", {84, 124, 72, 255}, {180, 225, 160, 255}},
    {11018, "toggle", {40, 44, 56, 255}, {120, 130, 160, 255}},
    {11016, "toggle on", {70, 104, 60, 255}, {150, 200, 130, 255}},
    {11024, "textfield", {18, 20, 26, 255}, {90, 100, 130, 255}},
    {11023, "window", {26, 30, 40, 235}, {110, 120, 150, 255}},
    {11008, "horizontal scrollbar", {24, 26, 32, 255}, {70, 76, 96, 255}},
    {11007, "horizontal scrollbar thumb", {80, 96, 130, 255}, {140, 160, 200, 255}},
    {11020, "vertical scrollbar", {24, 26, 32, 255}, {70, 76, 96, 255}},
    {11019, "vertical scrollbar thumb", {80, 96, 130, 255}, {140, 160, 200, 255}},
    {11009, "horizontalslider", {24, 26, 32, 255}, {70, 76, 96, 255}},
    {11011, "slider thumb", {120, 140, 180, 255}, {200, 215, 240, 255}},
    {11021, "verticalslider", {24, 26, 32, 255}, {70, 76, 96, 255}},
};

using SkinTextureIDs = std::map<std::string, int32_t>;

// ---- Skin styles ----

constexpr ColorRGBAf kText{0.9f, 0.92f, 0.96f, 1.0f};

// What one skin slot looks like, with backgrounds given by texture name and null meaning none.
// SlotLooks fills it by position, so adding or moving a field shifts the values in those lists.
struct StyleLook
{
    const char* normal = nullptr;
    const char* hover = nullptr;
    const char* active = nullptr;
    const char* onNormal = nullptr;
    const char* onHover = nullptr;
    int32_t border = 0;
    RectOffset padding{};
    RectOffset margin{};
    int32_t alignment = 0;
    bool wordWrap = false;
    bool stretchWidth = true;
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    int32_t imagePosition = 0;
};

// Copies a look into a native style, turning texture names into instance IDs. A name missing from
// the map makes at() throw std::out_of_range, so the textures must be registered first.
void ApplyLook(const SkinTextureIDs& textures, GUIStyle& style, const StyleLook& look)
{
    // Indexed by style state, with the "on" states starting at index 4. The null entries are
    // states for which StyleLook has no field, so they get no background. GUIStyle::kStateCount
    // must not exceed the eight entries.
    const char* const backgrounds[8] = {look.normal, look.hover, look.active, nullptr,
                                        look.onNormal, look.onHover, nullptr, nullptr};
    for (int32_t i = 0; i < GUIStyle::kStateCount; ++i)
    {
        style.states[i].textColor = kText;
        style.states[i].background = backgrounds[i] != nullptr ? textures.at(backgrounds[i]) : 0;
    }
    // The one border number is used for all four sides.
    style.border = RectOffset{look.border, look.border, look.border, look.border};
    style.padding = look.padding;
    style.margin = look.margin;
    style.alignment = look.alignment;
    style.wordWrap = look.wordWrap;
    style.stretchWidth = look.stretchWidth;
    style.fixedWidth = look.fixedWidth;
    style.fixedHeight = look.fixedHeight;
    style.imagePosition = look.imagePosition;
}

// The look of each slot, slot 1 to 20.
std::vector<StyleLook> SlotLooks()
{
    // The lists below give, in order, the five background names, border, padding, margin and
    // alignment; label adds a tenth value, wordWrap. Fields not listed keep StyleLook's defaults.
    const RectOffset pad{6, 6, 3, 3}, margin{4, 4, 4, 4}, none{};
    StyleLook box{"box", nullptr, nullptr, nullptr, nullptr, 5, {4, 4, 4, 4}, margin, 1};
    StyleLook button{"button", "button hover", "button active", "button on", "button on hover", 4, pad, margin, 4};
    StyleLook toggle{"toggle", nullptr, nullptr, "toggle on", nullptr, 4, {16, 2, 2, 2}, margin, 3};
    StyleLook label{nullptr, nullptr, nullptr, nullptr, nullptr, 0, {2, 2, 3, 3}, margin, 0, true};
    StyleLook field{"textfield", nullptr, nullptr, nullptr, nullptr, 3, {3, 3, 3, 3}, margin, 0};
    // Copied from field before wordWrap is set, so the two looks differ only in wrapping.
    StyleLook area = field;
    area.wordWrap = true;
    StyleLook window{"window", nullptr, nullptr, nullptr, nullptr, 8, {8, 8, 20, 8}, none, 1};
    StyleLook track{"horizontalslider", nullptr, nullptr, nullptr, nullptr, 3, none, margin, 0};
    // The same 12 as the thumb's size, so track and thumb match in height; vtrack below does
    // likewise with its width.
    track.fixedHeight = 12.0f;
    track.imagePosition = 2;
    StyleLook thumb{"slider thumb", nullptr, nullptr, nullptr, nullptr, 4, {7, 7, 0, 0}, none, 0};
    thumb.fixedWidth = 12.0f;
    thumb.fixedHeight = 12.0f;
    StyleLook vtrack{"verticalslider", nullptr, nullptr, nullptr, nullptr, 3, none, margin, 0};
    // The upright looks fix their width and also turn off stretchWidth, which is true by default.
    vtrack.fixedWidth = 12.0f;
    vtrack.stretchWidth = false;
    StyleLook hbar{"horizontal scrollbar", nullptr, nullptr, nullptr, nullptr, 4, none, {4, 4, 1, 4}, 0};
    hbar.fixedHeight = 15.0f;
    StyleLook hthumb{"horizontal scrollbar thumb", nullptr, nullptr, nullptr, nullptr, 4, {6, 6, 0, 0}, none, 0};
    hthumb.fixedHeight = 13.0f;
    // Has no background and no fixed size. It fills the four slots 14, 15, 18 and 19.
    StyleLook arrow{};
    arrow.stretchWidth = false;
    StyleLook vbar{"vertical scrollbar", nullptr, nullptr, nullptr, nullptr, 4, none, {1, 4, 4, 4}, 0};
    vbar.fixedWidth = 15.0f;
    vbar.stretchWidth = false;
    StyleLook vthumb{"vertical scrollbar thumb", nullptr, nullptr, nullptr, nullptr, 4, {0, 0, 6, 6}, none, 0};
    vthumb.fixedWidth = 13.0f;
    vthumb.stretchWidth = false;
    StyleLook scrollView{};
    // The position in this list decides the slot: index 0 is slot 1 and index 19 is slot 20. The
    // slider thumb stands twice, at slots 9 and 11, and serves both slider directions.
    return {box,  button, toggle, label,  field, area,   window, track,  thumb,  vtrack,
            thumb, hbar,  hthumb, arrow, arrow, vbar,   vthumb, arrow, arrow, scrollView};
}

// Both IDs lie outside the range 11001 to 11024 used by the skin textures, so none of them clash
// in the file.
constexpr int64_t kSkinLocalID = 11000;
constexpr int64_t kSkinScriptLocalID = 11100;
} // namespace

void AddBuiltinGUIShaders(FixtureFileBuilder& file)
{
    // The pointer is moved past the seven characters of "Hidden/", so the object is called
    // "Internal-GUITexture" while the shader text keeps the full name.
    for (const GUIShaderEntry& entry : kGUIShaders)
        AddShader(file, entry.localID, entry.name + std::string("Hidden/").size(),
                  GUIShaderText(entry.name, entry.clip, entry.text));
}

// Gives the full names, "Hidden/" included. The pointers are to string literals, so they stay
// valid after the vector is gone.
std::vector<std::pair<int64_t, const char*>> BuiltinGUIShaderNames()
{
    std::vector<std::pair<int64_t, const char*>> names;
    for (const GUIShaderEntry& entry : kGUIShaders)
        names.emplace_back(entry.localID, entry.name);
    return names;
}

// Writes the textures first, then the script, the skin object and its styles, as each step uses
// what the one before made. Without a running scripting runtime it adds nothing and still returns
// true. It returns false when a texture or the skin's managed instance cannot be made, and what
// was added up to then is not taken out again.
bool AddBuiltinGUISkin(FixtureFileBuilder& file)
{
    // The skin is a script object: it needs the managed runtime and the GUI module.
    if (!IsScriptingRuntimeRunning())
        return true;
    CreateIMGUIModule();
    SkinTextureIDs textures;
    for (const SkinTexture& texture : kSkinTextures)
    {
        Texture2D* made = AddPixelTexture(file, texture.localID, (std::string("GameSkin/") + texture.name).c_str(),
                                          PanelPicture(texture.fill, texture.border), 1);
        if (made == nullptr)
            return false;
        // Keyed by the bare name, without the "GameSkin/" prefix, because that is how the looks
        // refer to it.
        textures[texture.name] = made->GetInstanceID();
    }
    auto* script = file.Add<MonoScript>(kSkinScriptLocalID);
    script->Init(EngineString(), "GUISkin", "RovedEngine", "RovedEngine.dll", false);
    script->SetName("GUISkin");
    auto* skin = file.Add<MonoBehaviour>(kSkinLocalID);
    skin->SetName("GameSkin");
    skin->SetScript(PPtr<MonoScript>(script));
    // Builds the managed object that GetInstance returns below. The cast there relies on the class
    // passed here being GUISkin.
    skin->RebuildScriptInstance(ri2var::ClassOf<RovedEngine::GUISkin>(), nullptr, nullptr);
    auto* managed = reinterpret_cast<RovedEngine::GUISkin*>(skin->GetInstance());
    if (managed == nullptr)
        return false;
    const std::vector<StyleLook> looks = SlotLooks();
    // Slots count from 1 but the vector from 0, hence slot - 1 below. The style count must not
    // exceed the 20 looks, or the index runs past the end of the vector.
    for (int32_t slot = 1; slot <= RovedEngine::GUISkin::kBuiltinStyleCount; ++slot)
    {
        auto* style = ri2var::New<RovedEngine::GUIStyle>();
        // The managed style holds a pointer to its native counterpart. The look is written
        // straight into that one before the style is handed to the skin.
        auto* native = static_cast<GUIStyle*>(style->m_Ptr);
        ApplyLook(textures, *native, looks[size_t(slot - 1)]);
        managed->SetBuiltinStyle(slot, style);
    }
    return true;
}
} // namespace SampleBuiltinResources

// Adds a texture to the level from RGBA bytes, four to a pixel, bottom row first. It returns null
// if the pixel storage cannot be set up; the texture object has already been added to the level by
// then.
Texture2D* AddPixelTexture(FixtureFileBuilder& level, int64_t id, const char* name, const SamplePicture& picture,
                           int32_t filterMode)
{
    auto* texture = level.Add<Texture2D>(id);
    texture->SetName(name);
    // A picture without a see-through pixel is stored without alpha, so that
    // what draws it knows it covers what lies behind.
    bool opaque = true;
    // Starts at the first alpha byte, steps from pixel to pixel and stops at the first value below
    // 255. A picture with no pixels counts as opaque.
    for (size_t i = 3; i < picture.rgba.size() && opaque; i += 4)
        opaque = picture.rgba[i] == 255;
    if (!texture->InitTexture(picture.width, picture.height, opaque ? kTexFormatRGB24 : kTexFormatRGBA32, 0, 1, 1))
        return nullptr;
    // Stored as they are: there is no device to write them through.
    auto* data = const_cast<SharedTextureData*>(texture->GetTextureData());
    if (opaque)
    {
        uint8_t* rgb = data->GetPixels();
        // Takes the smaller of what the texture can hold and what the picture supplies, so neither
        // buffer is overrun. An opaque 12 × 12 picture gives 432 / 3 = 144 and 576 / 4 = 144.
        // Pixel 5 is then copied from byte 20 to byte 15, dropping its alpha.
        const size_t pixels = std::min<size_t>(data->GetImageSize() / 3, picture.rgba.size() / 4);
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(rgb + i * 3, &picture.rgba[i * 4], 3);
    }
    else
        std::memcpy(data->GetPixels(), picture.rgba.data(), std::min<size_t>(data->GetImageSize(), picture.rgba.size()));
    // The caller chooses the filter mode, while the wrap mode is the same for every texture made
    // here.
    texture->SetFilterMode(filterMode);
    texture->SetWrapMode(1);
    return texture;
}
