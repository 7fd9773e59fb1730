/*
 * Packs shadow fade, cascade and keyword state for receiving shaders, and resolves a cascaded
 * shadow map into a screen-space texture. The fade centre and distance come from the camera, and
 * their distances have the form the light shadow data calculation takes. Cascade values go
 * straight to the device as named built-ins, while keywords are written into the set that later
 * passes read. The collect step borrows a pooled target, draws one quad with a shared material,
 * restores the device matrices, and then switches the keywords from depth sampling to screen
 * sampling. That keyword switch has to follow the quad, because the collect pass itself runs with
 * the depth keyword.
 */
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/Rendering/Shadows/ShadowCulling.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/ShaderRuntime/ShaderRuntime.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Builds a linear ramp in z and w, so that distance * z + w rises from 0 to 1 over a band 0.2 *
// shadowDistance wide that ends at fadeDistance. With far clip 1000 and both distances 100, y =
// 10, z = 0.05 and w = -4: distance 80 gives 0 and distance 100 gives 1. shadowDistance must be
// non-zero whenever fadeDistance is positive, since it is a divisor.
Vector4f CalculateLightShadowData(float cameraFarClip, float shadowStrength, float shadowDistance, float fadeDistance)
{
    // These values stand when there is no fade distance: z = 0 and w = 1 make the ramp a constant
    // 1, whatever the distance.
    Vector4f data{1.0f - shadowStrength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f};
    if (fadeDistance > 0.0f)
    {
        data.y = cameraFarClip / shadowDistance;
        data.z = 1.0f / (0.2f * shadowDistance);
        data.w = -(fadeDistance - 0.2f * shadowDistance) * data.z;
    }
    return data;
}

bool GetShadowFadeCenterAndType(const Vector3f& cameraPosition, const Vector3f& cameraForward, bool orthographic,
                                float fieldOfView, float cameraFarClip, float qualityShadowDistance, bool stableFit,
                                ShadowFade& out)
{
    // Shadows cannot reach past the far plane: a far clip of 60 with a quality distance of 150
    // gives 60.
    out.shadowDistance = std::min(cameraFarClip, qualityShadowDistance);
    if (stableFit)
    {
        Vector3f centre;
        float radius;
        CalculateShadowSphere(cameraPosition, cameraForward, orthographic, fieldOfView, out.shadowDistance, centre,
                              radius);
        out.centreAndType = Vector4f{centre.x, centre.y, centre.z, 1.0f};
        // The fade ends at the sphere's surface here, so fadeDistance may differ from
        // shadowDistance, which still sets the width of the fade band.
        out.fadeDistance = radius;
        return true;
    }
    out.centreAndType = Vector4f{cameraPosition.x, cameraPosition.y, cameraPosition.z, 0.0f};
    out.fadeDistance = out.shadowDistance;
    return false;
}

