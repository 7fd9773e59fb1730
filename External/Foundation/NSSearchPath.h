#pragma once

#include <string>
#include <vector>

// The app's per-user folders. The app's container lives in the user's data home
// ($XDG_DATA_HOME, else ~/.local/share) in a folder named after the bundle
// identifier (or "RovedPlayer" when the bundle has none):
//
//   <data home>/<app>/Documents     NSDocumentDirectory
//   <data home>/<app>/Library       NSLibraryDirectory (user defaults live in
//                                   its "Preferences" folder)
//   <cache home>/<app>              NSCachesDirectory ($XDG_CACHE_HOME, else ~/.cache)
//
// Folders are created on first query, as they always exist on the device.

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

// The folder for the directory kind, as a one-entry list (empty for an unknown kind).
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains);

// The app's container folder in the data home.
std::string NSHomeDirectory();

// Replaces the data and cache homes (tests, the host's options); an empty
// string returns to the environment's folder for that home.
void SetUserFolderRoots(const std::string& dataHome, const std::string& cacheHome);
