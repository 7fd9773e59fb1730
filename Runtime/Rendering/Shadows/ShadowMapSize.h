#pragma once

#include <cstdint>

// ---- Shadow map size, format and cascade splits ----------------------------------------------
// How large a light's shadow map is, in which render-texture format it is drawn
// and where the camera's cascades split the shadow distance. All of it is decided
// on the main thread when a light's shadow job starts.

struct QualitySetting;

struct ShadowMapSizeInput
{
    int32_t lightType = 1; // LightType: 0 spot, 1 directional, 2 point, 3 area
    // The camera's pixel size, and the light's screen rectangle as fractions of the
    // viewport (the larger of both eyes for a stereo camera).
    float cameraPixelWidth = 0.0f;
    float cameraPixelHeight = 0.0f;
    float lightScreenWidth = 1.0f;
    float lightScreenHeight = 1.0f;
    // 0 low to 3 very high (the light's, or the quality level's when the light has -1).
    int32_t resolutionLevel = 3;
    // A positive value replaces the screen-based estimate.
    int32_t customResolution = 0;
    float videoMemoryMB = 512.0f;
    int32_t maxRenderTextureSize = 4096;
    int32_t maxCubeMapSize = 1024;
};

// The side of the square map before format and budget: the screen-based estimate
// (or the custom resolution) clamped to the light type's limits.
int32_t CalculateShadowMapSide(const ShadowMapSizeInput& input);

// Render-texture formats a device can draw a point light's cube shadow map into.
struct ShadowFormatCaps
{
    bool nativeShadowMaps = true;
    bool cubeRenderTargets = true;
    bool pointShadowsInFormat0 = false; // the device asks for 4-byte colour cube maps
    bool supportsFormat[32] = {};
};

// The shadow map's render-texture format: 3 (native shadow map) or 1 (depth) for
// 2D maps; for point lights the first supported cube format. -1 when the device
// cannot draw the light's shadow map.
int32_t ChooseShadowMapFormat(int32_t lightType, const ShadowFormatCaps& caps);

// 30% of the video memory that textures and render textures do not use yet, in KiB.
int32_t CalculateShadowMapBudgetKB(float videoMemoryMB, uint64_t textureBytes, uint64_t renderTextureBytes);

// Halves both sides until the map fits the budget, or until a side was below 10
// before the last halving.
void FitShadowMapToBudget(int32_t& width, int32_t& height, int32_t format, bool cube, int32_t budgetKB);

// Sides below this give no shadow map at all.
inline constexpr int32_t kMinimumShadowMapSide = 5;

// Cascade splits: distances 0..count are near .. shadow distance, slots beyond the
// count grow by 1% each; fractions likewise from 0 to 1.
struct ShadowSplits
{
    int32_t cascadeCount = 1;
    float distances[5] = {};
    float fractions[5] = {};
};
void CalculateShadowSplits(int32_t cascadeCount, float nearPlane, float shadowDistance,
                           const QualitySetting& quality, ShadowSplits& out);

// Size and format together: false when the light gets no shadow map (no usable
// format, or a side below kMinimumShadowMapSide after fitting the budget).
struct ShadowMapPlan
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = -1;
    bool cube = false;
};
bool PlanShadowMap(const ShadowMapSizeInput& input, const ShadowFormatCaps& caps, int32_t cascadeCount,
                   int32_t budgetKB, ShadowMapPlan& out);
