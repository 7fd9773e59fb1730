#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// What the platform's camera capture keeps for one camera: the native texture of
// the last frame, the engine texture it shows as, and whether a new frame came.
struct CameraCaptureRecord
{
    void* nativeTexture = nullptr;
    TextureID textureID;
    uint32_t newFrame = 0;
};

// The camera capture's entry for each frame: the record takes the frame's native
// texture and is marked new, and the graphics device binds that texture to the
// record's texture as a 2D texture.
void CameraFrameCaptured(void* nativeTexture, CameraCaptureRecord* record);
