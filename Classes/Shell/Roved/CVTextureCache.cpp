/*
 * Makes textures of the selected rendering API from pixel buffers and hands them around as untyped
 * shared references. Most functions ask for the selected API again to know which concrete type a
 * reference holds, so a cache or texture must be used under the API it was made with. The video
 * sampling functions build on this: Init makes the cache, each sample replaces the last texture,
 * and Release drops everything. A failure is printed, becomes a null reference and reaches the
 * caller as handle 0.
 */
#include "Classes/Shell/Roved/CVTextureCache.h"

#include "Classes/Shell/Roved/DisplayManager.h"
#include "Classes/Shell/Roved/DisplaySurfaceGLES.h"
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

namespace
{
bool OnMetal()
{
    return RovedSelectedRenderingAPI() == kRenderingAPIMetal;
}

CVOpenGLESTextureCacheRef NewTextureCacheGLES(CVReturn& status)
{
    EAGLContext* context = GetMainDisplayGLESContext();
    if (context == nullptr)
        context = EAGLContext::CurrentContext();
    CVOpenGLESTextureCacheRef cache;
    status = CVOpenGLESTextureCache::Create(context, cache);
    return cache;
}

CVMetalTextureCacheRef NewTextureCacheMTL(CVReturn& status)
{
    CVMetalTextureCacheRef cache;
    status = CVMetalTextureCache::Create(MetalDevice(), cache);
    return cache;
}
} // namespace

CVTextureCacheRef NewTextureCache()
{
    CVReturn status = kCVReturnSuccess;
    // The chosen helper writes status through its reference. Both results convert to
    // shared_ptr<void>, which still destroys the concrete object it was made from.
    CVTextureCacheRef cache = OnMetal() ? CVTextureCacheRef(NewTextureCacheMTL(status))
                                        : CVTextureCacheRef(NewTextureCacheGLES(status));
    if (status != kCVReturnSuccess)
    {
        PrintConsole("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

CVTextureCacheTextureRef NewCacheTexture(const CVTextureCacheRef& cache, const CVPixelBufferRef& buffer,
                                         int32_t width, int32_t height)
{
    CVTextureCacheTextureRef texture;
    // Starts as a failure, so a null cache or buffer skips both branches and ends in the same
    // message and null result as a platform error.
    CVReturn status = kCVReturnInvalidArgument;
    if (cache && buffer && OnMetal())
    {
        CVMetalTextureRef metalTexture;
        status = std::static_pointer_cast<CVMetalTextureCache>(cache)->CreateTextureFromImage(
            *buffer, metal::PixelFormat::BGRA8Unorm, width, height, 0, metalTexture);
        texture = std::move(metalTexture);
    }
    else if (cache && buffer)
    {
        CVOpenGLESTextureRef glTexture;
        // The buffer's bytes are in BGRA order, so the source format is GL_BGRA_EXT while the
        // texture itself is GL_RGBA.
        status = std::static_pointer_cast<CVOpenGLESTextureCache>(cache)->CreateTextureFromImage(
            *buffer, GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, glTexture);
        texture = std::move(glTexture);
    }
    if (status != kCVReturnSuccess)
    {
        PrintConsole("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}

void FlushTextureCache(const CVTextureCacheRef& cache)
{
    if (!cache)
        return;
    if (OnMetal())
        std::static_pointer_cast<CVMetalTextureCache>(cache)->Flush();
    else
        std::static_pointer_cast<CVOpenGLESTextureCache>(cache)->Flush();
}

uintptr_t GetGLTextureFromCVTextureCache(const CVTextureCacheTextureRef& texture)
{
    // The check comes before the null test, so calling this on Metal fails even for an empty
    // texture.
    ROVED_VERIFY(!OnMetal(), "RovedSelectedRenderingAPI() != apiMetal");
    return texture ? uintptr_t(std::static_pointer_cast<CVOpenGLESTexture>(texture)->Name()) : 0;
}

metal::Texture* GetMetalTextureFromCVTextureCache(const CVTextureCacheTextureRef& texture)
{
    ROVED_VERIFY(OnMetal(), "RovedSelectedRenderingAPI() == apiMetal");
    return texture ? std::static_pointer_cast<CVMetalTexture>(texture)->Texture() : nullptr;
}

uintptr_t CacheTextureHandle(const CVTextureCacheTextureRef& texture)
{
    // Picks the accessor that fits the selected API, so the check inside it holds; an empty
    // texture gives 0 either way.
    return OnMetal() ? reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture))
                     : GetGLTextureFromCVTextureCache(texture);
}

CVPixelBufferRef NewCachePixelBuffer(int32_t width, int32_t height)
{
    auto buffer = std::make_shared<CVPixelBuffer>();
    buffer->Resize(width, height);
    return buffer;
}

CVTextureCacheTextureRef NewCacheBackedTexture(const CVTextureCacheRef& cache, int32_t width, int32_t height,
                                               CVPixelBufferRef& buffer)
{
    // The buffer is set before the texture is tried and stays set when that fails;
    // BuildCacheBackedTarget relies on knowing this and resets it.
    buffer = NewCachePixelBuffer(width, height);
    return NewCacheTexture(cache, buffer, width, height);
}

void VideoSamplingInit(CMVideoSampling& sampling)
{
    sampling = CMVideoSampling{};
    sampling.cvTextureCache = NewTextureCache();
}

void VideoSamplingRelease(CMVideoSampling& sampling)
{
    // Resetting empty references does nothing, so this can run twice, or on a sampling that was
    // never initialised, as happens when CameraCaptureController::Stop runs without a capture.
    sampling.cvImageBuffer.reset();
    sampling.cvTextureCacheTexture.reset();
    sampling.cvTextureCache.reset();
}

uintptr_t VideoSamplingSample(CMVideoSampling& sampling, const CMSampleBufferRef& sample, size_t& width,
                              size_t& height)
{
    // A null sample, or one without an image, gives size 0 by 0, drops the previous texture as
    // well and ends with handle 0.
    sampling.cvImageBuffer = sample ? sample->imageBuffer : nullptr;
    width = sampling.cvImageBuffer ? size_t(sampling.cvImageBuffer->Width()) : 0;
    height = sampling.cvImageBuffer ? size_t(sampling.cvImageBuffer->Height()) : 0;
    if (sampling.cvTextureCacheTexture)
    {
        // The old texture's reference goes first, so that the flush can recycle it; flushing while
        // it is still held would leave it in the cache.
        sampling.cvTextureCacheTexture.reset();
        FlushTextureCache(sampling.cvTextureCache);
    }
    sampling.cvTextureCacheTexture =
        NewCacheTexture(sampling.cvTextureCache, sampling.cvImageBuffer, int32_t(width), int32_t(height));
    const uintptr_t handle = CacheTextureHandle(sampling.cvTextureCacheTexture);
    // OpenGL ES keeps filtering and wrapping on the texture object, so they are set for each new
    // texture below; Metal keeps them in separate samplers.
    if (handle == 0 || OnMetal())
        return handle;
    // The caller's texture binding is read here and put back after the set-up.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, GLuint(handle));
    // OpenGL ES 2 treats a texture whose sides are not powers of two, such as 1280 by 720, as
    // incomplete unless it is clamped to the edge and its minifying filter uses no mipmaps. These
    // settings meet both conditions.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    // GL errors stay set until read: one check after the set-up sees any of them.
    CheckGLESError();
    return handle;
}

uintptr_t VideoSamplingLastTexture(const CMVideoSampling& sampling)
{
    // Gives 0 before the first sample, after a failed one and after the release.
    return CacheTextureHandle(sampling.cvTextureCacheTexture);
}
