#pragma once

#include <cstdint>

class FileAccessor;
class FileSystemEntry;

// A file opened through the file system, with a running position and an open
// that can retry while another party holds the file.
class File
{
public:
    // Open flag: make up to five attempts, 0.2 seconds apart.
    static constexpr int32_t kRetryOpen = 0x2;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const FileSystemEntry& entry, int32_t mode, int32_t flags = 0);
    bool OpenPath(const char* path, int32_t mode, int32_t flags = 0);
    // Logs "Closing file <path>" when the close fails; the File is closed either way.
    bool Close();
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    // Number of bytes read; the position becomes position + that number.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    // Number of bytes read at the current position, which advances by it.
    uint64_t Read(void* buffer, uint64_t size);
    // True only when all bytes were written; the position advances by what was.
    bool Write(const void* data, uint64_t size);
    uint64_t GetLength();
    bool Lock(int32_t operation);
    uint64_t GetPosition() const { return m_Position; }

private:
    void Release();

    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
