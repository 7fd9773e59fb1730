#pragma once

#include <string>

// The built-in shaders of the 3D render loops, as GLSL for OpenGL ES 3 devices
// ("gles3 "): the lit shader (ForwardBase, ForwardAdd and ShadowCaster passes,
// shadows sampled under the shadow keywords), the screen-space shadow collect
// shader (subshader 1 filters 5 x 5), the depth-normals shader (subshaders by
// "RenderType"), the plain blit copy, the light halo and the lens flare; the lit
// shader's Deferred, PrepassBase, PrepassFinal and MotionVectors passes and the
// hidden shaders of the deferred paths, motion vectors and cubemap filtering.
namespace BuiltinRenderShaders
{
inline constexpr char kLitName[] = "Roved/Lit";
inline constexpr char kScreenSpaceShadowsName[] = "Hidden/Internal-ScreenSpaceShadows";
inline constexpr char kDepthNormalsName[] = "Hidden/Internal-DepthNormalsTexture";
inline constexpr char kBlitCopyName[] = "Hidden/BlitCopy";
inline constexpr char kHaloName[] = "Hidden/Internal-Halo";
inline constexpr char kFlareName[] = "Hidden/Internal-Flare";
inline constexpr char kDeferredShadingName[] = "Hidden/Internal-DeferredShading";
inline constexpr char kDeferredReflectionsName[] = "Hidden/Internal-DeferredReflections";
inline constexpr char kLegacyDeferredName[] = "Hidden/Internal-PrePassLighting";
inline constexpr char kStencilWriteName[] = "Hidden/Internal-StencilWrite";
inline constexpr char kCombineDepthNormalsName[] = "Hidden/Internal-CombineDepthNormals";
inline constexpr char kMotionVectorsName[] = "Hidden/Internal-MotionVectors";
inline constexpr char kCubeBlendName[] = "Hidden/CubeBlend";
inline constexpr char kCubeCopyName[] = "Hidden/CubeCopy";
inline constexpr char kCubeBlurName[] = "Hidden/CubeBlur";
inline constexpr char kGIDebugTextureName[] = "Hidden/GIDebug/TextureUV";
inline constexpr char kGIDebugUVName[] = "Hidden/GIDebug/UV1sAsPositions";
inline constexpr char kUnlitColorName[] = "Unlit/Color";

std::string LitShaderText();
std::string ScreenSpaceShadowsShaderText();
std::string DepthNormalsShaderText();
std::string BlitCopyShaderText();
// Additive discs: the vertex colour fading out from the centre of the texture coordinates.
std::string HaloShaderText();
// Additive flare quads: "_FlareTexture" times the vertex colour.
std::string FlareShaderText();
// Pass 0 one light into the accumulation target, pass 1 the accumulated light
// decoded into the camera target over the geometry's stencil bit.
std::string DeferredShadingShaderText();
// Pass 0 the environment reflection of a probe or the default one, pass 1 its
// composition into the light.
std::string DeferredReflectionsShaderText();
// The legacy light buffer: pass 0 without HDR, pass 1 with it.
std::string LegacyDeferredShaderText();
std::string StencilWriteShaderText();
std::string CombineDepthNormalsShaderText();
// Pass 0 an object's motion, passes 1 and 2 the camera's (shared and own depth).
std::string MotionVectorsShaderText();
std::string CubeBlendShaderText();
std::string CubeCopyShaderText();
std::string CubeBlurShaderText();
// The GI debug overlays: a GI texture drawn over its quad (RGBM or emission
// decoded by "_Decode_HDR".x, 0 or less: as stored; "_ConvertToLinearSpace"),
// an object's lightmap UVs (the second set, or the first with "_StaticUV1" 0)
// placed by roved_LightmapST in "_Color", and plain "_Color" geometry.
std::string GIDebugTextureShaderText();
std::string GIDebugUVShaderText();
std::string UnlitColorShaderText();
} // namespace BuiltinRenderShaders
