/*
 * Binds a path to the handler that serves it and forwards operations to that handler, or to its
 * opener for the length. SetPath normalises the text, lets the FileSystem registry choose a
 * handler and has that handler bind the entry. An entry without a handler answers false or 0
 * instead of failing. Whatever rebinds an entry calls Release first, because the old handler needs
 * the old pointers to let go of its per-open data.
 */
#include "Runtime/Files/FileSystemEntry.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFileSystem.h"

#include <cstring>

namespace
{
void ReportOverlongPath(const char* path, size_t length)
{
    ErrorString(
        Format("Refusing a path of %zu characters (at most %zu are allowed): %.128s...", length, kMaxPathLength, path));
}
} // namespace

FileSystemEntry::FileSystemEntry()
    : m_Handler(nullptr), m_Opener(nullptr), m_OpenData(nullptr), m_ErrorCode(kFileErrorNone)
{
    m_Path[0] = '\0';
}

FileSystemEntry::FileSystemEntry(const char* path) : FileSystemEntry()
{
    SetPath(path);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other) : FileSystemEntry()
{
    CopyFrom(other);
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    // Copying an entry onto itself would release its open data and then drop the pointer to it.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    Release();
}

void FileSystemEntry::Release()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntryData(*this);
}

// Resets the fields without telling the handler, so SetPath and SetUnboundPath call Release before
// it.
void FileSystemEntry::Clear()
{
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_Opener = nullptr;
    m_OpenData = nullptr;
    m_ErrorCode = kFileErrorNone;
}

// The text must not lie in this entry's own buffer, which Clear empties before the path is read.
void FileSystemEntry::SetPath(const char* path)
{
    Release();
    Clear();
    if (path == nullptr)
        return;

    size_t length = strlen(path);
    if (length > kMaxPathLength)
    {
        ReportOverlongPath(path, length);
        m_ErrorCode = kFileErrorOther;
        return;
    }

    // Runs to i == length so that the terminator is copied as well.
    for (size_t i = 0; i <= length; ++i)
        m_Path[i] = path[i] == '\\' ? '/' : path[i];

    FileSystem* fileSystem = GetFileSystem();
    // Without a registry the entry keeps its path but stays unbound, with no error code set.
    if (fileSystem == nullptr)
        return;
    // The handler is chosen on the text as the caller wrote it.
    fileSystem->FindHandler(path)->BindEntry(*this);
}

void FileSystemEntry::SetUnboundPath(const char* path)
{
    Release();
    Clear();
    if (path == nullptr)
        return;
    size_t length = strlen(path);
    if (length > kMaxPathLength)
    {
        ReportOverlongPath(path, length);
        m_ErrorCode = kFileErrorOther;
        return;
    }
    // Backslashes are kept here, unlike in SetPath, which is why Name also looks for them.
    memcpy(m_Path, path, length + 1);
}

void FileSystemEntry::CopyFrom(const FileSystemEntry& other)
{
    Release();
    memcpy(m_Path, other.m_Path, strlen(other.m_Path) + 1);
    m_Handler = other.m_Handler;
    m_Opener = other.m_Opener;
    // Open data stays with the entry that opened it; sharing the pointer would let two entries
    // release the same data.
    m_OpenData = nullptr;
    m_ErrorCode = kFileErrorNone;
    if (m_Handler != nullptr)
        m_Handler->BindEntry(*this);
}

const char* FileSystemEntry::Name() const
{
    // A path that ends in a slash gives an empty name: "a/b/" yields "", "a/b" yields "b".
    const char* slash = strrchr(m_Path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = strrchr(m_Path, '\\');
    if (backslash != nullptr)
        return backslash + 1;
    return m_Path;
}

bool FileSystemEntry::Exists()
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}

bool FileSystemEntry::IsDirectory()
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this);
}

bool FileSystemEntry::DirectoryExists()
{
    return IsDirectory() && Exists();
}

bool FileSystemEntry::CreateAsFile()
{
    return m_Handler != nullptr && m_Handler->CreateAsFile(*this);
}

bool FileSystemEntry::CreateAsDirectory()
{
    return m_Handler != nullptr && m_Handler->CreateAsDirectory(*this);
}

bool FileSystemEntry::IsLocked()
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

bool FileSystemEntry::SetAttributes(uint32_t mask, uint32_t values)
{
    return m_Handler != nullptr && m_Handler->SetAttributes(*this, mask, values);
}

uint64_t FileSystemEntry::GetLength()
{
    return m_Opener != nullptr ? m_Opener->GetLength(*this) : 0;
}

bool FileSystemEntry::Lock(int32_t operation, FileAccessor* accessor)
{
    if (m_Handler == nullptr || !m_Handler->Lock(*this, operation))
        return false;
    // Done only after the handler has accepted the operation; a refused lock leaves the accessor
    // as it was.
    if (accessor != nullptr)
        accessor->AdoptLockedEntry(*this);
    return true;
}

bool FileSystemEntry::Delete(bool recursive)
{
    if (m_Handler == nullptr)
        return false;
    bool deleted = m_Handler->Delete(*this, recursive);
    // The memory file system is mounted only while it holds something.
    FileSystem* fileSystem = GetFileSystem();
    // Comparing the pointers first is what makes the cast valid. The test runs whether or not the
    // delete succeeded, and the entry stays bound afterwards, since unmounting does not destroy
    // the handler.
    if (fileSystem != nullptr && m_Handler == fileSystem->GetMemoryFileSystemIfCreated() &&
        static_cast<MemoryFileSystem*>(m_Handler)->IsEmpty())
        fileSystem->Unmount(m_Handler);
    return deleted;
}
