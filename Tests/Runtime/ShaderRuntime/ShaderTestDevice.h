#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/ShaderRuntime/ProgramData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

// The recording device installed as the process's device for one test, keeping the
// state objects it was last given and making GPU programs whose code
// "unsupported" reports itself unsupported, and the keywords of the programs
// last set.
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
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }

    GpuProgram* CreateGpuProgram(int32_t, const GpuProgramSource& source, CreateGpuProgramOutput&) override
    {
        ++programsCreated;
        {
            std::lock_guard<std::mutex> lock(shaderNameLock);
            lastShaderName = source.shaderName;
        }
        return new TestProgram(source.text != "unsupported");
    }
    // The variants chosen are seen through their keywords (all programs' together).
    void SetShadersMainThread(const Shading::SubProgram* const programs[6], const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) override
    {
        programKeywords = ShaderKeywordSet{};
        for (int32_t kind = 0; kind < Shading::kProgramKindCount; ++kind)
            if (programs[kind] != nullptr)
            {
                programKeywords.words[0] |= programs[kind]->GetKeywords().words[0];
                programKeywords.words[1] |= programs[kind]->GetKeywords().words[1];
            }
        if (local != nullptr)
            passProperties.emplace_back(kMemTempAlloc, *local);
        RecordingGfxDevice::SetShadersMainThread(programs, local, global);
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

    // The per-draw properties last set, copied (the caller's sheet may be a view).
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override
    {
        copiedProperties.CopyFrom(sheet);
        RecordingGfxDevice::SetShaderPropertiesCopied(sheet);
    }

    ShaderPropertySheet copiedProperties{kMemTempAlloc};
    // The material properties of every pass applied, copied, in order.
    std::deque<ShaderPropertySheet> passProperties;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int32_t lastStencilRef = -1;
    ShaderKeywordSet programKeywords;
    std::atomic<int32_t> programsCreated{0};
    // The shader the last program was made for (programs are made on many threads).
    std::mutex shaderNameLock;
    std::string lastShaderName;
};
