#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/DynamicBatchingSetting.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Rendering/BuiltinShaderMaterial.h"
#include "Runtime/Rendering/DeferredReflections.h"
#include "Runtime/Rendering/DepthPasses.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/Rendering/ForwardShadows.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/PerObjectShaderData.h"
#include "Runtime/Rendering/RenderNodeBatcher.h"
#include "Runtime/Rendering/Shadows/ShadowShaderParams.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/RendererShaderInputs.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"

#include <bit>
#include <cmath>
#include <cstring>

// ---- Loop textures -----------------------------------------------------------------------------

// ---- Object order ----------------------------------------------------------------------------------

namespace deferred_shading
{
uint32_t DistanceBucket(float distance)
{
    return std::bit_cast<uint32_t>(distance) >> 24;
}

uint32_t LightmapKey(const RenderNode& node)
{
    return uint32_t(node.lightmapIndex) | (uint32_t(node.realtimeLightmapIndex) << 16);
}

// 0 when equal, else -1 / 1.
template <class T> int32_t Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int32_t CompareKeys(const CompareDeferredObjects& less, uint32_t ia, uint32_t ib)
{
    const RenderObjectEntry& a = less.objects[ia];
    const RenderObjectEntry& b = less.objects[ib];
    const RenderNode& na = less.nodes[a.nodeIndex];
    const RenderNode& nb = less.nodes[b.nodeIndex];
    if (int32_t o = Order(na.sortKey, nb.sortKey))
        return o;
    if (int32_t o = Order(a.renderQueue, b.renderQueue))
        return o;
    if (less.distanceSort)
        if (int32_t o = Order(DistanceBucket(a.sortDistance), DistanceBucket(b.sortDistance)))
            return o;
    if (int32_t o = Order(LightmapKey(na), LightmapKey(nb)))
        return o;
    if (int32_t o = Order(nb.geometryKey, na.geometryKey))
        return o;
    if (int32_t o = Order(a.materialKey, b.materialKey))
        return o;
    return Order(b.geometryKey, a.geometryKey);
}
} // namespace deferred_shading

bool CompareDeferredObjects::operator()(uint32_t a, uint32_t b) const
{
    const int32_t order = deferred_shading::CompareKeys(*this, a, b);
    if (order != 0)
        return order < 0;
    // The larger sort distance first: the nearer object (distances are negated).
    return objects[a].sortDistance > objects[b].sortDistance;
}

bool CompareLegacyDeferredObjects::operator()(uint32_t a, uint32_t b) const
{
    const int32_t order = deferred_shading::CompareKeys(keys, a, b);
    if (order != 0)
        return order < 0;
    if (keys.objects[a].sortDistance != keys.objects[b].sortDistance)
        return keys.objects[a].sortDistance > keys.objects[b].sortDistance;
    return keys.nodes[keys.objects[a].nodeIndex].canvasOrder > keys.nodes[keys.objects[b].nodeIndex].canvasOrder;
}

bool DeferredDistanceSort(int32_t opaqueSortMode, const GraphicsCaps& caps)
{
    return opaqueSortMode == 1 || (opaqueSortMode == 0 && !caps.needsNoOpaqueDistanceSort);
}

int32_t GBufferReadWriteMode(int32_t target, const GraphicsCaps& caps)
{
    return target >= 2 || caps.linearGBufferTargets0And1 ? RenderTexturePool::kReadWriteLinear
                                                         : RenderTexturePool::kReadWriteDefault;
}

// ---- Preparation ---------------------------------------------------------------------------------------

int32_t DeferredSubShader(const RenderObjectEntry& object, int32_t renderPath)
{
    const Shading::Shader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty())
        return -1;
    const int32_t index = object.subshaderIndex >= 0 ? object.subshaderIndex : runtime->renderPathSubShader[renderPath];
    if (index < 0 || size_t(index) >= runtime->subShaders.size())
        return -1;
    // A replacement subshader without the path's passes draws nothing there either.
    const int32_t wanted = renderPath == 3   ? Shading::kPassTypePrepassBase
                           : renderPath == 4 ? Shading::kPassTypeDeferred
                                             : Shading::kPassTypeMotionVectors;
    for (const Shading::Pass* pass : runtime->subShaders[size_t(index)]->GetPasses())
        if (pass->GetPassType() == wanted || (renderPath == 3 && pass->GetPassType() == Shading::kPassTypePrepassFinal))
            return index;
    return -1;
}

bool IsLightmappedOrProbeLit(const RenderNode& node)
{
    const bool lightmapped = node.lightmapIndex < 0xFFFE;
    const bool probeLit = (node.flags & kRendererLightProbeUsageMask) != 0 &&
                          (node.lightProbeIndex >= 0 || node.lightProbeTetrahedron >= 0);
    return lightmapped || probeLit;
}

