#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"

#include <algorithm>
#include <cstring>

FileCacherRead::FileCacherRead(const std::string& path, uint64_t cacheSize)
    : m_CacheSize(cacheSize), m_FileSize(0), m_WindowBlocks(1), m_Path(MakePathAbsolute(path.c_str()))
{
    m_FileSize = GetPathLength(m_Path.c_str());
    // A small file needs no window larger than itself.
    const uint64_t fileBlocks = std::max<uint64_t>(1, (m_FileSize + cacheSize - 1) / cacheSize);
    m_WindowBlocks = int32_t(std::clamp<uint64_t>(kReadAheadBytes / cacheSize, 1, fileBlocks));
    for (Window& window : m_Windows)
        window.buffer = static_cast<uint8_t*>(ROVED_MALLOC_ALIGNED(kMemFile, cacheSize * uint64_t(m_WindowBlocks), 16));
}

FileCacherRead::~FileCacherRead()
{
    for (Window& window : m_Windows)
    {
        AsyncReadManager::WaitDone(window.command);
        ROVED_FREE(kMemFile, window.buffer);
    }
    AsyncReadManager::CloseFile(m_Path);
}

void FileCacherRead::StartReading(Window& window, int32_t first, int32_t count)
{
    window.first = first;
    const uint64_t offset = uint64_t(first) * m_CacheSize;
    if (offset >= m_FileSize)
    {
        // Nothing to read past the end: the block is empty, never a stale one.
        window.count = 1;
        window.bytes = 0;
        window.command.status.store(AsyncReadCommand::kDone);
        return;
    }
    const uint64_t blocksLeft = (m_FileSize - offset + m_CacheSize - 1) / m_CacheSize;
    window.count = int32_t(std::min<uint64_t>(uint64_t(count), blocksLeft));
    window.bytes = std::min(uint64_t(window.count) * m_CacheSize, m_FileSize - offset);
    window.command.path = m_Path;
    window.command.buffer = window.buffer;
    window.command.size = window.bytes;
    window.command.offset = offset;
    window.command.kind = AsyncReadCommand::kRead;
    AsyncReadManager::Request(window.command);
}

void FileCacherRead::WaitForRead(Window& window)
{
    // The common case of a block locked again and again (each object read locks
    // the block it lies in): its window was read long ago.
    if (window.command.status.load(std::memory_order_acquire) == AsyncReadCommand::kDone)
        return;
    AsyncReadManager::WaitDone(window.command);
    if (window.command.status.load() != AsyncReadCommand::kFailed)
        return;
    // A block that could not be read shows zeros rather than what the buffer held.
    // The blocks of a failed window are read again one by one, so that those that
    // can be read still show their bytes.
    if (window.count == 1)
    {
        memset(window.buffer, 0, window.bytes);
    }
    else
    {
        for (int32_t i = 0; i < window.count; ++i)
        {
            const uint64_t start = uint64_t(i) * m_CacheSize;
            ReadNow(window.command, window.buffer + start, uint64_t(window.first) * m_CacheSize + start,
                    std::min(m_CacheSize, window.bytes - start));
        }
    }
    // The window's bytes are final: later locks of its blocks need not repeat this.
    window.command.status.store(AsyncReadCommand::kDone);
}

FileCacherRead::Window& FileCacherRead::WindowForMiss()
{
    // Never the window of a locked block; rather one that is not reading ahead.
    Window& first = m_Windows[0];
    Window& second = m_Windows[1];
    ROVED_ASSERT(!first.locked || !second.locked);
    Window* chosen = &second;
    if (second.locked || (!first.locked && IsReading(second) && !IsReading(first)))
        chosen = &first;
    // Its buffer is reused: a read into it must have finished.
    AsyncReadManager::WaitDone(chosen->command);
    return *chosen;
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    Window* chosen = m_Windows[0].Holds(block) ? &m_Windows[0] : m_Windows[1].Holds(block) ? &m_Windows[1] : nullptr;
    if (chosen == nullptr)
    {
        chosen = &WindowForMiss();
        StartReading(*chosen, block, 1);
    }

    Window& other = chosen == &m_Windows[0] ? m_Windows[1] : m_Windows[0];
    const int32_t next = chosen->first + chosen->count;
    if (!other.locked && !IsReading(other) && !other.Holds(next) && uint64_t(next) * m_CacheSize < m_FileSize)
        StartReading(other, next, m_WindowBlocks);

    WaitForRead(*chosen);
    chosen->locked = true;
    const uint64_t offset = uint64_t(block - chosen->first) * m_CacheSize;
    *begin = chosen->buffer + offset;
    *end = *begin + std::min(m_CacheSize, chosen->bytes - offset);
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (Window& window : m_Windows)
    {
        if (window.Holds(block))
            window.locked = false;
    }
}

