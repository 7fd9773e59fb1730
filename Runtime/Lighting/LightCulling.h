#pragma once

#include "Runtime/Camera/SharedLightData.h"

#include <cstdint>

class Light;

// ---- Light list queries ----------------------------------------------------------------

// Point lights need a range, spot lights a range and a cone.
bool IsLightRangeValid(const SharedLightData& light);
// Whether the light is lit at run time for a camera with this culling mask.
bool IsLightRealtimeForCamera(const SharedLightData& light, uint32_t cameraCullingMask);
// The brightest light (shadow casters count 16 times), skipping lights that are
// never important; the first of equals wins. -1 when none qualifies.
int32_t FindBrightestLight(const SharedLightData* const* lights, int32_t count);
// The brightest directional light of the light list, optionally only among those
// lit at run time; null when there is none.
Light* FindMainLight(bool onlyRealtime);
