#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Files/IFile.h"

#include <cstdint>

class FileSystemEntry;
class MemoryFileData;

// An open file over one MemoryFileData, with its own position and open mode. Holds
// one reference to the data while open.
class MemoryFile : public IFile
{
public:
    // Without data the file gets a new empty multi-block content of its own.
    MemoryFile(MemoryLabel label, MemoryFileData* data, int32_t mode);
    ~MemoryFile() override;

    bool IsOpen() override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(uint64_t size, const void* data, uint64_t* count) override;
    bool Seek(int64_t offset, int32_t origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t GetLength() override;

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    int32_t m_Mode;
    MemoryLabel m_Label;
    uint64_t m_Position;
};

// An entry whose file is a view of size bytes at data (no copy), opened in the given
// mode through an IFileAdapter that owns the memory file. With takeOwnership the
// buffer (allocated with the label) is freed with the last reference.
void CreateMemoryFileEntry(FileSystemEntry& entry, MemoryLabel label, int32_t mode, void* data, uint64_t size,
                           bool takeOwnership);