// Exactly one of the screen, cube and depth keywords ends up on: screen space wins, then point
// lights take cube, and the remaining lights take depth. A shadow type of 2 means soft, 0 means
// none, and projection 1 is the stable fit that needs split spheres.
void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t lightShadowType,
                       int32_t shadowProjection, bool screenSpace, bool softShadowsAllowed)
{
    // Writes the off state as well as the on state, so nothing set for an earlier light survives
    // in a reused keyword set.
    auto set = [&keywords](int32_t keyword, bool on) {
        if (on)
            keywords.Enable(keyword);
        else
            keywords.Disable(keyword);
    };
    set(kKeywordShadowsSoft, lightShadowType == 2 && softShadowsAllowed);
    set(kKeywordShadowsSplitSpheres, lightType == kLightDirectional && lightShadowType != 0 && shadowProjection == 1);
    set(kKeywordShadowsScreen, screenSpace);
    set(kKeywordShadowsCube, !screenSpace && lightType == kLightPoint);
    set(kKeywordShadowsDepth, !screenSpace && lightType != kLightPoint);
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // Walks the keyword constants as one run, so a shadow keyword is cleared only if its value
    // lies between these two ends.
    for (int32_t keyword = kKeywordShadowsDepth; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        keywords.Disable(keyword);
}

bool AreSoftShadowsEnabled(int32_t qualityShadows, float qualityShadowDistance, const GraphicsCaps& caps)
{
    return qualityShadows > 1 && !caps.forbidsScreenSpaceShadowFiltering && qualityShadowDistance > 0.0f;
}

// Compares the x-axis length of each world-to-shadow matrix with that of cascade 0. If cascade 0
// has length 0.1 and cascade 1 has 0.05, the second scale is about 2, meaning one shadow-map unit
// there spans twice the world distance.
Vector4f CalculateShadowCascadeScales(const Matrix4x4f worldToShadow[4])
{
    // The small addend keeps the divisions finite when an unused cascade's matrix has a zero x
    // axis.
    auto axisLength = [](const Matrix4x4f& m) { return Magnitude(m.GetAxisX()) + 1e-6f; };
    const float first = axisLength(worldToShadow[0]);
    return Vector4f{1.0f, first / axisLength(worldToShadow[1]), first / axisLength(worldToShadow[2]),
                    first / axisLength(worldToShadow[3])};
}

// Uploads four entries of everything whatever cascadeCount is, so the arrays must be full length
// even for a single cascade. Matrix 0 is not set here and has to reach the device separately.
void SetCascadedShadowShaderParams(GfxDevice& device, const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                                   const float splitDistances[5], const Vector4f splitSpheres[4],
                                   ShaderKeywordSet& keywords)
{
    SetBuiltinMatrix(device, "roved_WorldToShadow1", worldToShadow[1]);
    SetBuiltinMatrix(device, "roved_WorldToShadow2", worldToShadow[2]);
    SetBuiltinMatrix(device, "roved_WorldToShadow3", worldToShadow[3]);
    // Five boundaries describe four slices, so near and far are the same array shifted by one.
    // Distances 0, 10, 30, 60, 100 give near 0, 10, 30, 60 and far 10, 30, 60, 100.
    SetBuiltinVector(device, "_LightSplitsNear",
                     Vector4f{splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]});
    SetBuiltinVector(device, "_LightSplitsFar",
                     Vector4f{splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]});
    static const char* const kSphereNames[4] = {"roved_ShadowSplitSpheres0", "roved_ShadowSplitSpheres1",
                                                "roved_ShadowSplitSpheres2", "roved_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kSphereNames[i], splitSpheres[i]);
    // Repeats the w of the four spheres in one vector, passed on as stored without squaring it
    // here.
    SetBuiltinVector(device, "roved_ShadowSplitSqRadii",
                     Vector4f{splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w});
    SetBuiltinVector(device, "roved_ShadowCascadeScales", CalculateShadowCascadeScales(worldToShadow));
    if (cascadeCount < 2)
        keywords.Enable(kKeywordShadowsSingleCascade);
    else
        keywords.Disable(kKeywordShadowsSingleCascade);
}

// ---- Screen-space shadow collection --------------------------------------------------------

int32_t SelectScreenSpaceShadowSubShader(const Shading::Shader& shader, bool softShadows, int32_t shaderModel)
{
    // Hard shadows and shader levels below 30 take the default subshader without looking at the
    // tags.
    if (!softShadows || shaderModel < 30)
        return 0;
    const int32_t filterTag = ShaderTagID("ShadowmapFilter");
    const int32_t pcf = ShaderTagID("PCF_5x5");
    for (size_t i = 0; i < shader.subShaders.size(); ++i)
    {
        const ShaderTagMap& tags = shader.subShaders[i]->tags;
        const auto found = tags.find(filterTag);
        if (found != tags.end() && found->second == pcf)
            return i >= 1 ? int32_t(i) : 0;
    }
    return 0;
}

namespace
{
BuiltinShaderMaterial gScreenSpaceShadowMaterial(kBuiltinShaderScreenSpaceShadows);
} // namespace

Material* GetScreenSpaceShadowMaterial()
{
    Material* material = gScreenSpaceShadowMaterial.Get();
    if (material == nullptr)
        LogMessageOnce("Screenspace cascaded shadow map support is disabled in graphics settings", kLogModeWarning, 0);
    return material;
}

void CleanupScreenSpaceShadowMaterial()
{
    gScreenSpaceShadowMaterial.Cleanup();
}

// ---- Collecting a cascaded map into screen space ------------------------------------------

