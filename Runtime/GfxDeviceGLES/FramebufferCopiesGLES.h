#pragma once

// Pixels out of the current render target on OpenGL ES: grabbing a rectangle
// into a render texture, resolving a multisampled colour surface, copying depth
// into a depth texture and reading back into an image. They share the resolve
// decision, a temporary resolve target and the format rules that allow the cheap
// GL copy. Each leaves the device's framebuffer bindings as it found them.

#include <cstdint>

class GfxDeviceGLES;
class GLTranslationTables;
struct ImageReference;
struct RenderSurfaceGLES;

// Colour channels and alpha of a format row, read from its external format;
// false for an external format that is neither colour nor depth.
bool GetFormatChannels(const GLTranslationTables& tables, int32_t formatRow, int32_t& colorChannels, int32_t& alpha);

// Whether the surface must be resolved before GL can copy from it (multisampled,
// or a float/non-float pair that only a blit converts).
bool NeedsResolve(GfxDeviceGLES& device, const RenderSurfaceGLES& surface, const RenderSurfaceGLES* other);
// A single-sampled copy of the source bound as the read framebuffer, or null
// when none is needed.
RenderSurfaceGLES* CreateResolveTarget(GfxDeviceGLES& device, RenderSurfaceGLES& source,
                                       const RenderSurfaceGLES& destination);
void ResolveSurface(GfxDeviceGLES& device, RenderSurfaceGLES& destination, RenderSurfaceGLES& source);
// Puts the draw binding back and deletes the temporary target, when one was made.
void FinishResolveTarget(GfxDeviceGLES& device, uint32_t savedDrawFramebuffer, RenderSurfaceGLES* temporary);

void GrabIntoRenderTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, int32_t x, int32_t y,
                               int32_t width, int32_t height);
void ResolveColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& source, RenderSurfaceGLES& destination);
void ResolveDepthIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& depth);
bool ReadbackImageGLES(GfxDeviceGLES& device, ImageReference& image, int32_t left, int32_t bottom, int32_t width,
                       int32_t height, int32_t destinationX, int32_t destinationY);
