// The lit variant of the sample's quad: a sun, a point light and three-colour
// ambient light the quad's material takes through its forward base and additive
// passes.

#include "Tools/SampleData/SampleBundle.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <cstring>
#include <numbers>
#include <string>
#include <utility>

namespace sample_lit_scene
{
constexpr int64_t kRenderSettingsID = 50;
// A light's transform and component take the two IDs after its game object's.
constexpr int64_t kSunObjectID = 51;
// The sun takes 51 to 53, so the lamp starts at 54 and ends at 56. A further light needs three
// free IDs in a row, clear of the GI room's, which start at 60.
constexpr int64_t kLampObjectID = 54;

// Only stored here: AddSampleLights does not look at it, so whoever builds the level has to ask
// IsSampleLit first.
bool gLit = false;
// Borrowed from the level that made it, and null until AddSampleLights has run.
GameObject* gLamp = nullptr;

// The quad faces the camera (normal -z). The base pass adds the ambient SH and
// the main directional light, the additive pass one light at a time with its
// range falling off to nothing. Each pass is written once for ES 3 and ES 2
// devices: LIT_IN, LIT_TEXTURE and LIT_OUTPUT stand for the words the two
// languages spell differently.
const char kBaseFragment[] = R"glsl(uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 roved_SHAr;
uniform highp vec4 roved_SHAg;
uniform highp vec4 roved_SHAb;
uniform highp vec4 roved_SHBr;
uniform highp vec4 roved_SHBg;
uniform highp vec4 roved_SHBb;
uniform highp vec4 roved_SHC;
LIT_IN highp vec2 uv;
void main() {
  highp vec3 n = vec3(0.0, 0.0, -1.0);
  highp vec4 n1 = vec4(n, 1.0);
  highp vec4 q = n.xyzz * n.yzzx;
  highp vec3 ambient = vec3(dot(roved_SHAr, n1), dot(roved_SHAg, n1), dot(roved_SHAb, n1)) +
                       vec3(dot(roved_SHBr, q), dot(roved_SHBg, q), dot(roved_SHBb, q)) +
                       roved_SHC.rgb * (n.x * n.x - n.y * n.y);
  highp float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
  lowp vec4 albedo = LIT_TEXTURE(_MainTex, uv);
  LIT_OUTPUT = vec4(albedo.rgb * (max(ambient, vec3(0.0)) + _LightColor0.rgb * diffuse), albedo.a);
}
)glsl";

// The attributes and varyings are left undeclared because the two languages declare them
// differently; the shader text below does so ahead of each @ADDVERTEX@. The world position is
// handed on so that the fragment stage can work out the falloff per pixel.
const char kAddVertex[] = R"glsl(uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 roved_ObjectToWorld;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  worldPosition = (roved_ObjectToWorld * _glesVertex).xyz;
}
)glsl";

// One formula serves both kinds of light through _WorldSpaceLightPos0.w. At 0 the xyz is already a
// direction and the attenuation is 1; above 0 it is a position, and the light fades with the
// squared length of the point in light space. A length of 0.5 gives reach 1 - 0.25 = 0.75 and
// attenuation 0.5625, and from a length of 1 outwards nothing is left. The alpha of 0 keeps the
// additive blend from changing the target's alpha.
const char kAddFragment[] = R"glsl(uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 roved_WorldToLight;
LIT_IN highp vec2 uv;
LIT_IN highp vec3 worldPosition;
void main() {
  highp vec3 n = vec3(0.0, 0.0, -1.0);
  highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
  highp vec3 inLight = (roved_WorldToLight * vec4(worldPosition, 1.0)).xyz;
  highp float reach = clamp(1.0 - dot(inLight, inLight), 0.0, 1.0);
  highp float attenuation = _WorldSpaceLightPos0.w > 0.0 ? reach * reach : 1.0;
  highp float diffuse = max(0.0, dot(n, normalize(toLight)));
  lowp vec4 albedo = LIT_TEXTURE(_MainTex, uv);
  LIT_OUTPUT = vec4(albedo.rgb * _LightColor0.rgb * diffuse * attenuation, 0.0);
}
)glsl";

// The META pass the GI runtime renders a system's albedo and emission with: the
// surface unwrapped onto its lightmap rectangle (the baked UVs when the vertex
// control says so, else the realtime ones), albedo as the texture's colour
// divided by the albedo boost, and no emission of its own.
const char kMetaVertex[] = R"glsl(uniform highp vec4 roved_LightmapST;
uniform highp vec4 roved_DynamicLightmapST;
uniform highp vec4 roved_MetaVertexControl;
void main() {
  highp vec2 unwrapped = roved_MetaVertexControl.x > 0.0
                             ? _glesMultiTexCoord1.xy * roved_LightmapST.xy + roved_LightmapST.zw
                             : _glesMultiTexCoord2.xy * roved_DynamicLightmapST.xy + roved_DynamicLightmapST.zw;
  gl_Position = vec4(unwrapped * 2.0 - 1.0, 0.0, 1.0);
  uv = _glesMultiTexCoord0.xy;
}
)glsl";

