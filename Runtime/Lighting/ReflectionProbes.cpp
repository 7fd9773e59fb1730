/*
 * Holds the enabled reflection probes, flattens them into arrays for rendering, and chooses and
 * weighs up to two cube probes for a renderer. AddProbe and RemoveProbe edit the list, and
 * UpdateRenderData rebuilds the arrays from it, handing probes their array index.
 * ResolveProbeAnchor and ComputeReflectionProbeBlend work from those indices, so an index is
 * meaningful only with the arrays of the same rebuild. Whatever has no usable probe or texture
 * falls back to the default record or to black. InitializeClass creates the single manager and
 * hooks it into the render loop; CleanupClass undoes this.
 */
#include "Runtime/Lighting/ReflectionProbes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Lighting/ReflectionProbeUpdates.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Null before InitializeClass and again after CleanupClass, so callbacks test it before use.
ReflectionProbes* gReflectionProbes = nullptr;

// Floor that keeps volumes used as divisors above zero. The candidate sort also compares it with a
// squared difference, so weights less than about 0.0032 apart count as equal there.
constexpr float kMinimumWeight = 0.00001f;
// Lightmap indices from this value up mean the renderer has no lightmap; lower ones refer to a
// real one.
constexpr uint16_t kFirstUnlitLightmapIndex = 0xFFFE;

Vector4f ToVector(const TextureDecodeValues& values)
{
    return Vector4f{values.x, values.y, values.z, values.w};
}

// Decode values of a cubemap at an intensity; none gives the plain values.
Vector4f DecodeValuesWithIntensity(const Texture* texture, float intensity)
{
    // Without a texture the intensity has no effect.
    if (texture == nullptr)
        return ToVector(GetTextureDecodeValues(0, false));
    // Both must hold: linear rendering and a texture whose stored colour space is not 0.
    const bool linear = GetActiveColorSpace() == kLinearColorSpace && texture->GetStoredColorSpace() != 0;
    return ToVector(DecodeTextureValue(texture->GetUsageMode(), linear, intensity));
}

// Extents are half sizes, so each axis adds a factor of 2: extents (1, 2, 3) give 8 * 6 = 48.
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
        // On one axis, centres 0 and 3 with extents 2 give low 1 and high 2, an overlap of length
        // 1.
        const float low = std::max(ac[axis] - ae[axis], bc[axis] - be[axis]);
        const float high = std::min(ac[axis] + ae[axis], bc[axis] + be[axis]);
        // The strict comparison lets touching boxes through with length 0; the minimum below then
        // lifts their zero product.
        if (high < low)
            return -1.0f;
        volume *= high - low;
    }
    return std::max(volume, kMinimumWeight);
}

// Shared faces count as contained, so two identical boxes contain each other and the caller's
// order of tests decides that case.
bool Contains(const AABB& outer, const AABB& inner)
{
    const Vector3f oMin = outer.m_Center - outer.m_Extent, oMax = outer.m_Center + outer.m_Extent;
    const Vector3f iMin = inner.m_Center - inner.m_Extent, iMax = inner.m_Center + inner.m_Extent;
    return oMin.x <= iMin.x && oMin.y <= iMin.y && oMin.z <= iMin.z && oMax.x >= iMax.x && oMax.y >= iMax.y &&
           oMax.z >= iMax.z;
}

// Replaces the entry's box by the smallest one around both boxes. On one axis, centre 0 with
// extent 5 and bounds at 6 with extent 2 span -5 to 8, giving centre 1.5 and extent 6.5. The
// centre moves, but the entry's probe position stays. The entry's box must be finite, since adding
// opposite infinities gives NaN.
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

// One probe considered for a renderer: its index into the cube arrays, and its overlap volume with
// the renderer's box, or 1 for an anchor probe.
struct Candidate
{
    int32_t probe;
    float weight;
    int32_t importance;
};

// The index is not checked, so it must come from the same data. Values are listed in the entry's
// field order; reordering its fields breaks this.
ReflectionProbeBlendEntry CubeEntry(const ReflectionProbeRenderData& data, int32_t probe)
{
    const AABB& box = data.cubeBounds[size_t(probe)];
    const CubeReflectionProbeData& cube = data.cubeData[size_t(probe)];
    return ReflectionProbeBlendEntry{box.m_Center, box.m_Extent, cube.textureID, cube.hdrDecode, cube.probePosition,
                                     cube.boxProjection};
}

