/*
 * Creates, checks and deletes files and folders through the engine's file system, and names the
 * player's well-known folders. The ensuring routines accept a fitting file or folder that is
 * already there, so they can be repeated. The folder getters build on one another: the streaming
 * assets path extends the player data path, which extends the application contents path. The
 * platform's documents and caches folders are created as they are asked for.
 */
#include "Runtime/Files/Folders.h"

#include "External/Platform/PlatformFolders.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Utilities/Hash/GUID.h"

namespace
{
// The platform's folders are made through the engine's file system: asked for
// before it started (a tool, a bare test scene), they are refused, not made.
bool HasFileSystem()
{
    ROVED_CHECK(GetFileSystem() != nullptr, false,
                "The engine's file system has not started: no application folder can be named yet");
    return true;
}

// The empty test comes first because CreateDirectoryRecursive answers true for an empty path.
std::string EnsuredPlatformFolder(const std::string& folder)
{
    if (folder.empty() || !HasFileSystem() || !CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}
} // namespace

bool EnsureDirectory(const std::string& path, bool recursive)
{
    if (PathExists(path.c_str()))
        return IsPathDirectory(path.c_str());
    if (recursive)
        return CreateDirectoryRecursive(path);
    return CreatePathDirectory(path.c_str());
}

// Climbs until it meets an existing directory, then creates one level per return. With just "a"
// present, "a/b/c" first recurses to make "a/b" inside "a", then makes "a/b/c".
bool CreateDirectoryRecursive(const std::string& path)
{
    if (path.empty() || IsPathDirectory(path.c_str()))
        return true;

    std::string parent = RemoveLastPathComponent(path);
    if (!parent.empty() && IsPathDirectory(parent.c_str()))
    {
        // Directories were answered above, so whatever exists here is something else holding the
        // name.
        if (PathExists(path.c_str()))
            return false;
        return CreatePathDirectory(path.c_str());
    }
    if (parent.empty())
        return CreatePathDirectory(path.c_str());
    return CreateDirectoryRecursive(parent) && CreatePathDirectory(path.c_str());
}

bool EnsureFile(const std::string& path)
{
    FileSystemEntry entry(path.c_str());
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateAsFile();
}

bool DeleteIfExists(const std::string& path, bool recursive)
{
    FileSystemEntry entry(path.c_str());
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

std::string CreateTemporaryCacheDirectory(const std::string& base, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // No separator is added: base "cache/tmp" gives a sibling of "tmp" whose name starts with
        // "tmp", not a folder inside it.
        std::string candidate = base + GUIDToString(GenerateGUID());
        if (PathExists(candidate.c_str()))
        {
            WarningString(Format("Temporary cache directory '%s' exists", candidate.c_str()));
            continue;
        }
        if (CreatePathDirectory(candidate.c_str()))
            return candidate;
        WarningString(Format("Failed to create temporary cache directory '%s'", candidate.c_str()));
    }
    return std::string();
}

std::string GetApplicationContentsFolder()
{
    return HasFileSystem() ? GetFileSystem()->GetLocalDataFolderPath() : std::string();
}

std::string GetPlayerDataFolder()
{
    return JoinPath(GetApplicationContentsFolder(), "Data");
}

std::string GetStreamingAssetsFolder()
{
    return JoinPath(GetPlayerDataFolder(), "Raw");
}

std::string GetSharedFolder()
{
    return "Shared";
}

std::string GetPersistentDataPath()
{
    return EnsuredPlatformFolder(GetDocumentsDirectory());
}

std::string GetTemporaryCachePath()
{
    return EnsuredPlatformFolder(GetCachesDirectory());
}
