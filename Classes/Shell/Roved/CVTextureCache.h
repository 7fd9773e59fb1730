#pragma once

#include "External/AVFoundation/CVMetalTextureCache.h"
#include "External/AVFoundation/CVOpenGLESTextureCache.h"
#include "External/AVFoundation/CoreMedia.h"

#include <cstdint>
#include <memory>

namespace metal
{
class Texture;
}

// Decoded video and camera frames, and display targets that live in a pixel
// buffer, as textures of the selected rendering API through the platform's
// texture cache: OpenGL ES textures of the main display's share group, or Metal
// textures of the app's Metal device. Failures print the platform status and
// yield no texture.

// CoreVideo's caches and cache textures as the platform hands them out: untyped
// references whose kind follows the selected API (CVOpenGLESTextureCache and
// CVOpenGLESTexture, or CVMetalTextureCache and CVMetalTexture).
using CVTextureCacheRef = std::shared_ptr<void>;
using CVTextureCacheTextureRef = std::shared_ptr<void>;

// Metal: a cache on MetalDevice; OpenGL ES: a cache on the main display's
// context (the current context when no display exists yet, as for tools).
// Either way null after printing "Error at CVOpenGLESTextureCacheCreate: %d".
CVTextureCacheRef NewTextureCache();
// A texture of the BGRA pixel buffer; null after printing
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d".
CVTextureCacheTextureRef NewCacheTexture(const CVTextureCacheRef& cache, const CVPixelBufferRef& buffer,
                                         int32_t width, int32_t height);
void FlushTextureCache(const CVTextureCacheRef& cache);
// The GL name of a cache texture (0 for none); only an OpenGL ES shell has one:
// on Metal the process stops ("RovedSelectedRenderingAPI() != apiMetal").
uintptr_t GetGLTextureFromCVTextureCache(const CVTextureCacheTextureRef& texture);
// The Metal texture of a cache texture (null for none); only on Metal, else the
// process stops ("RovedSelectedRenderingAPI() == apiMetal").
metal::Texture* GetMetalTextureFromCVTextureCache(const CVTextureCacheTextureRef& texture);
// The engine's handle of a cache texture (0 for none): the Metal texture on
// Metal, the GL name otherwise.
uintptr_t CacheTextureHandle(const CVTextureCacheTextureRef& texture);
// A BGRA pixel buffer, and one already made into a texture.
CVPixelBufferRef NewCachePixelBuffer(int32_t width, int32_t height);
CVTextureCacheTextureRef NewCacheBackedTexture(const CVTextureCacheRef& cache, int32_t width, int32_t height,
                                               CVPixelBufferRef& buffer);

// A frame-to-texture state: the cache, the texture of the last frame and the
// pixels it came from.
struct CMVideoSampling
{
    CVTextureCacheRef cvTextureCache;
    CVTextureCacheTextureRef cvTextureCacheTexture;
    CVPixelBufferRef cvImageBuffer;
};

void VideoSamplingInit(CMVideoSampling& sampling);
void VideoSamplingRelease(CMVideoSampling& sampling);
// The sample's pixels as the sampling's texture (on OpenGL ES with linear
// filtering, clamped to the edge); its size in width and height. 0 when no
// texture could be made.
uintptr_t VideoSamplingSample(CMVideoSampling& sampling, const CMSampleBufferRef& sample, size_t& width,
                              size_t& height);
uintptr_t VideoSamplingLastTexture(const CMVideoSampling& sampling);
