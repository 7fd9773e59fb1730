#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/Camera/RenderManager.h"
#include "External/UIKit/UIScreen.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace displayentry_screenshot
{
extern std::string gPendingPath;
}

namespace
{
ScreenshotHandler gScreenshotHandler;

ShellSurfaceDesc ToShellDesc(const RenderBufferDesc& desc)
{
    return ShellSurfaceDesc{desc.width, desc.height, desc.depth, desc.samples, desc.backBuffer};
}

// Each device's handles are its own render surfaces.
RenderSurfaceGLES* AsGLES(RenderBufferHandle handle)
{
    return static_cast<RenderSurfaceGLES*>(handle);
}

bool OnMetal()
{
    return GetSelectedRenderingAPI() == kRenderingAPIMetal;
}

metal::MetalRef<metal::Texture> Retained(metal::Texture* texture)
{
    if (texture != nullptr)
        texture->Retain();
    return metal::MetalRef<metal::Texture>::Adopt(texture);
}

// The handle's size and kind from the descriptor; a new handle when there is none.
MetalRenderSurface* DescribeMetalBuffer(RenderBufferHandle existing, bool color, const RenderBufferDesc& desc)
{
    auto* surface = existing != nullptr ? static_cast<MetalRenderSurface*>(existing) : new MetalRenderSurface();
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    surface->samples = desc.samples;
    surface->dimension = 2;
    surface->isColor = color ? 1 : 0;
    surface->isBackBuffer = desc.backBuffer ? 1 : 0;
    return surface;
}
} // namespace

// ---- Rendering APIs ----
int32_t GetAllowedRenderingAPIs(int32_t capacity, int32_t* out)
{
    std::vector<int32_t> allowed;
    if (const BuildSettings* settings = GetBuildSettings())
    {
        const size_t considered = std::min<size_t>(settings->m_GraphicsAPIs.size(), 3);
        for (size_t i = 0; i < considered; ++i)
        {
            switch (settings->m_GraphicsAPIs[i])
            {
            case 16:
                allowed.push_back(kRenderingAPIMetal);
                break;
            case 11:
                allowed.push_back(kRenderingAPIOpenGLES3);
                break;
            case 8:
                allowed.push_back(kRenderingAPIOpenGLES2);
                break;
            default:
                break;
            }
        }
    }
    if (allowed.empty())
        allowed.push_back(kRenderingAPIOpenGLES2);
    const int32_t count = std::min<int32_t>(int32_t(allowed.size()), capacity);
    for (int32_t i = 0; i < count; ++i)
        out[i] = allowed[size_t(i)];
    return count;
}

int32_t GetSelectedRenderingAPI()
{
    return RovedSelectedRenderingAPI();
}

// ---- Render buffers ----
bool GLESHasExtension(const char* name)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    return glue && glue->GL().HasExtension(name);
}

RenderBufferHandle WrapGLESRenderBuffer(RenderBufferHandle existing, bool color, uint32_t glTexture,
                                        uint32_t glRenderbuffer, uint32_t glFormat, const RenderBufferDesc& desc)
{
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue)
        return existing;
    return glue->WrapRenderBuffer(AsGLES(existing), color, glTexture, glRenderbuffer, glFormat, ToShellDesc(desc));
}

RenderBufferHandle WrapMetalRenderBuffer(RenderBufferHandle existing, bool color, metal::Texture* texture,
                                         metal::Texture* second, const RenderBufferDesc& desc)
{
    MetalRenderSurface* surface = DescribeMetalBuffer(existing, color, desc);
    surface->texture = Retained(texture);
    surface->second = Retained(second);
    return surface;
}

RenderBufferHandle CreatePlaceholderRenderBuffer(RenderBufferHandle existing, bool color, const RenderBufferDesc& desc)
{
    if (OnMetal())
        return WrapMetalRenderBuffer(existing, color, nullptr, nullptr, desc);
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue)
        return existing;
    return glue->CreatePlaceholder(AsGLES(existing), color, ToShellDesc(desc));
}

void DestroyRenderBuffer(RenderBufferHandle handle)
{
    if (OnMetal())
    {
        delete static_cast<MetalRenderSurface*>(handle);
        return;
    }
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->DestroyRenderBuffer(AsGLES(handle));
}

namespace
{
bool CameraTargetsEither(const Camera& camera, const RenderSurfaceBase* color, const RenderSurfaceBase* depth)
{
    const RenderSurfaceBase* target = camera.GetTargetDepthBuffer();
    if (target != nullptr && (target == color || target == depth))
        return true;
    for (int32_t i = 0; i < camera.GetTargetColorBufferCount(); ++i)
    {
        target = camera.GetTargetColorBuffer(i);
        if (target != nullptr && (target == color || target == depth))
            return true;
    }
    return false;
}
} // namespace

