#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// A real device that may run on the render thread behind the threaded client.
// Shaders reach it resolved for that thread, never from the main thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice() { m_Threadable = true; }

    // Refused with an error: a threadable device binds what SetShadersThreadable hands it.
    void SetShadersMainThread(const Shading::SubProgram* const programs[6], const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) final;

    // The device as the threadable kind it is (itself).
    virtual GfxThreadableDevice* GetThreadableDevice() { return this; }
    // Called once after creation; nothing by default.
    virtual void OnDeviceCreated(bool calledOnRenderThread);
    // Binds the programs of one pass with their parameter objects and each kind's values.
    virtual void SetShadersThreadable(GpuProgram* const programs[6], const GpuProgramParameters* const parameters[6],
                                      const uint8_t* const values[6]) = 0;
};