void PrepareDeferredObjects(const RenderNodeQueue& queue, const RenderObjectEntry* objects,
                            const uint32_t* sortedIndices, size_t count, const Vector3f& viewAxis, float shadowDistance,
                            bool mainLightMixed, int32_t renderPath, dynamic_array<RenderObjectEntry>& forward,
                            DeferredPreparation& out)
{
    out.flags.resize(count, 0);
    for (size_t k = 0; k < count; ++k)
    {
        const uint32_t i = sortedIndices[k];
        const RenderObjectEntry& object = objects[i];
        const RenderNode& node = queue.GetNode(int32_t(object.nodeIndex));
        const Vector3f& e = node.worldBounds.m_Extent;
        const float reach = std::fabs(viewAxis.x) * e.x + std::fabs(viewAxis.y) * e.y + std::fabs(viewAxis.z) * e.z;
        const bool inRange = !(object.viewDepth > shadowDistance && object.viewDepth - reach > shadowDistance);
        if (inRange)
            out.flags[i] |= kDeferredInShadowRange;
        const bool receiver = inRange && (node.flags & kRendererReceiveShadows) != 0;
        if (receiver)
        {
            out.receivers.Encapsulate(node.worldBounds.m_Center - e);
            out.receivers.Encapsulate(node.worldBounds.m_Center + e);
        }
        const bool hasPath = DeferredSubShader(object, renderPath) >= 0;
        const bool handBack = !hasPath || (mainLightMixed && IsLightmappedOrProbeLit(node));
        if (!handBack)
            continue;
        if (hasPath)
            out.flags[i] |= kDeferredHandedForward;
        forward.push_back(object);
        out.forwardReceivers |= receiver;
    }
}

// ---- Frame values -----------------------------------------------------------------------------------------

Vector4f SetupDeferredFrameValues(const Camera& camera)
{
    GfxDevice& device = GetGfxDevice();
    const QualitySettings* quality = GetQualitySettings();
    const bool haveLevel = quality != nullptr && quality->GetLevelCount() > 0;
    ShadowFade fade;
    GetShadowFadeCenterAndType(camera.GetPosition(), camera.GetForward(), camera.GetOrthographic(),
                               camera.GetFieldOfView(), camera.GetFar(),
                               haveLevel ? quality->GetCurrent().shadowDistance : 0.0f,
                               haveLevel && quality->GetCurrent().shadowProjection == 1, fade);
    SetBuiltinVector(device, "roved_ShadowFadeCenterAndType", fade.centreAndType);
    if (const RenderSettings* settings = GetRenderSettings())
    {
        ColorRGBAf ambient = settings->GetAmbientSkyColor();
        if (GetActiveColorSpace() == kLinearColorSpace)
            ambient = ColorRGBAf{GammaToLinearSpace(ambient.r), GammaToLinearSpace(ambient.g),
                                 GammaToLinearSpace(ambient.b), ambient.a};
        SetBuiltinVector(device, "roved_Ambient", Vector4f{ambient.r, ambient.g, ambient.b, ambient.a});
    }
    return CalculateLightShadowData(camera.GetFar(), 1.0f, fade.shadowDistance, fade.fadeDistance);
}

LightSetupScope::LightSetupScope(ShaderPassContext& context) : m_Context(context)
{
    m_Context.passStencil = false;
}

LightSetupScope::~LightSetupScope()
{
    End();
}

void LightSetupScope::End()
{
    if (m_Active)
        m_Context.passStencil = true;
    m_Active = false;
}

// ---- Targets ----------------------------------------------------------------------------------------------

CameraTargetSurfaces GetCameraTargetSurfaces()
{
    CameraTargetSurfaces target;
    GfxDevice& device = GetGfxDevice();
    target.texture = RenderTexture::GetActive(0);
    target.color = target.texture != nullptr ? target.texture->GetColorSurface() : device.GetBackBufferColorSurface();
    target.depth = target.texture != nullptr && target.texture->GetDepthSurface() != nullptr
                       ? target.texture->GetDepthSurface()
                       : device.GetActiveRenderDepthSurface();
    return target;
}

void BindCameraTargetSurfaces(const CameraTargetSurfaces& target)
{
    RenderSurfaceBase* colors[1] = {target.color};
    RenderTexture::SetActiveSurfaces(1, colors, target.depth, target.texture, 0, -1, 0, 0);
}

void ClearCameraColor(const Camera& camera)
{
    const int32_t flags = camera.GetClearFlags();
    if (flags != Camera::kClearSkybox && flags != Camera::kClearSolidColor)
        return;
    ColorRGBAf color = camera.GetBackgroundColor();
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        const float alpha = color.a;
        color = GammaToLinearSpace(color);
        color.a = alpha;
    }
    const float values[4] = {color.r, color.g, color.b, color.a};
    GetGfxDevice().Clear(1, values, 1.0f, 0);
}

namespace deferred_shading
{
bool HasShadowCasterSubShader(const RenderObjectEntry& entry)
{
    const Shading::Shader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty())
        return false;
    const int32_t index = entry.subshaderIndex >= 0 ? entry.subshaderIndex : runtime->activeSubShader;
    return index >= 0 && size_t(index) < runtime->subShaders.size() &&
           runtime->subShaders[size_t(index)]->shadowCasterPass >= 0;
}

int32_t CurrentShadowProjection()
{
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowProjection : 1;
}
} // namespace deferred_shading

bool MainLightIsShadowedDirectional(const ActiveLights& lights)
{
    if (!lights.hasMainLight || lights.lights.size() == 0)
        return false;
    const ActiveLight& main = lights.lights[0];
    return main.type == kLightDirectional && main.light != nullptr && main.light->m_Shadows.m_Type != 0;
}

