#include "Runtime/Lighting/ReflectionProbes.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Lighting/ReflectionProbeUpdates.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/ImageOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
ReflectionProbes* gReflectionProbes = nullptr;

constexpr float kMinimumWeight = 0.00001f;
constexpr uint16_t kFirstUnlitLightmapIndex = 0xFFFE;

Vector4f ToVector(const TextureDecodeValues& values)
{
    return Vector4f{values.x, values.y, values.z, values.w};
}

// Decode values of a cubemap at an intensity; none gives the plain values.
Vector4f DecodeValuesWithIntensity(const Texture* texture, float intensity)
{
    if (texture == nullptr)
        return ToVector(GetTextureDecodeValues(0, false));
    const bool linear = GetActiveColorSpace() == kLinearColorSpace && texture->GetStoredColorSpace() != 0;
    return ToVector(DecodeTextureValue(texture->GetUsageMode(), linear, intensity));
}

float Volume(const AABB& box)
{
    return 8.0f * box.m_Extent.x * box.m_Extent.y * box.m_Extent.z;
}

// The overlap's volume, at least the minimum when the boxes only touch; -1 apart.
float IntersectionVolume(const AABB& a, const AABB& b)
{
    float volume = 1.0f;
    const float ac[3] = {a.m_Center.x, a.m_Center.y, a.m_Center.z};
    const float ae[3] = {a.m_Extent.x, a.m_Extent.y, a.m_Extent.z};
    const float bc[3] = {b.m_Center.x, b.m_Center.y, b.m_Center.z};
    const float be[3] = {b.m_Extent.x, b.m_Extent.y, b.m_Extent.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = std::max(ac[axis] - ae[axis], bc[axis] - be[axis]);
        const float high = std::min(ac[axis] + ae[axis], bc[axis] + be[axis]);
        if (high < low)
            return -1.0f;
        volume *= high - low;
    }
    return std::max(volume, kMinimumWeight);
}

bool Contains(const AABB& outer, const AABB& inner)
{
    const Vector3f oMin = outer.m_Center - outer.m_Extent, oMax = outer.m_Center + outer.m_Extent;
    const Vector3f iMin = inner.m_Center - inner.m_Extent, iMax = inner.m_Center + inner.m_Extent;
    return oMin.x <= iMin.x && oMin.y <= iMin.y && oMin.z <= iMin.z && oMax.x >= iMax.x && oMax.y >= iMax.y &&
           oMax.z >= iMax.z;
}

void GrowToContain(ReflectionProbeBlendEntry& entry, const AABB& bounds)
{
    const Vector3f low{std::min(entry.boxCenter.x - entry.boxExtents.x, bounds.m_Center.x - bounds.m_Extent.x),
                       std::min(entry.boxCenter.y - entry.boxExtents.y, bounds.m_Center.y - bounds.m_Extent.y),
                       std::min(entry.boxCenter.z - entry.boxExtents.z, bounds.m_Center.z - bounds.m_Extent.z)};
    const Vector3f high{std::max(entry.boxCenter.x + entry.boxExtents.x, bounds.m_Center.x + bounds.m_Extent.x),
                        std::max(entry.boxCenter.y + entry.boxExtents.y, bounds.m_Center.y + bounds.m_Extent.y),
                        std::max(entry.boxCenter.z + entry.boxExtents.z, bounds.m_Center.z + bounds.m_Extent.z)};
    entry.boxCenter = (low + high) * 0.5f;
    entry.boxExtents = (high - low) * 0.5f;
}

struct Candidate
{
    int32_t probe;
    float weight;
    int32_t importance;
};

ReflectionProbeBlendEntry CubeEntry(const ReflectionProbeRenderData& data, int32_t probe)
{
    const AABB& box = data.cubeBounds[size_t(probe)];
    const CubeReflectionProbeData& cube = data.cubeData[size_t(probe)];
    return ReflectionProbeBlendEntry{box.m_Center, box.m_Extent, cube.textureID, cube.hdrDecode, cube.probePosition,
                                     cube.boxProjection};
}

float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
} // namespace

// ---- Manager -----------------------------------------------------------------------------

