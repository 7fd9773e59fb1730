#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>
#include <deque>
#include <vector>

class Camera;
class RenderTexture;
class Texture;
class Transform;
struct RenderNode;

// One reflection source as a renderer samples it.
struct ReflectionProbeBlendEntry
{
    Vector3f boxCenter{0.0f, 0.0f, 0.0f};
    Vector3f boxExtents{0.0f, 0.0f, 0.0f};
    uint32_t textureID = 0;
    Vector4f hdrDecode;
    Vector3f probePosition{0.0f, 0.0f, 0.0f};
    float boxProjection = 0.0f;
};

// The one or two reflections a renderer samples and the weight of the first.
struct ReflectionProbeBlendRecord
{
    ReflectionProbeBlendEntry entries[2];
    float blendWeight = 0.0f;
};

struct CubeReflectionProbeData
{
    uint32_t textureID = 0;
    Vector4f hdrDecode;
    Vector3f probePosition{0.0f, 0.0f, 0.0f};
    float boxProjection = 0.0f;
    int32_t importance = 0;
};

struct CardReflectionProbeTransform
{
    Vector3f position;
    Vector3f forward;
};

struct CardReflectionProbeData
{
    Vector3f right;
    Vector3f up;
    uint32_t textureID = 0;
    Vector4f hdrDecode;
};

// Flat parallel arrays, so that each frame's snapshot is a few block copies.
struct ReflectionProbeRenderData
{
    dynamic_array<AABB> cubeBounds{kMemRenderer};
    dynamic_array<CubeReflectionProbeData> cubeData{kMemRenderer};
    dynamic_array<CardReflectionProbeTransform> cardTransforms{kMemRenderer};
    dynamic_array<CardReflectionProbeData> cardData{kMemRenderer};
    ReflectionProbeBlendRecord defaultRecord;

    void CopyFrom(const ReflectionProbeRenderData& other);
};

// The render-target set a probe renders into: the faces (which, filtered, receive
// the mip chain) and the filter's work buffer.
struct ReflectionProbeRenderTargets
{
    Hash128 key;
    bool free = false;
    RenderTexture* faceTexture = nullptr;
    RenderTexture* workTexture = nullptr;
    bool ownsTextures = true;
};

// The one manager of specular reflections: the default reflection, the enabled
// probes, the render data the renderers blend from, and the realtime updates
// (requests, time slicing over frames, the render-target pool, face rendering,
// mip filtering and the hand-over of the result to the probe).
class ReflectionProbes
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
        ReflectionProbe* probe;
        int32_t faceMask;
        int32_t kind;
    };
    // Renders the faces of the mask into the cube texture with the camera.
    using FaceRenderer = void (*)(Camera& camera, RenderTexture& faces, int32_t faceMask);
    // One step of the cubemap mip filter over the face texture with its work buffer.
    using MipFilter = void (*)(RenderTexture& faces, RenderTexture& work, int32_t step);

    ~ReflectionProbes();

    void SetDefaultReflection(int32_t cubemapInstanceID, float intensity);
    void UpdateRenderData();
    // Every probe entry shows the black texture, so that a probe being rendered
    // reflects no other (the next UpdateRenderData restores them).
    void UseBlackReflections();
    // The default cubemap when it resolves, else the built-in black cube.
    int32_t GetDefaultReflectionTexture() const;
    Vector4f GetDefaultReflectionDecodeValues() const;
    const ReflectionProbeRenderData& GetRenderData() const { return m_RenderData; }
    ReflectionProbeRenderData& GetRenderData() { return m_RenderData; }

    // ---- The enabled probes ----
    void AddProbe(ReflectionProbe& probe);
    // Drops the probe with its queued requests and returns its render targets.
    void RemoveProbe(ReflectionProbe& probe);
    bool IsEnabled(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetEnabledProbes() const { return m_EnabledProbes; }
    // The texture a probe shows by its mode (instance ID, 0 for none).
    int32_t GetProbeTexture(const ReflectionProbe& probe) const;
    Vector4f GetProbeDecodeValues(const ReflectionProbe& probe) const;
    void GetProbeBounds(const ReflectionProbe& probe, Vector3f& center, Vector3f& extents) const;
    void SetProbeRenderData(ReflectionProbe& probe, int32_t index) { probe.renderDataIndex = index; }

    // ---- Realtime updates ----
    // Every frame after the off-screen cameras.
    void Update();
    void QueueEveryFrameProbes();
    // Bit 0 of flags forces a new update while one is pending.
    int32_t RequestUpdate(ReflectionProbe& probe, int32_t timeSlicingMode, Texture* targetTexture, int32_t flags);
    void ProcessRequests();
    int32_t GetRenderTargets(ReflectionProbe& probe);
    // Frees every set; destroys the textures of sets that own them when asked.
    void ReleaseRenderTargets(bool destroyTextures);

    void SetFaceRenderer(FaceRenderer renderer) { m_FaceRenderer = renderer; }
    // The rendering module installs the cubemap filter (before or after the manager exists).
    static void SetMipFilter(MipFilter filter);
    size_t GetImmediateCount() const { return m_Immediate.size(); }
    size_t GetQueuedCount() const { return m_TimeSliced.size(); }
    const std::vector<ReflectionProbeRenderTargets>& GetPool() const { return m_Pool; }

    static void InitializeClass();
    static void CleanupClass();
    static void OnActiveSceneChanged(int32_t previousScene, int32_t nextScene);

private:
    void BuildDefaultBlendRecord();
    void Run(const Request& request);
    void RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask);
    void Filter(ReflectionProbe& probe, int32_t step);
    void FinishProbeUpdate(ReflectionProbe& probe);
    void ReturnRenderTargets(ReflectionProbe& probe);

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    ReflectionProbeRenderData m_RenderData;
    dynamic_array<ReflectionProbe*> m_EnabledProbes{kMemDynamicArray};
    std::vector<Request> m_Immediate;
    std::deque<Request> m_TimeSliced;
    std::vector<ReflectionProbeRenderTargets> m_Pool;
    FaceRenderer m_FaceRenderer = nullptr;
};

// Null before class initialisation and after cleanup.
ReflectionProbes* GetReflectionProbes();

// Non-zero while a reflection probe renders (nested renders count up); sky shaders
// then see a black sun.
void BeginReflectionProbeRender();
void EndReflectionProbeRender();
bool IsRenderingReflectionProbe();

void ClearProbeBlendRecord(ReflectionProbeBlendRecord& record);
// Which reflections the node samples (its usage: 0 off, 1 blend probes, 2 blend
// probes and the default, 3 single probe). An anchor probe index of 0 or more
// stands for the node's own probe.
void ComputeReflectionProbeBlend(const ReflectionProbeRenderData& data, const RenderNode& node,
                                 ReflectionProbeBlendRecord& out, int32_t anchorProbe = -1);
// Where a renderer looks for its reflections: the bounds used for the probe
// selection and, when its anchor carries a cube probe with render data, that probe.
struct ProbeAnchorResult
{
    AABB bounds;
    int32_t probeIndex = -1;
    int32_t importance = -1;
};
ProbeAnchorResult ResolveProbeAnchor(const Transform* anchor, const AABB& rendererBounds);
// Whether a node takes light-probe lighting (not lightmapped, and its probe usage
// or bit 12 of its flags asks for it with the matching flag).
bool RendererUsesLightProbes(const RenderNode& node, bool usageFlag, bool sampleFlag);
