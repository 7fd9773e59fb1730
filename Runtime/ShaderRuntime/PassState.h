#pragma once

#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cstdint>
#include <vector>

class Camera;
class GfxDevice;
class ShaderPropertySheet;

// Pass state: the programs of a pass and its render-state values (each a literal
// or a named property), the device state objects built from them, and applying a
// pass to the device.

namespace Shading
{
class Program;
class SubProgram;
class Pass;
class Shader;

struct StateValue
{
    float value = 0.0f;
    FastPropertyName property; // -1: the literal

    static StateValue Literal(float v) { return StateValue{v, FastPropertyName()}; }
    static StateValue Property(FastPropertyName name) { return StateValue{0.0f, name}; }
};

// The four faces of a stencil operation block.
struct StencilOpValues
{
    StateValue comparison = StateValue::Literal(8);
    StateValue pass;
    StateValue fail;
    StateValue depthFail;
    // Unset: comparison literal 8 and the three operations literal 0.
    bool IsSet() const;
};

// The blend, depth, raster and stencil values a pass's text gives.
struct RenderStateValues
{
    StateValue srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    StateValue blendOp, blendOpAlpha;
    StateValue colorMask, alphaToMask;
    StateValue zWrite, zTest;
    StateValue cull, depthBias, slopeDepthBias;
    StateValue stencilReadMask, stencilWriteMask;
    StencilOpValues stencilBoth, stencilFront, stencilBack;
};

// The device objects of one resolution of the values.
struct DeviceStateSet
{
    uint32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    void SetProgram(int32_t kind, Program* program);
    Program* GetProgram(int32_t kind) const { return m_Programs[kind]; }
    bool PrecomputeStates(uint32_t stateKey, const ShaderPropertySheet* local, const ShaderPropertySheet* global);
    bool IsUsable() const;
    void CollectPropertyIDs(const ShaderPropertySheet* defaults, std::vector<int32_t>& shaderPropertyIDs);
    void RemoveUnsupportedVariants();
    // Builds the device objects from the values resolved against the sheets.
    DeviceStateSet BuildStates(const ShaderPropertySheet* local, const ShaderPropertySheet* global) const;
    float ResolveValue(const StateValue& value, const ShaderPropertySheet* local,
                       const ShaderPropertySheet* global) const;

    RenderStateValues values;
    StateValue stencilRef;
    int32_t gpuProgramID = -1;

    bool IsPropertyDependent() const { return m_PropertyDependent; }
    bool IsUnusable() const { return m_Unusable; }
    void MarkUnusable();
    const std::vector<int32_t>& GetReferencedProperties() const { return m_ReferencedProperties; }
    const std::vector<DeviceStateSet>& GetCachedStates() const { return m_CachedStates; }
    std::vector<ShaderKeywordSet> GetUnsupportedKeywords() const;
    void MergeUnsupportedFrom(const Program& program);

private:
    friend class Pass;
    std::vector<DeviceStateSet> m_CachedStates;
    Program* m_Programs[6] = {};
    bool m_Unusable = false;
    bool m_PropertyDependent = false;
    std::vector<int32_t> m_ReferencedProperties;
    std::vector<ShaderKeywordSet> m_Unsupported;
    mutable ReadWriteLock m_UnsupportedLock;
};

// ---- State keys and hashes ----
// The key a material hands to ApplyPass: every listed property resolved as a
// float (local sheet, then global), hashed in list order; 0 for an empty list.
uint32_t ComputeStateKey(const std::vector<int32_t>& propertyIDs, const ShaderPropertySheet* local,
                         const ShaderPropertySheet* global);
// What the pass's chosen variants would read: the pass, the keyword set and the
// parameter values each variant's parameters take from the sheets, hashed. Two
// materials with equal hashes draw the pass identically.
uint32_t ComputeProgramParameterHash(const Pass& pass, const ShaderKeywordSet& keywords,
                                     const ShaderPropertySheet* local, const ShaderPropertySheet* global);

// ---- Per-frame built-in values ----
// The time vectors ("_Time", "_SinTime", "_CosTime", "_PiTime", "roved_DeltaTime")
// from the given time, or the time manager's current time when it is negative,
// and the colour-space constants of the active colour space.
void SetBuiltinTimeParams(GfxDevice& device, double time = -1.0);

// ---- Repair of shaders that cannot draw ----
// The error shader whose first pass draws what has no usable programs, and the
// queue that repairs such shaders on the main thread (both installed by the
// shader asset code; unset, nothing is drawn and nothing queued).
void SetErrorShader(const Shader* shader);
using ShaderRepairQueue = void (*)(const Shader* shader, bool removeUnsupportedSubShaders);
void SetShaderRepairQueue(ShaderRepairQueue queue);

// ---- Grab passes ----
// Grabs of the current target into render textures of the pool, set in the global
// sheet. A named grab is made once per frame; the default name grabs anew each
// time, except through a camera's cache, which grabs each name once.
struct GrabPassCache
{
    struct Entry
    {
        FastPropertyName name;
        int32_t texture = 0; // the render texture's instance ID
        ShaderPropertySheet* sheet = nullptr;
        bool isDefaultName = false;
        bool alreadyGrabbed = false;
    };
    std::vector<Entry> entries;
    RectInt rectangle; // the camera's target rectangle

    GrabPassCache() = default;
    ~GrabPassCache();
    GrabPassCache(const GrabPassCache&) = delete;
    GrabPassCache& operator=(const GrabPassCache&) = delete;
    Entry* Find(FastPropertyName name);
    // Before the camera draws: the texture of the pass's grab name (not yet
    // filled) in the cache and in the global sheet.
    static void Prepare(GrabPassCache& cache, const Pass& pass, const Camera& camera);
};
void ApplyGrabPass(FastPropertyName grabName, ShaderPassContext& context);
void ApplyGrabPassCached(FastPropertyName grabName, ShaderPassContext& context, GrabPassCache& cache);
// End of frame: releases the frame's named grab textures (and the default one).
void ReleaseGrabTextures();
void ResetGrabTextures();
} // namespace Shading
