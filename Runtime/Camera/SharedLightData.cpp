/*
 * Keeps a light's stored settings usable and derives from them the values shaders read.
 * CheckConsistency belongs before Precalc, which divides by the sine and cosine of the half spot
 * angle without checking it. Precalc then fills the linear colour, spot factors, area range and
 * lastly the shader values, which also depend on the transform. SetTransform only stores its
 * matrices, so the shader values keep the old position until they are calculated again.
 * Command-buffer lists are copied and freed through two global hooks, each tested for null before
 * use.
 */
#include "Runtime/Camera/SharedLightData.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegreesToRadians = 2.0f * 3.1415927f / 360.0f;
// Light falls to 1/26 of its strength at its range.
constexpr float kAttenuationScale = 25.0f;
} // namespace

template <class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_CustomResolution, "m_CustomResolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
    transfer.Transfer(m_NearPlane, "m_NearPlane");
}
ROVED_INSTANTIATE_TRANSFER(ShadowSettings)

float CalculateAreaRange(const Vector2f& areaSize, float intensity)
{
    // The larger side counts, halved. With a 1 × 1 area and intensity 1 this is 0.5 × sqrt(200 -
    // 1) = 7.0533, the default m_AreaRange. The inner max keeps the root's argument from going
    // negative below intensity 0.005.
    return std::max(areaSize.x, areaSize.y) * 0.5f * std::sqrt(std::max(0.0f, intensity / 0.005f - 1.0f));
}

namespace
{
LightCommandBufferHooks gCommandBufferHooks;
}

void SetLightCommandBufferHooks(const LightCommandBufferHooks& hooks)
{
    // Replaces both hooks together, so one left null in the argument clears the one installed
    // before.
    gCommandBufferHooks = hooks;
}

SharedLightData::SharedLightData() = default;

SharedLightData::~SharedLightData()
{
    ReleaseCommandBuffers();
}

void SharedLightData::ReleaseCommandBuffers()
{
    if (m_CommandBuffers != nullptr && gCommandBufferHooks.destroy != nullptr)
        gCommandBufferHooks.destroy(m_CommandBuffers);
    // Clearing the pointer makes a second call harmless, so the destructor can follow an earlier
    // explicit release.
    m_CommandBuffers = nullptr;
}

// The base is default-constructed, not copied, so the copy starts with its own reference count.
// The list names the fields by hand: a new field must be added here or copies silently get its
// default.
SharedLightData::SharedLightData(const SharedLightData& other)
    : ThreadSharedObject(), m_OwnerID(other.m_OwnerID), m_Color(other.m_Color), m_CullingMask(other.m_CullingMask),
      m_Type(other.m_Type), m_Intensity(other.m_Intensity), m_Range(other.m_Range), m_AreaSize(other.m_AreaSize),
      m_SpotAngle(other.m_SpotAngle), m_CookieSize(other.m_CookieSize), m_SpotCotangent(other.m_SpotCotangent),
      m_SpotSecant(other.m_SpotSecant), m_RenderMode(other.m_RenderMode), m_Lightmapping(other.m_Lightmapping),
      m_HasCookie(other.m_HasCookie), m_DrawHalo(other.m_DrawHalo), m_BakedIndex(other.m_BakedIndex),
      m_Cookie(other.m_Cookie), m_Shadows(other.m_Shadows), m_ShaderParams(other.m_ShaderParams),
      m_LinearColor(other.m_LinearColor), m_AreaRange(other.m_AreaRange), m_LocalToWorld(other.m_LocalToWorld),
      m_WorldToLocal(other.m_WorldToLocal)
{
    // The initializer list leaves m_CommandBuffers out on purpose of ownership: each object frees
    // its own lists, so sharing the pointer would free them twice. Without lists or a copy hook
    // the copy holds null.
    if (other.m_CommandBuffers != nullptr && gCommandBufferHooks.copy != nullptr)
        m_CommandBuffers = gCommandBufferHooks.copy(*other.m_CommandBuffers);
}

void SharedLightData::ResetToDefaults()
{
    // The owner, cookie reference, baked index, transform, shader values and command buffers are
    // not reset here. The spot factors and area range below are the results Precalc gets for 30
    // degrees, a 1 × 1 area and intensity 1.
    m_Shadows = ShadowSettings();
    m_RenderMode = kLightRenderAuto;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_AreaSize = Vector2f{1.0f, 1.0f};
    m_SpotAngle = 30.0f;
    m_Range = 10.0f;
    m_CookieSize = 10.0f;
    m_Color = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f};
    m_SpotCotangent = 3.7320508f;
    m_SpotSecant = 1.0352762f;
    m_Lightmapping = kLightmappingRealtime;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_CullingMask = 0xFFFFFFFFu;
    m_LinearColor = ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f};
    m_AreaRange = 7.0533f;
}

void SharedLightData::SetTransform(const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    m_LocalToWorld = localToWorld;
    m_WorldToLocal = worldToLocal;
}

int32_t SharedLightData::GetShadowResolution(int32_t qualityResolution) const
{
    return m_Shadows.m_Resolution == -1 ? qualityResolution : m_Shadows.m_Resolution;
}

