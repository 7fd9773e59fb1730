/*
 * Answers the folder queries from the platform's own functions and passes attribute changes on to
 * the backup flag, whose result SetAttributes returns.
 */
#include "Runtime/Files/LocalFileSystemiPhone.h"

#include "External/Platform/PlatformFolders.h"

bool LocalFileSystemiPhone::SetAttributes(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    LocalFileSystemPosix::SetAttributes(entry, mask, values);
    return ApplyBackupFlag(entry.Path(), mask, values);
}

std::string LocalFileSystemiPhone::GetDataFolder()
{
    return GetBundlePath();
}

std::string LocalFileSystemiPhone::GetCachesFolder()
{
    return GetCachesDirectory();
}
