#pragma once

#include <cstdint>

class GfxDevice;
class Material;
class RenderTexture;
class Texture;
struct ShaderPassContext;

// ---- Cubemap blending and filtering ----------------------------------------------------------------
// Reflection probes' cube render textures get progressively blurrier mip levels,
// and two cubemaps can be blended, by drawing one quad per face and level with
// "Hidden/CubeBlend", "Hidden/CubeCopy" and "Hidden/CubeBlur". Filtering ping-pongs
// between the probe's cubemap A and a second one B of its size, face by face.

// The cube directions of a face's four corners (c0..c3, table of the faces +X, -X, +Y, -Y, +Z, -Z).
void GetCubeFaceCorners(int32_t face, float corners[4][3]);
// "_Level" of glossy level n of a cubemap of the size: roughness n / 6 spread
// over the source's levels; 7 for the 1 x 1 level.
float CubemapGlossySourceLevel(int32_t size, int32_t level);
// The blend factor, clamped to 0..1.
float ClampCubemapBlend(float t);
namespace cubemap_filter
{
// The three shaders' materials (null while the shader is missing), each made once
// and kept by instance ID, so one deleted at shutdown is made again.
Material* BlendMaterial();
Material* CopyMaterial();
Material* BlurMaterial();
} // namespace cubemap_filter

// Draws every level and face of the target as the mix of A and B by t; 0 without
// "Hidden/CubeBlend".
int32_t BlendCubemaps(Texture* a, Texture* b, RenderTexture& target, float t);
// Filters levels first..last of the selected faces (mask bits 0-5) of A with B;
// the final stage writes the glossy levels into A. -1 when a cubemap or a shader
// is missing, 1 when the last face (bit 5) of the chain's end was written, else 0.
int32_t FilterCubemap(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int32_t firstLevel,
                      int32_t lastLevel, bool finalStage);
