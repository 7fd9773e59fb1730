/*
 * Reads and writes single light properties as floats for the animation module, choosing the
 * property by a hash of its path. The constructor hashes the path table once; GenerateBinding and
 * GetBindingType turn a path into a key and then into a target that carries the hash in its
 * address field, and GetFloatValue and SetFloatValue look that hash up again on each call. One
 * shared instance is created, registered and destroyed by the two Light functions at the end.
 */
#include "Runtime/Lighting/LightAnimationBinding.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <algorithm>
#include <cstring>
#include <new>

// The order here is the numbering: an entry's position must equal its Property value below,
// because FindProperty returns the position and the switches compare it with the enum.
const char* const LightPropertyBinding::kPropertyPaths[kPropertyCount] = {
    "m_Color.r",          "m_Color.g",        "m_Color.b",
    "m_Color.a",          "m_CookieSize",     "m_DrawHalo",
    "m_Intensity",        "m_Range",          "m_Shadows.m_Strength",
    "m_Shadows.m_Bias",   "m_Shadows.m_NormalBias", "m_Shadows.m_NearPlane",
    "m_SpotAngle",
};

namespace
{
enum Property : int32_t
{
    kColorR,
    kColorG,
    kColorB,
    kColorA,
    kCookieSize,
    kDrawHalo,
    kIntensity,
    kRange,
    kShadowStrength,
    kShadowBias,
    kShadowNormalBias,
    kShadowNearPlane,
    kSpotAngle,
};

uint32_t PathHash(const char* path)
{
    return CRCDone(CRCFeed(CRCBegin(), path, std::strlen(path)));
}

// No memory lies behind targetAddress. GetBindingType stores the 32-bit hash there as a
// pointer-sized integer, so narrowing it back loses nothing.
uint32_t HashOf(const CurveTarget& target)
{
    return uint32_t(reinterpret_cast<uintptr_t>(target.targetAddress));
}

LightPropertyBinding* gBinding = nullptr;
} // namespace

LightPropertyBinding::LightPropertyBinding()
{
    for (int32_t i = 0; i < kPropertyCount; ++i)
        m_Hashes[i] = PathHash(kPropertyPaths[i]);
}

int32_t LightPropertyBinding::FindProperty(uint32_t hash) const
{
    for (int32_t i = 0; i < kPropertyCount; ++i)
        if (m_Hashes[i] == hash)
            return i;
    return -1;
}

float LightPropertyBinding::GetFloatValue(const CurveTarget& target) const
{
    const int32_t property = FindProperty(HashOf(target));
    if (property < 0 || target.targetObject == nullptr)
        return 0.0f;
    const SharedLightData& data = static_cast<Light*>(target.targetObject)->GetLightData();
    switch (property)
    {
    case kColorR:
        return data.m_Color.r;
    case kColorG:
        return data.m_Color.g;
    case kColorB:
        return data.m_Color.b;
    case kColorA:
        return data.m_Color.a;
    case kCookieSize:
        return data.m_CookieSize;
    case kDrawHalo:
        return data.m_DrawHalo ? 1.0f : 0.0f;
    case kIntensity:
        return data.m_Intensity;
    case kRange:
        return data.GetReach();
    case kShadowStrength:
        return data.m_Shadows.m_Strength;
    case kShadowBias:
        return data.m_Shadows.m_Bias;
    case kShadowNormalBias:
        return data.m_Shadows.m_NormalBias;
    case kShadowNearPlane:
        return data.m_Shadows.m_NearPlane;
    // Only kSpotAngle is left for the default, so a property added to the table needs its own case
    // or it reads the spot angle.
    default:
        return data.m_SpotAngle;
    }
}

void LightPropertyBinding::SetFloatValue(const CurveTarget& target, float value) const
{
    const int32_t property = FindProperty(HashOf(target));
    if (property < 0 || target.targetObject == nullptr)
        return;
    Light& light = *static_cast<Light*>(target.targetObject);
    // The four colour channels come first in the enum, so property 0 to 3 doubles as the index
    // into channels: m_Color.b is 2 and replaces color.b.
    if (property <= kColorA)
    {
        // One channel replaced, the whole colour set: one full refresh per channel.
        ColorRGBAf color = light.GetColor();
        float* channels[4] = {&color.r, &color.g, &color.b, &color.a};
        *channels[property] = value;
        light.SetColor(color);
        return;
    }
    if (property == kIntensity)
    {
        light.SetIntensity(value);
        return;
    }
    // Colour and intensity have returned through their setters by now; the remaining fields are
    // written directly, so the cases make their refresh calls themselves.
    SharedLightData& data = light.GetWritableLightData();
    switch (property)
    {
    case kCookieSize:
        data.m_CookieSize = value;
        light.CheckConsistency();
        light.RefreshRenderData();
        break;
    case kDrawHalo:
        data.m_DrawHalo = value != 0.0f;
        light.UpdateHalo();
        break;
    case kRange:
        // A curve that dips to -0.5 stores 0, and the culling code then drops a point or spot
        // light as having no valid range.
        data.m_Range = std::max(value, 0.0f);
        light.RefreshRenderData();
        break;
    case kShadowStrength:
        data.m_Shadows.m_Strength = value;
        break;
    case kShadowBias:
        data.m_Shadows.m_Bias = value;
        break;
    case kShadowNormalBias:
        data.m_Shadows.m_NormalBias = value;
        break;
    case kShadowNearPlane:
        data.m_Shadows.m_NearPlane = value;
        break;
    default:
        data.m_SpotAngle = value;
        light.CheckConsistency();
        light.RefreshRenderData();
        break;
    }
}

bool LightPropertyBinding::GenerateBinding(const char* attribute, bool /*isObjectReference*/,
                                           CurveBindingKey& key) const
{
    key.attributeID = PathHash(attribute);
    return FindProperty(key.attributeID) >= 0;
}

int32_t LightPropertyBinding::GetBindingType(Object& /*targetObject*/, const CurveBindingKey& key,
                                             CurveTarget& target) const
{
    if (key.isObjectReference != 0)
        return kAnimationBindingUnbound;
    const int32_t property = FindProperty(key.attributeID);
    target.targetAddress = reinterpret_cast<void*>(uintptr_t(key.attributeID));
    if (property < 0)
        return kAnimationBindingUnbound;
    return property == kDrawHalo ? kAnimationBindingBool : kAnimationBindingFloat;
}

// ---- Registration ----
void Light::InitializeAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module nothing is allocated, so a later call can still register; once
    // gBinding is set, further calls change nothing.
    if (animation == nullptr || gBinding != nullptr)
        return;
    gBinding = new (ROVED_MALLOC_ALIGNED(kMemAnimation, sizeof(LightPropertyBinding), 16)) LightPropertyBinding();
    animation->RegisterAnimationBinding(ClassID::Light, 25, gBinding);
}

void Light::CleanupAnimationBinding()
{
    if (gBinding == nullptr)
        return;
    // Placement new into labelled memory calls for the matching pair: an explicit destructor call,
    // then a free with the same label.
    gBinding->~LightPropertyBinding();
    ROVED_FREE(kMemAnimation, gBinding);
    gBinding = nullptr;
}

LightPropertyBinding* GetLightPropertyBinding()
{
    return gBinding;
}
