#pragma once

// Hands the render-target clear the material of the built-in clear shader. The
// material is made at the first quad clear, which needs the graphics device's
// state objects; the player renders on its main thread, where engine objects
// may be made.
void InstallRenderTargetClearMaterial();
