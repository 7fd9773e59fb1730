#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>

// The engine's record of one camera capture: the native texture of its last
// frame, bound to the record's texture ID, and whether a frame arrived since the
// reader last looked.
struct CameraTextureRecord
{
    TextureID textureID;
    uintptr_t nativeTexture = 0;
    std::atomic<bool> newFrame{false};
    uint64_t frameCount = 0;
};

// The shell's hand-over of a captured frame: `userData` is the record the
// capture was started with. The native texture is bound to the record's texture
// ID as a 2D texture when a graphics device exists.
void HandCameraFrameToEngine(uintptr_t nativeTexture, void* userData);
