#include "Runtime/Textures/ImageDecoding.h"

#include <cstddef>
#include <cstdint>

// PNG and JPEG bytes through the engine's decoders: the first byte picks the
// output format, the rest is the image, whose first byte picks the decoder as
// loading does (0x89 PNG, 0xFF JPEG).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int32_t kFormats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatBGRA32, kTexFormatRGB24,
                                       kTexFormatBGR24};
    const int32_t format = kFormats[data[0] % 5];
    Image image;
    DecodeImageBytes(data + 1, size - 1, format, image);
    return 0;
}
