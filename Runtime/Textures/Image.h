#pragma once

#include "Runtime/Textures/TextureFormat.h"

#include <cstdint>

// A non-owning view of a rectangle of pixels. Row 0 is the first row in memory;
// textures keep the bottom image row there.
struct ImageReference
{
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* pixels = nullptr;

    ImageReference() = default;
    // Keeps the pointer only for a positive size and a format valid for images.
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* pixels);

    bool IsEmpty() const { return width <= 0 || height <= 0 || pixels == nullptr; }
    uint8_t* GetRow(int32_t row) const { return pixels + static_cast<intptr_t>(row) * rowBytes; }

    // The rectangle clipped to this image; empty (source format kept) when this has no pixels.
    ImageReference GetSubImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Mirrors the rows in place.
    void FlipY();
    // Every pixel of a 32-bit ARGB or RGBA image becomes the colour (bytes r, g, b,
    // a); false, nothing written, for other formats.
    bool FillWithColor(const uint8_t rgba[4]);
    // Rewrites every pixel as a decoded normal (two-channel) map.
    void DecodeNormalMap();
};

// The same view owning its buffer: height × rowBytes plus 16 zeroed bytes, 16-byte
// aligned, so that converters and bilinear blitters may read one pixel past a row.
struct Image : ImageReference
{
    static constexpr int32_t kSlackBytes = 16;

    Image() = default;
    Image(int32_t width, int32_t height, int32_t format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    void Reformat(int32_t width, int32_t height, int32_t format, bool exact);
    void CopyFrom(const ImageReference& other, bool exact);
    void ConvertTo(int32_t width, int32_t height, int32_t format, int32_t blitMode);

private:
    void Allocate();
    void Release();
};
