/*
 * Keeps each light's pooled shadow texture for the length of a camera render, in a map keyed by
 * light, and hands the textures back to the pool on clearing.
 */
#include "Runtime/Rendering/Shadows/ShadowMapCache.h"

#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Allocator/Memory.h"

ShadowMapCache* CreateShadowMapCache()
{
    return NewWithLabel<ShadowMapCache>(kMemShadow);
}

void DestroyShadowMapCache(ShadowMapCache* cache)
{
    DeleteWithLabel(cache, kMemShadow);
}

const CachedShadowMap* FindCachedShadowMap(const ShadowMapCache* cache, int32_t lightInstanceID)
{
    if (cache == nullptr)
        return nullptr;
    const auto found = cache->entries.find(lightInstanceID);
    // Points into the map's node, so it stays valid until the cache is cleared.
    return found != cache->entries.end() ? &found->second : nullptr;
}

void AddCachedShadowMap(ShadowMapCache* cache, const CachedShadowMap& entry, int32_t lightInstanceID)
{
    if (cache != nullptr)
        cache->entries.emplace(lightInstanceID, entry);
}

void ClearShadowMapCache(ShadowMapCache* cache)
{
    if (cache == nullptr)
        return;
    RenderTexturePool& pool = GetRenderTexturePool();
    // Entries with texture ID 0 have nothing to give back.
    for (const auto& [light, entry] : cache->entries)
        if (entry.textureID != 0)
            pool.ReleaseTemporary(entry.textureID);
    cache->entries.clear();
}