void RenderForwardObjectsDepth(Camera& camera, SharedRendererScene& scene,
                               const dynamic_array<RenderObjectEntry>& forward, RenderTexture* colorTarget,
                               RenderSurfaceBase* depth, ShaderPassContext& context)
{
    using namespace deferred_shading;
    const bool depthTextureWanted = (camera.GetDepthTextureMode() & 1u) != 0;
    dynamic_array<RenderObjectEntry> list(kMemTempAlloc);
    for (const RenderObjectEntry& entry : forward)
    {
        const RenderNode& node = scene.queue.GetNode(int32_t(entry.nodeIndex));
        if (depthTextureWanted || ((node.flags & kRendererReceiveShadows) != 0 && HasShadowCasterSubShader(entry)))
            list.push_back(entry);
    }
    if (list.size() == 0 || colorTarget == nullptr)
        return;
    RenderSurfaceBase* colors[1] = {colorTarget->GetColorSurface()};
    RenderTexture::SetActiveSurfaces(1, colors, depth, colorTarget, 0, -1, 0, 0);
    GfxDevice& device = GetGfxDevice();
    if (GetGraphicsCapabilities().forwardDepthPassNeedsDepthBias)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    RenderDepthPassForList(list, scene, ReplacementDescriptor{}, camera.GetWorldToCameraMatrix(),
                           CurrentShadowProjection(), false, context);
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

RenderTexture* ResolveDeferredDepth(Camera& camera, CameraRenderLoopHolder& holder, const CameraTargetSurfaces& target)
{
    GfxDevice& device = GetGfxDevice();
    const int32_t renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return nullptr;
    const Rectf pixels = camera.GetPixelRect();
    const int32_t depthFormat = target.texture != nullptr ? target.texture->GetDepthFormat() : kDepthFormat24;
    RenderTexture* depth =
        TakeLoopTemporary(holder, kLoopSlotDeferredDepth, std::max(1, int32_t(pixels.width)),
                          std::max(1, int32_t(pixels.height)), kRTFormatDepth, depthFormat, "Deferred Depth");
    if (depth == nullptr)
        return nullptr;
    // The device copies the depth of the surfaces bound now: the camera target's.
    device.ResolveDepthIntoTexture(target.color, depth->GetDepthSurface());
    return depth;
}

namespace deferred_shading
{
BuiltinShaderMaterial gCombineMaterial("Hidden/Internal-CombineDepthNormals",
                                       BuiltinShaderMaterial::WhenShaderMissing::kMakeNone);
BuiltinShaderMaterial gDeferredMaterial(kBuiltinShaderDeferred, 2);
BuiltinShaderMaterial gReflectionsMaterial(kBuiltinShaderDeferredReflections, 1);

Material* CombineDepthNormalsMaterial()
{
    return gCombineMaterial.Get();
}

Material* DeferredMaterial()
{
    return gDeferredMaterial.Get();
}

Material* ReflectionsMaterial()
{
    return gReflectionsMaterial.Get();
}
} // namespace deferred_shading

RenderTexture* CombineDepthNormals(Camera& camera, CameraRenderLoopHolder& holder, ShaderPassContext& context)
{
    Material* combine = deferred_shading::CombineDepthNormalsMaterial();
    if (combine == nullptr)
        return nullptr;
    const Rectf pixels = camera.GetPixelRect();
    RenderTexture* target =
        TakeLoopTemporary(holder, kLoopSlotDepthNormals, std::max(1, int32_t(pixels.width)),
                          std::max(1, int32_t(pixels.height)), kRTFormatARGB32, 0, "Camera DepthNormals");
    if (target == nullptr)
        return nullptr;
    RenderTexture::SetActive(target);
    const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GetGfxDevice().Clear(1, clear, 1.0f, 0);
    BlitWithMaterial(context, nullptr, target, *combine, 0, false);
    SetGlobalLoopTexture(context, "_CameraDepthNormalsTexture", target);
    SetGlobalLoopTexture(context, "_LastCameraDepthNormalsTexture", target);
    return target;
}

// ---- The G-buffer -------------------------------------------------------------------------------------------

namespace deferred_shading
{
struct GBuffer
{
    RenderTexture* targets[4] = {};
    RenderSurfaceBase* colors[4] = {};
};

bool CreateGBuffer(Camera& camera, CameraRenderLoopHolder& holder, const CameraTargetSurfaces& cameraTarget, bool hdr,
                   GBuffer& out)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const Rectf pixels = camera.GetPixelRect();
    const int32_t width = std::max(1, int32_t(pixels.width)), height = std::max(1, int32_t(pixels.height));
    const int32_t wide =
        caps.supportsRenderTextureFormat[kRTFormatA2R10G10B10] ? kRTFormatA2R10G10B10 : kRTFormatARGB32;
    const int32_t formats[4] = {kRTFormatARGB32, kRTFormatARGB32, wide, wide};
    for (int32_t i = 0; i < 4; ++i)
    {
        if (i == 3 && hdr)
        {
            out.colors[3] = cameraTarget.color;
            continue;
        }
        out.targets[i] = TakeLoopTemporary(holder, kLoopSlotGBuffer0 + i, width, height, formats[i], 0,
                                           "Deferred GBuffer", GBufferReadWriteMode(i, caps));
        if (out.targets[i] == nullptr)
            return false;
        out.colors[i] = out.targets[i]->GetColorSurface();
    }
    return true;
}

struct GBufferDrawState
{
    const ThreadSharedObject* material = nullptr;
    const Shader* shader = nullptr;
    const Shading::Pass* pass = nullptr;
    uint32_t flags = 0;
    uint32_t lightmapIndices = 0;
    int32_t stencilReference = 0;
    uint32_t propertyHash = 0;
    bool operator==(const GBufferDrawState&) const = default;
};

} // namespace deferred_shading

