#include "Runtime/Rendering/DeferredLights.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"
#include "Runtime/Rendering/ForwardShadows.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>

// ---- Stencil layout ---------------------------------------------------------------------------------

uint32_t GetLightExcludedLayers(const ActiveLights& lights)
{
    uint32_t lit = 0xFFFFFFFFu;
    for (const ActiveLight& light : lights.lights)
        if (light.cullingMask != 0)
            lit &= light.cullingMask;
    return ~lit;
}

LightLayerStencilTable BuildLightLayerStencilTable(uint32_t excludedLayers)
{
    LightLayerStencilTable table;
    table.excludedMask = excludedLayers;
    std::fill(std::begin(table.bits), std::end(table.bits), -1);
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        if ((excludedLayers & (1u << layer)) == 0)
            continue;
        if (table.excludedCount < 4)
            table.bits[layer] = 3 - table.excludedCount;
        ++table.excludedCount;
    }
    return table;
}

int32_t ComputeExcludedLayerStencilBits(uint32_t cullingMask, const LightLayerStencilTable& table)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    int32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.bits[layer] >= 0)
            bits |= 1 << table.bits[layer];
    return bits;
}

int32_t ComputeGeometryStencilReference(bool lightmappedOrProbeLit, bool beyondShadowDistance, int32_t layer,
                                        const LightLayerStencilTable& table)
{
    int32_t reference = kDeferredStencilGeometry;
    if (!lightmappedOrProbeLit)
        reference |= kDeferredStencilNotLightmapped;
    if (beyondShadowDistance)
        reference |= kDeferredStencilBeyondShadows;
    if (layer >= 0 && layer < 32 && table.bits[layer] >= 0)
        reference |= 1 << table.bits[layer];
    return reference;
}

DeviceStencilState MakeGeometryStencilState()
{
    DeviceStencilState state;
    state.enabled = 1;
    state.readMask = 0xFF;
    state.writeMask = kDeferredGeometryWriteMask;
    state.front = DeviceStencilFace{8, 2, 0, 0};
    state.back = state.front;
    return state;
}

// ---- One light's draw -----------------------------------------------------------------------------------

int32_t GetLightBakingKind(const ActiveLight& light)
{
    // The record's own type decides for area lights even when it carries no data.
    if (light.type == kLightArea)
        return kLightBakeBakedOrArea;
    return light.light == nullptr ? kLightBakeRealtimeOnly : GetLightBakeState(*light.light);
}

DeferredLightPlan PlanDeferredLight(const ActiveLight& light, const LightLayerStencilTable& table, bool hdr)
{
    DeferredLightPlan plan;
    plan.bakingKind = GetLightBakingKind(light);
    const bool local = light.type == kLightSpot || light.type == kLightPoint;
    plan.asQuad = light.type == kLightDirectional || !local || (light.touchesNear && light.touchesFar);
    switch (plan.bakingKind)
    {
    case kLightBakeRealtimeOnly:
        plan.passCount = 1;
        plan.references[0] = 128;
        break;
    case kLightBakeMixed:
        plan.passCount = 1;
        plan.references[0] = 192;
        break;
    default:
        plan.passCount = 2;
        plan.references[0] = 192;
        plan.references[1] = 128;
        break;
    }
    plan.excludedBits = ComputeExcludedLayerStencilBits(light.cullingMask, table);
    plan.readMask = (plan.bakingKind == kLightBakeMixed ? 0xC0 : 0x80) | plan.excludedBits;
    plan.stencilVolume = local && plan.bakingKind == kLightBakeRealtimeOnly && !light.touchesNear && !light.touchesFar;
    if (!plan.asQuad)
    {
        if (light.type == kLightSpot)
            plan.mesh = kLightVolumePyramid;
        else
            plan.mesh = light.screenRects[0].height > 0.25f ? kLightVolumeIcosphere : kLightVolumeIcosahedron;
    }
    if (local && light.touchesNear && !light.touchesFar)
    {
        plan.cullMode = 1;
        plan.depthFunc = 5;
    }
    plan.srcBlend = hdr ? 1 : 2;
    plan.dstBlend = hdr ? 1 : 0;
    return plan;
}

