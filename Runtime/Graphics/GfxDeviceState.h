#pragma once

// Whether a graphics device exists: set by the code that creates and destroys it.
bool IsGfxDeviceCreated();
void SetGfxDeviceCreated(bool created);
