#pragma once

#include "External/AVFoundation/CoreMedia.h"

#include <cstdint>
#include <memory>
#include <vector>

class EAGLContext;

// Pixel buffers as OpenGL ES textures of the context's share group. A texture
// the caller has let go of is filled again for the next buffer of its size
// (glTexSubImage2D), so that a stream of frames makes no new textures. BGRA
// pixels go up as they are where the context takes BGRA, else swizzled to RGBA
// in a buffer the cache keeps. Textures are made and filled on the calling
// thread, whose current context must be of the cache's share group.

using CVReturn = int32_t;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnPixelBufferNotOpenGLCompatible = -6683;

class CVOpenGLESTexture
{
public:
    uint32_t Target() const { return m_Target; }
    uint32_t Name() const { return m_Name; }

private:
    friend class CVOpenGLESTextureCache;
    uint32_t m_Target = 0;
    uint32_t m_Name = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
using CVOpenGLESTextureRef = std::shared_ptr<CVOpenGLESTexture>;

class CVOpenGLESTextureCache
{
public:
    static CVReturn Create(EAGLContext* context, std::shared_ptr<CVOpenGLESTextureCache>& cache);
    ~CVOpenGLESTextureCache();

    // target GL_TEXTURE_2D, format BGRA (GL_BGRA_EXT), type GL_UNSIGNED_BYTE;
    // width and height must be the buffer's.
    CVReturn CreateTextureFromImage(const CVPixelBuffer& buffer, uint32_t target, int32_t internalFormat,
                                    int32_t width, int32_t height, uint32_t format, uint32_t type,
                                    CVOpenGLESTextureRef& texture);
    // Deletes the textures nobody holds beyond a few kept for reuse.
    void Flush();

private:
    CVOpenGLESTextureCache() = default;
    CVOpenGLESTextureRef TakeTexture(int32_t width, int32_t height, bool& fresh);

    std::vector<CVOpenGLESTextureRef> m_Textures;
    std::vector<uint8_t> m_Swizzled;
    bool m_TakesBGRA = false;
};
using CVOpenGLESTextureCacheRef = std::shared_ptr<CVOpenGLESTextureCache>;
