/*
 * Composes shader source as text, anew on each call, from GLSL pieces held in raw strings. A
 * builder joins pieces into a body, Variants repeats that body once per keyword set, and the pass
 * and shader wrappers put the ShaderLab text around it. Keywords reach the GLSL as #define lines,
 * so one body covers several variants. The passes also share storage rules: light is kept as
 * 2^-light unless ROVED_HDR_ON is defined, and normals as n * 0.5 + 0.5. The texts that write such
 * a value and those that read it have to change together.
 */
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
    // Both stages live in this one program text: the bodies guard them with VERTEX and FRAGMENT,
    // so the same source serves for either.
    std::string programs = "    Program \"vp\" {\n";
    // The result holds exactly one sub-program per entry of sets. Callers write {{}} for a list
    // with one empty set, which gives a single variant without keywords; a plain {} would be a
    // list without entries and give no sub-program at all.
    for (const KeywordSet& set : sets)
    {
        programs += "      SubProgram \"gles3 \" {";
        // An empty set writes no Keywords block. The set {"SPOT", "SHADOWS_DEPTH"} writes Keywords
        // { "SPOT" "SHADOWS_DEPTH" } here and two #define lines further down.
        if (!set.empty())
        {
            programs += " Keywords {";
            for (const char* keyword : set)
                programs += std::string(" \"") + keyword + "\"";
            programs += " }";
        }
        // GLSL ES wants #version 300 es ahead of everything else in the source, so it follows the
        // opening quote directly. The defines come next and must stand before the body, whose #if
        // tests read them.
        programs += std::string(" ") + binds + " \"#version 300 es\n";
        for (const char* keyword : set)
            programs += std::string("#define ") + keyword + "\n";
        // The body goes in unescaped between double quotes, so a GLSL piece must not contain a
        // double quote, not even in a comment: it would end the string early.
        programs += body + "\" }\n";
    }
    programs += "    }\n    Program \"fp\" { SubProgram \"gles3 \" { \"\" } }\n";
    return programs;
}

// Pairs shader inputs with mesh channels for the lit, depth-normals and shadow-collecting passes.
// The collecting pass needs the normal channel although it lights nothing: its quad carries the
// ray to the far plane there.
constexpr char kBinds[] = "Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0";

// ---- The lit shader --------------------------------------------------------------------------
// Lambert lighting of a coloured surface. Shadows: SHADOWS_SCREEN reads the
// collected screen-space term; SHADOWS_DEPTH compares with a 2-D depth map
// through a comparison sampler (SHADOWS_SOFT: 3 x 3 samples); SHADOWS_CUBE
// compares the distance to the light with a cube map of distances. The forward passes and the deferred lights share
// this lighting function, so both paths light a surface alike.
const char kLighting[] = R"glsl(#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 roved_WorldToLight;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 roved_WorldToShadow0;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
float ShadowTerm(vec3 worldPosition) {
  return texture(_ShadowMapTexture, gl_FragCoord.xy / vec2(textureSize(_ShadowMapTexture, 0))).r;
}
#elif defined(SHADOWS_DEPTH)
uniform highp sampler2DShadow _ShadowMapTexture;
float Compare(vec3 p, vec2 offset) {
  return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, vec3(p.xy + offset, p.z)));
}
float ShadowTerm(vec3 worldPosition) {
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
float ShadowTerm(vec3 worldPosition) {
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
float ShadowTerm(vec3 worldPosition) { return 1.0; }
#endif
// The light's reach: none for directional lights, the range for point lights,
// range and cone for spot lights.
#ifdef ROVED_DEFERRED_LIGHT
// The deferred lights' matrix carries no range (that is _LightPos.w, 1 / range^2);
// a spot light's takes a point to cookie coordinates around (0.5, 0.5), w being
// minus its depth along the cone.
uniform highp vec4 _LightPos;
float Attenuation(vec3 worldPosition) {
  if (_WorldSpaceLightPos0.w == 0.0)
    return 1.0;
  vec3 d = worldPosition - _LightPos.xyz;
  float reach = clamp(1.0 - dot(d, d) * _LightPos.w, 0.0, 1.0);
#ifdef SPOT
  vec4 l = roved_WorldToLight * vec4(worldPosition, 1.0);
  if (l.w >= 0.0)
    return 0.0;
  reach *= 1.0 - smoothstep(0.4, 0.5, length(l.xy / l.w - vec2(0.5)));
#endif
  return reach * reach;
}
#else
float Attenuation(vec3 worldPosition) {
  if (_WorldSpaceLightPos0.w == 0.0)
    return 1.0;
  vec4 l = roved_WorldToLight * vec4(worldPosition, 1.0);
  float reach = clamp(1.0 - dot(l.xyz, l.xyz), 0.0, 1.0);
#ifdef SPOT
  if (l.w <= 0.0)
    return 0.0;
  reach *= 1.0 - smoothstep(0.4, 0.5, length(l.xy / l.w));
#endif
  return reach * reach;
}
#endif
vec3 Diffuse(vec3 albedo, vec3 worldPosition, vec3 normal) {
  vec3 toLight = _WorldSpaceLightPos0.xyz - worldPosition * _WorldSpaceLightPos0.w;
  float lambert = max(0.0, dot(normal, normalize(toLight)));
  return albedo * _LightColor0.rgb * lambert * Attenuation(worldPosition) * ShadowTerm(worldPosition);
}
#endif
)glsl";

// Ambient light from the probe's first two bands.
const char kAmbient[] = R"glsl(#ifdef FRAGMENT
uniform highp vec4 roved_SHAr;
uniform highp vec4 roved_SHAg;
uniform highp vec4 roved_SHAb;
vec3 Ambient(vec3 normal) {
  vec4 n = vec4(normal, 1.0);
  return max(vec3(dot(roved_SHAr, n), dot(roved_SHAg, n), dot(roved_SHAb, n)), vec3(0.0));
}
#endif
)glsl";

