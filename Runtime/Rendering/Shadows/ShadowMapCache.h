#pragma once

#include "Runtime/Core/Allocator/LabelledStlAllocator.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <map>


// ---- Shadow maps already drawn in this camera render --------------------------------------
// A camera keeps each light's shadow texture (a pooled temporary) with what sampling
// it needs, so that the second eye of a stereo camera reuses the first eye's maps.
// The cache owns the textures entered into it until it is cleared.
struct CachedShadowMap
{
    int32_t textureID = 0; // instance ID of the pooled render texture, 0 none
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 1;
};

// A camera's map from light instance ID to the shadow map drawn for it in this
// camera render (ordered by ID); it owns the textures entered into it until it is cleared.
class ShadowMapCache
{
public:
    using Entries = std::map<int32_t, CachedShadowMap, std::less<int32_t>,
                             LabelledStlAllocator<std::pair<const int32_t, CachedShadowMap>>>;
    // Each node is charged to the Shadow label, as the cache itself is.
    Entries entries{Entries::allocator_type(kMemShadow)};
};

ShadowMapCache* CreateShadowMapCache();
// Frees the cache; the textures are not touched.
void DestroyShadowMapCache(ShadowMapCache* cache);
// Null when the light has no entry.
const CachedShadowMap* FindCachedShadowMap(const ShadowMapCache* cache, int32_t lightInstanceID);
// Enters a copy; an existing entry of the light stays.
void AddCachedShadowMap(ShadowMapCache* cache, const CachedShadowMap& entry, int32_t lightInstanceID);
// Gives every texture back to the render-texture pool and empties the cache.
void ClearShadowMapCache(ShadowMapCache* cache);
