#pragma once

#include "Runtime/Math/Matrix4x4.h"

class GfxDevice;

// Orthographic 0..1 in x and y with the given depth range, shifted by half a texel
// on devices that sample texel corners unless told to skip it.
Matrix4x4f ComputeFullScreenOrtho(bool skipHalfTexelOffset, GfxDevice& device, float zNear, float zFar);
// Sets that projection on the device with an identity view.
void SetupFullScreenOrthoProjection(bool skipHalfTexelOffset, GfxDevice& device, float zNear, float zFar);
