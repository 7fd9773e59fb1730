/*
 * Gathers a camera's reflections in a buffer of their own, then blends that buffer into whatever
 * target is bound. RenderDeferredReflections lays the default reflection over the whole buffer,
 * then draws the sorted probes on top, each as a quad or a box depending on how it meets the near
 * and far planes. Skybox and probes share pass 0 of one material and get their inputs through
 * global shader values; ComposeDeferredReflections uses pass 1 afterwards. The blend factors live
 * on that material, so each stage sets its own before applying a pass.
 */
#include "Runtime/Rendering/DeferredReflections.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinValuesByName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/DeferredShading.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Gives the draw order, where later probes land on top: importance ascending, then size
// descending. At equal importance a probe of half size (5,5,5), measure 75, comes before one of
// (1,1,1), measure 3, so the small one stays visible inside the large one.
bool CompareReflectionProbes(const DeferredReflectionProbe& a, const DeferredReflectionProbe& b)
{
    // A probe that is not present counts as importance 1 and size 0, so it sorts after the present
    // probes of importance 1 that have any size.
    const int32_t ia = a.present ? a.importance : 1, ib = b.present ? b.importance : 1;
    if (ia != ib)
        return ia < ib;
    const float sa = a.present ? Dot(a.halfSize, a.halfSize) : 0.0f;
    const float sb = b.present ? Dot(b.halfSize, b.halfSize) : 0.0f;
    return sa > sb;
}

void CollectDeferredReflectionProbes(const ReflectionProbeRenderData& data, dynamic_array<DeferredReflectionProbe>& out)
{
    out.clear();
    // Data and bounds are parallel arrays; stopping at the shorter one keeps both lookups in
    // range.
    for (size_t i = 0; i < data.cubeData.size() && i < data.cubeBounds.size(); ++i)
    {
        DeferredReflectionProbe probe;
        probe.importance = data.cubeData[i].importance;
        probe.centre = data.cubeBounds[i].m_Center;
        const Vector3f& e = data.cubeBounds[i].m_Extent;
        // A negative extent would shrink the radius in ClassifyProbeBox and swap the box's minimum
        // and maximum.
        probe.halfSize = Vector3f{std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)};
        probe.position = data.cubeData[i].probePosition;
        probe.boxProjection = data.cubeData[i].boxProjection != 0.0f;
        probe.textureID = int32_t(data.cubeData[i].textureID);
        probe.hdrDecode = data.cubeData[i].hdrDecode;
        out.push_back(probe);
    }
    // Stable, so probes equal in importance and size keep the order of the source data and do not
    // swap from frame to frame.
    std::stable_sort(out.begin(), out.end(), &CompareReflectionProbes);
}

ProbeBoxDraw ClassifyProbeBox(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                              const Vector3f& cameraForward, float nearPlane, float farPlane)
{
    const Vector3f h = probe.halfSize + Vector3f{probe.blendDistance, probe.blendDistance, probe.blendDistance};
    const float r = Magnitude(h);
    const float d = Dot(probe.centre - cameraPosition, cameraForward);
    const bool far = farPlane * 0.999f <= d + r;
    const bool near = nearPlane * 1.001f >= d - r;
    if (far && near)
        return kProbeBoxQuad;
    if (near)
        return kProbeBoxInsideNear;
    if (far)
        return kProbeBoxInsideFar;
    return kProbeBoxMarked;
}

// The camera looks down its negative Z axis, hence the sign; dividing by the length keeps a scaled
// camera matrix from stretching the depths. A degenerate matrix yields a zero axis, which puts
// every probe at depth 0 in ClassifyProbeBox, so it is treated as reaching the near plane.
Vector3f ReflectionViewAxis(const Matrix4x4f& cameraToWorld)
{
    const Vector3f column = cameraToWorld.GetAxisZ();
    const float length = Magnitude(column);
    if (length < 1e-5f)
        return Vector3f{0.0f, 0.0f, 0.0f};
    return column * (-1.0f / length);
}

// HDR without half-float support falls through to the same choices as LDR: 10 bits per colour
// channel if supported, else 8.
int32_t DeferredReflectionsFormat(bool hdr)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (hdr && caps.supportsRenderTextureFormat[kRTFormatARGBHalf])
        return kRTFormatARGBHalf;
    if (caps.supportsRenderTextureFormat[kRTFormatA2R10G10B10])
        return kRTFormatA2R10G10B10;
    return kRTFormatARGB32;
}

namespace deferred_reflections
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void SetProbeValues(GfxDevice& device, ShaderPassContext& context, int32_t textureID, const Vector4f& decode,
                    const Vector4f& boxMin, const Vector4f& boxMax, const Vector4f& position, float blendDistance)
{
    if (context.globalProperties != nullptr)
    {
        ShaderTextureSource source;
        // A zero or unresolvable ID still sets the slot, to null; skipping it would leave the
        // previous probe's cubemap there.
        if (textureID != 0 && ResolveSavedTexture(textureID, source))
            context.globalProperties->SetTexture(FastPropertyName::GetID("roved_SpecCube0"), &source);
        else
            context.globalProperties->SetTexture(FastPropertyName::GetID("roved_SpecCube0"), nullptr);
    }
    SetBuiltinVector(device, "roved_SpecCube0_HDR", decode);
    SetBuiltinVector(device, "roved_SpecCube0_BoxMin", boxMin);
    SetBuiltinVector(device, "roved_SpecCube0_BoxMax", boxMax);
    SetBuiltinVector(device, "roved_SpecCube0_ProbePosition", position);
    // The blend distance travels in the w of the second cube's position, whose xyz stays zero.
    SetBuiltinVector(device, "roved_SpecCube1_ProbePosition", Vector4f{0.0f, 0.0f, 0.0f, blendDistance});
}

