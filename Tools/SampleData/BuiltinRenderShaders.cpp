#include "Tools/SampleData/BuiltinRenderShaders.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace builtin_render_shaders
{
using KeywordSet = std::vector<const char*>;

// One "gles3 " sub-program per keyword set: the keywords are listed for the
// variant choice and defined for the preprocessor in front of the shared body.
std::string Variants(const std::vector<KeywordSet>& sets, const char* binds, const std::string& body)
{
    std::string programs = "    Program \"vp\" {\n";
    for (const KeywordSet& set : sets)
    {
        programs += "      SubProgram \"gles3 \" {";
        if (!set.empty())
        {
            programs += " Keywords {";
            for (const char* keyword : set)
                programs += std::string(" \"") + keyword + "\"";
            programs += " }";
        }
        programs += std::string(" ") + binds + " \"#version 300 es\n";
        for (const char* keyword : set)
            programs += std::string("#define ") + keyword + "\n";
        programs += body + "\" }\n";
    }
    programs += "    }\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } }\n";
    return programs;
}

constexpr char kBinds[] = "Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0";

// ---- The lit shader --------------------------------------------------------------------------
// Lambert lighting of a coloured surface. Shadows: SHADOWS_SCREEN reads the
// collected screen-space term; SHADOWS_DEPTH compares with a 2-D depth map
// (SHADOWS_SOFT: 3 x 3 samples); SHADOWS_CUBE compares the distance to the light
// with a cube map of distances.
const char kLitCommon[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 roved_ObjectToWorld;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 roved_WorldToLight;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 roved_WorldToShadow0;
uniform lowp vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 worldPosition;
out highp vec3 worldNormal;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  worldPosition = (roved_ObjectToWorld * _glesVertex).xyz;
  worldNormal = normalize(mat3(roved_ObjectToWorld) * _glesNormal);
}
#endif
#ifdef FRAGMENT
in highp vec3 worldPosition;
in highp vec3 worldNormal;
out lowp vec4 fragmentColor;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
float ShadowTerm() {
  return texture(_ShadowMapTexture, gl_FragCoord.xy / vec2(textureSize(_ShadowMapTexture, 0))).r;
}
#elif defined(SHADOWS_DEPTH)
uniform highp sampler2D _ShadowMapTexture;
float Compare(vec3 p, vec2 offset) {
  return p.z <= texture(_ShadowMapTexture, p.xy + offset).r ? 1.0 : _LightShadowData.x;
}
float ShadowTerm() {
  vec4 c = roved_WorldToShadow0 * vec4(worldPosition, 1.0);
  vec3 p = c.xyz / c.w;
  if (p.z >= 1.0 || any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0))))
    return 1.0;
#ifdef SHADOWS_SOFT
  vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += Compare(p, vec2(float(x), float(y)) * texel);
  return sum / 9.0;
#else
  return Compare(p, vec2(0.0));
