#pragma once

#include "Runtime/Files/FileSystemHandler.h"

#include <string>

// A handler that owns every path starting with its prefix ("mem:", "archive:/", a
// data folder). Only paths that start with the prefix are its own: a path that
// merely contains it elsewhere belongs to another handler. Such a path is already
// absolute; any other path is taken as relative to the prefix.
class PrefixedFileSystemHandler : public FileSystemHandler
{
public:
    explicit PrefixedFileSystemHandler(std::string prefix);

    bool IsHandlerForPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;

protected:
    bool StartsWithPrefix(const char* path) const;
    // For the handlers whose prefix is a folder name: "mem:/" is kept as "mem:".
    static std::string WithoutTrailingSlash(const char* prefix);

    const std::string m_Prefix;
};
