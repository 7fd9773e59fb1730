// Grab passes: copies of the current target into textures that later passes
// sample through a global texture property.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/runtime/PassState.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int32_t kGrabColorFormat = 7;

// A plain record of device handles without a destructor: copies share the handles, and only
// DestroyGrabTexture gives them back.
struct GrabTexture
{
    FastPropertyName name;
    TextureID texture;
    RenderSurfaceBase* surface = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The default name's texture is made anew at each grab; named grabs live until the
// end of the frame so that one copy serves every pass that names them.
GrabTexture g_DefaultGrab;
std::vector<GrabTexture> g_FrameGrabs;

FastPropertyName DefaultGrabName()
{
    // Looked up at the first call rather than during static initialization, then kept.
    static FastPropertyName name = FastPropertyName::GetID("_GrabTexture");
    return name;
}

void DestroyGrabTexture(GfxDevice& device, GrabTexture& grab)
{
    if (grab.surface != nullptr)
        device.DestroyRenderSurface(grab.surface);
    if (grab.texture.id != 0)
        device.FreeTextureID(grab.texture);
    // Clearing the handles makes a second call on the same record do nothing.
    grab = GrabTexture();
}

bool CreateAndGrab(GfxDevice& device, FastPropertyName name, GrabTexture& grab)
{
    grab.name = name;
    // At least 1 in each direction, so PublishGrab never divides by zero.
    grab.width = std::max(device.GetCurrentTargetWidth(), 1);
    grab.height = std::max(device.GetCurrentTargetHeight(), 1);
    grab.texture = device.CreateTextureID();
    grab.surface =
        device.CreateRenderColorSurface(grab.texture, grab.width, grab.height, 1, 1, kTexDim2D, kGrabColorFormat, 0);
    // Creation can fail with a null surface or with a flagged one; DestroyGrabTexture copes with
    // both and also frees the texture ID made above.
    if (grab.surface == nullptr || (grab.surface->flags & kRenderSurfaceFlagCreationFailed) != 0)
    {
        DestroyGrabTexture(device, grab);
        return false;
    }
    device.GrabIntoRenderTexture(grab.surface, nullptr, 0, 0, grab.width, grab.height);
    return true;
}

void PublishGrab(const GrabTexture& grab, ShaderPassContext& context)
{
    if (context.globalProperties == nullptr)
        return;
    // A 200 x 100 grab publishes the texel size 0.005 x 0.01 along with its width and height.
    context.globalProperties->SetTextureIDWithTexelSize(grab.name, int32_t(grab.texture.id), grab.width, grab.height,
                                                        1.0f / float(grab.width), 1.0f / float(grab.height));
}
} // namespace

namespace Shading
{
void ApplyGrabPass(FastPropertyName grabName, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    // An invalid name counts as the default one. If the new copy fails, the old one is already
    // gone and nothing is published.
    if (!grabName.IsValid() || grabName == DefaultGrabName())
    {
        DestroyGrabTexture(device, g_DefaultGrab);
        if (CreateAndGrab(device, DefaultGrabName(), g_DefaultGrab))
            PublishGrab(g_DefaultGrab, context);
        return;
    }
    for (const GrabTexture& grab : g_FrameGrabs)
    {
        if (grab.name == grabName)
        {
            // The first copy under this name is reused, so whatever was drawn since then does not
            // show in it.
            PublishGrab(grab, context);
            return;
        }
    }
    GrabTexture grab;
    // A failed grab is not stored, so the next pass with this name tries again.
    if (!CreateAndGrab(device, grabName, grab))
        return;
    g_FrameGrabs.push_back(grab);
    PublishGrab(grab, context);
}

void ReleaseGrabTextures()
{
    GfxDevice* device = FindRealGfxDevice();
    if (device == nullptr)
    {
        // Without a real device there is nothing to hand the handles back to, so the records are
        // just forgotten. The default grab stays untouched here.
        g_FrameGrabs.clear();
        return;
    }
    for (GrabTexture& grab : g_FrameGrabs)
        DestroyGrabTexture(GetGfxDevice(), grab);
    g_FrameGrabs.clear();
}

void ResetGrabTextures()
{
    ReleaseGrabTextures();
    if (FindRealGfxDevice() != nullptr)
        DestroyGrabTexture(GetGfxDevice(), g_DefaultGrab);
    // Needed when no device exists, since DestroyGrabTexture has not cleared the record then.
    g_DefaultGrab = GrabTexture();
}
} // namespace Shading
