#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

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

// The default reflection and the probe render data. No probe component exists in
// this build, so the probe arrays stay empty and every renderer samples the
// default reflection; the blending works on whatever the arrays hold.
class ReflectionProbes
{
public:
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

    static void InitializeClass();
    static void CleanupClass();
    static void OnActiveSceneChanged(int32_t previousScene, int32_t nextScene);

private:
    void BuildDefaultBlendRecord();

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    ReflectionProbeRenderData m_RenderData;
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
// Whether a node takes light-probe lighting (not lightmapped, and its probe usage
// or bit 12 of its flags asks for it with the matching flag).
bool RendererUsesLightProbes(const RenderNode& node, bool usageFlag, bool sampleFlag);