SphericalHarmonicsL2 NodeProbeSH(const RenderNode& node, const LightProbeContext& probes)
{
    const uint32_t usage = (node.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift;
    const bool probeLit =
        usage == 1 && probes.probes != nullptr && (node.lightProbeIndex >= 0 || node.lightProbeTetrahedron >= 0);
    if (!probeLit)
        return probes.ambientSH;
    SphericalHarmonicsL2 sh;
    if (node.lightProbeIndex >= 0)
        probes.GetProbeSH(node.lightProbeIndex, sh);
    else
        probes.InterpolateSH(probes.NodeCoordinates(node), sh);
    return sh;
}

void SetupNodeProbeSH(SHState& state, RenderNodeBatcher& batcher, const RenderNode& node,
                      const LightProbeContext& probes)
{
    SetSH(state, batcher, NodeProbeSH(node, probes));
}

namespace deferred_shading
{
// Both slots the black cube, decoded as the default reflection is.
ReflectionProbeBlendRecord BlackCubeReflections()
{
    ReflectionProbeBlendRecord record;
    ClearProbeBlendRecord(record);
    const ReflectionProbes* probes = GetReflectionProbes();
    for (ReflectionProbeBlendEntry& entry : record.entries)
    {
        entry.textureID = GetBlackCubeTextureID().id;
        if (probes != nullptr)
            entry.hdrDecode = probes->GetDefaultReflectionDecodeValues();
    }
    return record;
}
} // namespace deferred_shading

void DrawDeferredGeometryPass(GfxDevice& device, RenderNodeQueue& queue, const RenderObjectEntry* objects,
                              const uint32_t* sorted, size_t count, const DeferredPreparation& preparation,
                              const LightLayerStencilTable& layers, const DeviceStencilState* stencil,
                              int32_t renderPath, int32_t lightMode, bool dynamicBatching, ShaderPassContext& context,
                              const SharedLightmapSettingsData* lightmapSettings, GeometryPassReflections reflections)
{
    using namespace deferred_shading;
    RenderNodeBatcher batcher(device, queue, dynamicBatching);
    SHState shState;
    ResetSHState(shState, batcher);
    const RenderSettings* settings = GetRenderSettings();
    if (settings != nullptr)
        settings->SetupAmbient();
    LightProbeContext probes;
    probes.Init(GetLightmapSettingsPtr(), settings);
    LightmapSTState lightmaps;
    ResetLightmapSTState(lightmaps, batcher);
    LODFadeState lodFade;
    ResetLODFadeState(lodFade, batcher);
    ReflectionProbeState reflectionState;
    const ReflectionProbes* reflectionProbes = GetReflectionProbes();
    if (reflections != GeometryPassReflections::kNone)
        ResetReflectionProbeState(reflectionState, batcher);
    if (reflections == GeometryPassReflections::kBlackCube)
        SetReflectionProbes(reflectionState, batcher, BlackCubeReflections());
    const bool perObjectReflections = reflections == GeometryPassReflections::kPerObject && reflectionProbes != nullptr;
    ProbeVolumeState probeVolumeState;
    const LightProbeProxyVolumeManager* volumeManager = GetLightProbeProxyVolumeManager();
    const bool probeVolumes = lightMode != Shading::kPassTypePrepassBase;
    if (probeVolumes)
        ResetProbeVolumeState(probeVolumeState, batcher);
    GBufferDrawState last;
    bool applied = false;
    for (size_t k = 0; k < count; ++k)
    {
        const uint32_t i = sorted[k];
        if ((preparation.flags[i] & kDeferredHandedForward) != 0)
            continue;
        const RenderObjectEntry& object = objects[i];
        const int32_t subShader = DeferredSubShader(object, renderPath);
        if (subShader < 0)
            continue;
        const RenderNode& node = queue.GetNode(int32_t(object.nodeIndex));
        if (object.materialIndex >= uint32_t(node.materialCount))
            continue;
        const auto* material =
            static_cast<const SharedMaterialData*>(node.materials[object.materialIndex].sharedMaterialData);
        if (material == nullptr)
            continue;
        const bool inRange = (preparation.flags[i] & kDeferredInShadowRange) != 0;
        const int32_t reference =
            ComputeGeometryStencilReference(IsLightmappedOrProbeLit(node), !inRange, node.layer, layers);
        SetNodeLightmapST(lightmaps, batcher, node);
        SetLODFade(lodFade, batcher, node.lodFade);
        SetupNodeProbeSH(shState, batcher, node, probes);
        if (probeVolumes)
            SetNodeProbeVolume(probeVolumeState, batcher, volumeManager != nullptr ? &volumeManager->GetContext() : nullptr,
                               node);
        if (perObjectReflections)
        {
            ReflectionProbeBlendRecord blend;
            ComputeReflectionProbeBlend(reflectionProbes->GetRenderData(), node, blend);
            SetReflectionProbes(reflectionState, batcher, blend);
        }
        const Shading::SubShader& passes = *object.shader->GetRuntimeShader()->subShaders[size_t(subShader)];
        for (Shading::Pass* pass : passes.GetPasses())
        {
            if (pass->GetPassType() != lightMode)
                continue;
            const bool mirrored = (node.transformType & 4u) != 0;
            GBufferDrawState state{node.materials[object.materialIndex].sharedMaterialData,
                                   object.shader,
                                   pass,
                                   uint32_t(subShader) | (mirrored ? 1u << 15 : 0u) |
                                       LODFadeDrawStateBits(node.lodFade),
                                   LightmapKey(node),
                                   reference,
                                   node.propertySheetHash[0]};
            if (!applied || !(state == last))
            {
                batcher.Flush();
                SetLODFadeKeywords(context.keywords, node.lodFade);
                SetWorldTransformFlip(device, mirrored);
                if (lightmapSettings != nullptr)
                    SetupLightmapTextures(*lightmapSettings,
                                          RendererLightmapIndices{node.lightmapIndex, node.realtimeLightmapIndex},
                                          context);
                applied = batcher.ApplyPass(*material, object.shader, *pass, context, !dynamicBatching) != nullptr;
                device.SetStencilState(stencil, reference);
                last = state;
            }
            if (applied)
                batcher.Add(object.nodeIndex, object.subsetIndex);
        }
    }
    batcher.Flush();
    SetWorldTransformFlip(device, false);
    SetLODFadeKeywords(context.keywords, 0.0f);
}

// ---- The loop object and its jobs ----------------------------------------------------------------

DeferredRenderLoop* CreateDeferredRenderLoop()
{
    auto* loop = NewWithLabel<DeferredRenderLoop>(kMemTempJobAlloc);
    loop->lightmapSettings = AcquireLightmapSnapshot();
    return loop;
}

DeferredRenderLoop::~DeferredRenderLoop()
{
    ReleaseLightmapSnapshot(lightmapSettings);
}

SharedLightmapSettingsData* AcquireLightmapSnapshot()
{
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    return lightmaps != nullptr ? lightmaps->AcquireSharedData() : nullptr;
}

void ReleaseLightmapSnapshot(SharedLightmapSettingsData* snapshot)
{
    if (snapshot != nullptr)
        snapshot->ReleaseSelfDeleting();
}

void GetLightmapDecodeValues(Vector4f& baked, Vector4f& realtime)
{
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    if (lightmaps == nullptr)
        return;
    const TextureDecodeValues stored = lightmaps->GetLightmapDecodeValues();
    const TextureDecodeValues dynamic = LightmapSettings::GetDynamicLightmapDecodeValues();
    baked = Vector4f{stored.x, stored.y, stored.z, stored.w};
    realtime = Vector4f{dynamic.x, dynamic.y, dynamic.z, dynamic.w};
}

DeferredRenderLoopScratch::DeferredRenderLoopScratch(const ShaderPassContext& passContext, DeferredRenderLoop& owner)
    : ArgScratch(passContext), loop(&owner)
{
    loop->AddRef();
}

void DeferredRenderLoopScratch::ReleaseScratch()
{
    if (loop != nullptr)
        loop->Release(kMemTempJobAlloc);
    loop = nullptr;
}

void PrepareDeferredObjectsJob(DeferredRenderLoopScratch& scratch)
{
    DeferredRenderLoop& loop = *scratch.loop;
    PrepareDeferredObjects(*loop.queue, loop.objects.data(), loop.sorted.data(), scratch.end, loop.viewAxis,
                           loop.shadowDistance, scratch.mainLightMixed, 4, loop.forward, loop.preparation);
}

void RenderGBufferJob(DeferredRenderLoopScratch& scratch, const DeferredRenderLoop& loop)
{
    if (loop.lightmapSettings != nullptr)
        SetLightmapDecodeValues(loop.lightmapDecode, loop.dynamicLightmapDecode, scratch.passContext);
    DrawDeferredGeometryPass(*scratch.device, *loop.queue, loop.objects.data(), loop.sorted.data() + scratch.first,
                             size_t(scratch.end - scratch.first), loop.preparation, loop.layers, scratch.stencil, 4,
                             Shading::kPassTypeDeferred, (loop.flags & kDeferredLoopDynamicBatching) != 0,
                             scratch.passContext, loop.lightmapSettings,
                             (loop.flags & kDeferredLoopReflections) != 0 ? GeometryPassReflections::kBlackCube
                                                                          : GeometryPassReflections::kPerObject);
}

namespace deferred_shading
{
void RunPrepareDeferredObjectsJob(void* scratch)
{
    PrepareDeferredObjectsJob(*static_cast<DeferredRenderLoopScratch*>(scratch));
}

void RunGBufferJob(GfxDeviceAsyncCommand::ArgScratch* scratch, GfxDeviceAsyncCommand::Arg* loop)
{
    RenderGBufferJob(*static_cast<DeferredRenderLoopScratch*>(scratch), *static_cast<const DeferredRenderLoop*>(loop));
}

// Contiguous ranges of the sorted objects, one job each when recording is
// parallel; the device runs them once the preparation has marked the objects.
void DispatchGBufferJobs(GfxDevice& device, DeferredRenderLoop& loop, const ShaderPassContext& passContext,
                         const JobGroupFence& prepared)
{
    JobSystemQueue* jobs = GetJobSystemQueue();
    const int32_t workers = passContext.jobifiedRendering && jobs != nullptr ? jobs->GetWorkerCount() : 1;
    ForwardPassSlice ranges[kMaxForwardSlices];
    const int32_t count = SplitForwardPasses(int32_t(loop.sorted.size()), workers, ranges);
    const DeviceStencilState* stencil = device.CreateStencilState(MakeGeometryStencilState());
    DeferredRenderLoopScratch* scratches[kMaxForwardSlices] = {};
    GfxDeviceAsyncCommand::ArgScratch* arguments[kMaxForwardSlices] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        scratches[i] = NewWithLabel<DeferredRenderLoopScratch>(kMemTempJobAlloc, passContext, loop);
        scratches[i]->stencil = stencil;
        scratches[i]->first = uint32_t(ranges[i].first);
        scratches[i]->end = uint32_t(ranges[i].end);
        arguments[i] = scratches[i];
    }
    device.ExecuteAsync(count, &RunGBufferJob, arguments, &loop, prepared);
    for (int32_t i = 0; i < count; ++i)
        scratches[i]->Release(kMemTempJobAlloc);
}

void RenderGBufferPass(Camera& camera, DeferredRenderLoop& loop, const CameraTargetSurfaces& cameraTarget,
                       const GBuffer& gbuffer, bool hdr, ShaderPassContext& passContext, const JobGroupFence& prepared)
{
    GfxDevice& device = GetGfxDevice();
    device.SetUserBackfaceMode(false);
    const bool keepDepth = camera.GetClearFlags() == Camera::kClearNothing;
    if (hdr)
    {
        BindCameraTargetSurfaces(cameraTarget);
        camera.Clear();
    }
    const uint32_t colorOnly = kRTActivateColorNotNeeded | (keepDepth ? 0u : uint32_t(kRTActivateDepthNotNeeded));
    RenderTexture::SetActiveSurfaces(hdr ? 3 : 4, gbuffer.colors, cameraTarget.depth, gbuffer.targets[0], 0, -1, 0,
                                     colorOnly);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(GBufferClearFlags(camera.GetClearFlags()), zero, 1.0f, 0);
    if (hdr)
        RenderTexture::SetActiveSurfaces(4, gbuffer.colors, cameraTarget.depth, gbuffer.targets[0], 0, -1, 0, 0);
    SetViewportFromRect(device, Rectf{0.0f, 0.0f, camera.GetPixelRect().width, camera.GetPixelRect().height});
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    RunCameraEvent(camera, kCameraEventBeforeGBuffer, loop.commandBufferNodes);
    GetLightmapDecodeValues(loop.lightmapDecode, loop.dynamicLightmapDecode);
    // Dynamic batching only when the build allows it and recording is not parallel.
    if (!IsDynamicBatchingEnabledByBuild() || passContext.jobifiedRendering)
        loop.flags &= uint8_t(~kDeferredLoopDynamicBatching);
    else
        loop.flags |= kDeferredLoopDynamicBatching;
    DispatchGBufferJobs(device, loop, passContext, prepared);
    RunCameraEvent(camera, kCameraEventAfterGBuffer, loop.commandBufferNodes);
}
} // namespace deferred_shading

