#include "Runtime/Camera/CameraRenderTargets.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
void TextureGone(RenderTexture* texture)
{
    if (texture != nullptr)
        GetRenderManager().ReleasingRenderTexture(texture->GetInstanceID());
}

bool CurrentCameraViewport(RectInt& viewport)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr || !camera->IsRendering())
        return false;
    viewport = RoundRectToPixels(camera->GetPixelRect());
    return true;
}

// The pool's textures are real render textures.
class RenderTexturePoolProvider : public RenderTextureProvider
{
public:
    int32_t Create(const RenderTextureDescription& description, const std::string& name, bool createSurfaces) override
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            return 0;
        texture->ResetToDefaults();
        texture->SetHideFlags(61);
        texture->SetName(name.c_str());
        texture->SetWidth(description.width);
        texture->SetHeight(description.height);
        texture->SetColorFormat(int32_t(description.colorFormat));
        texture->SetDepthFormat(int32_t(description.depthFormat));
        texture->SetDimension(int32_t(description.dimension));
        texture->SetSRGBReadWrite(description.sRGB != 0);
        texture->SetVRUsage(int32_t(description.vrUsage));
        texture->SetAntiAliasing(int32_t(description.antiAliasing));
        texture->SetPoolDepthHint(description.option != 0);
        texture->AwakeAfterLoad(4);
        if (createSurfaces)
            texture->Create();
        return texture->GetInstanceID();
    }
    bool Exists(int32_t instanceID) const override { return PPtr<RenderTexture>::Dereference(instanceID) != nullptr; }
    void PrepareForReuse(int32_t instanceID, uint8_t, bool discardContents) override
    {
        RenderTexture* texture = PPtr<RenderTexture>::Dereference(instanceID);
        if (texture == nullptr)
            return;
        texture->ApplySettings();
        if (discardContents)
            texture->DiscardAllContents();
    }
    void Destroy(int32_t instanceID) override
    {
        if (RenderTexture* texture = PPtr<RenderTexture>::Dereference(instanceID))
            DeleteObject(texture);
    }
    uint32_t GetDefaultFormat() const override { return kRTFormatARGB32; }
    uint32_t GetDefaultHDRFormat() const override { return kRTFormatARGBHalf; }
    bool IsLinearColorSpace() const override { return GetActiveColorSpace() == kLinearColorSpace; }
};

RenderTexturePoolProvider gPoolProvider;
} // namespace

void InstallCameraRenderTargetHooks()
{
    RenderTexture::SetPipelineHooks(nullptr, &TextureGone, &CurrentCameraViewport);
    GetRenderTexturePool().SetProvider(&gPoolProvider);
}

void RemoveCameraRenderTargetHooks()
{
    GetRenderTexturePool().ReleaseAll();
    GetRenderTexturePool().SetProvider(nullptr);
    RenderTexture::SetPipelineHooks(nullptr, nullptr, nullptr);
}

void BindCameraRenderTarget(Camera& camera)
{
    if (FindGfxDevice() == nullptr)
        return;
    RenderTexture* target = PPtr<RenderTexture>::Dereference(camera.GetTargetTextureID());
    RenderTexture::SetActive(target, 0, -1, 0, kRTActivateKeepViewport);
}
