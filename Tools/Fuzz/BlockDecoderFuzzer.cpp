#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The software block decoders over arbitrary block data: byte 0 picks the format
// (ETC, ETC2, PVRTC, ASTC), bytes 1-2 the width and 3-4 the height (1-256), bytes
// 5-6 the destination size; the rest is the block data, decoded with its true size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return 0;
    static const int32_t kFormats[] = {34, 45, 46, 47, 30, 31, 32, 33, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    const int32_t format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int32_t width = 1 + data[1] % 128 + (data[2] & 1) * 128;
    const int32_t height = 1 + data[3] % 128 + (data[4] & 1) * 128;
    const int32_t destWidth = 1 + data[5] % 256;
    const int32_t destHeight = 1 + data[6] % 256;
    std::vector<uint8_t> blocks(data + 7, data + size);
    std::vector<uint8_t> dest(static_cast<size_t>(destWidth) * destHeight * 4);
    DecompressNativeTextureFormat(format, width, height, blocks.data(), blocks.size(), destWidth, destHeight,
                                  dest.data());
    return 0;
}