void ReleaseDisplayRenderBuffers(RenderBufferHandle color, RenderBufferHandle depth)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->GL().Submit(1);
    // Every camera, enabled or not: one drawing into the display must not keep
    // the freed buffers as its target.
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Camera, cameras, false);
    RenderSurfaceBase* const screen = nullptr;
    for (Object* object : cameras)
    {
        auto* camera = static_cast<Camera*>(object);
        if (CameraTargetsEither(*camera, color, depth))
            camera->SetTargetBuffers(0, &screen, 1, nullptr, nullptr);
    }
}

void RegisterFramebufferGLES(RenderBufferHandle color, RenderBufferHandle depth, uint32_t framebuffer)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->RegisterFramebuffer(AsGLES(color), AsGLES(depth), framebuffer);
}

void BindFramebufferGLES(int32_t target, uint32_t framebuffer)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->GL().BindFramebuffer(target == 1 ? 1 : 0, framebuffer);
}

void BlitToSystemBuffers(RenderBufferHandle sourceColor, RenderBufferHandle systemColor, RenderBufferHandle systemDepth)
{
    if (OnMetal())
    {
        if (auto* device = dynamic_cast<GfxDeviceMetal*>(FindRealGfxDevice()); device && sourceColor && systemColor)
        {
            device->BlitSurfaceOnto(sourceColor, systemColor);
            FramePixels::Copied("rendering target to the screen", systemColor->width, systemColor->height);
        }
        return;
    }
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue || !sourceColor || !systemColor)
        return;
    GLApiTable& gl = glue->GL();
    if (!gl.glBlitFramebuffer)
        return;
    // The source is read through a framebuffer of its own over its GL object,
    // whichever framebuffer it is drawn through: a resolve target has none.
    const auto* record = sourceColor->textureID.id != 0
                             ? static_cast<const TextureRecordGLES*>(glue->Textures().Find(sourceColor->textureID.id))
                             : nullptr;
    uint32_t source = gl.CreateFramebuffer();
    gl.BindFramebuffer(1, source);
    const GLenum readTarget = gl.Translation().FramebufferTarget(1);
    if (record && record->glName != 0)
        gl.glFramebufferTexture2D(readTarget, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->glName, 0);
    else
        gl.glFramebufferRenderbuffer(readTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, AsGLES(sourceColor)->renderBuffer);
    // The copy scales with linear filtering; it needs no program of its own.
    gl.BindFramebuffer(0, glue->FramebufferOf(systemColor, systemDepth));
    gl.glBlitFramebuffer(0, 0, sourceColor->width, sourceColor->height, 0, 0, systemColor->width, systemColor->height,
                         GL_COLOR_BUFFER_BIT, GL_LINEAR);
    FramePixels::Copied("rendering target to the screen", systemColor->width, systemColor->height);
    uint32_t replacement = 0;
    gl.DeleteFramebuffer(source, replacement);
}

// After the main display's surface was rebuilt: the device draws into the new
// pair, the screen is the colour buffer's size, and cameras of automatic aspect
// follow it.
void SetMainDisplayBackBuffers(RenderBufferHandle color, RenderBufferHandle depth)
{
    if (DisplayGlueGLES* glue = DisplayGlueGLES::Get())
        glue->SetBackBuffers(AsGLES(color), AsGLES(depth));
    if (color == nullptr)
        return;
    SetScreenSizeFromBackBuffer(color->width, color->height);
    // The device draws into the new pair from now on. A thread other than the
    // device's own borrows the device for the switch.
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    const bool owner = IsRealGfxDeviceThreadOwner();
    if (!owner)
        device->AcquireThreadOwnership();
    SetRenderTargetToBuffers(color, depth);
    if (!owner)
        device->ReleaseThreadOwnership();
}

void SetRenderTargetToBuffers(RenderBufferHandle color, RenderBufferHandle depth)
{
    GfxDevice* device = FindRealGfxDevice();
    if (device == nullptr)
        return;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    device->SetRenderTargets(setup);
}

// ---- Displays ----

DisplayRenderingRecord* GetDisplayRenderingRecord(int32_t display)
{
    static DisplayRenderingRecord records[8];
    const std::vector<UIScreen*> screens = UIScreen::Screens();
    if (display < 0 || display >= 8 || size_t(display) >= screens.size())
        return nullptr;
    DisplayRenderingRecord& record = records[display];
    GetDisplayRenderingSize(screens[size_t(display)], &record.renderingWidth, &record.renderingHeight);
    return &record;
}

// ---- Presenting ----

