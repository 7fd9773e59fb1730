#include "Runtime/Rendering/Shadows/ShadowMapCache.h"

#include "Runtime/Camera/RenderTexturePool.h"

const CachedShadowMap* ShadowMapCache::Find(int32_t lightInstanceID) const
{
    const auto found = m_Entries.find(lightInstanceID);
    return found != m_Entries.end() ? &found->second : nullptr;
}

void ShadowMapCache::Add(const CachedShadowMap& entry, int32_t lightInstanceID)
{
    m_Entries.emplace(lightInstanceID, entry);
}

void ShadowMapCache::Clear()
{
    for (const auto& [light, entry] : m_Entries)
        if (entry.textureID != 0)
            m_Pool.ReleaseTemporary(entry.textureID);
    m_Entries.clear();
}
