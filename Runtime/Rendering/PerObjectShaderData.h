#pragma once

#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Math/SphericalHarmonics.h"

#include <cstdint>

class GfxDevice;
class RenderNodeBatcher;
struct RenderNode;

// ---- Per-object shader values ------------------------------------------------------------------
// Each state remembers the last value it wrote so that runs of objects with the same
// value cost no upload and do not break batches; a write flushes the batcher's
// pending nodes first and goes to the device and to the batch sheet.

struct LightmapSTState
{
    bool identityWritten = false;
};
// Writes (1, 1, 0, 0) to both lightmap scale-offsets.
void ResetLightmapSTState(LightmapSTState& state, RenderNodeBatcher& batcher);
// The node's scale-offsets, or the identity for a node without lightmaps (written
// only when not already there). Returns whether anything was written.
bool SetNodeLightmapST(LightmapSTState& state, RenderNodeBatcher& batcher, const RenderNode& node);

struct LODFadeState
{
    float last = 0.0f;
};
void ResetLODFadeState(LODFadeState& state, RenderNodeBatcher& batcher);
// Uploads "roved_LODFade" unless the value stays in the same sixteenth (positive),
// within 1e-6 (negative) or zero. Returns whether it uploaded.
bool SetLODFade(LODFadeState& state, RenderNodeBatcher& batcher, float fade);
// Writes "roved_LODFade" to the device alone and sets the cross-fade keyword of the
// value's sign (LOD_FADE_CROSSFADE positive, LOD_FADE_PERCENTAGE negative).
struct ShaderPassContext;
void SetLODFadeDirect(GfxDevice& device, ShaderPassContext& context, float fade);
// The draw-state flag bits a node's LOD fade selects: 16 when it fades, 17 as well
// when the fade is negative (a percentage fade).
uint32_t LODFadeDrawStateBits(float fade);
// The value those bits stand for, -1, 0 or 1: what a loop drawing each object
// alone hands to SetLODFadeDirect, so that the keyword follows the draw state.
float LODFadeFromDrawStateBits(uint32_t flags);

struct SHState
{
    SphericalHarmonicsL2 last;
};
// Forgets the last set (a zero set) and zeroes the seven spherical-harmonics
// vectors on the device.
void ResetSHState(SHState& state, RenderNodeBatcher& batcher);
// Writes the coefficients into the seven vectors as shaders read them, on the
// device and in the batch sheet, unless they equal the last set bit for bit;
// pending nodes are flushed first. Returns whether it uploaded.
bool SetSH(SHState& state, RenderNodeBatcher& batcher, const SphericalHarmonicsL2& sh);
// The same seven vectors into the device's block and the sheet, without a batcher.
class ShaderPropertySheet;
void SetSHDirect(GfxDevice& device, ShaderPropertySheet& sheet, const SphericalHarmonicsL2& sh);

// ---- Reflection probes ----
struct ReflectionProbeState
{
    ReflectionProbeBlendRecord last;
};
// Takes the default reflection (the render settings' default cube, or an empty
// block before the probes exist) and writes it to the device.
void ResetReflectionProbeState(ReflectionProbeState& state, RenderNodeBatcher& batcher);
// Writes the block's box, decode and position vectors and its two cube textures to
// the device and the batch sheet unless the block equals the last upload bit for
// bit; pending nodes are flushed first. Returns whether it uploaded.
bool SetReflectionProbes(ReflectionProbeState& state, RenderNodeBatcher& batcher,
                         const ReflectionProbeBlendRecord& block);

// ---- Light probe proxy volumes ----
struct ProbeVolumeState
{
    // The index last uploaded (-2 before any) and the record last looked up.
    int32_t lastIndex = -2;
    ProxyVolumeRenderRecord record;
};
// Writes the default record, disabled, to the device.
void ResetProbeVolumeState(ProbeVolumeState& state, RenderNodeBatcher& batcher);
// The record of the volume at the index; the default record outside the list.
void GetProbeVolumeRecord(const ProxyVolumeContext& volumes, int32_t index, ProxyVolumeRenderRecord& out);
// Flushes pending nodes and writes the record's values to the device and the batch sheet.
void SetProbeVolume(RenderNodeBatcher& batcher, const ProxyVolumeRenderRecord& record, bool enabled);
// The node's volume: an index of -1 keeps the record last looked up, disabled;
// uploads when the index differs from the last one. Returns whether it uploaded.
bool SetNodeProbeVolume(ProbeVolumeState& state, RenderNodeBatcher& batcher, const ProxyVolumeContext* volumes,
                        const RenderNode& node);
