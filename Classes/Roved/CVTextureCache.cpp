/*
 * Turns decoded frames into OpenGL ES textures through the platform's texture cache. A
 * CMVideoSampling carries the state from frame to frame: VideoSamplingInit makes its cache,
 * VideoSamplingSample swaps in new pixels and their texture, and VideoSamplingRelease drops the
 * references again. Because the sampling holds on to the last texture, its handle can be asked for
 * again until the next sample or release. Failures come back as null or 0, so callers have to test
 * the result.
 */
#include "Classes/Roved/CVTextureCache.h"

#include "Classes/Roved/DisplayManager.h"
#include "Classes/Roved/DisplaySurfaceGLES.h"
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/DisplayEntryPoints.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

CVOpenGLESTextureCacheRef NewTextureCache()
{
    EAGLContext* context = GetMainDisplayGLESContext();
    if (context == nullptr)
        context = EAGLContext::CurrentContext();
    CVOpenGLESTextureCacheRef cache;
    const CVReturn status = CVOpenGLESTextureCache::Create(context, cache);
    if (status != kCVReturnSuccess)
    {
        PrintConsole("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

CVOpenGLESTextureRef NewCacheTexture(const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& buffer,
                                     int32_t width, int32_t height)
{
    CVOpenGLESTextureRef texture;
    // A null cache or buffer is turned into a status of its own, so it takes the same
    // print-and-return-null path as a platform failure and neither pointer is dereferenced.
    const CVReturn status = cache && buffer ? cache->CreateTextureFromImage(*buffer, GL_TEXTURE_2D, GL_RGBA, width,
                                                                           height, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                                                                           texture)
                                            : kCVReturnInvalidArgument;
    if (status != kCVReturnSuccess)
    {
        PrintConsole("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}

void FlushTextureCache(const CVOpenGLESTextureCacheRef& cache)
{
    if (cache)
        cache->Flush();
}

uintptr_t GetGLTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture)
{
    ROVED_VERIFY(RovedSelectedRenderingAPI() != kRenderingAPIMetal, "RovedSelectedRenderingAPI() != apiMetal");
    return texture ? uintptr_t(texture->Name()) : 0;
}

uintptr_t CacheTextureHandle(const CVOpenGLESTextureRef& texture)
{
    // Metal is answered with 0 before the call, because GetGLTextureFromCVTextureCache verifies
    // that the API is not Metal.
    return RovedSelectedRenderingAPI() == kRenderingAPIMetal ? 0 : GetGLTextureFromCVTextureCache(texture);
}

CVPixelBufferRef NewCachePixelBuffer(int32_t width, int32_t height)
{
    auto buffer = std::make_shared<CVPixelBuffer>();
    buffer->Resize(width, height);
    return buffer;
}

CVOpenGLESTextureRef NewCacheBackedTexture(const CVOpenGLESTextureCacheRef& cache, int32_t width, int32_t height,
                                           CVPixelBufferRef& buffer)
{
    buffer = NewCachePixelBuffer(width, height);
    return NewCacheTexture(cache, buffer, width, height);
}

void VideoSamplingInit(CMVideoSampling& sampling)
{
    sampling = CMVideoSampling{};
    // The cache may be null after a failure; samplings then print an error for each sample and
    // return 0.
    sampling.cvTextureCache = NewTextureCache();
}

void VideoSamplingRelease(CMVideoSampling& sampling)
{
    // Pixels and texture go before the cache they were made with.
    sampling.cvImageBuffer.reset();
    sampling.cvTextureCacheTexture.reset();
    sampling.cvTextureCache.reset();
}

uintptr_t VideoSamplingSample(CMVideoSampling& sampling, const CMSampleBufferRef& sample, size_t& width,
                              size_t& height)
{
    // A null sample gives a size of 0 x 0 and a null buffer; NewCacheTexture then reports an
    // invalid argument and the result is 0.
    sampling.cvImageBuffer = sample ? sample->imageBuffer : nullptr;
    width = sampling.cvImageBuffer ? size_t(sampling.cvImageBuffer->Width()) : 0;
    height = sampling.cvImageBuffer ? size_t(sampling.cvImageBuffer->Height()) : 0;
    // The old texture is let go before the flush, as the cache can only recycle textures that
    // nobody references any more.
    if (sampling.cvTextureCacheTexture)
    {
        sampling.cvTextureCacheTexture.reset();
        FlushTextureCache(sampling.cvTextureCache);
    }
    sampling.cvTextureCacheTexture =
        NewCacheTexture(sampling.cvTextureCache, sampling.cvImageBuffer, int32_t(width), int32_t(height));
    const uintptr_t handle = CacheTextureHandle(sampling.cvTextureCacheTexture);
    if (handle == 0)
        return 0;
    // The caller's 2D texture binding is saved here and put back after the parameters are set, so
    // sampling a frame does not disturb the texture state of the code around it.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, GLuint(handle));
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
    return CacheTextureHandle(sampling.cvTextureCacheTexture);
}