// ---- The frame -------------------------------------------------------------------------------------------------

DeferredFrame::DeferredFrame(RenderLoopContext& context, CullResults& results)
    : camera(*context.camera), holder(GetCameraRenderLoopHolder(*context.camera)), scene(*context.sharedScene),
      queue(*context.nodeQueue), passContext(GetDefaultPassContext()), device(GetGfxDevice()),
      hdr(context.camera->GetHDR()), lights(results.GetSharedRendererScene().activeLights),
      m_HDRKeyword(ShaderKeyword::Create("ROVED_HDR_ON"))
{
    if (hdr)
        passContext.keywords.Enable(m_HDRKeyword);
    else
        passContext.keywords.Disable(m_HDRKeyword);
    const QualitySettings* quality = GetQualitySettings();
    shadowDistance = quality != nullptr && quality->GetLevelCount() > 0 ? quality->GetCurrent().shadowDistance : 0.0f;
    fade = SetupDeferredFrameValues(camera);
    target = GetCameraTargetSurfaces();
    layers = BuildLightLayerStencilTable(GetLightExcludedLayers(lights));
}

DeferredFrame::~DeferredFrame()
{
    BindCameraTargetSurfaces(target);
    camera.SetupRender(0);
    device.SetUserBackfaceMode(false);
    passContext.keywords.Disable(m_HDRKeyword);
}