// Leaves out the square root, which would not change which distance is smaller.
float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
} // namespace

// ---- Manager -----------------------------------------------------------------------------

void ReflectionProbeRenderData::CopyFrom(const ReflectionProbeRenderData& other)
{
    // The arrays travel together with the default record because probe indices are shared between
    // parallel arrays; copying only some would mismatch them.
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
    // Rebuilds at once, since the default record holds a resolved texture and decode values rather
    // than the instance ID.
    UpdateRenderData();
}

int32_t ReflectionProbes::GetDefaultReflectionTexture() const
{
    // The stored ID may name no existing cubemap, so it is resolved first; black stands in, and 0
    // is returned if that is missing too.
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
    // Clearing first gives the fields not set below their initial values.
    ClearProbeBlendRecord(record);
    // Both entries are filled because a renderer with a single candidate takes its second entry
    // from here.
    for (ReflectionProbeBlendEntry& entry : record.entries)
    {
        // An infinite box has no edge, so the default applies at any position.
        entry.boxExtents = Vector3f{infinity, infinity, infinity};
        entry.textureID = textureID;
        entry.hdrDecode = GetDefaultReflectionDecodeValues();
    }
}

ReflectionProbes::~ReflectionProbes()
{
    // The probes can outlive the manager, so they must not keep an index into arrays that are
    // about to go.
    for (ReflectionProbe* probe : m_EnabledProbes)
        probe->renderDataIndex = -1;
    ReleaseRenderTargets(false);
}

// Cube and card probes go to separate arrays, each numbered from 0: enabled probes cube, card,
// cube get indices 0, 0, 1. An index therefore says nothing without the probe's type. Nothing here
// runs on its own when a probe changes; the arrays keep old values until the next call.
void ReflectionProbes::UpdateRenderData()
{
    const size_t count = m_EnabledProbes.size();
    m_RenderData.cubeBounds.clear();
    m_RenderData.cubeData.clear();
    m_RenderData.cardTransforms.clear();
    m_RenderData.cardData.clear();
    m_RenderData.cubeBounds.reserve(count);
    m_RenderData.cubeData.reserve(count);
    m_RenderData.cardTransforms.reserve(count);
    m_RenderData.cardData.reserve(count);
    BuildDefaultBlendRecord();
    for (ReflectionProbe* probe : m_EnabledProbes)
    {
        if (probe->m_Type == ReflectionProbe::kTypeCube)
        {
            // Taken before the push, the size equals the slot filled below. Bounds and data must
            // grow in step, as readers use one index for both.
            SetProbeRenderData(*probe, int32_t(m_RenderData.cubeBounds.size()));
            AABB bounds;
            GetProbeBounds(*probe, bounds.m_Center, bounds.m_Extent);
            m_RenderData.cubeBounds.push_back(bounds);
            const Texture* texture = PPtr<Texture>::Dereference(GetProbeTexture(*probe));
            CubeReflectionProbeData cube;
            cube.textureID = texture != nullptr ? texture->GetTextureID().id : GetBlackCubeTextureID().id;
            cube.hdrDecode = GetProbeDecodeValues(*probe);
            cube.probePosition = probe->GetPosition();
            cube.boxProjection = probe->m_BoxProjection ? 1.0f : 0.0f;
            cube.importance = probe->m_Importance;
            m_RenderData.cubeData.push_back(cube);
        }
        else if (probe->m_Type == ReflectionProbe::kTypeCard)
        {
            SetProbeRenderData(*probe, int32_t(m_RenderData.cardTransforms.size()));
            const Transform* transform = probe->GetGameObjectPtr()->GetTransform();
            const Vector3f scale = transform->GetLossyScale();
            m_RenderData.cardTransforms.push_back(CardReflectionProbeTransform{
                transform->GetPosition(), transform->TransformDirection(Vector3f{0.0f, 0.0f, 1.0f})});
            const Texture* texture = PPtr<Texture>::Dereference(GetProbeTexture(*probe));
            CardReflectionProbeData card;
            // Dividing by the scale shortens the axis of a wide card: a scale of 4 gives a quarter
            // of the length. The 0.01 floor limits the opposite effect to 100 times and also
            // catches zero and negative scales.
            card.right = transform->TransformDirection(Vector3f{1.0f, 0.0f, 0.0f}) / std::max(scale.x, 0.01f);
            card.up = transform->TransformDirection(Vector3f{0.0f, 1.0f, 0.0f}) / std::max(scale.y, 0.01f);
            card.textureID = texture != nullptr ? texture->GetTextureID().id : GetBlackTextureID().id;
            card.hdrDecode = GetProbeDecodeValues(*probe);
            m_RenderData.cardData.push_back(card);
        }
    }
}

