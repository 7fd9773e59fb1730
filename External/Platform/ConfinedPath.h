#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths that come from data (sheet cells, saved records, bundle entries, server
// answers, URLs) are read inside a root folder and refused when they lead out of
// it, before any file is opened or created under them. Every place that makes a
// path out of data goes through ConfinePath, so that there is one reading of
// "inside" and one message for a refusal.

enum class PathText
{
    kPlain,
    // A URL's path: percent-encoded bytes ("%2e%2e", "%2f") are decoded before
    // the path is read, as they are when the URL is turned into a file path.
    kUrl,
};

// The steps of `path` below its root, normalised: '\' separates like '/', empty
// and "." steps are dropped, ".." takes back the step before it. Empty for the
// root itself. Nothing when the path leads outside its root: a ".." above it, a
// rooted path ("/x", "\x", "C:x") or a NUL byte. Logs nothing.
std::optional<std::string> NormalizeInsideRoot(std::string_view path, PathText text = PathText::kPlain);

// `root` joined with `path` normalised as above; a rooted path is accepted when it
// lies under the root (a path joined before). Without a root the normalised
// relative path. When the path leads outside the root: nothing, after the error
// "The path "<path>" leads outside <root> and is refused.".
std::optional<std::string> ConfinePath(std::string_view root, std::string_view path,
                                       PathText text = PathText::kPlain);