// ---- Validation ----------------------------------------------------------------------------

namespace
{
bool IsSingleLightmappingMode(int32_t mode)
{
    return mode == kLightmappingMixed || mode == kLightmappingBaked || mode == kLightmappingRealtime;
}
} // namespace

void SharedLightData::CheckConsistency()
{
    // Point lights project cube cookies, the others flat ones; spot cookies must
    // be square because the cone is.
    if (Texture* cookie = m_Cookie.Get())
    {
        // A point light with a flat texture and any other type with a cube map both lose their
        // cookie without a message; only the non-square spot cookie is logged.
        const bool isCube = cookie->IsDerivedFrom(ClassID::Cubemap);
        if ((m_Type == kLightPoint) != isCube)
        {
            m_Cookie = PPtr<Texture>();
        }
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorString("Spotlight cookies must be square (width and height must be equal)", m_OwnerID);
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, int32_t(kLightSpot), int32_t(kLightArea));
    // The modes are 1, 2 and 4, but a combined value such as 3 is not accepted and becomes
    // realtime.
    if (!IsSingleLightmappingMode(m_Lightmapping))
        m_Lightmapping = kLightmappingRealtime;
    m_Range = std::max(m_Range, 0.0f);
    m_AreaSize = Vector2f{std::max(m_AreaSize.x, 0.0f), std::max(m_AreaSize.y, 0.0f)};
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    // Between 1 and 179 degrees the half angle stays within 0.5 to 89.5, so neither the sine nor
    // the cosine that Precalc divides by reaches zero.
    m_SpotAngle = std::max(std::min(m_SpotAngle, 179.0f), 1.0f);

    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The lower limit shrinks with short ranges: range 2 allows a near plane of 0.02, while range
    // 10 and above stop at 0.1. It uses m_Range after its clamp, so it is never negative.
    const float nearest = std::min(m_Range * 0.01f, 0.1f);
    if (m_Shadows.m_NearPlane < nearest)
        m_Shadows.m_NearPlane = nearest;
    else if (m_Shadows.m_NearPlane > 10.0f)
        m_Shadows.m_NearPlane = 10.0f;
    m_Shadows.m_Strength = std::clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
}

// ---- Derived values --------------------------------------------------------------------

void SharedLightData::Precalc()
{
    m_HasCookie = m_Cookie.Get() != nullptr;
    m_LinearColor = ColorRGBAf{GammaToLinearSpace(m_Color.r * m_Intensity), GammaToLinearSpace(m_Color.g * m_Intensity),
                               GammaToLinearSpace(m_Color.b * m_Intensity), m_Color.a * m_Intensity};
    // Half the cone angle is used: 30 degrees gives 15, with cotangent 3.732 and secant 1.035.
    const float halfAngle = m_SpotAngle * 0.5f * kDegreesToRadians;
    m_SpotCotangent = std::cos(halfAngle) / std::sin(halfAngle);
    m_SpotSecant = 1.0f / std::cos(halfAngle);
    // The area range first: the shader values carry it as an area light's range.
    m_AreaRange = CalculateAreaRange(m_AreaSize, m_Intensity);
    CalculateShaderParams(m_ShaderParams);
}

void SharedLightData::CalculateShaderParams(LightShaderParams& params) const
{
    params.type = m_Type;
    const Vector3f position = GetWorldPosition();
    const Vector3f forward = GetForward();
    // Range 10 gives 25 / 100 = 0.25, and 1 / (1 + 0.25 × 10²) is the 1/26 named above. A zero
    // range gives 0 instead of a division by zero.
    const float attenuation = m_Range > 0.0f ? kAttenuationScale / (m_Range * m_Range) : 0.0f;
    switch (m_Type)
    {
    case kLightSpot:
        params.position = Vector4f{position.x, position.y, position.z, 1.0f};
        params.spotDirection = Vector4f{forward.x, forward.y, forward.z, 0.0f};
        params.spotAngle = m_SpotAngle;
        params.attenuation = attenuation;
        break;
    case kLightDirectional:
        // A directional light has no place, so the position carries its forward axis, and w = 0
        // tells it from the real positions with w = 1.
        params.position = Vector4f{forward.x, forward.y, forward.z, 0.0f};
        params.attenuation = 0.0f;
        params.spotAngle = -1.0f;
        params.spotDirection = Vector4f{1.0f, 0.0f, 0.0f, 0.0f};
        break;
    case kLightPoint:
        params.position = Vector4f{position.x, position.y, position.z, 1.0f};
        params.spotAngle = -1.0f;
        params.attenuation = attenuation;
        params.spotDirection = Vector4f{1.0f, 0.0f, 0.0f, 0.0f};
        break;
    case kLightArea:
        // Position, spot direction, spot angle and attenuation keep whatever the caller's struct
        // held; an area light gets only its type, colour and range.
        break;
    default:
        ErrorString("Unsupported light type", m_OwnerID);
        break;
    }
    ColorRGBAf color{m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity,
                     m_Color.a * m_Intensity};
    // Intensity is multiplied in before the conversion, as for m_LinearColor, but here the
    // conversion depends on the active colour space.
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    params.color = color;
    params.range = GetReach();
}
