#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Rendering/Shadows/ShadowMapCache.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class RenderTexture;
class ShadowMapJobHeader;
struct ActiveLight;
struct CullResults;
struct RenderObjectEntry;
struct ShaderPassContext;
class RenderNodeQueue;

// ---- Shadows of the forward loop ------------------------------------------------------------
// Before the opaque objects draw, every shadowed light of the view gets its shadow
// map (from the camera's cache, else from a new shadow job); a directional light
// on a tier with cascaded shadow maps is collected into a screen-space shadow
// texture. The lighting passes then sample the map of their light.

struct ForwardShadowEntry
{
    int32_t activeLightIndex = -1;
    ShadowMapJobHeader* job = nullptr; // counted; null with a cache hit
    RenderTexture* shadowMap = nullptr;
    bool screenSpace = false;
    // Drawn for one light alone: back to the pool once the light is drawn.
    bool releaseAfterUse = false;
    CachedShadowMap data;
};

struct ForwardShadows
{
    dynamic_array<ForwardShadowEntry> entries{kMemTempAlloc};
    bool softShadows = false;
    MinMaxAABB receivers;
    // The entry of an active light with a shadow map, or null.
    const ForwardShadowEntry* Find(int32_t activeLightIndex) const;
};

// Grows the receivers' box by the opaque objects that receive shadows.
void CollectShadowReceivers(const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t count,
                            MinMaxAABB& receivers);
// An entry per shadowed light: its cached map, else a shadow job for the receivers.
void PrepareShadowedLights(Camera& camera, CullResults& results, ForwardShadows& shadows);
// Draws one light's map now (or takes it from the cache) and collects a directional
// one; a fresh map enters the camera's cache, or is given back after the light
// (ReleaseLightShadow). The camera's target has to be bound again after.
const ForwardShadowEntry* RenderLightShadow(Camera& camera, CullResults& results, ForwardShadows& shadows,
                                            int32_t activeLightIndex, bool enterIntoCache, ShaderPassContext& context);
void ReleaseLightShadow(ForwardShadows& shadows, int32_t activeLightIndex);
// Every prepared entry's map drawn (or taken from the cache; the directional ones
// collected) and entered into the cache; the camera's target has to be set up
// again after. Returns whether any light has a shadow map.
bool RenderForwardShadowMaps(Camera& camera, CullResults& results, ShaderPassContext& context,
                             ForwardShadows& shadows);
// The shadow values and keywords of a light's entry for the next pass; clears the
// keywords when the light has no map.
void SetupShadowForPass(const ForwardShadows& shadows, const ActiveLight& light, int32_t activeLightIndex,
                        const Camera& camera, bool screenSpaceAllowed, ShaderPassContext& context);
// Drops the jobs and the maps not kept (the cached textures belong to the camera's cache).
void ReleaseForwardShadows(ForwardShadows& shadows);
