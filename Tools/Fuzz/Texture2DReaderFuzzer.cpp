#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Serialize/BinaryTransfer.h"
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
    static const bool registered = []
    {
        StartEngineForTool("Texture2DReaderFuzzer");
        RegisterRuntimeTexturesClasses();
        RunClassRegistrations();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    // Sizes up to 16384 a side are valid and allocated for (a readable texture
    // without pixels still gets its storage); the harness skips inputs above 1024
    // a side, whose reading takes the same paths and would only spend the run
    // allocating. The sides follow the name: its length, its bytes, padding to 4.
    auto readInt = [&](size_t offset, int64_t& value)
    {
        if (offset + 5 > size)
            return false;
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<uint32_t>(data[1 + offset + i]) << ((data[0] & 1) ? 8 * (3 - i) : 8 * i);
        value = static_cast<int32_t>(word);
        return true;
    };
    int64_t nameLength = 0, width = 0, height = 0;
    if (readInt(0, nameLength) && nameLength >= 0 && nameLength < 4096)
    {
        const size_t sides = 4 + ((static_cast<size_t>(nameLength) + 3) & ~size_t(3));
        if (readInt(sides, width) && readInt(sides + 4, height) && (width > 1024 || height > 1024))
            return 0;
    }
    // One texture read over and over: every read replaces what the last one left.
    static Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return 0;
    texture->ResetToDefaults();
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
    // The once-only messages are kept per texture and message.
    ClearLogMessageOnceSet();
    return 0;
}
