/*
 * Keeps one global visualiser that is driven by the after-camera callback. Each call may first
 * step to another mapped renderer, then refreshes the cached debug texture if its hash has
 * changed, and finally draws bounds and overlay. Step picks the renderer and system hash that the
 * drawing half reads, so both always come from the same mapping record. Create must run before
 * Get, which dereferences the global pointer without a check.
 */
#include "Runtime/GI/Enlighten/GIVisualiser.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstring>
#include <new>
#include <utility>

namespace
{
GIVisualiser* gVisualiser = nullptr;

void AfterCameraRendered(Camera&)
{
    if (gVisualiser != nullptr)
        gVisualiser->OnCameraRendered();
}

Geo::GeoGuid GuidOf(const Hash128& hash)
{
    // The same 16 bytes viewed as the kit's GUID type; no byte order is changed.
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), &hash, 16);
    return guid;
}
} // namespace

bool GIVisualiser::Exists()
{
    return gVisualiser != nullptr;
}

GIVisualiser& GIVisualiser::Get()
{
    return *gVisualiser;
}

void GIVisualiser::Create()
{
    if (gVisualiser != nullptr)
        return;
    gVisualiser = new (ROVED_MALLOC_ALIGNED(kMemGI, sizeof(GIVisualiser), 16)) GIVisualiser();
    GetGlobalCallbacks().afterCameraRender.Register(&AfterCameraRendered);
}

void GIVisualiser::Destroy()
{
    if (gVisualiser == nullptr)
        return;
    // The callback goes first, so no camera can reach the visualiser while its texture, materials
    // and memory are released.
    GetGlobalCallbacks().afterCameraRender.Unregister(&AfterCameraRendered);
    if (gVisualiser->texture != nullptr)
        DeleteObject(gVisualiser->texture);
    ReleaseGIDebugMaterials();
    // The object was built by placement new, so its destructor is called by hand before the memory
    // goes back under the same label.
    gVisualiser->~GIVisualiser();
    ROVED_FREE(kMemGI, gVisualiser);
    gVisualiser = nullptr;
}

void GIVisualiser::OnCameraRendered()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (!GetPlayModeFlag() || manager == nullptr)
        return;
    if (autoStep && !paused)
    {
        const double now = GetTimeSinceStartup();
        if (now > nextStepTime)
        {
            // Counted from now rather than from the previous deadline, so a long pause leads to
            // one step and not a burst. With period 2, a step at 10.5 allows the next one after
            // 12.5.
            nextStepTime = now + double(period);
            Step(1);
        }
    }
    Object* chosen = FindLoadedObjectByInstanceID(renderer);
    if (chosen == nullptr)
        return;
    const Hash128 hash = manager->GetDebugTextureHash(GuidOf(systemHash), textureType);
    // The texture is rebuilt only when the hash differs from that of the cached one; otherwise the
    // same texture serves frame after frame.
    if (!(hash == textureHash))
    {
        if (texture != nullptr)
            DeleteObject(texture);
        texture = manager->CreateDebugTexture(GuidOf(systemHash), textureType);
        textureHash = hash;
    }
    if (texture == nullptr)
        return;
    // The filter mode is changed just for this draw and put back afterwards.
    const int32_t previousFilter = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(filterMode);
    // Terrains have no module in this program: mesh renderers show their bounds.
    if (Renderer* meshRenderer = dynamic_cast<Renderer*>(FindMeshRendererByInstanceID(renderer)))
        DrawGIDebugBounds(meshRenderer->GetWorldBounds());
    DrawGIDebugTexture(texture, 1, chosen, textureType, 1.0f);
    texture->SetFilterMode(previousFilter);
}

void GIVisualiser::Step(int32_t delta)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // Every mapped renderer with the system it belongs to, in record order.
    dynamic_array<std::pair<int32_t, Hash128>> entries(kMemTempAlloc);
    // Records whose system index is negative or past the system list are skipped, so the index
    // counts usable records and not raw ones.
    for (const EnlightenRendererInformation& record : mapping.m_Renderers)
        if (record.systemId >= 0 && size_t(record.systemId) < mapping.m_Systems.size())
            entries.push_back({record.renderer.GetInstanceID(), mapping.m_Systems[size_t(record.systemId)].inputSystemHash});
    const int32_t n = int32_t(entries.size());
    if (n <= 0)
        return;
    // Wraps in both directions, and also when the list has shrunk since the last step. With n = 5,
    // index 0 and delta -1, the inner remainder is -1, adding 5 gives 4, and the result is the
    // last entry.
    index = ((index + delta % n) % n + n) % n;
    // If that renderer is not loaded, the index still moves on while the previous choice stays, so
    // the next step tries the following entry.
    if (FindLoadedObjectByInstanceID(entries[size_t(index)].first) != nullptr)
    {
        renderer = entries[size_t(index)].first;
        systemHash = entries[size_t(index)].second;
    }
}

void RegisterGIVisualiser()
{
    RegisterStaticInitAndCleanup([](void*) { GIVisualiser::Create(); }, [](void*) { GIVisualiser::Destroy(); }, 0,
                                 nullptr);
}
