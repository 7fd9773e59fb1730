/*
 * Finds the program's folders on Linux and turns device paths into host paths below a settable
 * root. The getters for the bundle, documents, caches and library folders go through Lookup, which
 * computes a folder at the first request and stores it; their setters go through Assign, which
 * replaces the stored value, so a folder set early is not computed at all. This state sits in one
 * KnownFolders object behind one mutex. The backup functions at the end keep no state and work on
 * an extended attribute of the file.
 */
#include "External/Platform/PlatformFolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
const char kApplicationFolderName[] = "roved3d";

// An optional without a value means not looked up yet; one holding an empty string means the
// lookup found no folder, and that answer is kept too.
struct KnownFolders
{
    std::mutex mutex;
    std::optional<std::string> mainBundle;
    std::optional<std::string> documents;
    bool documentsAssigned = false;
    std::optional<std::string> caches;
    std::optional<std::string> library;
    std::string deviceRoot;
};

KnownFolders& Folders()
{
    static KnownFolders folders;
    return folders;
}

std::string EnvironmentValue(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// An XDG base folder: the variable when it names an absolute path, else the
// fallback below the home folder; empty without either.
std::string XdgBaseFolder(const char* variable, const char* homeFallback)
{
    std::string value = EnvironmentValue(variable);
    if (!value.empty() && value[0] == '/')
        return value;
    // A relative value in the variable is ignored like an unset one: with HOME=/home/ann,
    // XDG_DATA_HOME=data gives /home/ann/.local/share.
    std::string home = EnvironmentValue("HOME");
    if (home.empty())
        return std::string();
    return home + "/" + homeFallback;
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    // readlink writes no terminating zero, so the returned length sets the end of the string.
    std::string path(buffer, size_t(length));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/opt/game/player" gives "/opt/game"; for "/player" the slash is at 0 and the root itself
    // must be returned, not an empty text.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The application's own folder below an XDG base folder, with an optional subfolder.
std::string ApplicationFolder(const std::string& base, const char* subfolder)
{
    if (base.empty())
        return std::string();
    std::string folder = base + "/" + kApplicationFolderName;
    if (subfolder != nullptr)
        folder += std::string("/") + subfolder;
    return folder;
}

// compute runs with the mutex held, and std::mutex is not recursive, so compute must not call
// anything that locks it again. The caller gets a copy made before the lock is released.
std::string Lookup(std::optional<std::string>& slot, std::string (*compute)())
{
    std::lock_guard<std::mutex> lock(Folders().mutex);
    if (!slot.has_value())
        slot = compute();
    return *slot;
}

void Assign(std::optional<std::string>& slot, const std::string& path)
{
    std::lock_guard<std::mutex> lock(Folders().mutex);
    slot = path;
}
} // namespace

std::string GetBundlePath()
{
    return Lookup(Folders().mainBundle, &ExecutableFolder);
}

void SetBundlePath(const std::string& path)
{
    Assign(Folders().mainBundle, path);
}

std::string GetDocumentsDirectory()
{
    return Lookup(Folders().documents,
                  [] { return ApplicationFolder(XdgBaseFolder("XDG_DATA_HOME", ".local/share"), "Documents"); });
}

void SetDocumentsDirectory(const std::string& path)
{
    // Assign takes and releases the mutex itself, so the lock for the flag comes after it; holding
    // it across the call would deadlock.
    Assign(Folders().documents, path);
    std::lock_guard<std::mutex> lock(Folders().mutex);
    Folders().documentsAssigned = true;
}

bool DocumentsDirectoryWasSet()
{
    std::lock_guard<std::mutex> lock(Folders().mutex);
    return Folders().documentsAssigned;
}

std::string BundleDocumentsDirectory(const std::string& identifier)
{
    if (identifier.empty() || identifier == "." || identifier == ".." || identifier.find('/') != std::string::npos)
        return std::string();
    const std::string base = XdgBaseFolder("XDG_DATA_HOME", ".local/share");
    // Without this check the empty base would leave just "/Documents", a folder at the root of the
    // file system.
    if (base.empty())
        return std::string();
    return ApplicationFolder(base, identifier.c_str()) + "/Documents";
}

std::string GetCachesDirectory()
{
    return Lookup(Folders().caches,
                  [] { return ApplicationFolder(XdgBaseFolder("XDG_CACHE_HOME", ".cache"), nullptr); });
}

void SetCachesDirectory(const std::string& path)
{
    Assign(Folders().caches, path);
}

std::string GetLibraryDirectory()
{
    return Lookup(Folders().library,
                  [] { return ApplicationFolder(XdgBaseFolder("XDG_DATA_HOME", ".local/share"), "Library"); });
}

void SetLibraryDirectory(const std::string& path)
{
    Assign(Folders().library, path);
}

void SetDeviceRootFolder(const std::string& folder)
{
    KnownFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    folders.deviceRoot = folder;
}

std::string GetDeviceRootFolder()
{
    KnownFolders& folders = Folders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    return folders.deviceRoot;
}

std::string DeviceSystemPath(const std::string& devicePath)
{
    const std::string root = GetDeviceRootFolder();
    if (root.empty() || devicePath.empty() || devicePath[0] != '/')
        return std::string();
    // Compares each component between slashes with "..": for "/a/../b" it tests "a" at 1, then
    // ".." at 3 and gives up. A name such as "a..b" passes, since only a whole component counts.
    for (size_t start = 1; start <= devicePath.size();)
    {
        const size_t end = std::min(devicePath.find('/', start), devicePath.size());
        if (devicePath.compare(start, end - start, "..") == 0)
            return std::string();
        start = end + 1;
    }
    // devicePath brings its own leading slash, so one at the end of the root is dropped:
    // "/srv/dev/" and "/bin/sh" give "/srv/dev/bin/sh".
    return (root.back() == '/' ? root.substr(0, root.size() - 1) : root) + devicePath;
}

std::string DefaultDeviceRootFolder()
{
    const std::string executable = ExecutableFolder();
    if (executable.empty())
        return std::string();
    const std::string root = (executable == "/" ? std::string() : executable) + "/" + kDefaultDeviceRootFolderName;
    struct stat info;
    return stat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? root : std::string();
}

bool SetNoBackupFlag(const char* path, bool flag)
{
    if (path == nullptr)
        return false;
    if (flag)
    {
        const char excluded = 1;
        // Flags of 0 create the attribute or replace an existing one, so marking a file twice
        // succeeds.
        return setxattr(path, kNoBackupAttribute, &excluded, 1, 0) == 0;
    }
    // An attribute that is not there is already removed.
    return removexattr(path, kNoBackupAttribute) == 0 || errno == ENODATA;
}

bool ApplyBackupFlag(const char* path, uint32_t mask, uint32_t values)
{
    const uint32_t kNoBackupBits = 0x1 | 0x8;
    bool touchesNoBackup = (mask & kNoBackupBits) != 0;
    // Clearing takes bit 3 in the mask: mask 0x8 with values 0 removes the attribute, while mask
    // 0x1 with values 0 leaves the file alone and reports success.
    bool asksForChange = (mask & 0x8) != 0 || (values & kNoBackupBits) != 0;
    if (touchesNoBackup && asksForChange)
        return SetNoBackupFlag(path, (values & kNoBackupBits) != 0);
    return true;
}
