#pragma once

#include <string>
#include <string_view>

// Replaces the file at `path` with `contents` so that a crash or a full disk at
// any moment leaves either the old file or the new one, never a mix: the bytes
// go to a fresh temporary file in the same folder, are flushed to the disk, and
// the temporary file is renamed over the target. Missing parent folders are
// created. On failure the temporary file is removed, the old file is untouched,
// and `error` says what failed.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string& error);

// Removes the temporary files ("<path>.tmp.XXXXXX") that a write of the file left
// when its process was killed mid-write: those last written before this process
// began (a live writer's, of this process or another, is newer). Returns how many
// went.
int RemoveLeftoverTemporaryFiles(const std::string& path);

enum class FileReadResult
{
    Read,
    Missing,
    Failed,
};

// Reads the whole file. Missing when nothing is at the path; Failed (with
// `error` set) when something is there that cannot be read as a file.
FileReadResult ReadWholeFile(const std::string& path, std::string& contents, std::string& error);

// Creates the folder and its missing parents (mode 0700 for new ones); true
// when the folder exists afterwards.
bool CreateFolderWithParents(const std::string& path, std::string& error);