DeferredLightShadows::DeferredLightShadows(Camera& camera, CullResults& results, const DeferredPreparation& preparation)
{
    const QualitySettings* quality = GetQualitySettings();
    if (results.shadowedLights.size() == 0 || quality == nullptr || quality->GetLevelCount() == 0 ||
        quality->GetCurrent().shadows == 0)
        return;
    receivers = preparation.receivers;
    PrepareLightShadows(camera, results, *this);
}

DeferredLightShadows::~DeferredLightShadows()
{
    ReleaseLightShadows(*this);
}

DeferredLightStage DeferredFrame::MakeLightStage(Material* material, CullResults& results,
                                                 const DeferredPreparation& preparation, ForwardShadows& shadows,
                                                 bool legacy) const
{
    DeferredLightStage stage;
    stage.camera = &camera;
    stage.lights = &lights;
    stage.shadows = shadows.entries.size() != 0 ? &shadows : nullptr;
    stage.results = &results;
    stage.forwardReceivers = preparation.forwardReceivers;
    stage.material = material;
    stage.hdr = hdr;
    stage.legacy = legacy;
    stage.shadowFade = fade;
    stage.layers = layers;
    stage.loopContext = holder.context;
    return stage;
}

RenderTexture* DeferredFrame::CameraDepthTexture() const
{
    return dynamic_cast<RenderTexture*>(DereferenceInstanceID(holder.depthTexture));
}