void ReflectionProbeRenderData::CopyFrom(const ReflectionProbeRenderData& other)
{
    cubeBounds.assign(other.cubeBounds.begin(), other.cubeBounds.end());
    cubeData.assign(other.cubeData.begin(), other.cubeData.end());
    cardTransforms.assign(other.cardTransforms.begin(), other.cardTransforms.end());
    cardData.assign(other.cardData.begin(), other.cardData.end());
    defaultRecord = other.defaultRecord;
}

ReflectionProbes* GetReflectionProbes()
{
    return gReflectionProbes;
}

void ReflectionProbes::SetDefaultReflection(int32_t cubemapInstanceID, float intensity)
{
    m_DefaultReflection = cubemapInstanceID;
    m_DefaultIntensity = intensity;
    UpdateRenderData();
}

int32_t ReflectionProbes::GetDefaultReflectionTexture() const
{
    if (PPtr<Cubemap>::Dereference(m_DefaultReflection) != nullptr)
        return m_DefaultReflection;
    const Cubemap* black = GetBlackCubeTexture();
    return black != nullptr ? black->GetInstanceID() : 0;
}

Vector4f ReflectionProbes::GetDefaultReflectionDecodeValues() const
{
    return DecodeValuesWithIntensity(PPtr<Cubemap>::Dereference(m_DefaultReflection), m_DefaultIntensity);
}

void ReflectionProbes::BuildDefaultBlendRecord()
{
    const Cubemap* cubemap = PPtr<Cubemap>::Dereference(m_DefaultReflection);
    const uint32_t textureID = cubemap != nullptr ? cubemap->GetTextureID().id : GetBlackCubeTextureID().id;
    const float infinity = std::numeric_limits<float>::infinity();
    ReflectionProbeBlendRecord& record = m_RenderData.defaultRecord;
    ClearProbeBlendRecord(record);
    for (ReflectionProbeBlendEntry& entry : record.entries)
    {
        entry.boxExtents = Vector3f{infinity, infinity, infinity};
        entry.textureID = textureID;
        entry.hdrDecode = GetDefaultReflectionDecodeValues();
    }
}

void ReflectionProbes::UpdateRenderData()
{
    // Without a probe component there are no enabled probes to list.
    m_RenderData.cubeBounds.clear();
    m_RenderData.cubeData.clear();
    m_RenderData.cardTransforms.clear();
    m_RenderData.cardData.clear();
    BuildDefaultBlendRecord();
}

void ReflectionProbes::InitializeClass()
{
    if (gReflectionProbes == nullptr)
        gReflectionProbes = new ReflectionProbes();
    GetGlobalCallbacks().activeSceneChanged.Register(&ReflectionProbes::OnActiveSceneChanged);
    RenderManager::SetAfterOffscreenCamerasHook([] { GetReflectionProbeUpdater().Update(); });
}

void ReflectionProbes::CleanupClass()
{
    GetGlobalCallbacks().activeSceneChanged.Unregister(&ReflectionProbes::OnActiveSceneChanged);
    RenderManager::SetAfterOffscreenCamerasHook(nullptr);
    GetReflectionProbeUpdater().ReleaseRenderTargets(false);
    delete gReflectionProbes;
    gReflectionProbes = nullptr;
}

// Realtime probes keep render targets per scene.
void ReflectionProbes::OnActiveSceneChanged(int32_t, int32_t)
{
    GetReflectionProbeUpdater().ReleaseRenderTargets(true);
}

void ReflectionProbes::UseBlackReflections()
{
    const uint32_t blackCube = GetBlackCubeTextureID().id;
    const uint32_t black = GetBlackTextureID().id;
    for (CubeReflectionProbeData& cube : m_RenderData.cubeData)
    {
        cube.textureID = blackCube;
        cube.hdrDecode = Vector4f{1.0f, 1.0f, 0.0f, 0.0f};
    }
    for (CardReflectionProbeData& card : m_RenderData.cardData)
    {
        card.textureID = black;
        card.hdrDecode = Vector4f{1.0f, 1.0f, 0.0f, 0.0f};
    }
}

// ---- Per renderer ------------------------------------------------------------------------

