#pragma once

#include <cstddef>
#include <cstdint>

// Software decoders of ETC1, ETC2 and the 8-bit EAC alpha block into RGBA32.
// Blocks are 4×4 pixels in rows of ceil(width / 4); dest holds rows of destWidth
// pixels. Only blocks whose pixels fall inside destWidth × destHeight are written,
// and a source too short for those blocks is refused (false) before anything is written.
bool DecompressETCRGB(uint8_t* dest, const uint8_t* blocks, size_t sourceSize, int32_t width, int32_t height,
                      int32_t destWidth, int32_t destHeight);
bool DecompressETC2RGBA1(uint8_t* dest, const uint8_t* blocks, size_t sourceSize, int32_t width, int32_t height,
                         int32_t destWidth, int32_t destHeight);
bool DecompressETC2RGBA8(uint8_t* dest, const uint8_t* blocks, size_t sourceSize, int32_t width, int32_t height,
                         int32_t destWidth, int32_t destHeight);

// One block into a 4×4 RGBA32 tile (64 bytes): the decoders' cores, exposed for
// checking against the reference decoder.
void DecodeETC2ColorBlock(uint64_t block, bool punchThrough, uint8_t tile[64]);
void DecodeEACAlphaBlock(uint64_t block, uint8_t tile[64]);