DeviceStencilState MakeLightPassStencilState(const DeferredLightPlan& plan, int32_t& reference, int32_t pass)
{
    DeviceStencilState state;
    state.enabled = 1;
    state.readMask = uint8_t(plan.readMask);
    state.writeMask = 0xFF;
    state.front = DeviceStencilFace{3, 0, 0, 0};
    state.back = state.front;
    reference = plan.references[std::clamp(pass, 0, 1)];
    if (plan.stencilVolume)
    {
        // Only pixels inside the marked volume are lit, and the mark is cleared behind.
        state.readMask = uint8_t(plan.readMask | kDeferredStencilVolume);
        reference |= kDeferredStencilVolume;
        state.writeMask = kDeferredStencilVolume;
        state.front = DeviceStencilFace{3, 1, 1, 1};
        state.back = state.front;
    }
    return state;
}

DeviceStencilState MakeLightVolumeStencilState(int32_t excludedBits, int32_t& reference, int32_t referenceBase)
{
    DeviceStencilState state;
    state.enabled = 1;
    state.readMask = 0xFF;
    state.writeMask = kDeferredStencilVolume;
    state.front = DeviceStencilFace{uint8_t(excludedBits != 0 ? 6 : 8), 0, 0, 5};
    state.back = state.front;
    reference = excludedBits | referenceBase;
    return state;
}

Vector4f LightmapFadeForPass(const Vector4f& fade, int32_t bakingKind, int32_t pass)
{
    const bool first = bakingKind == kLightBakeRealtimeOnly || pass == 0;
    return Vector4f{fade.x, fade.y, first ? 0.0f : fade.z, first ? 0.0f : fade.w};
}

Vector4f LightShadowDataForPass(const Vector4f& fade, float shadowStrength, int32_t bakingKind, int32_t pass)
{
    const bool first = bakingKind == kLightBakeRealtimeOnly || pass == 0;
    return Vector4f{1.0f - shadowStrength, fade.y, first ? fade.z : 0.0f, first ? fade.w : 0.0f};
}

// ---- Meshes -----------------------------------------------------------------------------------------------

namespace deferred_lights
{
// Instance IDs found on first use (0: not found); looked up again while missing.
int32_t gVolumeMeshIDs[4] = {};
int32_t gCubeMeshID = 0;

Mesh* FindBuiltinMesh(int32_t& id, const char* name)
{
    if (id == 0)
        if (Object* found = GetBuiltinResourceManager().GetResource(ClassID::Mesh, name))
            id = found->GetInstanceID();
    return dynamic_cast<Mesh*>(DereferenceInstanceID(id));
}
} // namespace deferred_lights

Mesh* GetLightVolumeMesh(LightVolumeMesh mesh)
{
    static const char* const kNames[4] = {nullptr, "pyramid.fbx", "icosphere.fbx", "icosahedron.fbx"};
    if (mesh == kLightVolumeQuad)
        return nullptr;
    return deferred_lights::FindBuiltinMesh(deferred_lights::gVolumeMeshIDs[mesh], kNames[mesh]);
}

void GetLightVolumeMeshes()
{
    for (LightVolumeMesh mesh : {kLightVolumePyramid, kLightVolumeIcosphere, kLightVolumeIcosahedron})
        GetLightVolumeMesh(mesh);
}

Mesh* GetBuiltinCubeMesh()
{
    return deferred_lights::FindBuiltinMesh(deferred_lights::gCubeMeshID, "Cube.fbx");
}

// ---- Helpers ---------------------------------------------------------------------------------------------------

void SetGlobalLoopTexture(ShaderPassContext& context, const char* name, RenderTexture* texture)
{
    if (context.globalProperties == nullptr)
        return;
    ShaderTextureSource source;
    if (texture != nullptr && ResolveSavedTexture(texture->GetInstanceID(), source))
        context.globalProperties->SetTexture(FastPropertyName::GetID(name), &source);
    else
        context.globalProperties->SetTexture(FastPropertyName::GetID(name), nullptr);
}

