#pragma once

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Material;
class Mesh;
class RenderNodeQueue;
class RenderLoopContext;
class RenderTexture;
class Texture;
struct ForwardShadows;
struct CullResults;
struct ShaderPassContext;

// ---- Deferred stencil layout ----------------------------------------------------------------
// Both deferred paths mark their geometry in the stencil buffer: bit 7 geometry,
// bit 6 neither lightmapped nor probe-lit, bit 5 beyond the shadow distance, bit 4
// light-volume marking, bits 0-3 one light layer each.
enum DeferredStencilBits : int32_t
{
    kDeferredStencilGeometry = 128,
    kDeferredStencilNotLightmapped = 64,
    kDeferredStencilBeyondShadows = 32,
    kDeferredStencilVolume = 16,
};
inline constexpr uint8_t kDeferredGeometryWriteMask = 0xEF; // bit 4 belongs to the lights

// The layers some light leaves out, and the stencil bit each of the first four of
// them (ascending) gets: 3, 2, 1, 0; later ones are counted but get none (-1).
struct LightLayerStencilTable
{
    uint32_t excludedMask = 0;
    int32_t bits[32];
    int32_t excludedCount = 0;
};
// The complement of the AND of the culling masks of the lights whose mask is non-zero.
uint32_t GetLightExcludedLayers(const ActiveLights& lights);
LightLayerStencilTable BuildLightLayerStencilTable(uint32_t excludedLayers);
// The stencil bits of the layers a light with this culling mask does not light;
// 0 for a light of every layer.
int32_t ComputeExcludedLayerStencilBits(uint32_t cullingMask, const LightLayerStencilTable& table);
// The G-buffer (or legacy base pass) stencil reference of an object.
int32_t ComputeGeometryStencilReference(bool lightmappedOrProbeLit, bool beyondShadowDistance, int32_t layer,
                                        const LightLayerStencilTable& table);
// Compare Always and Replace on both faces, write mask 0xEF.
DeviceStencilState MakeGeometryStencilState();

// ---- One light's draw -----------------------------------------------------------------------------
// Which mesh a light volume draws with.
enum LightVolumeMesh : int32_t
{
    kLightVolumeQuad = 0,
    kLightVolumePyramid = 1,
    kLightVolumeIcosphere = 2,
    kLightVolumeIcosahedron = 3,
};

// The decisions of one light's draw: its baking kind (0 realtime, 1 mixed, 2
// baked), passes and their stencil references, the read mask, whether it marks
// its volume in stencil first, its geometry, and the depth, cull and blend states.
struct DeferredLightPlan
{
    int32_t bakingKind = 0;
    bool asQuad = false;
    bool stencilVolume = false;
    int32_t passCount = 1;
    int32_t references[2] = {128, 128};
    int32_t readMask = 0x80;
    int32_t excludedBits = 0;
    LightVolumeMesh mesh = kLightVolumeQuad;
    int32_t cullMode = 2;  // 1 front, 2 back
    int32_t depthFunc = 4; // 4 LessEqual, 5 Greater
    uint8_t srcBlend = 2;  // HDR One/One, else DstColor/Zero
    uint8_t dstBlend = 0;
};
int32_t GetLightBakingKind(const ActiveLight& light);
DeferredLightPlan PlanDeferredLight(const ActiveLight& light, const LightLayerStencilTable& table, bool hdr);
// The stencil state of one pass of the plan (volume marking folds bit 4 in).
DeviceStencilState MakeLightPassStencilState(const DeferredLightPlan& plan, int32_t& reference, int32_t pass);
// The marking of a light volume in stencil bit 4 (depth-fail inverts it).
DeviceStencilState MakeLightVolumeStencilState(int32_t excludedBits, int32_t& reference, int32_t referenceBase);
// Applies pass 0 of "Hidden/Internal-StencilWrite" (the default shader without it)
// with colour writes off, no culling, depth test without writes and the marking
// above (reference excludedBits | referenceBase); null when no pass could be applied.
const ChannelAssigns* SetupLightVolumeStencil(GfxDevice& device, ShaderPassContext& context, int32_t excludedBits,
                                              int32_t referenceBase);
namespace deferred_lights
{
// The material of that pass: made once and kept by instance ID, so a deleted one
// (every object goes at shutdown) is made again rather than used.
Material* StencilWriteMaterial();
} // namespace deferred_lights
// "roved_LightmapFade" and "_LightShadowData" of pass i of a light with this
// strength, from the shadow fade values f.
Vector4f LightmapFadeForPass(const Vector4f& fade, int32_t bakingKind, int32_t pass);
Vector4f LightShadowDataForPass(const Vector4f& fade, float shadowStrength, int32_t bakingKind, int32_t pass);

