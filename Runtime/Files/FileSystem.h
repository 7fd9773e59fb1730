#pragma once

#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <set>
#include <string>

// The one process-wide registry that resolves every path to the handler that
// serves it: the handlers mounted at run time, newest first, then the root
// handler. The root is the device's local handler until the player data archive
// is mounted; then it is a chain that asks the archive before the local files.
// FindHandler runs on any thread under the shared lock; mounting and unmounting
// take it exclusively. The root, local, archive and memory handlers change only
// during start-up and shutdown and are read without the lock.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Never null: a path no mounted handler claims goes to the root handler.
    FileSystemHandler* FindHandler(const char* path);
    // False for null or an already mounted handler. The registry does not own what
    // is mounted: whoever mounts a handler unmounts and destroys it.
    bool Mount(FileSystemHandler* handler);
    // False when the handler is not mounted; the others keep their order.
    bool Unmount(FileSystemHandler* handler);

    FileSystemHandler* GetRootHandler() const { return rootHandler; }
    LocalFileSystemHandler* GetLocalHandler() const { return localHandler; }
    // The in-memory file system for "mem:/" paths, mounted by this call.
    FileSystemHandler* GetMemoryFileSystem();
    // The same handler without mounting it.
    FileSystemHandler* GetMemoryFileSystemIfCreated() const { return memoryFileSystem; }
    FileSystemHandler* GetPlayerDataArchive() const { return playerDataArchive; }

    // Puts the archive "data.roved3d" of the data folder in front of the loose
    // files. A missing archive is silent: the player then runs from loose files.
    void MountPlayerDataArchive(const char* dataFolder, const char* archivePath);

    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    std::string GetLocalDataFolderPath();
    std::string GetLocalLastErrorText();

    // The folder relative paths are made absolute against; the player's data
    // folder while it runs. Returns the previous value. A path longer than
    // kMaxPathLength is refused with an error and changes nothing.
    static std::string GetCurrentDirectory();
    static std::string SetCurrentDirectory(const char* path);

    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, uint32_t flags);

private:
    FileSystemHandler* rootHandler;
    LocalFileSystemHandler* localHandler;
    FileSystemHandler* playerDataArchive;
    FileSystemHandler* memoryFileSystem;
    dynamic_array<FileSystemHandler*> mounted;
    ReadWriteLock mountedLock;
};

void CreateFileSystem();
void DestroyFileSystem();
// Null before CreateFileSystem and after DestroyFileSystem.
FileSystem* GetFileSystem();

// Path-level operations: each builds a temporary entry and performs one operation.
bool IsPathDirectory(const char* path);
bool IsPathFile(const char* path);
bool PathExists(const char* path);
bool IsPathAbsolute(const char* path);
std::string MakePathAbsolute(const char* path);
// One level only; an existing directory is success, an existing file failure.
bool CreatePathDirectory(const char* path);
// Deletes a file, or a folder with everything in it.
bool DeletePath(const char* path);
uint64_t GetPathLength(const char* path);
bool SetPathAttributes(const char* path, uint32_t mask, uint32_t values);
bool IsPathLocked(const char* path);
// Adds the path of every child of the folder to the set.
bool ListPathChildren(const char* path, uint32_t flags, std::set<std::string>& children);
// The whole file as text; false (output untouched or cleared) when it cannot be read.
bool ReadPathText(std::string& text, const char* path);
bool WritePathBytes(const void* data, uint64_t size, const char* path);
bool ReadPathRange(const char* path, void* buffer, uint64_t offset, uint64_t size);