void DrawProbe(GfxDevice& device, Camera& camera, const Vector3f& viewAxis, const DeferredReflectionProbe& probe,
               Material& material, ShaderPassContext& context)
{
    const Vector3f& c = probe.centre;
    const Vector3f& s = probe.halfSize;
    // The shader gets the box without its blend margin, while the cube drawn below includes it.
    // For centre x 10, half size 2 and blend distance 1, the bounds are 8 to 12 but the cube is
    // scaled to 6.
    SetProbeValues(device, context, probe.textureID, probe.hdrDecode, Vector4f{c.x - s.x, c.y - s.y, c.z - s.z, 1.0f},
                   Vector4f{c.x + s.x, c.y + s.y, c.z + s.z, 1.0f},
                   Vector4f{probe.position.x, probe.position.y, probe.position.z, probe.boxProjection ? 1.0f : 0.0f},
                   ProbeBlendDistanceValue(probe.blendDistance));
    const ProbeBoxDraw kind =
        ClassifyProbeBox(probe, camera.GetPosition(), viewAxis, camera.GetNear(), camera.GetFar());
    // Written for every probe, because the skybox draw or an earlier quad probe leaves it at 1.
    SetGlobalLoopFloat(context, "_LightAsQuad", kind == kProbeBoxQuad ? 1.0f : 0.0f);
    // With both planes in reach, front and back faces may both be clipped, so neither side of the
    // box can be relied on to cover its pixels.
    if (kind == kProbeBoxQuad)
    {
        DrawDeferredQuad(device, camera, SetMaterialPass(material, 0, context), Rectf{0.0f, 0.0f, 1.0f, 1.0f});
        return;
    }
    Mesh* cube = GetBuiltinCubeMesh();
    if (cube == nullptr)
        return;
    const float b = probe.blendDistance;
    Matrix4x4f box;
    box.SetTranslate(c);
    Matrix4x4f scale;
    scale.SetScale(Vector3f{2.0f * (s.x + b), 2.0f * (s.y + b), 2.0f * (s.z + b)});
    Matrix4x4f matrix;
    MultiplyMatrices4x4(box, scale, matrix);
    // Marking inverts bit 4 where a face fails the depth test, with both faces drawn. A surface
    // inside the box fails only the back face and ends up marked; one in front fails both and
    // flips back. It needs both faces unclipped, which is why only this kind uses it.
    if (kind == kProbeBoxMarked)
        if (const ChannelAssigns* pass = SetupLightVolumeStencil(device, context, 0, 128))
        {
            DrawMeshNow(device, *pass, *cube, matrix, -1, 0);
            // The marking wrote no colour; every channel is written again.
            device.SetBlendState(device.CreateBlendState(DeviceBlendState{}));
        }
    // Applied after the marking, which puts its own pass on the device.
    const ChannelAssigns* pass = SetMaterialPass(material, 0, context);
    if (pass == nullptr)
        return;
    // The near plane may cut the front faces away, so the back faces are drawn instead (cull mode
    // 1 is front), with depth function Greater: they cover the pixels whose surface lies nearer
    // than the far side of the box.
    if (kind == kProbeBoxInsideNear)
    {
        DeviceRasterState front;
        front.cullMode = 1;
        device.SetRasterState(device.CreateRasterState(front));
        device.SetDepthState(device.CreateDepthState(DeviceDepthState{0, 5}));
    }
    DeviceStencilState stencil;
    stencil.enabled = 1;
    stencil.readMask = 128;
    stencil.writeMask = 255;
    stencil.front = DeviceStencilFace{3, 0, 0, 0};
    int32_t reference = 128;
    if (kind == kProbeBoxMarked)
    {
        // 0x90 is the geometry bit 128 plus the volume bit 16, so both take part in the test. The
        // write mask of 16 keeps the geometry and layer bits intact for later users of the stencil
        // buffer.
        stencil.readMask = 0x90;
        stencil.writeMask = 16;
        stencil.front = DeviceStencilFace{3, 1, 1, 1};
        reference = 0x90;
    }
    // Both faces need the same test, since the near case above draws back faces.
    stencil.back = stencil.front;
    device.SetStencilState(device.CreateStencilState(stencil), reference);
    DrawMeshNow(device, *pass, *cube, matrix, -1, 0);
}
} // namespace deferred_reflections

