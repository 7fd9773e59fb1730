#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Meshes/Polygon2D.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Textures/Texture.h"
#include "Tools/Meshes/SpriteTools.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// libFuzzer target over sprites in serialized files: every read kind the file
// calls for (plain, other byte order, converting from the first stored vertex
// form), the awake that checks the stored mesh, then what players and tools do
// with a loaded sprite: bounds, UV rectangles, collider paths and the mesh picture.
// An input starting with "ALPH" is an alpha image instead (width and height
// bytes, then alpha values), traced, simplified and triangulated.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

void Exercise(Sprite& sprite)
{
    (void)sprite.GetBounds(Vector2f{}, true, true);
    (void)sprite.GetOuterUVs();
    (void)sprite.GetInnerUVs();
    (void)sprite.GetPadding();
    (void)DescribeSprite(sprite);
    (void)SpriteMeshToSvg(sprite);
    Polygon2D polygon;
    polygon.GenerateFromSprite(sprite, Vector2f{1, 1}, 200, true, 0.25f);
    polygon.RepairNonFinitePoints();
}
void TraceAlpha(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const int32_t width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    std::vector<ColorRGBA8> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i].a = 2 + i < size ? data[2 + i] : 0;
    for (float detail : {0.0f, 0.6f, -1.0f})
    {
        SpriteOutlineBuilder builder;
        builder.BuildContours(pixels.data(), width, height, 127, true, data[0] % 4, detail, 1.0f);
        std::vector<Vector2f> vertices;
        std::vector<uint16_t> indices;
        builder.Tessellate(vertices, indices);
        for (uint16_t index : indices)
            if (index >= vertices.size())
                __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("SpriteFileFuzzer", true);
    RegisterRuntimeTexturesClasses();
    RegisterRuntimeMeshesClasses();
    RunClassRegistrations();
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 4 && std::memcmp(data, "ALPH", 4) == 0)
    {
        TraceAlpha(data + 4, size - 4);
        return 0;
    }
    SerializedFile* file = SerializedFile::Create();
    CacheReaderBase* source = NewWithLabel<MemoryCacheReader>(kMemFile, data, uint64_t(size),
                                                              SerializedFile::kDefaultCacheSize);
    if (file->InitializeRead(source, ResourceFileGroup(), 0) == SerializedFile::kInitializeSucceeded)
    {
        for (Sprite* sprite : ReadSpritesOfFile(*file))
        {
            Exercise(*sprite);
            DeleteObject(sprite);
        }
    }
    file->Release();
    return 0;
}
