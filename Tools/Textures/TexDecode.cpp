/*
 * Takes raw block data from a file, finds out its format and size from the options or from an ASTC
 * header, decodes it to RGBA32 and writes a PNG. The options are read first and the header only
 * fills in what they left open, so every check on format and size comes after both. Which end of
 * the image the data starts with is kept in one flag, applied as a flip just before encoding.
 */
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Textures/TextureToolSupport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// texdecode: decodes compressed texture data with the engine's software decoders
// (ETC1, ETC2, PVRTC, ASTC) and writes it as a PNG. The input is the raw block data
// of one image, as a texture stores it; a file written by the ASTC reference tool
// (16-byte header with the magic 13 AB A1 5C) is recognised and its header read.

namespace
{
const char* const kUsage =
    "usage: texdecode --format F --size WxH in out.png\n"
    "  --format F   ETC1_RGB, ETC2_RGB, ETC2_RGB_Alpha1, ETC2_RGBA, PVRTC_RGB_2bpp,\n"
    "               PVRTC_RGBA_2bpp, PVRTC_RGB_4bpp, PVRTC_RGBA_4bpp, ASTC_RGB_4x4 ... ASTC_RGBA_12x12\n"
    "               (a name or a number)\n"
    "  --size WxH   the image's size in pixels\n"
    "  --top-first  the data stores the image's top row first\n"
    "Raw data is taken as a texture stores it, bottom row first: its first block row becomes\n"
    "the PNG's bottom row. Files of the ASTC reference tool (.astc, recognised by their\n"
    "header) store the top row first and are written the right way up; for them both\n"
    "--format and --size may be left out (the RGBA variant is assumed).\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "texdecode: %s\n", message.c_str());
    return 1;
}

// Returns whether the file starts with the header, not whether its block size is usable: a true
// result can come with format -1. When it returns false the output arguments are left as they
// were.
bool ReadAstcHeader(const std::vector<uint8_t>& bytes, int32_t& format, int32_t& width, int32_t& height)
{
    static const uint8_t kMagic[4] = {0x13, 0xAB, 0xA1, 0x5C};
    if (bytes.size() < 16 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return false;
    const int32_t blockX = bytes[4], blockY = bytes[5], blockZ = bytes[6];
    // The edge lengths in the order of the format values, which are taken to be consecutive. A 6x6
    // block matches index 2 and gives the 4x4 format plus 2. Blocks that are not square, or deeper
    // than 1, match nothing.
    static const int32_t kEdges[6] = {4, 5, 6, 8, 10, 12};
    format = -1;
    for (int i = 0; i < 6; ++i)
        if (blockX == kEdges[i] && blockY == kEdges[i] && blockZ == 1)
            format = kTexFormatASTC_RGBA_4x4 + i;
    // Each size is a 24-bit little-endian number: the bytes 2C 01 00 give 0x2C + 0x01 * 256 = 300.
    width = bytes[7] | (bytes[8] << 8) | (bytes[9] << 16);
    height = bytes[10] | (bytes[11] << 8) | (bytes[12] << 16);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace texture_tools;
    std::vector<std::string> positional;
    // A format of -1 and a width of 0 mean "not given"; the header step and the checks after it
    // rely on these values.
    int32_t format = -1, width = 0, height = 0;
    bool topFirst = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (argument == "--help" || argument == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--format")
        {
            const std::string text = value();
            format = ParseFormat(text);
            if (format < 0)
                return Fail("'" + text + "' is not a format (see --help)");
        }
        else if (argument == "--size")
        {
            const std::string text = value();
            if (!ParseSize(text, width, height))
                return Fail("'" + text + "' is not a size WxH of 1 to 16384 pixels a side");
        }
        else if (argument == "--top-first")
            topFirst = true;
        else if (!argument.empty() && argument[0] == '-')
            return Fail("unknown option " + argument + "\n" + kUsage);
        else
            positional.push_back(argument);
    }
    if (positional.size() != 2)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(positional[0], bytes))
        return Fail("cannot read " + positional[0]);
    // Where the block data starts. It stays 0 for raw data and becomes 16 only when the header was
    // recognised, which needs at least 16 bytes, so bytes.size() - offset below cannot wrap
    // around.
    size_t offset = 0;
    int32_t headerFormat = -1, headerWidth = 0, headerHeight = 0;
    if (ReadAstcHeader(bytes, headerFormat, headerWidth, headerHeight))
    {
        offset = 16;
        // Applies to a recognised header even when --format and --size were both given, because
        // the row order belongs to the kind of file.
        topFirst = true;
        // A format from the command line wins over the header's, which is how the RGB variant can
        // be chosen for such a file.
        if (format < 0)
            format = headerFormat;
        // Width and height are taken over together, so a size never mixes one side from the option
        // with the other from the header.
        if (width == 0)
            width = headerWidth, height = headerHeight;
    }
    // Also reached when a header was found but its block size matched none of the known ones.
    if (format < 0)
        return Fail("--format is needed (see --help)");
    if (width == 0 || height == 0)
        return Fail("--size is needed (see --help)");
    // Sizes given with --size were checked while parsing, but those from a header were not, and 24
    // bits reach 16777215. The check comes before the image is allocated.
    if (width > 16384 || height > 16384)
        return Fail("the image is larger than 16384 pixels a side");
    if (!IsCompressedTextureFormat(format))
        return Fail(FormatNameOf(format) + " is not a compressed format");

    Image decoded(width, height, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormat(format, width, height, bytes.data() + offset, bytes.size() - offset, width,
                                       height, decoded.pixels))
    {
        // Decoding has failed, and this tells the two reported causes apart: too little data, or a
        // format without a decoder. A 64x64 ETC1 image has 16 x 16 blocks of 8 bytes and needs
        // 2048.
        const size_t needed = CalculateImageSize(width, height, format);
        if (bytes.size() - offset < needed)
            return Fail(positional[0] + " holds " + std::to_string(bytes.size() - offset) + " bytes of data; a " +
                        std::to_string(width) + "x" + std::to_string(height) + " " + FormatNameOf(format) +
                        " image needs " + std::to_string(needed));
        return Fail("no software decoder for " + FormatNameOf(format) + " (DXT, ATC, EAC and Crunch have none)");
    }
    // The PNG encoder takes the bottom row first, as raw texture data is stored. Data that starts
    // with the top row has to be turned over or the picture would be upside down.
    if (topFirst)
        decoded.FlipY();
    dynamic_array<uint8_t> encoded;
    // Encoding has to succeed before the output path is touched; a failure of either step gives
    // the same message.
    if (!EncodeImageToPNG(decoded, encoded) || !WriteWholeFile(positional[1], encoded.data(), encoded.size()))
        return Fail("cannot write " + positional[1]);
    std::printf("%s: %s %dx%d decoded\n", positional[1].c_str(), FormatNameOf(format).c_str(), width, height);
    return 0;
}