void DeferredFrame::BindDepthAndNormals(RenderTexture* depth, RenderTexture* normals)
{
    SetGlobalLoopTexture(passContext, "_CameraDepthTexture", depth);
    SetGlobalLoopTexture(passContext, "_LastCameraDepthTexture", depth);
    SetGlobalLoopTexture(passContext, "_CameraNormalsTexture", normals);
    SetGlobalLoopTexture(passContext, "_LastCameraNormalsTexture", normals);
}

// ---- The loop ------------------------------------------------------------------------------------------------

namespace deferred_shading
{
// Without HDR the accumulated light turns back into colour over the cleared camera
// target; only pixels with geometry take it.
void RenderDeferredFinalPass(DeferredFrame& frame, Material& deferredMaterial, RenderTexture* lightBuffer,
                             RenderNodeQueue& commandBufferNodes)
{
    GfxDevice& device = frame.device;
    BindCameraTargetSurfaces(frame.target);
    device.SetUserBackfaceMode(false);
    ClearCameraColor(frame.camera);
    SetGlobalLoopFloat(frame.passContext, "_StencilNonBackground", float(kDeferredStencilGeometry));
    SetFinalPassLightBuffer(frame.passContext, lightBuffer, false);
    RunCameraEvent(frame.camera, kCameraEventBeforeFinalPass, commandBufferNodes);
    if (const ChannelAssigns* pass = SetMaterialPass(deferredMaterial, 1, frame.passContext))
    {
        DeviceStencilState geometry;
        geometry.enabled = 1;
        geometry.readMask = kDeferredStencilGeometry;
        geometry.writeMask = 0;
        geometry.front = DeviceStencilFace{3, 0, 0, 0};
        geometry.back = geometry.front;
        device.SetStencilState(device.CreateStencilState(geometry), kDeferredStencilGeometry);
        DrawDeferredQuad(device, frame.camera, pass, Rectf{0.0f, 0.0f, 1.0f, 1.0f});
        DeviceStencilState off;
        off.enabled = 0;
        device.SetStencilState(device.CreateStencilState(off), 0);
    }
    RunCameraEvent(frame.camera, kCameraEventAfterFinalPass, commandBufferNodes);
}

bool MainLightIsMixed(const ActiveLights& lights)
{
    return lights.hasMainLight && lights.lights.size() != 0 && lights.lights[0].light != nullptr &&
           GetLightBakingKind(lights.lights[0]) == kLightBakeMixed;
}

// The loop's preparation job and the caller's reference: the job is waited for
// and the loop handed to the device whichever way the frame ends.
struct DeferredLoopJobs
{
    DeferredLoopJobs(GfxDevice& gfx, DeferredRenderLoop& made) : device(gfx), loop(made) {}
    ~DeferredLoopJobs()
    {
        WaitForPreparation();
        device.ReleaseAsyncCommandHeader(&loop);
    }
    DeferredLoopJobs(const DeferredLoopJobs&) = delete;
    DeferredLoopJobs& operator=(const DeferredLoopJobs&) = delete;

    void StartPreparation(const ShaderPassContext& passContext, bool mainLightMixed)
    {
        preparation = NewWithLabel<DeferredRenderLoopScratch>(kMemTempJobAlloc, passContext, loop);
        preparation->end = uint32_t(loop.sorted.size());
        preparation->mainLightMixed = mainLightMixed;
        QueueJob(prepared, &RunPrepareDeferredObjectsJob, preparation);
    }
    void WaitForPreparation()
    {
        WaitForJobGroupFence(prepared);
        if (preparation == nullptr)
            return;
        preparation->ReleaseScratch();
        preparation->Release(kMemTempJobAlloc);
        preparation = nullptr;
    }

    GfxDevice& device;
    DeferredRenderLoop& loop;
    DeferredRenderLoopScratch* preparation = nullptr;
    JobGroupFence prepared;
};
} // namespace deferred_shading

