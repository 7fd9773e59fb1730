/*
 * Renders realtime reflection probes and copies the result into a texture the renderers can use.
 * Requests go into one of two queues: immediate ones all run in the next ProcessRequests call,
 * time-sliced ones run one entry per call. A probe's update renders faces, filters in two steps
 * and then finishes. The probe borrows a pair of render textures from a shared pool at its first
 * render and gives them back at the finish, so the steps must run in that order. All probes share
 * one hidden camera, which has to be set up again for each render.
 */
#include "Runtime/Lighting/ReflectionProbeUpdates.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <algorithm>

namespace
{
// One bit per cube face, 1 << 0 to 1 << 5: 1 + 2 + 4 + 8 + 16 + 32 = 63.
constexpr int32_t kAllFaces = 63;
constexpr int32_t kMinResolution = 16;
constexpr int32_t kMaxResolution = 2048;
constexpr int32_t kCubeDimension = 4;

int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// At least one bounce, so a setting of 0 still renders a complete update once.
int32_t ReflectionBounces()
{
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? std::max(settings->m_ReflectionBounces, 1) : 1;
}

bool CanUseMipMaps()
{
    // On the first GLES renderer a dedicated flag says it; elsewhere the capability level.
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    // The comparison binds tighter than the conditional, so a missing device also falls through to
    // the capability-level test.
    GfxDevice* device = FindGfxDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES20 ? caps.deviceFlagsB[0]
                                                                                : caps.shaderCapabilityLevel > 20;
}

// A cube probe's faces of the mask, or a card probe's one image (mask 0).
void RenderWithCamera(Camera& camera, RenderTexture& target, int32_t faceMask)
{
    if (target.GetDimension() == kCubeDimension)
    {
        camera.RenderToCubemap(&target, faceMask);
        return;
    }
    camera.SetTargetTexture(target.GetInstanceID());
    camera.RenderFromScript(0);
    // The camera is shared, so its target is cleared to keep it from pointing at this probe's
    // texture afterwards.
    camera.SetTargetTexture(0);
}

// What cube and card rendering share: the probe's background, clipping, clearing,
// culling mask and occlusion culling.
void SetUpProbeCamera(Camera& camera, const ReflectionProbe& probe)
{
    const ColorRGBA8& color = probe.m_BackGroundColor;
    // Bytes become 0..1 values, for example 49 / 255 = 0.19. The stored alpha is not used; the
    // background is always opaque.
    camera.SetBackgroundColor(ColorRGBAf{color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f});
    camera.SetNear(probe.m_NearClip);
    camera.SetFar(probe.m_FarClip);
    camera.SetClearFlags(probe.m_ClearFlags);
    camera.SetCullingMask(probe.m_CullingMask);
    camera.SetOcclusionCulling(probe.m_UseOcclusionCulling);
}

// A card is seen from its near plane, looking back along its forward axis, as an
// orthographic view the size of its scaled face.
void PlaceCardCamera(Camera& camera, const ReflectionProbe& probe)
{
    const Transform* probeTransform = probe.GetGameObjectPtr()->GetTransform();
    const Vector3f forward = probeTransform->TransformDirection(Vector3f{0.0f, 0.0f, 1.0f});
    const Vector3f up = probeTransform->TransformDirection(Vector3f{0.0f, 1.0f, 0.0f});
    const Vector3f scale = probeTransform->GetLossyScale();
    Transform* cameraTransform = camera.GetGameObjectPtr()->GetTransform();
    cameraTransform->SetPosition(probe.GetPosition() + forward * probe.m_NearClip);
    Quaternionf rotation;
    // When no rotation can be built from the two directions, the camera keeps the one it had.
    if (LookRotation(-forward, -up, rotation))
        cameraTransform->SetRotation(rotation);
    camera.SetNormalizedViewportRect(Rectf{0.0f, 0.0f, 1.0f, 1.0f});
    camera.SetOrthographic(true);
    // The lower limit keeps the divisor of the aspect above zero. A scale of x 4 and y 2 gives
    // size 2 and aspect 2; a zero or negative y gives size 0.01.
    const float size = std::max(scale.y, 0.01f);
    camera.SetOrthographicSize(size);
    camera.SetAspect(std::max(scale.x, 0.01f) / size);
}

Camera* gProbeCamera = nullptr;
ReflectionProbes::MipFilter gMipFilter = nullptr;
} // namespace

