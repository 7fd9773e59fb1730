/*
 * Decides how large a light's shadow map is, in which format it is drawn, and where cascades split
 * the shadow distance. PlanShadowMap chooses the format first, because a negative one ends the
 * plan, then takes the side from the custom resolution or the screen estimate, halves the height
 * for two cascades and shrinks the result to the memory budget. The functions keep no state
 * between calls. The budget and the splits are worked out by separate functions, and the caller
 * passes the budget in.
 */
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"

#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace shadow_size
{
constexpr float kLargeVideoMemoryMB = 480.0f;

int32_t NextPow2(int64_t value)
{
    // Zero and negative values stop here; cast to unsigned, a negative one would become huge.
    if (value <= 1)
        return 1;
    // The cap of 2^30 keeps the result inside int32_t.
    return int32_t(std::min<uint64_t>(std::bit_ceil(uint64_t(value)), uint64_t(1) << 30));
}

struct SideLimits
{
    int32_t minimum;
    int32_t maximum;
};

SideLimits LimitsFor(const ShadowMapSizeInput& input)
{
    const bool large = input.videoMemoryMB >= kLargeVideoMemoryMB;
    switch (input.lightType)
    {
    case kLightDirectional:
        return {32, std::min(large ? 4096 : 2048, input.maxRenderTextureSize)};
    case kLightPoint:
        return {16, std::min(large ? 1024 : 512, input.maxCubeMapSize)};
    default:
        return {16, std::min(large ? 2048 : 1024, input.maxRenderTextureSize)};
    }
}

// The estimate from the pixels the light covers: directional lights cover the
// whole view, local lights their screen rectangle.
int32_t ScreenEstimate(const ShadowMapSizeInput& input)
{
    // Each level below 3 halves the estimate: level 0 shifts by 3, so 8192 becomes 1024. The clamp
    // keeps the shift count valid for 32 bits.
    const int32_t shift = std::clamp(3 - input.resolutionLevel, 0, 31);
    if (input.lightType == kLightDirectional)
    {
        const int64_t side = int64_t(std::trunc(std::max(input.cameraPixelWidth, input.cameraPixelHeight)));
        // A 1920x1080 camera gives 1920 * 3.8 = 7296, rounded up to 8192 before the shift.
        return NextPow2(int64_t(std::trunc(double(side) * 3.8))) >> shift;
    }
    const float w = input.lightScreenWidth * input.cameraPixelWidth;
    const float h = input.lightScreenHeight * input.cameraPixelHeight;
    const float factor = input.lightType == kLightPoint ? 1.0f : 2.0f;
    return NextPow2(int64_t(std::trunc(factor * std::max(w, h)))) >> shift;
}
} // namespace shadow_size

int32_t CalculateShadowMapSide(const ShadowMapSizeInput& input)
{
    using namespace shadow_size;
    if (input.lightType == kLightArea)
        return 128;
    const SideLimits limits = LimitsFor(input);
    // A custom resolution skips the level's shift: 1000 becomes 1024 at every level.
    const int32_t estimate =
        input.customResolution > 0 ? NextPow2(input.customResolution) : ScreenEstimate(input);
    // The minimum is applied last, so it wins over a device maximum that is smaller still.
    return std::max(std::min(estimate, limits.maximum), limits.minimum);
}

int32_t ChooseShadowMapFormat(int32_t lightType, const ShadowFormatCaps& caps)
{
    if (lightType != kLightPoint)
        return caps.nativeShadowMaps ? kRTFormatShadowMap : kRTFormatDepth;
    if (!caps.cubeRenderTargets)
        return -1;
    if (caps.pointShadowsInFormat0)
        return caps.supportsFormat[0] ? 0 : -1;
    // The order is the preference: 12 is returned only where 14 is unsupported.
    for (const int32_t format : {14, 12, 15})
        if (caps.supportsFormat[format])
            return format;
    return -1;
}

int32_t CalculateShadowMapBudgetKB(float videoMemoryMB, uint64_t textureBytes, uint64_t renderTextureBytes)
{
    const double total = std::trunc(double(videoMemoryMB) * 1024.0);
    const double used = double((textureBytes + renderTextureBytes) / 1024);
    // With 512 MB in total and 200 MB used this is 0.3 * (524288 - 204800), cut to 95846. It turns
    // negative when more is used than the total, and then no size fits.
    return int32_t(std::trunc(0.3 * (total - used)));
}

void FitShadowMapToBudget(int32_t& width, int32_t& height, int32_t format, bool cube, int32_t budgetKB)
{
    for (;;)
    {
        const size_t sizeKB =
            GetRenderTextureMemorySize(width, height, 1, format, 1, cube ? kTexDimCube : kTexDim2D, false) / 1024;
        if (int64_t(sizeKB) < int64_t(budgetKB))
            return;
        // Tested before the halving, so a map that never fits goes 16, 8, 4 and stops;
        // PlanShadowMap then rejects the 4.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last)
            return;
    }
}

void CalculateShadowSplits(int32_t cascadeCount, float nearPlane, float shadowDistance, const QualitySetting& quality,
                           ShadowSplits& out)
{
    const int32_t n = std::clamp(cascadeCount, 1, 4);
    out.cascadeCount = n;
    out.distances[0] = nearPlane;
    out.fractions[0] = 0.0f;
    out.fractions[n] = 1.0f;
    if (n == 2)
        out.fractions[1] = quality.shadowCascade2Split;
    else if (n == 4)
    {
        out.fractions[1] = quality.shadowCascade4Split.x;
        out.fractions[2] = quality.shadowCascade4Split.y;
        out.fractions[3] = quality.shadowCascade4Split.z;
    }
    // Near 0.3, distance 100 and fraction 0.25 split at 0.3 + 99.7 * 0.25 = 25.225.
    for (int32_t k = 1; k < n; ++k)
        out.distances[k] = nearPlane + (shadowDistance - nearPlane) * out.fractions[k];
    out.distances[n] = shadowDistance;
    for (int32_t k = n + 1; k <= 4; ++k)
    {
        out.distances[k] = out.distances[k - 1] * 1.01f;
        out.fractions[k] = out.fractions[k - 1] * 1.01f;
    }
}

bool PlanShadowMap(const ShadowMapSizeInput& input, const ShadowFormatCaps& caps, int32_t cascadeCount,
                   int32_t budgetKB, ShadowMapPlan& out)
{
    out = ShadowMapPlan{};
    out.format = ChooseShadowMapFormat(input.lightType, caps);
    if (out.format < 0)
        return false;
    out.cube = input.lightType == kLightPoint;
    out.width = out.height = CalculateShadowMapSide(input);
    // Two cascades sit side by side.
    if (!out.cube && cascadeCount == 2)
        out.height /= 2;
    FitShadowMapToBudget(out.width, out.height, out.format, out.cube, budgetKB);
    return out.width >= kMinimumShadowMapSide && out.height >= kMinimumShadowMapSide;
}
