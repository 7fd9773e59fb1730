#include "Runtime/Lighting/ReflectionProbeUpdates.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <algorithm>

namespace
{
constexpr int32_t kAllFaces = 63;
constexpr int32_t kMinResolution = 16;
constexpr int32_t kMaxResolution = 2048;

int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

int32_t ReflectionBounces()
{
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? std::max(settings->m_ReflectionBounces, 1) : 1;
}

bool CanUseMipMaps()
{
    // On the first GLES renderer a dedicated flag says it; elsewhere the capability level.
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    GfxDevice* device = FindGfxDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES20 ? caps.deviceFlagsB[0]
                                                                                : caps.shaderCapabilityLevel > 20;
}

void RenderWithCamera(Camera& camera, RenderTexture& faces, int32_t faceMask)
{
    camera.RenderToCubemap(&faces, faceMask);
}

Camera* gProbeCamera = nullptr;
} // namespace

// ---- Textures and the camera ----
RenderTexture* CreateReflectionProbeTexture(const RealtimeReflectionProbe& probe, bool useMipMaps)
{
    GfxDevice* device = FindGfxDevice();
    int32_t resolution = probe.resolution;
    if (resolution < kMinResolution)
    {
        WarningString(Format("The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                             "instead when baking the cubemap.",
                             kMinResolution, probe.name.c_str()),
                      probe.instanceID);
        resolution = kMinResolution;
    }
    else if (resolution > kMaxResolution)
    {
        WarningString(Format("The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                             "instead when baking the cubemap.",
                             kMaxResolution, probe.name.c_str()),
                      probe.instanceID);
        resolution = kMaxResolution;
    }
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->SetHideFlags(61);
    texture->SetName(probe.name.c_str());
    texture->SetWidth(resolution);
    texture->SetHeight(resolution);
    if (device != nullptr)
        texture->SetColorFormat(probe.hdr ? device->GetDefaultHDRRTFormat() : device->GetDefaultRTFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.type == 0 ? 4 : 2);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace && !probe.hdr);
    texture->SetMipMap(useMipMaps);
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
    gProbeCamera->SetEnabled(false);
    gameObject->GetTransform()->SetRotation(Quaternionf{});
    gProbeCamera->SetOrthographic(false);
    return gProbeCamera;
}

// ---- Requests ----
ReflectionProbeUpdater::~ReflectionProbeUpdater()
{
    ReleaseRenderTargets(false);
}

void ReflectionProbeUpdater::Enable(RealtimeReflectionProbe& probe)
{
    if (!IsEnabled(probe))
        m_Enabled.push_back(&probe);
}

void ReflectionProbeUpdater::Disable(RealtimeReflectionProbe& probe)
{
    m_Enabled.erase(std::remove(m_Enabled.begin(), m_Enabled.end(), &probe), m_Enabled.end());
    auto named = [&probe](const Request& request) { return request.probe == &probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), named), m_Immediate.end());
    m_TimeSliced.erase(std::remove_if(m_TimeSliced.begin(), m_TimeSliced.end(), named), m_TimeSliced.end());
    ReturnRenderTargets(probe);
}

bool ReflectionProbeUpdater::IsEnabled(const RealtimeReflectionProbe& probe) const
{
    return std::find(m_Enabled.begin(), m_Enabled.end(), &probe) != m_Enabled.end();
}

void ReflectionProbeUpdater::Update()
{
    for (RealtimeReflectionProbe* probe : m_Enabled)
        if (probe->mode == 1 && probe->refreshMode == 1)
            RequestUpdate(*probe, probe->timeSlicingMode, nullptr, 0);
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->UpdateRenderData();
    ProcessRequests();
}

int32_t ReflectionProbeUpdater::RequestUpdate(RealtimeReflectionProbe& probe, int32_t timeSlicingMode,
                                              Texture* targetTexture, int32_t flags)
{
    if (!IsEnabled(probe))
    {
        WarningString("Attempting to update a disabled Reflection Probe. Action will be ignored.", probe.instanceID);
        return probe.renderID;
    }
    if (probe.pendingUpdate && (flags & 1) == 0)
        return probe.renderID;
    probe.pendingUpdate = false;
    ReturnRenderTargets(probe);
    probe.targetTexture = targetTexture;
    if (timeSlicingMode == 2)
    {
        probe.updateRequested = true;
        const bool queued = std::any_of(m_Immediate.begin(), m_Immediate.end(),
                                        [&probe](const Request& request) { return request.probe == &probe; });
        if (probe.mode == 1 && !queued)
        {
            m_Immediate.push_back(Request{&probe, kAllFaces, kComplete});
            probe.pendingUpdate = true;
        }
    }
    else
    {
        if (timeSlicingMode == 1)
            for (int32_t face = 0; face < 6; ++face)
                m_TimeSliced.push_back(Request{&probe, 1 << face, kRenderFaces});
        else
            m_TimeSliced.push_back(Request{&probe, kAllFaces, kRenderFaces});
        m_TimeSliced.push_back(Request{&probe, kAllFaces, kFilterFirst});
        m_TimeSliced.push_back(Request{&probe, kAllFaces, kFilterSecondAndFinish});
        probe.pendingUpdate = true;
    }
    probe.renderID = CurrentFrame();
    return probe.renderID;
}