// The vertex stage shared by the lit passes that shade a surface. It has to come first in a joined
// body, since it holds the default float precision that the fragment code after it relies on, and
// declares _Color. The outputs worldPosition and worldNormal are matched by name with the inputs
// each fragment piece declares, so a rename must be made in all of them.
const char kSurfaceVertex[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 roved_ObjectToWorld;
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
)glsl";

// Ambient light is added under BASE_PASS only. The other branch is drawn once more per extra light
// and blended One One, so ambient there would be counted again for each light. Its alpha of 0
// leaves the alpha written by the base pass unchanged.
const char kForwardFragment[] = R"glsl(#ifdef FRAGMENT
in highp vec3 worldPosition;
in highp vec3 worldNormal;
out lowp vec4 fragmentColor;
#ifdef BASE_PASS
void main() {
  vec3 n = normalize(worldNormal);
  fragmentColor = vec4(_Color.rgb * Ambient(n) + Diffuse(_Color.rgb, worldPosition, n), _Color.a);
}
#else
void main() { fragmentColor = vec4(Diffuse(_Color.rgb, worldPosition, normalize(worldNormal)), 0.0); }
#endif
#endif
)glsl";

// The G-buffer: albedo, specular (none), the normal and the ambient light, which
// the lights then add to. Without HDR light is kept as 2^-light, so that the
// lights' multiplicative blend adds them.
const char kDeferredFragment[] = R"glsl(#ifdef FRAGMENT
in highp vec3 worldPosition;
in highp vec3 worldNormal;
layout(location = 0) out lowp vec4 gbuffer0;
layout(location = 1) out lowp vec4 gbuffer1;
layout(location = 2) out highp vec4 gbuffer2;
layout(location = 3) out highp vec4 gbuffer3;
void main() {
  vec3 n = normalize(worldNormal);
  gbuffer0 = vec4(_Color.rgb, 1.0);
  gbuffer1 = vec4(0.0);
  gbuffer2 = vec4(n * 0.5 + 0.5, 1.0);
  vec3 ambient = _Color.rgb * Ambient(n);
#ifdef ROVED_HDR_ON
  gbuffer3 = vec4(ambient, 1.0);
#else
  gbuffer3 = vec4(exp2(-ambient), 1.0);
#endif
}
#endif
)glsl";

// The legacy base pass: the normal and the specular power (none).
const char kPrepassBaseFragment[] = R"glsl(#ifdef FRAGMENT
in highp vec3 worldPosition;
in highp vec3 worldNormal;
out lowp vec4 fragmentColor;
void main() { fragmentColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0); }
#endif
)glsl";

// The legacy final pass: the surface lit by the light buffer and the ambient light.
const char kPrepassFinalFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp sampler2D _LightBuffer;
in highp vec3 worldPosition;
in highp vec3 worldNormal;
out lowp vec4 fragmentColor;
void main() {
  vec3 light = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0))).rgb;
#ifndef ROVED_HDR_ON
  light = -log2(max(light, vec3(1.0 / 1024.0)));
#endif
  vec3 n = normalize(worldNormal);
  fragmentColor = vec4(_Color.rgb * (Ambient(n) + light), _Color.a);
}
#endif
)glsl";

// Screen motion of an object between the last frame and this one, in half the
// clip range (a move across the whole screen is 1).
const char kObjectMotionBody[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 roved_ObjectToWorld;
uniform highp mat4 _PreviousM;
uniform highp mat4 _PreviousVP;
uniform highp mat4 _NonJitteredVP;
uniform highp float _HasLastPositionData;
uniform highp float _MotionVectorDepthBias;
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp vec4 current;
out highp vec4 previous;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
  current = _NonJitteredVP * (roved_ObjectToWorld * _glesVertex);
  previous = _PreviousVP * (_PreviousM * _glesVertex);
}
#endif
#ifdef FRAGMENT
in highp vec4 current;
in highp vec4 previous;
out highp vec4 fragmentColor;
void main() { fragmentColor = vec4((current.xy / current.w - previous.xy / previous.w) * 0.5, 0.0, 1.0); }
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
uniform highp sampler2DShadow _ShadowMapTexture;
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
  return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, vec3(p.xy + offset, p.z)));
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

// There is no precision statement in this body. GLSL ES gives fragment floats no default
// precision, so each float declaration has to carry its own qualifier, as those here do.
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
// The glow needs no texture: it falls linearly from 1 at the quad's centre to 0 at half its width,
// and is then squared. A quarter of the width from the centre, 1 - 2 * 0.25 = 0.5 gives 0.25. The
// clamp keeps the corners, which lie farther out than 0.5, from turning negative and then bright
// again by the squaring. Alpha 0 leaves the target's alpha alone under additive blending.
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
// The vertex colour tints the texture and also sets its strength, since the blend adds the product
// as it is. Black texels add nothing, so the texture's alpha is not needed as a mask.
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

