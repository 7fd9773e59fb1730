/*
 * Turns the state of one GI system into a viewable texture: a size is worked out for the requested
 * type, a pixel array of that size is filled, and the array is uploaded into a new texture.
 * Albedo, emission and input lighting come from the system's own data, while irradiance and
 * directional are cut out of the shared atlas textures. A system that belongs to a terrain gives
 * one picture of the whole chunk grid. The size query and the pixel fill have to agree, because
 * the array is allocated from the one and written by the other. A separate hash changes when a
 * picture made earlier may be out of date.
 */
#include "Runtime/GI/Enlighten/EnlightenCommands.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/RovedGPUTexture.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// The images the GI debug view shows for one system: its albedo and emission as the
// meta pass left them, its part of the output atlases, and the lit colour of each
// of its input points.

namespace
{
// This type has a size but no pixels: GetDebugTextureSize answers it like irradiance, and
// CreateDebugTexture refuses it.
constexpr int32_t kTypeIrradianceSizeOnly = 0;
constexpr int32_t kTypeAlbedo = 1;
constexpr int32_t kTypeEmission = 2;
constexpr int32_t kTypeIrradiance = 3;
constexpr int32_t kTypeDirectional = 4;
constexpr int32_t kTypeInputLighting = 7;

// The guid and the hash hold the same 16 bytes, so a plain copy converts them and GuidOfHash below
// reverses it without loss.
Hash128 HashOfGuid(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    std::memcpy(static_cast<void*>(&hash), &guid, 16);
    return hash;
}

} // namespace

// Returns -1 for a system that is not among the added ones and for one without radiosity data,
// which keeps both apart from a count of 0. GetDebugTextureSize treats all three as having no
// picture.
int32_t EnlightenRuntimeManager::GetInputPointCount(const Geo::GeoGuid& system)
{
    if (m_AddedSystems.find(system) == m_AddedSystems.end())
        return -1;
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(system));
    return data != nullptr ? Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace) : -1;
}

// Blocks the calling thread until the worker has copied its input lighting. The list is emptied
// first, so a false result leaves it empty. True only says that the buffer arrived: the loop stops
// at the first point that cannot be read, and the list may then be shorter than the workspace's
// point count.
bool EnlightenRuntimeManager::GetInputLightingDebugPoints(const Geo::GeoGuid& system,
                                                          dynamic_array<InputLightingPoint>& points)
{
    points.clear();
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(system));
    if (m_UpdateManager == nullptr || data == nullptr || data->inputWorkspace == nullptr)
        return false;
    void* buffer = nullptr;
    Enlighten::CopyInputLightingBufferInfo info;
    info.m_SystemId = system;
    // The worker stores the buffer's address in this local variable, so the function must not
    // return while the command is still pending.
    info.m_Output = &buffer;
    Enlighten::SendWorkerCommand(*m_UpdateManager,
                                 Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                                     &Enlighten::MultithreadCpuWorker::CopyInputLighting, info));
    // Before this wait the copy may not have run yet, and the null test below would say nothing
    // about its outcome.
    m_UpdateManager->FlushAndWait();
    if (buffer == nullptr)
        return false;
    const int32_t count = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    for (int32_t i = 0; i < count; ++i)
    {
        Enlighten::InputPoint point;
        InputLightingPoint entry;
        if (!Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, i, point) ||
            !Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, i, buffer, entry.lit))
            break;
        // The low 24 bits carry the point's index and the top byte is 1, so point 5 gets the id
        // 0x01000005.
        entry.id = (uint32_t(i) & 0x00FFFFFFu) | 0x01000000u;
        entry.lit[3] = 1.0f;
        std::memcpy(entry.position, point.position, sizeof(point.position));
        entry.cluster = point.cluster;
        entry.reserved = point.pad;
        points.push_back(entry);
    }
    // The buffer is this function's to free, and only after the loop, which reads the lit colours
    // out of it.
    Geo::GeoAlignedFree(buffer, "inputBuffer");
    return true;
}

