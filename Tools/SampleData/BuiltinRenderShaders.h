#pragma once

#include <string>

// The built-in shaders of the 3D render loops, as GLSL for OpenGL ES 3 devices
// ("gles3 "): the lit shader (ForwardBase, ForwardAdd and ShadowCaster passes,
// shadows sampled under the shadow keywords), the screen-space shadow collect
// shader (subshader 1 filters 5 x 5), the depth-normals shader (subshaders by
// "RenderType"), the plain blit copy, the light halo and the lens flare.
namespace BuiltinRenderShaders
{
inline constexpr char kLitName[] = "Roved/Lit";
inline constexpr char kScreenSpaceShadowsName[] = "Hidden/Internal-ScreenSpaceShadows";
inline constexpr char kDepthNormalsName[] = "Hidden/Internal-DepthNormalsTexture";
inline constexpr char kBlitCopyName[] = "Hidden/BlitCopy";
inline constexpr char kHaloName[] = "Hidden/Internal-Halo";
inline constexpr char kFlareName[] = "Hidden/Internal-Flare";

std::string LitShaderText();
std::string ScreenSpaceShadowsShaderText();
std::string DepthNormalsShaderText();
std::string BlitCopyShaderText();
// Additive discs: the vertex colour fading out from the centre of the texture coordinates.
std::string HaloShaderText();
// Additive flare quads: "_FlareTexture" times the vertex colour.
std::string FlareShaderText();
} // namespace BuiltinRenderShaders