DeferredOutputs RenderDeferredShading(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque,
                                      dynamic_array<RenderObjectEntry>& forward, CullResults& results)
{
    using namespace deferred_shading;
    DeferredOutputs outputs;
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return outputs;
    Material* deferredMaterial = DeferredMaterial();
    if (deferredMaterial == nullptr)
        return outputs;
    outputs.rendered = true;
    DeferredFrame frame(context, results);
    Camera& camera = frame.camera;
    DeferredLoopJobs jobs(frame.device, *CreateDeferredRenderLoop());
    DeferredRenderLoop& loop = jobs.loop;
    loop.queue = &frame.queue;
    loop.objects = opaque;
    loop.viewAxis = camera.GetForward();
    loop.shadowDistance = frame.shadowDistance;
    loop.layers = frame.layers;
    SortDeferredIndices(
        loop.sorted, loop.objects.size(),
        CompareDeferredObjects{loop.objects.data(), frame.queue.GetNodeArray(), DeferredDistanceSort(camera.GetOpaqueSortMode(), GetGraphicsCapabilities())},
        GetJobSystemQueue());
    jobs.StartPreparation(frame.passContext, MainLightIsMixed(frame.lights));
    Material* reflectionsMaterial = ReflectionsMaterial();
    if (settings->m_DeferredReflections.m_Mode != 0 && reflectionsMaterial != nullptr)
        loop.flags |= kDeferredLoopReflections;
    const bool reflections = (loop.flags & kDeferredLoopReflections) != 0;

    LightSetupScope lightSetup(frame.passContext);
    SetBuiltinVector(frame.device, "roved_LightmapFade", Vector4f{frame.fade.x, frame.fade.y, 1.0f, 1.0f});
    GBuffer gbuffer;
    if (!CreateGBuffer(camera, frame.holder, frame.target, frame.hdr, gbuffer))
        return outputs;
    RenderGBufferPass(camera, loop, frame.target, gbuffer, frame.hdr, frame.passContext, jobs.prepared);
    jobs.WaitForPreparation();
    forward.insert(forward.end(), loop.forward.begin(), loop.forward.end());
    const DeferredPreparation& preparation = loop.preparation;
    DeferredLightShadows shadows(camera, results, preparation);

    // The forward objects' depth joins the G-buffer's in the camera's depth surface
    // (the collect pass and the depth texture read it), which is then resolved.
    if (GetGraphicsCapabilities().hasDepthTexture &&
        ((camera.GetDepthTextureMode() & 1u) != 0 || MainLightIsShadowedDirectional(frame.lights)))
    {
        RenderForwardObjectsDepth(camera, frame.scene, loop.forward, gbuffer.targets[0], frame.target.depth,
                                  frame.passContext);
        if (frame.hdr)
            BindCameraTargetSurfaces(frame.target);
    }
    outputs.depth = ResolveDeferredDepth(camera, frame.holder, frame.target);
    outputs.resolvedDepth = outputs.depth != nullptr;
    frame.BindDepthAndNormals(outputs.depth != nullptr ? outputs.depth : frame.CameraDepthTexture(),
                              gbuffer.targets[2]);
    static const char* const kGBufferNames[4] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                                 "_CameraGBufferTexture2", "_CameraGBufferTexture3"};
    RenderTexture* const lightTexture = frame.hdr ? frame.target.texture : gbuffer.targets[3];
    for (int32_t i = 0; i < 4; ++i)
        SetGlobalLoopTexture(frame.passContext, kGBufferNames[i], i == 3 ? lightTexture : gbuffer.targets[i]);

    RenderSurfaceBase* const lightTarget[1] = {gbuffer.colors[3]};
    if (reflections)
    {
        RenderTexture* buffer = RenderDeferredReflections(camera, frame.holder, frame.target, loop.commandBufferNodes, *reflectionsMaterial,
                                                          frame.hdr, frame.passContext);
        RenderTexture::SetActiveSurfaces(1, lightTarget, frame.target.depth, lightTexture, 0, -1, 0, 0);
        ComposeDeferredReflections(camera, buffer, *reflectionsMaterial, frame.hdr, frame.passContext);
    }

    RenderTexture::SetActiveSurfaces(1, lightTarget, frame.target.depth, lightTexture, 0, -1, 0, 0);
    SetBuiltinVector(frame.device, "roved_LightmapFade", frame.fade);
    DeferredLightStage lightStage = frame.MakeLightStage(deferredMaterial, results, preparation, shadows, false);
    lightStage.commandBufferNodes = &loop.commandBufferNodes;
    RenderDeferredLights(lightStage, frame.passContext);
    lightSetup.End();

    if (!frame.hdr)
        RenderDeferredFinalPass(frame, *deferredMaterial, gbuffer.targets[3], loop.commandBufferNodes);
    else
    {
        // The HDR camera's target holds the light already.
        RunCameraEvent(camera, kCameraEventBeforeFinalPass, loop.commandBufferNodes);
        RunCameraEvent(camera, kCameraEventAfterFinalPass, loop.commandBufferNodes);
    }
    if ((camera.GetDepthTextureMode() & 2u) != 0)
        outputs.depthNormals = CombineDepthNormals(camera, frame.holder, frame.passContext);
    return outputs;
}