// Handles albedo, emission and input lighting for a single system. The atlas types end in false
// here, because CreateDebugTexture copies those itself. The caller provides room for width times
// height texels.
bool EnlightenRuntimeManager::FillDebugTexturePixels(const Geo::GeoGuid& system, int32_t type, int32_t width,
                                                     int32_t height, ColorRGBA8* pixels)
{
    const size_t count = size_t(width) * size_t(height);
    if (type == kTypeAlbedo || type == kTypeEmission)
    {
        RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(system));
        const uint8_t* image = data == nullptr ? nullptr
                               : type == kTypeAlbedo ? data->albedoTextureData
                                                     : data->emissiveTextureData;
        // The stored image is a bare pointer, so its extent is taken from the system's irradiance
        // size. The copy runs only when that gives exactly the texel count asked for; the product
        // is formed in 64 bits so that it cannot overflow.
        int32_t imageWidth = 0, imageHeight = 0;
        if (image == nullptr ||
            !Enlighten::GetTextureSize(data->system, Enlighten::kTextureKindIrradiance, imageWidth, imageHeight) ||
            int64_t(imageWidth) * imageHeight != int64_t(count))
            return false;
        std::memcpy(static_cast<void*>(pixels), image, count * 4);
        return true;
    }
    if (type == kTypeInputLighting)
    {
        // A size from GetDebugTextureSize has more texels than there are points, for instance 12
        // for 10 points, and this clear leaves the surplus transparent black.
        std::fill(pixels, pixels + count, ColorRGBA8{0, 0, 0, 0});
        dynamic_array<InputLightingPoint> points(kMemTempAlloc);
        if (!GetInputLightingDebugPoints(system, points))
            return false;
        // Point i lands on texel i, row by row. The second bound keeps the writes inside the array
        // should the list be longer than the size allows for.
        for (size_t i = 0; i < points.size() && i < count; ++i)
            pixels[i] = ConvertColorToRGBA8(ColorRGBAf{points[i].lit[0], points[i].lit[1], points[i].lit[2], 1.0f});
        return true;
    }
    return false;
}

// Answers for one system alone, which for a terrain means one chunk; CreateDebugTexture scales the
// result up to the grid.
bool EnlightenRuntimeManager::GetDebugTextureSize(const Geo::GeoGuid& system, int32_t type, int32_t& width,
                                                  int32_t& height)
{
    width = height = 0;
    RadiosityData* data = m_DataStore.FindRadiosityData(GetSystemDataHash(system));
    switch (type)
    {
    case kTypeAlbedo:
    case kTypeEmission:
    {
        const uint8_t* pixels = data == nullptr ? nullptr
                                : type == kTypeAlbedo ? data->albedoTextureData
                                                      : data->emissiveTextureData;
        return data != nullptr && data->system != nullptr && pixels != nullptr &&
               data->GetOutputTextureSize(width, height) && width > 0 && height > 0;
    }
    case kTypeIrradianceSizeOnly:
    case kTypeIrradiance:
    case kTypeDirectional:
        return data != nullptr && data->system != nullptr &&
               Enlighten::GetTextureSize(data->system, Enlighten::kTextureKindIrradiance, width, height) &&
               width > 0 && height > 0;
    case kTypeInputLighting:
    {
        const int32_t n = GetInputPointCount(system);
        if (n <= 0)
            return false;
        // The points are laid out in a nearly square rectangle. For 10 points the width is 3 and
        // the height 10 / 3 + 1 = 4; for 16 points it is 4 by 5, with the last row empty. The
        // extra row takes the remainder of the division.
        width = std::max(1, int32_t(std::sqrt(double(n))));
        height = n / width + 1;
        return true;
    }
    default:
        return false;
    }
}

