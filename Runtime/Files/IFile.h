#pragma once

#include "Runtime/Core/Utility/NonCopyable.h"
#include <cstdint>

// One open file inside a handler that does not sit on the device's files
// (archives, memory). Such a handler keeps the IFile in the entry's open data and
// forwards its I/O to it. Origins of Seek: 1 start, 2 current position, 3 end (the
// offset counts back from the end).
class IFile : public NonCopyable
{
public:
    IFile() = default;
    virtual ~IFile() = default;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* count) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* count) = 0;
    virtual bool Seek(int64_t offset, int32_t origin) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t GetLength() = 0;
};
