/*
 * Stands in for the graphics device during a shader test, filling both device slots while it
 * lives. The state setters note the pointer they were given and then pass the call on to the
 * recording base, so a test can check the last state as well as the recorded calls.
 */
#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <atomic>
#include <string>

// The recording device installed as the process's device for one test, keeping the
// state objects it was last given and making GPU programs whose code
// "unsupported" reports itself unsupported.
class ShaderTestDevice : public RecordingGfxDevice
{
public:
    class TestProgram : public GpuProgram
    {
    public:
        explicit TestProgram(bool supported) { m_NotSupported = !supported; }
    };

    ShaderTestDevice()
    {
        SetGfxDevice(this);
        SetRealGfxDevice(this);
    }
    ~ShaderTestDevice() override
    {
        // Both slots go back to null, not to an earlier device, so instances must not overlap and
        // a test that needs another device afterwards has to install it again.
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }

    GpuProgram* CreateGpuProgram(int32_t, const GpuProgramSource& source, CreateGpuProgramOutput&) override
    {
        // Counts unsupported programs too.
        ++programsCreated;
        return new TestProgram(source.text != "unsupported");
    }
    void SetBlendState(const DeviceBlendState* state) override
    {
        blend = state;
        RecordingGfxDevice::SetBlendState(state);
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        depth = state;
        RecordingGfxDevice::SetDepthState(state);
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        raster = state;
        RecordingGfxDevice::SetRasterState(state);
    }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        stencil = state;
        lastStencilRef = stencilRef;
        RecordingGfxDevice::SetStencilState(state, stencilRef);
    }

    // Borrowed pointers, null until the matching setter runs; they are usable only as long as the
    // state objects live.
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    // Stays -1 until a stencil state is set.
    int32_t lastStencilRef = -1;
    // Atomic, so programs created on several threads at once are all counted.
    std::atomic<int32_t> programsCreated{0};
};
