#pragma once

#include "Runtime/Rendering/DeferredShading.h"

// ---- Legacy deferred lighting ---------------------------------------------------------------------
// The light pre-pass: each object writes its normal into "Deferred NormalsSpec"
// (slot 7, PrepassBase passes), every light accumulates into "Light Buffer"
// (slot 8; the 16 x 16 "Fake Light Buffer" when no light drew), and each object's
// PrepassFinal pass reads "_LightBuffer" into the camera target. Objects without
// a PrepassBase pass land in the forward list. The light-setup flag is off from
// the base pass to the end of the lights, and on again whichever way it ends.
DeferredOutputs RenderLegacyDeferredLighting(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaque,
                                             dynamic_array<RenderObjectEntry>& forward, CullResults& results);

namespace legacy_deferred
{
// The "m_LegacyDeferred" entry's material (2 passes), kept by instance ID.
Material* LegacyMaterial();
} // namespace legacy_deferred

// What the steps of one frame share: the sorted opaque objects, what the
// preparation found, the geometry's stencil marking and the lights' material
// (null: no light is drawn).
struct LegacyFrame
{
    DeferredFrame& frame;
    CullResults& results;
    const dynamic_array<RenderObjectEntry>& opaque;
    const dynamic_array<uint32_t>& sorted;
    const DeferredPreparation& preparation;
    const DeviceStencilState* geometryStencil;
    Material* lightMaterial;
    // The lightmaps the base and final passes bind (null: none).
    const SharedLightmapSettingsData* lightmapSettings;
    // The draws of the camera's command buffers at the loop's events (they live
    // until the loop ends).
    RenderNodeQueue& commandBufferNodes;
};
// The steps in order: the normals into "Deferred NormalsSpec" with the camera's
// depth (null when it cannot be made), the lights into the light buffer (which it
// returns), each object's final pass over the camera's colour.
RenderTexture* RenderLegacyBasePass(LegacyFrame& legacy);
RenderTexture* RenderLegacyLights(LegacyFrame& legacy, ForwardShadows& shadows);
void RenderLegacyFinalPass(LegacyFrame& legacy, RenderTexture* lightBuffer);
// The light buffer is cleared to white (2^-0: no light) without HDR, black with it.
void LegacyLightBufferClearColor(bool hdr, float out[4]);

// OpenGL ES 2 cannot read the camera's depth surface, so the base pass's depth is
// drawn again into "Deferred BasePassDepth" (slot 6): every object whose shader
// has a default PrepassBase subshader draws each such pass at once, unbatched.
RenderTexture* RenderPrepassBaseDepth(DeferredFrame& frame, const RenderObjectEntry* objects, const uint32_t* sorted,
                                      size_t count);
// The draws of it into the active target.
void DrawPrepassBaseDepth(GfxDevice& device, RenderNodeQueue& queue, const RenderObjectEntry* objects,
                          const uint32_t* sorted, size_t count, ShaderPassContext& context);
