#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/IFile.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/PrefixedFileSystemHandler.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class ArchiveStorageReader;
struct ArchiveNode;

// A read-only handler that shows the nodes of mounted archives as files below a
// prefix. The player data archive is mounted into one with the data folder as
// prefix; the asset-bundle file system keeps another for loaded bundles. A name
// present in two archives resolves to the archive added last.
class ArchiveFileSystem : public IFileForwarding<PrefixedFileSystemHandler>
{
public:
    explicit ArchiveFileSystem(const char* prefix);
    ~ArchiveFileSystem() override;

    // Opens the archive file and adds its nodes, each under innerPrefix + its path.
    // False when the archive cannot be read or this path is mounted already.
    bool MountArchive(const char* archivePath, const char* innerPrefix);
    // Adds the nodes of an archive the caller has opened; the caller keeps its
    // reference and must keep the reader alive until RemoveArchive.
    bool AddArchive(ArchiveStorageReader* reader);
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();

    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileSystemEntry& entry) override;

    void BindEntry(FileSystemEntry& entry) override { entry.Bind(this, this); }
    void ReleaseEntryData(FileSystemEntry&) override {}
    const char* GetName() override { return "Archive"; }
    bool GetParent(const char* path, std::string& parent) override;
    const char* LastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileSystemEntry& entry) override;
    bool CheckFileAttribute(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry&) override { return false; }
    FileTimeStamp GetTimeStamp(FileSystemEntry&) override { return FileTimeStamp(); }
    bool IsLocked(FileSystemEntry&) override { return false; }
    bool QueryPaths(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool SetAttributes(FileSystemEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileSystemEntry&) override { return false; }
    bool CreateAsDirectory(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool DeleteRecursive(FileSystemEntry&) override { return false; }
    bool ResolveSymLink(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Lock(FileSystemEntry&, int32_t) override { return false; }
    bool CopyViaAccessors(FileSystemEntry&, FileSystemEntry&) override { return false; }
    FileSystemDiskSpace GetDiskSpace(FileSystemEntry&) override { return FileSystemDiskSpace(); }
    bool ExistsWithFlags(FileSystemEntry&, uint32_t) override { return false; }
    bool EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, void* cookie,
                            uint32_t flags) override;
    bool Sync(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };

    // The path relative to the prefix, without one leading '/'.
    std::string RelativeName(const char* path) const;
    const NodeRef* FindNode(const char* path);
    void AddNodes(ArchiveStorageReader* reader);

    std::vector<ArchiveStorageReader*> m_Archives;
    std::unordered_map<std::string, ArchiveStorageReader*> m_MountedByPath;
    std::map<std::string, NodeRef> m_Nodes;
    Mutex m_Mutex;
};

// One node of an archive opened for reading. Holds a counted reference on the
// reader and keeps the archive file open while it is open.
class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t GetLength() override;

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};