#endif
}
#elif defined(SHADOWS_CUBE)
uniform highp samplerCube _ShadowMapTexture;
float Compare(vec3 v, float mine) {
  return mine * 0.97 <= texture(_ShadowMapTexture, v).r ? 1.0 : _LightShadowData.x;
}
float ShadowTerm() {
  vec3 v = worldPosition - _LightPositionRange.xyz;
  float mine = length(v) * _LightPositionRange.w;
#ifdef SHADOWS_SOFT
  float s = 0.006 * length(v);
  return 0.25 * (Compare(v + vec3(s, s, s), mine) + Compare(v + vec3(-s, -s, s), mine) +
                 Compare(v + vec3(-s, s, -s), mine) + Compare(v + vec3(s, -s, -s), mine));
#else
  return Compare(v, mine);
#endif
}
#else
float ShadowTerm() { return 1.0; }
#endif
// The light's reach: none for directional lights, the range for point lights,
// range and cone for spot lights.
float Attenuation() {
  if (_WorldSpaceLightPos0.w == 0.0)
    return 1.0;
  vec4 l = roved_WorldToLight * vec4(worldPosition, 1.0);
  float reach = clamp(1.0 - dot(l.xyz, l.xyz), 0.0, 1.0);
  if (l.w != 0.0) {
    if (l.w < 0.0)
      return 0.0;
    reach *= 1.0 - smoothstep(0.4, 0.5, length(l.xy / l.w));
  }
  return reach * reach;
}
vec3 Diffuse() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
  float lambert = max(0.0, dot(normalize(worldNormal), normalize(toLight)));
  return _Color.rgb * _LightColor0.rgb * lambert * Attenuation() * ShadowTerm();
}
#ifdef BASE_PASS
uniform highp vec4 roved_SHAr;
uniform highp vec4 roved_SHAg;
uniform highp vec4 roved_SHAb;
void main() {
  vec4 n = vec4(normalize(worldNormal), 1.0);
  vec3 ambient = max(vec3(dot(roved_SHAr, n), dot(roved_SHAg, n), dot(roved_SHAb, n)), vec3(0.0));
  fragmentColor = vec4(_Color.rgb * ambient + Diffuse(), _Color.a);
}
#else
void main() { fragmentColor = vec4(Diffuse(), 0.0); }
#endif
#endif
)glsl";

// Casters write depth (2-D maps) or the distance to the light over its range
// (cube maps), pushed away from the light by the bias values.
const char kCasterBody[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 roved_ObjectToWorld;
uniform highp vec4 roved_LightShadowBias;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _WorldSpaceLightPos0;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 worldPosition;
void main() {
  vec3 world = (roved_ObjectToWorld * _glesVertex).xyz;
  vec3 scaledNormal = mat3(roved_ObjectToWorld) * _glesNormal;
  vec3 n = normalize(scaledNormal);
  vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w);
  float sine = sqrt(max(0.0, 1.0 - dot(n, toLight) * dot(n, toLight)));
  float inset = roved_LightShadowBias.z * sine;
  worldPosition = world - n * inset;
  vec4 vertex = vec4(_glesVertex.xyz - _glesNormal * (inset / max(length(scaledNormal), 1e-6)), 1.0);
  gl_Position = glstate_matrix_mvp * vertex;
#ifndef SHADOWS_CUBE
  gl_Position.z += clamp(roved_LightShadowBias.x / gl_Position.w, 0.0, 1.0) * gl_Position.w;
#endif
}
#endif
#ifdef FRAGMENT
in highp vec3 worldPosition;
out highp vec4 fragmentColor;
void main() {
#ifdef SHADOWS_CUBE
  fragmentColor = vec4(length(worldPosition - _LightPositionRange.xyz) * _LightPositionRange.w);
#else
  fragmentColor = vec4(0.0);
#endif
}
#endif
)glsl";

