#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Material;
class RenderTexture;
class SharedLightData;
struct GraphicsCaps;
struct ShaderPassContext;
struct ShaderKeywordSet;
namespace Shading
{
class Shader;
}

// ---- Shadow shader values and keywords ------------------------------------------------------
// What receivers sample a shadow with: the world-to-shadow matrices, cascade
// splits and spheres, the fade, and the shadow keywords of the pass context.

// "_LightShadowData": x = 1 - strength; with a fade distance, shadows fade out over
// the last 20% of the shadow distance before it.
Vector4f CalculateLightShadowData(float cameraFarClip, float shadowStrength, float shadowDistance, float fadeDistance);

// "roved_ShadowFadeCenterAndType": the stable-fit sphere's centre and 1 (fade
// distance the sphere radius), or the camera position and 0 (fade distance the
// shadow distance). Returns whether the sphere was used.
struct ShadowFade
{
    Vector4f centreAndType;
    float shadowDistance = 0.0f;
    float fadeDistance = 0.0f;
};
bool GetShadowFadeCenterAndType(const Vector3f& cameraPosition, const Vector3f& cameraForward, bool orthographic,
                                float fieldOfView, float cameraFarClip, float qualityShadowDistance, bool stableFit,
                                ShadowFade& out);

void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t lightShadowType,
                       int32_t shadowProjection, bool screenSpace, bool softShadowsAllowed);
void ClearShadowKeywords(ShaderKeywordSet& keywords);

// Quality allows soft shadows, the device does not forbid them and shadows reach somewhere.
bool AreSoftShadowsEnabled(int32_t qualityShadows, float qualityShadowDistance, const GraphicsCaps& caps);

// Matrices 1-3, splits, spheres, cascade scales and the single-cascade keyword.
void SetCascadedShadowShaderParams(GfxDevice& device, const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                                   const float splitDistances[5], const Vector4f splitSpheres[4],
                                   ShaderKeywordSet& keywords);
Vector4f CalculateShadowCascadeScales(const Matrix4x4f worldToShadow[4]);

// ---- Screen-space shadow collection --------------------------------------------------------
// The subshader of the collect shader: 0, or for soft shadows on a capable device
// the first one tagged "ShadowmapFilter" = "PCF_5x5" when its index is at least 1.
int32_t SelectScreenSpaceShadowSubShader(const Shading::Shader& shader, bool softShadows, int32_t shaderModel);

// The collect material, made on first use from the graphics settings' screen-space
// shadows shader; null (warned once) when the settings name none.
Material* GetScreenSpaceShadowMaterial();
void CleanupScreenSpaceShadowMaterial();

// Collects a directional light's cascaded map into a screen-sized "Screenspace
// ShadowMap" texture with the collect material, and leaves the keywords the
// lighting passes then need ("SHADOWS_SCREEN"). The map goes back to the pool
// unless the camera renders in stereo. Null without the collect shader.
RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, const SharedLightData& light, RenderTexture& shadowMap,
                                          int32_t shadowProjection, bool softShadowsAllowed,
                                          ShaderPassContext& context);