void SetFinalPassLightBuffer(ShaderPassContext& context, RenderTexture* lightBuffer, bool blackWithout)
{
    if (lightBuffer != nullptr || context.globalProperties == nullptr)
    {
        SetGlobalLoopTexture(context, "_LightBuffer", lightBuffer);
        return;
    }
    const Texture2D* plain = blackWithout ? GetBlackTexture() : GetWhiteTexture();
    ShaderTextureSource source;
    const FastPropertyName name = FastPropertyName::GetID("_LightBuffer");
    if (plain != nullptr && ResolveSavedTexture(plain->GetInstanceID(), source))
        context.globalProperties->SetTextureWithScaleOffset(name, &source, 1.0f, 1.0f, 0.0f, 0.0f);
    else
        context.globalProperties->SetTexture(name, nullptr);
}

void SetGlobalLoopFloat(ShaderPassContext& context, const char* name, float value)
{
    if (context.globalProperties != nullptr)
        context.globalProperties->SetFloat(FastPropertyName::GetID(name), 0, value);
}

const ChannelAssigns* SetMaterialPass(Material& material, int32_t pass, ShaderPassContext& context)
{
    const Shader* shader = material.GetShader();
    const Shading::Shader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty())
        return nullptr;
    const Shading::SubShader& active = *runtime->subShaders[size_t(runtime->activeSubShader)];
    if (pass < 0 || pass >= active.GetValidPassCount())
        return nullptr;
    return material.SetPass(pass, context, runtime->activeSubShader);
}

void DrawDeferredQuad(GfxDevice& device, const Camera& camera, const ChannelAssigns* pass, const Rectf& rect)
{
    DeviceViewProjectionScope matrices(device);
    SetupFullScreenOrthoProjection(false, device, 0.0f, camera.GetFar());
    DrawFullScreenQuadAtDepth(device, camera, pass, rect, camera.GetNear() * 1.001f);
}

bool ComputeDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& matrix)
{
    Matrix4x4f toCookie;
    switch (light.m_Type)
    {
    case kLightPoint:
        matrix = light.m_WorldToLocal;
        return true;
    case kLightDirectional:
    {
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f{0.5f, 0.5f, 0.0f});
        Matrix4x4f scale;
        const float size = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
        scale.SetScale(Vector3f{size, size, 0.0f});
        MultiplyMatrices4x4(translate, scale, toCookie);
        break;
    }
    case kLightSpot:
    {
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f{0.5f, 0.5f, 0.0f});
        Matrix4x4f scale;
        scale.SetScale(Vector3f{-0.5f, -0.5f, 1.0f});
        Matrix4x4f perspective;
        perspective.SetPerspectiveCotan(light.m_SpotCotangent, 0.0f, light.m_Range);
        Matrix4x4f centred;
        MultiplyMatrices4x4(translate, scale, centred);
        MultiplyMatrices4x4(centred, perspective, toCookie);
        break;
    }
    default:
        return false;
    }
    MultiplyMatrices4x4(toCookie, light.m_WorldToLocal, matrix);
    return true;
}

Texture* GetDeferredLightCookie(const ActiveLight& light)
{
    if (light.light != nullptr)
        if (Texture* cookie = light.light->m_Cookie.Get())
            return cookie;
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSpotCookie() : nullptr;
}

// ---- The light stage -----------------------------------------------------------------------------------------

