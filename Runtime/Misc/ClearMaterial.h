#pragma once

// Hands the render-target clear the material of the built-in clear shader.
// Called on the main thread once the built-in resources are loaded: the
// material is made there, never lazily on a render thread.
void InstallRenderTargetClearMaterial();
