#pragma once

class Camera;

// Ties cameras and the temporary render-texture pool to render textures: a
// destroyed texture is dropped by the cameras drawing into it, render targets bound
// while a camera renders take its viewport, and the pool makes real render textures.
void InstallCameraRenderTargetHooks();
void RemoveCameraRenderTargetHooks();
// Binds the camera's target texture, or the back buffer without one.
void BindCameraRenderTarget(Camera& camera);
