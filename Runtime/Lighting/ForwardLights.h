#pragma once

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

struct RenderNode;
struct ShaderPassContext;
class LightmapSettings;
class LightProbes;
class RenderSettings;
struct LightProbeCoordinates;
struct Vector3f;

// The frame's snapshot for probe lighting: the scene's ambient probe, the
// realtime scale and, when the scene has light probes, the probe asset.
struct LightProbeContext
{
    SphericalHarmonicsL2 ambientSH;
    float indirectOutputScale = 1.0f;
    const LightProbes* probes = nullptr;

    void Init(const LightmapSettings* lightmapSettings, const RenderSettings* settings);
    // Finds the cell holding the position, walking from the hint; false (cell -1)
    // without probes or cells.
    bool LocateProbe(const Vector3f& position, int32_t hint, LightProbeCoordinates& coordinates) const;
    // A probe's baked lighting plus its realtime lighting at the realtime scale;
    // zero past the end.
    void GetProbeSH(int32_t probe, SphericalHarmonicsL2& result) const;
    // A renderer's cell: the coordinates its node carries, else located from its
    // hint at its bounds' centre.
    LightProbeCoordinates NodeCoordinates(const RenderNode& node) const;
    // The weighted sum of the cell's probe lighting; zero without a valid cell.
    void InterpolateSH(const LightProbeCoordinates& coordinates, SphericalHarmonicsL2& result) const;
    // 1 without occlusion data or past the end; else the probe's occlusion of the
    // light with the given baked index (1 for other lights).
    float GetProbeOcclusion(int32_t probe, int32_t bakedLightIndex) const;
    // 1 without occlusion data or a valid cell; else the weighted occlusion of
    // the light with the given baked index.
    float GetOcclusion(const LightProbeCoordinates& coordinates, int32_t bakedLightIndex) const;
};

// Flag word of a pass group (the low byte); the per-pixel limit is the upper 32 bits.
enum ForwardLightFlags : uint64_t
{
    kForwardRealtimeOnlyLights = 1u << 0,
    kForwardVertexLit = 1u << 1,
    kForwardNoPixelLights = 1u << 2,
    kForwardNoLights = 1u << 3,
    // The two light-probe flags of the pass group (RendererUsesLightProbes).
    kForwardProbeUsage = 1u << 4,
    kForwardProbeSampling = 1u << 5,
};

inline uint64_t MakeForwardLightSettings(uint32_t flags, uint32_t maxPixelLights)
{
    return uint64_t(flags) | (uint64_t(maxPixelLights) << 32);
}

// One renderer's lights, followed in the buffer by the per-pixel then per-vertex
// light pointers.
struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight = nullptr;
    int32_t pixelCount = 0;
    int32_t vertexCount = 0;
    float pixelFade = 1.0f;
    float vertexFade = 1.0f;
    float mainLightOcclusion = 1.0f;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
};
static_assert(sizeof(ForwardLightsBlock) == 144);

// Splits a renderer's importance-sorted lights into the main light, per-pixel,
// per-vertex and SH lights and appends the block; returns its offset in the buffer.
size_t ComputeForwardLights(dynamic_array<uint8_t>& buffer, const ForwardLightEntry* lights, int32_t count,
                            const ActiveLights& activeLights, const RenderNode& node, bool dropOffscreenLights,
                            uint64_t passSettings, const LightProbeContext& probes);
void AddLightToSH(const AABB& rendererBounds, const ActiveLight& light, ForwardLightsBlock& block, float weight);
// The four vertex lights and the main light of a forward base pass.
void SetupBasePassLights(const ForwardLightsBlock& block, ShaderPassContext& context,
                         const CookieTextureInfo& defaultSpot, const CookieTextureInfo& defaultPoint);
// Vertex-lit passes: up to eight lights in view space; 0 clears them. The packed
// lights are in world space with their final colours.
void SetupVertexLights(int32_t count, const LightShaderParams* lights, ShaderPassContext& context);
// Packs the records' lights, each colour times the record's fade with alpha 1.
void SetupVertexLightsFromActiveLights(int32_t count, const ActiveLight* const* lights, ShaderPassContext& context);
