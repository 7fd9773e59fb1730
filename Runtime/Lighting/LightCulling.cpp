#include "Runtime/Lighting/LightCulling.h"

#include "Runtime/Lighting/Light.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
// Shadow-casting directional lights dominate the choice of the main light.
constexpr float kShadowCasterWeight = 16.0f;

float Luminance(const ColorRGBAf& color)
{
    return 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
}
} // namespace

// ---- Light list queries ----------------------------------------------------------------

bool IsLightRangeValid(const SharedLightData& light)
{
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return light.m_Range >= 0.001f && light.m_SpotAngle >= 0.001f;
    return true;
}

bool IsLightRealtimeForCamera(const SharedLightData& light, uint32_t cameraCullingMask)
{
    if (light.m_Type == kLightArea)
        return false;
    if (light.m_BakedIndex >= 0 && light.m_Lightmapping != kLightmappingMixed)
        return false;
    if ((light.m_CullingMask & cameraCullingMask) == 0)
        return false;
    if (light.m_Intensity < 0.001f)
        return false;
    return IsLightRangeValid(light);
}

int32_t FindBrightestLight(const SharedLightData* const* lights, int32_t count)
{
    int32_t best = -1;
    float bestScore = -1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.m_RenderMode == kLightRenderNotImportant)
            continue;
        float score = light.m_Intensity * Luminance(light.m_Color);
        if (light.m_Shadows.m_Type != 0)
            score *= kShadowCasterWeight;
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

Light* FindMainLight(bool onlyRealtime)
{
    dynamic_array<Light*> candidates(kMemTempAlloc);
    dynamic_array<const SharedLightData*> data(kMemTempAlloc);
    candidates.reserve(8);
    data.reserve(8);
    LightManager::ForEachLight([&](Light& light) {
        const SharedLightData& shared = light.GetLightData();
        if (shared.m_Type != kLightDirectional)
            return;
        if (onlyRealtime && !IsLightRealtimeForCamera(shared, 0xFFFFFFFFu))
            return;
        candidates.push_back(&light);
        data.push_back(&shared);
    });
    const int32_t index = FindBrightestLight(data.data(), int32_t(data.size()));
    return index >= 0 ? candidates[size_t(index)] : nullptr;
}
