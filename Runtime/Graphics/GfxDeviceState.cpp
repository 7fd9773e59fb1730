/*
 * Keeps one process-wide flag, false until SetGfxDeviceCreated changes it.
 */
#include "Runtime/Graphics/GfxDeviceState.h"

namespace
{
bool gGfxDeviceCreated;
}

bool IsGfxDeviceCreated()
{
    return gGfxDeviceCreated;
}

void SetGfxDeviceCreated(bool created)
{
    gGfxDeviceCreated = created;
}
