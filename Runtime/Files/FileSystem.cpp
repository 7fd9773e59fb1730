/*
 * Keeps the registry that decides which handler serves a path, and offers free functions that
 * carry out one whole file operation on a path string. Most of them build a FileSystemEntry, whose
 * SetPath comes back here through GetFileSystem and FindHandler to be bound, and then call the
 * entry or a FileAccessor opened from it. CreateFileSystem has to run first: IsPathAbsolute,
 * MakePathAbsolute and the functions built on them use the global instance without a null test.
 * The handler list is read and changed under mountedLock, while the handlers created here are
 * deleted by the destructor.
 */
#include "Runtime/Files/FileSystem.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/LocalFileSystemiPhone.h"
#include "Runtime/Files/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
FileSystem* gFileSystem;
// Empty until the first SetCurrentDirectory, which is the one place here that writes it.
char gCurrentDirectory[kPathBufferSize];

// The longest text a std::string of the engine may hold.
constexpr uint64_t kMaxTextLength = 0x7FFFFFEF;
} // namespace

FileSystem::FileSystem()
    : rootHandler(nullptr), localHandler(nullptr), playerDataArchive(nullptr), memoryFileSystem(nullptr),
      mounted(kMemFile)
{
    localHandler = NewWithLabel<LocalFileSystemiPhone>(kMemFile);
    rootHandler = localHandler;
    // Created but not mounted: FindHandler does not consider it until GetMemoryFileSystem puts it
    // in the list.
    memoryFileSystem = NewWithLabel<MemoryFileSystem>(kMemFile, "mem:/");
}

FileSystem::~FileSystem()
{
    if (memoryFileSystem != nullptr)
        DeleteWithLabel(memoryFileSystem, kMemFile);
    memoryFileSystem = nullptr;
    if (playerDataArchive != nullptr)
        DeleteWithLabel(playerDataArchive, kMemFile);
    playerDataArchive = nullptr;
    // The chain that put the archive in front of the local files.
    if (rootHandler != localHandler)
        DeleteWithLabel(rootHandler, kMemFile);
    // Without an archive rootHandler is this same object, which is why the test above skips it
    // then: deleting both would free it twice.
    DeleteWithLabel(localHandler, kMemFile);
    localHandler = nullptr;
    rootHandler = nullptr;
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    ReadLockScope lock(mountedLock);
    // Counts down from the newest. The test compares before it decrements, so two handlers give i
    // = 1, then 0, and an empty list never enters the body with a wrapped index.
    for (size_t i = mounted.size(); i-- > 0;)
    {
        if (mounted[i]->IsHandlerForPath(path))
            return mounted[i];
    }
    return rootHandler;
}

bool FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    // The search and the insertion share one exclusive lock; otherwise two threads mounting the
    // same handler could both miss it and add it twice.
    WriteLockScope lock(mountedLock);
    if (std::find(mounted.begin(), mounted.end(), handler) != mounted.end())
        return false;
    mounted.push_back(handler);
    return true;
}

bool FileSystem::Unmount(FileSystemHandler* handler)
{
    WriteLockScope lock(mountedLock);
    auto found = std::find(mounted.begin(), mounted.end(), handler);
    if (found == mounted.end())
        return false;
    mounted.erase(found);
    return true;
}

FileSystemHandler* FileSystem::GetMemoryFileSystem()
{
    // False here only means that it is already mounted, so the result is ignored and its place in
    // the order stays. FileSystemEntry::Delete unmounts it once it is empty, and a later call
    // mounts it again.
    Mount(memoryFileSystem);
    return memoryFileSystem;
}

void FileSystem::MountPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FileSystemEntry archive(archivePath);
    if (archive.Handler() == nullptr || !archive.Exists())
        return;
    if (playerDataArchive != nullptr)
    {
        PrintConsole("Player data archive is already mounted!");
        return;
    }
    ArchiveFileSystem* archiveFileSystem = NewWithLabel<ArchiveFileSystem>(kMemFile, dataFolder);
    if (!archiveFileSystem->MountArchive(archivePath, nullptr))
    {
        PrintConsole("Failed to install Player data archive: %s!", archivePath);
        DeleteWithLabel(archiveFileSystem, kMemFile);
        return;
    }
    // The chain asks the handler added last first: the archive hides loose files of
    // the same name.
    HandlerChain* chain = NewWithLabel<HandlerChain>(kMemFile);
    // Reached only once the archive has opened. A failure before this point leaves rootHandler and
    // playerDataArchive as they were, so the call can be repeated with another archive.
    chain->Add(localHandler);
    chain->Add(archiveFileSystem);
    playerDataArchive = archiveFileSystem;
    rootHandler = chain;
}

std::string FileSystem::ToAbsolutePath(const char* path)
{
    {
        // The inner block releases the lock before the local handler is asked.
        ReadLockScope lock(mountedLock);
        for (size_t i = mounted.size(); i-- > 0;)
        {
            // A path that a mounted handler regards as absolute is returned unchanged, so the
            // local handler cannot put a folder in front of it.
            if (mounted[i]->IsAbsolutePath(path))
                return path;
        }
    }
    return localHandler->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadLockScope lock(mountedLock);
        for (size_t i = mounted.size(); i-- > 0;)
        {
            if (mounted[i]->IsAbsolutePath(path))
                return true;
        }
    }
    return localHandler->IsAbsolutePath(path);
}

std::string FileSystem::GetLocalDataFolderPath()
{
    return localHandler->GetDataFolderPath();
}

