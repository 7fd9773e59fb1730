/*
 * Turns memory, a hooked file or a C library stream into one window of bytes with its own
 * position. Open picks the source and sets m_Start and m_Size; Read and Seek then count from the
 * window's start, while RawRead and RawSeek count from the start of the underlying file and record
 * that in m_RawPosition. Memory never reaches the raw pair, as its bytes are addressed directly by
 * m_Position. For files, m_RawPosition stays at m_Start plus m_Position, which lets Seek skip
 * needless moves. SeekFrom and ReadAll are built on Seek and Read.
 */
#include "External/SoundSystem/KitFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace SoundSystem::Kit
{
namespace
{
// A read that waits for bytes asks again this often.
constexpr auto kNotReadyRetry = std::chrono::milliseconds(2);
} // namespace

Result KitFile::Open(const char* nameOrData, Mode mode, const CreateSoundExInfo* exinfo, const FileHooks& systemHooks)
{
    Close();
    const uint64_t offset = exinfo != nullptr ? exinfo->fileOffset : 0;
    const uint64_t length = exinfo != nullptr ? exinfo->length : 0;
    if (mode & kModeOpenMemory)
    {
        if (nameOrData == nullptr || length == 0)
            return kErrInvalidParam;
        // For memory, length is the size of the whole block and the offset is cut from it: length
        // 1000 with offset 200 gives a window of 800 bytes.
        if (offset >= length)
            return kErrFileBad;
        m_Size = length - offset;
        m_Memory = static_cast<uint8_t*>(Allocate(m_Size, kMemoryStreamFile));
        if (m_Memory == nullptr)
            return kErrMemory;
        std::memcpy(m_Memory, nameOrData + offset, m_Size);
        m_OwnsMemory = true;
        m_Open = true;
        return kOK;
    }
    if (nameOrData == nullptr)
        return kErrInvalidParam;

    uint32_t fileSize = kFileSizeUnknown;
    // The sound's own hooks win over the system's, and the C library is used only when neither
    // supplies an open hook.
    if (exinfo != nullptr && exinfo->userOpen != nullptr)
    {
        m_Hooks = FileHooks{exinfo->userOpen, exinfo->userClose, exinfo->userRead, exinfo->userSeek};
        m_FileUserData = exinfo->fileUserData;
    }
    else if (systemHooks.open != nullptr)
        m_Hooks = systemHooks;

    if (m_Hooks.open != nullptr)
    {
        if (m_Hooks.read == nullptr)
            return kErrInvalidParam;
        const Result opened = m_Hooks.open(nameOrData, &fileSize, &m_Handle, m_FileUserData);
        if (opened != kOK)
        {
            // The hooks go back to empty so that no later call takes this for a hooked file.
            m_Hooks = FileHooks{};
            return opened;
        }
        m_Seekable = m_Hooks.seek != nullptr;
    }
    else
    {
        FILE* file = std::fopen(nameOrData, "rb");
        if (file == nullptr)
            return errno == ENOENT ? kErrFileNotFound : kErrFileBad;
        m_StdFile = file;
        if (std::fseek(file, 0, SEEK_END) == 0)
        {
            const long end = std::ftell(file);
            // The size is carried in 32 bits, so a file too large for that, or one whose end
            // cannot be found, counts as unknown instead of being truncated.
            fileSize = end >= 0 && uint64_t(end) < kFileSizeUnknown ? uint32_t(end) : kFileSizeUnknown;
            std::fseek(file, 0, SEEK_SET);
        }
    }
    // Set before the checks below, because Close does nothing while m_Open is false and their
    // failure paths rely on it to release the file.
    m_Open = true;

    const bool sizeKnown = fileSize != kFileSizeUnknown;
    if (sizeKnown && offset > fileSize)
    {
        Close();
        return kErrFileBad;
    }
    // A length past the end is cut to the file: offset 100 and length 500 in a file of 400 bytes
    // give a window of 300. With an unknown size the length is taken as given, and the end shows
    // up only while reading.
    m_Start = offset;
    if (length != 0)
        m_Size = sizeKnown ? std::min<uint64_t>(length, fileSize - offset) : length;
    else
        m_Size = sizeKnown ? fileSize - offset : kUnknownSize;
    // Skipping the move at offset 0 lets a file without a seek hook still be opened from its
    // beginning.
    if (offset != 0)
    {
        const Result moved = RawSeek(offset);
        if (moved != kOK)
        {
            Close();
            return moved;
        }
    }
    return kOK;
}

void KitFile::OpenBytes(const uint8_t* data, uint64_t size)
{
    Close();
    m_Memory = const_cast<uint8_t*>(data);
    m_OwnsMemory = false;
    m_Size = size;
    m_Open = true;
}

void KitFile::Close()
{
    if (!m_Open)
        return;
    if (m_Hooks.close != nullptr)
        m_Hooks.close(m_Handle, m_FileUserData);
    if (m_StdFile != nullptr)
        std::fclose(static_cast<FILE*>(m_StdFile));
    // Only the copy made by Open is freed; bytes lent through OpenBytes stay with their holder.
    // The wait hook is not reset here, so it stays in force for the next Open.
    if (m_OwnsMemory)
        Free(m_Memory, kMemoryStreamFile);
    m_Hooks = FileHooks{};
    m_Handle = nullptr;
    m_StdFile = nullptr;
    m_Memory = nullptr;
    m_OwnsMemory = false;
    m_Start = m_Size = m_Position = m_RawPosition = 0;
    m_Seekable = true;
    m_Open = false;
}

Result KitFile::RawRead(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    *bytesRead = 0;
    if (m_Hooks.read != nullptr)
    {
        // The count the hook reports is capped at size afterwards, so that Read's totals cannot
        // run past the buffer.
        const Result result = m_Hooks.read(m_Handle, buffer, size, bytesRead, m_FileUserData);
        *bytesRead = std::min(*bytesRead, size);
        m_RawPosition += *bytesRead;
        return result;
    }
    if (m_StdFile != nullptr)
    {
        *bytesRead = uint32_t(std::fread(buffer, 1, size, static_cast<FILE*>(m_StdFile)));
        m_RawPosition += *bytesRead;
        // A short fread means either the end or a failure, and only ferror tells them apart.
        if (*bytesRead < size)
            return std::ferror(static_cast<FILE*>(m_StdFile)) ? kErrFileBad : kErrFileEOF;
        return kOK;
    }
    return kErrFileBad;
}

Result KitFile::RawSeek(uint64_t absolute)
{
    if (m_Hooks.read != nullptr)
    {
        // The seek hook takes a 32-bit position, so a larger one is refused rather than wrapped to
        // a wrong place.
        if (m_Hooks.seek == nullptr || absolute > 0xFFFFFFFFu)
            return kErrFileCouldNotSeek;
        const Result result = m_Hooks.seek(m_Handle, uint32_t(absolute), m_FileUserData);
        if (result == kOK)
            m_RawPosition = absolute;
        return result;
    }
    if (m_StdFile != nullptr)
    {
        if (std::fseek(static_cast<FILE*>(m_StdFile), long(absolute), SEEK_SET) != 0)
            return kErrFileCouldNotSeek;
        m_RawPosition = absolute;
        return kOK;
    }
    return kErrFileBad;
}

Result KitFile::Read(void* buffer, uint32_t size, uint32_t* bytesRead)
{
    *bytesRead = 0;
    if (!m_Open)
        return kErrFileBad;
    if (m_Size != kUnknownSize)
    {
        if (m_Position >= m_Size)
            return kErrFileEOF;
        // A read cut by the window still answers kOK: at 900 of 1000, asking for 200 delivers 100
        // bytes, and the next read answers kErrFileEOF.
        size = uint32_t(std::min<uint64_t>(size, m_Size - m_Position));
    }
    if (m_Memory != nullptr)
    {
        std::memcpy(buffer, m_Memory + m_Position, size);
        m_Position += size;
        *bytesRead = size;
        return kOK;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    // Gathers partial deliveries: if 1000 bytes are wanted and a hook gives 600 with kOK, the next
    // turn asks for 400 at out + 600.
    while (total < size)
    {
        uint32_t got = 0;
        const Result result = RawRead(out + total, size - total, &got);
        total += got;
        m_Position += got;
        // Has to come before the retry test, where kOK with a short total loops again and would
        // spin forever on zero bytes.
        if (result == kOK && got == 0)
            break; // a hook that delivers nothing without saying why: take it as the end
        if (result == kErrNotReady || (result == kOK && total < size))
        {
            // Bytes that came before giving up are reported and m_Position is already past them,
            // so a later Read carries on without loss.
            if (result == kErrNotReady && (m_WaitHook == nullptr || !m_WaitHook(m_WaitUserData)))
            {
                *bytesRead = total;
                return kErrNotReady;
            }
            if (result == kErrNotReady)
                std::this_thread::sleep_for(kNotReadyRetry);
            continue;
        }
        if (result == kErrFileEOF)
            break;
        if (result != kOK)
        {
            *bytesRead = total;
            return result;
        }
    }
    *bytesRead = total;
    return total < size ? kErrFileEOF : kOK;
}

Result KitFile::Seek(uint64_t position)
{
    if (!m_Open)
        return kErrFileBad;
    if (m_Size != kUnknownSize && position > m_Size)
        return kErrFileCouldNotSeek;
    if (m_Memory != nullptr)
    {
        m_Position = position;
        return kOK;
    }
    // Compares in file positions: with m_Start 100, window position 0 matches raw position 100. A
    // file that cannot seek therefore still accepts a seek to where it already is.
    if (m_Start + position == m_RawPosition)
    {
        m_Position = position;
        return kOK;
    }
    const Result result = RawSeek(m_Start + position);
    if (result == kOK)
        m_Position = position;
    return result;
}

int64_t KitFile::SeekFrom(int64_t offset, int whence)
{
    // Any whence other than SEEK_CUR and SEEK_END is treated as SEEK_SET. With a window of 1000,
    // SEEK_END and -100 lead to 900.
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = int64_t(m_Position) + offset;
    else if (whence == SEEK_END)
    {
        if (m_Size == kUnknownSize)
            return -1;
        target = int64_t(m_Size) + offset;
    }
    return target >= 0 && Seek(uint64_t(target)) == kOK ? target : -1;
}

Result KitFile::ReadAll(uint8_t** data, uint64_t* size, uint32_t type)
{
    *data = nullptr;
    *size = 0;
    // Starts from the current position, not the window's start. A known size gives the exact
    // capacity; an unknown one starts at 64 KiB and doubles whenever the block is full.
    uint64_t capacity = m_Size != kUnknownSize ? m_Size - std::min(m_Size, m_Position) : 64 * 1024;
    if (capacity > 0xFFFFFFF0u)
        return kErrMemory;
    uint8_t* bytes = static_cast<uint8_t*>(Allocate(size_t(std::max<uint64_t>(capacity, 1)), type));
    if (bytes == nullptr)
        return kErrMemory;
    uint64_t filled = 0;
    for (;;)
    {
        if (filled == capacity)
        {
            if (m_Size != kUnknownSize)
                break;
            const uint64_t grown = capacity * 2;
            if (grown > 0xFFFFFFF0u)
            {
                Free(bytes, type);
                return kErrMemory;
            }
            auto* larger = static_cast<uint8_t*>(Reallocate(bytes, size_t(grown), type));
            // A failed reallocation leaves the old block allocated, so it has to be freed here.
            if (larger == nullptr)
            {
                Free(bytes, type);
                return kErrMemory;
            }
            bytes = larger;
            capacity = grown;
        }
        uint32_t got = 0;
        const Result result = Read(bytes + filled, uint32_t(std::min<uint64_t>(capacity - filled, 1u << 20)), &got);
        filled += got;
        // Reaching the end early counts as success with the bytes read so far; other errors free
        // the block and leave the outputs null and zero. On success the caller owns the block and
        // must free it with the same type.
        if (result == kErrFileEOF || (result == kOK && got == 0))
            break;
        if (result != kOK)
        {
            Free(bytes, type);
            return result;
        }
    }
    *data = bytes;
    *size = filled;
    return kOK;
}
} // namespace SoundSystem::Kit