void ClearProbeBlendRecord(ReflectionProbeBlendRecord& record)
{
    record = ReflectionProbeBlendRecord();
}

bool RendererUsesLightProbes(const RenderNode& node, bool usageFlag, bool sampleFlag)
{
    if (node.lightmapIndex < kFirstUnlitLightmapIndex || node.realtimeLightmapIndex < kFirstUnlitLightmapIndex)
        return false;
    const bool usesProbes = (node.flags & kRendererLightProbeUsageMask) != 0;
    return (usesProbes && usageFlag) || ((node.flags & kRendererSkipLightProbeSampling) != 0 && sampleFlag);
}

void ComputeReflectionProbeBlend(const ReflectionProbeRenderData& data, const RenderNode& node,
                                 ReflectionProbeBlendRecord& out, int32_t anchorProbe)
{
    int32_t usage = int32_t((node.flags & kRendererReflectionProbeUsageMask) >> kRendererReflectionProbeUsageShift);
    if (usage == 0 || data.cubeBounds.empty())
    {
        out = data.defaultRecord;
        return;
    }
    const AABB& bounds = node.reflectionProbeLookupBox;
    dynamic_array<Candidate> candidates(kMemTempAlloc);
    if (anchorProbe >= 0 && size_t(anchorProbe) < data.cubeBounds.size())
    {
        candidates.push_back(Candidate{anchorProbe, 1.0f, data.cubeData[size_t(anchorProbe)].importance});
        usage = 3;
    }
    else
    {
        for (size_t i = 0; i < data.cubeBounds.size(); ++i)
        {
            const float overlap = IntersectionVolume(data.cubeBounds[i], bounds);
            if (overlap >= 0.0f)
                candidates.push_back(Candidate{int32_t(i), overlap, data.cubeData[i].importance});
        }
        std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
            if (a.importance != b.importance)
                return a.importance > b.importance;
            const float difference = a.weight - b.weight;
            if (difference * difference > kMinimumWeight)
                return a.weight > b.weight;
            return SquaredDistance(data.cubeBounds[size_t(a.probe)].m_Center, bounds.m_Center) <
                   SquaredDistance(data.cubeBounds[size_t(b.probe)].m_Center, bounds.m_Center);
        });
    }
    if (candidates.empty())
    {
        out = data.defaultRecord;
        return;
    }
    out.entries[0] = CubeEntry(data, candidates[0].probe);
    out.entries[1] = candidates.size() > 1 ? CubeEntry(data, candidates[1].probe) : data.defaultRecord.entries[1];

    const float volume = std::max(Volume(bounds), kMinimumWeight);
    const float w0 = candidates[0].weight;
    if (usage == 3)
    {
        out.blendWeight = 1.0f;
    }
    else if (candidates.size() > 1)
    {
        const float w1 = candidates[1].weight;
        const int32_t i0 = candidates[0].importance, i1 = candidates[1].importance;
        const AABB& box0 = data.cubeBounds[size_t(candidates[0].probe)];
        const AABB& box1 = data.cubeBounds[size_t(candidates[1].probe)];
        if (i0 > i1)
            out.blendWeight = w0 / volume;
        else if (i1 > i0)
            out.blendWeight = 1.0f - w1 / volume;
        else if (Contains(box1, box0))
            out.blendWeight = w0 / volume;
        else if (Contains(box0, box1))
            out.blendWeight = 1.0f - w1 / volume;
        else
            out.blendWeight = w0 / (w0 + w1);
    }
    else
    {
        out.blendWeight = usage == 2 ? std::clamp(w0 / volume, 0.0f, 1.0f) : 1.0f;
    }
    for (ReflectionProbeBlendEntry& entry : out.entries)
        if (entry.boxProjection > 0.0f)
            GrowToContain(entry, bounds);
}

// ---- Probe rendering depth ----
namespace
{
int32_t gReflectionProbeRenderDepth = 0;
} // namespace

void BeginReflectionProbeRender()
{
    ++gReflectionProbeRenderDepth;
}

void EndReflectionProbeRender()
{
    --gReflectionProbeRenderDepth;
}

bool IsRenderingReflectionProbe()
{
    return gReflectionProbeRenderDepth != 0;
}
