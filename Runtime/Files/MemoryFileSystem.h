/*
 * Declares a file system whose whole content is one map of entries guarded by one mutex. Entries
 * are found by the key KeyOf makes, and a null data pointer is what tells a folder from a file.
 * Operations such as links, attributes and disk space are answered inline with false or a default
 * value, while those that need the map take m_Mutex in their definitions.
 */
#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/IFileAdapter.h"
#include "Runtime/Files/PrefixedFileSystemHandler.h"

#include <map>
#include <string>

class MemoryFileData;

// Files and folders that live only in memory, under a prefix ("mem:/"). Paths are
// case-insensitive: "mem:/Dir/File.bin", "mem:dir/file.bin/" and "dir/FILE.bin" name
// one file. A file open for writing refuses every further open until it is closed.
class MemoryFileSystem : public IFileForwarding<PrefixedFileSystemHandler>
{
public:
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    // Only the root folder is left.
    bool IsEmpty();
    // The key a path is stored under.
    std::string KeyOf(const char* path) const;

    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t GetLength(FileSystemEntry& entry) override;

    void BindEntry(FileSystemEntry& entry) override { entry.Bind(this, this); }
    void ReleaseEntryData(FileSystemEntry&) override {}
    const char* GetName() override { return "Memory"; }
    bool GetParent(const char* path, std::string& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool CheckFileAttribute(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry&) override { return false; }
    FileTimeStamp GetTimeStamp(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool QueryPaths(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool SetAttributes(FileSystemEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    // Refuses; deleting a folder with its content goes through Delete with the recursive flag.
    bool DeleteRecursive(FileSystemEntry&) override { return false; }
    bool ResolveSymLink(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Lock(FileSystemEntry& entry, int32_t operation) override;
    bool CopyViaAccessors(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileSystemDiskSpace GetDiskSpace(FileSystemEntry&) override { return FileSystemDiskSpace(); }
    bool ExistsWithFlags(FileSystemEntry&, uint32_t) override { return false; }
    bool EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, void* cookie,
                            uint32_t flags) override;
    bool Sync(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

private:
    // The state belongs to the entry, not to one open file: each successful open overwrites it,
    // and Close sets kClosed once the last file has gone.
    enum EntryState : int32_t
    {
        kOpenForReading = 1,
        kOpenForWriting = 2,
        kClosed = 8,
    };
    struct MemoryFileEntry
    {
        MemoryFileData* data; // null for a folder; one reference held
        EntryState state;
    };
    using EntryMap = std::map<std::string, MemoryFileEntry*>;

    // Find, CreateEntry and FreeEntry take no lock themselves; the caller holds m_Mutex, except in
    // the constructor and destructor.
    MemoryFileEntry* Find(const std::string& key);
    MemoryFileEntry* CreateEntry(const std::string& key, bool directory);
    void FreeEntry(MemoryFileEntry* entry);

    // Sorted order matters to Delete and EnumerateDirectory: the children of a folder "dir" form
    // one unbroken run of keys starting with "dir/".
    EntryMap m_Entries;
    Mutex m_Mutex;
};
