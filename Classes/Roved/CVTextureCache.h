#pragma once

#include "External/AVFoundation/CVOpenGLESTextureCache.h"
#include "External/AVFoundation/CoreMedia.h"

#include <cstdint>

// Decoded video and camera frames as OpenGL ES textures of the main display's
// share group, through the platform's texture cache (no Metal here). Failures
// print the platform status and yield no texture.

// A cache on the main display's context (the current context when no display
// exists yet, as for tools); null after printing
// "Error at CVOpenGLESTextureCacheCreate: %d".
CVOpenGLESTextureCacheRef NewTextureCache();
// A texture of the BGRA pixel buffer; null after printing
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d".
CVOpenGLESTextureRef NewCacheTexture(const CVOpenGLESTextureCacheRef& cache, const CVPixelBufferRef& buffer,
                                     int32_t width, int32_t height);
void FlushTextureCache(const CVOpenGLESTextureCacheRef& cache);
// The GL name of a cache texture (0 for none). Only an OpenGL ES shell has one:
// on Metal the process stops ("RovedSelectedRenderingAPI() != apiMetal").
uintptr_t GetGLTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture);
// The engine's handle of a cache texture (0 for none): the GL name, as the
// platform here has no Metal texture cache.
uintptr_t CacheTextureHandle(const CVOpenGLESTextureRef& texture);
// A BGRA pixel buffer, and one already made into a texture.
CVPixelBufferRef NewCachePixelBuffer(int32_t width, int32_t height);
CVOpenGLESTextureRef NewCacheBackedTexture(const CVOpenGLESTextureCacheRef& cache, int32_t width, int32_t height,
                                           CVPixelBufferRef& buffer);

// A frame-to-texture state: the cache, the texture of the last frame and the
// pixels it came from.
struct CMVideoSampling
{
    CVOpenGLESTextureCacheRef cvTextureCache;
    CVOpenGLESTextureRef cvTextureCacheTexture;
    CVPixelBufferRef cvImageBuffer;
};

void VideoSamplingInit(CMVideoSampling& sampling);
void VideoSamplingRelease(CMVideoSampling& sampling);
// The sample's pixels as the sampling's texture, linear filtering and clamped
// to the edge; its size in width and height. 0 when no texture could be made.
uintptr_t VideoSamplingSample(CMVideoSampling& sampling, const CMSampleBufferRef& sample, size_t& width,
                              size_t& height);
uintptr_t VideoSamplingLastTexture(const CMVideoSampling& sampling);
