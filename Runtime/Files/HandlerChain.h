#pragma once

#include "Runtime/Files/FileSystemHandler.h"

#include <vector>

// A handler made of other handlers, asked from the last added to the first. The
// file system uses one to put the player data archive in front of the device's
// files. The chain does not own its handlers. After a routed Open the handler that
// opened the file has bound the entry to itself, so the chain's own I/O operations
// only ever answer false or 0.
class HandlerChain : public FileSystemHandler
{
public:
    void Add(FileSystemHandler* handler) { m_Handlers.push_back(handler); }

    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override;
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return true; }
    bool Seek(FileSystemEntry&, int64_t, int32_t) override { return false; }
    uint64_t Tell(FileSystemEntry&) override { return 0; }
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileSystemEntry& entry) override;

    bool IsHandlerForPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileSystemEntry& entry) override { entry.Bind(this, this); }
    void ReleaseEntryData(FileSystemEntry&) override {}
    const char* GetName() override { return "Chain"; }
    bool GetParent(const char* path, std::string& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool CheckFileAttribute(FileSystemEntry& entry) override;
    bool IsSymLink(FileSystemEntry& entry) override;
    FileTimeStamp GetTimeStamp(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool QueryPaths(FileSystemEntry& first, FileSystemEntry& second) override;
    bool SetAttributes(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override { return Delete(entry, true); }
    bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int32_t operation) override;
    bool CopyViaAccessors(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileSystemDiskSpace GetDiskSpace(FileSystemEntry& entry) override;
    bool ExistsWithFlags(FileSystemEntry& entry, uint32_t flags) override;
    bool EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, void* cookie,
                            uint32_t flags) override;
    bool Sync(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

private:
    // The first handler, newest first, that says yes.
    template <typename Ask> bool AnySays(Ask ask);
    // The newest handler that has the entry; null when none has it.
    FileSystemHandler* HandlerThatHas(FileSystemEntry& entry);

    std::vector<FileSystemHandler*> m_Handlers;
};
