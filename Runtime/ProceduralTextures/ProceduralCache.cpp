#include "Runtime/ProceduralTextures/ProceduralCache.h"

#include "External/Platform/PlatformFolders.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace
{
constexpr int64_t kInfoTimeRefreshSeconds = 3600;

bool IsKnownPixelFormat(int32_t code)
{
    return code == 0 || code == 1 || code == 7 || code == 11 || code == 17;
}

// The 8 bytes at offset 4 of a file.
struct ImageHeader
{
    uint16_t width;
    uint16_t height;
    uint8_t pixelFormat;
    uint8_t auxiliary;
    uint8_t mipCount;
    uint8_t reserved;
};
static_assert(sizeof(ImageHeader) == 8);

template <class T> bool ReadValue(File& file, uint64_t offset, T& value)
{
    return file.ReadAt(offset, &value, sizeof(T)) == sizeof(T);
}

void RemoveName(std::vector<std::string>& names, const std::string& path)
{
    names.erase(std::remove(names.begin(), names.end(), path), names.end());
}

// The file's image into a fresh buffer; false for any fault of the file. The
// whole file is read at once into a scratch buffer that each thread keeps (the
// processing thread restores file after file: no allocation per file).
bool ReadCachedImage(File& file, uint32_t compressedSize, SubstanceOutputImage& image)
{
    thread_local std::vector<uint8_t> scratch;
    const size_t length = size_t(compressedSize) + kSubstanceCacheHeaderSize;
    if (compressedSize == 0)
        return false;
    if (scratch.size() < length)
    {
        // Allowed to fail: a damaged or hostile length must not end the process.
        try
        {
            scratch.resize(length);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }
    if (file.ReadAt(0, scratch.data(), length) != length)
        return false;
    ImageHeader header{};
    uint32_t storedSize = 0;
    std::memcpy(&header, scratch.data() + 4, sizeof(header));
    std::memcpy(&storedSize, scratch.data() + 16, sizeof(storedSize));
    // The size is checked against the header: a file cannot make the reader allocate
    // or decompress more than its own image holds.
    if (storedSize == 0 || !IsKnownPixelFormat(header.pixelFormat) || header.reserved != 0 ||
        storedSize != GetSubstanceOutputChainSize(header.width, header.height, header.pixelFormat, header.mipCount))
        return false;
    void* pixels = SubstanceSystem::OnMalloc(storedSize, 16);
    if (!pixels)
        return false;
    size_t consumed = compressedSize, produced = storedSize;
    if (!Lz4Decompressor().Decompress(scratch.data() + kSubstanceCacheHeaderSize, &consumed, pixels, &produced) ||
        produced != storedSize)
    {
        ROVED_FREE(kMemSubstance, pixels);
        return false;
    }
    image.data = pixels;
    image.width = header.width;
    image.height = header.height;
    image.pixelFormat = header.pixelFormat;
    image.auxiliary = header.auxiliary;
    image.mipCount = header.mipCount;
    return true;
}

bool WriteCompressed(File& file, const SubstanceOutputImage& image, const void* compressed, uint32_t compressedSize,
                     uint32_t size)
{
    const ImageHeader header{image.width, image.height, image.pixelFormat, image.auxiliary, image.mipCount, 0};
    return file.Write(&kSubstanceCacheMagic, 4) && file.Write(&header, sizeof(header)) && compressedSize != 0 &&
           file.Write(&compressedSize, 4) && size != 0 && file.Write(&size, 4) &&
           file.Write(compressed, compressedSize);
}
} // namespace

std::string GetSubstanceCacheFolderName(const Hash128& hash)
{
    std::string name;
    for (uint8_t byte : hash.bytes)
        name += Format("%03u", unsigned(byte));
    return name;
}

std::string GetSubstanceCacheFolder(const ProceduralMaterialState& state)
{
    return GetCachingManager().GetCurrentCache().GetCachePath(GetSubstanceCacheFolderName(state.hash), true);
}

std::string GetSubstanceCacheFileName(const ProceduralOutputInfo& output)
{
    return Format("%u.cache", output.PackageUID());
}

uint32_t GetSubstanceOutputChainSize(uint32_t width, uint32_t height, int32_t pixelFormat, int32_t mipCount)
{
    if (!IsKnownPixelFormat(pixelFormat) || width == 0 || height == 0)
        return 0;
    // The sizes come from cache files too: a chain longer than the image has levels,
    // or one whose bytes (at most 16 a pixel, the chain at most 4/3 of its first
    // level) could pass 32 bits, has no size.
    const int32_t fullChain = CalculateMipMapCount(int32_t(width), int32_t(height), 1);
    if (mipCount < 0 || mipCount > fullChain || uint64_t(width) * height * 16 * 4 / 3 > UINT32_MAX)
        return 0;
    const int32_t mips = mipCount == 0 ? fullChain : mipCount;
    return CalculateMipChainSize(int32_t(width), int32_t(height), SubstancePixelFormatToTextureFormat(pixelFormat), mips);
}

// ---- One file ----
bool ReadSubstanceCacheFile(const ProceduralMaterialState&, std::string& path, SubstanceOutputMap& restored,
                            const std::string& folder, const ProceduralOutputInfo& output, bool checkOnly)
{
    path = JoinPath(folder, GetSubstanceCacheFileName(output));
    File file;
    if (!file.OpenPath(path.c_str(), kFileReadMode))
        return false;
    uint32_t magic = 0, compressedSize = 0;
    const bool valid = ReadValue(file, 0, magic) && magic == kSubstanceCacheMagic &&
                       ReadValue(file, 12, compressedSize) &&
                       file.GetLength() == uint64_t(compressedSize) + kSubstanceCacheHeaderSize;
    if (!valid || checkOnly)
    {
        file.Close();
        return valid;
    }
    SubstanceOutputImage image;
    const bool ok = ReadCachedImage(file, compressedSize, image);
    file.Close();
    if (!ok)
        return false;
    SubstanceOutputImage& entry = restored[output.instanceID];
    FreeSubstanceOutputImage(entry);
    entry = image;
    return true;
}

bool WriteSubstanceCacheFile(const ProceduralMaterialState&, std::string& path, const std::string& folder,
                             const ProceduralOutputInfo& output, const SubstanceOutputImage& image)
{
    path = JoinPath(folder, GetSubstanceCacheFileName(output));
    if (IsPathFile(path.c_str()) && (output.contentState == 3 || output.contentState == 4))
        return true;
    // Sized by what the engine delivered, which may differ from what the output asked for.
    const uint32_t size = GetSubstanceOutputChainSize(image.width, image.height, image.pixelFormat, image.mipCount);
    File file;
    if (!file.OpenPath(path.c_str(), kFileWriteMode))
        return false;
    Lz4Compressor compressor;
    const size_t bound = compressor.GetMaxCompressedSize(size);
    void* compressed = bound ? AllocateWithOptions(bound, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__)
                             : nullptr;
    bool ok = false;
    size_t compressedSize = bound;
    if (!compressed)
        ErrorString(Format("Could not allocate %d bytes for cache data compression", int32_t(bound)));
    else if (size == 0 || !image.data || !compressor.Compress(image.data, size, compressed, &compressedSize))
        ErrorString("LZ4 compression failure during cache data compression");
    else if (GetCachingManager().GetCurrentCache().FreeSpace(int64_t(compressedSize) + kSubstanceCacheHeaderSize))
    {
        ok = WriteCompressed(file, image, compressed, uint32_t(compressedSize), size);
        if (!ok)
            ErrorString("Error while writing compressed cache data");
    }
    if (compressed)
        ROVED_FREE(kMemTempAlloc, compressed);
    file.Close();
    SetNoBackupFlag(path.c_str(), true);
    return ok;
}

// ---- Batches ----
bool LoadOutputsFromSubstanceCache(ProceduralMaterialState& state, std::set<uint32_t>& restoredUIDs,
                                   SubstanceOutputMap& restoredOutputs)
{
    if (!IsSubstanceCachingMode(state.loadingMode) || (state.flags & kSubstanceInputChangedSinceCache))
        return false;
    const std::string folder = GetSubstanceCacheFolder(state);
    Cache& cache = GetCachingManager().GetCurrentCache();
    std::vector<std::string> names;
    int64_t time = 0;
    if (folder.empty() || !cache.ReadEntryInfo(folder, &time, &names) || names.empty())
        return false;
    bool all = true;
    for (const ProceduralOutputInfo& output : state.outputs)
    {
        if (output.instanceID == 0)
            continue;
        std::string path;
        if (ReadSubstanceCacheFile(state, path, restoredOutputs, folder, output, false))
        {
            restoredUIDs.insert(output.PackageUID());
            continue;
        }
        // A file that is there but does not read goes, and says so once: the next
        // restore finds no file.
        if (IsPathFile(path.c_str()))
            WarningString(Format("The procedural cache file '%s' is damaged; it is deleted and its texture generated "
                                 "again",
                                 path.c_str()));
        DeletePath(path.c_str());
        RemoveName(names, path);
        all = false;
    }
    if (names.empty())
    {
        DeletePath(folder.c_str());
        return false;
    }
    // The index learns of every use; the stored time, which only the expiry after
    // months reads, is rewritten when the list changed or it is an hour old, so
    // that restoring spends its time on the images rather than on the index file.
    const int64_t now = int64_t(std::time(nullptr));
    if (!all || now - time >= kInfoTimeRefreshSeconds)
        cache.WriteEntryInfoNow(folder, names);
    cache.UpdateEntryTime(folder, now);
    return all;
}

void SaveOutputsToSubstanceCache(ProceduralMaterialState& state, const SubstanceOutputMap& generated,
                                 const std::set<uint32_t>& restoredUIDs)
{
    if (!IsSubstanceCachingMode(state.loadingMode) ||
        (state.flags & (kSubstanceOutputsCached | kSubstanceInputChangedSinceCache)))
        return;
    const std::string folder = GetSubstanceCacheFolder(state);
    if (folder.empty())
        return;
    Cache& cache = GetCachingManager().GetCurrentCache();
    std::vector<std::string> names;
    int64_t time = 0;
    if (!cache.ReadEntryInfo(folder, &time, &names))
        names.clear();
    for (const auto& [textureID, image] : generated)
    {
        const auto id = textureID; // a lambda cannot capture a structured binding in every compiler we build with
        auto output = std::find_if(state.outputs.begin(), state.outputs.end(),
                                   [id](const ProceduralOutputInfo& o) { return o.instanceID == id; });
        if (output == state.outputs.end() || restoredUIDs.count(output->PackageUID()))
            continue;
        std::string path;
        if (!WriteSubstanceCacheFile(state, path, folder, *output, image))
        {
            DeletePath(path.c_str());
            RemoveName(names, path);
        }
        else if (std::find(names.begin(), names.end(), path) == names.end())
        {
            names.push_back(path);
        }
    }
    if (names.empty())
    {
        DeletePath(folder.c_str());
        return;
    }
    int64_t total = 0;
    for (const std::string& name : names)
        total += int64_t(GetPathLength(name.c_str()));
    cache.AddEntry(folder, total);
    cache.WriteEntryInfoNow(folder, names);
    state.flags |= kSubstanceOutputsCached;
}