// ---- Terrain chunk grids ----
namespace
{
// Succeeds only for a system with a renderer entry and positive chunk counts. The chunk's pixel
// size is not set here; CreateDebugTexture adds it before the grid is filled.
bool FindTerrainGrid(const EnlightenSceneMapping& mapping, const Hash128& system, EnlightenRuntimeManager::TerrainChunkGrid& grid)
{
    int32_t nx = 0, ny = 0;
    const int32_t first = mapping.FindSystemIndex(system);
    const EnlightenRendererInformation* terrain = mapping.GetSystemRenderers(first);
    if (terrain == nullptr || !mapping.GetTerrainChunkCounts(system, nx, ny) || nx <= 0 || ny <= 0)
        return false;
    grid.firstSystem = first;
    grid.numChunksInX = nx;
    grid.numChunksInY = ny;
    grid.terrainInstanceID = terrain->renderer.GetInstanceID();
    return true;
}

// The tile a chunk's offset names: offset / scale + 0.5, truncated toward zero
// once 0.99999994 is taken from a negative value.
int32_t ChunkTile(float offset, float scale)
{
    // Subtracting almost one before truncation rounds negative values down. An offset of 0.5 at
    // scale 0.25 gives 2.5 and so tile 2, while -0.3 gives -0.7 and so tile -1. Plain truncation
    // would turn -0.7 into tile 0, and the caller's range check would accept it.
    float tile = offset / scale + 0.5f;
    if (tile < 0.0f)
        tile -= 0.99999994f;
    return int32_t(tile);
}

Geo::GeoGuid GuidOfHash(const Hash128& hash)
{
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), &hash, 16);
    return guid;
}
} // namespace

// Relies on the terrain's systems standing one after another in the mapping, starting at
// firstSystem. A false result can leave some chunks already written, so the caller must drop the
// array.
bool EnlightenRuntimeManager::FillTerrainGridPixels(const EnlightenSceneMapping& mapping, const TerrainChunkGrid& grid,
                                                    int32_t type, ColorRGBA8* pixels)
{
    const int32_t chunkCount = grid.numChunksInX * grid.numChunksInY;
    const int32_t gridWidth = grid.chunkWidth * grid.numChunksInX;
    std::vector<ColorRGBA8> chunk(size_t(grid.chunkWidth) * size_t(grid.chunkHeight));
    for (int32_t j = 0; j < chunkCount; ++j)
    {
        const int64_t index = int64_t(grid.firstSystem) + j;
        if (index >= int64_t(mapping.m_Systems.size()))
            return false;
        const Hash128& hash = mapping.m_Systems[size_t(index)].inputSystemHash;
        int32_t width = 0, height = 0;
        float scaleOffset[4];
        // Each chunk must have the size of the first one, since the scratch array and the stride
        // of the grid are both built from it.
        if (!GetDebugTextureSize(GuidOfHash(hash), type, width, height) || width != grid.chunkWidth ||
            height != grid.chunkHeight || !FillDebugTexturePixels(GuidOfHash(hash), type, width, height, chunk.data()) ||
            !mapping.GetTerrainChunkScaleOffset(grid.terrainInstanceID, hash, scaleOffset))
            return false;
        // The place in the picture comes from the chunk's offset and scale, not from its index j,
        // so the order of the systems does not matter for the layout.
        const int32_t column = ChunkTile(scaleOffset[2], scaleOffset[0]);
        const int32_t row = ChunkTile(scaleOffset[3], scaleOffset[1]);
        if (column < 0 || column >= grid.numChunksInX || row < 0 || row >= grid.numChunksInY)
            return false;
        // Rows are copied singly because the grid is wider than a chunk. With 8 by 8 chunks in a 2
        // by 2 grid, the first row of the chunk at column 1, row 1 starts at texel (8 + 0) * 16 +
        // 8 = 136.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[(size_t(row) * size_t(height) + size_t(y)) * size_t(gridWidth) + size_t(column) * size_t(width)],
                        &chunk[size_t(y) * size_t(width)], size_t(width) * sizeof(ColorRGBA8));
    }
    return true;
}

