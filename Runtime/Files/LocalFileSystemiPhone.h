#pragma once

#include "Runtime/Files/LocalFileSystemPosix.h"

// The local handler of the player: the device's folders come from the platform
// (the application bundle and its caches folder), and the backup exclusion of a
// file is set through the platform.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetAttributes(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    // The application bundle's folder; its "Data" subfolder holds the player data.
    std::string GetDataFolder() override;
    std::string GetDataFolderPath() override { return GetDataFolder(); }
    // The platform's caches folder, not created here.
    std::string GetCachesFolder() override;
};
