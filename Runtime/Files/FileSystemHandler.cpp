/*
 * Filters the entries of directory listings and gives the base answers for operations that a
 * handler does not implement. Many of these set kFileErrorUnsupported on the entry, which lets a
 * caller tell a missing operation from a failed one; FileSystemEntry::Move relies on this to fall
 * back to copy and delete. Others just return false or a default value and leave the error code
 * alone.
 */
#include "Runtime/Files/FileSystemHandler.h"

#include "Runtime/Files/PathUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>

#include <cstring>

namespace
{
bool EndsWithIgnoringCase(const char* text, const char* suffix)
{
    return EndsWithCaseInsensitive(text, strlen(text), suffix, strlen(suffix));
}
} // namespace

bool IsDroppedByEnumerationFlags(const char* name, bool isDirectory, bool isHidden, uint32_t flags)
{
    // Exactly one of these four tests fits an entry, by hidden state and kind. A hidden file is
    // therefore not dropped by kEnumerateSkipFiles alone; that takes kEnumerateSkipHiddenFiles.
    if (isHidden && !isDirectory && (flags & kEnumerateSkipHiddenFiles))
        return true;
    if (isHidden && isDirectory && (flags & kEnumerateSkipHiddenDirectories))
        return true;
    if (!isHidden && !isDirectory && (flags & kEnumerateSkipFiles))
        return true;
    if (!isHidden && isDirectory && (flags & kEnumerateSkipDirectories))
        return true;
    if (flags & kEnumerateSkipIgnoredNames)
    {
        // Applies to files and folders alike: ".git", "CVS" and "notes.txt~" are all dropped.
        if (name[0] == '.' || StrICmp(name, "cvs") == 0 || EndsWithIgnoringCase(name, "~"))
            return true;
    }
    // A folder named "build.tmp" stays in the list.
    if ((flags & kEnumerateSkipTempFiles) && !isDirectory && EndsWithIgnoringCase(name, ".tmp"))
        return true;
    return false;
}

void AppendVirtualFileEntry(dynamic_array<FileEntryInfo>& list, const std::string& path, bool isDirectory,
                            uint32_t flags)
{
    // The name rules see only the last component, and the entry is passed as not hidden, so the
    // two flags for hidden entries have no effect here.
    std::string name = GetLastPathComponent(path);
    if (IsDroppedByEnumerationFlags(name.c_str(), isDirectory, false, flags))
        return;
    FileEntryInfo& info = list.emplace_back();
    // Caps the copy at 1039 characters, so the terminator lands at index 1039 at most.
    size_t length = std::min(path.size(), kMaxPathLength);
    memcpy(info.path, path.data(), length);
    info.path[length] = '\0';
    info.timeStamp = FileTimeStamp();
    info.isDirectory = isDirectory;
    info.isSymLink = false;
    info.isHidden = false;
}

bool FileSystemHandler::GetParent(const char*, std::string&)
{
    return false;
}

const char* FileSystemHandler::LastPathComponent(const char*)
{
    return nullptr;
}

bool FileSystemHandler::CheckFileAttribute(FileSystemEntry& entry)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}

bool FileSystemHandler::IsSymLink(FileSystemEntry& entry)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}

FileTimeStamp FileSystemHandler::GetTimeStamp(FileSystemEntry& entry)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    // A default time stamp is a value like others; the error code is what marks it as unsupported.
    return FileTimeStamp();
}

bool FileSystemHandler::IsLocked(FileSystemEntry& entry)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}

bool FileSystemHandler::QueryPaths(FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::SetAttributes(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::DeleteRecursive(FileSystemEntry& entry)
{
    // Succeeds or fails as Delete does, so a handler with a recursive Delete needs no version of
    // its own.
    return Delete(entry, true);
}

bool FileSystemHandler::ResolveSymLink(FileSystemEntry& entry, FileSystemEntry&)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}

bool FileSystemHandler::CopyViaAccessors(FileSystemEntry& source, FileSystemEntry&)
{
    // FileSystemEntry::Copy returns this false as its result and does not go on to stream the
    // bytes, so a handler whose files are to be copied among themselves needs its own version.
    source.SetErrorCode(kFileErrorUnsupported);
    return false;
}

bool FileSystemHandler::Move(FileSystemEntry& from, FileSystemEntry&)
{
    // Set on the source because FileSystemEntry::Move reads the code there: with it the move goes
    // on by copying, with most other codes it stops and returns false.
    from.SetErrorCode(kFileErrorUnsupported);
    return false;
}

FileSystemDiskSpace FileSystemHandler::GetDiskSpace(FileSystemEntry&)
{
    // Sets no error code, so a caller sees only the default values.
    return FileSystemDiskSpace();
}

bool FileSystemHandler::ExistsWithFlags(FileSystemEntry& entry, uint32_t)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}

bool FileSystemHandler::Sync(FileSystemEntry& entry)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}
