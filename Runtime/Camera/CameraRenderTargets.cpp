/*
 * Ties cameras to render textures. A set of callbacks lets render textures tell the render manager
 * that a texture or its buffers are going away and ask for the rendering camera's viewport, while
 * a provider object makes, resets and destroys textures for the render texture pool. Installing
 * and removing these hooks are a pair, and removal empties the pool first. The rest binds a
 * camera's target before drawing and renders a camera into cube faces, borrowing a pooled texture
 * for each face's image and temporarily overriding the camera's own fields.
 */
#include "Runtime/Camera/CameraRenderTargets.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
void TextureGone(RenderTexture* texture)
{
    // A null texture is ignored; otherwise the render manager gets the instance ID, not the
    // pointer.
    if (texture != nullptr)
        GetRenderManager().ReleasingRenderTexture(texture->GetInstanceID());
}

// Unlike TextureGone, this still reports when there is no texture: the surfaces are passed on with
// ID 0, since buffers can be bound without an owner.
void BuffersGone(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface, RenderTexture* texture)
{
    GetRenderManager().ReleasingRenderBuffers(colorSurface, depthSurface, texture != nullptr ? texture->GetInstanceID() : 0);
}

// Returns false and leaves the viewport untouched unless a current camera is in the middle of
// rendering, so callers must test the result before reading it.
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
    // Returns the new texture's instance ID, or 0 when the object could not be created. The pool
    // deals in IDs, so each later call here resolves the ID again and copes with a texture that
    // has since been destroyed.
    int32_t Create(const RenderTextureDescription& description, const std::string& name, bool createSurfaces) override
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            return 0;
        // Defaults come first because they would overwrite the description's values set below;
        // AwakeAfterLoad follows once the setters have run.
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
        // Without createSurfaces the texture is only described, and its surfaces are left for a
        // later Create.
        if (createSurfaces)
            texture->Create();
        return texture->GetInstanceID();
    }
    bool Exists(int32_t instanceID) const override { return PPtr<RenderTexture>::Dereference(instanceID) != nullptr; }
    void PrepareForReuse(int32_t instanceID, uint8_t firstOption, bool discardContents) override
    {
        RenderTexture* texture = PPtr<RenderTexture>::Dereference(instanceID);
        if (texture == nullptr)
            return;
        // The last user's sampler (a loop's point-filtered depth, a script's
        // repeat wrap) is not the next one's: every reuse starts from the same.
        GLTextureSettings& settings = texture->GetSettings();
        // These writes go straight into the texture's settings through the reference, so
        // ApplySettings must follow them to take effect.
        settings.m_FilterMode = 1;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapMode = 1;
        texture->ApplySettings();
        texture->SetScriptHint(firstOption != 0);
        if (discardContents)
            texture->DiscardAllContents();
        texture->CorrectVerticalTexelSize(true);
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

// The pool is given this object's address, so it has static storage; it keeps no state of its own.
RenderTexturePoolProvider gPoolProvider;
} // namespace

void InstallCameraRenderTargetHooks()
{
    RenderTexture::SetPipelineHooks(&BuffersGone, &TextureGone, &CurrentCameraViewport);
    GetRenderTexturePool().SetProvider(&gPoolProvider);
}

void RemoveCameraRenderTargetHooks()
{
    // The pool is emptied while the provider and the texture hooks are still in place, so textures
    // destroyed here can still go through Destroy and be reported to the render manager.
    GetRenderTexturePool().ReleaseAll();
    GetRenderTexturePool().SetProvider(nullptr);
    RenderTexture::SetPipelineHooks(nullptr, nullptr, nullptr);
}

// Three cases: no graphics device does nothing, loose colour buffers that are not the back buffer
// are bound directly, and anything else goes through SetActive with the target texture, which may
// be null.
void BindCameraRenderTarget(Camera& camera)
{
    if (FindGfxDevice() == nullptr)
        return;
    RenderTexture* target = PPtr<RenderTexture>::Dereference(camera.GetTargetTextureID());
    RenderSurfaceBase* firstColor = camera.GetTargetColorBuffer(0);
    if (target == nullptr && firstColor != nullptr && !firstColor->isBackBuffer)
    {
        // Buffers set without a texture: bound as they are.
        RenderSurfaceBase* colors[8];
        // The array above has eight slots, so the camera's buffer count must not exceed eight.
        const int32_t count = camera.GetTargetColorBufferCount();
        for (int32_t i = 0; i < count; ++i)
            colors[i] = camera.GetTargetColorBuffer(i);
        RenderTexture::SetActiveSurfaces(count, colors, camera.GetTargetDepthBuffer(),
                                         PPtr<RenderTexture>::Dereference(camera.GetTargetBufferOwner(0)), 0, -1, 0,
                                         kRTActivateKeepViewport);
        return;
    }
    RenderTexture::SetActive(target, 0, -1, 0, kRTActivateKeepViewport);
}

// ---- Cubemaps -------------------------------------------------------------------------------