// ---- Textures and the camera ----
RenderTexture* CreateReflectionProbeTexture(const ReflectionProbe& probe, bool useMipMaps)
{
    GfxDevice* device = FindGfxDevice();
    // Only this local copy is clamped: a setting of 8 creates a 16-pixel texture and 4096 a
    // 2048-pixel one, while the probe keeps its own value. The caller owns the returned texture.
    int32_t resolution = probe.m_Resolution;
    if (resolution < kMinResolution)
    {
        WarningString(Format("The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                             "instead when baking the cubemap.",
                             kMinResolution, probe.GetProbeName()),
                      probe.GetInstanceID());
        resolution = kMinResolution;
    }
    else if (resolution > kMaxResolution)
    {
        WarningString(Format("The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                             "instead when baking the cubemap.",
                             kMaxResolution, probe.GetProbeName()),
                      probe.GetInstanceID());
        resolution = kMaxResolution;
    }
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->SetHideFlags(61);
    texture->SetName(probe.GetProbeName());
    texture->SetWidth(resolution);
    texture->SetHeight(resolution);
    if (device != nullptr)
        texture->SetColorFormat(probe.m_HDR ? device->GetDefaultHDRRTFormat() : device->GetDefaultRTFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.m_Type == ReflectionProbe::kTypeCube ? kCubeDimension : 2);
    // sRGB conversion is wanted only for low-range textures in linear colour space.
    // GetRenderTargets puts the same condition into its key, so the two must change together.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace && !probe.m_HDR);
    texture->SetMipMap(useMipMaps);
    // The lower mip levels are left to the filter steps, so automatic generation stays off.
    texture->SetGenerateMips(false);
    if (useMipMaps)
        texture->GetSettings().m_FilterMode = 2;
    texture->GetSettings().m_Aniso = 0;
    texture->Create();
    texture->AwakeAfterLoad(kAwakeFromCode);
    return texture;
}

Camera* GetReflectionProbeCamera()
{
    if (gProbeCamera != nullptr && DereferenceInstanceID(gProbeCamera->GetInstanceID()) == gProbeCamera)
        return gProbeCamera;
    const char* const components[] = {"Camera", nullptr};
    GameObject* gameObject = CreateGameObjectWithHideFlags("Reflection Probes Camera", true, 61, components);
    gProbeCamera = gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponentExactClassID(ClassID::Camera))
                                         : nullptr;
    if (gProbeCamera == nullptr)
        return nullptr;
    // Disabled, because the probe code renders with it through explicit calls only.
    gProbeCamera->SetEnabled(false);
    gameObject->GetTransform()->SetRotation(Quaternionf{});
    gProbeCamera->SetOrthographic(false);
    return gProbeCamera;
}

void ReflectionProbes::SetMipFilter(MipFilter filter)
{
    // One filter serves all probes; null turns the filtering steps into no-ops.
    gMipFilter = filter;
}

// ---- Requests ----
void ReflectionProbes::Update()
{
    // Queuing comes first so that a probe refreshed in every frame can be handled by the
    // ProcessRequests call below in the same update.
    QueueEveryFrameProbes();
    UpdateRenderData();
    ProcessRequests();
}

void ReflectionProbes::QueueEveryFrameProbes()
{
    for (ReflectionProbe* probe : m_EnabledProbes)
        if (probe->m_Mode == ReflectionProbe::kModeRealtime && probe->m_RefreshMode == ReflectionProbe::kRefreshEveryFrame)
            RequestUpdate(*probe, probe->m_TimeSlicingMode, nullptr, 0);
}

