#pragma once

#include "Runtime/Files/FileSystemEntry.h"

#include <cstdint>

// The engine's handle of one open file: its own copy of the entry, whose opener
// does every read, write and seek. Every I/O call answers false or 0 when no
// handler is bound. Belongs to one thread at a time.
class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileSystemEntry& entry, int32_t mode, int32_t flags = 0);
    bool OpenPath(const char* path, int32_t mode, int32_t flags = 0);
    // True when nothing was opened.
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t* count);
    bool Write(uint64_t size, const void* data, uint64_t* count);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count);
    bool Seek(int64_t offset, int32_t origin);
    uint64_t Tell();
    bool SetLength(uint64_t length);
    uint64_t GetLength();

    FileSystemEntry& Entry() { return m_Entry; }
    // Lets FileSystemEntry::Lock hand over an already locked file.
    void AdoptLockedEntry(const FileSystemEntry& entry);

private:
    FileSystemEntry m_Entry;
    bool m_IsOpen;
};

// Streams length bytes from the reader's position to the writer's through one
// buffer of at most 64 KiB. False when a read or a write fails first.
bool CopyAccessorBytes(FileAccessor& reader, FileAccessor& writer, uint64_t length);
