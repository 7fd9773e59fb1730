#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace metal
{
class Texture;
}

class GfxDeviceStats;
struct Image;
struct DisplayRenderingRecord;
struct MetalRenderSurface;
struct RenderSurfaceBase;
struct RovedFrameStats;

// The engine's side of the display surfaces: the rendering APIs the build allows,
// the API the shell selected, the render-buffer handles and screen copy of the
// shell's OpenGL ES and Metal surfaces, and the framebuffers and screenshot hook
// of the OpenGL ES ones. Main thread only.

// Rendering APIs of the shell: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
constexpr int32_t kRenderingAPINone = 0;
constexpr int32_t kRenderingAPIOpenGLES2 = 2;
constexpr int32_t kRenderingAPIOpenGLES3 = 3;
constexpr int32_t kRenderingAPIMetal = 4;

// The first three graphics APIs of the build settings, in the shell's numbers
// (16 -> 4, 11 -> 3, 8 -> 2; others skipped); one entry 2 when none remain.
int32_t GetAllowedRenderingAPIs(int32_t capacity, int32_t* out);
// The shell's choice (RovedSelectedRenderingAPI), for the engine's device creation.
int32_t GetSelectedRenderingAPI();

// An engine render buffer the display surfaces hold: the device's render
// surface over the display's GPU objects, whichever the API.
using RenderBufferHandle = RenderSurfaceBase*;

// What the surfaces hand the engine for each buffer.
struct RenderBufferDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    bool backBuffer = true;
};

bool GLESHasExtension(const char* name);
RenderBufferHandle WrapGLESRenderBuffer(RenderBufferHandle existing, bool color, uint32_t glTexture,
                                        uint32_t glRenderbuffer, uint32_t glFormat, const RenderBufferDesc& desc);
// A colour buffer over a Metal texture, resolving into the second texture when
// one is given; a depth buffer over a depth texture with the second as its
// stencil. The handle holds both textures until it is pointed elsewhere or
// destroyed. An existing handle is reused.
RenderBufferHandle WrapMetalRenderBuffer(RenderBufferHandle existing, bool color, metal::Texture* texture,
                                         metal::Texture* second, const RenderBufferDesc& desc);
// The record the Metal device draws with behind a handle: a threaded client's
// handle names its real record, the Metal device's own handle (or the shell's,
// made while no Metal device exists) is its record.
MetalRenderSurface* MetalRecordOf(RenderBufferHandle handle);
// A buffer with a size and no storage (an existing one first lets its GPU
// objects go), on the selected API's device.
RenderBufferHandle CreatePlaceholderRenderBuffer(RenderBufferHandle existing, bool color, const RenderBufferDesc& desc);
void DestroyRenderBuffer(RenderBufferHandle handle);
// Finishes the GPU's work on the buffers before the shell frees them; every
// camera drawing into either of them draws to the screen from now on.
void ReleaseDisplayRenderBuffers(RenderBufferHandle color, RenderBufferHandle depth);
void RegisterFramebufferGLES(RenderBufferHandle color, RenderBufferHandle depth, uint32_t framebuffer);
// 0 draw, 1 read; through the device's binding cache.
void BindFramebufferGLES(int32_t target, uint32_t framebuffer);
// Copies a target smaller or larger than the screen onto the screen's buffers.
void BlitToSystemBuffers(RenderBufferHandle sourceColor, RenderBufferHandle systemColor,
                         RenderBufferHandle systemDepth);
// The device draws into the pair from now on (a rebuilt main display surface).
void SetMainDisplayBackBuffers(RenderBufferHandle color, RenderBufferHandle depth);
// The pair becomes the real device's render target (one colour target when the colour is set).
void SetRenderTargetToBuffers(RenderBufferHandle color, RenderBufferHandle depth);

// ---- Displays ----
// The rendering record of display 0-7 with its size from the shell's surface;
// null for an index of 8 or more, or past the screens there are.
DisplayRenderingRecord* GetDisplayRenderingRecord(int32_t display);

// ---- Presenting ----
// The real device's frame statistics go to the shell with the present request
// (NotifyPresent), which presents through the displays.
void NotifyPresentWithFrameStats();
// The OpenGL ES device's present.
void GLESContextPresent();
RovedFrameStats FrameStatsOf(const GfxDeviceStats& stats);

// ---- Screenshots ----
// RGBA rows, bottom row first, as GL reads them.
using ScreenshotHandler = std::function<void(int32_t width, int32_t height, const uint8_t* rgba)>;
// The next present reads the frame from its surface and hands it over once.
void RequestScreenshot(ScreenshotHandler handler);
// The next present writes the frame to a PNG file (RGB) on the writer thread;
// a factor n of 2 or more writes an image n times as wide and high, the frame
// rendered n x n times with sub-pixel shifted cameras (CaptureSupersampledFrame).
// A frame that cannot be read logs "Failed to capture screen shot", a file that
// cannot be written "Failed to store screen shot".
void RequestScreenshotFile(const std::string& path, int32_t factor = 1);
// Returns once the file being written is complete.
void WaitForScreenshotWriter();
bool IsScreenshotRequested();
// Reads the bound read framebuffer at the main display's size.
void CaptureScreenshot();
// Reads the graphics device's back buffer at the screen's size (the Metal
// frames, captured by the player loop before the device ends them).
void CaptureDeviceScreenshot();
// Renders the frame factor x factor times, as the player loop does, each time
// with every camera's projection moved by (c / factor - 0.5, r / factor - 0.5)
// pixels, and reads each tile (width x height, RGBA) with readTile; tile pixel
// (x, y) becomes the result's (x * factor + c, y * factor + r). Meanwhile 2D
// mipmaps are biased by -1 - log2(factor) and anisotropy is 16; the textures,
// cameras, anisotropic limits and display target are put back. Null when a tile
// could not be read.
std::unique_ptr<Image> CaptureSupersampledFrame(int32_t width, int32_t height, int32_t factor,
                                                const std::function<bool(Image& tile)>& readTile);
