/*
 * Gives the framework a texture decoder for tools that need sizes but no pixels. Once
 * InstallToolTextureDecoder has handed an ImageBytesDecoder to AdvTextures, Decode runs image
 * bytes through the engine's decoders and returns a DecodedTexture with the width and height
 * found. The runtime must be up before the install, since these are managed objects.
 */
#include "Tools/Adv/AdvToolTextures.h"

#include "Game/ADV/File/LoadableAssetFile.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"

namespace AdvToolTextures
{
using namespace Zurad;

struct DecodedTexture : IAdvTexture
{
    int32_t _width;
    int32_t _height;
    void Ctor(int32_t width, int32_t height)
    {
        _width = width;
        _height = height;
    }
    int32_t get_width() { return _width; }
    int32_t get_height() { return _height; }
    static void Describe(ri2var::ClassBuilder<DecodedTexture>& c)
    {
        using Self = DecodedTexture;
        c.Name("RovedAdvTool", "DecodedTexture")
            .Implements<IAdvTexture>()
            .RI2VAR_METHOD(get_width)
            .RI2VAR_METHOD(get_height);
    }
};

struct ImageBytesDecoder : IAdvTextureDecoder
{
    IAdvTexture* Decode(String*, ByteArray* bytes, bool)
    {
        // The pixels live only in this local image and go with it on return. Bytes that cannot be
        // decoded give null instead of a texture of size 0.
        Image image;
        if (!DecodeImageBytes(bytes->Data(), size_t(bytes->Length()), kTexFormatRGBA32, image))
            return nullptr;
        return ri2var::New<DecodedTexture>(image.width, image.height);
    }
    static void Describe(ri2var::ClassBuilder<ImageBytesDecoder>& c)
    {
        using Self = ImageBytesDecoder;
        c.Name("RovedAdvTool", "ImageBytesDecoder").Implements<IAdvTextureDecoder>().RI2VAR_METHOD(Decode);
    }
};
} // namespace AdvToolTextures

void InstallToolTextureDecoder()
{
    Zurad::AdvTextures::Install(ri2var::New<AdvToolTextures::ImageBytesDecoder>());
}