// ---- Deferred passes ----------------------------------------------------------------------------
// Full-screen quads and light volumes alike find their pixel's surface from the
// depth texture: the clip position unprojected by the camera's inverse projection.
const char kScreenVertex[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
)glsl";

// Goes after kScreenVertex, which sets the precision used here. ScreenUV divides by the depth
// texture's size, so the target drawn to must match that size for a pixel to find its own texel.
// ScreenWorldPosition maps uv and depth from 0..1 to -1..1 before unprojecting: uv (0.5, 0.5) with
// depth 0.5 becomes (0, 0, 0). The division by w must come before the camera-to-world step. For
// EncodeLight without HDR, lights of 1 and 2 store 0.5 and 0.25, whose product 0.125 is 2^-3, the
// sum of both.
const char kScreenSurfaceFunctions[] = R"glsl(uniform highp mat4 roved_CameraInvProjection;
uniform highp mat4 roved_CameraToWorld;
uniform highp sampler2D _CameraDepthTexture;
#ifdef FRAGMENT
vec2 ScreenUV() { return gl_FragCoord.xy / vec2(textureSize(_CameraDepthTexture, 0)); }
// Light as the accumulation target keeps it: itself with HDR, else 2^-light, which
// the lights' multiplicative blend adds up.
vec4 EncodeLight(vec3 light) {
#ifdef ROVED_HDR_ON
  return vec4(light, 0.0);
#else
  return vec4(exp2(-light), 1.0);
#endif
}
vec3 ScreenWorldPosition(vec2 uv) {
  float depth = texture(_CameraDepthTexture, uv).r;
  vec4 view = roved_CameraInvProjection * vec4(vec3(uv, depth) * 2.0 - 1.0, 1.0);
  view /= view.w;
  return (roved_CameraToWorld * vec4(view.xyz, 1.0)).xyz;
}
#endif
)glsl";

// Pass 0 adds one light to the accumulation target (2^-light without HDR, blended
// DstColor/Zero); pass 1 turns the accumulated light of the geometry back into
// colour over the cleared camera target.
const char kDeferredLightFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture2;
out highp vec4 fragmentColor;
void main() {
  vec2 uv = ScreenUV();
  vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
  vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
  vec3 light = Diffuse(albedo, ScreenWorldPosition(uv), normal);
  fragmentColor = EncodeLight(light);
}
#endif
)glsl";

// Undoes EncodeLight: a stored 0.125 comes back as 3. The floor of 1/1024 keeps log2 away from
// zero and so caps the decoded light at 10. The piece finds its texel from the light buffer's own
// size and therefore needs only kScreenVertex in front of it, not the surface functions.
const char kLightBufferDecodeFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp sampler2D _LightBuffer;
out lowp vec4 fragmentColor;
void main() {
  vec3 light = texture(_LightBuffer, gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0))).rgb;
  fragmentColor = vec4(-log2(max(light, vec3(1.0 / 1024.0))), 1.0);
}
#endif
)glsl";

// The legacy light buffer holds the light alone; the objects' final pass
// multiplies it by their colour.
const char kLegacyLightFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp sampler2D _CameraNormalsTexture;
out highp vec4 fragmentColor;
void main() {
  vec2 uv = ScreenUV();
  vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  vec3 light = Diffuse(vec3(1.0), ScreenWorldPosition(uv), normal);
  fragmentColor = EncodeLight(light);
}
#endif
)glsl";

// Reflections: pass 0 the environment (the probe's cube, or the default
// reflection) seen in the surface's mirror direction, weighted by its specular
// colour; pass 1 adds the reflection buffer to the light.
const char kReflectionFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp sampler2D _CameraGBufferTexture1;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp samplerCube roved_SpecCube0;
uniform highp vec4 roved_SpecCube0_HDR;
out highp vec4 fragmentColor;
void main() {
  vec2 uv = ScreenUV();
  vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
  vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
  vec3 view = normalize(ScreenWorldPosition(uv) - _WorldSpaceCameraPos.xyz);
  vec3 environment = texture(roved_SpecCube0, reflect(view, normal)).rgb * max(roved_SpecCube0_HDR.x, 1.0);
  fragmentColor = vec4(environment * specular, 1.0);
}
#endif
)glsl";

// Takes ScreenUV and EncodeLight from the surface functions, so it must follow them in the body.
// Encoding here lets the reflections join the lights by the same blend, with or without HDR.
const char kReflectionComposeFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp sampler2D _CameraReflectionsTexture;
out highp vec4 fragmentColor;
void main() { fragmentColor = EncodeLight(texture(_CameraReflectionsTexture, ScreenUV()).rgb); }
#endif
)glsl";

// Light-volume marking writes stencil only.
const char kStencilWriteFragment[] = R"glsl(#ifdef FRAGMENT
out lowp vec4 fragmentColor;
void main() { fragmentColor = vec4(0.0); }
#endif
)glsl";

// The G-buffer's normals and the depth texture as the depth-normals texture stores them.
const char kCombineDepthNormalsFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp mat4 roved_WorldToCamera;
uniform highp vec4 _ZBufferParams;
out lowp vec4 fragmentColor;
void main() {
  vec2 uv = ScreenUV();
  float depth = texture(_CameraDepthTexture, uv).r;
  vec3 n = normalize(mat3(roved_WorldToCamera) * (texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0));
  vec2 encoded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
  float d = clamp(1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y), 0.0, 0.999);
  vec2 depthBytes = fract(vec2(1.0, 255.0) * d);
  depthBytes.x -= depthBytes.y / 255.0;
  fragmentColor = depth >= 1.0 ? vec4(0.5, 0.5, 1.0, 1.0) : vec4(encoded, depthBytes);
}
#endif
)glsl";

