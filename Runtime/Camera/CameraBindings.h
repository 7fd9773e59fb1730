#pragma once

// Registers the internal calls of RovedEngine.Camera and RovedEngine.Renderer.
void RegisterCameraInternalCalls();
void RegisterRendererInternalCalls();
