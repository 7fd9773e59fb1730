#include "Runtime/iPhone/CameraCapture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void CameraFrameCaptured(void* nativeTexture, CameraCaptureRecord* record)
{
    if (record == nullptr)
        return;
    record->nativeTexture = nativeTexture;
    record->newFrame = 1;
    GetGfxDevice().RegisterNativeTexture(record->textureID, nativeTexture, kTexDim2D);
}