// Camera motion: the pixel's world position seen by last frame's view-projection.
const char kCameraMotionFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp mat4 _PreviousVP;
uniform highp mat4 _NonJitteredVP;
out highp vec4 fragmentColor;
void main() {
  vec4 world = vec4(ScreenWorldPosition(ScreenUV()), 1.0);
  vec4 current = _NonJitteredVP * world;
  vec4 previous = _PreviousVP * world;
  fragmentColor = vec4((current.xy / current.w - previous.xy / previous.w) * 0.5, 0.0, 1.0);
}
#endif
)glsl";

// ---- Cubemap blending and filtering -----------------------------------------------------------
// Each face quad carries its corners' cube directions as texture coordinates.
const char kCubeVertex[] = R"glsl(precision highp float;
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec3 direction;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; direction = _glesMultiTexCoord0.xyz; }
#endif
)glsl";

// A _value of 0 gives _TexA, 1 gives _TexB, and 0.25 gives three parts of _TexA to one of _TexB.
// textureLod reads the named mip level rather than one picked from screen derivatives, so each
// destination level can be blended from the matching source level.
const char kCubeBlendFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _value;
uniform highp float _Level;
in highp vec3 direction;
out highp vec4 fragmentColor;
void main() { fragmentColor = mix(textureLod(_TexA, direction, _Level), textureLod(_TexB, direction, _Level), _value); }
#endif
)glsl";

// The level is named for the same reason as in the blend. The direction may stay unnormalised,
// since a cube lookup depends only on where it points.
const char kCubeCopyFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp samplerCube _MainTex;
uniform highp float _Level;
in highp vec3 direction;
out highp vec4 fragmentColor;
void main() { fragmentColor = textureLod(_MainTex, direction, _Level); }
#endif
)glsl";

// A box of samples _Radius destination texels wide around the direction, read
// from the level above.
const char kCubeBlurFragment[] = R"glsl(#ifdef FRAGMENT
uniform highp samplerCube _MainTex;
uniform highp float _Level;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 direction;
out highp vec4 fragmentColor;
void main() {
  vec3 d = normalize(direction);
  vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 u = normalize(cross(up, d));
  vec3 v = cross(d, u);
  float step = 2.0 * _Texel * _Scale;
  vec4 sum = vec4(0.0);
  float weight = 0.0;
  for (float y = -_Radius; y <= _Radius; y += 1.0)
    for (float x = -_Radius; x <= _Radius; x += 1.0) {
      float w = 1.0 / (1.0 + x * x + y * y);
      sum += textureLod(_MainTex, d + (u * x + v * y) * step, _Level) * w;
      weight += w;
    }
  fragmentColor = sum / weight;
}
#endif
)glsl";

// A full-screen quad or light volume that reads its pixel's surface.
std::string ScreenSurface()
{
    // The order matters: kScreenVertex opens with the precision statement, and the functions after
    // it use floats and matrices without repeating it in their bodies. A fragment piece appended
    // to the result can call ScreenUV, ScreenWorldPosition and EncodeLight.
    return std::string(kScreenVertex) + kScreenSurfaceFunctions;
}

// Only the vertex position is bound, so a body used here has to work out its texture coordinates
// from gl_FragCoord. The state text is copied in front of the programs as it stands. Despite the
// name, light volumes go through here too, because nothing in the result depends on the shape
// drawn.
std::string FullScreenPass(const char* state, const std::vector<KeywordSet>& sets, const std::string& body)
{
    return std::string("  Pass { ") + state + "\n" + Variants(sets, "Bind \"vertex\" Vertex", body) + "  }\n";
}

// The properties argument is a whole Properties block with its own braces and line end, unlike
// that of OverlayShaderText, which adds the braces itself. Passes get their index from their order
// in the text, so swapping two of them changes what a caller gets by number.
std::string HiddenShader(const char* name, const char* properties, const std::string& passes)
{
    return std::string("Shader \"") + name + "\" {\n" + properties + "SubShader {\n" + passes + "}\nFallback Off\n}\n";
}
} // namespace builtin_render_shaders

