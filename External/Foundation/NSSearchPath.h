#pragma once

#include <string>
#include <vector>

// The user's folders of the app, as the platform's search-path query answers
// them. They are the device folders of External/Platform/PlatformFolders.h
// (Documents and Library in the XDG data home, Caches in the XDG cache home,
// each settable by the shell and by tests); the query creates a folder that
// does not exist yet, as it always exists on the device.

enum NSSearchPathDirectory
{
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
};

// Only the user's own domain exists here.
enum NSSearchPathDomainMask
{
    NSUserDomainMask = 1,
};

// The folder for the directory kind as a one-entry list; empty for another
// kind or domain, or when the platform has no such folder (no home folder).
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains);
