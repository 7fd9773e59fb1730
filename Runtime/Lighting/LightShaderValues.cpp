/*
 * Turns a light into the values its shader pass reads: color, position or direction,
 * world-to-light matrix, keyword and cookie texture. SetupAddPassLight does this for a whole pass,
 * calling ComputeLightMatrix, SetLightKeywords and SetupLightColorAndCookie and writing to the
 * device's built-in values and the pass context. The cookies it takes are CookieTextureInfo
 * records, the kind SetupCookieTextureInfo fills. The other functions stand apart: they set and
 * clear a light's scissor rectangle and compute attenuation and ranking weights.
 */
#include "Runtime/Lighting/LightShaderValues.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr float kAttenuationScale = 25.0f;
// Must match the number of LightKeywordIndex entries: SetLightKeywords clears the indices below
// it, so a keyword left out would stay on for the next light.
constexpr int32_t kLightKeywordCount = 5;
enum LightKeywordIndex : int32_t
{
    kSpotKeyword = 0,
    kDirectionalKeyword = 1,
    kDirectionalCookieKeyword = 2,
    kPointKeyword = 3,
    kPointCookieKeyword = 4,
};

FastPropertyName LightTexture0()
{
    // Built on the first call and shared afterwards, so later lights skip the Init.
    static const FastPropertyName name = [] {
        FastPropertyName n;
        n.Init("_LightTexture0");
        return n;
    }();
    return name;
}

void SetCookieTexture(ShaderPassContext& context, const CookieTextureInfo& info)
{
    if (context.globalProperties == nullptr)
        return;
    ShaderTextureSource source;
    source.textureID = int32_t(info.textureID);
    source.dimension = info.dimension;
    source.texelWidth = info.texelSize.x;
    source.texelHeight = info.texelSize.y;
    source.width = int32_t(info.texelSize.z);
    source.height = int32_t(info.texelSize.w);
    source.hdrDecode = info.hdrDecode;
    context.globalProperties->SetTexture(LightTexture0(), &source);
}
} // namespace

void SetupCookieTextureInfo(CookieTextureInfo& info, const Texture* texture, bool useGPUValues)
{
    if (texture == nullptr)
    {
        // Just the id changes; dimension, sizes and decode values keep what the record held
        // before, so id 0 is the one sign of no cookie.
        info.textureID = 0;
        return;
    }
    info.textureID = (useGPUValues ? texture->GetTextureID() : texture->GetAlternateTextureID()).id;
    info.dimension = texture->GetDimension();
    const int32_t width = useGPUValues ? texture->GetGPUWidth() : texture->GetDataWidth();
    const int32_t height = useGPUValues ? texture->GetGPUHeight() : texture->GetDataHeight();
    info.texelSize = Vector4f{texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(width), float(height)};
    // Both conditions are needed: a texture whose stored color space is 0 gets the non-linear
    // decode values even when the active color space is linear.
    const bool linear = GetActiveColorSpace() == kLinearColorSpace && texture->GetStoredColorSpace() != 0;
    const TextureDecodeValues decode = GetTextureDecodeValues(texture->GetUsageMode(), linear);
    info.hdrDecode = Vector4f{decode.x, decode.y, decode.z, decode.w};
}

void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context)
{
    // The context may still hold the previous light's keyword, so all are cleared before at most
    // one is enabled.
    for (int32_t keyword = 0; keyword < kLightKeywordCount; ++keyword)
        context.keywords.Disable(keyword);
    switch (light.m_Type)
    {
    case kLightSpot:
        // A spot light needs no cookie variant, because SetupLightColorAndCookie gives it a
        // texture either way, its own or the default.
        context.keywords.Enable(kSpotKeyword);
        break;
    case kLightDirectional:
        context.keywords.Enable(light.m_HasCookie ? kDirectionalCookieKeyword : kDirectionalKeyword);
        break;
    case kLightPoint:
        context.keywords.Enable(light.m_HasCookie ? kPointCookieKeyword : kPointKeyword);
        break;
    default:
        break;
    }
}

void ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& matrix)
{
    Matrix4x4f toLight;
    if (light.m_Type == kLightPoint)
    {
        toLight.SetScale(Vector3f{1.0f / light.m_Range, 1.0f / light.m_Range, 1.0f / light.m_Range});
    }
    else if (light.m_Type == kLightSpot)
    {
        Matrix4x4f scale;
        scale.SetScale(Vector3f{1.0f / light.m_Range, 1.0f / light.m_Range, 1.0f / light.m_Range});
        // The cone's perspective: w takes the depth scaled by the cone's width.
        Matrix4x4f perspective;
        // After the scale, w becomes 2 * depth / (range * cotangent). With range 10 and cotangent
        // 2, a point 5 deep and 1 to the side scales to depth 0.5 and x 0.1; w is 0.5, so x / w is
        // 0.2.
        perspective.Get(3, 2) = 2.0f / light.m_SpotCotangent;
        perspective.Get(3, 3) = 0.0f;
        MultiplyMatrices4x4(perspective, scale, toLight);
    }
    else if (light.m_Type == kLightDirectional && light.m_HasCookie)
    {
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f{0.5f, 0.5f, 0.0f});
        Matrix4x4f scale;
        // Applied before the shift by 0.5, so the cookie is centered on the light's axis: with
        // size 10, x from -5 to 5 lands on 0 to 1. Depth is flattened to 0.
        scale.SetScale(Vector3f{1.0f / light.m_CookieSize, 1.0f / light.m_CookieSize, 0.0f});
        MultiplyMatrices4x4(translate, scale, toLight);
    }
    else
    {
        return;
    }
    MultiplyMatrices4x4(toLight, light.m_WorldToLocal, matrix);
}

void SetupLightColorAndCookie(const SharedLightData& light, ShaderPassContext& context,
                              const CookieTextureInfo& cookie, const CookieTextureInfo& defaultSpot,
                              const CookieTextureInfo& defaultPoint, float fade)
{
    const ColorRGBAf& color = light.m_ShaderParams.color;
    SetBuiltinVector(GetGfxDevice(), "_LightColor0",
                     Vector4f{color.r * fade, color.g * fade, color.b * fade, color.a * fade});
    switch (light.m_Type)
    {
    case kLightPoint:
        SetCookieTexture(context, light.m_HasCookie ? cookie : defaultPoint);
        break;
    case kLightDirectional:
        if (light.m_HasCookie)
            SetCookieTexture(context, cookie);
        break;
    case kLightSpot:
        SetCookieTexture(context, light.m_HasCookie ? cookie : defaultSpot);
        break;
    default:
        break;
    }
}

void SetupAddPassLight(const SharedLightData& light, ShaderPassContext& context, const CookieTextureInfo& cookie,
                       const CookieTextureInfo& defaultSpot, const CookieTextureInfo& defaultPoint, float fade)
{
    GfxDevice& device = GetGfxDevice();
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f forward = light.GetForward();
        // With w = 0 the vector is a direction pointing towards the light; the other light types
        // store a position with w = 1.
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f{-forward.x, -forward.y, -forward.z, 0.0f});
    }
    else
    {
        const Vector3f position = light.GetWorldPosition();
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f{position.x, position.y, position.z, 1.0f});
    }
    // Starts from the current matrix because ComputeLightMatrix leaves its output alone for a
    // directional light without a cookie; the write below then puts the same values back.
    Matrix4x4f worldToLight = GetBuiltinMatrix(device, "roved_WorldToLight");
    ComputeLightMatrix(light, worldToLight);
    SetBuiltinMatrix(device, "roved_WorldToLight", worldToLight);
    SetLightKeywords(light, context);
    SetupLightColorAndCookie(light, context, cookie, defaultSpot, defaultPoint, fade);
}

// ---- Scissor -----------------------------------------------------------------------------

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, uint32_t flags, GfxDevice& device)
{
    // For a viewport at (100, 50) sized 800 x 600, the rectangle (0.25, 0.5, 0.5, 0.25) becomes
    // (200, 300, 400, 150); adding the origin moves it to (300, 350).
    Rectf pixels{lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
                 lightRect.height * viewport.height};
    if ((flags & 1u) == 0)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    device.SetScissorRect(RoundRectToPixels(pixels));
}

void ClearLightScissorRect(bool restore, const RectInt& rect, GfxDevice& device)
{
    if (restore)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}

// ---- Weights -----------------------------------------------------------------------------

void LightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4])
{
    // The weight is 1 at the light and 1 / 26, about 0.04, at its range, so it does not reach zero
    // there. At half the range the squared ratio is 0.25, giving 1 / 7.25, about 0.14.
    for (int i = 0; i < 4; ++i)
        out[i] = 1.0f / (1.0f + kAttenuationScale * squaredDistances[i] / squaredRanges[i]);
}

float GetLightImportanceBias(int32_t renderMode)
{
    // Mode 1 lifts a light above unbiased ones unless their luminance differs by more than 1000,
    // mode 2 sinks it likewise, and modes outside 0 to 2 count as 0.
    static constexpr float kBias[3] = {0.0f, 1000.0f, -1000.0f};
    return renderMode >= 0 && renderMode < 3 ? kBias[renderMode] : 0.0f;
}
