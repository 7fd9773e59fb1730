#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/Camera/RenderManager.h"
#include "External/UIKit/UIScreen.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/GfxDevice/FramePixels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceGLES/DisplayGlueGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cmath>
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

// ---- Metal shell records ----
// The device that makes the shell's Metal records: the current one (a threaded
// client in front of the Metal device included) while the real device draws
// with Metal. Without one the shell keeps records of its own.
GfxDevice* MetalRecordDevice()
{
    GfxDevice* device = FindGfxDevice();
    return device != nullptr && dynamic_cast<GfxDeviceMetal*>(FindRealGfxDevice()) != nullptr ? device : nullptr;
}

} // namespace

MetalRenderSurface* MetalRecordOf(RenderBufferHandle handle)
{
    GfxDevice* device = MetalRecordDevice();
    return static_cast<MetalRenderSurface*>(device != nullptr && handle != nullptr ? device->GetRealRenderSurface(handle)
                                                                                   : handle);
}

namespace
{
// A new record, made by the device within its thread ownership so that a
// threaded client has the real record behind its handle at once.
RenderSurfaceBase* NewMetalRecord(bool color)
{
    GfxDevice* device = MetalRecordDevice();
    if (device == nullptr)
    {
        // Made as the Metal device makes its records, so that one made before
        // the device exists can be let go by it.
        void* memory = ROVED_MALLOC_ALIGNED(kMemGfxDevice, sizeof(MetalRenderSurface), 16);
        std::memset(memory, 0, sizeof(MetalRenderSurface));
        auto* record = new (memory) MetalRenderSurface();
        record->samples = 1;
        record->isColor = color ? 1 : 0;
        return record;
    }
    device->AcquireThreadOwnership();
    RenderSurfaceBase* record = device->AllocRenderSurface(color);
    device->ReleaseThreadOwnership();
    return record;
}

// The description goes on the handle and on the real record behind it.
// Metal surfaces take 1 to 4 samples (a shell asking for none means one); a
// placeholder has one and is marked as a surface without storage. A threaded
// client's handle is the main thread's: when the render thread wraps the
// frame's drawable, only the real record, which that thread draws with, takes it.
MetalRenderSurface* DescribeMetalBuffer(RenderBufferHandle handle, bool color, const RenderBufferDesc& desc,
                                        bool placeholder)
{
    MetalRenderSurface* real = MetalRecordOf(handle);
    for (RenderSurfaceBase* record : {handle, static_cast<RenderSurfaceBase*>(real)})
    {
        if (record != real && !CurrentThreadIsMainThread())
            continue;
        record->width = desc.width;
        record->height = desc.height;
        record->depth = desc.depth;
        record->samples = placeholder ? 1 : std::clamp(desc.samples, 1, 4);
        record->flags = placeholder ? kRenderSurfaceFlagCreationFailed : 0;
        record->dimension = 2;
        record->isColor = color ? 1 : 0;
        record->isBackBuffer = desc.backBuffer ? 1 : 0;
    }
    return real;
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

namespace
{
RenderBufferHandle DescribeMetalRenderBuffer(RenderBufferHandle existing, bool color, metal::Texture* texture,
                                             metal::Texture* second, const RenderBufferDesc& desc, bool placeholder)
{
    RenderBufferHandle handle = existing;
    if (handle == nullptr)
        handle = NewMetalRecord(color);
    MetalRenderSurface* real = DescribeMetalBuffer(handle, color, desc, placeholder);
    real->texture = metal::MetalRef<metal::Texture>::Retaining(texture);
    real->second = metal::MetalRef<metal::Texture>::Retaining(second);
    return handle;
}
} // namespace

RenderBufferHandle WrapMetalRenderBuffer(RenderBufferHandle existing, bool color, metal::Texture* texture,
                                         metal::Texture* second, const RenderBufferDesc& desc)
{
    return DescribeMetalRenderBuffer(existing, color, texture, second, desc, false);
}

RenderBufferHandle CreatePlaceholderRenderBuffer(RenderBufferHandle existing, bool color, const RenderBufferDesc& desc)
{
    if (OnMetal())
        return DescribeMetalRenderBuffer(existing, color, nullptr, nullptr, desc, true);
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue)
        return existing;
    return glue->CreatePlaceholder(AsGLES(existing), color, ToShellDesc(desc));
}

void DestroyRenderBuffer(RenderBufferHandle handle)
{
    if (OnMetal())
    {
        if (handle == nullptr)
            return;
        GfxDevice* device = MetalRecordDevice();
        if (device == nullptr)
        {
            // The records are plain memory: the textures go first.
            auto* record = static_cast<MetalRenderSurface*>(handle);
            record->texture = {};
            record->second = {};
            ROVED_FREE(kMemGfxDevice, handle);
            return;
        }
        // The real record is the render thread's while a threaded client runs it.
        device->AcquireThreadOwnership();
        MetalRenderSurface* real = MetalRecordOf(handle);
        // A buffer the final blit drew from is known to the device by the ID it
        // gave the real record.
        if (real->textureID.id != 0)
            FindRealGfxDevice()->UnregisterNativeTexture(real->textureID);
        real->texture = {};
        real->second = {};
        device->DeallocRenderSurface(handle);
        device->ReleaseThreadOwnership();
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
            device->BlitSurfaceOnto(MetalRecordOf(sourceColor), MetalRecordOf(systemColor));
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
    const bool owner = IsRealGfxDeviceThread();
    if (!owner)
        device->AcquireThreadOwnership();
    // The Metal device's back buffer stands for the pair.
    if (OnMetal())
        if (GfxDevice* real = FindRealGfxDevice())
            real->SetBackBufferColorDepthSurface(MetalRecordOf(color), MetalRecordOf(depth));
    SetRenderTargetToBuffers(color, depth);
    if (!owner)
        device->ReleaseThreadOwnership();
}

void SetRenderTargetToBuffers(RenderBufferHandle color, RenderBufferHandle depth)
{
    GfxDevice* device = FindRealGfxDevice();
    if (device == nullptr)
        return;
    // The real device binds its own records.
    const bool metal = OnMetal();
    RenderTargetSetup setup;
    setup.color[0] = metal ? MetalRecordOf(color) : color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = metal ? MetalRecordOf(depth) : depth;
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

void NotifyPresentWithFrameStats()
{
    GfxDevice* device = FindRealGfxDevice();
    const RovedFrameStats stats = device != nullptr ? FrameStatsOf(device->GetFrameStats()) : RovedFrameStats{};
    NotifyPresent(&stats);
}

void GLESContextPresent()
{
    NotifyPresentWithFrameStats();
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
// A pending request: the file and the supersampling factor.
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

// ---- Supersampled frames ----
namespace displayentry_supersampling
{
struct CameraRecord
{
    int32_t instanceID;
    Rectf viewport;
};
struct TextureRecord
{
    int32_t instanceID;
    float mipBias;
};

std::vector<CameraRecord> RecordCameras()
{
    std::vector<CameraRecord> cameras;
    const RenderManager& manager = GetRenderManager();
    for (const RenderManager::CameraList* list : {&manager.GetOffscreenCameras(), &manager.GetOnscreenCameras()})
        for (int32_t id : *list)
            if (const Camera* camera = PPtr<Camera>::Dereference(id))
                cameras.push_back(CameraRecord{id, camera->GetNormalizedViewportRect()});
    return cameras;
}

// Sharper mipmaps: each output pixel now covers 1/factor of a screen pixel, and
// the extra level down keeps the averaged tiles from blurring.
std::vector<TextureRecord> SharpenMipmaps(int32_t factor)
{
    dynamic_array<Object*> objects;
    Object::CollectObjectsOfClass(ClassID::Texture, objects, false);
    std::vector<TextureRecord> textures;
    const float extraBias = -1.0f - std::log2(float(factor));
    for (Object* object : objects)
    {
        auto* texture = static_cast<Texture*>(object);
        GLTextureSettings& settings = texture->GetSettings();
        textures.push_back(TextureRecord{texture->GetInstanceID(), settings.m_MipBias});
        if (texture->HasMipMaps() && texture->GetDimension() == kTexDim2D)
            settings.m_MipBias += extraBias;
        texture->ApplySettings();
    }
    return textures;
}

void RestoreMipmaps(const std::vector<TextureRecord>& textures)
{
    for (const TextureRecord& record : textures)
        if (auto* texture = static_cast<Texture*>(DereferenceInstanceID(record.instanceID)))
        {
            texture->GetSettings().m_MipBias = record.mipBias;
            texture->ApplySettings();
        }
}

// Moves every camera's picture by a fraction of a pixel: (u, t) in pixels.
void ShiftProjections(const std::vector<CameraRecord>& cameras, float u, float t)
{
    for (const CameraRecord& record : cameras)
    {
        Camera* camera = PPtr<Camera>::Dereference(record.instanceID);
        if (camera == nullptr)
            continue;
        camera->ResetProjectionMatrix();
        const Rectf pixels = camera->GetPixelRect();
        Matrix4x4f projection = camera->GetProjectionMatrix();
        const float shiftX = 2.0f * u / pixels.width;
        const float shiftY = 2.0f * t / pixels.height;
        if (camera->GetOrthographic())
        {
            projection.Get(0, 3) -= shiftX;
            projection.Get(1, 3) -= shiftY;
        }
        else
        {
            projection.Get(0, 2) += shiftX;
            projection.Get(1, 2) += shiftY;
        }
        camera->SetProjectionMatrix(projection);
    }
}

void RestoreCameras(const std::vector<CameraRecord>& cameras)
{
    for (const CameraRecord& record : cameras)
        if (Camera* camera = PPtr<Camera>::Dereference(record.instanceID))
        {
            camera->SetNormalizedViewportRect(record.viewport);
            camera->ResetProjectionMatrix();
        }
}

// Tile (r, c) fills every factor-th pixel of the result, from (c, r) on.
void InterleaveTile(const Image& tile, Image& result, int32_t factor, int32_t row, int32_t column)
{
    for (int32_t y = 0; y < tile.height; ++y)
    {
        const uint8_t* source = tile.GetRow(y);
        uint8_t* destination = result.GetRow(y * factor + row);
        for (int32_t x = 0; x < tile.width; ++x)
            std::memcpy(destination + (x * factor + column) * 4, source + x * 4, 4);
    }
}
} // namespace displayentry_supersampling

std::unique_ptr<Image> CaptureSupersampledFrame(int32_t width, int32_t height, int32_t factor,
                                                const std::function<bool(Image& tile)>& readTile)
{
    using namespace displayentry_supersampling;
    auto result = std::make_unique<Image>(width * factor, height * factor, kTexFormatRGBA32);
    Image tile(width, height, kTexFormatRGBA32);
    GfxDevice& device = GetGfxDevice();
    const int32_t displayTarget = device.GetDisplayTarget();
    const std::vector<CameraRecord> cameras = RecordCameras();
    const std::vector<TextureRecord> textures = SharpenMipmaps(factor);
    int32_t anisoMinimum = 0;
    int32_t anisoMaximum = 0;
    Texture::GetGlobalAnisoLimits(anisoMinimum, anisoMaximum);
    Texture::SetGlobalAnisoLimits(16, 16);

    bool read = true;
    for (int32_t row = 0; row < factor && read; ++row)
        for (int32_t column = 0; column < factor && read; ++column)
        {
            ShiftProjections(cameras, float(column) / float(factor) - 0.5f, float(row) / float(factor) - 0.5f);
            CallCanvasWillRender();
            CallCanvasFrameHooks();
            RenderCamerasAndDisplays();
            read = readTile(tile);
            if (read)
                InterleaveTile(tile, *result, factor, row, column);
        }

    RestoreMipmaps(textures);
    RestoreCameras(cameras);
    Texture::SetGlobalAnisoLimits(anisoMinimum, anisoMaximum);
    device.SetDisplayTarget(displayTarget);
    if (!read)
        result.reset();
    return result;
}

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

namespace displayentry_screenshot
{
// The frame the surface bound for reading, into an image of its size.
bool ReadBackBuffer(GLApiTable& gl, Image& image)
{
    while (gl.glGetError() != GL_NO_ERROR)
    {
    }
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
    FramePixels::Copied("screenshot read into memory", image.width, image.height);
    return gl.glGetError() == GL_NO_ERROR;
}
} // namespace displayentry_screenshot

namespace displayentry_screenshot
{
// The pending request's capture of a frame of width x height that read reads:
// handed to the handler, or written (supersampled when asked) to the file.
void CaptureFrame(int32_t width, int32_t height, const std::function<bool(Image& image)>& read)
{
    auto image = std::make_unique<Image>(std::max(width, 1), std::max(height, 1), kTexFormatRGBA32);
    bool captured = width > 0 && height > 0 && read(*image);
    if (gScreenshotHandler)
    {
        ScreenshotHandler handler = std::move(gScreenshotHandler);
        gScreenshotHandler = nullptr;
        handler(captured ? width : 0, captured ? height : 0, captured ? image->pixels : nullptr);
        if (gPendingPath.empty())
            return;
    }
    std::string path = std::move(gPendingPath);
    gPendingPath.clear();
    const int32_t factor = gPendingFactor;
    gPendingFactor = 0;
    if (captured && factor >= 2)
    {
        image = CaptureSupersampledFrame(width, height, factor, read);
        captured = image != nullptr;
    }
    if (!captured)
    {
        LogMessage("Failed to capture screen shot", kLogModeError);
        return;
    }
    StartWriter(std::move(path), std::move(image));
}
} // namespace displayentry_screenshot

void CaptureScreenshot()
{
    using namespace displayentry_screenshot;
    DisplayGlueGLES* glue = DisplayGlueGLES::Get();
    if (!glue || !IsScreenshotRequested())
        return;
    // The frame is read from the framebuffer the surface bound for reading.
    const RenderSurfaceGLES* color = glue->BackBufferColor();
    GLApiTable& gl = glue->GL();
    CaptureFrame(color ? color->width : 0, color ? color->height : 0,
                 [&](Image& image) { return ReadBackBuffer(gl, image); });
}

void CaptureDeviceScreenshot()
{
    using namespace displayentry_screenshot;
    GfxDevice* device = FindGfxDevice();
    ScreenManager* screen = GetScreenManager();
    if (device == nullptr || screen == nullptr || !IsScreenshotRequested())
        return;
    // The screen's rectangle of the back buffer the frame was drawn into.
    const RectInt rect = RoundRectToPixels(Rectf{0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight())});
    CaptureFrame(rect.width, rect.height, [&](Image& image) {
        return device->CaptureScreenshot(0, 0, image.width, image.height, image.pixels);
    });
}
