#pragma once

#include "External/AVFoundation/CVOpenGLESTextureCache.h"
#include "External/Metal/MetalStandIn.h"

#include <cstdint>
#include <memory>
#include <vector>

// Pixel buffers as Metal textures of the cache's device. As with the OpenGL ES
// cache, a texture nobody holds any more is filled again for the next buffer of
// its size, so a stream of frames makes no new textures; the buffer's BGRA
// pixels go into the texture when it is made from the buffer.

constexpr CVReturn kCVReturnPixelBufferNotMetalCompatible = -6684;

class CVMetalTexture
{
public:
    // The texture, held by this object.
    metal::Texture* Texture() const { return m_Texture.Get(); }

private:
    friend class CVMetalTextureCache;
    metal::MetalRef<metal::Texture> m_Texture;
};
using CVMetalTextureRef = std::shared_ptr<CVMetalTexture>;

class CVMetalTextureCache
{
public:
    // kCVReturnInvalidArgument without a device.
    static CVReturn Create(metal::Device* device, std::shared_ptr<CVMetalTextureCache>& cache);

    // A BGRA buffer as a texture of the given pixel format (BGRA8Unorm or its
    // sRGB form), plane 0; width and height must be the buffer's.
    CVReturn CreateTextureFromImage(const CVPixelBuffer& buffer, metal::PixelFormat format, int32_t width,
                                    int32_t height, size_t planeIndex, CVMetalTextureRef& texture);
    // Lets go of the textures nobody holds beyond a few kept for reuse.
    void Flush();

private:
    CVMetalTextureCache() = default;
    CVMetalTextureRef TakeTexture(metal::PixelFormat format, int32_t width, int32_t height);

    metal::MetalRef<metal::Device> m_Device;
    std::vector<CVMetalTextureRef> m_Textures;
};
using CVMetalTextureCacheRef = std::shared_ptr<CVMetalTextureCache>;