void ReflectionProbeUpdater::ProcessRequests()
{
    const QualitySettings* quality = GetQualitySettings();
    m_RealtimeEnabled = quality != nullptr && quality->GetLevelCount() > 0 && quality->GetCurrent().realtimeReflectionProbes;
    if (!m_RealtimeEnabled)
        return;
    const std::vector<Request> immediate = std::move(m_Immediate);
    m_Immediate.clear();
    for (const Request& request : immediate)
        Run(request);
    if (!m_TimeSliced.empty())
    {
        const Request front = m_TimeSliced.front();
        m_TimeSliced.pop_front();
        Run(front);
    }
}

void ReflectionProbeUpdater::Run(const Request& request)
{
    RealtimeReflectionProbe& probe = *request.probe;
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
int32_t ReflectionProbeUpdater::GetRenderTargets(RealtimeReflectionProbe& probe)
{
    struct KeyBytes
    {
        uint64_t device;
        int32_t type;
        int32_t resolution;
        uint8_t hdr;
        int32_t colorSpace;
        uint8_t linearNotHDR;
    } bytes{0, probe.type, probe.resolution, uint8_t(probe.hdr), GetActiveColorSpace(),
            uint8_t(GetActiveColorSpace() == kLinearColorSpace && !probe.hdr)};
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

void ReflectionProbeUpdater::ReturnRenderTargets(RealtimeReflectionProbe& probe)
{
    if (probe.renderTargets >= 0 && size_t(probe.renderTargets) < m_Pool.size())
        m_Pool[size_t(probe.renderTargets)].free = true;
    probe.renderTargets = -1;
}

void ReflectionProbeUpdater::RenderProbeFaces(RealtimeReflectionProbe& probe, int32_t faceMask)
{
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes != nullptr && ReflectionBounces() == 1)
        probes->UseBlackReflections();
    if (probe.renderTargets < 0)
        probe.renderTargets = GetRenderTargets(probe);
    ReflectionProbeRenderTargets& set = m_Pool[size_t(probe.renderTargets)];
    Camera* camera = GetReflectionProbeCamera();
    if (probe.type == 0 && set.faceTexture != nullptr && camera != nullptr)
    {
        set.faceTexture->DiscardContents(faceMask == kAllFaces, true);
        BeginReflectionProbeRender();
        QualitySettings* quality = GetQualitySettings();
        const float savedShadowDistance = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetShadowDistance() : 0.0f;
        if (quality != nullptr && quality->GetLevelCount() > 0)
            quality->SetShadowDistance(probe.shadowDistance);
        camera->GetGameObjectPtr()->GetTransform()->SetPosition(probe.position);
        camera->SetBackgroundColor(ColorRGBAf{probe.backgroundColor.r / 255.0f, probe.backgroundColor.g / 255.0f,
                                              probe.backgroundColor.b / 255.0f, 1.0f});
        camera->SetNear(probe.nearClip);
        camera->SetFar(probe.farClip);
        camera->SetClearFlags(uint32_t(probe.clearFlags));
        camera->SetCullingMask(probe.cullingMask);
        camera->SetAspect(1.0f);
        ++m_FaceRenders;
        (m_FaceRenderer != nullptr ? m_FaceRenderer : &RenderWithCamera)(*camera, *set.faceTexture, faceMask);
        if (quality != nullptr && quality->GetLevelCount() > 0)
            quality->SetShadowDistance(savedShadowDistance);
        EndReflectionProbeRender();
    }
    if (probes != nullptr && ReflectionBounces() == 1)
        probes->UpdateRenderData();
}

void ReflectionProbeUpdater::Filter(RealtimeReflectionProbe& probe, int32_t step)
{
    if (probe.renderTargets < 0)
        return;
    ReflectionProbeRenderTargets& set = m_Pool[size_t(probe.renderTargets)];
    if (set.faceTexture == nullptr || set.workTexture == nullptr || !set.faceTexture->GetMipMap())
        return;
    if (m_MipFilter != nullptr)
        m_MipFilter(*set.faceTexture, *set.workTexture, step);
}

void ReflectionProbeUpdater::FinishProbeUpdate(RealtimeReflectionProbe& probe)
{
    GfxDevice* device = FindGfxDevice();
    RenderTexture* faces = probe.renderTargets >= 0 ? m_Pool[size_t(probe.renderTargets)].faceTexture : nullptr;
    if (probe.targetTexture != nullptr && DereferenceInstanceID(probe.targetTexture->GetInstanceID()) != nullptr)
    {
        if (device != nullptr && faces != nullptr)
            device->CopyTexture(faces->GetTextureID(), probe.targetTexture->GetTextureID());
        if (probe.realtimeTexture != nullptr)
        {
            DeleteObject(probe.realtimeTexture);
            probe.realtimeTexture = nullptr;
        }
    }
    else
    {
        if (probe.realtimeTexture == nullptr)
            probe.realtimeTexture = CreateReflectionProbeTexture(probe, CanUseMipMaps());
        if (device != nullptr && faces != nullptr && probe.realtimeTexture != nullptr)
            device->CopyTexture(faces->GetTextureID(), probe.realtimeTexture->GetTextureID());
        probe.realtimeTextureValid = true;
        probe.pendingUpdate = false;
        probe.lastUpdateFrame = CurrentFrame();
    }
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->UpdateRenderData();
    probe.updateRequested = false;
    ReturnRenderTargets(probe);
}

void ReflectionProbeUpdater::ReleaseRenderTargets(bool destroyTextures)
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
    for (RealtimeReflectionProbe* probe : m_Enabled)
        probe->renderTargets = -1;
}

ReflectionProbeUpdater& GetReflectionProbeUpdater()
{
    static ReflectionProbeUpdater updater;
    return updater;
}
