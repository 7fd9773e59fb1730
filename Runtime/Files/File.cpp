/*
 * Gives a file a running position and a retrying open on top of FileAccessor. Open makes a heap
 * copy of the entry and a new accessor, and both live and die together: Release deletes the two
 * and nulls the pointers, which is what IsOpen tests. Without an open file, reads return 0 and
 * writes return false.
 */
#include "Runtime/Files/File.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Files/FileAccessor.h"

namespace
{
constexpr int kRetryAttempts = 5;
constexpr double kRetryInterval = 0.2;
} // namespace

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

File::~File()
{
    Close();
}

void File::Release()
{
    DeleteWithLabel(m_Entry, kMemResource);
    DeleteWithLabel(m_Accessor, kMemResource);
    m_Entry = nullptr;
    m_Accessor = nullptr;
}

bool File::Open(const FileSystemEntry& entry, int32_t mode, int32_t flags)
{
    Release(); // a held accessor closes its file as it goes
    m_Position = 0;

    m_Entry = NewWithLabel<FileSystemEntry>(kMemResource, entry);
    m_Accessor = NewWithLabel<FileAccessor>(kMemResource);

    int attempts = (flags & kRetryOpen) ? kRetryAttempts : 1;
    for (int attempt = 1;; ++attempt)
    {
        if (m_Accessor->Open(*m_Entry, mode, 0))
            return true;
        // Leaving before the sleep means no wait after the last try: five attempts sleep four
        // times, 0.8 seconds in all.
        if (attempt == attempts)
            break;
        ThreadSleep(kRetryInterval);
    }
    // Drops the entry and accessor created above, so that IsOpen is false after a failed open.
    Close();
    return false;
}

bool File::OpenPath(const char* path, int32_t mode, int32_t flags)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool File::Close()
{
    bool closed = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        ErrorString(std::string("Closing file ") + (m_Entry != nullptr ? m_Entry->Path() : ""));
        closed = false;
    }
    Release();
    return closed;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    uint64_t count = 0;
    if (m_Accessor != nullptr)
        m_Accessor->ReadAt(position, size, buffer, &count);
    // Reading 50 bytes at 100 with only 30 available leaves the position at 130. Without an open
    // file it becomes the requested position.
    m_Position = position + count;
    return count;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    uint64_t count = 0;
    if (m_Accessor != nullptr)
        m_Accessor->Read(size, buffer, &count);
    // The accessor is not given m_Position; it is only counted along here.
    m_Position += count;
    return count;
}

bool File::Write(const void* data, uint64_t size)
{
    uint64_t count = 0;
    bool written = m_Accessor != nullptr && m_Accessor->Write(size, data, &count);
    m_Position += count;
    // A partial write of 60 out of 100 bytes moves the position by 60 and returns false.
    return written && count == size;
}

uint64_t File::GetLength()
{
    return m_Entry != nullptr ? m_Entry->GetLength() : 0;
}

bool File::Lock(int32_t operation)
{
    return m_Entry != nullptr && m_Entry->Lock(operation);
}
