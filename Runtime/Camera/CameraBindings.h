#pragma once

// Registers the internal calls of RovedEngine.Camera.
void RegisterCameraInternalCalls();
