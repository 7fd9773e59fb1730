#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Files/FileSystemHandler.h"

class IFile;

// The I/O operations of a handler whose open files are IFiles kept in the entry's
// open data: each forwards to that IFile and answers false or 0 when there is none.
IFile* OpenIFileOf(FileSystemEntry& entry);
bool ForwardReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count);
bool ForwardRead(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count);
bool ForwardWriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count);
bool ForwardWrite(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* count);
bool ForwardSeek(FileSystemEntry& entry, int64_t offset, int32_t origin);
uint64_t ForwardTell(FileSystemEntry& entry);
bool ForwardSetLength(FileSystemEntry& entry, uint64_t length);

// Gives a handler those operations as its own.
template <typename Handler> class IFileForwarding : public Handler
{
public:
    using Handler::Handler;

    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override
    {
        return ForwardReadAt(entry, position, size, buffer, count);
    }
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* count) override
    {
        return ForwardRead(entry, size, buffer, count);
    }
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count) override
    {
        return ForwardWriteAt(entry, position, size, data, count);
    }
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* count) override
    {
        return ForwardWrite(entry, size, data, count);
    }
    bool Seek(FileSystemEntry& entry, int64_t offset, int32_t origin) override
    {
        return ForwardSeek(entry, offset, origin);
    }
    uint64_t Tell(FileSystemEntry& entry) override { return ForwardTell(entry); }
    bool SetLength(FileSystemEntry& entry, uint64_t length) override { return ForwardSetLength(entry, length); }
};

// Serves one IFile as if it were an opened file, so that everything that works on a
// FileSystemEntry and a FileAccessor (the archive format functions, copies) works on
// memory files and on the files of other handlers too. The entry it binds has no
// path handler, only this opener. Its close closes and deletes the IFile when it
// owns it, and then deletes the adapter itself: such an entry is opened once.
class IFileAdapter : public IFileForwarding<FileAccessorHandler>
{
public:
    // Binds the entry (path text only, for messages) to a new adapter over the file,
    // allocated with the label; the adapter frees the file with the same label.
    static void BindEntry(FileSystemEntry& entry, IFile* file, bool ownsFile, MemoryLabel label, const char* path = "");

    IFileAdapter(IFile* file, bool ownsFile, MemoryLabel label);

    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t GetLength(FileSystemEntry& entry) override;

private:
    IFile* m_File;
    bool m_OwnsFile;
    MemoryLabel m_Label;
};
