// The sample's background: a sprite of a texture made here, in code, drawn by a
// SpriteRenderer behind everything else and filling the camera's 16:9 view. A 2D
// box fitted to the sprite takes taps for the sky's script (Sample.SkyTaps).

#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <string>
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
constexpr int64_t kBackgroundColliderID = 47;
constexpr int64_t kBackgroundTapsID = 48;
constexpr int32_t kFullRectMesh = 0;

// The sample's sprite shaders, made from one text: NAME, STATE and, where the
// sprite is tinted, the vertex colour's lines (TINT...) filled in; untinted,
// those lines are left empty.
const char kSpriteShader[] = R"shader(Shader "NAME" {
Properties { _MainTex ("Sprite Texture", 2D) = "white" {} }
SubShader {
  STATE
  Pass {
    Program "vp" {
      SubProgram "gles3 " { Bind "vertex" Vertex TINT_BIND Bind "texcoord" TexCoord0 "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
TINT_VERTEX_IN
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
TINT_VERTEX_OUT
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; TINT_PASS uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
TINT_FRAGMENT_IN
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() { fragmentColor = texture(_MainTex, uv) TINT_TIMES; }
#endif
" }
      SubProgram "gles " { Bind "vertex" Vertex TINT_BIND Bind "texcoord" TexCoord0 "#ifdef VERTEX
attribute highp vec4 _glesVertex;
TINT_ATTRIBUTE
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
TINT_VARYING
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; TINT_PASS uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
TINT_VARYING
varying highp vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) TINT_TIMES; }
#endif
" }
    }
    Program "fp" { SubProgram "gles3 " { "" } SubProgram "gles " { "" } }
  }
}
Fallback Off
}
)shader";

void ReplaceAll(std::string& text, const std::string& marker, const std::string& with)
{
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
}

Texture2D* AddBackgroundTexture(FixtureFileBuilder& level)
{
    return AddPixelTexture(level, kBackgroundTextureID, "Sample Background", SampleSkyPicture(), 1);
}

// The sky's shader: opaque, drawn first and over whatever depth there is, so
// that the rest of the scene lies in front of it; the backdrop covers the whole
// view, so blending it over the cleared colour would read every pixel of the
// screen back for nothing. Untinted: nothing colours the sky, and multiplying
// each of its pixels by its white vertex colour costs a software rasteriser a
// seventh of the frame for nothing.
Material* AddSpriteMaterial(FixtureFileBuilder& level)
{
    auto* shader = level.Add<Shader>(kSpriteShaderID);
    shader->SetName("Sample/Sprite");
    shader->SetScriptText(SampleSpriteShaderText("Sample/Sprite", false, false).c_str());
    auto* material = level.Add<Material>(kSpriteMaterialID);
    material->SetName("Sample Sprite");
    material->SetShader(shader);
    return material;
}
} // namespace sample_sprite_background

std::string SampleSpriteShaderText(const char* name, bool tinted, bool blended)
{
    using namespace sample_sprite_background;
    std::string text = kSpriteShader;
    ReplaceAll(text, "NAME", name);
    ReplaceAll(text, "STATE",
               blended ? "Tags { \"Queue\" = \"Transparent\" }\n  Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha"
                       : "Tags { \"Queue\" = \"Background\" }\n  Cull Off ZWrite Off ZTest Always");
    ReplaceAll(text, "TINT_BIND", tinted ? "Bind \"color\" Color" : "");
    ReplaceAll(text, "TINT_VERTEX_IN", tinted ? "in lowp vec4 _glesColor;" : "");
    ReplaceAll(text, "TINT_VERTEX_OUT", tinted ? "out lowp vec4 color;" : "");
    ReplaceAll(text, "TINT_FRAGMENT_IN", tinted ? "in lowp vec4 color;" : "");
    ReplaceAll(text, "TINT_ATTRIBUTE", tinted ? "attribute lowp vec4 _glesColor;" : "");
    ReplaceAll(text, "TINT_VARYING", tinted ? "varying lowp vec4 color;" : "");
    ReplaceAll(text, "TINT_PASS", tinted ? "color = _glesColor;" : "");
    ReplaceAll(text, "TINT_TIMES", tinted ? "* color" : "");
    return text;
}

void AddSampleSpriteBackground(FixtureFileBuilder& level, MonoScript* skyTapsScript)
{
    using namespace sample_sprite_background;
    Texture2D* texture = AddBackgroundTexture(level);
    if (texture == nullptr)
        return;
    auto* sprite = level.Add<Sprite>(kBackgroundSpriteID);
    sprite->SetName("Sample Background");
    sprite->Initialize(texture, Rectf{0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight())},
                       Vector2f{0.5f, 0.5f}, 0, kFullRectMesh, Vector4f{}, kSampleSkyPixelsPerUnit, -1);

    auto* gameObject = level.Add<GameObject>(kBackgroundObjectID);
    gameObject->SetName("Background");
    gameObject->AttachComponentNoAwake(level.Add<Transform>(kBackgroundTransformID));
    auto* renderer = level.Add<SpriteRenderer>(kBackgroundRendererID);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, AddSpriteMaterial(level)->GetInstanceID());
    renderer->SetSprite(sprite->GetInstanceID());
    gameObject->AttachComponentNoAwake(renderer);
    if (skyTapsScript != nullptr)
    {
        auto* box = level.Add<BoxCollider2D>(kBackgroundColliderID);
        box->SetSize(Vector2f{float(texture->GetDataWidth()) / kSampleSkyPixelsPerUnit,
                              float(texture->GetDataHeight()) / kSampleSkyPixelsPerUnit});
        gameObject->AttachComponentNoAwake(box);
        auto* taps = level.Add<MonoBehaviour>(kBackgroundTapsID);
        taps->SetScript(PPtr<MonoScript>(skyTapsScript));
        gameObject->AttachComponentNoAwake(taps);
    }
    gameObject->Activate();
}
