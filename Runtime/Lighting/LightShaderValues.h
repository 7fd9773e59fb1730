#pragma once

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

class GfxDevice;
class Texture;
struct RectInt;
struct ShaderPassContext;

// How shaders see one light: built-in values, the light keywords and the cookie.

// With GPU values the device texture and its GPU size, else the alternate
// texture and the data size; null gives no cookie.
void SetupCookieTextureInfo(CookieTextureInfo& info, const Texture* texture, bool useGPUValues);
// One of "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE";
// none for area lights.
void SetLightKeywords(const SharedLightData& light, ShaderPassContext& context);
// World to the light's cookie space; nothing for lights without one.
void ComputeLightMatrix(const SharedLightData& light, Matrix4x4f& matrix);
// "_LightColor0" (faded) and the "_LightTexture0" cookie or default.
void SetupLightColorAndCookie(const SharedLightData& light, ShaderPassContext& context,
                              const CookieTextureInfo& cookie, const CookieTextureInfo& defaultSpot,
                              const CookieTextureInfo& defaultPoint, float fade);
// Everything an additive pass needs of its light.
void SetupAddPassLight(const SharedLightData& light, ShaderPassContext& context, const CookieTextureInfo& cookie,
                       const CookieTextureInfo& defaultSpot, const CookieTextureInfo& defaultPoint, float fade);

// The light's screen rectangle (viewport units) in pixels as the scissor; flag
// bit 0 leaves the viewport origin out.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, uint32_t flags, GfxDevice& device);
void ClearLightScissorRect(bool restore, const RectInt& rect, GfxDevice& device);

// 1 / (1 + 25 d / r) for four squared distances and squared ranges.
void LightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4]);
// Added to a light's weighed luminance when ranking the lights of an object.
float GetLightImportanceBias(int32_t renderMode);
