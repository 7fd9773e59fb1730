/*
 * Feeds the per-node shader inputs (lightmap scale and offset, LOD fade, spherical harmonics,
 * reflection probes and probe volumes) to the device's built-in values and the batch's property
 * sheet. Each input has a small state that remembers what was last written. Its reset function
 * must run first so that state and device agree; after that the setter returns false without
 * breaking the batch when nothing relevant changed, and otherwise flushes, writes and returns
 * true. The flush comes before the write because pending draws still rely on the old values. The
 * direct variants bypass the state and leave flushing to the caller.
 */
#include "Runtime/Rendering/PerObjectShaderData.h"

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace per_object_data
{
// A built-in vector with its index in the device block and its property name.
struct BuiltinVector
{
    // The index starts at -1 and both write methods ignore a negative index, so a name that gets
    // no slot in the device block turns them into no-ops.
    explicit BuiltinVector(const char* name) : property(FastPropertyName::GetID(name))
    {
        IsBuiltinVectorParam(name, &index);
    }
    void Write(RenderNodeBatcher& batcher, const Vector4f& value) const
    {
        if (index >= 0)
            batcher.SetBuiltinVector(index, property, value);
    }
    // Resets set the device's value alone: no batch is pending at a job's start.
    void WriteDevice(GfxDevice& device, const Vector4f& value) const
    {
        if (index >= 0)
            device.GetBuiltinValues().vectors[index] = value;
    }
    int32_t index = -1;
    FastPropertyName property;
};

const BuiltinVector& LightmapST()
{
    // Built on the first call rather than at program start. The language makes concurrent first
    // calls from several jobs wait for a single initialisation; the other accessors of this kind
    // rely on the same rule.
    static const BuiltinVector vector("roved_LightmapST");
    return vector;
}
const BuiltinVector& DynamicLightmapST()
{
    static const BuiltinVector vector("roved_DynamicLightmapST");
    return vector;
}
const BuiltinVector& LODFade()
{
    static const BuiltinVector vector("roved_LODFade");
    return vector;
}

// Compared with >=, so both 0xFFFE and 0xFFFF mean that a node has no lightmap.
constexpr uint16_t kNoLightmap = 0xFFFE;
// Scale 1, 1 and offset 0, 0 leave lightmap coordinates as they are.
const Vector4f kIdentityScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

// Zero is a class of its own, shared by negative zero, so going from no fade to any fade is seen
// as a change.
int SignClass(float x)
{
    return x < 0.0f ? -1 : (x > 0.0f ? 1 : 0);
}
} // namespace per_object_data

void ResetLightmapSTState(LightmapSTState& state, RenderNodeBatcher& batcher)
{
    using namespace per_object_data;
    batcher.Flush();
    LightmapST().WriteDevice(batcher.GetDevice(), kIdentityScaleOffset);
    DynamicLightmapST().WriteDevice(batcher.GetDevice(), kIdentityScaleOffset);
    // Marks the identity as present, so a first node without lightmaps needs no write and no
    // flush.
    state.identityWritten = true;
}

bool SetNodeLightmapST(LightmapSTState& state, RenderNodeBatcher& batcher, const RenderNode& node)
{
    using namespace per_object_data;
    // One valid index is enough to count as lit: a baked index of 0xFFFF with a realtime index of
    // 3 takes the lit path, unless the node ignores lightmaps.
    const bool unlit =
        (node.lightmapIndex >= kNoLightmap && node.realtimeLightmapIndex >= kNoLightmap) || node.lightmapIgnore != 0;
    if (unlit)
    {
        // A run of nodes without lightmaps passes through here untouched and can stay in one
        // batch.
        if (state.identityWritten)
            return false;
        batcher.Flush();
        LightmapST().Write(batcher, kIdentityScaleOffset);
        DynamicLightmapST().Write(batcher, kIdentityScaleOffset);
        state.identityWritten = true;
        return true;
    }
    // Lit nodes are not compared with the previous one: each flushes and writes, even when two in
    // a row have equal values.
    batcher.Flush();
    const float* st = node.lightmapScaleOffset;
    const float* dynamicST = node.realtimeLightmapScaleOffset;
    LightmapST().Write(batcher, Vector4f{st[0], st[1], st[2], st[3]});
    DynamicLightmapST().Write(batcher, Vector4f{dynamicST[0], dynamicST[1], dynamicST[2], dynamicST[3]});
    // Makes the next node without lightmaps write the identity again instead of inheriting this
    // node's offset.
    state.identityWritten = false;
    return true;
}

