/*
 * Walks a fixed list of texture names, looks each up among the built-in textures and writes its
 * pixels as one PNG. Control goes from main through WriteTexture, which finds out the kind of
 * texture and its layout, to WriteSlices, which places all its images in a row and converts them
 * texel by texel. The capabilities have to be set before the textures are created, and the
 * textures must exist before the first lookup.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Textures/TextureToolSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// roved-builtin-textures: makes the engine's built-in textures as the player does
// (with 16-bit lookup tables and volume textures) and writes each as a PNG, so
// their contents can be looked at: lookup tables as grey ramps, the dither masks
// as their 16 patterns, volume slices side by side.

namespace
{
const char* const kUsage = "usage: roved-builtin-textures OUTDIR\n"
                           "Writes one PNG per built-in texture into OUTDIR (created when missing):\n"
                           "RovedWhite.png, RovedHalo.png, RovedAttenuation.png, RovedNHxRoughness.png,\n"
                           "RovedDitherMask2D.png, RovedDitherMask3D.png (slices left to right) and the rest.\n"
                           "Single-channel textures are written grey; 16-bit ones keep their high byte.\n";

// Each name serves both as the lookup key and as the file's base name. A name the lookup does not
// find counts as a failure, so the list has to be kept in step with the textures the engine
// creates.
const char* const kNames[] = {"RovedNormalMap", "RovedWhite",        "RovedBlack",        "RovedRandomRotation",
                              "RovedRed",       "RovedGrey",         "RovedGrayscaleRamp", "RovedHalo",
                              "RovedAttenuation", "RovedDefault2D",  "RovedDitherMask2D", "RovedNHxRoughness",
                              "RovedBlackCube", "RovedDitherMask3D", "RovedDefault3D"};

// One texel as RGBA bytes.
void ToRGBA(const uint8_t* texel, int32_t format, uint8_t* out)
{
    // Single-channel texels are spread over red, green and blue with full alpha, so a zero shows
    // as black and not as a transparent pixel. Other formats are copied as four bytes, so they are
    // expected to be stored in RGBA order already.
    switch (format)
    {
    case kTexFormatAlpha8:
        out[0] = out[1] = out[2] = texel[0];
        out[3] = 255;
        break;
    case kTexFormatAlpha16:
        // For example 0x80FF is stored as FF 80, and the second byte gives grey 128.
        out[0] = out[1] = out[2] = texel[1]; // the high byte of the little-endian word
        out[3] = 255;
        break;
    default:
        std::memcpy(out, texel, 4);
        break;
    }
}

// Slices (or faces) of width × height texels placed left to right.
bool WriteSlices(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t slices,
                 size_t sliceStride, int32_t format)
{
    Image image(width * slices, height, kTexFormatRGBA32);
    // Bytes per source texel. For 4 x 4 Alpha8 slices with a stride of 16, the texel x = 3, y = 1
    // of slice 2 is read at 2 * 16 + (1 * 4 + 3) * 1 = 39 and written to row 1 at pixel 2 * 4 + 3
    // = 11, which is byte 44 of that row. Rows keep their number, so the vertical direction is the
    // same in source and image.
    const int32_t step = GetBytesFromTextureFormat(format);
    for (int32_t slice = 0; slice < slices; ++slice)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ToRGBA(pixels + slice * sliceStride + (static_cast<size_t>(y) * width + x) * step, format,
                       image.GetRow(y) + (static_cast<size_t>(slice) * width + x) * 4);
    dynamic_array<uint8_t> png;
    if (!EncodeImageToPNG(image, png))
        return false;
    return texture_tools::WriteWholeFile(path, png.data(), png.size());
}

// Tries the volume type first, then the 2D type. A name that is not found, a texture of neither
// type or one without pixels gives false, and no file is written for it.
bool WriteTexture(const std::string& directory, const char* name)
{
    Texture* texture = FindBuiltinTexture(name);
    if (texture == nullptr)
        return false;
    const std::string path = directory + "/" + name + ".png";
    if (auto* volume = dynamic_cast<Texture3D*>(texture))
    {
        // Distance between slices in bytes, with no padding: a 4 x 4 slice of Alpha16 takes 4 * 4
        // * 2 = 32.
        const size_t slice = static_cast<size_t>(volume->GetDataWidth()) * volume->GetDataHeight() *
                             GetBytesFromTextureFormat(volume->GetFormat());
        return volume->GetPixels() != nullptr &&
               WriteSlices(path, volume->GetPixels(), volume->GetDataWidth(), volume->GetDataHeight(),
                           volume->GetDepth(), slice, volume->GetFormat());
    }
    auto* flat = dynamic_cast<Texture2D*>(texture);
    if (flat == nullptr || flat->GetTextureData() == nullptr || !flat->GetTextureData()->HasPixels())
        return false;
    // Here the texture data knows its own image size, which serves as the stride. The image count
    // is used as the slice count, so several images end up side by side like the slices of a
    // volume.
    const SharedTextureData& data = *flat->GetTextureData();
    return WriteSlices(path, data.GetPixels(), data.GetWidth(), data.GetHeight(), data.GetImageCount(),
                       data.GetImageSize(), data.GetFormat());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        // Only a request for help has exactly one argument at this point, so argc alone separates
        // help (stdout, 0) from a wrong call (stderr, 2).
        std::fputs(kUsage, argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    const std::string directory = argv[1];
    std::error_code error;
    // This overload reports through the error code instead of throwing, and a directory that
    // already exists is no error.
    std::filesystem::create_directories(directory, error);
    if (error)
    {
        std::fprintf(stderr, "roved-builtin-textures: cannot create %s: %s\n", directory.c_str(),
                     error.message().c_str());
        return 1;
    }
    StartEngineForTool(argc, argv);
    RegisterRuntimeTexturesClasses();
    RunClassRegistrations();
    // Set ahead of CreateBuiltinTextures, since the creation depends on what the device is said to
    // support; changing the flags afterwards would not alter textures already made.
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.has3DTextures = true;
    caps.supportsTextureFormat[kTexFormatAlpha16] = true;
    CreateBuiltinTextures();
    // One texture that fails does not stop the others. The loop goes through the whole list and a
    // single failure is enough for exit status 1.
    int failures = 0;
    for (const char* name : kNames)
    {
        if (WriteTexture(directory, name))
            std::printf("%s/%s.png\n", directory.c_str(), name);
        else
        {
            std::fprintf(stderr, "roved-builtin-textures: %s could not be written\n", name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
