#include "Runtime/Textures/ImageDecoding.h"

#include <cstddef>
#include <cstdint>

// PNG and JPEG bytes through the engine's decoders: the first byte picks the
// output format, the rest is the image, whose first byte picks the decoder as
// loading does (0x89 PNG, 0xFF JPEG); the row-at-a-time check must agree with
// the whole decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int32_t kFormats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGB24,
                                       kTexFormatBGR24};
    const int32_t format = kFormats[data[0] % 5];
    // Headers up to 16384 pixels a side are accepted and allocated for; the
    // harness skips those above 2048 a side, whose decoding takes the same paths
    // and would only spend the run allocating.
    PngDecoder png;
    JpegDecoder jpeg;
    ImageDecoder& probe = data[1] == 0xFF ? static_cast<ImageDecoder&>(jpeg) : png;
    probe.SetSourceMemory(data + 1, size - 1);
    if (probe.GetWidth() > 2048 || probe.GetHeight() > 2048)
        return 0;
    Image image;
    DecodeImageBytes(data + 1, size - 1, format, image);
    // The check a row at a time takes what the whole decode takes, at its size.
    int32_t width = 0, height = 0;
    const bool checked = CheckImageBytes(data + 1, size - 1, width, height);
    Image rgba;
    if (checked != DecodeImageBytes(data + 1, size - 1, kTexFormatRGBA32, rgba) ||
        (checked && (width != rgba.width || height != rgba.height)))
        __builtin_trap();
    return 0;
}