// The boost acts as an exponent, held between 0 and 1, so it can brighten a colour but not darken
// it: 0.25 with an exponent of 0.5 comes out as 0.5. The result is then capped at
// roved_MaxOutputValue. When the control's x is not positive, as for a request other than albedo,
// the output is opaque black.
const char kMetaFragment[] = R"glsl(uniform lowp sampler2D _MainTex;
uniform highp vec4 roved_MetaFragmentControl;
uniform highp float roved_OneOverOutputBoost;
uniform highp float roved_MaxOutputValue;
LIT_IN highp vec2 uv;
void main() {
  highp vec3 albedo = LIT_TEXTURE(_MainTex, uv).rgb;
  if (roved_MetaFragmentControl.x > 0.0)
    LIT_OUTPUT = vec4(clamp(pow(albedo, vec3(clamp(roved_OneOverOutputBoost, 0.0, 1.0))), 0.0, roved_MaxOutputValue), 1.0);
  else
    LIT_OUTPUT = vec4(0.0, 0.0, 0.0, 1.0);
}
)glsl";

// A template: SampleLitShaderText puts the GLSL above in place of the @...@ marks. Each "vp"
// subprogram carries both stages, split by VERTEX and FRAGMENT, which is why the "fp" ones are
// empty. The "#version 300 es" has to stay right behind its opening quote, as GLSL ES 3 wants it
// on the first line. A change to one language's declarations needs the same change in the other's,
// or the shared bodies no longer fit both. The additive pass leaves depth alone, since it only
// adds light to what the base pass drew.
const char kLitTextureShader[] = R"shader(Shader "Sample/Lit Texture" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader {
  Tags { "Queue" = "Geometry" }
  Pass { Tags { "LightMode" = "ForwardBase" } Cull Off
    Program "vp" {
      SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#version 300 es
#define LIT_IN in
#define LIT_TEXTURE texture
#define LIT_OUTPUT fragmentColor
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragmentColor;
@BASE@
#endif
" }
      SubProgram "gles " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#define LIT_IN varying
#define LIT_TEXTURE texture2D
#define LIT_OUTPUT gl_FragColor
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
@BASE@
#endif
" }
    }
    Program "fp" { SubProgram "gles3 " { "" } SubProgram "gles " { "" } }
  }
  Pass { Tags { "LightMode" = "ForwardAdd" } Cull Off Blend One One ZWrite Off
    Program "vp" {
      SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#version 300 es
#define LIT_IN in
#define LIT_TEXTURE texture
#define LIT_OUTPUT fragmentColor
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out highp vec3 worldPosition;
@ADDVERTEX@
#endif
#ifdef FRAGMENT
out lowp vec4 fragmentColor;
@ADD@
#endif
" }
      SubProgram "gles " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#define LIT_IN varying
#define LIT_TEXTURE texture2D
#define LIT_OUTPUT gl_FragColor
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 uv;
varying highp vec3 worldPosition;
@ADDVERTEX@
#endif
#ifdef FRAGMENT
@ADD@
#endif
" }
    }
    Program "fp" { SubProgram "gles3 " { "" } SubProgram "gles " { "" } }
  }
  Pass { Tags { "LightMode" = "Meta" } Cull Off
    Program "vp" {
      SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 Bind "texcoord2" TexCoord2 "#version 300 es
#define LIT_IN in
#define LIT_TEXTURE texture
#define LIT_OUTPUT fragmentColor
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
in highp vec4 _glesMultiTexCoord2;
out highp vec2 uv;
@METAVERTEX@
#endif
#ifdef FRAGMENT
out lowp vec4 fragmentColor;
@META@
#endif
" }
      SubProgram "gles " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 Bind "texcoord2" TexCoord2 "#define LIT_IN varying
#define LIT_TEXTURE texture2D
#define LIT_OUTPUT gl_FragColor
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
attribute highp vec4 _glesMultiTexCoord2;
varying highp vec2 uv;
@METAVERTEX@
#endif
#ifdef FRAGMENT
@META@
#endif
" }
    }
    Program "fp" { SubProgram "gles3 " { "" } SubProgram "gles " { "" } }
  }
}
Fallback Off
}
)shader";