namespace per_object_data
{
Vector4f LODFadeVector(float fade)
{
    const float magnitude = std::fabs(fade);
    const float sixteenths = std::floor(16.0f * magnitude);
    const float quantised = sixteenths > 15.0f ? 0.9375f : sixteenths / 16.0f;
    return Vector4f{magnitude, quantised, 0.0f, 0.0f};
}
} // namespace per_object_data

void ResetLODFadeState(LODFadeState& state, RenderNodeBatcher& batcher)
{
    using namespace per_object_data;
    batcher.Flush();
    LODFade().WriteDevice(batcher.GetDevice(), LODFadeVector(0.0f));
    state.last = 0.0f;
}

bool SetLODFade(LODFadeState& state, RenderNodeBatcher& batcher, float fade)
{
    using namespace per_object_data;
    const int sign = SignClass(fade);
    // A change of sign class always writes. Within a class, positive fades are equal when they
    // fall in the same sixteenth: after 0.40 a fade of 0.43 is skipped (6.4 and 6.88 both floor to
    // 6), while 0.44 (7.04) is written. Negative fades must match to within 1e-6.
    if (sign == SignClass(state.last))
    {
        const bool same = sign == 0 || (sign < 0 && std::fabs(fade - state.last) <= 1e-6f) ||
                          (sign > 0 && std::floor(16.0f * fade) == std::floor(16.0f * state.last));
        if (same)
            return false;
    }
    batcher.Flush();
    LODFade().Write(batcher, LODFadeVector(fade));
    // Updated only on a write, so small steps are measured against the value the device really
    // holds and cannot creep past a threshold unnoticed.
    state.last = fade;
    return true;
}

void SetLODFadeDirect(GfxDevice& device, ShaderPassContext& context, float fade)
{
    using namespace per_object_data;
    // Only the device's value changes, not a batch sheet or an LODFadeState. A caller with a
    // batcher has to flush first, as DrawMotionRecord does.
    LODFade().WriteDevice(device, LODFadeVector(fade));
    // The cross-fade keywords the draw state's LOD bits stand for.
    SetLODFadeKeywords(context.keywords, fade);
}

uint32_t LODFadeDrawStateBits(float fade)
{
    // Bit 16 says that there is a fade and bit 17 that it is negative: 0.4 gives 0x10000, -0.4
    // gives 0x30000 and 0 gives 0.
    return (fade != 0.0f ? 1u << 16 : 0u) | (fade < 0.0f ? 1u << 17 : 0u);
}

float LODFadeFromDrawStateBits(uint32_t flags)
{
    // Bit 16 decides alone whether there is a fade; bit 17 without it still yields 0. The amount
    // is not stored in the bits, so 0.4 encoded and decoded comes back as 1.
    if ((flags & (1u << 16)) == 0)
        return 0.0f;
    return (flags & (1u << 17)) != 0 ? -1.0f : 1.0f;
}

namespace per_object_data
{
const BuiltinVector (&SHVectors())[7]
{
    // The order has to match the array in PackSHVectors, because SetSHDirect pairs names and
    // values by position.
    static const BuiltinVector vectors[7] = {BuiltinVector("roved_SHAr"), BuiltinVector("roved_SHAg"),
                                             BuiltinVector("roved_SHAb"), BuiltinVector("roved_SHBr"),
                                             BuiltinVector("roved_SHBg"), BuiltinVector("roved_SHBb"),
                                             BuiltinVector("roved_SHC")};
    return vectors;
}

void PackSHVectors(const SphericalHarmonicsL2& sh, Vector4f (&values)[7])
{
    const SHShaderConstants packed = PackSHShaderConstants(sh);
    const Vector4f all[7] = {packed.a[0], packed.a[1], packed.a[2], packed.b[0], packed.b[1], packed.b[2], packed.c};
    std::copy(all, all + 7, values);
}
} // namespace per_object_data

void ResetSHState(SHState& state, RenderNodeBatcher& batcher)
{
    using namespace per_object_data;
    batcher.Flush();
    // State and device both start at zero, so a first node whose coefficients are all zero is
    // skipped correctly.
    state.last = SphericalHarmonicsL2{};
    for (const BuiltinVector& vector : SHVectors())
        vector.WriteDevice(batcher.GetDevice(), Vector4f{});
}

