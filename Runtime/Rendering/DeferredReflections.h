#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class CameraRenderLoopHolder;
class Material;
class RenderNodeQueue;
class RenderTexture;
struct CameraTargetSurfaces;
struct ReflectionProbeRenderData;
struct ShaderPassContext;

// ---- Deferred reflections ------------------------------------------------------------------------
// After the G-buffer the skybox reflection and then every reflection probe's box
// are drawn into "Deferred Reflections" (slot 14), which is then added to the light.

struct DeferredReflectionProbe
{
    bool present = true; // a missing probe sorts as importance 1 and size 0
    int32_t importance = 1;
    Vector3f centre{0.0f, 0.0f, 0.0f};
    Vector3f halfSize{0.0f, 0.0f, 0.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};
    float blendDistance = 0.0f;
    bool boxProjection = false;
    int32_t textureID = 0; // the cubemap's instance ID, 0 none
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
};
// Lower importance first; for equal importance the larger box (squared half size) first.
bool CompareReflectionProbes(const DeferredReflectionProbe& a, const DeferredReflectionProbe& b);
// The probes of the render data, in draw order.
void CollectDeferredReflectionProbes(const ReflectionProbeRenderData& data,
                                     dynamic_array<DeferredReflectionProbe>& out);
// "roved_SpecCube1_ProbePosition".w: a zero blend distance would divide by zero.
inline float ProbeBlendDistanceValue(float blendDistance)
{
    return blendDistance > 0.001f ? blendDistance : 0.001f;
}

// How a probe's box is drawn: as a quad when it reaches both clip planes; with
// front faces culled and depth Greater when it crosses only the near plane; else
// marked in stencil first.
enum ProbeBoxDraw : int32_t
{
    kProbeBoxQuad = 0,
    kProbeBoxInsideNear = 1,
    kProbeBoxInsideFar = 2,
    kProbeBoxMarked = 3,
};
ProbeBoxDraw ClassifyProbeBox(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                              const Vector3f& cameraForward, float nearPlane, float farPlane);

// Null (with "Failed to create RenderTexture with format %d") when the buffer
// cannot be made; draws the default reflection and then the probes.
RenderTexture* RenderDeferredReflections(Camera& camera, CameraRenderLoopHolder& holder,
                                         const CameraTargetSurfaces& cameraTarget, RenderNodeQueue& commandBufferNodes,
                                         Material& material, bool hdr, ShaderPassContext& context);
// Adds the buffer into the light target bound by the caller (pass 1).
void ComposeDeferredReflections(Camera& camera, RenderTexture* buffer, Material& material, bool hdr,
                                ShaderPassContext& context);
// The buffer's format: ARGBHalf for HDR when supported, else ARGB2101010 when
// supported, else ARGB32.
int32_t DeferredReflectionsFormat(bool hdr);