// ---- The light stage ----------------------------------------------------------------------------------
// Looks the light volume meshes up (the built-in "icosahedron.fbx",
// "icosphere.fbx", "pyramid.fbx"), each kept once found, as a light stage starts.
void GetLightVolumeMeshes();
// One of them; null for one that could not be found.
Mesh* GetLightVolumeMesh(LightVolumeMesh mesh);
// "Cube.fbx", the box of reflection probes.
Mesh* GetBuiltinCubeMesh();

struct DeferredLightStage
{
    Camera* camera = nullptr;
    const ActiveLights* lights = nullptr;
    // Each light's map is drawn (or taken from the camera's cache) as the light
    // draws; null: nothing is shadowed.
    ForwardShadows* shadows = nullptr;
    CullResults* results = nullptr;
    // Fresh maps stay in the camera's cache for the forward objects that receive them.
    bool forwardReceivers = false;
    Material* material = nullptr;
    bool hdr = false;
    // Legacy lighting chooses pass 1 for HDR and marks volumes against 192.
    bool legacy = false;
    Vector4f shadowFade{0.0f, 0.0f, 0.0f, 0.0f};
    LightLayerStencilTable layers;
    // The loop's node queue for the camera's command buffers of the before- and
    // after-lighting events, run inside the stage's state; null: the caller runs them.
    RenderNodeQueue* commandBufferNodes = nullptr;
    // The camera render's loop context: a stereo camera draws its lights' maps with
    // the context's culling view and projection.
    const RenderLoopContext* loopContext = nullptr;
};
// The light stage's state from construction to End: the light volumes made,
// wireframe off, normal winding, the device matrices saved, an identity world
// matrix; the camera's before-lighting buffers run first, the after-lighting ones
// at End (the legacy loop does its own steps between the lights and them). The
// stage needs its material, lights and camera.
class DeferredLightStageScope
{
public:
    DeferredLightStageScope(const DeferredLightStage& stage, ShaderPassContext& context);
    ~DeferredLightStageScope();
    DeferredLightStageScope(const DeferredLightStageScope&) = delete;
    DeferredLightStageScope& operator=(const DeferredLightStageScope&) = delete;

    // Every visible light, the main light last, into the target bound by the caller
    // (with the camera's depth and stencil); the shadow keywords cleared and stencil
    // off afterwards. Returns the number of lights drawn.
    int32_t DrawLights();
    void End();

private:
    void RunCommandBuffers(int32_t event) const;

    const DeferredLightStage& m_Stage;
    ShaderPassContext& m_Context;
    GfxDevice& m_Device;
    DeviceMatrixScope m_Matrices;
    const DeviceStencilState* m_StencilOff = nullptr;
    const DeviceBlendState* m_Opaque = nullptr;
    bool m_Wireframe = false;
    bool m_Ended = false;
};
// The whole stage: the lights between the lighting events. Returns the number of
// lights drawn (none without a material, lights or camera).
int32_t RenderDeferredLights(const DeferredLightStage& stage, ShaderPassContext& context);

// "roved_WorldToLight" of a deferred light: point lights their world-to-light
// matrix; directional ones that into cookie coordinates (1 / cookie size, centred
// at 0.5); spot ones the cone's perspective (near 0, far the range) into cookie
// coordinates around (0.5, 0.5). False for area lights: the matrix is left as it is.
bool ComputeDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& matrix);

// The light material's "_LightTexture0": the light's own cookie, else the render
// settings' spot cookie (null when neither exists).
Texture* GetDeferredLightCookie(const ActiveLight& light);

// ---- Quads ------------------------------------------------------------------------------------------------
// A full-screen quad at near × 1.001 with the full-screen projection (near 0, far
// the camera's far plane), over the rectangle in viewport units.
void DrawDeferredQuad(GfxDevice& device, const Camera& camera, const ChannelAssigns* pass, const Rectf& rect);

// Applies a pass of the material's active subshader; null when it has no such pass.
const ChannelAssigns* SetMaterialPass(Material& material, int32_t pass, ShaderPassContext& context);

// A global texture of the pass context (none for a null texture).
void SetGlobalLoopTexture(ShaderPassContext& context, const char* name, RenderTexture* texture);
void SetGlobalLoopFloat(ShaderPassContext& context, const char* name, float value);
// "_LightBuffer" for a final pass: the light buffer, or when none could be made
// the built-in black or white texture (what no light, or full light, reads as) at
// scale (1, 1) and offset (0, 0).
void SetFinalPassLightBuffer(ShaderPassContext& context, RenderTexture* lightBuffer, bool blackWithout);