// ---- Screen-space shadows ---------------------------------------------------------------------
// The full-screen quad carries, per corner, the view-space ray to the far plane;
// the camera depth texture scales it to the pixel's position, which the cascade
// (by split spheres or by view distance) maps into the shadow map.
const char kCollectBody[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
out highp vec3 ray;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 roved_CameraToWorld;
uniform highp mat4 roved_WorldToShadow0;
uniform highp mat4 roved_WorldToShadow1;
uniform highp mat4 roved_WorldToShadow2;
uniform highp mat4 roved_WorldToShadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 roved_ShadowSplitSpheres0;
uniform highp vec4 roved_ShadowSplitSpheres1;
uniform highp vec4 roved_ShadowSplitSpheres2;
uniform highp vec4 roved_ShadowSplitSpheres3;
uniform highp vec4 roved_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 roved_ShadowFadeCenterAndType;
in highp vec2 uv;
in highp vec3 ray;
out lowp vec4 fragmentColor;
int Cascade(vec3 world, float viewZ) {
#ifdef SHADOWS_SPLIT_SPHERES
  vec3 d0 = world - roved_ShadowSplitSpheres0.xyz;
  vec3 d1 = world - roved_ShadowSplitSpheres1.xyz;
  vec3 d2 = world - roved_ShadowSplitSpheres2.xyz;
  vec3 d3 = world - roved_ShadowSplitSpheres3.xyz;
  if (dot(d0, d0) < roved_ShadowSplitSqRadii.x) return 0;
  if (dot(d1, d1) < roved_ShadowSplitSqRadii.y) return 1;
  if (dot(d2, d2) < roved_ShadowSplitSqRadii.z) return 2;
  if (dot(d3, d3) < roved_ShadowSplitSqRadii.w) return 3;
  return 4;
#else
  if (viewZ < _LightSplitsFar.x) return 0;
  if (viewZ < _LightSplitsFar.y) return 1;
  if (viewZ < _LightSplitsFar.z) return 2;
  if (viewZ < _LightSplitsFar.w) return 3;
  return 4;
#endif
}
float Compare(vec3 p, vec2 offset) {
  return p.z <= texture(_ShadowMapTexture, p.xy + offset).r ? 1.0 : _LightShadowData.x;
}
void main() {
  float depth = texture(_CameraDepthTexture, uv).r;
  float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
  vec3 view = ray * linear01;
  vec3 world = (roved_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
  int cascade = Cascade(world, view.z);
  if (cascade > 3 || depth >= 1.0) {
    fragmentColor = vec4(1.0);
    return;
  }
  mat4 toShadow = cascade == 0 ? roved_WorldToShadow0 : cascade == 1 ? roved_WorldToShadow1
                : cascade == 2 ? roved_WorldToShadow2 : roved_WorldToShadow3;
  vec4 c = toShadow * vec4(world, 1.0);
  vec3 p = c.xyz / c.w;
#ifdef FILTER_5X5
  vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
  float sum = 0.0;
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x)
      sum += Compare(p, vec2(float(x), float(y)) * texel);
  float shadow = sum / 25.0;
#else
  float shadow = Compare(p, vec2(0.0));
#endif
  vec3 fromCentre = world - roved_ShadowFadeCenterAndType.xyz;
  float distance = mix(view.z, length(fromCentre), roved_ShadowFadeCenterAndType.w);
  float fade = clamp(distance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  fragmentColor = vec4(max(shadow, fade));
}
#endif
)glsl";

// ---- Depth and normals ------------------------------------------------------------------------
// View-space normal (stereographic, xy) and linear depth (two bytes, zw).
const char kDepthNormalsBody[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
out highp vec3 viewNormal;
out highp float viewDepth;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  viewNormal = mat3(glstate_matrix_modelview0) * _glesNormal;
  viewDepth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
in highp vec3 viewNormal;
in highp float viewDepth;
out lowp vec4 fragmentColor;
void main() {
  vec3 n = normalize(viewNormal);
  vec2 encoded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
  float d = clamp(viewDepth, 0.0, 0.999);
  vec2 depth = fract(vec2(1.0, 255.0) * d);
  depth.x -= depth.y / 255.0;
  fragmentColor = vec4(encoded, depth);
}
#endif
)glsl";

const char kBlitCopyBody[] = R"glsl(uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() { fragmentColor = texture(_MainTex, uv); }
#endif
)glsl";
const char kHaloBody[] = R"glsl(uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out lowp vec4 color;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
in lowp vec4 color;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() {
  highp float glow = clamp(1.0 - 2.0 * length(uv - vec2(0.5)), 0.0, 1.0);
  fragmentColor = vec4(color.rgb * glow * glow, 0.0);
}
#endif
)glsl";
const char kFlareBody[] = R"glsl(uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
out lowp vec4 color;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _FlareTexture;
in lowp vec4 color;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() { fragmentColor = vec4(texture(_FlareTexture, uv).rgb * color.rgb, 0.0); }
#endif
)glsl";
} // namespace builtin_render_shaders

