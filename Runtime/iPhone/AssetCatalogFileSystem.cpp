#include "Runtime/iPhone/AssetCatalogFileSystem.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "External/Foundation/NSClassRegistry.h"

#include <algorithm>
#include <cstring>

namespace
{
AssetCatalogFileSystemHandler* gAssetCatalog = nullptr;

enum SeekOrigin : int32_t
{
    kSeekFromStart = 1,
    kSeekFromCurrent = 2,
    kSeekBackFromEnd = 3,
};
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(std::string prefix, std::string bundlePath)
    : m_Prefix(std::move(prefix)), m_BundlePath(std::move(bundlePath))
{
}

std::string AssetCatalogFileSystemHandler::AssetNameOf(const char* path) const
{
    size_t i = 0;
    while (i < m_Prefix.size() && path[i] != '\0' && path[i] == m_Prefix[i])
        ++i;
    while (path[i] == '/')
        ++i;
    return std::string(path + i);
}

std::optional<NSDataAsset> AssetCatalogFileSystemHandler::FindAsset(const char* path) const
{
    const std::string name = AssetNameOf(path);
    // Looked up at each call: the class is the system's, not the build's.
    if (NSClassFromString("NSDataAsset") == nullptr)
    {
        PrintConsole("Asset catalog file system is since iOS9 (path: \"%s\")", name.c_str());
        return std::nullopt;
    }
    std::optional<NSDataAsset> asset = NSDataAsset::InitWithName(name, m_BundlePath);
    if (!asset || asset->Data().empty())
        return std::nullopt;
    return asset;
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
    std::optional<NSDataAsset> asset = FindAsset(entry.Path());
    if (!asset)
        return false;
    const uint64_t length = asset->Data().size();
    auto* open = NewWithLabel<OpenAsset>(kMemFile, OpenAsset{std::move(*asset), length, 0});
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
    const uint64_t length = open->length;
    const uint64_t copied = position <= length ? std::min(size, length - position) : 0;
    if (copied != 0)
        std::memcpy(buffer, open->asset.Data().data() + position, size_t(copied));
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
    const int64_t length = int64_t(open->length);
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
        return open->length;
    const std::optional<NSDataAsset> asset = FindAsset(entry.Path());
    return asset ? asset->Data().size() : 0;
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
    return FindAsset(entry.Path()).has_value();
}

void MountAssetCatalog(const std::string& bundlePath)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr || gAssetCatalog != nullptr)
        return;
    gAssetCatalog = NewWithLabel<AssetCatalogFileSystemHandler>(kMemPermanent, "res:", bundlePath);
    fileSystem->Mount(gAssetCatalog);
}

void UnmountAssetCatalog()
{
    if (gAssetCatalog == nullptr)
        return;
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Unmount(gAssetCatalog);
    DeleteWithLabel(gAssetCatalog, kMemPermanent);
    gAssetCatalog = nullptr;
}