bool SetSH(SHState& state, RenderNodeBatcher& batcher, const SphericalHarmonicsL2& sh)
{
    // A bytewise comparison is stricter than a numeric one: 0 and -0 count as different, which
    // costs a redundant write but never misses a change.
    if (std::memcmp(state.last.sh, sh.sh, sizeof(sh.sh)) == 0)
        return false;
    batcher.Flush();
    SetSHDirect(batcher.GetDevice(), batcher.GetBatchSheet(), sh);
    state.last = sh;
    return true;
}

void SetSHDirect(GfxDevice& device, ShaderPropertySheet& sheet, const SphericalHarmonicsL2& sh)
{
    using namespace per_object_data;
    Vector4f values[7];
    PackSHVectors(sh, values);
    sheet.ReservePropertyCount(7);
    for (int32_t i = 0; i < 7; ++i)
    {
        const BuiltinVector& vector = SHVectors()[i];
        // The device write is skipped for a name without a slot, but the sheet is keyed by
        // property and receives the value either way.
        vector.WriteDevice(device, values[i]);
        sheet.SetVector(vector.property, values[i], 0);
    }
}

// ---- Reflection probes ----

namespace per_object_data
{
struct ReflectionProbeProperties
{
    struct Probe
    {
        BuiltinVector hdr;
        BuiltinVector boxMax;
        BuiltinVector boxMin;
        BuiltinVector position;
        FastPropertyName texture;
        int32_t textureIndex = -1;
    };
    // The braces fill the members in declaration order (HDR, box maximum, box minimum, position,
    // texture), so reordering the struct would silently swap names. The texture indices keep their
    // -1 until the constructor body looks them up.
    Probe probes[2] = {
        {BuiltinVector("roved_SpecCube0_HDR"), BuiltinVector("roved_SpecCube0_BoxMax"),
         BuiltinVector("roved_SpecCube0_BoxMin"), BuiltinVector("roved_SpecCube0_ProbePosition"),
         FastPropertyName::GetID("roved_SpecCube0")},
        {BuiltinVector("roved_SpecCube1_HDR"), BuiltinVector("roved_SpecCube1_BoxMax"),
         BuiltinVector("roved_SpecCube1_BoxMin"), BuiltinVector("roved_SpecCube1_ProbePosition"),
         FastPropertyName::GetID("roved_SpecCube1")},
    };
    ReflectionProbeProperties()
    {
        IsBuiltinTexEnvParam("roved_SpecCube0", &probes[0].textureIndex);
        IsBuiltinTexEnvParam("roved_SpecCube1", &probes[1].textureIndex);
    }
};

const ReflectionProbeProperties& ReflectionProbeNames()
{
    static const ReflectionProbeProperties properties;
    return properties;
}

struct ReflectionProbeValues
{
    Vector4f hdr;
    Vector4f boxMax;
    Vector4f boxMin;
    Vector4f position;
};

// The second probe's box minimum carries 1 where the first carries the blend weight.
ReflectionProbeValues MakeReflectionProbeValues(const ReflectionProbeBlendEntry& entry, float boxMinW)
{
    const Vector3f& c = entry.boxCenter;
    const Vector3f& e = entry.boxExtents;
    ReflectionProbeValues values;
    values.hdr = entry.hdrDecode;
    // Centre and half-size become two corners: centre (0, 2, 0) with extents (5, 2, 5) gives a
    // maximum of (5, 4, 5) and a minimum of (-5, 0, -5).
    values.boxMax = Vector4f{c.x + e.x, c.y + e.y, c.z + e.z, 1.0f};
    values.boxMin = Vector4f{c.x - e.x, c.y - e.y, c.z - e.z, boxMinW};
    // The fourth component is not part of the position; it carries the entry's box projection
    // value.
    values.position = Vector4f{entry.probePosition.x, entry.probePosition.y, entry.probePosition.z, entry.boxProjection};
    return values;
}

// A null sheet writes the device alone, which the reset uses because no batch is there to receive
// the values.
void WriteReflectionProbes(GfxDevice& device, ShaderPropertySheet* sheet, const ReflectionProbeBlendRecord& block)
{
    BuiltinShaderParamValues& builtins = device.GetBuiltinValues();
    for (int32_t i = 0; i < 2; ++i)
    {
        const ReflectionProbeProperties::Probe& names = ReflectionProbeNames().probes[i];
        const ReflectionProbeBlendEntry& entry = block.entries[i];
        const ReflectionProbeValues values = MakeReflectionProbeValues(entry, i == 0 ? block.blendWeight : 1.0f);
        const std::pair<const BuiltinVector*, Vector4f> vectors[4] = {
            {&names.hdr, values.hdr}, {&names.boxMax, values.boxMax}, {&names.boxMin, values.boxMin},
            {&names.position, values.position}};
        for (const auto& [vector, value] : vectors)
        {
            vector->WriteDevice(device, value);
            if (sheet != nullptr)
                sheet->SetVector(vector->property, value, 0);
        }
        if (names.textureIndex >= 0)
        {
            // Texture and dimension are set as a pair, so the slot never describes a cube map with
            // the dimension of an earlier texture.
            builtins.textures[names.textureIndex].texture = TextureID{entry.textureID};
            builtins.textures[names.textureIndex].dimension = kTexDimCube;
        }
        if (sheet != nullptr)
            sheet->SetTextureID(names.texture, int32_t(entry.textureID), kTexDimCube);
    }
}
} // namespace per_object_data