namespace deferred_lights
{
BuiltinShaderMaterial gStencilWriteMaterial("Hidden/Internal-StencilWrite");

Material* StencilWriteMaterial()
{
    return gStencilWriteMaterial.Get();
}

void SetLightValues(const ActiveLight& light, const DeferredLightPlan& plan, ShaderPassContext& context)
{
    const SharedLightData& data = *light.light;
    // The forward passes' light values: both paths light with one function.
    CookieTextureInfo none;
    SetupAddPassLight(data, context, light.cookie, none, none, 1.0f);
    Matrix4x4f worldToLight;
    if (ComputeDeferredLightMatrix(data, worldToLight))
        SetBuiltinMatrix(GetGfxDevice(), "roved_WorldToLight", worldToLight);
    const Vector3f position = data.GetWorldPosition();
    const Vector3f direction = data.GetForward();
    const float range = data.GetReach();
    if (context.globalProperties != nullptr)
    {
        ShaderPropertySheet& globals = *context.globalProperties;
        globals.SetVector(FastPropertyName::GetID("_LightPos"),
                          Vector4f{position.x, position.y, position.z, range > 0.0f ? 1.0f / (range * range) : 0.0f},
                          0);
        globals.SetVector(FastPropertyName::GetID("_LightDir"), Vector4f{direction.x, direction.y, direction.z, 0.0f},
                          0);
        const ColorRGBAf& color = data.m_ShaderParams.color;
        globals.SetVector(FastPropertyName::GetID("_LightColor"), Vector4f{color.r, color.g, color.b, color.a}, 0);
    }
    SetGlobalLoopFloat(context, "_LightAsQuad", plan.asQuad ? 1.0f : 0.0f);
}

// The light's textures go on the light material itself, so they win over whatever
// the global properties hold.
void SetLightMaterialTextures(Material& material, const ActiveLight& light)
{
    material.SetTexture(FastPropertyName::GetID("_LightTexture0"), GetDeferredLightCookie(light));
    material.SetTexture(FastPropertyName::GetID("_LightTextureB0"), GetAttenuationTexture());
}

// The render target bound now, bound again after a shadow map was drawn.
class BoundTargets
{
public:
    BoundTargets() : m_Texture(RenderTexture::GetActive())
    {
        GfxDevice& device = GetGfxDevice();
        m_Count = std::clamp(device.GetActiveRenderTargetCount(), 1, 8);
        for (int32_t i = 0; i < m_Count; ++i)
            m_Colors[i] = device.GetActiveRenderColorSurface(i);
        m_Depth = device.GetActiveRenderDepthSurface();
    }
    void Restore() const { RenderTexture::SetActiveSurfaces(m_Count, m_Colors, m_Depth, m_Texture, 0, -1, 0, 0); }

private:
    RenderTexture* m_Texture;
    int32_t m_Count = 1;
    RenderSurfaceBase* m_Colors[8] = {};
    RenderSurfaceBase* m_Depth = nullptr;
};

// A fresh map stays cached when forward objects receive it (except a directional
// one where cascaded maps are off: those objects collect their own), and always
// for the second eye of a stereo camera.
bool KeepsShadowMap(const DeferredLightStage& stage, const ActiveLight& light)
{
    if (stage.camera->IsStereoRendering())
        return true;
    return stage.forwardReceivers && !(light.type == kLightDirectional && !CascadedShadowMapsAllowed());
}

// The light's shadow map (drawn now unless the camera has it cached) and its
// shadow values, or the keywords cleared for an unshadowed light.
void SetLightShadows(const DeferredLightStage& stage, const ActiveLight& light, int32_t index,
                     ShaderPassContext& context)
{
    const ForwardShadowLight* entry = nullptr;
    if (stage.shadows != nullptr && stage.results != nullptr)
    {
        const BoundTargets bound;
        entry = RenderLightShadow(*stage.camera, *stage.results, *stage.shadows, index, KeepsShadowMap(stage, light),
                                  context, stage.loopContext);
        bound.Restore();
        // The casters left their world matrix; the light draws in world space.
        GetGfxDevice().SetWorldMatrix(Matrix4x4f().SetIdentity());
    }
    if (entry == nullptr)
    {
        ClearShadowKeywords(context.keywords);
        return;
    }
    SetupShadowForPass(*stage.shadows, light, index, *stage.camera, light.type == kLightDirectional, context);
    stage.material->SetTexture(FastPropertyName::GetID("_ShadowMapTexture"), entry->shadowMap);
}

const Matrix4x4f VolumeMatrix(const ActiveLight& light, LightVolumeMesh mesh)
{
    const SharedLightData& data = *light.light;
    Matrix4x4f matrix;
    if (mesh == kLightVolumePyramid)
    {
        const float side = data.m_Range / std::max(data.m_SpotCotangent, 1e-4f);
        Matrix4x4f scale;
        scale.SetScale(Vector3f{side, side, data.m_Range});
        MultiplyMatrices4x4(data.m_LocalToWorld, scale, matrix);
    }
    else
    {
        const float range = data.GetReach();
        matrix.SetTranslate(data.GetWorldPosition());
        Matrix4x4f scale;
        scale.SetScale(Vector3f{range, range, range});
        Matrix4x4f translated = matrix;
        MultiplyMatrices4x4(translated, scale, matrix);
    }
    return matrix;
}

void DrawLightGeometry(GfxDevice& device, const Camera& camera, const ActiveLight& light, const DeferredLightPlan& plan,
                       const ChannelAssigns* pass)
{
    if (pass == nullptr)
        return;
    if (plan.mesh == kLightVolumeQuad)
    {
        DrawDeferredQuad(device, camera, pass, light.screenRects[0]);
        if (light.twoEyes)
            DrawDeferredQuad(device, camera, pass, light.screenRects[1]);
        return;
    }
    if (Mesh* mesh = GetLightVolumeMesh(plan.mesh))
        DrawMeshNow(device, *pass, *mesh, VolumeMatrix(light, plan.mesh), -1, 0);
}

struct LightStates
{
    const DeviceStencilState* stencilOff = nullptr;
    const DeviceBlendState* opaque = nullptr;
};

void MarkLightVolume(GfxDevice& device, const DeferredLightStage& stage, const ActiveLight& light,
                     const DeferredLightPlan& plan, const LightStates& states, ShaderPassContext& context)
{
    // Both paths mark against geometry that is neither lightmapped nor probe-lit.
    constexpr int32_t kVolumeReferenceBase = kDeferredStencilGeometry | kDeferredStencilNotLightmapped;
    const ChannelAssigns* pass = SetupLightVolumeStencil(device, context, plan.excludedBits, kVolumeReferenceBase);
    if (pass == nullptr)
        return;
    DrawLightGeometry(device, *stage.camera, light, plan, pass);
    device.SetBlendState(states.opaque);
}

// The steps both paths share for one light: its shadows, values, volume marking
// and the passes of the material pass given.
void DrawLightPasses(const DeferredLightStage& stage, const ActiveLight& light, int32_t index,
                     const DeferredLightPlan& plan, int32_t materialPass, const LightStates& states,
                     ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    // The shadow map draws first: it sets light values of its own for its casters.
    SetLightShadows(stage, light, index, context);
    SetLightValues(light, plan, context);
    SetLightMaterialTextures(*stage.material, light);
    device.SetViewMatrix(stage.camera->GetWorldToCameraMatrix());
    device.SetProjectionMatrix(stage.camera->GetProjectionMatrix());
    UpdateCameraClipPlanes(device);
    // Casters drawn into the light's map may have left the winding flipped.
    device.SetUserBackfaceMode(false);
    if (plan.stencilVolume)
        MarkLightVolume(device, stage, light, plan, states, context);
    DeviceDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = uint8_t(plan.depthFunc);
    DeviceRasterState raster;
    raster.cullMode = plan.cullMode;
    const float strength = light.light->m_Shadows.m_Strength;
    for (int32_t i = 0; i < plan.passCount; ++i)
    {
        SetBuiltinVector(device, "roved_LightmapFade", LightmapFadeForPass(stage.shadowFade, plan.bakingKind, i));
        SetBuiltinVector(device, "_LightShadowData",
                         LightShadowDataForPass(stage.shadowFade, strength, plan.bakingKind, i));
        const ChannelAssigns* pass = SetMaterialPass(*stage.material, materialPass, context);
        int32_t reference = 0;
        const DeviceStencilState stencil = MakeLightPassStencilState(plan, reference, i);
        device.SetStencilState(device.CreateStencilState(stencil), reference);
        device.SetDepthState(device.CreateDepthState(depth));
        device.SetRasterState(device.CreateRasterState(raster));
        DrawLightGeometry(device, *stage.camera, light, plan, pass);
    }
    if (stage.shadows != nullptr)
        ReleaseLightShadow(*stage.shadows, index);
}

// The deferred path's light: the blend of its plan through the material's
// "_SrcBlend"/"_DstBlend", pass 0.
void RenderDeferredLight(const DeferredLightStage& stage, const ActiveLight& light, int32_t index,
                         const LightStates& states, ShaderPassContext& context)
{
    const DeferredLightPlan plan = PlanDeferredLight(light, stage.layers, stage.hdr);
    stage.material->SetFloat(FastPropertyName::GetID("_SrcBlend"), float(plan.srcBlend));
    stage.material->SetFloat(FastPropertyName::GetID("_DstBlend"), float(plan.dstBlend));
    DrawLightPasses(stage, light, index, plan, 0, states, context);
}

// The legacy path's light into its light buffer: no blend properties; pass 1 for
// HDR cameras, else pass 0.
void RenderLegacyLight(const DeferredLightStage& stage, const ActiveLight& light, int32_t index,
                       const LightStates& states, ShaderPassContext& context)
{
    const DeferredLightPlan plan = PlanDeferredLight(light, stage.layers, stage.hdr);
    DrawLightPasses(stage, light, index, plan, stage.hdr ? 1 : 0, states, context);
}
} // namespace deferred_lights

