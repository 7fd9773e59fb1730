#pragma once

#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

// Interned render-state records: the engine description first (the pointer the
// device hands out points at it), its GL translation after it.
struct DepthStateRecordGLES
{
    DeviceDepthState source;
    uint16_t glFunc = 0;
};
struct StencilStateRecordGLES
{
    DeviceStencilState source;
};
struct RasterStateRecordGLES
{
    DeviceRasterState source;
};

// The device-level bindings the OpenGL ES device keeps above the GL shadow: what
// each texture unit holds (texture, inline sampler kind, target), the units in
// use, and the program-dependent dirty flags. The render states themselves
// (depth, blend, stencil, raster objects) are the device's.
class DeviceStateGLES
{
public:
    // Inline sampler kinds 0-3 (point/bilinear x clamp/repeat); 4 none.
    static constexpr int32_t kNoInlineSampler = 4;
    static constexpr int kTextureUnits = 32;

    explicit DeviceStateGLES(GLApiTable& gl) : m_GL(gl) {}
    ~DeviceStateGLES();

    // Binds a texture on a unit, with an inline sampler where compute shaders
    // exist (one shared sampler object per kind).
    void SetTexture(uint32_t texture, int32_t targetIndex, uint32_t unit, int32_t inlineSamplerKind);
    // The unit was bound behind this object's back (uploads bind on unit 0):
    // its next SetTexture binds again.
    void ResetTextureUnit(uint32_t unit)
    {
        m_Units[unit].texture = kInvalidGLName;
        m_ActiveUnit = kInvalidGLName;
    }
    void SetActiveProgram(uint32_t program, bool usesTessellation, int32_t patchVertices);
    // Forgets every binding and resets GL and its shadow.
    void ResetToDefaults();

    uint32_t BoundUnitCount() const { return m_BoundUnits; }

    // ---- Render states ----
    // Equal descriptions give the same pointer for the life of this object, so
    // a state change is detected by comparing pointers.
    const DeviceDepthState* GetDepthState(bool write, int32_t compareFunction);
    const DeviceBlendState* GetBlendState(const DeviceBlendState& desc);
    const DeviceStencilState* GetStencilState(const DeviceStencilState& desc);
    const DeviceRasterState* GetRasterState(const DeviceRasterState& desc);
    // Variants of a state (null: the current one); the state itself when it
    // already has the value.
    const DeviceBlendState* GetBlendStateWithWriteMask(const DeviceBlendState* state, uint32_t mask);
    const DeviceDepthState* GetDepthStateWithWrite(const DeviceDepthState* state, bool write);
    const DeviceStencilState* GetStencilStateWithWriteMask(const DeviceStencilState* state, uint8_t mask);
    // Adds the biases: the depth bias as the float sum truncated toward zero.
    const DeviceRasterState* GetRasterStateWithBias(const DeviceRasterState* state, float bias, float slope);
    // The depth-off and the no-colour-write states; no state is current.
    void InitSpecialStates();
    // After GL was reset behind the device's back nothing is known to be
    // current: the next apply of each kind issues all of its GL state.
    void ForgetCurrentStates();
    const DeviceDepthState* DepthOffState() const { return m_DepthOff; }
    const DeviceBlendState* NoColorWriteState() const { return m_NoColorWrite; }

    // ---- Viewport and scissor ----
    // The rectangles as last requested (x, y, width, height); GL gets them
    // only when they change.
    void SetViewport(const RectInt& rect);
    // Enables the scissor test, then sends the rectangle.
    void SetScissor(const RectInt& rect);
    // The rectangle only, the test left as it is (the framebuffer tracker's).
    void SetScissorRect(const RectInt& rect);
    void DisableScissor();
    // Bindings changed behind the device: both rectangles are sent again.
    void ForgetAppliedRectangles() { rectanglesKnown = false; }
    RectInt viewport{0, 0, 0, 0};
    RectInt scissor{0, 0, 0, 0};
    bool scissorEnabled = false;
    bool rectanglesKnown = false; // false after a reset: both are sent again

    const DeviceBlendState* currentBlend = nullptr;
    const DeviceDepthState* currentDepth = nullptr;
    const DeviceStencilState* currentStencil = nullptr;
    int32_t stencilReference = -1;
    const DeviceRasterState* currentRaster = nullptr;

    static const BlendStateGLES& BlendRecord(const DeviceBlendState* state)
    {
        return *reinterpret_cast<const BlendStateGLES*>(state);
    }
    static const DepthStateRecordGLES& DepthRecord(const DeviceDepthState* state)
    {
        return *reinterpret_cast<const DepthStateRecordGLES*>(state);
    }
    uint32_t& DirtyFlags() { return m_GL.DeviceDirtyFlags(); }

private:
    struct UnitRecord
    {
        uint32_t texture = kInvalidGLName;
        int32_t samplerKind = kNoInlineSampler;
        int32_t target = 0;
    };

    template <typename Record> using InternedSet = std::map<std::array<uint8_t, 12>, std::unique_ptr<Record>>;

    InternedSet<BlendStateGLES> m_BlendStates;
    InternedSet<DepthStateRecordGLES> m_DepthStates;
    InternedSet<StencilStateRecordGLES> m_StencilStates;
    InternedSet<RasterStateRecordGLES> m_RasterStates;
    const DeviceDepthState* m_DepthOff = nullptr;
    const DeviceBlendState* m_NoColorWrite = nullptr;

    GLApiTable& m_GL;
    UnitRecord m_Units[kTextureUnits];
    uint32_t m_BoundUnits = 0;
    uint32_t m_ActiveUnit = kInvalidGLName;
    uint32_t m_InlineSamplers[4] = {};
};

// Issue only the GL calls that turn the current state into the new one, and
// make it current.
void ApplyBlendStateGLES(GLApiTable& gl, DeviceStateGLES& state, const DeviceBlendState* newBlend);
void ApplyDepthStateGLES(GLApiTable& gl, DeviceStateGLES& state, const DeviceDepthState* newDepth);
void ApplyRasterStateGLES(GLApiTable& gl, DeviceStateGLES& state, const DeviceRasterState* newRaster);
