#include "Runtime/iPhone/AssetCatalogFileSystem.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Utilities/ConfinedPath.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace
{
AssetCatalogFileSystemHandler* gAssetCatalog = nullptr;

enum SeekOrigin : int32_t
{
    kSeekFromStart = 1,
    kSeekFromCurrent = 2,
    kSeekBackFromEnd = 3,
};

// Every part of the name is a plain file or folder name inside the assets folder:
// the name is its own normal form inside the folder ("a//b", "a/./b", "a/../b" and
// backslashes are other names, not these).
bool StaysInsideAssets(const std::string& name)
{
    const std::optional<std::string> normal = NormalizeInsideRoot(name);
    return !name.empty() && normal && *normal == name;
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(std::string prefix, std::string assetsFolder)
    : m_Prefix(std::move(prefix)), m_AssetsFolder(std::move(assetsFolder))
{
}

std::optional<std::string> AssetCatalogFileSystemHandler::AssetNameOf(const char* path) const
{
    size_t i = 0;
    while (i < m_Prefix.size() && path[i] != '\0' && path[i] == m_Prefix[i])
        ++i;
    while (path[i] == '/')
        ++i;
    std::string name(path + i);
    if (!StaysInsideAssets(name))
        return std::nullopt;
    return name;
}

std::optional<std::vector<char>> AssetCatalogFileSystemHandler::LoadAsset(const char* path) const
{
    const std::optional<std::string> name = AssetNameOf(path);
    if (!name)
        return std::nullopt;
    std::ifstream file(JoinPath(m_AssetsFolder, *name), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.empty())
        return std::nullopt;
    return data;
}

std::optional<uint64_t> AssetCatalogFileSystemHandler::AssetLength(const char* path) const
{
    const std::optional<std::string> name = AssetNameOf(path);
    struct stat info
    {
    };
    if (!name || stat(JoinPath(m_AssetsFolder, *name).c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size == 0)
        return std::nullopt;
    return uint64_t(info.st_size);
}

bool AssetCatalogFileSystemHandler::Unsupported(FileSystemEntry& entry)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry& entry, int32_t mode, int32_t)
{
    if (mode != 0)
        return false;
    std::optional<std::vector<char>> data = LoadAsset(entry.Path());
    if (!data)
        return false;
    auto* open = NewWithLabel<OpenAsset>(kMemFile);
    open->data = std::move(*data);
    entry.Bind(this, this);
    entry.SetOpenData(open);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t* count)
{
    auto* open = static_cast<OpenAsset*>(entry.OpenData());
    if (open == nullptr)
        return false;
    const uint64_t length = open->data.size();
    const uint64_t copied = position <= length ? std::min(size, length - position) : 0;
    if (copied != 0)
        std::memcpy(buffer, open->data.data() + position, size_t(copied));
    if (count != nullptr)
        *count = copied;
    open->position = position + copied;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    auto* open = static_cast<OpenAsset*>(entry.OpenData());
    if (open == nullptr)
        return false;
    return ReadAt(entry, open->position, size, buffer, count);
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry& entry)
{
    auto* open = static_cast<OpenAsset*>(entry.OpenData());
    if (open == nullptr)
        return false;
    DeleteWithLabel(open, kMemFile);
    entry.SetOpenData(nullptr);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    auto* open = static_cast<OpenAsset*>(entry.OpenData());
    if (open == nullptr)
        return false;
    const int64_t length = int64_t(open->data.size());
    int64_t target = 0;
    switch (origin)
    {
    case kSeekFromStart:
        target = offset;
        break;
    case kSeekFromCurrent:
        target = int64_t(open->position) + offset;
        break;
    case kSeekBackFromEnd:
        target = length - offset;
        break;
    default:
        open->position = 0;
        return true;
    }
    // Before the start is refused as well as past the end.
    if (target < 0 || target > length)
        return false;
    open->position = uint64_t(target);
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Tell(FileSystemEntry& entry)
{
    auto* open = static_cast<OpenAsset*>(entry.OpenData());
    return open != nullptr ? open->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::GetLength(FileSystemEntry& entry)
{
    if (auto* open = static_cast<OpenAsset*>(entry.OpenData()))
        return open->data.size();
    return AssetLength(entry.Path()).value_or(0);
}

bool AssetCatalogFileSystemHandler::IsHandlerForPath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return m_Prefix + "/" + path;
}

bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry& entry)
{
    return AssetLength(entry.Path()).has_value();
}

void MountAssetCatalog(const std::string& bundlePath)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr || gAssetCatalog != nullptr)
        return;
    gAssetCatalog = NewWithLabel<AssetCatalogFileSystemHandler>(kMemFile, "res:", JoinPath(bundlePath, "Assets"));
    fileSystem->Mount(gAssetCatalog);
}

void UnmountAssetCatalog()
{
    if (gAssetCatalog == nullptr)
        return;
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Unmount(gAssetCatalog);
    DeleteWithLabel(gAssetCatalog, kMemFile);
    gAssetCatalog = nullptr;
}
