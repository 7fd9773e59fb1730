/*
 * Implements a view of pixels and the image that owns its buffer. The view does its arithmetic on
 * memory it never frees; Image adds allocation, so its size, row length and format must go on
 * describing the buffer behind pixels. Allocate and Release are where that buffer is obtained and
 * freed, while moves and ConvertTo hand it over by exchanging pointers. Copies and conversions
 * first prepare a destination buffer and then let BlitImage fill it.
 */
#include "Runtime/Textures/Image.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Textures/ImageBlitting.h"

#include <algorithm>
#include <cstring>
#include <utility>

// ---- ImageReference ----

ImageReference::ImageReference(int32_t width_, int32_t height_, int32_t rowBytes_, int32_t format_, void* pixels_)
    : format(format_), width(width_), height(height_), rowBytes(rowBytes_)
{
    // The sizes and format are stored even when the pointer is refused, so emptiness shows in
    // pixels and not in the size fields alone.
    if (pixels_ != nullptr && width_ > 0 && height_ > 0 && format_ > 0 && IsValidImageFormat(format_))
        pixels = static_cast<uint8_t*>(pixels_);
}

ImageReference ImageReference::GetSubImage(int32_t x, int32_t y, int32_t subWidth, int32_t subHeight) const
{
    if (pixels == nullptr)
    {
        ImageReference empty;
        empty.format = format;
        return empty;
    }
    const int32_t x0 = x < 0 ? 0 : std::min(x, width);
    const int32_t y0 = std::min(std::max(y, 0), height);
    // Summed in 64 bits so that a huge subWidth cannot overflow. With width 8, x = 6 and subWidth
    // 10 this gives min(16, 8) - 6 = 2 columns; an origin at the far edge gives 0, and the
    // constructor then drops the pointer.
    int32_t w = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(subWidth) + x0, width) - x0);
    int32_t h = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(subHeight) + y0, height) - y0);
    w = std::max(w, 0);
    h = std::max(h, 0);
    return ImageReference(w, h, rowBytes, format,
                          pixels + static_cast<intptr_t>(rowBytes) * y0 + x0 * GetBytesFromTextureFormat(format));
}

bool ImageReference::FillWithColor(const uint8_t rgba[4])
{
    if (format != kTexFormatARGB32 && format != kTexFormatRGBA32)
        return false;
    // The pixel is put in memory order once: ARGB32 starts with alpha, RGBA32 with red.
    const uint8_t pixel[4] = {format == kTexFormatARGB32 ? rgba[3] : rgba[0], format == kTexFormatARGB32 ? rgba[0] : rgba[1],
                              format == kTexFormatARGB32 ? rgba[1] : rgba[2], format == kTexFormatARGB32 ? rgba[2] : rgba[3]};
    for (int32_t y = 0; !IsEmpty() && y < height; ++y)
    {
        uint8_t* row = GetRow(y);
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(row + x * 4, pixel, 4);
    }
    return true;
}

void ImageReference::FlipY()
{
    if (width == 0 || height <= 1 || pixels == nullptr)
        return;
    const PixelFormatDescriptor& descriptor = GetPixelFormatDescriptor(format);
    const int32_t bytesPerPixel = GetBytesFromTextureFormat(format);
    if (descriptor.kind == kPixelKindInteger && (bytesPerPixel < 1 || bytesPerPixel > 4))
        return;
    const size_t lineBytes = static_cast<size_t>(width) * bytesPerPixel;
    // Only pixel bytes are exchanged, not row padding, and the middle row of an odd height stays
    // in place.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(GetRow(top), GetRow(top) + lineBytes, GetRow(bottom));
}

// ---- Image ----

Image::Image(int32_t width_, int32_t height_, int32_t format_)
{
    format = format_;
    width = width_;
    height = height_;
    rowBytes = GetRowBytesFromWidthAndFormat(width_, format_);
    Allocate();
}

Image::~Image()
{
    Release();
}

Image::Image(Image&& other) noexcept : ImageReference(other)
{
    // The source keeps its sizes but no buffer, so its destructor frees nothing.
    other.pixels = nullptr;
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        Release();
        static_cast<ImageReference&>(*this) = other;
        other.pixels = nullptr;
    }
    return *this;
}

void Image::Allocate()
{
    pixels = nullptr;
    if (width <= 0 || height <= 0 || !IsValidImageFormat(format))
        return;
    const size_t size = static_cast<size_t>(height) * rowBytes;
    pixels = static_cast<uint8_t*>(ROVED_MALLOC_ALIGNED(kMemNewDelete, size + kSlackBytes, 16));
    // Only the slack is zeroed; the pixel rows are undefined until something is written to them.
    std::memset(pixels + size, 0, kSlackBytes);
}

void Image::Release()
{
    if (pixels != nullptr)
        ROVED_FREE(kMemNewDelete, pixels);
    pixels = nullptr;
}

void Image::Reformat(int32_t newWidth, int32_t newHeight, int32_t newFormat, bool exact)
{
    // Taken before the fields are overwritten, and from the present layout, not the real capacity:
    // a large buffer kept for a smaller image counts as the smaller size next time.
    const int64_t oldSize = static_cast<int64_t>(height) * rowBytes + GetBytesFromTextureFormat(format);
    width = newWidth;
    height = newHeight;
    format = newFormat;
    rowBytes = GetRowBytesFromWidthAndFormat(newWidth, newFormat);
    const int64_t newSize = GetBytesFromTextureFormat(newFormat) + static_cast<int64_t>(rowBytes) * newHeight;
    if (pixels != nullptr && ((!exact && oldSize >= newSize) || (exact && oldSize == newSize)))
        return;
    Release();
    Allocate();
}

void Image::CopyFrom(const ImageReference& other, bool exact)
{
    if (&other == this)
        return;
    Reformat(other.width, other.height, other.format, exact);
    BlitImage(*this, other, kBlitModeCopy);
}

void Image::ConvertTo(int32_t newWidth, int32_t newHeight, int32_t newFormat, int32_t blitMode)
{
    if (newWidth == width && newHeight == height && newFormat == format)
        return;
    Image converted(newWidth, newHeight, newFormat);
    BlitImage(converted, *this, blitMode);
    // After these swaps the old buffer belongs to converted, whose destructor frees it on return.
    std::swap(pixels, converted.pixels);
    std::swap(width, converted.width);
    std::swap(height, converted.height);
    std::swap(format, converted.format);
    std::swap(rowBytes, converted.rowBytes);
}