void FileCacherRead::ReadNow(AsyncReadCommand& command, void* buffer, uint64_t position, uint64_t size)
{
    command.path = m_Path;
    command.buffer = buffer;
    command.size = size;
    command.offset = position;
    command.kind = AsyncReadCommand::kRead;
    AsyncReadManager::Request(command);
    AsyncReadManager::WaitDone(command);
    if (command.status.load() == AsyncReadCommand::kFailed)
        memset(buffer, 0, size);
}

void FileCacherRead::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    if (m_FileSize - position < size)
        LogMessage("m_FileSize - position < size", kLogModeCorruptedFile);
    // A caller streaming large arrays reads directly what a window read ahead
    // when it locked the block before: those bytes come from the window rather
    // than from the file a second time. The rest is asked for first and waited
    // for first: the reader serves requests in order, so the window's read, asked
    // for earlier, is done by then, and the caller sleeps at most once.
    auto* out = static_cast<uint8_t*>(buffer);
    Window* held[2] = {};
    uint64_t heldBytes[2] = {};
    uint64_t covered = 0;
    for (int i = 0; i < 2 && covered < size; ++i)
    {
        held[i] = WindowHolding(position + covered);
        if (held[i] == nullptr)
            break;
        const uint64_t intoWindow = position + covered - uint64_t(held[i]->first) * m_CacheSize;
        heldBytes[i] = std::min(size - covered, held[i]->bytes - intoWindow);
        covered += heldBytes[i];
    }
    if (covered < size)
        ReadNow(m_DirectCommand, out + covered, position + covered, size - covered);
    uint64_t copied = 0;
    for (int i = 0; i < 2 && held[i] != nullptr; ++i)
    {
        WaitForRead(*held[i]);
        const uint64_t intoWindow = position + copied - uint64_t(held[i]->first) * m_CacheSize;
        memcpy(out + copied, held[i]->buffer + intoWindow, heldBytes[i]);
        copied += heldBytes[i];
    }
}

FileCacherRead::Window* FileCacherRead::WindowHolding(uint64_t position)
{
    for (Window& window : m_Windows)
    {
        const uint64_t start = uint64_t(window.first) * m_CacheSize;
        if (window.first >= 0 && position >= start && position - start < window.bytes)
            return &window;
    }
    return nullptr;
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, uint64_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    uint64_t blockStart = uint64_t(block) * m_BlockSize;
    if (block < 0 || uint64_t(m_Length) <= blockStart)
    {
        // Past the data (a cursor parked at the very end): an empty block, without
        // looking at a block pointer that does not exist.
        static uint8_t empty;
        *begin = *end = &empty;
        return;
    }
    uint64_t length = std::min(m_BlockSize, uint64_t(m_Length) - blockStart);
    *begin = m_Blocks[block];
    *end = *begin + length;
}

void MemoryCacherReadBlocks::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t first = position / m_BlockSize;
    uint64_t last = (position + size - 1) / m_BlockSize;
    for (uint64_t block = first; block <= last; ++block)
    {
        uint8_t* begin;
        uint8_t* end;
        LockCacheBlock(int32_t(block), &begin, &end);
        uint64_t blockStart = block * m_BlockSize;
        uint64_t from = std::max(position, blockStart);
        uint64_t to = std::min(position + size, blockStart + uint64_t(end - begin));
        if (to > from)
            memcpy(out + (from - position), begin + (from - blockStart), to - from);
        UnlockCacheBlock(int32_t(block));
    }
}

MemoryFileBlock::MemoryFileBlock(const std::string& path) : m_Data(nullptr), m_Size(0)
{
    uint64_t length = GetPathLength(path.c_str());
    if (length > UINT32_MAX)
    {
        ErrorString(Format("The file '%s' is too large to be kept in memory", path.c_str()));
        length = 0;
    }
    m_Size = uint32_t(length);
    m_Data = static_cast<uint8_t*>(ROVED_MALLOC_ALIGNED(kMemResource, m_Size, 16));
    if (m_Size != 0 && !ReadPathRange(path.c_str(), m_Data, 0, m_Size))
        memset(m_Data, 0, m_Size);
}

MemoryFileBlock::~MemoryFileBlock()
{
    ROVED_FREE(kMemResource, m_Data);
}
