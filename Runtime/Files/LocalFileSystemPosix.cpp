/*
 * Serves the device's files through POSIX calls, with a buffered C stream as the state of an open
 * file. Open stores the stream in the entry's open data; reading, writing and seeking take it from
 * there and fail without one, and Close clears it. Questions about paths, deletion and listing
 * work on the path text and need no open file. Opening, stream transfers, closing and moving
 * record their outcome on the entry as an engine error code translated from errno.
 */
#include "Runtime/Files/LocalFileSystemPosix.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t kSymLinkBufferSize = 1024;

FILE* StreamOf(const FileSystemEntry& entry)
{
    return static_cast<FILE*>(entry.OpenData());
}

// The code of the error that ended a stream operation; errno may be stale when the
// stream reports an error without one.
uint32_t StreamErrorCode(FILE* stream, int error)
{
    // A short count alone is no error: at the end of the file a stream sets its end mark but not
    // its error mark, and the result is kFileErrorNone.
    if (!ferror(stream))
        return kFileErrorNone;
    // The error mark stays set until it is cleared; left alone, it would make the next successful
    // operation look failed.
    clearerr(stream);
    return error != 0 ? LocalFileSystemPosix::ErrorCodeFromErrno(error) : uint32_t(kFileErrorOther);
}

// Uses stat, which follows symbolic links: a link to a folder reports the folder, and a link whose
// target is gone fails.
bool StatPath(const char* path, struct stat& status)
{
    return stat(path, &status) == 0;
}
} // namespace

// ---- Errors ----

uint32_t LocalFileSystemPosix::ErrorCodeFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
    case EACCES:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    // rename reports EXDEV when the two paths lie on different mounted file systems. It has its
    // own code so that a caller of Move can tell this case from other failures.
    case EXDEV:
        return kFileErrorDifferentHandler;
    default:
        return kFileErrorOther;
    }
}

// ---- Open files ----

int LocalFileSystemPosix::DescriptorOf(const FileSystemEntry& entry)
{
    // Open data holds a FILE just when this kind of handler opened the entry; another opener may
    // keep something else there, so the opener is checked before the cast. An entry without an
    // opener gives -1 as well.
    if (dynamic_cast<LocalFileSystemPosix*>(entry.Opener()) == nullptr)
        return -1;
    FILE* stream = StreamOf(entry);
    return stream != nullptr ? fileno(stream) : -1;
}

bool LocalFileSystemPosix::Open(FileSystemEntry& entry, int32_t mode, int32_t /*flags*/)
{
    // Indexed by the mode value, so the order must follow the mode constants; the range check
    // below keeps the index inside the table.
    static const char* const kModes[] = {"rb", "wb", "r+b", "ab"};
    // Binding to this handler directly means that later I/O on the entry comes straight here, even
    // when the open was routed through a chain.
    entry.Bind(this, this);
    if (mode < kFileReadMode || mode > kFileAppendMode)
    {
        entry.SetOpenData(nullptr);
        entry.SetErrorCode(kFileErrorOther);
        return false;
    }

    FILE* stream = fopen(entry.Path(), kModes[mode]);
    // "r+b" keeps the content but needs an existing file, while "w+b" creates one but empties what
    // is there. Creation is therefore the second attempt.
    if (stream == nullptr && mode == kFileReadWriteMode)
        stream = fopen(entry.Path(), "w+b");
    // errno is read before another call can overwrite it. After two attempts it describes the
    // second.
    int error = stream == nullptr ? errno : 0;
    // Where an append stream stands before its first write depends on the C library; seeking makes
    // Tell give the file's end from the start.
    if (stream != nullptr && mode == kFileAppendMode)
        fseeko(stream, 0, SEEK_END);

    entry.SetOpenData(stream);
    entry.SetErrorCode(ErrorCodeFromErrno(error));
    return entry.ErrorCode() == kFileErrorNone;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    // This moves the shared stream position: after 20 bytes are read at position 100, a following
    // Read goes on at 120.
    fseeko(stream, off_t(position), SEEK_SET);
    // A successful call need not reset errno, so an old value could otherwise be taken for the
    // cause of a stream error.
    errno = 0;
    *count = fread(buffer, 1, size, stream);
    entry.SetErrorCode(StreamErrorCode(stream, errno));
    // Reaching the end is a success with a smaller count: 10 bytes asked for at position 95 of a
    // 100-byte file give true and a count of 5.
    return entry.ErrorCode() == kFileErrorNone;
}