// Returns null when the buffer cannot be created, which ComposeDeferredReflections accepts and
// skips.
RenderTexture* RenderDeferredReflections(Camera& camera, CameraRenderLoopHolder& holder,
                                         const CameraTargetSurfaces& cameraTarget, RenderNodeQueue& commandBufferNodes,
                                         Material& material, bool hdr,
                                         ShaderPassContext& context)
{
    using namespace deferred_reflections;
    const int32_t format = DeferredReflectionsFormat(hdr);
    const Rectf pixels = camera.GetPixelRect();
    // The size is truncated to whole pixels and held to at least 1, so a rectangle 0.5 pixels wide
    // still gets a valid texture.
    RenderTexture* buffer = TakeLoopTemporary(holder, kLoopSlotReflections, std::max(1, int32_t(pixels.width)),
                                              std::max(1, int32_t(pixels.height)), format, 0, "Deferred Reflections");
    ROVED_CHECK(buffer != nullptr, nullptr, "Failed to create RenderTexture with format %d", int(format));
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colors[1] = {buffer->GetColorSurface()};
    // The colour is the new buffer, but depth and stencil are the camera's own: the probe boxes
    // test against the scene already stored there, so nothing here may clear them.
    RenderTexture::SetActiveSurfaces(1, colors, cameraTarget.depth, buffer, 0, -1, 0, 0);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(1, zero, 1.0f, 0);
    device.SetUserBackfaceMode(false);
    RunCameraEvent(camera, kCameraEventBeforeReflections, commandBufferNodes);

    // The default reflection first, over the whole buffer.
    const ReflectionProbes* probes = GetReflectionProbes();
    const int32_t skybox = probes != nullptr ? probes->GetDefaultReflectionTexture() : 0;
    const Vector4f skyboxDecode = probes != nullptr ? probes->GetDefaultReflectionDecodeValues() : Vector4f{1, 1, 0, 0};
    // The infinite box bounds nothing, and a position w of 0 turns box projection off.
    SetProbeValues(device, context, skybox, skyboxDecode, Vector4f{-kInfinity, -kInfinity, -kInfinity, 1.0f},
                   Vector4f{kInfinity, kInfinity, kInfinity, 1.0f}, Vector4f{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
    SetBuiltinVector(device, "roved_SpecCube1_ProbePosition", Vector4f{0.0f, 0.0f, 0.0f, 1.0f});
    SetGlobalLoopFloat(context, "_LightAsQuad", 1.0f);
    material.SetFloat(FastPropertyName::GetID("_SrcBlend"), 1.0f);
    material.SetFloat(FastPropertyName::GetID("_DstBlend"), 0.0f);
    DeviceStencilState off;
    off.enabled = 0;
    const DeviceStencilState* stencilOff = device.CreateStencilState(off);
    // Without a stencil test the default reflection reaches every pixel, giving the probes a base
    // to blend with.
    device.SetStencilState(stencilOff, 0);
    if (const ChannelAssigns* pass = SetMaterialPass(material, 0, context))
    {
        device.SetDepthState(device.CreateDepthState(DeviceDepthState{0, 8}));
        DrawDeferredQuad(device, camera, pass, Rectf{0.0f, 0.0f, 1.0f, 1.0f});
    }

    dynamic_array<DeferredReflectionProbe> list(kMemTempAlloc);
    if (probes != nullptr)
        CollectDeferredReflectionProbes(probes->GetRenderData(), list);
    // One/Zero would let each probe overwrite the skybox and the probes before it, so the factors
    // change once here for the whole list.
    material.SetFloat(FastPropertyName::GetID("_SrcBlend"), 5.0f);
    material.SetFloat(FastPropertyName::GetID("_DstBlend"), 10.0f);
    const Vector3f viewAxis = ReflectionViewAxis(camera.GetCameraToWorldMatrix());
    for (const DeferredReflectionProbe& probe : list)
        DrawProbe(device, camera, viewAxis, probe, material, context);
    // Keeps the last probe's stencil test from carrying over into the after-reflections command
    // buffers.
    device.SetStencilState(stencilOff, 0);
    RunCameraEvent(camera, kCameraEventAfterReflections, commandBufferNodes);
    return buffer;
}

// The caller binds the destination first, and it must not be the buffer itself, which is sampled
// here.
void ComposeDeferredReflections(Camera& camera, RenderTexture* buffer, Material& material, bool hdr,
                                ShaderPassContext& context)
{
    if (buffer == nullptr)
        return;
    // HDR adds (One/One), LDR multiplies (DstColor/Zero), the same pairs the deferred lights use.
    // A target of 0.5 and a source of 0.5 give 1.0 in HDR and 0.25 in LDR.
    material.SetFloat(FastPropertyName::GetID("_SrcBlend"), hdr ? 1.0f : 2.0f);
    material.SetFloat(FastPropertyName::GetID("_DstBlend"), hdr ? 1.0f : 0.0f);
    SetGlobalLoopTexture(context, "_CameraReflectionsTexture", buffer);
    SetGlobalLoopFloat(context, "_LightAsQuad", 1.0f);
    if (const ChannelAssigns* pass = SetMaterialPass(material, 1, context))
        DrawDeferredQuad(GetGfxDevice(), camera, pass, Rectf{0.0f, 0.0f, 1.0f, 1.0f});
}
