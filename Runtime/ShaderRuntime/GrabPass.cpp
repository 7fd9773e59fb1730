// Grab passes: copies of the current target into render textures that later
// passes sample through a global texture property. Textures come from the
// render-texture pool: the default name's one temporary is given back and taken
// anew at each grab, a named grab's texture serves the whole frame.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct FrameGrab
{
    FastPropertyName name;
    int32_t texture = 0; // instance ID of the pool's render texture
};

// The default name's temporary, and the named grabs of this frame.
int32_t g_DefaultGrab = 0;
std::vector<FrameGrab> g_FrameGrabs;

FastPropertyName DefaultGrabName()
{
    static FastPropertyName name = FastPropertyName::GetID("_GrabTexture");
    return name;
}

void ReleaseToPool(int32_t& texture)
{
    if (texture != 0)
        GetRenderTexturePool().ReleaseTemporary(texture);
    texture = 0;
}

// The rectangle grabs copy: the current camera's pixel rectangle, or the whole
// active target without one.
RectInt GrabRectangle(const Camera* camera)
{
    if (camera != nullptr)
    {
        const Rectf rect = camera->GetPixelRect();
        return RectInt{int32_t(std::lround(rect.x)), int32_t(std::lround(rect.y)),
                       std::max(int32_t(std::lround(rect.width)), 1), std::max(int32_t(std::lround(rect.height)), 1)};
    }
    GfxDevice& device = GetGfxDevice();
    return RectInt{0, 0, std::max(device.GetActiveRenderTargetWidth(), 1), std::max(device.GetActiveRenderTargetHeight(), 1)};
}

// A pool texture of the rectangle's size (HDR when the camera renders in HDR),
// named, created and set for an unflipped image; filled now when asked. 0 when
// the pool has none or it has no colour surface.
int32_t ObtainGrabTexture(const Camera* camera, const RectInt& rect, bool grabNow)
{
    const bool hdr = camera != nullptr && camera->GetHDR();
    const int32_t id =
        GetRenderTexturePool().GetTemporary(rect.width, rect.height, 0,
                                            hdr ? RenderTexturePool::kColorFormatDefaultHDR
                                                : RenderTexturePool::kColorFormatDefault,
                                            0, 0, 0, 1);
    RenderTexture* texture = PPtr<RenderTexture>::Dereference(id);
    if (texture == nullptr)
        return 0;
    texture->SetName("GrabPass Temp");
    if (!texture->Create() || texture->GetColorSurface() == nullptr)
    {
        GetRenderTexturePool().ReleaseTemporary(id);
        return 0;
    }
    texture->CorrectVerticalTexelSize(false);
    if (grabNow)
        texture->GrabFromActiveTarget(rect.x, rect.y, rect.width, rect.height);
    return id;
}

void GrabInto(int32_t textureID, const RectInt& rect)
{
    if (RenderTexture* texture = PPtr<RenderTexture>::Dereference(textureID))
        texture->GrabFromActiveTarget(rect.x, rect.y, rect.width, rect.height);
}

// The frame's texture of a grab name: the default temporary made anew, or the
// named grab's texture (made and grabbed on first use in the frame).
int32_t FrameTextureFor(FastPropertyName name, const Camera* camera, const RectInt& rect, bool grabNow,
                        bool& grabbed)
{
    grabbed = false;
    if (name == DefaultGrabName())
    {
        ReleaseToPool(g_DefaultGrab);
        g_DefaultGrab = ObtainGrabTexture(camera, rect, grabNow);
        grabbed = grabNow && g_DefaultGrab != 0;
        return g_DefaultGrab;
    }
    for (const FrameGrab& grab : g_FrameGrabs)
        if (grab.name == name)
        {
            grabbed = true; // made (and copied) earlier in this frame
            return grab.texture;
        }
    const int32_t texture = ObtainGrabTexture(camera, rect, grabNow);
    if (texture != 0)
        g_FrameGrabs.push_back(FrameGrab{name, texture});
    grabbed = grabNow && texture != 0;
    return texture;
}

FastPropertyName GrabNameOf(FastPropertyName name)
{
    return name.IsValid() ? name : DefaultGrabName();
}
} // namespace

// ---- The pass context's texture ----
void ShaderPassContext::SetTextureProperty(FastPropertyName name, int32_t textureInstanceID)
{
    ShaderTextureSource source;
    if (globalProperties == nullptr || !texture_globals::ResolveTextureForSheet(textureInstanceID, true, source))
        return;
    globalProperties->SetTextureWithScaleOffset(name, &source, 1.0f, 1.0f, 0.0f, 0.0f);
}

namespace Shading
{
// ---- Per-camera cache ----
GrabPassCache::~GrabPassCache()
{
    for (Entry& entry : entries)
        DeleteWithLabel(entry.sheet, kMemShader);
}

GrabPassCache::Entry* GrabPassCache::Find(FastPropertyName name)
{
    for (Entry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void GrabPassCache::Prepare(GrabPassCache& cache, const Pass& pass, const Camera& camera)
{
    const FastPropertyName name = GrabNameOf(pass.grabTexture);
    cache.rectangle = GrabRectangle(&camera);
    if (cache.Find(name) != nullptr)
        return;
    bool grabbed = false;
    const int32_t texture = FrameTextureFor(name, &camera, cache.rectangle, false, grabbed);
    if (texture == 0)
        return;
    ShaderTextureSource source;
    if (!texture_globals::ResolveTextureForSheet(texture, true, source))
        return;
    auto* sheet = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    sheet->SetTextureWithScaleOffset(name, &source, 1.0f, 1.0f, 0.0f, 0.0f);
    cache.entries.push_back(Entry{name, texture, sheet, name == DefaultGrabName(), grabbed});
    GetDefaultPassContext().SetTextureProperty(name, texture);
}

// ---- Applying ----
void ApplyGrabPass(FastPropertyName grabName, ShaderPassContext& context)
{
    const FastPropertyName name = GrabNameOf(grabName);
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    bool grabbed = false;
    const int32_t texture = FrameTextureFor(name, camera, GrabRectangle(camera), true, grabbed);
    if (texture != 0)
        context.SetTextureProperty(name, texture);
}

void ApplyGrabPassCached(FastPropertyName grabName, ShaderPassContext& context, GrabPassCache& cache)
{
    GrabPassCache::Entry* entry = cache.Find(GrabNameOf(grabName));
    if (entry == nullptr)
        return; // the camera could not get a texture for it
    if (!entry->alreadyGrabbed)
    {
        GrabInto(entry->texture, cache.rectangle);
        entry->alreadyGrabbed = true;
    }
    if (context.globalProperties != nullptr)
        context.globalProperties->CopyTextureProperty(entry->name, *entry->sheet);
}

void ReleaseGrabTextures()
{
    ReleaseToPool(g_DefaultGrab);
    for (FrameGrab& grab : g_FrameGrabs)
        ReleaseToPool(grab.texture);
    g_FrameGrabs.clear();
}

void ResetGrabTextures()
{
    ReleaseGrabTextures();
}
} // namespace Shading