RovedFrameStats FrameStatsOf(const GfxDeviceStats& stats)
{
    const GfxDeviceStats::DrawCounters& draws = stats.draws;
    RovedFrameStats frame{};
    frame.drawCalls = uint64_t(draws.drawCalls);
    frame.triangles = uint64_t(draws.triangles);
    frame.vertices = uint64_t(draws.vertices);
    frame.indices = uint64_t(draws.indices);
    frame.instances = uint64_t(draws.instances);
    frame.batches = uint64_t(draws.batches);
    frame.batchedDrawCalls = uint64_t(draws.batchedDrawCalls);
    frame.batchedPrimitives = uint64_t(draws.batchedPrimitives);
    frame.batchedVertices = uint64_t(draws.batchedVertices);
    frame.setPassCalls = draws.setPassCalls;
    frame.renderTargetChanges = stats.renderTargetChanges;
    frame.dynamicBatchingTicks = uint64_t(draws.dynamicBatchingTicks);
    frame.screenWidth = stats.screen.width;
    frame.screenHeight = stats.screen.height;
    frame.antialiasing = stats.screen.antialiasing;
    frame.screenMemoryEstimate = uint64_t(stats.screen.memoryEstimate);
    for (int i = 0; i < 2; ++i)
    {
        frame.uploadCount[i] = stats.uploadCount[i];
        frame.uploadBytes[i] = stats.uploadBytes[i];
    }
    for (int i = 0; i < 4; ++i)
        frame.furtherCounters[i] = stats.furtherCounters[i];
    return frame;
}

void GLESContextPresent()
{
    GfxDevice* device = FindRealGfxDevice();
    const RovedFrameStats stats = device != nullptr ? FrameStatsOf(device->GetFrameStats()) : RovedFrameStats{};
    NotifyPresent(&stats);
}

// ---- Screenshots ----
void RequestScreenshot(ScreenshotHandler handler)
{
    gScreenshotHandler = std::move(handler);
}

bool IsScreenshotRequested()
{
    return static_cast<bool>(gScreenshotHandler) || !displayentry_screenshot::gPendingPath.empty();
}

// ---- Screenshot files ----
namespace displayentry_screenshot
{
// A pending request: the file and the supersampling factor (factors of 2 and
// more need the cameras re-rendered and are read as one frame).
std::string gPendingPath;
int32_t gPendingFactor = 0;

// One file being written: the path and the frame as RGBA, bottom row first.
struct WriterJob
{
    std::string path;
    std::unique_ptr<Image> image;
};
Thread gWriter;
std::unique_ptr<WriterJob> gWriterJob;

void* WriteScreenshotFile(void* data)
{
    auto* job = static_cast<WriterJob*>(data);
    Image rgb(job->image->width, job->image->height, kTexFormatRGB24);
    BlitImage(rgb, *job->image, kBlitModeCopy);
    job->image.reset();
    if (!WriteImageToPNGFile(rgb, job->path.c_str()))
        LogMessage("Failed to store screen shot", kLogModeError);
    return nullptr;
}

// Hands the frame to the writer thread once its previous file is written.
void StartWriter(std::string path, std::unique_ptr<Image> image)
{
    WaitForScreenshotWriter();
    gWriterJob = std::make_unique<WriterJob>(WriterJob{std::move(path), std::move(image)});
    gWriter.SetName("Screenshot writer");
    gWriter.Start(&WriteScreenshotFile, gWriterJob.get());
}
} // namespace displayentry_screenshot

void RequestScreenshotFile(const std::string& path, int32_t factor)
{
    displayentry_screenshot::gPendingPath = path;
    displayentry_screenshot::gPendingFactor = factor;
}

void WaitForScreenshotWriter()
{
    using namespace displayentry_screenshot;
    if (gWriterJob)
        gWriter.Join(false);
    gWriterJob.reset();
}

void CaptureScreenshot()
{
    using namespace displayentry_screenshot;
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue || !IsScreenshotRequested())
        return;
    // The frame is read from the framebuffer the surface bound for reading.
    const RenderSurfaceGLES* color = glue->BackBufferColor();
    const int32_t width = color ? color->width : 0;
    const int32_t height = color ? color->height : 0;
    auto image = std::make_unique<Image>(std::max(width, 1), std::max(height, 1), kTexFormatRGBA32);
    GLApiTable& gl = glue->GL();
    bool read = width > 0 && height > 0;
    if (read)
    {
        while (gl.glGetError() != GL_NO_ERROR)
        {
        }
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels);
        read = gl.glGetError() == GL_NO_ERROR;
        FramePixels::Copied("screenshot read into memory", width, height);
    }
    if (gScreenshotHandler)
    {
        ScreenshotHandler handler = std::move(gScreenshotHandler);
        gScreenshotHandler = nullptr;
        handler(read ? width : 0, read ? height : 0, read ? image->pixels : nullptr);
        if (gPendingPath.empty())
            return;
    }
    std::string path = std::move(gPendingPath);
    gPendingPath.clear();
    gPendingFactor = 0;
    if (!read)
    {
        LogMessage("Failed to capture screen shot", kLogModeError);
        return;
    }
    StartWriter(std::move(path), std::move(image));
}