void ResetReflectionProbeState(ReflectionProbeState& state, RenderNodeBatcher& batcher)
{
    batcher.Flush();
    const ReflectionProbes* probes = GetReflectionProbes();
    // The record is stored in the state before being written, since later comparisons are made
    // against the state and must reflect what the device holds. Without a probe manager a
    // value-initialised record stands in.
    state.last = probes != nullptr ? probes->GetRenderData().defaultRecord : ReflectionProbeBlendRecord{};
    per_object_data::WriteReflectionProbes(batcher.GetDevice(), nullptr, state.last);
}

bool SetReflectionProbes(ReflectionProbeState& state, RenderNodeBatcher& batcher,
                         const ReflectionProbeBlendRecord& block)
{
    // The record is floats and a texture ID only, so bytes compare as fields do
    // (and as the SH sets are compared).
    static_assert(sizeof(ReflectionProbeBlendRecord) == 2 * 15 * 4 + 4, "the record holds no padding");
    // The asserted size is two entries of fifteen 4-byte values plus the blend weight, 124 bytes.
    // A field added to the record trips the assertion, a reminder to check that comparing bytes is
    // still valid.
    if (std::memcmp(&state.last, &block, sizeof(block)) == 0)
        return false;
    batcher.Flush();
    ShaderPropertySheet& sheet = batcher.GetBatchSheet();
    // Two probes with four vectors and one texture each make ten properties.
    sheet.ReservePropertyCount(10);
    per_object_data::WriteReflectionProbes(batcher.GetDevice(), &sheet, block);
    state.last = block;
    return true;
}

// ---- Light probe proxy volumes ----