namespace
{
// The camera axes (rows) looking through each cube face.
const Vector3f kCubeFaceAxes[6][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Why a texture cannot take a camera's cube faces, or null when it can.
const char* CubemapRefusal(Texture* target)
{
    // Null is tested before the type queries, which dereference the target.
    if (target == nullptr)
        return "A valid Cubemap texture or render texture must be provided";
    if (target->IsDerivedFrom(ClassID::Cubemap))
    {
        auto* cubemap = static_cast<Cubemap*>(target);
        if (!cubemap->IsReadable())
            return "Unable to render to cubemap, make sure it's marked as'Readable'";
        const int32_t format = cubemap->GetTextureFormat();
        if (format != kTexFormatARGB32 && format != kTexFormatRGB24)
            return "Unsupported cubemap format - needs to be ARGB32 or RGB24";
        return nullptr;
    }
    if (target->IsDerivedFrom(ClassID::RenderTexture))
        return target->GetDimension() == kTexDimCube ? nullptr : "Render texture must be a cubemap";
    return "A valid Cubemap texture or render texture must be provided";
}
} // namespace

bool Camera::RenderToCubemap(Texture* target, int32_t faceMask)
{
    const char* refusal = CubemapRefusal(target);
    // A failed check must leave the function here, as the target is dereferenced below.
    ROVED_CHECK_OBJECT(refusal == nullptr, GetInstanceID(), false, "%s", refusal);
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (!caps.supportsRenderTextures || !caps.hasRenderToCubemap)
        return false;
    // Exactly one of these two pointers is non-null: the refusal check has admitted just cubemaps
    // and render textures, so the second cast holds whenever the first type test fails.
    auto* cubemap = target->IsDerivedFrom(ClassID::Cubemap) ? static_cast<Cubemap*>(target) : nullptr;
    auto* cubeTexture = cubemap == nullptr ? static_cast<RenderTexture*>(target) : nullptr;
    GfxDevice* device = FindGfxDevice();
    if (device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    RenderManager& manager = GetRenderManager();
    manager.PrepareSceneForRendering();
    const int32_t size = target->GetDataWidth();
    // A render texture target lends its own colour format and sample count to the temporary; a
    // cubemap gets the device's default format, or ARGB32 without a device, and one sample.
    const int32_t format = cubeTexture != nullptr ? cubeTexture->GetColorFormat()
                           : device != nullptr    ? device->GetDefaultRTFormat()
                                                  : int32_t(kRTFormatARGB32);
    const int32_t antiAliasing = cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1;
    RenderTexturePool& pool = GetRenderTexturePool();
    const int32_t temporaryID = pool.GetTemporary(size, size, kDepthFormat24, uint32_t(format), 0, 0, 0, antiAliasing);
    RenderTexture* temporary = PPtr<RenderTexture>::Dereference(temporaryID);
    // Checked before any camera field is changed, so this early return has nothing to put back.
    ROVED_CHECK_OBJECT(temporary != nullptr, GetInstanceID(), false,
                       "Error while rendering to cubemap - failed to get temporary render texture");
    // Constructed before the current camera changes, so that Restore after the loop can bring back
    // the earlier state.
    const CameraRenderState savedState;
    manager.SetCurrentCamera(this);

    // The camera looks through each face with a square 90-degree view.
    const int32_t savedTarget = m_TargetTexture.instanceID;
    // The saved fields are put back by hand after the loop, so a return added in between would
    // leave the camera with cube settings.
    const int32_t savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const bool savedVRFieldOfView = m_VRFieldOfView;
    // The tangent of half of 90 degrees is 1, so at distance 1 a face spans -1 to 1 both ways and
    // neighbouring faces meet at their edges without gap or overlap.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    m_VRFieldOfView = false;
    m_TargetTexture.instanceID = temporaryID;
    // Also a path the player settings chose for the camera.
    const int32_t renderingPath = GetRenderingPath();
    // The test uses the resolved path but the override goes into the camera's own field, which is
    // therefore replaced even when it holds neither 2 nor 3 itself.
    if (renderingPath == 2 || renderingPath == 3)
        m_RenderingPath = 1;
    SetDirtyProjection();

    const Vector3f position = GetPosition();
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    for (int32_t face = 0; face < 6; ++face)
    {
        // Bit n selects face n: a mask of 5 renders faces 0 and 2, 63 renders all six, and higher
        // bits are ignored. A mask of 0 renders nothing yet the method still returns true.
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Bound again for each face, since rendering or copying the previous one may have left
        // another target active.
        RenderTexture::SetActive(temporary);
        Matrix4x4f axes;
        axes.SetRowsFromAxes(kCubeFaceAxes[face][0], kCubeFaceAxes[face][1], kCubeFaceAxes[face][2]);
        Matrix4x4f translation;
        translation.SetTranslate(-position);
        Matrix4x4f worldToCamera;
        // The translation applies first, then the axes. With the camera at (5,0,0) and face 0, the
        // point (6,0,0) becomes (1,0,0) and then (0,0,-1), straight ahead along negative z.
        MultiplyMatrices4x4(axes, translation, worldToCamera);
        // Must precede culling, which has to work from this face's view rather than the previous
        // one's.
        SetWorldToCameraMatrix(worldToCamera);
        CullResults results;
        CullWithReplacement(nullptr, std::string(), results);
        UpdateVelocity();
        Render(results, kRenderFlagExplicitRender | kRenderFlagSetRenderTarget);
        ClearIntermediateRenderers();
        results.Destroy();
        if (cubemap != nullptr)
        {
            // The read-back takes its rows flipped when the device inverts its projection; with no
            // device there is no flip.
            const bool flip = device != nullptr && device->GetInvertProjectionMatrix();
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, flip, false);
        }
        else if (hooks.blit != nullptr)
            hooks.blit(*temporary, *cubeTexture, face);
    }

    m_TargetTexture.instanceID = savedTarget;
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    m_VRFieldOfView = savedVRFieldOfView;
    // The face matrices were set explicitly, so the view is marked implicit and dirty to be
    // derived afresh, not restored from a saved copy.
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
    SetDirtyProjection();
    savedState.Restore();
    // Returned to the pool after the camera's target and the render state have been put back, so
    // neither is still set to a texture another user may receive.
    pool.ReleaseTemporary(temporaryID);
    // Runs once after the loop, so the faces read back share a single Apply; a render texture
    // target received its faces through the blit hook and needs none.
    if (cubemap != nullptr)
        cubemap->Apply(true, false);
    return true;
}
