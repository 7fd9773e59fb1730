#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Path text rules. '/' is the only separator; a path beginning with '/' is
// absolute. Nothing here touches the file system.

// a and b joined by exactly one '/'; when one is empty the result is the other.
std::string JoinPath(std::string_view a, std::string_view b);
// path + "." + extension; the path unchanged when the extension is empty.
std::string AppendPathExtension(std::string_view path, std::string_view extension);
// The text after the last '.' of the last component; empty when it has none.
std::string GetPathExtension(std::string_view path);
// The text before the last '.', unless there is none or it lies in a folder name.
std::string RemovePathExtension(std::string_view path);
// The text after the last '/'; the whole path when there is none.
std::string GetLastPathComponent(std::string_view path);
// The parent path: "a/b/" and "a//b" give "a", "/abc" gives "/", "abc" gives "".
std::string RemoveLastPathComponent(std::string_view path);
// The text after the first '/'; empty when there is none.
std::string RemoveFirstPathComponent(std::string_view path);
// "/x" gives "x"; a lone "/" and "//x" stay as they are.
std::string StripLeadingSlash(std::string_view path);
void ConvertBackslashesToSlashes(std::string& text);
// With atStart, skips the prefix when the path starts with it; otherwise skips to
// just after the prefix's first occurrence (nothing when absent). Then skips all
// following '/'. Returns a pointer into the path.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart);
