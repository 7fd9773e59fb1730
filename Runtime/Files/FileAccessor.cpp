/*
 * Forwards file operations to the handler that the entry names as its opener. The accessor works
 * on its own copy of the entry, which also carries the open data for the handler, so the caller's
 * entry may go away after Open. An entry without an opener makes operations return false, or 0 for
 * Tell and GetLength.
 */
#include "Runtime/Files/FileAccessor.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Files/FileSystemHandler.h"

#include <algorithm>

namespace
{
constexpr uint64_t kCopyBufferSize = 65536;
} // namespace

FileAccessor::FileAccessor() : m_IsOpen(false) {}

FileAccessor::~FileAccessor()
{
    if (m_IsOpen && m_Entry.Opener() != nullptr)
        m_Entry.Opener()->Close(m_Entry);
}

bool FileAccessor::Open(const FileSystemEntry& entry, int32_t mode, int32_t flags)
{
    m_Entry.CopyFrom(entry);
    // The copy must not start with the open data of the caller's entry, since the handler opens
    // the file anew for this accessor.
    m_Entry.SetOpenData(nullptr);
    m_IsOpen = true;
    if (m_Entry.Opener() == nullptr)
        return false;
    return m_Entry.Opener()->Open(m_Entry, mode, flags);
}

bool FileAccessor::OpenPath(const char* path, int32_t mode, int32_t flags)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    return m_Entry.Opener() != nullptr && m_Entry.Opener()->Close(m_Entry);
}

void FileAccessor::AdoptLockedEntry(const FileSystemEntry& entry)
{
    m_Entry.CopyFrom(entry);
    // Here the open data is taken over instead of cleared, so this accessor works on the file
    // already opened through entry. m_IsOpen is not set: on a fresh accessor, Close and the
    // destructor do not close the adopted file.
    m_Entry.SetOpenData(entry.OpenData());
}

// Without an opener *count is not written, so a caller that uses it regardless of the result must
// set it to 0 first, as File does. The same holds for Write, ReadAt and WriteAt.
bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* count)
{
    FileAccessorHandler* opener = m_Entry.Opener();
    return opener != nullptr && opener->Read(m_Entry, size, buffer, count);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* count)
{
    FileAccessorHandler* opener = m_Entry.Opener();
    return opener != nullptr && opener->Write(m_Entry, size, data, count);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    FileAccessorHandler* opener = m_Entry.Opener();
    return opener != nullptr && opener->ReadAt(m_Entry, position, size, buffer, count);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count)
{
    FileAccessorHandler* opener = m_Entry.Opener();
    return opener != nullptr && opener->WriteAt(m_Entry, position, size, data, count);
}

bool FileAccessor::Seek(int64_t offset, int32_t origin)
{
    FileAccessorHandler* opener = m_Entry.Opener();
    return opener != nullptr && opener->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Tell()
{
    FileAccessorHandler* opener = m_Entry.Opener();
    // 0 also stands for a missing opener, so it cannot be told from the start of the file.
    return opener != nullptr ? opener->Tell(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    FileAccessorHandler* opener = m_Entry.Opener();
    return opener != nullptr && opener->SetLength(m_Entry, length);
}

uint64_t FileAccessor::GetLength()
{
    FileAccessorHandler* opener = m_Entry.Opener();
    return opener != nullptr ? opener->GetLength(m_Entry) : 0;
}

bool CopyAccessorBytes(FileAccessor& reader, FileAccessor& writer, uint64_t length)
{
    if (length == 0)
        return true;
    // A small copy takes only what it needs: 1000 bytes get a buffer of 1000, while larger lengths
    // stop at 65536.
    uint64_t bufferSize = std::min(length, kCopyBufferSize);
    void* buffer = ROVED_MALLOC(kMemTempAlloc, bufferSize);
    uint64_t written = 0;
    bool copied = true;
    while (written < length)
    {
        uint64_t readCount = 0;
        uint64_t writeCount = 0;
        if (!reader.Read(bufferSize, buffer, &readCount) || !writer.Write(readCount, buffer, &writeCount))
        {
            copied = false;
            break;
        }
        written += writeCount;
    }
    // A failed read or write leaves the loop by break rather than by return, so that the buffer is
    // freed on that path too.
    ROVED_FREE(kMemTempAlloc, buffer);
    return copied;
}