const ChannelAssigns* SetupLightVolumeStencil(GfxDevice& device, ShaderPassContext& context, int32_t excludedBits,
                                              int32_t referenceBase)
{
    Material* material = deferred_lights::StencilWriteMaterial();
    const ChannelAssigns* pass = material != nullptr ? SetMaterialPass(*material, 0, context) : nullptr;
    if (pass == nullptr)
        return nullptr;
    DeviceBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    device.SetBlendState(device.CreateBlendState(noColor));
    DeviceRasterState cullOff;
    cullOff.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(cullOff));
    device.SetDepthState(device.CreateDepthState(DeviceDepthState{0, 4}));
    int32_t reference = 0;
    const DeviceStencilState marking = MakeLightVolumeStencilState(excludedBits, reference, referenceBase);
    device.SetStencilState(device.CreateStencilState(marking), reference);
    return pass;
}

DeferredLightStageScope::DeferredLightStageScope(const DeferredLightStage& stage, ShaderPassContext& context)
    : m_Stage(stage), m_Context(context), m_Device(GetGfxDevice()), m_Matrices(m_Device)
{
    using namespace deferred_lights;
    GetLightVolumeMeshes();
    m_Wireframe = m_Device.GetWireframe();
    m_Device.SetWireframe(false);
    m_Device.SetUserBackfaceMode(false);
    DeviceStencilState off;
    off.enabled = 0;
    m_StencilOff = m_Device.CreateStencilState(off);
    m_Opaque = m_Device.CreateBlendState(DeviceBlendState{});
    m_Device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    RunCommandBuffers(kCameraEventBeforeLighting);
}

