/*
 * Works on path text alone, returning new strings and leaving the arguments as they are, apart
 * from ConvertBackslashesToSlashes, which edits in place, and SkipPathPrefix, which returns a
 * pointer into its argument. The functions hold no state and do not depend on an order of calls.
 * Empty text is accepted throughout.
 */
#include "Runtime/Files/PathUtility.h"

#include <algorithm>
#include <cstring>

std::string JoinPath(std::string_view a, std::string_view b)
{
    if (b.empty())
        return std::string(a);
    if (a.empty())
        return std::string(b);

    std::string result(a);
    bool aHasSlash = a.back() == '/';
    bool bHasSlash = b.front() == '/';
    if (aHasSlash && bHasSlash)
        result.append(b.substr(1));
    else if (aHasSlash || bHasSlash)
        result.append(b);
    else
    {
        result.push_back('/');
        result.append(b);
    }
    return result;
}

std::string AppendPathExtension(std::string_view path, std::string_view extension)
{
    std::string result(path);
    if (!extension.empty())
    {
        result.push_back('.');
        result.append(extension);
    }
    return result;
}

std::string GetPathExtension(std::string_view path)
{
    // Without a '/' the search gives npos, and npos + 1 wraps to 0, so the whole path is taken.
    std::string_view name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    return std::string(name.substr(dot + 1));
}

std::string RemovePathExtension(std::string_view path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot before the last '/' belongs to a folder: "a.b/c" has its dot at 1 and its slash at 3
    // and is returned whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash >= dot))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string GetLastPathComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string RemoveLastPathComponent(std::string_view path)
{
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0)
        return std::string();

    // For "a//b" the slash found is at 2; the loop below steps back over the one at 1, leaving
    // "a".
    size_t slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos)
        return std::string();

    size_t parentEnd = slash;
    while (parentEnd > 0 && path[parentEnd - 1] == '/')
        --parentEnd;
    // Only slashes stood before the component, so the parent is the root: "/abc" gives "/".
    if (parentEnd == 0)
        return std::string("/");
    return std::string(path.substr(0, parentEnd));
}

std::string RemoveFirstPathComponent(std::string_view path)
{
    size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return std::string();
    return std::string(path.substr(slash + 1));
}

std::string StripLeadingSlash(std::string_view path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return std::string(path.substr(1));
    return std::string(path);
}

void ConvertBackslashesToSlashes(std::string& text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart)
{
    const char* rest = path;
    if (atStart)
    {
        // strncmp stops at the path's terminator, so a path shorter than the prefix does not match
        // and is not read past its end.
        if (strncmp(path, prefix, prefixLength) == 0)
            rest = path + prefixLength;
    }
    else
    {
        std::string_view text(path);
        size_t found = text.find(std::string_view(prefix, prefixLength));
        if (found != std::string_view::npos)
            rest = path + found + prefixLength;
    }
    while (*rest == '/')
        ++rest;
    return rest;
}
