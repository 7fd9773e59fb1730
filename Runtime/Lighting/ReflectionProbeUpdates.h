#pragma once

#include "Runtime/Utilities/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class Camera;
class RenderTexture;
class Texture;

// The state of one reflection probe as the realtime updates read and write it.
// This system registers no probe component: whoever owns a probe enables it with
// the updater and keeps it alive while it is enabled.
struct RealtimeReflectionProbe
{
    // Settings.
    std::string name = "Reflection Probe";
    int32_t instanceID = 0;
    int32_t type = 0;          // 0 cube, 1 card
    int32_t mode = 1;          // 1 realtime
    int32_t refreshMode = 0;   // 1 every frame
    int32_t timeSlicingMode = 0; // 0 all faces at once, 1 individual faces, 2 no time slicing
    int32_t resolution = 128;
    bool hdr = true;
    float shadowDistance = 100.0f;
    ColorRGBA8 backgroundColor{49, 77, 121, 0};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    int32_t clearFlags = 1;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool occlusionCulling = true;
    Vector3f position{0.0f, 0.0f, 0.0f};

    // Run-time state.
    bool pendingUpdate = false;
    int32_t renderID = 0;
    bool updateRequested = false;
    int32_t renderTargets = -1; // index of the set in use
    Texture* targetTexture = nullptr;
    RenderTexture* realtimeTexture = nullptr;
    bool realtimeTextureValid = false;
    int32_t lastUpdateFrame = -1;
};

struct ReflectionProbeRenderTargets
{
    Hash128 key;
    bool free = false;
    RenderTexture* faceTexture = nullptr;
    RenderTexture* workTexture = nullptr;
    bool ownsTextures = true;
};

// The realtime update machinery of the reflection probes: update requests, time
// slicing over frames, the pool of render targets, the hidden probe camera, face
// rendering, mip filtering and the hand-over of the result to the probe.
class ReflectionProbeUpdater
{
public:
    enum StepKind : int32_t
    {
        kRenderFaces = 0,
        kFilterFirst = 1,
        kFilterSecondAndFinish = 2,
        kComplete = 3,
    };
    struct Request
    {
        RealtimeReflectionProbe* probe;
        int32_t faceMask;
        int32_t kind;
    };
    // Renders the faces of the mask into the cube texture with the camera.
    using FaceRenderer = void (*)(Camera& camera, RenderTexture& faces, int32_t faceMask);
    // One step of the cubemap mip filter over the face texture with its work buffer.
    using MipFilter = void (*)(RenderTexture& faces, RenderTexture& work, int32_t step);

    ~ReflectionProbeUpdater();

    void Enable(RealtimeReflectionProbe& probe);
    void Disable(RealtimeReflectionProbe& probe);
    // Every frame after the off-screen cameras.
    void Update();
    // Bit 0 of flags forces a new update while one is pending.
    int32_t RequestUpdate(RealtimeReflectionProbe& probe, int32_t timeSlicingMode, Texture* targetTexture,
                          int32_t flags);
    void ProcessRequests();
    int32_t GetRenderTargets(RealtimeReflectionProbe& probe);
    // Frees every set; destroys the textures of sets that own them when asked.
    void ReleaseRenderTargets(bool destroyTextures);

    void SetFaceRenderer(FaceRenderer renderer) { m_FaceRenderer = renderer; }
    void SetMipFilter(MipFilter filter) { m_MipFilter = filter; }
    size_t GetImmediateCount() const { return m_Immediate.size(); }
    size_t GetQueuedCount() const { return m_TimeSliced.size(); }
    const std::vector<ReflectionProbeRenderTargets>& GetPool() const { return m_Pool; }
    int32_t GetFaceRenderCount() const { return m_FaceRenders; }

private:
    bool IsEnabled(const RealtimeReflectionProbe& probe) const;
    void Run(const Request& request);
    void RenderProbeFaces(RealtimeReflectionProbe& probe, int32_t faceMask);
    void Filter(RealtimeReflectionProbe& probe, int32_t step);
    void FinishProbeUpdate(RealtimeReflectionProbe& probe);
    void ReturnRenderTargets(RealtimeReflectionProbe& probe);

    std::vector<RealtimeReflectionProbe*> m_Enabled;
    std::vector<Request> m_Immediate;
    std::deque<Request> m_TimeSliced;
    std::vector<ReflectionProbeRenderTargets> m_Pool;
    FaceRenderer m_FaceRenderer = nullptr;
    MipFilter m_MipFilter = nullptr;
    bool m_RealtimeEnabled = false;
    int32_t m_FaceRenders = 0;
};

// The probe render texture: the device's default (HDR) format, resolution limited
// to 16..2048 with a warning naming the probe.
RenderTexture* CreateReflectionProbeTexture(const RealtimeReflectionProbe& probe, bool useMipMaps);
// The hidden "Reflection Probes Camera" (created on first use, never renders alone).
Camera* GetReflectionProbeCamera();
ReflectionProbeUpdater& GetReflectionProbeUpdater();
