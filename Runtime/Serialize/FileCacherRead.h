#pragma once

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

#include <string>

// A block source over a file, read by the asynchronous file reader into two
// windows of consecutive blocks. A block outside both is read alone; meanwhile,
// and whenever the caller moves into a window, the other window reads the blocks
// that follow, up to kReadAheadBytes of them in one request. So a caller
// streaming through the file rarely waits, and costs the reader one request per
// window rather than one per block. Used by one reader at a time, which keeps at
// most one block locked.
class FileCacherRead : public CacheReaderBase
{
public:
    static constexpr uint64_t kReadAheadBytes = 64 * 1024;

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
    // Blocks [first, first + count) in one buffer; bytes of them lie within the file.
    struct Window
    {
        uint8_t* buffer = nullptr;
        int32_t first = -1;
        int32_t count = 0;
        uint64_t bytes = 0;
        bool locked = false;
        AsyncReadCommand command;

        bool Holds(int32_t block) const { return block >= first && block - first < count; }
    };

    bool IsReading(const Window& window) const { return window.command.status.load() == AsyncReadCommand::kQueued; }
    Window& WindowForMiss();
    void StartReading(Window& window, int32_t first, int32_t count);
    void WaitForRead(Window& window);
    // The window whose bytes (read or being read) include position; null when none.
    Window* WindowHolding(uint64_t position);
    // Reads synchronously; a read that fails leaves zeros.
    void ReadNow(AsyncReadCommand& command, void* buffer, uint64_t position, uint64_t size);

    uint64_t m_CacheSize;
    uint64_t m_FileSize;
    int32_t m_WindowBlocks;
    std::string m_Path;
    Window m_Windows[2];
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
