#pragma once

#include <cstdint>

struct GraphicsCaps;

// Stand-in for a graphics device until a real one exists: the capabilities of a
// device that draws nothing. The start-up fills the record with it, runs
// GraphicsCaps::SharedCapsPostInit and checks the GPU with its renderer code,
// which the check always accepts.
constexpr int32_t kNullGraphicsDeviceRendererCode = 4;

// Writes the null device's texts over the record's defaults; everything else keeps
// its conservative default.
void FillNullGraphicsDeviceCaps(GraphicsCaps& caps);