bool LocalFileSystemPosix::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    errno = 0;
    *count = fread(buffer, 1, size, stream);
    entry.SetErrorCode(StreamErrorCode(stream, errno));
    // Unlike ReadAt, this answers false when nothing was read, so a loop can stop on the result.
    // The error code tells the end of the file, kFileErrorNone, from a failure. A request for 0
    // bytes also gives false.
    return entry.ErrorCode() == kFileErrorNone && *count > 0;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                                   uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    // On a stream opened for appending, the data still goes to the end of the file, whatever
    // position is set here.
    fseeko(stream, off_t(position), SEEK_SET);
    return Write(entry, size, data, count);
}

bool LocalFileSystemPosix::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* count)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    errno = 0;
    *count = fwrite(data, 1, size, stream);
    entry.SetErrorCode(StreamErrorCode(stream, errno));
    // Success means that the stream took the bytes; some may still be in its buffer, and a failure
    // to store those can surface as late as Close.
    return entry.ErrorCode() == kFileErrorNone;
}

bool LocalFileSystemPosix::Close(FileSystemEntry& entry)
{
    FILE* stream = StreamOf(entry);
    // Closing an entry that is not open counts as success, so a second Close does no harm.
    if (stream == nullptr)
        return true;
    entry.SetErrorCode(kFileErrorNone);
    // Cleared before fclose because the stream is gone even when fclose reports an error, and
    // nothing may use it again.
    entry.SetOpenData(nullptr);
    // fclose writes out what is still buffered, so its result belongs to the outcome of the
    // earlier writes.
    if (fclose(stream) != 0)
        entry.SetErrorCode(ErrorCodeFromErrno(errno));
    return entry.ErrorCode() == kFileErrorNone;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    // With the end origin the offset is added to the file's length, so -10 lands ten bytes before
    // the end. An origin that is neither current nor end counts from the start.
    int whence = origin == kFileOriginCurrent ? SEEK_CUR : origin == kFileOriginEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, off_t(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Tell(FileSystemEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    off_t position = ftello(stream);
    return position < 0 ? 0 : uint64_t(position);
}

bool LocalFileSystemPosix::SetLength(FileSystemEntry& entry, uint64_t length)
{
    // Whatever the stream still buffers must reach the file before it is cut.
    if (FILE* stream = StreamOf(entry))
        fflush(stream);
    // Works by path, so the entry need not be open. A length beyond the present end extends the
    // file with zero bytes, and the stream position stays where it was.
    return truncate(entry.Path(), off_t(length)) == 0;
}

// The size comes from the file system, so bytes still waiting in an open stream's buffer are not
// counted.
uint64_t LocalFileSystemPosix::GetLength(FileSystemEntry& entry)
{
    struct stat status;
    if (!StatPath(entry.Path(), status))
        return 0;
    return uint64_t(status.st_size);
}

// ---- Paths ----

std::string LocalFileSystemPosix::GetHomeFolder()
{
    // The lock covers the lookup as well as the cached string, because getpwuid may return storage
    // that other calls reuse. The result is a copy, made while the lock is held.
    std::lock_guard<std::mutex> lock(m_HomeFolderMutex);
    if (m_HomeFolder.empty())
    {
        if (const char* home = getenv("HOME"))
            m_HomeFolder = home;
        else if (const passwd* user = getpwuid(getuid()))
            m_HomeFolder = user->pw_dir != nullptr ? user->pw_dir : "";
    }
    return m_HomeFolder;
}

std::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path[0] == '/')
        return path;
    // With the home folder "/home/u", "~/saves" becomes "/home/u/saves": the text after '~' brings
    // its own slash.
    if (path[0] == '~')
        return GetHomeFolder() + (path + 1);
    return JoinPath(FileSystem::GetCurrentDirectory(), path);
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Trailing slashes are dropped first, so "/a/b/" gives "/a" and not "/a/b". "/a" gives true with
// an empty parent, while "a" has no slash and gives false with parent left untouched.
bool LocalFileSystemPosix::GetParent(const char* path, std::string& parent)
{
    std::string text(path);
    ConvertBackslashesToSlashes(text);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return false;
    parent = text.substr(0, slash);
    return true;
}

// Returns a pointer into the caller's text, valid as long as that text is. A backslash counts just
// when there is no slash at all, and a path that ends with '/' gives an empty name.
const char* LocalFileSystemPosix::LastPathComponent(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

// ---- Attributes and locks ----

bool LocalFileSystemPosix::IsDirectory(FileSystemEntry& entry)
{
    struct stat status;
    return StatPath(entry.Path(), status) && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileSystemEntry& entry)
{
    // lstat looks at the link itself, so a link whose target is gone is still recognised. A link
    // to a folder is both a directory and a link for this class.
    struct stat status;
    return lstat(entry.Path(), &status) == 0 && S_ISLNK(status.st_mode);
}

FileTimeStamp LocalFileSystemPosix::GetTimeStamp(FileSystemEntry& entry)
{
    struct stat status;
    if (!StatPath(entry.Path(), status))
        return FileTimeStamp();
    return FileTimeStampFromTime(uint64_t(status.st_mtime));
}

// A folder is locked when one of its children is, and the search stops at the first. For a file,
// the test is to try to take the lock and give it back at once.
bool LocalFileSystemPosix::IsLocked(FileSystemEntry& entry)
{
    if (IsPathDirectory(entry.Path()))
    {
        dynamic_array<FileEntryInfo> children(kMemTempAlloc);
        GetFileSystem()->Enumerate(entry.Path(), children, false, 0);
        for (const FileEntryInfo& child : children)
        {
            // A linked folder is not entered: a link back up the tree would make
            // the search endless.
            if (child.isSymLink && child.isDirectory)
                continue;
            if (IsPathLocked(child.path))
                return true;
        }
        return false;
    }

    if (!IsPathFile(entry.Path()))
        return false;

    // flock ties a lock to one opening of the file. The probe opens the file anew, so a lock held
    // through another opening is noticed, even one from this process, and the caller's entry keeps
    // its own stream.
    FileSystemEntry probe(entry);
    // A file that exists but cannot be opened for reading is reported as locked.
    if (!Open(probe, kFileReadMode, 0))
        return true;
    int descriptor = fileno(StreamOf(probe));
    // An exclusive request conflicts with shared and exclusive locks alike, so it finds both
    // kinds; LOCK_NB makes it answer at once instead of waiting.
    bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(descriptor, LOCK_UN | LOCK_NB);
    Close(probe);
    return locked;
}

// ---- Creating and deleting ----

bool LocalFileSystemPosix::CreateAsFile(FileSystemEntry& entry)
{
    // "w" empties a file that already exists, so callers that want to keep content must check
    // first, as EnsureFile does.
    FILE* stream = fopen(entry.Path(), "w");
    if (stream == nullptr)
        return false;
    fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileSystemEntry& entry)
{
    // Makes a single level; a missing parent or a name already in use gives false. The mode lets
    // others list and enter the folder but not write to it, less what the process's umask removes.
    return mkdir(entry.Path(), 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileSystemEntry& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        // A link to a folder passes the directory test, but its children belong to the target. It
        // must be removed as a link, by unlink, with the target left alone.
        bool isLink = IsSymLink(entry);
        if (recursive && !isLink)
        {
            dynamic_array<FileEntryInfo> children(kMemTempAlloc);
            // Flags of 0 keep hidden children in the list; one left behind would make rmdir refuse
            // the folder. One level is enough, since each child deletes its own content.
            EnumerateDirectory(entry, children, false, nullptr, 0);
            for (const FileEntryInfo& child : children)
            {
                FileSystemEntry childEntry(child.path);
                // The result is not needed here: a child that remains keeps the folder from being
                // empty, and rmdir then reports the failure.
                childEntry.Delete(true);
            }
        }
        if (!isLink)
            return rmdir(entry.Path()) == 0;
    }
    return unlink(entry.Path()) == 0;
}

bool LocalFileSystemPosix::ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    if (!IsSymLink(entry))
    {
        // A path that is not a link is its own target, so callers need not test first.
        target.SetPath(entry.Path());
        return true;
    }
    char buffer[kSymLinkBufferSize];
    ssize_t length = readlink(entry.Path(), buffer, sizeof(buffer));
    // readlink cuts a long target without notice and adds no terminator. A result that fills the
    // buffer may be cut and is refused, so the longest target accepted is 1023 bytes, which leaves
    // room for the terminator.
    if (length < 0 || size_t(length) >= sizeof(buffer))
        return false;
    buffer[length] = '\0';
    target.SetPath(buffer);
    return true;
}

// A lock lives on the entry's open stream, so taking one may open the entry, and releasing it
// closes the entry too.
bool LocalFileSystemPosix::Lock(FileSystemEntry& entry, int32_t operation)
{
    if (operation == kFileLockRelease)
    {
        FILE* stream = StreamOf(entry);
        if (stream == nullptr || flock(fileno(stream), LOCK_UN) != 0)
            return false;
        return Close(entry);
    }
    if (operation != kFileLockShared && operation != kFileLockExclusive)
        return false;

    // An entry that is already open keeps its stream. Otherwise read-write mode is used, which
    // creates a missing file, so locking a path can bring the file into being.
    if (StreamOf(entry) == nullptr && !Open(entry, kFileReadWriteMode, 0))
        return false;
    int kind = operation == kFileLockShared ? LOCK_SH : LOCK_EX;
    // Does not wait: a conflicting lock held elsewhere makes this fail at once.
    if (flock(fileno(StreamOf(entry)), kind | LOCK_NB) == 0)
        return true;
    Close(entry);
    return false;
}

// ---- Copying and moving ----

bool LocalFileSystemPosix::CopyViaAccessors(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    // The source is opened first, and || skips the second open when that fails, so a missing
    // source does not empty an existing destination.
    if (!reader.OpenPath(source.Path(), kFileReadMode) || !writer.OpenPath(destination.Path(), kFileWriteMode))
        return false;

    uint64_t length = reader.GetLength();
    // Opening for writing has already left an empty destination, which is the whole copy of an
    // empty file.
    if (length == 0)
        return true;

    uint64_t copied = 0;
    // The stream copy takes over what the kernel left: if it stops after 600 of 1000 bytes, the
    // remaining 400 are copied here. || guarantees that copied is final before the subtraction.
    bool completed = CopyInKernel(reader.Entry(), writer.Entry(), length, &copied) ||
                     CopyAccessorBytes(reader, writer, length - copied);
    // Closed before answering, because buffered bytes may fail to reach the file just then.
    bool closed = writer.Close();
    return closed && completed;
}

// Both files are on this device: the kernel copies between them without bringing
// the bytes up into the process. False when it cannot (another kind of file
// system, an old kernel) or stops early; *copied says how far it got, and the
// streams stand just past that point.
bool LocalFileSystemPosix::CopyInKernel(FileSystemEntry& source, FileSystemEntry& destination, uint64_t length,
                                        uint64_t* copied)
{
    // Works on the descriptors beneath the streams, which requires that neither stream holds
    // buffered data yet. The accessors have just been opened, so this is so.
    int from = fileno(StreamOf(source));
    int to = fileno(StreamOf(destination));
    *copied = 0;
    while (*copied < length)
    {
        // The null offsets make the call use and advance the descriptors' own positions, so each
        // round goes on where the last one ended. It may copy less than asked; 0 means that the
        // source has no more bytes, a negative value an error.
        ssize_t count = copy_file_range(from, nullptr, to, nullptr, size_t(length - *copied), 0);
        if (count <= 0)
            break;
        *copied += uint64_t(count);
    }
    if (*copied == length)
        return true;
    // Continue through the streams from where the kernel stopped.
    fseeko(StreamOf(source), off_t(*copied), SEEK_SET);
    fseeko(StreamOf(destination), off_t(*copied), SEEK_SET);
    return false;
}

bool LocalFileSystemPosix::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    std::string fromPath = ToAbsolutePath(from.Path());
    std::string toPath = ToAbsolutePath(to.Path());
    // rename replaces an existing destination file. errno is taken in the same expression, before
    // another call can change it, and the code is recorded on from, not on to.
    int error = rename(fromPath.c_str(), toPath.c_str()) == 0 ? 0 : errno;
    from.SetErrorCode(ErrorCodeFromErrno(error));
    return error == 0;
}

