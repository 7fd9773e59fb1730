#include "External/Foundation/NSSearchPath.h"

#include "External/Foundation/AtomicFile.h"
#include "External/Foundation/NSBundle.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace
{
std::mutex gRootsMutex;
std::string gDataHomeOverride;
std::string gCacheHomeOverride;

std::string UserHome()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    passwd entry;
    passwd* result = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof(buffer), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback under the home.
std::string XdgHome(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    return UserHome() + "/" + fallbackUnderHome;
}

std::string ContainerName()
{
    std::string identifier = NSBundle::MainBundle().BundleIdentifier();
    bool usable = !identifier.empty() && identifier != "." && identifier != ".." &&
                  identifier.find('/') == std::string::npos && identifier.find('\0') == std::string::npos;
    return usable ? identifier : "RovedPlayer";
}

std::string DataHome()
{
    std::lock_guard<std::mutex> lock(gRootsMutex);
    return gDataHomeOverride.empty() ? XdgHome("XDG_DATA_HOME", ".local/share") : gDataHomeOverride;
}

std::string CacheHome()
{
    std::lock_guard<std::mutex> lock(gRootsMutex);
    return gCacheHomeOverride.empty() ? XdgHome("XDG_CACHE_HOME", ".cache") : gCacheHomeOverride;
}

std::string Ensured(std::string folder)
{
    std::string error;
    if (!CreateFolderWithParents(folder, error))
        LogMessageOnce(error, kLogModeError, 0);
    return folder;
}
} // namespace

std::string NSHomeDirectory()
{
    return Ensured(DataHome() + "/" + ContainerName());
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains)
{
    if (!(domains & NSUserDomainMask))
        return {};
    switch (directory)
    {
    case NSDocumentDirectory:
        return {Ensured(NSHomeDirectory() + "/Documents")};
    case NSLibraryDirectory:
        return {Ensured(NSHomeDirectory() + "/Library")};
    case NSCachesDirectory:
        return {Ensured(CacheHome() + "/" + ContainerName())};
    }
    return {};
}

void SetUserFolderRoots(const std::string& dataHome, const std::string& cacheHome)
{
    std::lock_guard<std::mutex> lock(gRootsMutex);
    gDataHomeOverride = dataHome;
    gCacheHomeOverride = cacheHome;
}
