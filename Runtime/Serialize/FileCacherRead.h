#pragma once

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

#include <string>

// A block source over a file: two block buffers filled by the asynchronous file
// reader, one holding the block in use while the other reads the next one ahead.
// Used by one reader at a time.
class FileCacherRead : public CacheReaderBase
{
public:
    // The file length is taken once, here.
    FileCacherRead(const std::string& path, uint64_t cacheSize);
    ~FileCacherRead() override;

    void DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    uint64_t GetFileLength() const override { return m_FileSize; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int32_t block = -1;
        int32_t locked = 0;
        AsyncReadCommand command;
    };

    bool IsReading(const Slot& slot) const { return slot.command.status.load() == AsyncReadCommand::kQueued; }
    void StartReading(Slot& slot, int32_t block);
    void WaitForRead(Slot& slot);

    uint64_t m_CacheSize;
    uint64_t m_FileSize;
    std::string m_Path;
    Slot m_Slots[2];
    AsyncReadCommand m_DirectCommand;
};

// A block source over blocks already in memory; the last one may be short.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, uint64_t blockSize);

    void DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    uint64_t GetFileLength() const override { return uint64_t(m_Length); }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    int64_t m_Length;
    uint64_t m_BlockSize;
};

// A whole file read into memory at construction (label Resource).
class MemoryFileBlock
{
public:
    explicit MemoryFileBlock(const std::string& path);
    ~MemoryFileBlock();
    MemoryFileBlock(const MemoryFileBlock&) = delete;
    MemoryFileBlock& operator=(const MemoryFileBlock&) = delete;

    uint8_t* Data() const { return m_Data; }
    uint32_t Size() const { return m_Size; }

private:
    uint8_t* m_Data;
    uint32_t m_Size;
};
