#pragma once

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstddef>
#include <cstdint>

// Pixel access on the raw memory of one image (pixels, width, height, format);
// row bytes are width × bytes per pixel. Compressed images are read through the
// software block decoders.
struct ImagePixels
{
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
};

ColorRGBAf GetImagePixel(const ImagePixels& image, bool clamp, int32_t x, int32_t y);
ColorRGBAf GetImagePixelBilinear(const ImagePixels& image, bool clamp, float u, float v);
bool GetImagePixels(const ImagePixels& image, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                    ColorRGBAf* out);
bool GetImagePixels32(const ImagePixels& image, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                      ColorRGBA8* out);
bool SetImagePixels(const ImagePixels& image, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                    const ColorRGBAf* colors, size_t colorCount);

// Decodes the blocks covering (x, y, w, h) into a new RGBA32 buffer (TempAlloc;
// the caller frees it). rowPixels is its row length; blockEdge the block size used
// (the image width for PVRTC, decoded whole). Null when the format has no decoder.
uint8_t* DecompressImageRegion(const ImagePixels& image, int32_t x, int32_t y, int32_t w, int32_t h, int32_t& rowPixels,
                               int32_t& blockEdge);

void BuildImageMipChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format);
void ExtendImageEdges(const ImageReference& image, int32_t validWidth, int32_t validHeight);
void CopyCompressedImage(int32_t format, const uint8_t* src, int32_t srcWidth, int32_t srcHeight, uint8_t* dst,
                         int32_t dstWidth, int32_t dstHeight, bool zeroPad);

struct TextureDecodeValues
{
    float x, y, z, w;
};
TextureDecodeValues GetTextureDecodeValues(int32_t usageMode, bool linear);
TextureDecodeValues DecodeTextureValue(int32_t usageMode, bool linear, float value);

// Rebuilds Z of a normal map stored as X in alpha and Y in green. Only four-byte
// formats are accepted; false (with a logged error) otherwise.
bool DecodeNormalMapPixels(uint8_t* pixels, size_t count, int32_t format);

// Bytes → float as the pixel readers do it, and float → byte clamped and rounded.
ColorRGBA8 ConvertColorToRGBA8(const ColorRGBAf& color);
