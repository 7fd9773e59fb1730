// Copying and moving between entries, with a backup of a replaced destination
// and a rollback when a move fails halfway.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/PathUtility.h"

#include <string>

namespace
{
// Mode of the rollback failures: an error with the fatal flag.
constexpr uint32_t kLogModeRollbackFailure = 17;

void ReportCleanupFailure(const FileSystemEntry& from, const FileSystemEntry& to)
{
    ErrorString(Format("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", from.Path(),
                       to.Path()));
}

void ReportRollbackFailure(const FileSystemEntry& from, const FileSystemEntry& to, const char* backupPath)
{
    LogMessage(Format("Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is "
                      "located at '%s'",
                      from.Path(), to.Path(), backupPath),
               kLogModeRollbackFailure);
}

bool CopyDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    dynamic_array<FileEntryInfo> children(kMemDynamicArray);
    // A folder whose children cannot all be listed cannot be copied whole.
    bool listed = source.Handler()->EnumerateDirectory(source, children, false, nullptr, 0);
    destination.Handler()->CreateAsDirectory(destination);
    if (!listed)
        return false;

    // Restoring keeps what is still there all the way down; a plain copy replaces
    // each child.
    uint32_t childFlags = (flags & kCopyKeepExisting) ? uint32_t(kCopyKeepExisting) : uint32_t(kCopyDeleteDestination);
    for (const FileEntryInfo& child : children)
    {
        FileSystemEntry childSource(child.path);
        std::string childDestinationPath = std::string(destination.Path()) + "/" + childSource.Name();
        FileSystemEntry childDestination(childDestinationPath.c_str());
        if (!FileSystemEntry::Copy(childSource, childDestination, childFlags))
            return false;
    }
    return true;
}

bool StreamCopy(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source, kFileReadMode) || !writer.Open(destination, kFileWriteMode))
        return false;
    uint64_t length = reader.GetLength();
    if (length == 0)
        return true;
    bool copied = CopyAccessorBytes(reader, writer, length);
    return writer.Close() && copied;
}

// Deletes the partial copy left by a failed move; reports when it cannot. A copy
// that failed before writing anything leaves nothing to clean up.
void CleanUpCopy(FileSystemEntry& from, FileSystemEntry& to)
{
    if (to.Exists() && !to.Handler()->Delete(to, true))
        ReportCleanupFailure(from, to);
}
} // namespace

bool FileSystemEntry::Copy(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    if (source.Handler() == nullptr || destination.Handler() == nullptr)
        return false;

    if (flags & kCopyDeleteDestination)
        destination.Handler()->Delete(destination, true);

    if (source.Handler()->IsDirectory(source))
        return CopyDirectory(source, destination, flags);

    // An existing file is the data being restored: it stays as it is.
    if ((flags & kCopyKeepExisting) && destination.Exists())
        return true;

    if (source.HasSameHandlerAs(destination))
        return source.Handler()->CopyViaAccessors(source, destination);
    return StreamCopy(source, destination);
}

bool FileSystemEntry::Move(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    if (from.Handler() == nullptr || to.Handler() == nullptr)
        return false;

    if (from.HasSameHandlerAs(to))
    {
        if (from.Handler()->Move(from, to))
            return true;
        if (from.ErrorCode() != kFileErrorDifferentHandler && from.ErrorCode() != kFileErrorUnsupported)
            return false;
    }
    else
    {
        from.SetErrorCode(kFileErrorDifferentHandler);
    }

    bool withBackup = (flags & 0x3) == kMoveBackupDestination && to.Exists();
    FileSystemEntry backup;
    if (withBackup)
    {
        backup.SetPath(AppendPathExtension(to.Path(), "bak").c_str());
        if (!to.HasSameHandlerAs(backup) || backup.Handler() == nullptr)
        {
            to.SetErrorCode(kFileErrorDifferentHandler);
            return false;
        }
        if (!to.Handler()->Move(to, backup))
            return false;
        // Keep the backup out of the device's backups.
        backup.Handler()->SetAttributes(backup, 11, 3);
    }

    if (MoveByCopy(from, to, flags))
    {
        if (withBackup && !backup.Handler()->Delete(backup, true))
            ErrorString(
                Format("Unable to delete backup after file move operation from '%s' to '%s'.", from.Path(), to.Path()));
        return true;
    }

    if (withBackup)
    {
        bool restored = false;
        if (backup.HasSameHandlerAs(to))
            restored = backup.Handler()->Move(backup, to);
        else
            backup.SetErrorCode(kFileErrorDifferentHandler);
        if (!restored)
            ReportRollbackFailure(from, to, backup.Path());
    }
    return false;
}

bool FileSystemEntry::MoveByCopy(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    if (from.Handler() == nullptr || to.Handler() == nullptr)
        return false;
    // Nothing to move: the clean-up of a failed copy below would delete whatever
    // is at the destination.
    if (!from.Exists())
    {
        from.SetErrorCode(kFileErrorNotFound);
        return false;
    }

    if (!Copy(from, to, flags))
    {
        CleanUpCopy(from, to);
        return false;
    }

    if (!from.Handler()->IsDirectory(from))
    {
        if (from.Handler()->Delete(from, false))
            return true;
        if (!to.Handler()->Delete(to, false))
            ReportCleanupFailure(from, to);
        return false;
    }

    // A folder is first renamed aside, so that a delete that stops halfway leaves
    // no half-emptied folder under the original name.
    FileSystemEntry aside(AppendPathExtension(from.Path(), "tmp").c_str());
    FileSystemEntry* toDelete = &from;
    if (from.HasSameHandlerAs(aside))
    {
        if (from.Handler()->Move(from, aside))
            toDelete = &aside;
        else if (from.ErrorCode() != kFileErrorDifferentHandler && from.ErrorCode() != kFileErrorUnsupported)
        {
            CleanUpCopy(from, to);
            return false;
        }
    }
    else
    {
        from.SetErrorCode(kFileErrorDifferentHandler);
    }

    if (toDelete->Handler()->Delete(*toDelete, true))
        return true;

    from.SetErrorCode(toDelete->ErrorCode());
    // Put the data back where the caller had it: everything the delete removed is
    // copied back from the destination, what it left is kept.
    if (!Copy(to, from, kCopyKeepExisting))
        ReportRollbackFailure(from, to, to.Path());
    return false;
}
