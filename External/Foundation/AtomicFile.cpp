#include "External/Foundation/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string ErrnoText(const char* what, const std::string& path)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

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
        errno = ENOTDIR;
        error = ErrnoText("cannot create the folder", path);
        return false;
    }
    std::string parent = ParentFolder(path);
    if (parent != path && !CreateFolderWithParents(parent, error))
        return false;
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
    if (::close(fd) != 0 && written)
    {
        written = false;
        error = ErrnoText("cannot close", temporary);
    }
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
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

FileReadResult ReadWholeFile(const std::string& path, std::string& contents, std::string& error)
{
    contents.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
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
