#pragma once

#include <cstddef>
#include <cstdint>

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

// Why the last operation on an entry failed.
enum FileErrorCode : uint32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorDifferentHandler = 10, // the two paths are on different handlers or devices
    kFileErrorOther = 14,
    kFileErrorUnsupported = 15, // the handler does not implement the operation
};

enum FileOpenMode : int32_t
{
    kFileReadMode = 0,
    kFileWriteMode = 1,     // created or truncated
    kFileReadWriteMode = 2, // created when missing
    kFileAppendMode = 3,
};

enum FileSeekOrigin : int32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

// Advisory locks; none of them blocks.
enum FileLockOperation : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

// Flags of FileSystemEntry::Copy, Move and MoveByCopy.
enum FileCopyFlags : uint32_t
{
    kCopyDeleteDestination = 0x1, // delete the destination (recursively) first
    kMoveBackupDestination = 0x2, // with bit 0 clear: keep an existing destination as "<to>.bak" while moving
    kCopyKeepExisting = 0x4,      // files already at the destination stay; only what is missing is copied
};

// The longest path an entry holds, and the size of the buffers that carry paths.
constexpr size_t kMaxPathLength = 1039;
constexpr size_t kPathBufferSize = kMaxPathLength + 1;

// A path bound to the handler that serves it. Every file operation of the engine
// is a call on an entry, on a FileAccessor opened from it, or on one of the
// path-level functions of FileSystem.h.
//
// A path longer than kMaxPathLength is refused: the entry stays unbound (every
// operation answers false or 0), its error code is kFileErrorOther and an error is
// logged. Cutting it would silently name another file.
class FileSystemEntry
{
public:
    FileSystemEntry();
    explicit FileSystemEntry(const char* path);
    // A copy is bound anew and carries no open file and no error.
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    void SetPath(const char* path);
    // Empties the entry and stores the path text without binding any handler; for
    // entries that a caller binds itself (files served by an IFileAdapter).
    void SetUnboundPath(const char* path);
    void CopyFrom(const FileSystemEntry& other);
    void Clear();

    const char* Path() const { return m_Path; }
    // The text after the last '/', else after the last '\', else the whole path.
    const char* Name() const;

    FileSystemHandler* Handler() const { return m_Handler; }
    FileAccessorHandler* Opener() const { return m_Opener; }
    void* OpenData() const { return m_OpenData; }
    uint32_t ErrorCode() const { return m_ErrorCode; }
    bool HasSameHandlerAs(const FileSystemEntry& other) const
    {
        return m_Handler == other.m_Handler && m_Opener == other.m_Opener;
    }

    // For handlers: bind the entry, keep per-open state, report an error.
    void Bind(FileSystemHandler* handler, FileAccessorHandler* opener)
    {
        m_Handler = handler;
        m_Opener = opener;
    }
    void SetOpenData(void* data) { m_OpenData = data; }
    void SetErrorCode(uint32_t code) { m_ErrorCode = code; }

    bool Exists();
    bool IsDirectory();
    bool DirectoryExists();
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool IsLocked();
    bool SetAttributes(uint32_t mask, uint32_t values);
    // Works on an entry that was never opened.
    uint64_t GetLength();
    // Takes or releases an advisory lock. With an accessor, the accessor takes over
    // the locked file so that it can read and write it.
    bool Lock(int32_t operation, FileAccessor* accessor = nullptr);
    bool Delete(bool recursive);

    // Copies a file or a folder tree (see FileCopyFlags).
    static bool Copy(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags);
    // Renames when both are on one handler, else copies and deletes; a failed move
    // leaves the source where it was (or logs where the data is).
    static bool Move(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);
    // The copy-and-delete half of Move.
    static bool MoveByCopy(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);

private:
    void Release();

    char m_Path[kPathBufferSize];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_Opener;
    void* m_OpenData;
    uint32_t m_ErrorCode;
};