// ---- Debug textures ----
Texture2D* EnlightenRuntimeManager::CreateDebugTexture(const Geo::GeoGuid& system, int32_t type)
{
    int32_t width = 0, height = 0;
    const EnlightenSceneMapping* mapping =
        GetLightmapSettingsPtr() != nullptr ? &GetLightmapSettingsPtr()->GetEnlightenSceneMapping() : nullptr;
    const EnlightenSystemInformation* info = mapping != nullptr ? mapping->FindSystem(HashOfGuid(system)) : nullptr;
    // A non-null info implies a non-null mapping, which is why the mapping can be dereferenced
    // below without another test.
    if (type == kTypeIrradianceSizeOnly || !GetDebugTextureSize(system, type, width, height) || info == nullptr)
        return nullptr;
    TerrainChunkGrid grid;
    const bool isGrid = FindTerrainGrid(*mapping, HashOfGuid(system), grid);
    std::vector<ColorRGBA8> pixels;
    if (type != kTypeIrradiance && type != kTypeDirectional)
    {
        if (isGrid)
        {
            // The size of one chunk has to be saved in the grid before width and height are
            // multiplied up to the whole picture.
            grid.chunkWidth = width;
            grid.chunkHeight = height;
            width *= grid.numChunksInX;
            height *= grid.numChunksInY;
            pixels.assign(size_t(width) * size_t(height), ColorRGBA8{0, 0, 0, 0});
            if (!FillTerrainGridPixels(*mapping, grid, type, pixels.data()))
                return nullptr;
        }
        else
        {
            pixels.assign(size_t(width) * size_t(height), ColorRGBA8{0, 0, 0, 0});
            if (!FillDebugTexturePixels(system, type, width, height, pixels.data()))
                return nullptr;
        }
    }
    else
    {
        // The system's rectangle of the atlas texture, as the solver last wrote it;
        // a terrain's chunks lie side by side there, sharing their edge texels.
        if (isGrid)
        {
            // Neighbouring chunks have one column and one row in common, so each adds its size
            // less one: four chunks of 16 texels span 15 * 4 + 1 = 61. The other types above lay
            // out whole chunks and would span 64.
            width = (width - 1) * grid.numChunksInX + 1;
            height = (height - 1) * grid.numChunksInY + 1;
        }
        pixels.assign(size_t(width) * size_t(height), ColorRGBA8{0, 0, 0, 0});
        Texture2D* atlas = GetAtlasOutputTexture(GetSystemDataHash(system), type == kTypeIrradiance ? 0 : 1);
        const SharedTextureData* texels = atlas != nullptr ? atlas->GetTextureData() : nullptr;
        const int32_t atlasWidth = atlas != nullptr ? atlas->GetDataWidth() : 0;
        const int32_t atlasHeight = atlas != nullptr ? atlas->GetDataHeight() : 0;
        // The whole rectangle has to lie inside the atlas, or the row copies below would read past
        // its texels. The sums use 64 bits so that a large offset cannot wrap round and pass.
        if (texels == nullptr || info->atlasOffsetX < 0 || info->atlasOffsetY < 0 ||
            int64_t(info->atlasOffsetX) + width > atlasWidth || int64_t(info->atlasOffsetY) + height > atlasHeight)
            return nullptr;
        // The source steps by the atlas width and the target by the picture's own width, with four
        // bytes to a texel on both sides.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(width)],
                        texels->GetPixels() +
                            (size_t(info->atlasOffsetY + y) * size_t(atlasWidth) + size_t(info->atlasOffsetX)) * 4,
                        size_t(width) * 4);
    }
    char name[64];
    std::snprintf(name, sizeof(name), "Roved GI textype:%d (%dx%d)", type, width, height);
    Texture2D* texture = CreateGITexture(width, height, type, name);
    if (texture == nullptr)
        return nullptr;
    // The pixels are set before the upload, which sends the texture's current contents to the
    // device.
    texture->SetPixels32(0, pixels.data(), pixels.size());
    texture->UploadWithoutMips();
    return texture;
}

// Starts from the system's 16 bytes and mixes in the type, then a counter, each step seeded by the
// result of the last. Two calls therefore agree only while system, type and the matching counter
// stay the same, apart from chance collisions.
Hash128 EnlightenRuntimeManager::GetDebugTextureHash(const Geo::GeoGuid& system, int32_t type) const
{
    uint64_t words[2];
    std::memcpy(words, &system, 16);
    SpookyHash128(&type, sizeof(type), &words[0], &words[1]);
    // Albedo and emission follow the albedo counter, and the solver's results follow the output
    // counter, so an update of one kind leaves the hashes of the other unchanged. The size-only
    // type takes no counter.
    if (type == kTypeAlbedo || type == kTypeEmission)
        SpookyHash128(&m_AlbedoUpdateCount, sizeof(m_AlbedoUpdateCount), &words[0], &words[1]);
    else if (type == kTypeIrradiance || type == kTypeDirectional || type == kTypeInputLighting)
        SpookyHash128(&m_OutputTextureUpdateCount, sizeof(m_OutputTextureUpdateCount), &words[0], &words[1]);
    return Hash128(words[0], words[1]);
}