namespace per_object_data
{
struct ProbeVolumeProperties
{
    BuiltinVector min{"roved_ProbeVolumeMin"};
    BuiltinVector sizeInverse{"roved_ProbeVolumeSizeInv"};
    BuiltinVector params{"roved_ProbeVolumeParams"};
    FastPropertyName worldToObject = FastPropertyName::GetID("roved_ProbeVolumeWorldToObject");
    int32_t worldToObjectIndex = -1;
    FastPropertyName texture = FastPropertyName::GetID("roved_ProbeVolumeSH");
    int32_t textureIndex = -1;
    ProbeVolumeProperties()
    {
        IsBuiltinMatrixParam("roved_ProbeVolumeWorldToObject", &worldToObjectIndex);
        IsBuiltinTexEnvParam("roved_ProbeVolumeSH", &textureIndex);
    }
};

const ProbeVolumeProperties& ProbeVolume()
{
    static const ProbeVolumeProperties properties;
    return properties;
}

struct ProbeVolumeValues
{
    Vector4f min;
    Vector4f sizeInverse;
    Vector4f params;
};

ProbeVolumeValues MakeProbeVolumeValues(const ProxyVolumeRenderRecord& record, bool enabled)
{
    const float* c = record.center;
    const float* e = record.extents;
    ProbeVolumeValues values;
    // The minimum corner and inverse size map a position to 0..1 across the box. On one axis,
    // centre 10 and extent 2 give a minimum of 8 and an inverse of 0.5 / 2 = 0.25, so position 11
    // maps to (11 - 8) * 0.25 = 0.75.
    values.min = Vector4f{c[0] - e[0], c[1] - e[1], c[2] - e[2], 0.0f};
    const float lengthSquared = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    // The test looks at the length of the extents as a whole. A disabled volume, or one whose
    // extents are practically zero, gets an inverse size of 1 instead of a division.
    const bool sized = enabled && lengthSquared > 1e-5f * 1e-5f;
    values.sizeInverse =
        sized ? Vector4f{0.5f / e[0], 0.5f / e[1], 0.5f / e[2], 0.0f} : Vector4f{1.0f, 1.0f, 1.0f, 0.0f};
    // The first component is the on/off switch for the volume; the others say whether it works in
    // local space and how wide a texel is.
    values.params = Vector4f{enabled ? 1.0f : 0.0f, record.localSpace ? 1.0f : 0.0f, record.texelWidth, 0.0f};
    return values;
}

void WriteProbeVolumeDevice(GfxDevice& device, const ProxyVolumeRenderRecord& record, bool enabled)
{
    const ProbeVolumeProperties& names = ProbeVolume();
    const ProbeVolumeValues values = MakeProbeVolumeValues(record, enabled);
    names.min.WriteDevice(device, values.min);
    names.sizeInverse.WriteDevice(device, values.sizeInverse);
    names.params.WriteDevice(device, values.params);
    BuiltinShaderParamValues& builtins = device.GetBuiltinValues();
    if (names.worldToObjectIndex >= 0)
        builtins.matrices[names.worldToObjectIndex] = record.worldToGrid;
    if (names.textureIndex >= 0)
    {
        builtins.textures[names.textureIndex].texture = TextureID{record.textureID};
        builtins.textures[names.textureIndex].dimension = kTexDim3D;
    }
}
} // namespace per_object_data

void ResetProbeVolumeState(ProbeVolumeState& state, RenderNodeBatcher& batcher)
{
    batcher.Flush();
    // The value -2 matches neither a record index nor the -1 of a node without a volume, so the
    // first node after a reset always writes.
    state.lastIndex = -2;
    state.record.SetDefault();
    per_object_data::WriteProbeVolumeDevice(batcher.GetDevice(), state.record, false);
}

void GetProbeVolumeRecord(const ProxyVolumeContext& volumes, int32_t index, ProxyVolumeRenderRecord& out)
{
    // The sign is tested before the conversion to size_t, which would turn a negative index into a
    // huge one. An index outside the list yields the default record.
    if (index >= 0 && size_t(index) < volumes.records.size())
        out = volumes.records[size_t(index)];
    else
        out.SetDefault();
}

void SetProbeVolume(RenderNodeBatcher& batcher, const ProxyVolumeRenderRecord& record, bool enabled)
{
    using namespace per_object_data;
    // Writes without comparing anything; SetNodeProbeVolume is where unchanged nodes are filtered
    // out.
    batcher.Flush();
    WriteProbeVolumeDevice(batcher.GetDevice(), record, enabled);
    const ProbeVolumeProperties& names = ProbeVolume();
    const ProbeVolumeValues values = MakeProbeVolumeValues(record, enabled);
    ShaderPropertySheet& sheet = batcher.GetBatchSheet();
    sheet.SetVector(names.min.property, values.min, 0);
    sheet.SetVector(names.sizeInverse.property, values.sizeInverse, 0);
    sheet.SetVector(names.params.property, values.params, 0);
    // The matrix and texture are written for a disabled volume as well, so the sheet holds the
    // full set of five properties each time.
    sheet.SetMatrix(names.worldToObject, record.worldToGrid, 0);
    sheet.SetTextureID(names.texture, int32_t(record.textureID), kTexDim3D);
}

bool SetNodeProbeVolume(ProbeVolumeState& state, RenderNodeBatcher& batcher, const ProxyVolumeContext* volumes,
                        const RenderNode& node)
{
    const int32_t index = node.lightProbeProxyVolumeIndex;
    // Only the index is compared, not the record behind it, so a record edited under the same
    // index is not picked up until the index changes or the state is reset.
    if (index == state.lastIndex)
        return false;
    // For a node without a volume the previous record stays in the state and is written again, but
    // with the enabled value at 0 and the inverse size at 1.
    if (index != -1 && volumes != nullptr)
        GetProbeVolumeRecord(*volumes, index, state.record);
    SetProbeVolume(batcher, state.record, index != -1);
    state.lastIndex = index;
    return true;
}
