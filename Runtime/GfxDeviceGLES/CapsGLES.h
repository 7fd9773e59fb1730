#pragma once

#include "Runtime/GfxDeviceGLES/ApiGLES.h"

struct GraphicsCaps;

// Where the capability pass takes the facts that do not come from GL.
struct CapsPlatformFacts
{
    // The device generation (above 17 gives hardware tier 1); 0 unknown.
    int32_t deviceGeneration = 0;
    // Physical memory in MB; 0 asks the platform.
    int32_t physicalMemoryMB = 0;
};

// The main capability pass: fills the record from the live context. `level` is
// the requested level on entry and the level used on return.
void InitGlesCapabilities(GLApiTable& gl, GraphicsCaps& caps, GfxDeviceLevelGL& level,
                          const CapsPlatformFacts& facts = {});
// Which render-texture formats can be rendered to: extension rules and probes.
void InitGlesRenderTextureFormats(GLApiTable& gl, GraphicsCaps& caps);
bool ProbeRenderTextureFormat(GLApiTable& gl, int32_t renderTextureFormat);

// Shared rules of the capability tables.
bool HasTextureRG(const GLApiTable& gl, GfxDeviceLevelGL level, bool clamped);
bool HasMultisampledRenderToTexture(const GLApiTable& gl, bool clamped);
bool HasS3TC(const GLApiTable& gl, bool clamped);
bool HasTextureStorage(const GLApiTable& gl, const GraphicsCaps& caps, GfxDeviceLevelGL level, bool clamped);
bool HasMRT(const GLApiTable& gl, GfxDeviceLevelGL level);
bool HasDisjointTimerQuery(const GLApiTable& gl, const GraphicsCaps& caps, bool clamped);

// The GL of the process's device, for the shell's queries (GLESHasExtension).
bool GLESDeviceHasExtension(const char* name);
