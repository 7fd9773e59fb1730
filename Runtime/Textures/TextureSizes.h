#pragma once

#include <cstdint>

// Sizes of texture blocks in 64 bits, so that sizes read from files or asked for
// by callers cannot wrap before they are compared with the limits.

// One image's chain of mipCount levels (edges halve down to 1).
uint64_t CalculateMipChainSize64(int32_t width, int32_t height, int32_t format, int32_t mipCount);
// A volume's levels; all three edges halve.
uint64_t CalculateTexture3DSize(int32_t mipCount, int32_t width, int32_t height, int32_t depth, int32_t format);
// Largest block a texture of the plain kinds may have (exclusive): 2 GB.
constexpr uint64_t kMaxPlainTextureBytes = uint64_t(1) << 31;
