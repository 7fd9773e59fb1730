#pragma once

// Frames compared with their golden images: PNG or JPEG files decoded to RGBA
// rows (bottom first, as the engine keeps images), equal when no more than 0.1 %
// of the pixels have a channel more than 2 apart (drivers round differently; a
// caller may allow more). Needs the engine's image decoding (RuntimeTextures)
// linked.

#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct GoldenPicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

inline bool ReadGoldenPicture(const std::string& path, GoldenPicture& picture)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Image image;
    if (bytes.empty() || !DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, image))
        return false;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.clear();
    for (int32_t y = 0; y < image.height; ++y)
        picture.rgba.insert(picture.rgba.end(), image.GetRow(y), image.GetRow(y) + image.width * 4);
    return true;
}

// The pixels with a channel more than `tolerance` apart (all of them when the
// sizes differ).
inline size_t GoldenPixelsApart(const GoldenPicture& frame, const GoldenPicture& golden, int tolerance = 2)
{
    if (frame.width != golden.width || frame.height != golden.height)
        return std::max(frame.rgba.size(), golden.rgba.size()) / 4 + 1;
    size_t apart = 0;
    for (size_t p = 0; p < frame.rgba.size(); p += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(frame.rgba[p + c]) - int(golden.rgba[p + c])) > tolerance)
            {
                ++apart;
                break;
            }
    return apart;
}

inline bool MatchesGolden(const GoldenPicture& frame, const GoldenPicture& golden, int tolerance = 2)
{
    return GoldenPixelsApart(frame, golden, tolerance) * 1000 <= frame.rgba.size() / 4;
}
