/*
 * Generates starting inputs on disk for the texture fuzzers, one kind per run. main checks the
 * arguments, starts the engine, makes the folder and hands it to the writer of the chosen kind;
 * each writer builds its bytes in memory and passes them to Write. A file that cannot be written
 * does not stop the run: Write reports it and sets gWriteFailed, which main turns into the exit
 * code at the end.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/Textures/TextureToolSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// roved-texture-seeds <folder> <kind>: writes well-formed inputs for the texture
// fuzzers: "images" (PNG and JPEG files, prefixed by the output-format byte),
// "texture2d" (Texture2D object bytes, prefixed by the byte-order byte) or
// "blocks" (block-decoder inputs).

namespace
{
// Set by the first write that fails (each one says which file it was).
bool gWriteFailed = false;

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (texture_tools::WriteWholeFile(path, bytes.data(), bytes.size()))
        return;
    std::fprintf(stderr, "roved-texture-seeds: cannot write %s\n", path.c_str());
    gWriteFailed = true;
}

Image Pattern(int32_t width, int32_t height, int32_t format)
{
    // The gradient is painted in RGBA32, where a pixel is four plain bytes, and converted
    // afterwards, so the loop does not depend on the requested format.
    Image image(width, height, kTexFormatRGBA32);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = image.GetRow(y) + x * 4;
            // The casts keep the low eight bits: column 15 gives red 240, and a column 16 would
            // start again at 0.
            p[0] = static_cast<uint8_t>(x * 16), p[1] = static_cast<uint8_t>(y * 16),
            p[2] = static_cast<uint8_t>(x ^ y);
            // Alpha falls from 255 to 240 over 16 columns, so the alpha channel is not constant.
            p[3] = static_cast<uint8_t>(255 - x);
        }
    image.ConvertTo(width, height, format, 0);
    return image;
}

void WriteImages(const std::string& folder)
{
    int index = 0;
    for (int32_t format : {kTexFormatRGBA32, kTexFormatRGB24})
    {
        Image image = Pattern(16, 12, format);
        dynamic_array<uint8_t> png, jpeg;
        EncodeImageToPNG(image, png);
        EncodeImageToJPG(image, jpeg, 80);
        // index is in the file names and the leading bytes: the first pass writes png0 with byte 0
        // and jpeg0 with byte 1, the second png1 with byte 1 and jpeg1 with byte 2.
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(index)};
        bytes.insert(bytes.end(), png.begin(), png.end());
        Write(folder + "/png" + std::to_string(index), bytes);
        bytes = {static_cast<uint8_t>(index + 1)};
        bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
        Write(folder + "/jpeg" + std::to_string(index), bytes);
        ++index;
    }
}

void WriteTextures(const std::string& folder)
{
    // CreateByClassID below finds Texture2D by its class ID, so the class has to be registered
    // first.
    RegisterRuntimeTexturesClasses();
    RunClassRegistrations();
    struct Kind
    {
        int32_t width, height, format, mips;
    };
    int index = 0;
    // Four small textures stored in different ways: one with its full chain of 3 levels (4, 2 and
    // 1 pixels wide), one packed into 16 bits, and two block-compressed ones, where 6 × 6 pixels
    // are exactly one ASTC block.
    for (const Kind& kind : {Kind{4, 4, kTexFormatRGBA32, 3}, Kind{8, 8, kTexFormatRGB565, 1},
                             Kind{8, 8, kTexFormatETC2_RGBA, 1}, Kind{6, 6, kTexFormatASTC_RGBA_6x6, 1}})
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(kind.width, kind.height, kind.format, kind.mips > 1 ? kTextureCreateMipmaps : 0, 1,
                             kind.mips);
        dynamic_array<uint8_t> output;
        MemoryCacheWriter sink(output);
        BinaryWriteTransfer transfer;
        transfer.GetCursor().Init(sink);
        texture->Transfer(transfer);
        // The cursor is completed before output is copied below, since the transfer writes through
        // it into the sink.
        transfer.GetCursor().Complete();
        std::vector<uint8_t> bytes = {0};
        bytes.insert(bytes.end(), output.begin(), output.end());
        Write(folder + "/texture" + std::to_string(index++), bytes);
        DeleteObject(texture);
    }
}

void WriteBlocks(const std::string& folder)
{
    // Format index, 8 × 8 image, 8 × 8 destination, then blocks of varied bits.
    for (uint8_t format = 0; format < 20; format += 3)
    {
        // The loop's step of 3 gives seven files, for formats 0, 3, 6, 9, 12, 15 and 18.
        std::vector<uint8_t> bytes = {format, 7, 0, 7, 0, 7, 7};
        // 37 is odd, so the 256 steps run through every byte value once: with format 3 the run
        // starts 3, 40, 77. Each file is 7 + 256 = 263 bytes long.
        for (int i = 0; i < 256; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 37 + format));
        Write(folder + "/blocks" + std::to_string(format), bytes);
    }
}
} // namespace

constexpr const char kUsage[] =
    "usage: roved-texture-seeds <folder> images|texture2d|blocks\n"
    "Writes well-formed inputs for the texture fuzzers into the folder (made when missing):\n"
    "  images     PNG and JPEG files, each after the byte of the format to decode into\n"
    "  texture2d  Texture2D objects' bytes, each after the byte of their byte order\n"
    "  blocks     inputs of the compressed-block decoder, one per block format\n";

int main(int argc, char** argv)
{
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (argc != 3)
    {
        // Asking for help is a success and prints to stdout; a wrong number of arguments prints
        // the same text to stderr and exits with 2.
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    StartEngineForTool(argc, argv);
    const std::string folder = argv[1], kind = argv[2];
    std::error_code failure;
    // Given an error_code, the call reports a failure through it instead of throwing; a folder
    // that exists already is no failure.
    std::filesystem::create_directories(folder, failure);
    if (failure)
    {
        std::fprintf(stderr, "roved-texture-seeds: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return 1;
    }
    if (kind == "images")
        WriteImages(folder);
    else if (kind == "texture2d")
        WriteTextures(folder);
    else if (kind == "blocks")
        WriteBlocks(folder);
    else
    {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    return gWriteFailed ? 1 : 0;
}
