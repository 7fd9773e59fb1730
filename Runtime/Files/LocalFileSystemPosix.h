#pragma once

#include "Runtime/Files/FileSystemHandler.h"

#include <mutex>
#include <string>

// The device's files through C stdio and POSIX. It claims every path, so it is
// the handler of last resort. An open entry keeps its stdio stream in the open
// data. Relative paths are relative to the process's working folder, except in
// ToAbsolutePath and Move, which use the file system's current directory.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* count) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Tell(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t length) override;
    uint64_t GetLength(FileSystemEntry& entry) override;

    bool IsHandlerForPath(const char*) override { return true; }
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileSystemEntry& entry) override { entry.Bind(this, this); }
    void ReleaseEntryData(FileSystemEntry&) override {}
    const char* GetName() override { return "Local"; }
    bool GetParent(const char* path, std::string& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool CheckFileAttribute(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry& entry) override;
    FileTimeStamp GetTimeStamp(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool QueryPaths(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool SetAttributes(FileSystemEntry&, uint32_t, uint32_t) override { return true; }
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDirectory(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int32_t operation) override;
    bool CopyViaAccessors(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileSystemDiskSpace GetDiskSpace(FileSystemEntry&) override { return FileSystemDiskSpace(); }
    bool ExistsWithFlags(FileSystemEntry& entry, uint32_t flags) override;
    bool EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, void* cookie,
                            uint32_t flags) override;
    bool Exists(FileSystemEntry& entry) override;

    std::string GetDataFolder() override { return std::string(); }
    std::string GetDataFolderPath() override;
    std::string GetManagedFolder() override;
    std::string GetDataSubfolder() override;
    std::string GetCachesFolder() override;
    std::string GetUserConfigFolderPath() override { return GetUserConfigFolder(); }
    std::string GetUserConfigFolder() override;
    std::string GetLastErrorText() override { return std::string(); }

    // The error code for an errno value.
    static uint32_t ErrorCodeFromErrno(int error);
    // The descriptor of the file an entry has open through a local handler, for
    // the system calls stdio has no counterpart of; -1 for an entry that another
    // handler opened or that is not open.
    static int DescriptorOf(const FileSystemEntry& entry);

private:
    std::string GetHomeFolder();
    bool CopyInKernel(FileSystemEntry& source, FileSystemEntry& destination, uint64_t length, uint64_t* copied);

    std::mutex m_HomeFolderMutex;
    std::string m_HomeFolder;
};
