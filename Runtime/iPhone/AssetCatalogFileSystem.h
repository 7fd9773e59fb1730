#pragma once

#include "External/Foundation/NSDataAsset.h"
#include "Runtime/Files/FileSystemHandler.h"

#include <optional>
#include <string>
#include <vector>

// Read-only files from the application's data assets (NSDataAsset): every path
// that begins with the prefix ("res:") names an asset of the bundle's catalog.
// "res:intro/data", "res:/intro/data" and "res://intro/data" all name the asset
// intro/data; an asset without data counts as absent. On a system without the
// data-asset class every lookup fails with a console line. Writing, creating,
// deleting, moving and listing fail. Each open file has its own record, so files
// may be read on any thread.
class AssetCatalogFileSystemHandler final : public FileSystemHandler
{
public:
    AssetCatalogFileSystemHandler(std::string prefix, std::string bundlePath);

    // The asset name of a path: the prefix and the slashes after it skipped.
    std::string AssetNameOf(const char* path) const;

    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Tell(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileSystemEntry& entry) override;

    bool IsHandlerForPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return IsHandlerForPath(path); }
    void BindEntry(FileSystemEntry& entry) override { entry.Bind(this, this); }
    void ReleaseEntryData(FileSystemEntry&) override {}
    const char* GetName() override { return "AssetCatalog"; }
    bool GetParent(const char*, std::string&) override { return false; }
    const char* LastPathComponent(const char*) override { return nullptr; }
    bool IsDirectory(FileSystemEntry&) override { return false; }
    bool CheckFileAttribute(FileSystemEntry& entry) override { return Unsupported(entry); }
    bool IsSymLink(FileSystemEntry& entry) override { return Unsupported(entry); }
    bool CreateAsFile(FileSystemEntry&) override { return false; }
    bool CreateAsDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry&) override { return Unsupported(entry); }
    bool Lock(FileSystemEntry&, int32_t) override { return true; }
    bool CopyViaAccessors(FileSystemEntry& source, FileSystemEntry&) override { return Unsupported(source); }
    bool Move(FileSystemEntry& from, FileSystemEntry&) override { return Unsupported(from); }
    bool EnumerateDirectory(FileSystemEntry&, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t) override
    {
        return false;
    }
    bool Exists(FileSystemEntry& entry) override;

private:
    struct OpenAsset
    {
        NSDataAsset asset;
        uint64_t length;
        uint64_t position;
    };

    static bool Unsupported(FileSystemEntry& entry);
    // The asset a path names; nothing when it is absent or has no data, or when
    // the system has no data assets (which the console is told).
    std::optional<NSDataAsset> FindAsset(const char* path) const;

    const std::string m_Prefix;
    const std::string m_BundlePath;
};

// The handler of the running engine, mounted by the engine's start without
// graphics and unmounted when it quits.
void MountAssetCatalog(const std::string& bundlePath);
void UnmountAssetCatalog();
