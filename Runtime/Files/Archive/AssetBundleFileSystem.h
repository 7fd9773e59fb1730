#pragma once

#include "Runtime/Files/PrefixedFileSystemHandler.h"

#include <string>
#include <unordered_map>

class ArchiveFileSystem;
class ArchiveStorageReader;

// The process-wide handler of "archive:/" paths: the serialized files of loaded
// asset bundles. It opens nothing itself: it binds each entry to an inner archive
// file system holding every loaded bundle's archive (or, through the redirect table,
// to the handler of a replacement path). It is mounted in the file system while it
// has archives.
class AssetBundleFileSystem : public PrefixedFileSystemHandler
{
public:
    static constexpr const char* kPrefix = "archive:/";

    static AssetBundleFileSystem* Get();

    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    bool MountArchive(ArchiveStorageReader* reader);
    void UnmountArchive(ArchiveStorageReader* reader);
    bool IsMounted() const { return m_Mounted; }

    bool Open(FileSystemEntry&, int32_t, int32_t) override { return false; }
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return false; }
    bool Seek(FileSystemEntry&, int64_t, int32_t) override { return false; }
    uint64_t Tell(FileSystemEntry&) override { return 0; }
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileSystemEntry&) override { return 0; }

    void BindEntry(FileSystemEntry& entry) override;
    void ReleaseEntryData(FileSystemEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool IsDirectory(FileSystemEntry&) override { return false; }
    bool CreateAsDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool Lock(FileSystemEntry& entry, int32_t) override;
    bool EnumerateDirectory(FileSystemEntry&, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t) override
    {
        return false;
    }
    bool Exists(FileSystemEntry&) override { return false; }

private:
    void UnmountWhenIdle();

    std::unordered_map<std::string, std::string> m_Redirects;
    ArchiveFileSystem* m_Inner;
    bool m_Mounted;
};
