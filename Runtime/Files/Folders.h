#pragma once

#include <string>

// Folder routines on top of the file system, and the player's well-known folders.

// When the path exists: whether it is a directory. Else creates it (with its
// parents when recursive).
bool EnsureDirectory(const std::string& path, bool recursive);
// Creates the directory and every missing parent; true when it exists afterwards
// as a directory.
bool CreateDirectoryRecursive(const std::string& path);
// When the path exists: whether it is not a directory. Else creates it empty.
bool EnsureFile(const std::string& path);
// Deletes the file or directory; false when there is nothing there.
bool DeleteIfExists(const std::string& path, bool recursive);
// A new, empty directory named base + a random name (base normally ends with '/'),
// tried up to attempts times; empty when every attempt failed.
std::string CreateTemporaryCacheDirectory(const std::string& base, int attempts);

// The folder that holds the application.
std::string GetApplicationContentsFolder();
// "Data" in the application contents folder.
std::string GetPlayerDataFolder();
// "Raw" in the player data folder.
std::string GetStreamingAssetsFolder();
// "Shared", relative to the working folder.
std::string GetSharedFolder();
// The platform's documents folder, created when missing; empty when the platform
// has none or it cannot be created.
std::string GetPersistentDataPath();
// The same for the platform's caches folder.
std::string GetTemporaryCachePath();
