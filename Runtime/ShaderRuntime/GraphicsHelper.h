#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
struct GpuParameterPatchList;
class ShaderPropertySheet;
namespace Shading
{
class SubProgram;
} // namespace Shading

// Hands the programs of one pass to a device. A threadable device takes GPU
// programs with their values already written out (it may run on the render
// thread, where the sheets cannot be read); other devices read the sheets
// themselves.
namespace GraphicsHelper
{
// Writes each program's parameter values from the local sheet, then the global
// one, into buffer; the outputs name, per program kind, the GPU program, its
// parameters and the start of its values (all null where the kind has no GPU
// program). The value pointers stay valid while buffer is not changed. With a
// patch list, each value taken from a sheet is noted there by its offset in buffer.
void PackShaderStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram* programs[6],
                               const GpuProgramParameters* parameters[6], const uint8_t* values[6],
                               const Shading::SubProgram* const subPrograms[6], const ShaderPropertySheet* local,
                               const ShaderPropertySheet* global, GpuParameterPatchList* patches = nullptr);

// Binds the programs of one pass on the device: resolved for a threadable
// device, as they are for any other.
void SetShaders(GfxDevice& device, const Shading::SubProgram* const subPrograms[6], const ShaderPropertySheet* local,
                const ShaderPropertySheet* global);
} // namespace GraphicsHelper
