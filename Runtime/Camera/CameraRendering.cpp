/*
 * Takes one camera from culled results to a finished image. RenderFromScript culls for itself and
 * then calls Render; a caller that already holds culled results calls Render directly. Render
 * draws the depth textures, lets SetupRender choose and bind the target and load the constants,
 * lets DoRender run the render loop, and then adds flares, image effects and late command buffers.
 * Most of the drawing is reached through the shared gHooks table, where a null entry skips its
 * step. m_CurrentTargetTexture carries the target chosen in SetupRender on to the image effects,
 * and m_IsRendering marks the span in which the same camera must not be rendered again.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <optional>

// What a camera does after it has been culled: messages, target and constants,
// the depth textures, the render loop, halos, flares, OnRenderObject scripts and
// image effects, and the release of the frame's resources; rendering by script
// and the saved device state around it.

namespace camera_rendering
{
CameraRenderHooks gHooks;
// Kept apart from gHooks, so installing a new hook table leaves it in place.
CameraGUILayerHook gCameraGUILayerHook = nullptr;

// Camera events whose buffers this file runs itself.
constexpr int32_t kEventAfterEverything = 20;
constexpr int32_t kEventBeforeSkybox = 14;
constexpr int32_t kEventAfterSkybox = 15;

// A camera without a game object has nobody to notify, so the message is dropped silently.
void SendCameraMessage(Camera& camera, const MessageIdentifier& message)
{
    if (GameObject* gameObject = camera.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessage(message, data);
    }
}

void RunCommandBuffers(Camera& camera, int32_t event)
{
    if (gHooks.runCommandBuffers != nullptr)
        gHooks.runCommandBuffers(camera, event);
}

// Null when there are no quality settings or the level list is empty, so a caller must test the
// result before reading a level.
const QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr && quality->GetLevelCount() > 0 ? &quality->GetCurrent() : nullptr;
}

// The quality level asks for anti-aliasing the device does on its own surfaces.
bool MultisamplingInForce()
{
    // With antiAliasing at 4, this is true on a device that has multisampled buffers but cannot
    // multisample into a texture. If it can do both, or the level is 0 or 1, the result is false.
    const QualitySetting* quality = CurrentQuality();
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return quality != nullptr && quality->antiAliasing > 1 && caps.hasMultisampledRenderBuffers &&
           !caps.hasMultisampledRenderToTexture;
}

// The per-camera constants shaders read.
void SetCameraShaderConstants(const Camera& camera, GfxDevice& device)
{
    const Vector3f position = camera.GetPosition();
    SetBuiltinVector(device, "_WorldSpaceCameraPos", Vector4f{position.x, position.y, position.z, 0.0f});
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    SetBuiltinMatrix(device, "roved_CameraToWorld", cameraToWorld);
    SetBuiltinMatrix(device, "roved_WorldToCamera", camera.GetWorldToCameraMatrix());

    // The camera's rotation seen in a mirror in its y axis, for reflection shaders.
    Matrix4x4f rotation = cameraToWorld;
    // Without its translation the matrix acts on directions alone. Multiplying by the mirror on
    // the right then negates the rotation's y column.
    rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0.0f;
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f{1.0f, -1.0f, 1.0f});
    Matrix4x4f reflection;
    MultiplyMatrices4x4(rotation, mirror, reflection);
    if (ShaderPropertySheet* globals = GetDefaultPassContext().globalProperties)
        globals->SetMatrix(FastPropertyName::GetID("_Reflection"), reflection, 0);

    const float zNear = camera.GetProjectionNear();
    const float zFar = camera.GetProjectionFar();
    // The sign in x follows the device's current projection flip, the rest is near, far and 1/far.
    // A near of 0.5 and a far of 100 give 0.5, 100 and 0.01. A far of zero stores 1 in the last
    // slot, which avoids the division.
    SetBuiltinVector(device, "_ProjectionParams",
                     Vector4f{device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, zNear, zFar,
                              zFar != 0.0f ? 1.0f / zFar : 1.0f});
    const Rectf pixels = camera.GetPixelRect();
    // A camera of 800 by 600 pixels gives 800, 600, 1.00125 and about 1.00167; shaders get one
    // texel's size by subtracting 1 from the last two.
    SetBuiltinVector(device, "_ScreenParams",
                     Vector4f{pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height});
    const float farOverNear = zNear != 0.0f ? zFar / zNear : 0.0f;
    // Lets a shader turn a depth value d into linear depth as 1 / (x * d + y). With near 0.5 and
    // far 100 the ratio is 200 and the vector is -199, 200, -1.99, 2, so d = 0 gives 1/200, which
    // is near/far, and d = 1 gives 1.
    SetBuiltinVector(device, "_ZBufferParams",
                     Vector4f{1.0f - farOverNear, farOverNear, (1.0f - farOverNear) / zFar, farOverNear / zFar});
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // A bottom row of 0, 0, 0, 1 leaves w at 1 for every point, which means there is no
    // perspective. Testing the matrix itself also classifies a projection that was set by hand.
    const bool orthographicRow = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                                 projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    SetBuiltinVector(device, "roved_OrthoParams",
                     Vector4f{camera.GetOrthographicSize() * camera.GetAspect(), camera.GetOrthographicSize(), 0.0f,
                              orthographicRow ? 1.0f : 0.0f});
    SetBuiltinMatrix(device, "roved_CameraProjection", projection);
    Matrix4x4f inverseProjection;
    InvertMatrixGaussJordan(projection, inverseProjection);
    SetBuiltinMatrix(device, "roved_CameraInvProjection", inverseProjection);
}

// HDR needs the camera's wish, a device and a supported default format. Anti-aliasing in the
// quality level rules it out except on paths 2 and 3, and path 3 also needs hasDeferredHDR. With
// antiAliasing at 4, path 1 gets false while path 2 can still get true.
bool UsesHDR(const Camera& camera)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    GfxDevice* device = FindGfxDevice();
    if (!camera.GetHDR() || device == nullptr)
        return false;
    const int32_t format = device->GetDefaultHDRRTFormat();
    // The range test comes first because format indexes the support table right after it.
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        return false;
    const int32_t path = camera.GetRenderingPath();
    const QualitySetting* quality = CurrentQuality();
    if (quality != nullptr && quality->antiAliasing != 0 && path != 2 && path != 3)
        return false;
    return path != 3 || caps.hasDeferredHDR;
}

// The texture the camera draws into this frame, before it is bound.
RenderTexture* ChooseCurrentTarget(Camera& camera, int32_t renderFlags, bool imageEffectTarget)
{
    // Falls back to the camera's own target, which may be null for the back buffer, whenever the
    // effects have no texture to offer. Only a real target texture is copied into the effects'
    // texture; a null target is never blitted.
    RenderTexture* target = static_cast<RenderTexture*>(camera.GetTargetTexture());
    if (camera.RendersIntoBackBuffer(imageEffectTarget) || gHooks.imageEffectTexture == nullptr)
        return target;
    RenderTexture* effects = gHooks.imageEffectTexture(camera, (renderFlags & kRenderFlagSetRenderTargetFinal) != 0);
    if (effects == nullptr)
        return target;
    // Clears that keep the target's pixels need them in the effects' texture too.
    const uint32_t clear = camera.GetClearFlags();
    if (target != nullptr && (renderFlags & kRenderFlagDontCopyTarget) == 0 &&
        (clear == Camera::kClearDepthOnly || clear == Camera::kClearNothing) && gHooks.blit != nullptr)
        gHooks.blit(*target, *effects, -1);
    return effects;
}
} // namespace camera_rendering

using namespace camera_rendering;

// ---- Hooks -----------------------------------------------------------------------------------

void SetCameraRenderHooks(const CameraRenderHooks& hooks)
{
    // Replaces the whole table by copy. An entry left null switches its step off even if an
    // earlier call had set it, and later changes to the caller's struct have no effect here.
    gHooks = hooks;
}

const CameraRenderHooks& GetCameraRenderHooks()
{
    return gHooks;
}

void SetCameraGUILayerHook(CameraGUILayerHook hook)
{
    gCameraGUILayerHook = hook;
}

void DeleteCameraRenderLoopHolder(Camera& camera)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr)
        return;
    // Detached before it is destroyed, so code reached from the destroy hook finds no holder on
    // the camera, and a second call returns at the test above.
    camera.SetRenderLoopHolder(nullptr);
    if (gHooks.destroyRenderLoopHolder != nullptr)
        gHooks.destroyRenderLoopHolder(holder);
}

// Does nothing until the scripting classes are built or when the class lacks the method. The
// wrapper is asked for last, so none is created for an event that has no method to receive it.
void FireManagedCameraEvent(ManagedCameraEvent event, Camera& camera)
{
    const CoreScriptingClasses* classes = GetCoreScriptingClassesIfBuilt();
    if (classes == nullptr)
        return;
    ScriptingMethodPtr method = event == ManagedCameraEvent::kPreCull     ? classes->cameraFireOnPreCull
                                : event == ManagedCameraEvent::kPreRender ? classes->cameraFireOnPreRender
                                                                           : classes->cameraFireOnPostRender;
    if (method == nullptr)
        return;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&camera);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(wrapper);
    // Nothing here reads the exception afterwards, so rendering carries on whatever the callback
    // did.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// ---- Saved device state ---------------------------------------------------------------------

namespace camera_rendering
{
// Writes entry only if the global sheet holds the texture. Restore must therefore look at present
// before it uses entry; a texture that was absent is not touched on the way back.
void SaveGlobalTexture(const char* name, bool& present, ShaderTextureEntry& entry)
{
    const ShaderPropertySheet* globals = GetDefaultPassContext().globalProperties;
    const int32_t offset = globals != nullptr ? globals->FindTextureOffset(FastPropertyName::GetID(name)) : -1;
    present = offset >= 0;
    if (present)
        entry = globals->TextureEntryAt(offset);
}
} // namespace camera_rendering

// Takes the snapshot that Restore puts back, so it has to be built before the nested render
// changes the target, the matrices or the current camera.
CameraRenderState::CameraRenderState()
{
    m_Active = RenderTexture::GetActive();
    if (GfxDevice* device = FindGfxDevice())
    {
        // The clamp keeps the index into m_Colors between 0 and 7 whatever count the device
        // reports.
        m_ColorCount = std::clamp(device->GetActiveRenderTargetCount(), 0, 8);
        for (int32_t i = 0; i < m_ColorCount; ++i)
            m_Colors[i] = device->GetActiveRenderColorSurface(i);
        m_Depth = device->GetActiveRenderDepthSurface();
        m_View = device->GetViewMatrix();
        m_Projection = device->GetProjectionMatrix();
        m_Viewport = device->GetViewport();
        m_InvertProjection = device->GetInvertProjectionMatrix();
    }
    // Held as an instance ID and looked up again in Restore, so no raw camera pointer has to stay
    // valid while scripts run in between.
    if (Camera* camera = GetRenderManager().GetCurrentCamera())
        m_CameraID = camera->GetInstanceID();
    SaveGlobalTexture("_CameraDepthTexture", m_DepthTexture.present, m_DepthTexture.entry);
    SaveGlobalTexture("_CameraDepthNormalsTexture", m_DepthNormalsTexture.present, m_DepthNormalsTexture.entry);
}

void CameraRenderState::Restore() const
{
    if (GfxDevice* device = FindGfxDevice())
    {
        // Saved colour surfaces are bound again exactly, together with their depth surface. With
        // none saved, the active render texture alone decides the target.
        if (m_ColorCount > 0)
            RenderTexture::SetActiveSurfaces(m_ColorCount, m_Colors, m_Depth, m_Active, 0, -1, 0, 0);
        else
            RenderTexture::SetActive(m_Active);
        // These follow the target because binding one can change the viewport; restored earlier,
        // the saved viewport could be overwritten by the bind.
        device->SetInvertProjectionMatrix(m_InvertProjection);
        device->SetViewMatrix(m_View);
        device->SetProjectionMatrix(m_Projection);
        device->SetViewport(m_Viewport);
    }
    GetRenderManager().SetCurrentCamera(PPtr<Camera>::Dereference(m_CameraID));
    if (ShaderPropertySheet* globals = GetDefaultPassContext().globalProperties)
    {
        if (m_DepthTexture.present)
            globals->SetTextureEntry(FastPropertyName::GetID("_CameraDepthTexture"), m_DepthTexture.entry);
        if (m_DepthNormalsTexture.present)
            globals->SetTextureEntry(FastPropertyName::GetID("_CameraDepthNormalsTexture"),
                                     m_DepthNormalsTexture.entry);
    }
}

// ---- Targets ---------------------------------------------------------------------------------

bool Camera::NeedsImageEffectTarget() const
{
    // Paths 2 and 3 need an intermediate texture even without image effects. On the other paths it
    // takes image effects, and these give way when MultisamplingInForce is true.
    const int32_t path = GetRenderingPath();
    if (path == 2 || path == 3)
        return true;
    Camera& self = const_cast<Camera&>(*this);
    return gHooks.hasImageEffects != nullptr && gHooks.hasImageEffects(self) && !MultisamplingInForce();
}

// The tests run from strongest to weakest: a needed effects texture, an own target or an own
// colour buffer rules the back buffer out, then multisampling forces it. What remains is settled
// by the clear flags: a camera clearing only depth, or nothing, draws straight into it, while a
// skybox or solid colour clear returns false and lets ChooseCurrentTarget ask the effects for a
// texture.
bool Camera::RendersIntoBackBuffer(bool imageEffectTargetNeeded) const
{
    if (imageEffectTargetNeeded || GetTargetTexture() != nullptr)
        return false;
    const RenderSurfaceBase* firstColor = m_TargetColorBuffers[0];
    if (firstColor != nullptr && !firstColor->isBackBuffer)
        return false;
    if (MultisamplingInForce())
        return true;
    return m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor;
}

// Index 2 is the target chosen for the current frame and needs no render loop. Other indexes are
// passed to the loop's hook and give null while the camera has no loop holder.
RenderTexture* Camera::GetTargetTexture(int32_t index) const
{
    if (index == 2)
        return m_CurrentTargetTexture;
    if (m_RenderLoopHolder == nullptr || gHooks.loopTemporaryTexture == nullptr)
        return nullptr;
    return gHooks.loopTemporaryTexture(*m_RenderLoopHolder, index);
}

// ---- Rendering ---------------------------------------------------------------------------------

void Camera::SetupRender(int32_t renderFlags)
{
    GfxDevice* device = FindGfxDevice();
    // Settled before anything else because the image effects are told about it below, when they
    // prepare.
    m_HDRInUse = UsesHDR(*this);
    ShaderPassContext& context = GetDefaultPassContext();
    const int32_t gamma = ShaderKeyword::Create(kGammaColorSpaceKeyword);
    // The keyword is global, so it is written both ways for each camera; otherwise the state left
    // by an earlier colour space would persist.
    if (GetActiveColorSpace() == kLinearColorSpace)
        context.keywords.Disable(gamma);
    else
        context.keywords.Enable(gamma);

    const bool imageEffectTarget = NeedsImageEffectTarget();
    const int32_t path = GetRenderingPath();
    RenderTexture* target = static_cast<RenderTexture*>(GetTargetTexture());
    // Only paths 0 and 1 pass on the target's own sample count. A target with 4 samples gives 4 on
    // path 1 but 1 on path 2, and a camera without a target texture gives 1.
    const int32_t samples = target != nullptr && GetGraphicsCapabilities().hasMultisampledRenderBuffers &&
                                    (path == 0 || path == 1)
                                ? target->GetAntiAliasing()
                                : 1;
    // Preparation comes before ChooseCurrentTarget, which then asks the same effects for the
    // texture to draw into.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0 && gHooks.prepareImageEffects != nullptr)
        gHooks.prepareImageEffects(*this, m_HDRInUse, samples);
    m_CurrentTargetTexture = ChooseCurrentTarget(*this, renderFlags, imageEffectTarget);
    if (device == nullptr)
        return;
    // Without this flag the target is still recorded in m_CurrentTargetTexture, but whatever is
    // bound on the device stays bound, along with its viewport.
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != target)
        {
            // An image-effect texture takes the whole of itself.
            RenderTexture::SetActive(m_CurrentTargetTexture);
            SetViewportFromRect(*device, Rectf{0.0f, 0.0f, float(m_CurrentTargetTexture->GetDataWidth()),
                                               float(m_CurrentTargetTexture->GetDataHeight())});
        }
        else
        {
            BindCameraRenderTarget(*this);
            SetViewportFromRect(*device, GetPixelRect());
        }
    }
    // Both matrices must be on the device before UpdateCameraClipPlanes, which reads them back to
    // build the planes.
    device->SetViewMatrix(GetWorldToCameraMatrix());
    device->SetProjectionMatrix(GetProjectionMatrix());
    UpdateCameraClipPlanes(*device);
    SetCameraShaderConstants(*this, *device);
    if (gHooks.setupBillboards != nullptr)
        gHooks.setupBillboards(*this);
}

void Camera::RenderDepthTextures(CullResults& results)
{
    if (gHooks.renderDepthTextures != nullptr)
        gHooks.renderDepthTextures(*this, results);
}

void Camera::Clear(bool colorOnly)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    constexpr uint32_t kClearColor = 1;
    constexpr uint32_t kClearDepth = 2;
    constexpr uint32_t kClearStencil = 4;
    uint32_t flags = 0;
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    // A skybox camera without a material falls through to the next branch and clears to the
    // background colour, so its target is not left with old pixels.
    const bool skybox = m_ClearFlags == kClearSkybox && gHooks.hasSkyboxMaterial != nullptr &&
                        gHooks.hasSkyboxMaterial(*this);
    if (skybox)
    {
        // The skybox covers the colour; some devices still want it cleared.
        flags = kClearDepth | kClearStencil;
        if (GetGraphicsCapabilities().clearsFullTargetWithSkybox)
            flags |= kClearColor;
    }
    else if (m_ClearFlags == kClearSkybox || m_ClearFlags == kClearSolidColor)
    {
        flags = kClearColor | kClearDepth | kClearStencil;
        color = m_BackGroundColor;
        if (GetActiveColorSpace() == kLinearColorSpace)
        {
            // Alpha is coverage and not light, so it keeps its value through the conversion.
            const float alpha = color.a;
            color = GammaToLinearSpace(color);
            color.a = alpha;
        }
    }
    else if (m_ClearFlags == kClearDepthOnly)
        flags = kClearDepth | kClearStencil;
    // Masking leaves at most the colour bit. A depth-only camera then has no flags left and the
    // clear is skipped.
    if (colorOnly)
        flags &= kClearColor;
    if (flags == 0)
        return;
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    device->Clear(flags, rgba, 1.0f, 0);
}

void Camera::RenderSkybox()
{
    // Uses the same test as Clear, so the sky is drawn exactly when Clear relied on it to cover
    // the colour. The command buffers on both sides are skipped along with it.
    if (m_ClearFlags != kClearSkybox || gHooks.hasSkyboxMaterial == nullptr || !gHooks.hasSkyboxMaterial(*this))
        return;
    RunCommandBuffers(*this, kEventBeforeSkybox);
    if (gHooks.drawSkybox != nullptr)
        gHooks.drawSkybox(*this);
    RunCommandBuffers(*this, kEventAfterSkybox);
}

void Camera::RenderHalosFlaresAndScripts(CullResults& results)
{
    if (gHooks.renderHalosAndFlares != nullptr)
        gHooks.renderHalosAndFlares(*this, results);
    GetRenderManager().InvokeOnRenderObject();
}

void Camera::ReleaseFrameResources(CullResults* results)
{
    if (gHooks.releaseFrameResources != nullptr)
        gHooks.releaseFrameResources(*this, results);
}

void Camera::DoRender(CullResults& results, int32_t renderFlags)
{
    // Scripts and callbacks have run since Render made this test, so the camera's state may have
    // changed. Returning here also skips the post-render message and event.
    if (!IsValidToRender())
        return;
    // The installed render loop, else only the clear.
    if (gHooks.renderLoop != nullptr)
        gHooks.renderLoop(*this, results);
    else
        Clear();
    // Matches the test around the pre-render message in Render, so a standalone render sends
    // neither of the pair.
    if ((renderFlags & kRenderFlagStandalone) == 0)
    {
        SendCameraMessage(*this, kOnPostRender);
        FireManagedCameraEvent(ManagedCameraEvent::kPostRender, *this);
    }
}

void Camera::Render(CullResults& results, int32_t renderFlags)
{
    // Tested before any state changes, so a refused render leaves the current camera and
    // m_IsRendering as they were.
    if (!IsValidToRender() || !results.culled)
        return;
    // The flag is up from just below until the image effects are done, so a script that renders
    // this same camera from OnPreRender or OnRenderObject is caught here.
    ROVED_CHECK_WARNING_OBJECT_VOID(!m_IsRendering, GetInstanceID(),
                                    "Attempting to render from a camera that is currently rendering. Create a copy "
                                    "of the camera (Camera.CopyFrom) if you wish to do this.");
    GfxDevice* device = FindGfxDevice();
    if (device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    m_IsRendering = true;
    // Set before the callbacks and messages, so code they run already finds this camera as the
    // current one.
    GetRenderManager().SetCurrentCamera(this);
    GetGlobalCallbacks().beforeCameraRender.Invoke(*this);
    const bool standalone = (renderFlags & kRenderFlagStandalone) != 0;
    if (!standalone)
    {
        SendCameraMessage(*this, kOnPreRender);
        FireManagedCameraEvent(ManagedCameraEvent::kPreRender, *this);
    }

    results.GetSharedRendererScene();
    if (device != nullptr)
    {
        // The depth textures come first. SetupRender then sets the target, matrices and constants
        // that DoRender starts with, whatever the depth pass left on the device.
        RenderDepthTextures(results);
        SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    }
    DoRender(results, renderFlags);

    // A disabled camera gets flares, effects and the final events only when the render was asked
    // for explicitly, as RenderFromScript does.
    const bool drawsExtras = (renderFlags & kRenderFlagExplicitRender) != 0 || GetEnabled();
    if (drawsExtras)
    {
        if (results.replacementShader == nullptr)
            RenderHalosFlaresAndScripts(results);
        if (gHooks.imageEffectsStep != nullptr)
            gHooks.imageEffectsStep(*this, m_CurrentTargetTexture, false);
    }
    // The effects are finished, so the field goes back to the camera's own target and
    // GetTargetTexture(2) stops handing out their texture.
    m_CurrentTargetTexture = static_cast<RenderTexture*>(GetTargetTexture());
    // Lowered before the GUI layer, the last command buffers and the after-render callback, so
    // these no longer count as nested in the camera's rendering.
    m_IsRendering = false;
    if (drawsExtras)
    {
        if (!standalone && gCameraGUILayerHook != nullptr)
            gCameraGUILayerHook(*this);
        RunCommandBuffers(*this, kEventAfterEverything);
        GetGlobalCallbacks().afterCameraRender.Invoke(*this);
    }
    // Jobs may still be reading the culled data, so they have to finish before the frame's
    // resources are released.
    results.WaitForJobs();
    ReleaseFrameResources(&results);
}

// ---- Rendering by script -------------------------------------------------------------------------

void Camera::CullWithReplacement(const Shader* replacementShader, const std::string& replacementTag,
                                 CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.replacementShader = replacementShader;
    // An empty tag is passed on as -1 and never looked up as a shader tag.
    parameters.replacementTag = replacementTag.empty() ? -1 : ShaderTagID(replacementTag.c_str());
    parameters.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                       (GetOcclusionCulling() ? kCullFlagOcclusionCull : 0);
    CustomCull(parameters, results);
}

void Camera::RenderFromScript(int32_t renderFlags, const Shader* replacementShader, const std::string& replacementTag)
{
    RenderManager& manager = GetRenderManager();
    manager.PrepareSceneForRendering();
    if (m_CameraType != 4)
        GetGlobalCallbacks().beforeCameraRenderFromScript.Invoke(*this);
    const bool saveState = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    std::optional<CameraRenderState> saved;
    // Must come before SetCurrentCamera below; taken later, the snapshot would hold this camera
    // and not the one that was current before the call.
    if (saveState)
        saved.emplace();
    manager.SetCurrentCamera(this);
    // An aspect that was not set by hand is recomputed before culling, because it shapes the
    // frustum that is culled against.
    if (m_ImplicitAspect)
        ResetAspect();
    CullResults results;
    CullWithReplacement(replacementShader, replacementTag, results);
    GfxDevice* device = FindGfxDevice();
    // True only if this call opens the frame. A call made from inside a running frame leaves the
    // ending to whoever began it.
    const bool beganFrame = device != nullptr && !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    // Without a device the render still runs, so messages and callbacks are delivered though
    // nothing is drawn. If the device did not enter a frame, rendering is skipped but the cleanup
    // below still happens.
    if (device == nullptr || device->IsInsideFrame())
    {
        UpdateVelocity();
        // A replacement shader adds the standalone flag, so the camera's pre-render and
        // post-render scripts and the GUI layer are left out.
        Render(results, renderFlags | (replacementShader != nullptr ? kRenderFlagExplicitRender | kRenderFlagStandalone
                                                                    : kRenderFlagExplicitRender));
    }
    ClearIntermediateRenderers();
    results.Destroy();
    // Done while the frame is still open, because putting targets and matrices back is device work
    // too.
    if (saved)
        saved->Restore();
    if (beganFrame)
        device->EndFrame();
}
