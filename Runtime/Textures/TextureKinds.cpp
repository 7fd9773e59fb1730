/*
 * Computes texture block sizes in 64 bits, registers the render texture, cubemap, array and volume
 * classes, and creates texture objects from code. Both size functions add up mip levels whose
 * edges halve down to 1, taking bytes per pixel from the format helpers. The four creation
 * functions share one template, which differs between kinds only in the class ID and the result
 * type.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureObjects.h"
#include "Runtime/Textures/TextureSizes.h"

#include <algorithm>

uint64_t CalculateMipChainSize64(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    if (width <= 0 || height <= 0 || mipCount <= 0)
        return 0;
    uint64_t total = 0;
    const uint64_t bytesPerPixel = static_cast<uint64_t>(GetBytesPerPixelOrZero(format));
    for (int32_t level = 0; level < mipCount; ++level)
    {
        // The shift is capped at 31 because shifting a 32-bit value by 32 or more is undefined.
        // Once both edges reach 1, each further level adds one more pixel: 4x2 at 4 bytes per
        // pixel with 3 levels gives 32 + 8 + 4 = 44.
        const int32_t w = std::max(width >> std::min(level, 31), 1);
        const int32_t h = std::max(height >> std::min(level, 31), 1);
        // Block formats stay far below the 32-bit range at every edge a texture may have.
        total += IsCompressedTextureFormat(format)
                     ? CalculateImageSize(w, h, format)
                     : bytesPerPixel * static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    }
    return total;
}

uint64_t CalculateTexture3DSize(int32_t mipCount, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    // Block formats yield 0 here, so the whole sum is 0 for them.
    const uint64_t bytesPerPixel = static_cast<uint64_t>(GetBytesPerPixelOrZero(format));
    uint64_t total = 0;
    for (int32_t level = 0; level < mipCount; ++level)
    {
        const int32_t shift = std::min(level, 31);
        // The 64-bit factor comes first, so each product is formed in 64 bits. A 4x4x4 volume at 4
        // bytes per pixel with 3 levels gives 256 + 32 + 4 = 292.
        total += bytesPerPixel * static_cast<uint64_t>(std::max(width >> shift, 1)) *
                 static_cast<uint64_t>(std::max(height >> shift, 1)) *
                 static_cast<uint64_t>(std::max(depth >> shift, 1));
    }
    return total;
}

void RegisterTextureKindClasses()
{
    RegisterRenderTextureClasses();
    RegisterClassCallback(Cubemap::kClassID, &Cubemap::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(Texture2DArray::kClassID, &Texture2DArray::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(Texture3D::kClassID, &Texture3D::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- Objects made by code ----

namespace
{
template <class T> T* CreateTextureObject(int32_t awakeMode, MemoryLabel label)
{
    // The cast relies on T::kClassID naming the class T itself.
    auto* texture = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, label, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // Defaults go in before the awake call, so waking sees initialised values; a failed creation
    // has already returned null.
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}
} // namespace

Texture2D* CreateTexture2DObject(int32_t awakeMode, MemoryLabel label)
{
    return CreateTextureObject<Texture2D>(awakeMode, label);
}

Cubemap* CreateCubemapObject(int32_t awakeMode, MemoryLabel label)
{
    return CreateTextureObject<Cubemap>(awakeMode, label);
}

Texture3D* CreateTexture3DObject(int32_t awakeMode, MemoryLabel label)
{
    return CreateTextureObject<Texture3D>(awakeMode, label);
}

Texture2DArray* CreateTexture2DArrayObject(int32_t awakeMode, MemoryLabel label)
{
    return CreateTextureObject<Texture2DArray>(awakeMode, label);
}