// ---- The enabled probes ----

void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    // Adding a probe twice has no effect. A new probe takes part in blending only after the next
    // UpdateRenderData.
    if (!IsEnabled(probe))
        m_EnabledProbes.push_back(&probe);
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    m_EnabledProbes.erase(std::remove(m_EnabledProbes.begin(), m_EnabledProbes.end(), &probe), m_EnabledProbes.end());
    // Requests hold plain pointers to the probe, so both queues must drop them before it can be
    // destroyed.
    auto named = [&probe](const Request& request) { return request.probe == &probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), named), m_Immediate.end());
    m_TimeSliced.erase(std::remove_if(m_TimeSliced.begin(), m_TimeSliced.end(), named), m_TimeSliced.end());
    // Its requests are gone, so nothing is pending any more.
    probe.pendingUpdate = false;
    // The other probes keep their indices, and the arrays still hold this probe's slot until the
    // next rebuild.
    probe.renderDataIndex = -1;
    ReturnRenderTargets(probe);
}

bool ReflectionProbes::IsEnabled(const ReflectionProbe& probe) const
{
    return std::find(m_EnabledProbes.begin(), m_EnabledProbes.end(), &probe) != m_EnabledProbes.end();
}

int32_t ReflectionProbes::GetProbeTexture(const ReflectionProbe& probe) const
{
    switch (probe.m_Mode)
    {
    case ReflectionProbe::kModeCustom:
        return probe.m_CustomBakedTexture.GetInstanceID();
    case ReflectionProbe::kModeRealtime:
        // A realtime probe shows black until its texture exists and is marked valid, so unfinished
        // contents are not displayed.
        if (probe.realtimeTexture != nullptr && probe.realtimeTextureValid)
            return probe.realtimeTexture->GetInstanceID();
        if (const Cubemap* black = GetBlackCubeTexture())
            return black->GetInstanceID();
        return 0;
    case ReflectionProbe::kModeBaked:
        return probe.m_BakedTexture.GetInstanceID();
    default:
        ErrorString(Format("Unknown probe mode: %d", int(probe.m_Mode)), probe.GetInstanceID());
        return 0;
    }
}

Vector4f ReflectionProbes::GetProbeDecodeValues(const ReflectionProbe& probe) const
{
    return DecodeValuesWithIntensity(PPtr<Texture>::Dereference(GetProbeTexture(probe)), probe.m_IntensityMultiplier);
}

void ReflectionProbes::GetProbeBounds(const ReflectionProbe& probe, Vector3f& center, Vector3f& extents) const
{
    // The box follows the probe's position only: no rotation or scale.
    center = probe.GetPosition() + probe.m_BoxOffset;
    // Negative sizes are accepted: (10, -4, 6) gives extents (5, 2, 3).
    extents = Vector3f{std::abs(probe.m_BoxSize.x), std::abs(probe.m_BoxSize.y), std::abs(probe.m_BoxSize.z)} * 0.5f;
}

namespace
{
// An anchor yields at most one probe, so the second slot is set to -1.
void LookUpNodeReflectionProbes(const Transform* anchor, const AABB& worldBounds, AABB& lookupBox,
                                int16_t probeIndices[2])
{
    const ProbeAnchorResult result = ResolveProbeAnchor(anchor, worldBounds);
    lookupBox = result.bounds;
    probeIndices[0] = int16_t(result.probeIndex);
    probeIndices[1] = -1;
}
} // namespace

void ReflectionProbes::InitializeClass()
{
    if (gReflectionProbes == nullptr)
        gReflectionProbes = new ReflectionProbes();
    GetGlobalCallbacks().activeSceneChanged.Register(&ReflectionProbes::OnActiveSceneChanged);
    // The hook reads the global pointer at each call instead of capturing the manager.
    RenderManager::SetAfterOffscreenCamerasHook([] {
        if (gReflectionProbes != nullptr)
            gReflectionProbes->Update();
    });
    SetRenderNodeReflectionProbeLookup(&LookUpNodeReflectionProbes);
}

