/*
 * Decides by a case-sensitive comparison at the start of the text whether a path belongs to the
 * handler, and makes any other path absolute by joining it to the prefix.
 */
#include "Runtime/Files/PrefixedFileSystemHandler.h"

#include "Runtime/Files/PathUtility.h"

#include <cstring>
#include <utility>

PrefixedFileSystemHandler::PrefixedFileSystemHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

std::string PrefixedFileSystemHandler::WithoutTrailingSlash(const char* prefix)
{
    std::string trimmed(prefix);
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    return trimmed;
}

bool PrefixedFileSystemHandler::StartsWithPrefix(const char* path) const
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool PrefixedFileSystemHandler::IsHandlerForPath(const char* path)
{
    return StartsWithPrefix(path);
}

std::string PrefixedFileSystemHandler::ToAbsolutePath(const char* path)
{
    // With the prefix "mem:", "a/b" becomes "mem:/a/b".
    return StartsWithPrefix(path) ? std::string(path) : JoinPath(m_Prefix, path);
}

bool PrefixedFileSystemHandler::IsAbsolutePath(const char* path)
{
    return StartsWithPrefix(path);
}