// Uses objectID and the two IDs after it, which must be free in the level. The returned light
// belongs to the level; the caller may still change its data.
Light* AddLight(FixtureFileBuilder& level, int64_t objectID, const char* name, int32_t type,
              const ColorRGBAf& color, float intensity, float range, const Vector3f& position,
              const Quaternionf& rotation)
{
    auto* gameObject = level.Add<GameObject>(objectID);
    gameObject->SetName(name);
    auto* transform = level.Add<Transform>(objectID + 1);
    gameObject->AttachComponentNoAwake(transform);
    auto* light = level.Add<Light>(objectID + 2);
    SharedLightData& data = light->GetWritableLightData();
    data.m_Type = type;
    data.m_Color = color;
    data.m_Intensity = intensity;
    data.m_Range = range;
    gameObject->AttachComponentNoAwake(light);
    // Activation comes before placing because the transform joins its hierarchy only when its game
    // object activates, the same order the die scene's Place keeps.
    gameObject->Activate();
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    return light;
}
} // namespace sample_lit_scene

void SetSampleLit(bool lit)
{
    sample_lit_scene::gLit = lit;
}

bool IsSampleLit()
{
    return sample_lit_scene::gLit;
}

// Null unless AddSampleLights ran earlier, in which case AddSampleGILamp quietly adds no script;
// so the lights must be added before it.
GameObject* SampleLampObject()
{
    return sample_lit_scene::gLamp;
}

const char* SampleLitShaderText()
{
    using namespace sample_lit_scene;
    // Put together on the first call and kept, so the returned pointer stays valid while the
    // program runs and later calls cost nothing.
    static const std::string text = [] {
        std::string shader = kLitTextureShader;
        // Each mark occurs twice, once per language, so the search repeats until none is left. It
        // ends because no body contains a mark. The closing @ matters: without it "@ADD" would
        // also match the start of "@ADDVERTEX@".
        for (auto [placeholder, body] : {std::pair{"@BASE@", kBaseFragment}, std::pair{"@ADDVERTEX@", kAddVertex},
                                         std::pair{"@ADD@", kAddFragment},
                                         std::pair{"@METAVERTEX@", kMetaVertex}, std::pair{"@META@", kMetaFragment}})
            for (size_t at = shader.find(placeholder); at != std::string::npos; at = shader.find(placeholder))
                shader.replace(at, std::strlen(placeholder), body);
        return shader;
    }();
    return text.c_str();
}

// Reads the GI flag, so SetSampleGI must be called before this, as the command line's options are.
void AddSampleLights(FixtureFileBuilder& level)
{
    using namespace sample_lit_scene;
    auto* settings = level.Add<RenderSettings>(kRenderSettingsID);
    // Trilight ambient blends a colour from above, one from the sides and one from below. The
    // shader's fixed normal (0, 0, -1) is horizontal, so the equator colour counts most on the
    // quad.
    settings->m_AmbientMode = kAmbientTrilight;
    settings->m_AmbientSkyColor = ColorRGBAf{0.30f, 0.34f, 0.45f, 1.0f};
    settings->m_AmbientEquatorColor = ColorRGBAf{0.22f, 0.20f, 0.18f, 1.0f};
    settings->m_AmbientGroundColor = ColorRGBAf{0.10f, 0.08f, 0.06f, 1.0f};

    // The sun comes from the upper left, in front of the quad.
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    // The angles are given in degrees and scaled to the radians the function takes: -35 becomes
    // about -0.61 and 30 about 0.52.
    const Quaternionf sunRotation =
        QuaternionFromEulerRad(Vector3f{-35.0f * kDegrees, 30.0f * kDegrees, 0.0f}, kRotationOrderZXY);
    AddLight(level, kSunObjectID, "Sun", kLightDirectional, ColorRGBAf{1.0f, 0.95f, 0.85f, 1.0f}, 0.7f, 10.0f,
             Vector3f{0.0f, 0.0f, -5.0f}, sunRotation);
    Light* lamp = AddLight(level, kLampObjectID, "Lamp", kLightPoint, ColorRGBAf{1.0f, 0.55f, 0.2f, 1.0f}, 1.2f,
                           1.0f, Vector3f{-0.35f, -0.2f, -0.35f}, Quaternionf{0.0f, 0.0f, 0.0f, 1.0f});
    // Kept for SampleLampObject, through which the GI room finds the object to script.
    gLamp = lamp->GetGameObjectPtr();
    // In the GI room the lamp is a realtime GI light reaching the walls; the sun
    // stays a direct light only.
    if (IsSampleGI())
    {
        // Replaces values given to AddLight a moment ago. From x = -0.35 the side walls at x = -3
        // and 3 are 2.65 and 3.35 away, so the range of 1 would miss both while 3.5 covers them.
        // White light leaves the tint of the bounce to the red and blue walls.
        SharedLightData& data = lamp->GetWritableLightData();
        data.m_Lightmapping = 4;
        data.m_Range = 3.5f;
        data.m_Intensity = 2.0f;
        data.m_Color = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f};
    }
}