int32_t ReflectionProbes::RequestUpdate(ReflectionProbe& probe, int32_t timeSlicingMode,
                                              Texture* targetTexture, int32_t flags)
{
    ROVED_CHECK_WARNING_OBJECT(IsEnabled(probe), probe.GetInstanceID(), probe.renderID,
                               "Attempting to update a disabled Reflection Probe. Action will be ignored.");
    // A pending probe answers the ID of the request already running; bit 0 of the flags lets a new
    // request through regardless.
    if (probe.pendingUpdate && (flags & 1) == 0)
        return probe.renderID;
    probe.pendingUpdate = false;
    // A new request starts without a borrowed set, so its first render step takes one that fits
    // the current settings.
    ReturnRenderTargets(probe);
    probe.targetTexture = targetTexture;
    if (timeSlicingMode == 2)
    {
        probe.updateRequested = true;
        // One complete request already covers all the faces, so the same probe is not entered
        // twice.
        const bool queued = std::any_of(m_Immediate.begin(), m_Immediate.end(),
                                        [&probe](const Request& request) { return request.probe == &probe; });
        if (probe.m_Mode == ReflectionProbe::kModeRealtime && !queued)
        {
            m_Immediate.push_back(Request{&probe, kAllFaces, kComplete});
            probe.pendingUpdate = true;
        }
    }
    else
    {
        // Individual faces make 6 render entries plus 2 filter entries, 8 ProcessRequests calls
        // when nothing else is queued; all faces at once make 3. The filter entries must come last
        // because they read the finished faces.
        if (timeSlicingMode == 1)
            for (int32_t face = 0; face < 6; ++face)
                m_TimeSliced.push_back(Request{&probe, 1 << face, kRenderFaces});
        else
            m_TimeSliced.push_back(Request{&probe, kAllFaces, kRenderFaces});
        m_TimeSliced.push_back(Request{&probe, kAllFaces, kFilterFirst});
        m_TimeSliced.push_back(Request{&probe, kAllFaces, kFilterSecondAndFinish});
        probe.pendingUpdate = true;
    }
    // The ID is the frame number, so requests made in the same frame share it.
    probe.renderID = CurrentFrame();
    return probe.renderID;
}

void ReflectionProbes::ProcessRequests()
{
    const QualitySettings* quality = GetQualitySettings();
    // Returning here keeps both queues as they are; the requests wait until the quality level
    // allows realtime probes again.
    if (quality == nullptr || quality->GetLevelCount() == 0 || !quality->GetCurrent().realtimeReflectionProbes)
        return;
    // The list is moved out first, so a request added while these run goes into the emptied member
    // list and waits for the next call instead of disturbing the loop.
    const std::vector<Request> immediate = std::move(m_Immediate);
    m_Immediate.clear();
    for (const Request& request : immediate)
        Run(request);
    if (!m_TimeSliced.empty())
    {
        // Copied before the pop, since removing the entry ends the life of the element.
        const Request front = m_TimeSliced.front();
        m_TimeSliced.pop_front();
        Run(front);
    }
}

void ReflectionProbes::Run(const Request& request)
{
    // Requests hold plain pointers without a check here, so a probe's entries must leave both
    // queues before the probe is destroyed.
    ReflectionProbe& probe = *request.probe;
    switch (request.kind)
    {
    case kRenderFaces:
        RenderProbeFaces(probe, request.faceMask);
        break;
    case kFilterFirst:
        Filter(probe, 1);
        break;
    case kFilterSecondAndFinish:
        Filter(probe, 2);
        FinishProbeUpdate(probe);
        break;
    default:
        // Each round finishes fully, with its result copied out and the render data refreshed,
        // before the next one renders; that lets a later bounce pick up the earlier one. A setting
        // of 3 runs the four steps three times.
        for (int32_t bounce = 0; bounce < ReflectionBounces(); ++bounce)
        {
            RenderProbeFaces(probe, kAllFaces);
            Filter(probe, 1);
            Filter(probe, 2);
            FinishProbeUpdate(probe);
        }
        break;
    }
}

