#include "Runtime/iPhone/CameraFrames.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void HandCameraFrameToEngine(uintptr_t nativeTexture, void* userData)
{
    auto* record = static_cast<CameraTextureRecord*>(userData);
    if (record == nullptr)
        return;
    record->nativeTexture = nativeTexture;
    ++record->frameCount;
    record->newFrame = true;
    if (GfxDevice* device = FindGfxDevice(); device != nullptr && record->textureID.id != 0)
        device->RegisterNativeTexture(record->textureID, reinterpret_cast<void*>(nativeTexture), kTexDim2D);
}
