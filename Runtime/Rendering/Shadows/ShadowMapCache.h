#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <map>

class RenderTexturePool;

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

class ShadowMapCache
{
public:
    explicit ShadowMapCache(RenderTexturePool& pool) : m_Pool(pool) {}
    // A cache destroyed while it holds textures gives them back first.
    ~ShadowMapCache() { Clear(); }
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    // Null when the light has no entry.
    const CachedShadowMap* Find(int32_t lightInstanceID) const;
    // An existing entry of the light stays.
    void Add(const CachedShadowMap& entry, int32_t lightInstanceID);
    // Gives every texture back to the pool and forgets all entries.
    void Clear();
    size_t GetCount() const { return m_Entries.size(); }

private:
    RenderTexturePool& m_Pool;
    std::map<int32_t, CachedShadowMap> m_Entries;
};