// ---- Rendering ----
int32_t ReflectionProbes::GetRenderTargets(ReflectionProbe& probe)
{
    struct KeyBytes
    {
        uint64_t device;
        int32_t type;
        int32_t resolution;
        uint8_t hdr;
        int32_t colorSpace;
        uint8_t linearNotHDR;
    } bytes{0, probe.m_Type, probe.m_Resolution, uint8_t(probe.m_HDR), GetActiveColorSpace(),
            uint8_t(GetActiveColorSpace() == kLinearColorSpace && !probe.m_HDR)};
    // The fields are hashed one by one, so the padding between them never enters the key, and each
    // call continues from the previous a and b. The resolution is the unclamped setting, so 8 and
    // 16 get separate sets although both textures are 16 pixels wide.
    uint64_t a = 0, b = 0;
    SpookyHash128(&bytes.device, 8, &a, &b);
    SpookyHash128(&bytes.type, 4, &a, &b);
    SpookyHash128(&bytes.resolution, 4, &a, &b);
    SpookyHash128(&bytes.hdr, 1, &a, &b);
    SpookyHash128(&bytes.colorSpace, 4, &a, &b);
    SpookyHash128(&bytes.linearNotHDR, 1, &a, &b);
    const Hash128 key(a, b);
    for (size_t i = 0; i < m_Pool.size(); ++i)
        if (m_Pool[i].free && m_Pool[i].key == key)
        {
            m_Pool[i].free = false;
            // Callers keep the index rather than a reference, because the pool can grow between
            // two steps of a probe's update.
            return int32_t(i);
        }
    ReflectionProbeRenderTargets set;
    set.key = key;
    const bool mips = CanUseMipMaps();
    set.faceTexture = CreateReflectionProbeTexture(probe, mips);
    set.workTexture = CreateReflectionProbeTexture(probe, mips);
    m_Pool.push_back(set);
    return int32_t(m_Pool.size() - 1);
}

// Harmless for a probe without a set. The textures stay in the pool for the next probe with the
// same key.
void ReflectionProbes::ReturnRenderTargets(ReflectionProbe& probe)
{
    if (probe.renderTargets >= 0 && size_t(probe.renderTargets) < m_Pool.size())
        m_Pool[size_t(probe.renderTargets)].free = true;
    probe.renderTargets = -1;
}

void ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask)
{
    // With a single bounce the probe must not show other reflections, so they are black during the
    // render and UpdateRenderData brings them back at the end.
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
        UseBlackReflections();
    // Taken only by the first step; later face steps must draw into the same set, or the cubemap
    // would be spread over several textures.
    if (probe.renderTargets < 0)
        probe.renderTargets = GetRenderTargets(probe);
    ReflectionProbeRenderTargets& set = m_Pool[size_t(probe.renderTargets)];
    Camera* camera = GetReflectionProbeCamera();
    const bool cube = probe.m_Type == ReflectionProbe::kTypeCube;
    if ((cube || probe.m_Type == ReflectionProbe::kTypeCard) && set.faceTexture != nullptr && camera != nullptr)
    {
        // The first argument is true only when all six faces are redrawn; a single-face step has
        // to keep the faces rendered before it.
        if (cube)
            set.faceTexture->DiscardContents(faceMask == kAllFaces, true);
        BeginReflectionProbeRender();
        QualitySettings* quality = GetQualitySettings();
        const bool hasQuality = quality != nullptr && quality->GetLevelCount() > 0;
        // The shadow distance belongs to the global quality settings, so it is saved here and
        // restored after the render.
        const float savedShadowDistance = hasQuality ? quality->GetShadowDistance() : 0.0f;
        if (hasQuality)
            quality->SetShadowDistance(probe.m_ShadowDistance);
        SetUpProbeCamera(*camera, probe);
        if (cube)
        {
            // A card rendered before leaves the camera turned and orthographic.
            Transform* cameraTransform = camera->GetGameObjectPtr()->GetTransform();
            cameraTransform->SetPosition(probe.GetPosition());
            cameraTransform->SetRotation(Quaternionf{});
            camera->SetOrthographic(false);
            camera->SetAspect(1.0f);
        }
        else
            PlaceCardCamera(*camera, probe);
        (m_FaceRenderer != nullptr ? m_FaceRenderer : &RenderWithCamera)(*camera, *set.faceTexture, cube ? faceMask : 0);
        if (hasQuality)
            quality->SetShadowDistance(savedShadowDistance);
        EndReflectionProbeRender();
    }
    if (oneBounce)
        UpdateRenderData();
}

