#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Rendering/Shadows/ShadowMapCache.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class RenderLoopContext;
class RenderTexture;
class ShadowMapJobHeader;
struct ActiveLight;
struct ActiveLights;
struct ShadowCullData;
struct CullResults;
struct RenderObjectEntry;
struct ShaderPassContext;
class RenderNodeQueue;

// ---- Shadows of the forward loop ------------------------------------------------------------
// Before the opaque objects draw, every shadowed light of the view gets its shadow
// map (from the camera's cache, else from a new shadow job); a directional light
// on a tier with cascaded shadow maps is collected into a screen-space shadow
// texture. The lighting passes then sample the map of their light.

// One shadowed light of a loop: its active-light entry, the receivers' box, its
// shadow job or cached map and where the map goes after the light.
struct ForwardShadowLight
{
    int32_t activeLightIndex = -1;
    // The forward loop's receivers of this light (the deferred loop's share one box).
    MinMaxAABB receivers;
    ShadowMapJobHeader* job = nullptr; // counted; null with a cache hit
    RenderTexture* shadowMap = nullptr;
    bool screenSpace = false;
    // Drawn for one light alone: back to the pool once the light is drawn.
    bool releaseAfterUse = false;
    CachedShadowMap data;
};

struct ForwardShadows
{
    dynamic_array<ForwardShadowLight> entries{kMemTempAlloc};
    bool softShadows = false;
    MinMaxAABB receivers;
    // The forward loop's main shadow light (its entry is the first), -1 for none.
    int32_t mainLight = -1;
    // The entry of an active light with a shadow map, or null.
    const ForwardShadowLight* Find(int32_t activeLightIndex) const;
};

// Grows the receivers' box by the opaque objects that receive shadows.
void CollectShadowReceivers(const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t count,
                            MinMaxAABB& receivers);
// An entry per shadowed light, all for the one receivers' box: its cached map,
// else a shadow job (the deferred loop).
void PrepareLightShadows(Camera& camera, CullResults& results, ForwardShadows& shadows);

// Whether a receiver's box reaches the camera's shadow volume: the shadow sphere
// when it is valid, else the plane at the shadow distance.
bool IntersectsShadowVolume(const ShadowCullData& cull, const AABB& bounds);
// Grows the light's entry by the box; a light without one gets one, unless it is
// not directional and lies wholly beyond the shadow distance (its view depth
// less its reach).
void AddShadowReceiverBounds(const AABB& bounds, const ActiveLight& light, int32_t activeLightIndex,
                             const Matrix4x4f& worldToCamera, dynamic_array<ForwardShadowLight>& entries,
                             float shadowDistance);
// The forward loop's entries: per shadowed light the box of the objects it lights
// that receive shadows. The first shadowed main light met becomes the main shadow
// light (entry 0); additional per-pixel lights join when they cast shadows this frame
// and the object's flags (ChooseForwardSubShader's; null: all) allow shadowed ones.
struct ForwardObjectLights;
void CollectForwardShadowReceivers(const RenderNodeQueue& queue, const RenderObjectEntry* objects, size_t count,
                                   const ForwardObjectLights* objectLights, const int32_t* additionalLights,
                                   const ActiveLights& lights, const ShadowCullData& cull,
                                   const Matrix4x4f& worldToCamera, ForwardShadows& shadows,
                                   const uint8_t* objectFlags = nullptr);
// Per entry, main light first: the cached map, else its box grown by 0.01 and a
// shadow job started for it. A main light with neither stops being the main one.
void PrepareShadowedLights(Camera& camera, CullResults& results, ForwardShadows& shadows);
// Draws one light's map now (or takes it from the cache) and collects a directional
// one; a fresh map enters the camera's cache, or is given back after the light
// (ReleaseLightShadow). The camera's target has to be bound again after. With a
// loop context a stereo camera draws the map with the context's culling view and
// projection (the eye's are back before the collection).
const ForwardShadowLight* RenderLightShadow(Camera& camera, CullResults& results, ForwardShadows& shadows,
                                            int32_t activeLightIndex, bool enterIntoCache, ShaderPassContext& context,
                                            const RenderLoopContext* stereoLoop = nullptr);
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
void ReleaseLightShadows(ForwardShadows& shadows);
