#pragma once

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>

class Light;
class Material;
class RenderSettings;

// The 128-bit hashes by which realtime GI notices that its inputs changed: the
// ambient environment and each realtime light. The sky's and a light's values are
// gathered in order and hashed in one SpookyHash128 call (a skybox's seeded with
// its material's hash); a material's entries are chains of calls. Floats of
// matrices and directions are quantised to thousandths first, so that tiny
// differences do not re-light the scene.

// (0, 0) when there is no ambient environment (intensity 0 or below).
Hash128 ComputeEnvironmentHash(const RenderSettings& settings);
// The lights that take part: not persistent, enabled, in active game objects, and
// whose mode (2 for area lights, else the lightmapping mode) lies within the mask
// unless includeAll.
size_t CollectGILights(dynamic_array<Light*>& lights, int32_t mask, bool includeAll);
Hash128 ComputeLightHash(const Light& light);
// What a light's hash is made of, in hashing order (equal inputs, equal hashes):
// callers that keep it can skip hashing a light that did not change.
struct GILightHashInput
{
    uint8_t bytes[120];
    bool operator==(const GILightHashInput& other) const;
};
void GatherLightHashInput(const Light& light, GILightHashInput& input);
Hash128 HashLightInput(const GILightHashInput& input);
Hash128 HashMatrixQuantized(const float matrix[16]);
Hash128 HashVector3Quantized(const float vector[3]);
// Texture scales and offsets, floats and colours (any order), lightmap flags and
// keywords; the textures themselves are not hashed. (0, 0) for null.
Hash128 HashMaterialProperties(const Material* material);

// Ambient colour × intensity with red, green and blue gamma-to-linear converted.
struct GIAmbientColors
{
    float sky[4];
    float equator[4];
    float ground[4];
};
GIAmbientColors GetGIAmbientColors(const RenderSettings& settings, bool convertToLinear);
