#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The Texture2D reader over arbitrary object bytes, in either byte order (the
// first byte chooses), followed by the pixel readers of what was accepted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterRuntimeTexturesClasses();
        RunClassRegistrations();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    MemoryCacheReader source(data + 1, size - 1, 64);
    if (data[0] & 1)
    {
        SwappedBinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source, 0, size - 1);
        texture->Transfer(transfer);
        transfer.GetCursor().End();
    }
    else
    {
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source, 0, size - 1);
        texture->Transfer(transfer);
        transfer.GetCursor().End();
    }
    if (texture->GetTextureData() != nullptr && texture->GetTextureData()->HasPixels())
    {
        std::vector<ColorRGBA8> pixels(static_cast<size_t>(texture->GetDataWidth()) * texture->GetDataHeight());
        texture->GetPixels32(0, pixels.data(), pixels.size());
        texture->GetPixelBilinear(0, 0.3f, 0.7f);
        texture->RebuildMipMap();
    }
    DeleteObject(texture);
    return 0;
}
