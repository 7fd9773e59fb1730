/*
 * Turns the variants picked for one pass into what a device needs to bind them. SetShaders
 * branches on the device: one that is not threadable gets the variants and sheets as they are,
 * while for a threadable one PackShaderStageParameters first flattens the sheet values of all
 * kinds into one temporary buffer. The packing goes over the kinds twice, first writing values and
 * noting offsets, then turning the offsets into pointers.
 */
#include "Runtime/ShaderRuntime/GraphicsHelper.h"

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/ShaderRuntime/ProgramData.h"

#include <cstddef>

namespace GraphicsHelper
{
void PackShaderStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram* programs[6],
                               const GpuProgramParameters* parameters[6], const uint8_t* values[6],
                               const Shading::SubProgram* const subPrograms[6], const ShaderPropertySheet* local,
                               const ShaderPropertySheet* global, GpuParameterPatchList* patches)
{
    const GpuPropertySources sources = GpuPropertySources::LocalThenGlobal(local, global);
    // Offsets first: the buffer may move while later programs are written.
    size_t offsets[Shading::kProgramKindCount] = {};
    for (int32_t kind = 0; kind < Shading::kProgramKindCount; ++kind)
    {
        const Shading::SubProgram* subProgram = subPrograms != nullptr ? subPrograms[kind] : nullptr;
        // A variant without a GPU program is treated like a missing variant: its three outputs
        // become null and it adds no bytes.
        GpuProgram* program = subProgram != nullptr ? subProgram->GetGpuProgram() : nullptr;
        programs[kind] = program;
        parameters[kind] = program != nullptr ? &subProgram->GetParameters() : nullptr;
        offsets[kind] = buffer.size();
        if (program != nullptr)
            WriteParameterValues(subProgram->GetParameters(), sources, patches, buffer);
    }
    for (int32_t kind = 0; kind < Shading::kProgramKindCount; ++kind)
        values[kind] = programs[kind] != nullptr ? buffer.data() + offsets[kind] : nullptr;
}

void SetShaders(GfxDevice& device, const Shading::SubProgram* const subPrograms[6], const ShaderPropertySheet* local,
                const ShaderPropertySheet* global)
{
    if (!device.IsThreadable())
    {
        device.SetShadersMainThread(subPrograms, local, global);
        return;
    }
    // The value pointers lead into this local buffer, so they hold only until SetShadersThreadable
    // returns.
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    GpuProgram* programs[Shading::kProgramKindCount];
    const GpuProgramParameters* parameters[Shading::kProgramKindCount];
    const uint8_t* values[Shading::kProgramKindCount];
    PackShaderStageParameters(buffer, programs, parameters, values, subPrograms, local, global);
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, parameters, values);
}
} // namespace GraphicsHelper