void ReflectionProbes::CleanupClass()
{
    // Callbacks come off before the delete, so none can fire while the manager is being torn down.
    GetGlobalCallbacks().activeSceneChanged.Unregister(&ReflectionProbes::OnActiveSceneChanged);
    RenderManager::SetAfterOffscreenCamerasHook(nullptr);
    SetRenderNodeReflectionProbeLookup(nullptr);
    delete gReflectionProbes;
    gReflectionProbes = nullptr;
}

// Realtime probes keep render targets per scene.
void ReflectionProbes::OnActiveSceneChanged(int32_t, int32_t)
{
    if (gReflectionProbes != nullptr)
        gReflectionProbes->ReleaseRenderTargets(true);
}

// Overwrites the arrays in place, leaving bounds, indices and the default record alone. The effect
// lasts until the next UpdateRenderData.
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
    // One lightmap, baked or realtime, is enough to rule out light probes whatever the flags say:
    // index 3 in either field returns false.
    if (node.lightmapIndex < kFirstUnlitLightmapIndex || node.realtimeLightmapIndex < kFirstUnlitLightmapIndex)
        return false;
    const bool usesProbes = (node.flags & kRendererLightProbeUsageMask) != 0;
    // Each renderer flag counts only with its matching argument, and either pair suffices.
    return (usesProbes && usageFlag) || ((node.flags & kRendererSkipLightProbeSampling) != 0 && sampleFlag);
}

// Fills two entries and a weight that belongs to the first; the second gets the remainder. Usage 0
// takes the default record, usage 3 gives the first probe full weight, and usage 2 lets a lone
// probe fade into the default.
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
    // A valid anchor probe becomes the sole candidate without any overlap test, and usage 3 forces
    // its full weight. An index out of range falls through to the normal search.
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
        // Orders by importance, then overlap, then nearness of centres. At equal importance,
        // overlaps 10 and 10.002 differ by 0.000004 squared, below the threshold, so the closer
        // probe leads; 10 and 10.1 are decided by overlap. Complete ties keep the order in which
        // probes were enabled.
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

    // A flat renderer box has volume 0 and would otherwise cause a division by zero below.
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
        // A more important first probe, or one nested in the second, gets the share of the
        // renderer's box it covers: overlap 6 of volume 8 gives 0.75. If the second is the nested
        // one, its share is subtracted from 1. Otherwise the overlaps compete: 6 and 2 give 6 / 8
        // = 0.75, and the sum cannot be 0 because each overlap has a minimum.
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
        // With usage 2, a probe covering a quarter of the renderer weighs 0.25 and the default
        // reflection supplies the rest; otherwise a lone probe counts fully.
        out.blendWeight = usage == 2 ? std::clamp(w0 / volume, 0.0f, 1.0f) : 1.0f;
    }
    // Box projection needs the renderer inside the box, so the box is enlarged here. Only the
    // copies in the output change; the shared bounds stay as they are for other renderers.
    for (ReflectionProbeBlendEntry& entry : out.entries)
        if (entry.boxProjection > 0.0f)
            GrowToContain(entry, bounds);
}

// Without an anchor the renderer's own box is used. An anchor holding a cube probe selects that
// probe and leaves the box unmoved; any other shifts the box's centre and keeps its size.
ProbeAnchorResult ResolveProbeAnchor(const Transform* anchor, const AABB& rendererBounds)
{
    ProbeAnchorResult result;
    result.bounds = rendererBounds;
    if (anchor == nullptr)
        return result;
    const GameObject* gameObject = anchor->GetGameObjectPtr();
    const auto* probe = gameObject != nullptr ? static_cast<const ReflectionProbe*>(
                                                    gameObject->QueryComponentExactClassID(ClassID::ReflectionProbe))
                                              : nullptr;
    // Card indices refer to other arrays and -1 means no slot, so neither may be returned as a
    // cube index.
    if (probe != nullptr && probe->m_Type == ReflectionProbe::kTypeCube && probe->renderDataIndex >= 0)
    {
        result.probeIndex = probe->renderDataIndex;
        result.importance = probe->m_Importance;
        return result;
    }
    // No terrain in this system answers for its anchor; any other anchor moves the
    // renderer's box to its position.
    result.bounds.m_Center = anchor->GetPosition();
    return result;
}

// ---- Probe rendering depth ----
namespace
{
// A counter rather than a flag, so nested probe renders work: after two begins and one end,
// rendering is still reported. Each begin needs its end, or the state stays on.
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