DeferredLightStageScope::~DeferredLightStageScope()
{
    End();
}

void DeferredLightStageScope::RunCommandBuffers(int32_t event) const
{
    if (m_Stage.commandBufferNodes != nullptr)
        RunCameraEvent(*m_Stage.camera, event, *m_Stage.commandBufferNodes);
}

int32_t DeferredLightStageScope::DrawLights()
{
    using namespace deferred_lights;
    LightStates states;
    states.stencilOff = m_StencilOff;
    states.opaque = m_Opaque;
    // The main light (the first record when there is one) draws last.
    const dynamic_array<ActiveLight>& lights = m_Stage.lights->lights;
    const int32_t first = m_Stage.lights->hasMainLight ? 1 : 0;
    int32_t drawn = 0;
    auto draw = [&](int32_t index)
    {
        const ActiveLight& light = lights[size_t(index)];
        if (light.light == nullptr || !light.visible)
            return;
        if (m_Stage.legacy)
            RenderLegacyLight(m_Stage, light, index, states, m_Context);
        else
            RenderDeferredLight(m_Stage, light, index, states, m_Context);
        ++drawn;
    };
    for (int32_t i = first; i < int32_t(lights.size()); ++i)
        draw(i);
    if (first == 1 && !lights.empty())
        draw(0);
    ClearShadowKeywords(m_Context.keywords);
    m_Device.SetStencilState(m_StencilOff, 0);
    return drawn;
}

void DeferredLightStageScope::End()
{
    if (m_Ended)
        return;
    m_Ended = true;
    RunCommandBuffers(kCameraEventAfterLighting);
    m_Device.SetWireframe(m_Wireframe);
}

int32_t RenderDeferredLights(const DeferredLightStage& stage, ShaderPassContext& context)
{
    if (stage.material == nullptr || stage.lights == nullptr || stage.camera == nullptr)
        return 0;
    DeferredLightStageScope scope(stage, context);
    const int32_t drawn = scope.DrawLights();
    scope.End();
    return drawn;
}
