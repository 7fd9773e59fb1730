/*
 * Runs a chain of images: the file is decoded to RGBA32, blitted into the requested format at the
 * same size, optionally blitted again to the new size, and encoded as a PNG. Because the
 * conversion comes before the resize, the resize works on pixels that already have the precision
 * of the target format. Arguments are checked in the loop as they are met, so a bad value ends the
 * run before any file is read.
 */
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Tools/Textures/TextureToolSupport.h"

#include <cstdio>
#include <string>
#include <vector>

// texconv: decodes a PNG or JPEG, converts it to a pixel format and optionally
// resizes it with one of the blit modes, then writes a PNG of the result. The
// conversion is what the engine does to texture pixels, so the output shows the
// precision a format keeps (RGB565 banding, ARGB4444 posterising, Alpha8 alpha).

namespace
{
const char* const kUsage = "usage: texconv in.png|in.jpg out.png [--format F] [--resize WxH --mode M]\n"
                           "  --format F   convert to pixel format F before writing (default RGBA32); F is a name\n"
                           "               (RGB24, RGBA32, ARGB32, BGRA32, RGB565, ARGB4444, RGBA4444, Alpha8,\n"
                           "               RHalf, RGBAHalf, RFloat, RGBAFloat, ...) or a number\n"
                           "  --resize WxH resize to W x H pixels (up to 16384 each)\n"
                           "  --mode M     0 copy the overlapping area, 1 nearest, 2 bilinear (default), 3 filtered\n"
                           "The output is always a PNG (RGB for formats without alpha, RGBA otherwise).\n";

// The encoding comes first and the && stops on failure, so an image that cannot be encoded leaves
// an existing output file untouched.
bool WritePngFile(const ImageReference& image, const std::string& path)
{
    dynamic_array<uint8_t> encoded;
    return EncodeImageToPNG(image, encoded) && texture_tools::WriteWholeFile(path, encoded.data(), encoded.size());
}

// For errors with a specific message, with exit status 1; a wrong number of paths prints the usage
// and gives 2.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "texconv: %s\n", message.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace texture_tools;
    std::vector<std::string> positional;
    // These defaults stand when an option is absent: with neither --format nor --resize the tool
    // simply rewrites the picture as an RGBA PNG.
    int32_t format = kTexFormatRGBA32, width = 0, height = 0, mode = kBlitModeBilinear;
    bool resize = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Consumes the following argument by advancing the loop's own index. A missing value
        // becomes an empty string, which the checks of the option then have to deal with.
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
            // Being a known format is not enough: it must be one an image can hold, since the
            // blits below write single pixels in it.
            if (!IsValidImageFormat(format))
                return Fail("'" + text + "' is not an image format (see --help)");
        }
        else if (argument == "--resize")
        {
            const std::string text = value();
            if (!ParseSize(text, width, height))
                return Fail("'" + text + "' is not a size WxH of 1 to 16384 pixels a side");
            resize = true;
        }
        else if (argument == "--mode")
        {
            const std::string text = value();
            // Exactly one digit is accepted, so "10" and "2x" are refused as well as "4". The
            // subtraction below then turns '2' into 2.
            if (text.size() != 1 || text[0] < '0' || text[0] > '3')
                return Fail("'" + text + "' is not a blit mode (0 to 3)");
            mode = text[0] - '0';
        }
        else if (!argument.empty() && argument[0] == '-')
            return Fail("unknown option " + argument + "\n" + kUsage);
        else
            positional.push_back(argument);
    }
    // Exactly an input and an output path, in that order; options may stand before, between or
    // after them.
    if (positional.size() != 2)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(positional[0], bytes))
        return Fail("cannot read " + positional[0]);
    Image decoded;
    // Decoding always goes to RGBA32, whatever --format says, so the alpha channel is still there
    // when the target format wants it.
    if (!DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, decoded))
        return Fail(positional[0] + " is not a PNG or JPEG image this decoder reads (or is larger than 16384 pixels)");

    // Same size as the source, so the copy mode covers every pixel and only the format changes.
    // For RGB565, red goes from 8 bits to 5 here, and that loss is what the written PNG shows.
    Image converted(decoded.width, decoded.height, format);
    BlitImage(converted, decoded, kBlitModeCopy);
    // Points at whichever image is final. Both candidates are locals of main and outlive the
    // pointer's last use; resized is declared outside the if for that reason.
    const ImageReference* result = &converted;
    Image resized;
    // The mode matters only inside this block, so --mode without --resize is accepted but has no
    // effect.
    if (resize)
    {
        // The filtered resizer works on 8-bit and 32-bit float layouts only.
        if (mode == kBlitModeFiltered &&
            (IsHalfFormat(format) || format == kTexFormatRFloat || format == kTexFormatRGFloat))
            return Fail("mode 3 cannot resize " + FormatNameOf(format) + "; use mode 1 or 2");
        resized.Reformat(width, height, format, true);
        // Reads from converted, not decoded. With a 100x50 input and --resize 50x25, converted is
        // 100x50 and resized is 50x25, both in the target format.
        BlitImage(resized, converted, mode);
        result = &resized;
    }
    if (!WritePngFile(*result, positional[1]))
        return Fail("cannot write " + positional[1]);
    std::printf("%s: %dx%d -> %s %dx%d\n", positional[1].c_str(), decoded.width, decoded.height,
                FormatNameOf(format).c_str(), result->width, result->height);
    return 0;
}
