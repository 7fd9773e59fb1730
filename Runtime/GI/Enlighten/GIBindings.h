#pragma once

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3.h"

// What scripts read of realtime GI (RovedEngine.DynamicGI, RovedEngine.LightProbes).

// The light the active scene's probes give a surface at the position facing the
// unit normal, summed as the lit shaders sum the SH (negative channels clamped to
// 0); black without probes or cells.
ColorRGBAf GetProbeAmbientAt(const Vector3f& position, const Vector3f& normal);

// Registers the internal calls (the runtime's registration adds it to the scripting runtime's list).
void RegisterGIInternalCalls();