namespace BuiltinRenderShaders
{
// Joins seven passes into one sub-shader, told apart by their LightMode tags: two for forward
// rendering, one for shadow casting, one for the G-buffer, two for the legacy prepass path and one
// for motion. Five of them share the surface text; the caster and the motion pass bring complete
// bodies of their own.
std::string LitShaderText()
{
    using namespace builtin_render_shaders;
    // GLSL functions must be declared before they are called, so Diffuse and Ambient go ahead of
    // the fragment piece. Diffuse treats _WorldSpaceLightPos0.w as a switch: 0 makes xyz a
    // direction and skips attenuation, 1 makes it a position. Attenuation without a cone at half
    // the range is 1 - 0.25 = 0.75, squared to 0.5625.
    const std::string surface = std::string(kSurfaceVertex) + kLighting + kAmbient;
    // BASE_PASS is defined in the body and not as a keyword, so it takes no part in the variant
    // choice. It still lands after #version, as Variants writes that line first.
    const std::string base = std::string("#define BASE_PASS\n") + surface + kForwardFragment;
    const std::string add = surface + kForwardFragment;
    // Spot lights are the only ones whose reach ends at a cone: they have variants
    // of their own.
    const std::vector<KeywordSet> baseSets = {{},
                                              {"SHADOWS_SCREEN"},
                                              {"SHADOWS_DEPTH"},
                                              {"SHADOWS_DEPTH", "SHADOWS_SOFT"},
                                              {"SPOT"},
                                              {"SPOT", "SHADOWS_DEPTH"},
                                              {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"}};
    // Holds the base pass's sets and the two SHADOWS_CUBE ones. The cube comparison shrinks the
    // pixel's own distance by 3% so that a surface does not shadow itself: with a range of 10 and
    // a blocker at 5, a point at 5.1 compares 0.4947 with 0.5 and is lit, while one at 5.2
    // compares 0.5044 and is in shadow. SHADOWS_SOFT matters only beside SHADOWS_DEPTH or
    // SHADOWS_CUBE, whose branches test it.
    const std::vector<KeywordSet> addSets = {{},
                                             {"SHADOWS_SCREEN"},
                                             {"SHADOWS_DEPTH"},
                                             {"SHADOWS_DEPTH", "SHADOWS_SOFT"},
                                             {"SHADOWS_CUBE"},
                                             {"SHADOWS_CUBE", "SHADOWS_SOFT"},
                                             {"SPOT"},
                                             {"SPOT", "SHADOWS_DEPTH"},
                                             {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"}};
    // The caster body tests only SHADOWS_CUBE; SHADOWS_DEPTH names the other variant. Both move
    // the vertex inwards by the normal bias times the sine of the angle to the light, so a face
    // square to the light stays put and a grazing one moves most. In object space the inset is
    // divided by the length of the scaled normal: at scale 2 the vertex moves half as far there,
    // which is the full inset in the world. The depth bias is left out for cubes, which store a
    // distance and not the depth.
    const std::vector<KeywordSet> casterSets = {{"SHADOWS_DEPTH"}, {"SHADOWS_CUBE"}};
    // Used by the two passes that deal with stored light. The deferred pass writes ambient light
    // as 2^-ambient without HDR, 0.5 becoming about 0.707, and the final prepass decodes the light
    // buffer with -log2. The keyword must therefore agree with how the buffers were filled.
    const std::vector<KeywordSet> hdrSets = {{}, {"ROVED_HDR_ON"}};
    // ForwardAdd and PrepassFinal draw a surface whose depth is already there, hence ZWrite Off
    // with ZTest LEqual. Equal depths pass only because these passes compute gl_Position with the
    // same vertex text as the ones that wrote the depth; a change to one vertex stage alone could
    // make the surface flicker or vanish.
    return std::string("Shader \"") + kLitName +
           "\" {\nProperties { _Color (\"Colour\", Color) = (1, 1, 1, 1) }\n"
           "SubShader {\n  Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n"
           "  Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n" +
           Variants(baseSets, kBinds, base) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off ZTest LEqual\n" +
           Variants(addSets, kBinds, add) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ZWrite On ZTest LEqual\n" +
           Variants(casterSets, kBinds, kCasterBody) +
           "  }\n  Pass { Tags { \"LightMode\" = \"Deferred\" }\n" +
           Variants(hdrSets, kBinds, surface + kDeferredFragment) +
           "  }\n  Pass { Tags { \"LightMode\" = \"PrepassBase\" }\n" +
           Variants({{}}, kBinds, surface + kPrepassBaseFragment) +
           "  }\n  Pass { Tags { \"LightMode\" = \"PrepassFinal\" } ZWrite Off ZTest LEqual\n" +
           Variants(hdrSets, kBinds, surface + kPrepassFinalFragment) +
           "  }\n  Pass { Tags { \"LightMode\" = \"MotionVectors\" } ZWrite On ZTest LEqual\n" +
           Variants({{}}, kBinds, kObjectMotionBody) + "  }\n}\nFallback Off\n}\n";
}

// Writes two sub-shaders with the same pass, the second tagged for the PCF_5x5 filter. Each pixel
// is turned back into a world position, given a cascade, compared with the shadow map and faded
// out with distance. Background pixels and positions beyond the last cascade return 1, fully lit,
// before the shadow map is read.
std::string ScreenSpaceShadowsShaderText()
{
    using namespace builtin_render_shaders;
    // Without the keyword the cascade comes from the view distance, with it from the spheres. Both
    // test from the first cascade on and stop at the first hit, so overlapping spheres resolve to
    // the lower index. With far splits of 10, 25, 50 and 100, a pixel at distance 30 gets cascade
    // 2, and one at 120 gets 4, which means none.
    const std::vector<KeywordSet> sets = {{}, {"SHADOWS_SPLIT_SPHERES"}};
    // The define stands before the body because the body tests it. The soft branch averages 25
    // comparisons, and _LightShadowData.x is the brightness left in full shadow: at 0.3, with 10
    // of 25 samples lit, the result is 0.3 + 0.7 * 0.4 = 0.58.
    const std::string soft = std::string("#define FILTER_5X5\n") + kCollectBody;
    // The quad is drawn whatever the depth and facing, and writes no depth, so each pixel it
    // covers gets a shadow value. Both passes use kBinds, since the body reads position, normal
    // and texture coordinate.
    return std::string("Shader \"") + kScreenSpaceShadowsName +
           "\" {\nProperties { _ShadowMapTexture (\"Shadow map\", 2D) = \"white\" {} }\n"
           "SubShader {\n  Pass { ZWrite Off ZTest Always Cull Off\n" +
           Variants(sets, kBinds, kCollectBody) +
           "  }\n}\nSubShader {\n  Tags { \"ShadowmapFilter\" = \"PCF_5x5\" }\n"
           "  Pass { ZWrite Off ZTest Always Cull Off\n" +
           Variants(sets, kBinds, soft) + "  }\n}\nFallback Off\n}\n";
}

// Packs a normal and a depth into four low-precision channels. A normal towards the camera, (0, 0,
// 1), encodes to (0.5, 0.5). Depth 0.5 gives fract(0.5, 127.5) = (0.5, 0.5), and taking y / 255
// off x leaves 0.498, so x + y / 255 restores 0.5. The clamp to 0.999 matters because fract(1.0)
// is 0, which would make the farthest depth read as the nearest.
std::string DepthNormalsShaderText()
{
    using namespace builtin_render_shaders;
    return std::string("Shader \"") + kDepthNormalsName +
           "\" {\nSubShader {\n  Tags { \"RenderType\" = \"Opaque\" }\n  Pass {\n" +
           Variants({{}}, kBinds, kDepthNormalsBody) + "  }\n}\nFallback Off\n}\n";
}

// Copies a texture through a quad with depth and culling out of play, so neither the target's
// depth nor the quad's winding affects the result. The binds leave out the normal, which the body
// does not read.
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
    // A non-empty depthTest must end in a space, because "Cull Off" follows it directly. With
    // Blend One One the colour is added as it is, so a body has to apply any fading to rgb itself,
    // and returns alpha 0 to keep the target's alpha.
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

// Differs from the halo in its texture and its depth state. The trailing space in the depth text
// separates it from the next state word.
std::string FlareShaderText()
{
    // Flares shine over everything, wherever they come from.
    return builtin_render_shaders::AdditiveShaderText(kFlareName, "ZTest Always ", builtin_render_shaders::kFlareBody);
}
} // namespace BuiltinRenderShaders

namespace BuiltinRenderShaders
{
namespace
{
using builtin_render_shaders::FullScreenPass;
using builtin_render_shaders::HiddenShader;
using KeywordSet = builtin_render_shaders::KeywordSet;
// This table and the next are filled at run time during static initialisation. A static
// initialiser in another source file that calls a builder reading them could run earlier and find
// them empty.
const std::vector<KeywordSet> kHDRSets = {{}, {"ROVED_HDR_ON"}};
// Each kind of light has its own shadow source: the screen-space term for directional lights, a
// distance cube for point lights, a depth map for spot lights. DIRECTIONAL and POINT only serve
// the variant choice. The GLSL never tests them and tells a directional light by
// _WorldSpaceLightPos0.w being 0, while SPOT does switch on the cone code.
const std::vector<KeywordSet> kLightSets = {{"DIRECTIONAL"},
                                            {"DIRECTIONAL", "SHADOWS_SCREEN"},
                                            {"POINT"},
                                            {"POINT", "SHADOWS_CUBE"},
                                            {"POINT", "SHADOWS_CUBE", "SHADOWS_SOFT"},
                                            {"SPOT"},
                                            {"SPOT", "SHADOWS_DEPTH"},
                                            {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"}};

// Every light variant, without and with HDR.
std::vector<KeywordSet> LightVariants()
{
    // Two HDR settings times eight light sets give 16 variants, the eight without HDR first.
    std::vector<KeywordSet> sets;
    for (const KeywordSet& hdr : kHDRSets)
        for (KeywordSet set : kLightSets)
        {
            // The loop variable is a copy, so appending here leaves kLightSets as it was.
            // {"POINT"} stays {"POINT"} in the first round and becomes {"POINT", "ROVED_HDR_ON"}
            // in the second.
            set.insert(set.end(), hdr.begin(), hdr.end());
            sets.push_back(set);
        }
    return sets;
}

// The define has to precede kLighting, where it selects the Attenuation that reads _LightPos
// instead of taking the range from the matrix. With a range of 10, _LightPos.w is 0.01, and a
// point 5 away gets (1 - 25 * 0.01) squared = 0.5625, the same as in the forward passes. The
// fragment piece goes last, as it calls functions from both pieces before it.
std::string LightPassBody(const char* fragment)
{
    return std::string("#define ROVED_DEFERRED_LIGHT\n") + builtin_render_shaders::ScreenSurface() +
           builtin_render_shaders::kLighting + fragment;
}

// For passes that must reach each pixel of their quad: depth neither rejects nor records anything,
// and the winding does not matter.
constexpr char kNoDepth[] = "ZWrite Off ZTest Always Cull Off";
} // namespace

// Pass 0 is drawn per light and needs all the light variants; pass 1 is drawn to decode the sum
// and has a single one.
std::string DeferredShadingShaderText()
{
    using namespace builtin_render_shaders;
    // The blend factors are material properties, so one pass can add light with HDR or multiply
    // 2^-light without it; they must be set to suit the keyword. The decoding pass touches only
    // pixels whose stencil holds the _StencilNonBackground bits, which keeps the background
    // colour. ReadMask hides the other bits: with a value of 128, a stencil of 133 passes and one
    // of 5 does not.
    return HiddenShader(kDeferredShadingName,
                        "Properties { _SrcBlend (\"\", Float) = 1 _DstBlend (\"\", Float) = 1 }\n",
                        FullScreenPass("ZWrite Off Blend [_SrcBlend] [_DstBlend]", LightVariants(),
                                       LightPassBody(kDeferredLightFragment)) +
                            FullScreenPass("ZWrite Off ZTest Always Cull Off Stencil { Ref [_StencilNonBackground] "
                                           "ReadMask [_StencilNonBackground] Comp Equal Pass Keep }",
                                           {{}}, std::string(kScreenVertex) + kLightBufferDecodeFragment));
}

// Pass 0 writes plain reflected colour to a buffer of its own, so it needs no HDR variants. Pass 1
// encodes that colour for the light target and has both. A surface drawn by the lit shader stores
// a specular colour of 0 and therefore reflects nothing here.
std::string DeferredReflectionsShaderText()
{
    using namespace builtin_render_shaders;
    // The factors come from properties in both passes, because pass 1 has to follow the light
    // target's way of storing light while pass 0 does not.
    return HiddenShader(kDeferredReflectionsName,
                        "Properties { _SrcBlend (\"\", Float) = 1 _DstBlend (\"\", Float) = 0 }\n",
                        FullScreenPass("ZWrite Off Blend [_SrcBlend] [_DstBlend]", {{}},
                                       ScreenSurface() + kReflectionFragment) +
                            FullScreenPass("ZWrite Off ZTest Always Cull Off Blend [_SrcBlend] [_DstBlend]", kHDRSets,
                                           ScreenSurface() + kReflectionComposeFragment));
}

// Fills the light buffer that the lit shader's PrepassFinal pass reads. The HDR choice is made
// twice here, by pass and by keyword, and the two must agree: adding values stored as 2^-light, or
// multiplying plain light, would not sum the lights.
std::string LegacyDeferredShaderText()
{
    // Pass 0 multiplies 2^-light into the buffer; pass 1 (HDR) adds the light.
    const std::vector<KeywordSet> sets(kLightSets.begin(), kLightSets.end());
    std::vector<KeywordSet> hdrSets;
    for (KeywordSet set : kLightSets)
    {
        // The loop copies each set, so the shared table keeps its eight sets without the HDR
        // keyword. {"SPOT"} becomes {"SPOT", "ROVED_HDR_ON"} for pass 1.
        set.push_back("ROVED_HDR_ON");
        hdrSets.push_back(set);
    }
    // One body serves both passes, as EncodeLight switches on the keyword. It lights a white
    // surface, vec3(1.0), so that the surface colour can be multiplied in later.
    const std::string body = LightPassBody(builtin_render_shaders::kLegacyLightFragment);
    return HiddenShader(kLegacyDeferredName, "",
                        FullScreenPass("ZWrite Off Blend DstColor Zero", sets,
                                       body) +
                            FullScreenPass("ZWrite Off Blend One One", hdrSets, body));
}

// With ColorMask 0 and ZWrite Off neither colour nor depth can change, so the value the fragment
// returns does not matter. The depth test stays on, which lets the marking tell whether a volume's
// face lies in front of the scene or behind it.
std::string StencilWriteShaderText()
{
    return HiddenShader(kStencilWriteName, "",
                        FullScreenPass("ZWrite Off ColorMask 0", {{}},
                                       std::string(builtin_render_shaders::kScreenVertex) +
                                           builtin_render_shaders::kStencilWriteFragment));
}

// Produces the same packing as DepthNormalsShaderText, but from buffers and not from geometry, so
// the two encodings must be changed together. The G-buffer holds world normals, which are turned
// into camera space first. A pixel at depth 1 has no surface and gets (0.5, 0.5, 1, 1): a normal
// towards the camera at the far end.
std::string CombineDepthNormalsShaderText()
{
    using namespace builtin_render_shaders;
    return HiddenShader(kCombineDepthNormalsName, "",
                        FullScreenPass(kNoDepth, {{}}, ScreenSurface() + kCombineDepthNormalsFragment));
}

// Pass 0 draws objects that move by themselves, using their previous matrix; passes 1 and 2 hold
// the same camera-motion text and cover the screen.
std::string MotionVectorsShaderText()
{
    using namespace builtin_render_shaders;
    // Treats each pixel's surface as standing still in the world, so the motion found is the
    // camera's alone. A point now at 0.2 in clip space and at 0 in the last frame gives (0.2 - 0)
    // * 0.5 = 0.1.
    const std::string camera = ScreenSurface() + kCameraMotionFragment;
    // The object body has its own precision statement and vertex stage and is used without
    // ScreenSurface. Unlike the camera passes it writes and tests depth, so the nearest object's
    // motion remains. It is the same body as in the lit shader's MotionVectors pass.
    return HiddenShader(kMotionVectorsName, "",
                        std::string("  Pass { Tags { \"LightMode\" = \"MotionVectors\" } ZWrite On ZTest LEqual Cull Back\n") +
                            Variants({{}}, "Bind \"vertex\" Vertex", kObjectMotionBody) + "  }\n" +
                            FullScreenPass("ZWrite Off ZTest Always Cull Off", {{}}, camera) +
                            FullScreenPass("ZWrite Off ZTest Always Cull Off", {{}}, camera));
}

namespace
{
// The texture coordinate is bound with three used components, a direction in the cube and not a
// position in an image. A fragment piece passed in must declare direction as its input and brings
// its own uniforms.
std::string CubeShader(const char* name, const char* fragment)
{
    using namespace builtin_render_shaders;
    return HiddenShader(name, "",
                        std::string("  Pass { ") + kNoDepth + "\n" +
                            Variants({{}}, "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0",
                                     std::string(kCubeVertex) + fragment) +
                            "  }\n");
}
} // namespace

std::string CubeBlendShaderText()
{
    return CubeShader(kCubeBlendName, builtin_render_shaders::kCubeBlendFragment);
}

std::string CubeCopyShaderText()
{
    return CubeShader(kCubeCopyName, builtin_render_shaders::kCubeCopyFragment);
}

// Samples are weighted by 1 / (1 + x * x + y * y). At _Radius 1 the centre counts 1, the four
// edges 1/2 and the four corners 1/3, about 4.33 in all, and the division by that sum keeps an
// even colour unchanged. The up vector switches to the x axis near the poles, where its cross
// product with the direction would vanish. The factor 2 in the step reflects that a cube face
// spans -1 to 1: a _Texel of 1/64 with _Scale 1 moves by 1/32, one texel of that face.
std::string CubeBlurShaderText()
{
    return CubeShader(kCubeBlurName, builtin_render_shaders::kCubeBlurFragment);
}
} // namespace BuiltinRenderShaders

namespace builtin_render_shaders
{
// A positive _Decode_HDR.x marks a texture whose alpha is a multiplier: rgb 0.2, alpha 0.5 and a
// factor of 5 give 0.5. Otherwise rgb is shown as stored. The conversion to linear space comes
// after decoding and turns 0.5 into about 0.218; max guards pow, which is undefined for negative
// bases. Alpha is forced to 1 because it may have been a multiplier and would otherwise make the
// overlay see-through.
const char kGIDebugTextureBody[] = R"glsl(uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() {
  highp vec4 texel = texture(_MainTex, uv);
  highp vec3 rgb = _Decode_HDR.x > 0.0 ? texel.rgb * texel.a * _Decode_HDR.x : texel.rgb;
  if (_ConvertToLinearSpace > 0.5)
    rgb = pow(max(rgb, vec3(0.0)), vec3(2.2));
  fragmentColor = vec4(rgb, 1.0);
}
#endif
)glsl";
// Draws the mesh unwrapped: each vertex is placed at its lightmap coordinate and its position is
// not read. _StaticUV1 above 0.5 picks the second coordinate set. Scale comes before offset, so uv
// (0.5, 0.5) with roved_LightmapST (0.5, 0.5, 0.25, 0) lands at (0.5, 0.25), before the matrix
// maps it to the target.
const char kGIDebugUVBody[] = R"glsl(uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 roved_LightmapST;
uniform highp float _StaticUV1;
#ifdef VERTEX
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
void main() {
  highp vec2 lightmapUV = _StaticUV1 > 0.5 ? _glesMultiTexCoord1.xy : _glesMultiTexCoord0.xy;
  gl_Position = glstate_matrix_mvp * vec4(lightmapUV * roved_LightmapST.xy + roved_LightmapST.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 fragmentColor;
void main() { fragmentColor = _Color; }
#endif
)glsl";
// The alpha of _Color goes out unchanged, so it decides how much of the frame shows through under
// the overlay's blending.
const char kUnlitColorBody[] = R"glsl(uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 fragmentColor;
void main() { fragmentColor = _Color; }
#endif
)glsl";

// Drawn over the frame: no depth test or write, both faces, blended by alpha.
std::string OverlayShaderText(const char* name, const char* properties, const char* binds, const char* body)
{
    // Here properties is only the inside of the block, as the braces are added around it. The
    // binds argument must name each vertex input that the body reads, since nothing checks the two
    // against each other.
    return std::string("Shader \"") + name + "\" {\nProperties { " + properties +
           " }\nSubShader {\n  Pass { ZTest Always ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha\n" +
           Variants({{}}, binds, body) + "  }\n}\nFallback Off\n}\n";
}
} // namespace builtin_render_shaders

namespace BuiltinRenderShaders
{
// Needs position and texture coordinate, the two inputs of its body. Where the decoded alpha is 1,
// SrcAlpha blending replaces the frame entirely.
std::string GIDebugTextureShaderText()
{
    using namespace builtin_render_shaders;
    return OverlayShaderText(kGIDebugTextureName, "_MainTex (\"Texture\", 2D) = \"white\" {}",
                             "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0", kGIDebugTextureBody);
}

std::string GIDebugUVShaderText()
{
    using namespace builtin_render_shaders;
    // No position is bound, in keeping with the body. Both coordinate sets are, because _StaticUV1
    // chooses between them at run time and not by a keyword.
    return OverlayShaderText(kGIDebugUVName, "_Color (\"Color\", Color) = (1, 1, 1, 1)",
                             "Bind \"texcoord\" TexCoord0 Bind \"texcoord1\" TexCoord1", kGIDebugUVBody);
}

std::string UnlitColorShaderText()
{
    using namespace builtin_render_shaders;
    return OverlayShaderText(kUnlitColorName, "_Color (\"Color\", Color) = (1, 1, 1, 1)", "Bind \"vertex\" Vertex",
                             kUnlitColorBody);
}
} // namespace BuiltinRenderShaders