// ---- Existence and listing ----

bool LocalFileSystemPosix::ExistsWithFlags(FileSystemEntry& entry, uint32_t flags)
{
    if (flags & 1)
        return false;
    return Exists(entry);
}

// Goes depth first, with a folder's record placed before those of its content. Records are
// appended, and those gathered before a failure stay in the list, so false can come with a partial
// listing.
bool LocalFileSystemPosix::EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list,
                                              bool recursive, void* cookie, uint32_t flags)
{
    DIR* directory = opendir(entry.Path());
    if (directory == nullptr)
        return false;

    std::string base = entry.Path();
    if (base.empty() || base.back() != '/')
        base.push_back('/');

    bool complete = true;
    while (const dirent* child = readdir(directory))
    {
        const char* name = child->d_name;
        // Following these two would lead the recursion back into the same folder or up the tree.
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;

        std::string childPath = base + name;
        if (childPath.size() > kMaxPathLength)
        {
            // A cut path would name another file; the listing is incomplete instead.
            ErrorString(Format("Cannot list '%s' in '%s': the path would be longer than %zu characters", name,
                               entry.Path(), kMaxPathLength));
            complete = false;
            continue;
        }

        FileEntryInfo& info = list.emplace_back();
        memcpy(info.path, childPath.c_str(), childPath.size() + 1);
        struct stat status;
        // stat follows links while the lstat below does not, so a link to a folder is marked as
        // both directory and link. A link without a target is still listed, as a non-directory
        // with a zero time stamp.
        bool hasStatus = StatPath(info.path, status);
        info.isDirectory = hasStatus && S_ISDIR(status.st_mode);
        info.timeStamp = hasStatus ? FileTimeStampFromTime(uint64_t(status.st_mtime)) : FileTimeStamp();
        struct stat linkStatus;
        info.isSymLink = lstat(info.path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        info.isHidden = name[0] == '.';

        // The record is filled before the test because the flags need to know whether the child is
        // a directory. A folder dropped here is not entered either, so its content is left out
        // with it.
        if (flags != 0 && IsDroppedByEnumerationFlags(name, info.isDirectory, info.isHidden, flags))
        {
            list.pop_back();
            continue;
        }

        if (recursive && list.back().isDirectory)
        {
            // The recursion appends to the same list, which may move its records as it grows, so
            // info must not be used after the call.
            FileSystemEntry childEntry(list.back().path);
            if (!EnumerateDirectory(childEntry, list, recursive, cookie, flags))
            {
                // A subfolder that fails ends the whole listing, whereas a path that is too long
                // lets its own folder be finished first. The open directory must be released on
                // this early way out too.
                closedir(directory);
                return false;
            }
        }
    }
    closedir(directory);
    return complete;
}

bool LocalFileSystemPosix::Exists(FileSystemEntry& entry)
{
    // access follows links, so a link whose target is gone does not exist by this test, although
    // IsSymLink still answers true for it.
    return access(entry.Path(), F_OK) == 0;
}

// ---- Application folders ----

std::string LocalFileSystemPosix::GetDataFolderPath()
{
    // With a data folder of "/app/Data" this gives "/app", from which the data subfolder
    // "/app/Data" and the managed folder "/app/Data/Managed" are built.
    return RemoveLastPathComponent(GetDataFolder());
}

std::string LocalFileSystemPosix::GetManagedFolder()
{
    return JoinPath(GetDataSubfolder(), "Managed");
}

std::string LocalFileSystemPosix::GetDataSubfolder()
{
    return JoinPath(GetDataFolderPath(), "Data");
}

std::string LocalFileSystemPosix::GetCachesFolder()
{
    std::string configFolder = GetUserConfigFolderPath();
    // Without a config folder there is no caches folder: joining onto an empty path would name a
    // folder that does not belong to the user's configuration.
    if (configFolder.empty())
        return std::string();
    std::string caches = JoinPath(configFolder, "Caches");
    CreatePathDirectory(caches.c_str());
    return caches;
}

std::string LocalFileSystemPosix::GetUserConfigFolder()
{
    // Reads HOME on each call and gives up without it, while GetHomeFolder caches its result and
    // can fall back to the user database.
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    std::string folder = JoinPath(home, ".config/roved3d");
    if (!IsPathDirectory(folder.c_str()))
    {
        PrintConsole("Creating user config folder: %s\n", folder.c_str());
        // Mode 0700 lets just the owner list, enter or change the folder.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}
