#pragma once

// Textures for the tools: image bytes (PNG, JPEG) decoded by the engine's image
// decoders; the framework sees each as a texture of that size.

void InstallToolTextureDecoder();
