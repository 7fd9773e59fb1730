#pragma once

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileTimeStamp.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>

// One listed child of a folder.
struct FileEntryInfo
{
    char path[kPathBufferSize]; // full path of the child
    FileTimeStamp timeStamp;    // modification time, zero when the handler has none
    bool isDirectory;
    bool isSymLink; // the child itself is a symbolic link
    bool isHidden;  // the name starts with '.'
};

// What an enumeration leaves out; 0 keeps everything.
enum FileEnumerationFlags : uint32_t
{
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenDirectories = 0x04,
    kEnumerateSkipFiles = 0x08,        // files that are not hidden
    kEnumerateSkipDirectories = 0x10,  // directories that are not hidden
    kEnumerateSkipIgnoredNames = 0x20, // names starting with '.', "cvs" in any case, names ending with '~'
    kEnumerateSkipTempFiles = 0x40,    // non-directories whose name ends with ".tmp" in any case
};

// Whether the enumeration flags drop a child with this name.
bool IsDroppedByEnumerationFlags(const char* name, bool isDirectory, bool isHidden, uint32_t flags);
// Appends a record for a child of a handler without time stamps, links or hidden
// files (archives, memory), unless the flags drop its name; the path is cut at
// kMaxPathLength characters.
void AppendVirtualFileEntry(dynamic_array<FileEntryInfo>& list, const std::string& path, bool isDirectory,
                            uint32_t flags);

// Space on the volume of a path; all zero when the handler cannot tell.
struct FileSystemDiskSpace
{
    uint64_t total = 0;
    uint64_t available = 0;
    bool IsZero() const { return total == 0 && available == 0; }
};

// The I/O half of a handler: everything done with an opened file. Positions and
// sizes are bytes; every operation takes the entry it acts on.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;

    // On success the per-open state is in the entry's open data and the entry is
    // bound to the handler that opened it.
    virtual bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) = 0;
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) = 0;
    virtual bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count) = 0;
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                         uint64_t* count) = 0;
    virtual bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* count) = 0;
    virtual bool Close(FileSystemEntry& entry) = 0;
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) = 0;
    virtual uint64_t Tell(FileSystemEntry& entry) = 0;
    virtual bool SetLength(FileSystemEntry& entry, uint64_t length) = 0;
    // Works on entries that are not open.
    virtual uint64_t GetLength(FileSystemEntry& entry) = 0;
};

// One kind of file storage: answers questions about paths and does the I/O of the
// files it opens. The defaults here are the answers of a handler that does not
// implement an operation.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool IsHandlerForPath(const char* path) = 0;
    virtual std::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    virtual void BindEntry(FileSystemEntry& entry) = 0;
    virtual void ReleaseEntryData(FileSystemEntry& entry) = 0;
    virtual const char* GetName() = 0;
    // The path of the parent folder; false when there is none.
    virtual bool GetParent(const char* path, std::string& parent);
    virtual const char* LastPathComponent(const char* path);
    virtual bool IsDirectory(FileSystemEntry& entry) = 0;
    virtual bool CheckFileAttribute(FileSystemEntry& entry);
    virtual bool IsSymLink(FileSystemEntry& entry);
    virtual FileTimeStamp GetTimeStamp(FileSystemEntry& entry);
    // Whether another party holds a lock on the file, or on any file below a folder.
    virtual bool IsLocked(FileSystemEntry& entry);
    virtual bool QueryPaths(FileSystemEntry& first, FileSystemEntry& second);
    virtual bool SetAttributes(FileSystemEntry& entry, uint32_t mask, uint32_t values);
    virtual bool CreateAsFile(FileSystemEntry& entry);
    virtual bool CreateAsDirectory(FileSystemEntry& entry) = 0;
    virtual bool Delete(FileSystemEntry& entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileSystemEntry& entry);
    virtual bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target);
    virtual bool Lock(FileSystemEntry& entry, int32_t operation) = 0;
    // Copies one file when both entries are on this handler.
    virtual bool CopyViaAccessors(FileSystemEntry& source, FileSystemEntry& destination);
    // Renames within this handler. Error 10 or 15 on from tells the caller to copy.
    virtual bool Move(FileSystemEntry& from, FileSystemEntry& to);
    virtual FileSystemDiskSpace GetDiskSpace(FileSystemEntry& entry);
    virtual bool ExistsWithFlags(FileSystemEntry& entry, uint32_t flags);
    // Appends one record per child to the list; the cookie is passed down unchanged.
    virtual bool EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                    void* cookie, uint32_t flags) = 0;
    virtual bool Sync(FileSystemEntry& entry);
    virtual bool Exists(FileSystemEntry& entry) = 0;
};

// The device's own file system, which also knows the application's folders.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual std::string GetDataFolder() = 0;
    // The folder that holds the data folder.
    virtual std::string GetDataFolderPath() = 0;
    virtual std::string GetManagedFolder() = 0;
    virtual std::string GetDataSubfolder() = 0;
    virtual std::string GetCachesFolder() = 0;
    virtual std::string GetUserConfigFolderPath() = 0;
    virtual std::string GetUserConfigFolder() = 0;
    virtual std::string GetLastErrorText() = 0;
};
