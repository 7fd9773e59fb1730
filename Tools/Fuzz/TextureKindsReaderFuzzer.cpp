#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Reads the bytes into the texture in the byte order the flag chooses.
template <class T> void ReadInto(T& texture, const uint8_t* data, size_t size, bool swapped)
{
    MemoryCacheReader source(data, size, 64);
    if (swapped)
    {
        SwappedBinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source, 0, size);
        texture.Transfer(transfer);
        transfer.GetCursor().End();
    }
    else
    {
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source, 0, size);
        texture.Transfer(transfer);
        transfer.GetCursor().End();
    }
}

// What is done with an accepted texture: mips rebuilt over the whole block, and
// its first slice blitted out.
template <class T> void UseTexture(T& texture)
{
    texture.RebuildMipMap();
    if (texture.GetPixels() == nullptr || texture.GetDataWidth() > 256 || texture.GetDataHeight() > 256)
        return;
    std::vector<uint8_t> pixels(static_cast<size_t>(texture.GetDataWidth()) * texture.GetDataHeight() * 4);
    ImageReference destination(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetDataWidth() * 4,
                               kTexFormatRGBA32, pixels.data());
    texture.ExtractImage(destination, 0, false, 0);
}
} // namespace

// The array and volume texture readers over arbitrary object bytes: bit 1 of the
// first byte chooses the kind, bit 0 the byte order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = []
    {
        StartEngineForTool("TextureKindsReaderFuzzer");
        RegisterRuntimeTexturesClasses();
        RunClassRegistrations();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    static auto* array = static_cast<Texture2DArray*>(
        Object::CreateByClassID(ClassID::Texture2DArray, 0, kMemBaseObject, kCreateObjectDefault));
    static auto* volume =
        static_cast<Texture3D*>(Object::CreateByClassID(ClassID::Texture3D, 0, kMemBaseObject, kCreateObjectDefault));
    const bool swapped = (data[0] & 1) != 0;
    if (data[0] & 2)
    {
        volume->ResetToDefaults();
        ReadInto(*volume, data + 1, size - 1, swapped);
        UseTexture(*volume);
    }
    else
    {
        array->ResetToDefaults();
        ReadInto(*array, data + 1, size - 1, swapped);
        UseTexture(*array);
    }
    return 0;
}
