#pragma once

#include <cstdint>

// Registers the internal calls of RovedEngine.Camera and RovedEngine.RenderTexture.
void RegisterCameraInternalCalls();
void RegisterRenderTextureInternalCalls();

// The depth format of a depth buffer of that many bits: none for 0 or less, 16-bit
// up to 16, 24-bit with stencil above.
int32_t DepthFormatFromBits(int32_t bits);
