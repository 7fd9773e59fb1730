#include "Runtime/GfxDevice/FullScreenProjection.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"

Matrix4x4f ComputeFullScreenOrtho(bool skipHalfTexelOffset, GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    if (!skipHalfTexelOffset && GetGraphicsCapabilities().needsHalfTexelOffset)
    {
        // Half a texel of the bound target, whatever part of it the viewport covers
        // (no colour surface bound: no shift; the back buffer and render textures of
        // the devices here are never flipped, so the shift is never negative).
        const int32_t width = device.GetActiveRenderTargetWidth();
        const int32_t height = device.GetActiveRenderTargetHeight();
        const float shiftX = width > 0 ? 0.5f / float(width) : 0.0f;
        const float shiftY = height > 0 ? 0.5f / float(height) : 0.0f;
        matrix.Translate(Vector3f{shiftX, shiftY, 0.0f});
    }
    return matrix;
}

void SetupFullScreenOrthoProjection(bool skipHalfTexelOffset, GfxDevice& device, float zNear, float zFar)
{
    device.SetProjectionMatrix(ComputeFullScreenOrtho(skipHalfTexelOffset, device, zNear, zFar));
    device.SetViewMatrix(Matrix4x4f().SetIdentity());
}
