#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderTargets.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/runtime/PassState.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
CameraRenderLoopHook gCameraRenderLoopHook = nullptr;
CameraGUILayerHook gCameraGUILayerHook = nullptr;
CameraRenderLoopHolderDeleter gCameraRenderLoopHolderDeleter = nullptr;
CameraFrameHooks gCameraFrameHooks;

void SendCameraMessage(Camera& camera, const MessageIdentifier& message)
{
    if (GameObject* gameObject = camera.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessage(message, data);
    }
}

// The per-camera constants shaders read.
void SetCameraShaderConstants(const Camera& camera, GfxDevice& device)
{
    const Vector3f position = camera.GetPosition();
    SetBuiltinVector(device, "_WorldSpaceCameraPos", Vector4f{position.x, position.y, position.z, 0.0f});
    SetBuiltinMatrix(device, "roved_CameraToWorld", camera.GetCameraToWorldMatrix());
    SetBuiltinMatrix(device, "roved_WorldToCamera", camera.GetWorldToCameraMatrix());

    const float zNear = camera.GetProjectionNear();
    const float zFar = camera.GetProjectionFar();
    SetBuiltinVector(device, "_ProjectionParams",
                     Vector4f{device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, zNear, zFar,
                              zFar != 0.0f ? 1.0f / zFar : 1.0f});
    const Rectf pixels = camera.GetPixelRect();
    SetBuiltinVector(device, "_ScreenParams",
                     Vector4f{pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height});
    const float farOverNear = zNear != 0.0f ? zFar / zNear : 0.0f;
    SetBuiltinVector(device, "_ZBufferParams",
                     Vector4f{1.0f - farOverNear, farOverNear, (1.0f - farOverNear) / zFar, farOverNear / zFar});
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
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

// Viewport, matrices and constants of the camera on the device.
void SetupCameraOnDevice(Camera& camera, GfxDevice& device, int32_t renderFlags)
{
    ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    const int32_t gamma = ShaderKeyword::Create(kGammaColorSpaceKeyword);
    if (GetActiveColorSpace() == kLinearColorSpace)
        keywords.Disable(gamma);
    else
        keywords.Enable(gamma);
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        BindCameraRenderTarget(camera);
        SetViewportFromRect(device, camera.GetPixelRect());
    }
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    UpdateCameraClipPlanes(device);
    SetCameraShaderConstants(camera, device);
}
} // namespace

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
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void SetCameraFrameHooks(const CameraFrameHooks& hooks)
{
    gCameraFrameHooks = hooks;
}

void SetupCameraRender(Camera& camera, int32_t renderFlags)
{
    if (GfxDevice* device = FindGfxDevice())
        SetupCameraOnDevice(camera, *device, renderFlags);
}

void SetCameraGUILayerHook(CameraGUILayerHook hook)
{
    gCameraGUILayerHook = hook;
}

void SetCameraRenderLoopHook(CameraRenderLoopHook hook)
{
    gCameraRenderLoopHook = hook;
}

void SetCameraRenderLoopHolderDeleter(CameraRenderLoopHolderDeleter deleter)
{
    gCameraRenderLoopHolderDeleter = deleter;
}

void DeleteCameraRenderLoopHolder(Camera& camera)
{
    CameraRenderLoopHolder* holder = camera.GetRenderLoopHolder();
    if (holder == nullptr)
        return;
    camera.SetRenderLoopHolder(nullptr);
    if (gCameraRenderLoopHolderDeleter != nullptr)
        gCameraRenderLoopHolderDeleter(holder);
}

void Camera::Clear()
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    constexpr uint32_t kClearColor = 1;
    constexpr uint32_t kClearDepth = 2;
    constexpr uint32_t kClearStencil = 4;
    uint32_t flags = 0;
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    switch (m_ClearFlags)
    {
    case kClearSkybox: // no skybox material in this program: cleared like a solid colour
    case kClearSolidColor:
        flags = kClearColor | kClearDepth | kClearStencil;
        color = m_BackGroundColor;
        if (GetActiveColorSpace() == kLinearColorSpace)
        {
            const float alpha = color.a;
            color = GammaToLinearSpace(color);
            color.a = alpha;
        }
        break;
    case kClearDepthOnly:
        flags = kClearDepth | kClearStencil;
        break;
    default:
        return;
    }
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    device->Clear(flags, rgba, 1.0f, 0);
}

void Camera::Render(CullResults& results, int32_t renderFlags)
{
    if (!IsValidToRender() || !results.culled)
        return;
    if (m_IsRendering)
    {
        WarningString("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                      "(Camera.CopyFrom) if you wish to do this.",
                      GetInstanceID());
        return;
    }
    GfxDevice* device = FindGfxDevice();
    if (device != nullptr && !device->IsInsideFrame())
        device->BeginFrame();
    m_IsRendering = true;
    GetRenderManager().SetCurrentCamera(this);
    GetGlobalCallbacks().beforeCameraRender.Invoke(*this);
    const bool standalone = (renderFlags & kRenderFlagStandalone) != 0;
    if (!standalone)
    {
        SendCameraMessage(*this, kOnPreRender);
        FireManagedCameraEvent(ManagedCameraEvent::kPreRender, *this);
    }

    results.GetSharedRendererScene();
    if (device != nullptr && gCameraFrameHooks.renderDepthTextures != nullptr)
        gCameraFrameHooks.renderDepthTextures(*this, results);
    if (device != nullptr)
        SetupCameraOnDevice(*this, *device, renderFlags | kRenderFlagPrepareImageFilters);

    // The frame itself: the installed render loop, else the clear.
    if (gCameraRenderLoopHook != nullptr)
        gCameraRenderLoopHook(*this, results);
    else
        Clear();
    if (!standalone)
    {
        SendCameraMessage(*this, kOnPostRender);
        FireManagedCameraEvent(ManagedCameraEvent::kPostRender, *this);
    }

    const bool explicitRender = (renderFlags & kRenderFlagExplicitRender) != 0;
    if ((explicitRender || GetEnabled()) && !standalone && gCameraGUILayerHook != nullptr)
        gCameraGUILayerHook(*this);
    if ((explicitRender || GetEnabled()) && results.replacementShader == nullptr)
    {
        if (gCameraFrameHooks.renderHalosAndFlares != nullptr)
            gCameraFrameHooks.renderHalosAndFlares(*this, results);
        GetRenderManager().InvokeOnRenderObject();
    }
    if (explicitRender || GetEnabled())
        GetGlobalCallbacks().afterCameraRender.Invoke(*this);
    m_IsRendering = false;
    results.WaitForJobs();
    if (gCameraFrameHooks.releaseFrameResources != nullptr)
        gCameraFrameHooks.releaseFrameResources(*this, &results);
}

void Camera::RenderFromScript(int32_t renderFlags)
{
    RenderManager& manager = GetRenderManager();
    manager.PrepareSceneForRendering();
    if (m_CameraType != 4)
        GetGlobalCallbacks().beforeCameraRenderFromScript.Invoke(*this);
    Camera* previousCamera = manager.GetCurrentCamera();
    manager.SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    CullResults results;
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting;
    CustomCull(parameters, results);
    UpdateVelocity();
    Render(results, renderFlags | kRenderFlagExplicitRender);
    ClearIntermediateRenderers();
    results.Destroy();
    if ((renderFlags & kRenderFlagDontRestoreRenderState) == 0)
        manager.SetCurrentCamera(previousCamera);
}