std::string FileSystem::GetLocalLastErrorText()
{
    return localHandler->GetLastErrorText();
}

std::string FileSystem::GetCurrentDirectory()
{
    return gCurrentDirectory;
}

std::string FileSystem::SetCurrentDirectory(const char* path)
{
    // Copied before the buffer is overwritten, so that a caller can restore it later.
    std::string previous = gCurrentDirectory;
    size_t length = strlen(path);
    // 1039 characters and the terminator exactly fill the 1040 bytes of gCurrentDirectory; 1040
    // characters are refused before the copy.
    ROVED_CHECK(length <= kMaxPathLength, previous,
                "Refusing a current directory of %zu characters (at most %zu are allowed): %.128s...", length,
                kMaxPathLength, path);
    memcpy(gCurrentDirectory, path, length + 1);
    return previous;
}

bool FileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, uint32_t flags)
{
    FileSystemEntry entry(path);
    // An overlong path leaves the entry unbound and ends here, with the list untouched.
    if (entry.Handler() == nullptr)
        return false;
    return entry.Handler()->EnumerateDirectory(entry, list, recursive, nullptr, flags);
}

void CreateFileSystem()
{
    gFileSystem = NewWithLabel<FileSystem>(kMemFile);
}

void DestroyFileSystem()
{
    DeleteWithLabel(gFileSystem, kMemFile);
    // Entries given a path from here on find no registry and stay unbound.
    gFileSystem = nullptr;
}

FileSystem* GetFileSystem()
{
    return gFileSystem;
}

bool IsPathDirectory(const char* path)
{
    FileSystemEntry entry(MakePathAbsolute(path).c_str());
    return entry.DirectoryExists();
}

bool IsPathFile(const char* path)
{
    FileSystemEntry entry(MakePathAbsolute(path).c_str());
    // Tested first because a folder can exist too, and Exists alone would not tell it from a file.
    if (entry.IsDirectory())
        return false;
    return entry.Exists();
}

bool PathExists(const char* path)
{
    FileSystemEntry entry(path);
    return entry.Exists();
}

bool IsPathAbsolute(const char* path)
{
    return GetFileSystem()->IsAbsolutePath(path);
}

std::string MakePathAbsolute(const char* path)
{
    return GetFileSystem()->ToAbsolutePath(path);
}

bool CreatePathDirectory(const char* path)
{
    std::string absolute = MakePathAbsolute(path);
    FileSystemEntry entry(absolute.c_str());
    // Makes repeated calls succeed for a folder, while a file of that name gives false without an
    // attempt to create anything.
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    PrintConsole("CreateDirectory '%s' failed: %s\n", absolute.c_str(),
                 GetFileSystem()->GetLocalLastErrorText().c_str());
    return false;
}

bool DeletePath(const char* path)
{
    FileSystemEntry entry(path);
    return entry.Delete(true);
}

uint64_t GetPathLength(const char* path)
{
    FileSystemEntry entry(path);
    return entry.GetLength();
}

bool SetPathAttributes(const char* path, uint32_t mask, uint32_t values)
{
    FileSystemEntry entry(path);
    return entry.SetAttributes(mask, values);
}

bool IsPathLocked(const char* path)
{
    FileSystemEntry entry(path);
    return entry.IsLocked();
}

bool ListPathChildren(const char* path, uint32_t flags, std::set<std::string>& children)
{
    // Lives only for this call. The paths are copied into the set, which keeps what it already
    // held and merges duplicates.
    dynamic_array<FileEntryInfo> list(kMemTempAlloc);
    GetFileSystem()->Enumerate(path, list, false, flags);
    for (const FileEntryInfo& child : list)
        children.insert(child.path);
    return true;
}

bool ReadPathText(std::string& text, const char* path)
{
    FileSystemEntry entry(path);
    // Taken before opening, since the entry answers without an open file. The length is checked
    // against the limit before the string grows.
    uint64_t length = entry.GetLength();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileReadMode) || length > kMaxTextLength)
        return false;

    text.resize(size_t(length));
    bool read = true;
    uint64_t count = 0;
    // An empty file skips the read: count stays 0, equals length, and the result is true with
    // empty text.
    if (length != 0)
        read = accessor.Read(length, text.data(), &count);
    accessor.Close();
    // A short read counts as a failure too: 60 bytes out of 100 clear the text rather than return
    // it with a tail of zeros.
    if (!read || count != length)
    {
        text.clear();
        return false;
    }
    return true;
}

bool WritePathBytes(const void* data, uint64_t size, const char* path)
{
    FileAccessor accessor;
    // Write mode creates or truncates the file, so the data replaces the whole content, and
    // nothing here restores the old content if the write fails.
    if (!accessor.OpenPath(path, kFileWriteMode))
        return false;
    uint64_t count = 0;
    bool written = accessor.Write(size, data, &count);
    accessor.Close();
    return written;
}

bool ReadPathRange(const char* path, void* buffer, uint64_t offset, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.OpenPath(path, kFileReadMode))
        return false;
    uint64_t count = 0;
    // Asking for 20 bytes at offset 90 of a 100-byte file can deliver at most 10; count is then
    // 10, not 20, and the answer is false.
    bool read = accessor.ReadAt(offset, size, buffer, &count);
    accessor.Close();
    // A range that ends past the end of the file is not a successful read: the
    // buffer would be left partly unwritten.
    return read && count == size;
}
