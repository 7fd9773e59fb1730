/*
 * Copies BGRA pixel buffers into Metal textures drawn from a list the cache shares with its
 * callers. The reference count of each entry tells whether it is in use: a count of 1 means only
 * the list holds it. Creating a texture takes a free match or adds a new one, then overwrites its
 * pixels; flushing trims the free ones.
 */
#include "External/AVFoundation/CVMetalTextureCache.h"

#include <algorithm>

namespace
{
// Textures kept beyond those in use, for frames of a size seen before.
constexpr size_t kKeptFreeMetalTextures = 2;
} // namespace

CVReturn CVMetalTextureCache::Create(metal::Device* device, std::shared_ptr<CVMetalTextureCache>& cache)
{
    cache.reset();
    if (device == nullptr)
        return kCVReturnInvalidArgument;
    cache.reset(new CVMetalTextureCache());
    cache->m_Device = metal::MetalRef<metal::Device>::Retaining(device);
    return kCVReturnSuccess;
}

CVMetalTextureRef CVMetalTextureCache::TakeTexture(metal::PixelFormat format, int32_t width, int32_t height)
{
    // Returning the entry raises its count to 2, so the next call passes it over. A raw pointer
    // from Texture() does not count, so a caller must keep the reference while it uses the
    // texture.
    for (const CVMetalTextureRef& texture : m_Textures)
        if (texture.use_count() == 1 && texture->m_Texture->Format() == format &&
            texture->m_Texture->Width() == uint32_t(width) && texture->m_Texture->Height() == uint32_t(height))
            return texture;
    metal::TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = uint32_t(width);
    descriptor.height = uint32_t(height);
    auto texture = std::make_shared<CVMetalTexture>();
    texture->m_Texture = metal::MetalRef<metal::Texture>::Adopt(m_Device->NewTextureWithDescriptor(descriptor));
    m_Textures.push_back(texture);
    return texture;
}

CVReturn CVMetalTextureCache::CreateTextureFromImage(const CVPixelBuffer& buffer, metal::PixelFormat format,
                                                    int32_t width, int32_t height, size_t planeIndex,
                                                    CVMetalTextureRef& texture)
{
    // Letting go of the caller's old texture first lets this same call refill it, if nobody else
    // holds it.
    texture.reset();
    if (planeIndex != 0 || width != buffer.Width() || height != buffer.Height() || width <= 0 || height <= 0)
        return kCVReturnInvalidArgument;
    if (buffer.PixelFormat() != kCVPixelFormatType_32BGRA ||
        (format != metal::PixelFormat::BGRA8Unorm && format != metal::PixelFormat::BGRA8Unorm_sRGB))
        return kCVReturnPixelBufferNotMetalCompatible;
    CVMetalTextureRef taken = TakeTexture(format, width, height);
    taken->m_Texture->ReplaceRegion({0, 0, 0, uint32_t(width), uint32_t(height), 1}, 0, 0, buffer.BaseAddress(),
                                    size_t(buffer.BytesPerRow()));
    texture = std::move(taken);
    return kCVReturnSuccess;
}

void CVMetalTextureCache::Flush()
{
    size_t free = 0;
    // Held textures do not advance the counter: with one held and four free, the first two free
    // ones stay and the last two go.
    std::erase_if(m_Textures, [&free](const CVMetalTextureRef& texture)
                  { return texture.use_count() == 1 && ++free > kKeptFreeMetalTextures; });
}