namespace BuiltinRenderShaders
{
std::string LitShaderText()
{
    using namespace builtin_render_shaders;
    const std::string base = std::string("#define BASE_PASS\n") + kLitCommon;
    const std::vector<KeywordSet> baseSets = {
        {}, {"SHADOWS_SCREEN"}, {"SHADOWS_DEPTH"}, {"SHADOWS_DEPTH", "SHADOWS_SOFT"}};
    const std::vector<KeywordSet> addSets = {{},
                                             {"SHADOWS_SCREEN"},
                                             {"SHADOWS_DEPTH"},
                                             {"SHADOWS_DEPTH", "SHADOWS_SOFT"},
                                             {"SHADOWS_CUBE"},
                                             {"SHADOWS_CUBE", "SHADOWS_SOFT"}};
    const std::vector<KeywordSet> casterSets = {{"SHADOWS_DEPTH"}, {"SHADOWS_CUBE"}};
    return std::string("Shader \"") + kLitName +
           "\" {\nProperties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
           "SubShader {\n  Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n"
           "  Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n" +
           Variants(baseSets, kBinds, base) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off ZTest LEqual\n" +
           Variants(addSets, kBinds, kLitCommon) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ZWrite On ZTest LEqual\n" +
           Variants(casterSets, kBinds, kCasterBody) + "  }\n}\nFallback Off\n}\n";
}

std::string ScreenSpaceShadowsShaderText()
{
    using namespace builtin_render_shaders;
    const std::vector<KeywordSet> sets = {{}, {"SHADOWS_SPLIT_SPHERES"}};
    const std::string soft = std::string("#define FILTER_5X5\n") + kCollectBody;
    return std::string("Shader \"") + kScreenSpaceShadowsName +
           "\" {\nProperties { _ShadowMapTexture (\"Shadow map\", 2D) = \"white\" {} }\n"
           "SubShader {\n  Pass { ZWrite Off ZTest Always Cull Off\n" +
           Variants(sets, kBinds, kCollectBody) +
           "  }\n}\nSubShader {\n  Tags { \"ShadowmapFilter\" = \"PCF_5x5\" }\n"
           "  Pass { ZWrite Off ZTest Always Cull Off\n" +
           Variants(sets, kBinds, soft) + "  }\n}\nFallback Off\n}\n";
}

std::string DepthNormalsShaderText()
{
    using namespace builtin_render_shaders;
    return std::string("Shader \"") + kDepthNormalsName +
           "\" {\nSubShader {\n  Tags { \"RenderType\" = \"Opaque\" }\n  Pass {\n" +
           Variants({{}}, kBinds, kDepthNormalsBody) + "  }\n}\nFallback Off\n}\n";
}

std::string BlitCopyShaderText()
{
    using namespace builtin_render_shaders;
    return std::string("Shader \"") + kBlitCopyName +
           "\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
           "SubShader {\n  Pass { ZTest Always Cull Off ZWrite Off\n" +
           Variants({{}}, "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0", kBlitCopyBody) +
           "  }\n}\nFallback Off\n}\n";
}
} // namespace BuiltinRenderShaders


namespace builtin_render_shaders
{
// Additive, unlit geometry drawn after the scene with vertex colours.
std::string AdditiveShaderText(const char* name, const char* depthTest, const char* body)
{
    return std::string("Shader \"") + name + "\" {\nSubShader {\n  Tags { \"Queue\" = \"Transparent\" }\n"
           "  Pass { ZWrite Off " + depthTest + "Cull Off Blend One One\n" +
           Variants({{}}, "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0", body) +
           "  }\n}\nFallback Off\n}\n";
}
} // namespace builtin_render_shaders

namespace BuiltinRenderShaders
{
std::string HaloShaderText()
{
    return builtin_render_shaders::AdditiveShaderText(kHaloName, "", builtin_render_shaders::kHaloBody);
}

std::string FlareShaderText()
{
    // Flares shine over everything, wherever they come from.
    return builtin_render_shaders::AdditiveShaderText(kFlareName, "ZTest Always ", builtin_render_shaders::kFlareBody);
}
} // namespace BuiltinRenderShaders