namespace screen_space_shadows
{
// Queued while the program's statics are made; start-up gives it its ID, so the
// collect pass never looks the text up.
FastPropertyName gShadowMapTextureName;
// The comma expression runs Init during static initialisation. It must stay below the name it
// initialises, because statics in one source file are constructed in order of definition.
[[maybe_unused]] const bool gShadowMapTextureNameQueued = (gShadowMapTextureName.Init("_ShadowMapTexture"), true);

void RunLightEvent(const SharedLightData& light, int32_t event, ShaderPassContext& context)
{
    if (CommandBufferLists* buffers = GetLightCommandBuffers(light))
        buffers->Run(event, context);
}

// The view-space ray (z forward) from the camera to its far plane at a viewport corner.
Vector3f FarPlaneRay(const Matrix4x4f& inverseProjection, float x, float y, float farPlane)
{
    // Maps the viewport range 0..1 to clip range -1..1, so corner (0, 0) becomes (-1, -1).
    const float cx = x * 2.0f - 1.0f, cy = y * 2.0f - 1.0f;
    const Matrix4x4f& m = inverseProjection;
    // The bottom row of the inverse applied to (cx, cy, 1, 1). The perspective divide is done by
    // hand below with this w.
    const float w = m.Get(3, 0) * cx + m.Get(3, 1) * cy + m.Get(3, 2) + m.Get(3, 3);
    const Vector3f point = m.MultiplyPoint3(Vector3f{cx, cy, 1.0f});
    const Vector3f view = w != 0.0f ? point * (1.0f / w) : point;
    // View space looks down negative z, so the sign is flipped and the point is stretched until
    // its depth equals the far plane. A view point (3, 2, -10) with far plane 100 has scale 10 and
    // yields (30, 20, 100). A zero depth yields a zero ray instead of a division by zero.
    const float scale = view.z != 0.0f ? farPlane / -view.z : 0.0f;
    return Vector3f{view.x * scale, view.y * scale, -view.z * scale};
}

void DrawCollectQuad(GfxDevice& device, const ChannelAssigns& channels, const Camera& camera)
{
    Matrix4x4f inverseProjection;
    InvertMatrixGaussJordan(camera.GetProjectionMatrix(), inverseProjection);
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    for (const auto& corner : corners)
    {
        const Vector3f ray = FarPlaneRay(inverseProjection, corner[0], corner[1], camera.GetFar());
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        // The normal slot carries the far-plane ray, and like the texture coordinate it has to be
        // set before the vertex it belongs to.
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}
} // namespace screen_space_shadows

RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, const SharedLightData& light, RenderTexture& shadowMap,
                                          int32_t shadowProjection, bool softShadowsAllowed,
                                          ShaderPassContext& context)
{
    using namespace screen_space_shadows;
    RenderTexturePool& pool = GetRenderTexturePool();
    Material* material = GetScreenSpaceShadowMaterial();
    if (material == nullptr)
    {
        // The map is released on this early exit too, under the same stereo condition as after a
        // normal collect.
        if (!camera.IsStereoRendering())
            pool.ReleaseTemporary(shadowMap.GetInstanceID());
        return nullptr;
    }
    ShaderKeywordSet& keywords = context.keywords;
    // Starts the collect pass from a known state: depth sampling, plus split spheres for a
    // stable-fit light that casts shadows.
    for (int32_t bit = kKeywordShadowsDepth; bit <= kKeywordShadowsSplitSpheres; ++bit)
        keywords.Disable(bit);
    keywords.Enable(kKeywordShadowsDepth);
    const bool splitSpheres = shadowProjection == 1 && light.m_Shadows.m_Type != 0;
    if (splitSpheres)
        keywords.Enable(kKeywordShadowsSplitSpheres);

    const int32_t id = pool.GetTemporary(-1, -1, 0, 0, 0, 1, 0, 1);
    auto* target = dynamic_cast<RenderTexture*>(DereferenceInstanceID(id));
    if (target == nullptr)
        return nullptr;
    target->SetName("Screenspace ShadowMap");
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(1, clearColor, 1.0f, 0);
    // The full-screen projection below replaces the device matrices, so they are kept for
    // restoring once the quad is drawn.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    SetupFullScreenOrthoProjection(false, device, -1.0f, 100.0f);
    material->SetTexture(gShadowMapTextureName, &shadowMap);
    RunLightEvent(light, kLightEventBeforeScreenspaceMask, context);

    const Shading::Shader* runtime =
        material->GetShader() != nullptr ? material->GetShader()->GetRuntimeShader() : nullptr;
    const bool soft = softShadowsAllowed && light.m_Shadows.m_Type == 2;
    const int32_t subShader =
        runtime != nullptr ? SelectScreenSpaceShadowSubShader(*runtime, soft, GetGraphicsCapabilities().shaderCapabilityLevel)
                           : 0;
    // If the pass cannot be set, no quad is drawn, but the matrices are still restored and the
    // target is still returned.
    if (const ChannelAssigns* channels = material->SetPass(0, context, subShader))
        DrawCollectQuad(device, *channels, camera);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    // The map must stay out of the pool until the quad has sampled it, so the release comes after
    // the draw.
    if (!camera.IsStereoRendering())
        pool.ReleaseTemporary(shadowMap.GetInstanceID());

    if (light.m_Shadows.m_Type == 2)
        keywords.Enable(kKeywordShadowsSoft);
    else
        keywords.Disable(kKeywordShadowsSoft);
    if (splitSpheres)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        keywords.Disable(kKeywordShadowsSplitSpheres);
    // From here on, receivers sample the collected texture instead of the map. The switch precedes
    // the after-mask event so that its command buffers run with the lighting keywords.
    keywords.Disable(kKeywordShadowsDepth);
    keywords.Disable(kKeywordShadowsCube);
    keywords.Enable(kKeywordShadowsScreen);
    RunLightEvent(light, kLightEventAfterScreenspaceMask, context);
    // The target is still checked out of the pool on return, so the caller has to release it.
    return target;
}
