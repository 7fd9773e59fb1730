#pragma once

#include <cstdint>
#include <string>

// The device folders the engine asks the platform for. On the device they are the
// application bundle and the user-domain Documents, Caches and Library folders; on
// Linux the bundle is the folder of the executable and the others live in the
// user's XDG folders:
//   Documents  $XDG_DATA_HOME/roved3d/Documents  (default ~/.local/share/...)
//   Library    $XDG_DATA_HOME/roved3d/Library
//   Caches     $XDG_CACHE_HOME/roved3d           (default ~/.cache/...)
// Each is looked up once and kept. The shell may set them (a data folder given on
// the command line, a portable install), and tests point them at a temporary
// folder. An empty text means the platform has no such folder. Callable from any
// thread; the folders are not created here.

std::string GetBundlePath();
void SetBundlePath(const std::string& path);

std::string GetDocumentsDirectory();
void SetDocumentsDirectory(const std::string& path);
// True once the documents folder was set (by the shell or a test) rather than
// looked up.
bool DocumentsDirectoryWasSet();
// The documents folder of the app with this bundle identifier, as a device keeps
// one container per app: $XDG_DATA_HOME/roved3d/IDENTIFIER/Documents, so that two
// novels never read each other's saves. Empty for an identifier that is empty or
// is no single folder name ("/", ".", "..").
std::string BundleDocumentsDirectory(const std::string& identifier);

std::string GetCachesDirectory();
void SetCachesDirectory(const std::string& path);

std::string GetLibraryDirectory();
void SetLibraryDirectory(const std::string& path);

// The device's own file system, outside the app's folders (what a probe of the
// system's files looks at: "/bin/bash", "/private/var/lib/apt/"). A desktop's
// system files are not the phone's, so device paths are found below a folder
// that stands for the device's root, set by the shell (--device-root) or a test;
// while none is set the device has no such files.
void SetDeviceRootFolder(const std::string& folder);
std::string GetDeviceRootFolder();
// The host path of an absolute device path below the device root; empty while no
// root is set or for a path that is not absolute or leaves the root ("..").
std::string DeviceSystemPath(const std::string& devicePath);
// The device root of a program that names none: the "DeviceRoot" folder beside
// the running executable, which the build fills with the system frameworks the
// services load (the player's, and tools that bring those services up); empty
// (no system files) when there is no such folder.
std::string DefaultDeviceRootFolder();
inline constexpr const char kDefaultDeviceRootFolderName[] = "DeviceRoot";

// The backup-exclusion attribute "com.apple.MobileBackup" (one byte, 1). Linux
// keeps extended attributes of ordinary users in the "user." namespace, so the
// attribute lives there.
inline constexpr const char* kNoBackupAttribute = "user.com.apple.MobileBackup";

// Marks a file as excluded from device backups (flag set: the attribute is
// written) or not (flag clear: it is removed). False when the file or its file
// system refuses the attribute.
bool SetNoBackupFlag(const char* path, bool flag);

// Applies the file attribute bits a handler is asked to set. Only the backup
// exclusion (bits 0 and 3) means anything here; other bits report success without
// touching the file.
bool ApplyBackupFlag(const char* path, uint32_t mask, uint32_t values);
