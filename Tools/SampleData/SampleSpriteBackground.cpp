// The sample's background: a sprite of a texture made here, in code, drawn by a
// SpriteRenderer behind everything else and filling the camera's 16:9 view.

#include "Tools/SampleData/SampleBundle.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Shaders/assets/Material.h"
#include "Runtime/Shaders/assets/Shader.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <vector>

namespace sample_sprite_background
{
constexpr int64_t kBackgroundObjectID = 40;
constexpr int64_t kBackgroundTransformID = 41;
constexpr int64_t kBackgroundRendererID = 42;
constexpr int64_t kBackgroundTextureID = 43;
constexpr int64_t kBackgroundSpriteID = 44;
constexpr int64_t kSpriteShaderID = 45;
constexpr int64_t kSpriteMaterialID = 46;
constexpr int32_t kWidth = 128;
constexpr int32_t kHeight = 72;
// 72 pixels over the orthographic camera's two units of height; 128 then span
// its width at 16:9.
constexpr float kPixelsPerUnit = 36.0f;
constexpr int32_t kFullRectMesh = 0;

// The sprite's texture times its vertex colour, drawn first and over whatever
// depth there is, so that the rest of the scene lies in front of it. Opaque: the
// backdrop covers the whole view, and blending it over the cleared colour would
// read every pixel of the screen back for nothing.
const char kSpriteShader[] = R"shader(Shader "Sample/Sprite" {
Properties { _MainTex ("Sprite Texture", 2D) = "white" {} }
SubShader {
  Tags { "Queue" = "Background" }
  Cull Off ZWrite Off ZTest Always
  Pass {
    Program "vp" {
      SubProgram "gles3 " { Bind "vertex" Vertex Bind "color" Color Bind "texcoord" TexCoord0 "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 color;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 color;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() { fragmentColor = texture(_MainTex, uv) * color; }
#endif
" }
      SubProgram "gles " { Bind "vertex" Vertex Bind "color" Color Bind "texcoord" TexCoord0 "#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 color;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
varying lowp vec4 color;
varying highp vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * color; }
#endif
" }
    }
    Program "fp" { SubProgram "gles3 " { "" } SubProgram "gles " { "" } }
  }
}
Fallback Off
}
)shader";

// An evening sky over a dark ground line, with a pale moon on the left and a
// row of windows on the right: any mirror or flip of it shows.
std::vector<ColorRGBA8> BackgroundPixels()
{
    std::vector<ColorRGBA8> pixels(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            ColorRGBA8 colour{uint8_t(40 + y * 2), uint8_t(30 + y), uint8_t(90 + y), 255};
            const int32_t dx = x - 20, dy = y - 54;
            if (y < 14)
                colour = ColorRGBA8{20, 24, 18, 255};
            else if (dx * dx + dy * dy <= 64)
                colour = ColorRGBA8{235, 230, 200, 255};
            else if (y >= 18 && y < 22 && x >= 84 && x < 120 && (x / 4) % 2 == 0)
                colour = ColorRGBA8{250, 200, 90, 255};
            pixels[size_t(y) * kWidth + size_t(x)] = colour;
        }
    return pixels;
}

Texture2D* AddBackgroundTexture(FixtureFileBuilder& level)
{
    return AddPixelTexture(level, kBackgroundTextureID, "Sample Background", kWidth, kHeight, BackgroundPixels(), 1);
}

Material* AddSpriteMaterial(FixtureFileBuilder& level)
{
    auto* shader = level.Add<Shader>(kSpriteShaderID);
    shader->SetName("Sample/Sprite");
    shader->SetScriptText(kSpriteShader);
    auto* material = level.Add<Material>(kSpriteMaterialID);
    material->SetName("Sample Sprite");
    material->SetShader(shader);
    return material;
}
} // namespace sample_sprite_background

void AddSampleSpriteBackground(FixtureFileBuilder& level)
{
    using namespace sample_sprite_background;
    Texture2D* texture = AddBackgroundTexture(level);
    if (texture == nullptr)
        return;
    auto* sprite = level.Add<Sprite>(kBackgroundSpriteID);
    sprite->SetName("Sample Background");
    sprite->Initialize(texture, Rectf{0, 0, float(kWidth), float(kHeight)}, Vector2f{0.5f, 0.5f}, 0, kFullRectMesh,
                       Vector4f{}, kPixelsPerUnit, -1);

    auto* gameObject = level.Add<GameObject>(kBackgroundObjectID);
    gameObject->SetName("Background");
    gameObject->AttachComponentNoAwake(level.Add<Transform>(kBackgroundTransformID));
    auto* renderer = level.Add<SpriteRenderer>(kBackgroundRendererID);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, AddSpriteMaterial(level)->GetInstanceID());
    renderer->SetSprite(sprite->GetInstanceID());
    gameObject->AttachComponentNoAwake(renderer);
    gameObject->Activate();
}
