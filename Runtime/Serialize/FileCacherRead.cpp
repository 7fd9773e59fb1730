#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"

#include <algorithm>
#include <cstring>

FileCacherRead::FileCacherRead(const std::string& path, uint64_t cacheSize)
    : m_CacheSize(cacheSize), m_FileSize(0), m_Path(MakePathAbsolute(path.c_str()))
{
    m_FileSize = GetPathLength(m_Path.c_str());
    for (Slot& slot : m_Slots)
        slot.buffer = static_cast<uint8_t*>(ROVED_MALLOC_ALIGNED(kMemFile, cacheSize, 16));
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        AsyncReadManager::WaitDone(slot.command);
        ROVED_FREE(kMemFile, slot.buffer);
    }
    AsyncReadManager::CloseFile(m_Path);
}

void FileCacherRead::StartReading(Slot& slot, int32_t block)
{
    slot.block = block;
    uint64_t offset = uint64_t(block) * m_CacheSize;
    if (offset >= m_FileSize)
    {
        // Nothing to read past the end: the block is empty, never a stale one.
        slot.command.size = 0;
        slot.command.status.store(AsyncReadCommand::kDone);
        return;
    }
    slot.command.path = m_Path;
    slot.command.buffer = slot.buffer;
    slot.command.size = std::min(m_CacheSize, m_FileSize - offset);
    slot.command.offset = offset;
    slot.command.kind = AsyncReadCommand::kRead;
    AsyncReadManager::Request(slot.command);
}

void FileCacherRead::WaitForRead(Slot& slot)
{
    AsyncReadManager::WaitDone(slot.command);
    // A block that could not be read shows zeros rather than what the buffer held.
    if (slot.command.status.load() == AsyncReadCommand::kFailed)
        memset(slot.buffer, 0, slot.command.size);
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end)
{
    Slot* chosen = nullptr;
    for (Slot& slot : m_Slots)
    {
        if (slot.block == block)
            chosen = &slot;
    }
    if (chosen == nullptr)
    {
        if (!IsReading(m_Slots[1]))
            chosen = &m_Slots[1];
        else if (!IsReading(m_Slots[0]))
            chosen = &m_Slots[0];
        else
        {
            WaitForRead(m_Slots[0]);
            chosen = &m_Slots[0];
        }
        StartReading(*chosen, block);
    }

    Slot& other = chosen == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
    if (!IsReading(other) && other.block != block + 1 && uint64_t(block + 1) * m_CacheSize < m_FileSize)
        StartReading(other, block + 1);

    WaitForRead(*chosen);
    chosen->locked = 1;
    *begin = chosen->buffer;
    *end = chosen->buffer + chosen->command.size;
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == block && slot.locked)
            slot.locked = 0;
    }
}

void FileCacherRead::DirectRead(void* buffer, uint64_t position, uint64_t size)
{
    if (m_FileSize - position < size)
        LogMessage("m_FileSize - position < size", kLogModeCorruptedFile);
    m_DirectCommand.path = m_Path;
    m_DirectCommand.buffer = buffer;
    m_DirectCommand.size = size;
    m_DirectCommand.offset = position;
    m_DirectCommand.kind = AsyncReadCommand::kRead;
    AsyncReadManager::Request(m_DirectCommand);
    AsyncReadManager::WaitDone(m_DirectCommand);
    if (m_DirectCommand.status.load() == AsyncReadCommand::kFailed)
        memset(buffer, 0, size);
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