void ReflectionProbes::Filter(ReflectionProbe& probe, int32_t step)
{
    if (probe.renderTargets < 0)
        return;
    ReflectionProbeRenderTargets& set = m_Pool[size_t(probe.renderTargets)];
    // Without mip levels there is nothing to filter, and the faces are passed on as they were
    // rendered.
    if (set.faceTexture == nullptr || set.workTexture == nullptr || !set.faceTexture->GetMipMap())
        return;
    if (gMipFilter != nullptr)
        gMipFilter(*set.faceTexture, *set.workTexture, step);
}

void ReflectionProbes::FinishProbeUpdate(ReflectionProbe& probe)
{
    GfxDevice* device = FindGfxDevice();
    RenderTexture* faces = probe.renderTargets >= 0 ? m_Pool[size_t(probe.renderTargets)].faceTexture : nullptr;
    if (probe.targetTexture != nullptr && DereferenceInstanceID(probe.targetTexture->GetInstanceID()) != nullptr)
    {
        if (device != nullptr && faces != nullptr)
            device->CopyTexture(faces->GetTextureID(), probe.targetTexture->GetTextureID());
        // The result went to the requester's texture, so the probe's own cubemap is given up.
        if (probe.realtimeTexture != nullptr)
        {
            DeleteObject(probe.realtimeTexture);
            probe.realtimeTexture = nullptr;
        }
    }
    else
    {
        // Created at the first finish and kept for later updates; it comes from the same function
        // as the pooled textures, so its size and format match the copy source while the settings
        // stay the same.
        if (probe.realtimeTexture == nullptr)
            probe.realtimeTexture = CreateReflectionProbeTexture(probe, CanUseMipMaps());
        if (device != nullptr && faces != nullptr && probe.realtimeTexture != nullptr)
            device->CopyTexture(faces->GetTextureID(), probe.realtimeTexture->GetTextureID());
        probe.realtimeTextureValid = true;
        probe.pendingUpdate = false;
        probe.lastUpdateFrame = CurrentFrame();
    }
    UpdateRenderData();
    probe.updateRequested = false;
    // Comes last, because the copies above read the borrowed face texture; once returned, another
    // probe may render into it.
    ReturnRenderTargets(probe);
}

void ReflectionProbes::ReleaseRenderTargets(bool destroyTextures)
{
    if (destroyTextures)
        for (ReflectionProbeRenderTargets& set : m_Pool)
            if (set.ownsTextures)
            {
                if (set.faceTexture != nullptr)
                    DeleteObject(set.faceTexture);
                if (set.workTexture != nullptr)
                    DeleteObject(set.workTexture);
            }
    m_Pool.clear();
    // The pool is empty now, so an old index would point at nothing or at another probe's later
    // set; with -1 the next render step borrows anew.
    for (ReflectionProbe* probe : m_EnabledProbes)
        probe->renderTargets = -1;
}
