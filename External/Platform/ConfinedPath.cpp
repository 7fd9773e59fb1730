#include "External/Platform/ConfinedPath.h"

#include "External/Platform/PlatformLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace
{
bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string DecodePercent(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))
        {
            unsigned byte = 0;
            std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
            decoded += char(byte);
            i += 2;
        }
        else
            decoded += text[i];
    }
    return decoded;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Rooted on this system ('/') or on the systems whose paths data may carry ('\',
// a drive letter).
bool IsRooted(std::string_view path)
{
    return !path.empty() &&
           (IsSeparator(path[0]) || (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))));
}

// The path's steps with "." and empty steps dropped and ".." resolved; nothing
// when a ".." climbs above the first step or the path holds a NUL byte (which
// would end it early for the system).
std::optional<std::vector<std::string_view>> ResolveSteps(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string_view> steps;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view step = path.substr(start, end - start);
        if (step == "..")
        {
            if (steps.empty())
                return std::nullopt;
            steps.pop_back();
        }
        else if (!step.empty() && step != ".")
            steps.push_back(step);
        start = end + 1;
    }
    return steps;
}

std::string JoinSteps(const std::vector<std::string_view>& steps, size_t first)
{
    std::string joined;
    for (size_t i = first; i < steps.size(); ++i)
    {
        if (!joined.empty())
            joined += '/';
        joined += steps[i];
    }
    return joined;
}

// The path's steps below the root, or nothing when it leads outside.
std::optional<std::string> RelativeInsideRoot(std::string_view root, std::string_view path, PathText text)
{
    const std::string decoded = text == PathText::kUrl ? DecodePercent(path) : std::string(path);
    if (!IsRooted(decoded))
        return NormalizeInsideRoot(decoded, PathText::kPlain);
    // A rooted path: under the root when the root's steps begin it.
    if (!IsRooted(root))
        return std::nullopt;
    const std::optional<std::vector<std::string_view>> rootSteps = ResolveSteps(root);
    const std::optional<std::vector<std::string_view>> steps = ResolveSteps(decoded);
    if (!rootSteps || !steps || steps->size() < rootSteps->size() ||
        !std::equal(rootSteps->begin(), rootSteps->end(), steps->begin()))
        return std::nullopt;
    return JoinSteps(*steps, rootSteps->size());
}

std::string RootWithoutTrailingSeparators(std::string_view root)
{
    size_t end = root.size();
    while (end > 1 && IsSeparator(root[end - 1]))
        --end;
    return std::string(root.substr(0, end));
}
} // namespace

std::optional<std::string> NormalizeInsideRoot(std::string_view path, PathText text)
{
    const std::string decoded = text == PathText::kUrl ? DecodePercent(path) : std::string(path);
    if (IsRooted(decoded))
        return std::nullopt;
    const std::optional<std::vector<std::string_view>> steps = ResolveSteps(decoded);
    if (!steps)
        return std::nullopt;
    return JoinSteps(*steps, 0);
}

std::optional<std::string> ConfinePath(std::string_view root, std::string_view path, PathText text)
{
    const std::optional<std::string> relative = RelativeInsideRoot(root, path, text);
    if (!relative)
    {
        // The message shows the path up to a NUL byte, where the system's reading of it ends.
        const std::string_view shown = path.substr(0, path.find('\0'));
        PlatformError("The path \"" + std::string(shown) + "\" leads outside " +
                      (root.empty() ? std::string("its folder") : "\"" + std::string(root) + "\"") +
                      " and is refused.");
        return std::nullopt;
    }
    if (root.empty())
        return relative;
    std::string joined = RootWithoutTrailingSeparators(root);
    if (!relative->empty())
    {
        if (!IsSeparator(joined.back()))
            joined += '/';
        joined += *relative;
    }
    return joined;
}
