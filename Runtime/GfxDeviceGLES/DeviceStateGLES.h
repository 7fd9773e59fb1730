#pragma once

#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include <cstdint>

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
    void SetActiveProgram(uint32_t program, bool usesTessellation, int32_t patchVertices);
    // Forgets every binding and resets GL and its shadow.
    void ResetToDefaults();

    uint32_t BoundUnitCount() const { return m_BoundUnits; }
    uint32_t& DirtyFlags() { return m_GL.DeviceDirtyFlags(); }

private:
    struct UnitRecord
    {
        uint32_t texture = kInvalidGLName;
        int32_t samplerKind = kNoInlineSampler;
        int32_t target = 0;
    };

    GLApiTable& m_GL;
    UnitRecord m_Units[kTextureUnits];
    uint32_t m_BoundUnits = 0;
    uint32_t m_ActiveUnit = kInvalidGLName;
    uint32_t m_InlineSamplers[4] = {};
};
