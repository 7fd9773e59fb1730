/*
 * Writes whole files by way of a temporary neighbour and a rename, reads them back, and clears up
 * temporaries that earlier processes left. The write first makes the parent folders, then creates,
 * fills, flushes and closes the temporary before renaming it. The clean-up recognises such files
 * by name and by a modification time before this process began. Failures are reported as text
 * built from errno, so each message is composed before another system call can change it.
 */
#include "External/Foundation/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Has to match the template in WriteFileAtomically, or the clean-up no longer finds its files.
constexpr char kTemporaryMark[] = ".tmp.";
constexpr size_t kTemporaryRandomLength = 6; // mkstemp's XXXXXX

// When the process began (its static initialisation, close enough for files of
// processes that ended before it).
const timespec kProcessStart = []
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// Nanoseconds decide within the same second; a file stamped exactly at the start does not count as
// older.
bool WrittenBeforeProcessStart(const struct stat& info)
{
    return info.st_mtim.tv_sec < kProcessStart.tv_sec ||
           (info.st_mtim.tv_sec == kProcessStart.tv_sec && info.st_mtim.tv_nsec < kProcessStart.tv_nsec);
}

std::string ErrnoText(const char* what, const std::string& path)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
std::string ParentFolder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view contents)
{
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0)
    {
        // write may take fewer bytes than asked: if 4 of 10 go, data moves on by 4 and the next
        // round offers the remaining 6.
        ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}
} // namespace

bool CreateFolderWithParents(const std::string& path, std::string& error)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            return true;
        // stat succeeded, so errno is set by hand for ErrnoText to describe.
        errno = ENOTDIR;
        error = ErrnoText("cannot create the folder", path);
        return false;
    }
    std::string parent = ParentFolder(path);
    // The recursion ends at an existing folder, or at "/" or ".", which are their own parents.
    if (parent != path && !CreateFolderWithParents(parent, error))
        return false;
    // EEXIST is accepted because the folder may have appeared since the stat. It also happens with
    // "a/b/", whose parent "a/b" is created by the recursive call.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = ErrnoText("cannot create the folder", path);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string& error)
{
    std::string folder = ParentFolder(path);
    if (!CreateFolderWithParents(folder, error))
        return false;

    // The same folder means the same file system, which rename needs. mkstemp fills in the X's in
    // place, so the string then holds the real name; the file is created with mode 0600, which the
    // target takes over.
    std::string temporary = path + ".tmp.XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
    {
        error = ErrnoText("cannot create a temporary file beside", path);
        return false;
    }
    bool written = WriteAll(fd, contents);
    if (!written)
        error = ErrnoText("cannot write", temporary);
    else if (::fsync(fd) != 0)
    {
        written = false;
        error = ErrnoText("cannot flush", temporary);
    }
    // Closed whatever happened before, but a close error is reported only when no earlier one is,
    // so the first cause is kept.
    if (::close(fd) != 0 && written)
    {
        written = false;
        error = ErrnoText("cannot close", temporary);
    }
    // Renaming comes after the flush: otherwise a crash could leave the target's name on
    // incomplete contents.
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        written = false;
        error = ErrnoText("cannot replace", path);
    }
    if (!written)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk only with the folder's entry.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so the result stays true even if the folder cannot be
    // opened.
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

int RemoveLeftoverTemporaryFiles(const std::string& path)
{
    const std::string folder = ParentFolder(path);
    const size_t slash = path.find_last_of('/');
    // For "/a/save.dat" the prefix is "save.dat.tmp." (13 characters), so a match such as
    // "save.dat.tmp.Ab12Cd" has exactly 19.
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryMark;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string_view name(entry->d_name);
        if (name.size() != prefix.size() + kTemporaryRandomLength || !name.starts_with(prefix))
            continue;
        const std::string file = folder + "/" + std::string(name);
        struct stat info;
        // lstat does not follow links, so a symbolic link with a matching name is left alone. A
        // file that cannot be removed is not counted.
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && WrittenBeforeProcessStart(info) &&
            ::unlink(file.c_str()) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

FileReadResult ReadWholeFile(const std::string& path, std::string& contents, std::string& error)
{
    contents.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // Missing leaves the error text untouched. A folder does open for reading, but its read
        // fails, so it ends as Failed.
        if (errno == ENOENT)
            return FileReadResult::Missing;
        error = ErrnoText("cannot open", path);
        return FileReadResult::Failed;
    }
    char buffer[16384];
    for (;;)
    {
        ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            error = ErrnoText("cannot read", path);
            ::close(fd);
            // Drops the part already read, so a failure never hands back a truncated file.
            contents.clear();
            return FileReadResult::Failed;
        }
        if (count == 0)
            break;
        contents.append(buffer, size_t(count));
    }
    ::close(fd);
    return FileReadResult::Read;
}
