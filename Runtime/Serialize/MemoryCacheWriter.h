#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// A block sink that writes into a byte array owned by the caller: the array grows
// a block at a time while the writer moves on, and is cut to the written length
// when the writer completes. Used to write objects to memory.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kDefaultBlockSize = 4096;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& output, uint64_t blockSize = kDefaultBlockSize);

    bool InitWriting(uint64_t size) override;
    bool CompleteWriting() override { return true; }
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "memory"; }
    uint64_t GetFileLength() const override { return m_Output.size(); }
    void* GetAddressOfMemory() override { return m_Output.data(); }

private:
    dynamic_array<uint8_t>& m_Output;
    uint64_t m_BlockSize;
};

// A block source over bytes in memory (one contiguous range, served in blocks).
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr uint64_t kDefaultBlockSize = 4096;

    MemoryCacheReader(const uint8_t* data, uint64_t size, uint64_t blockSize = kDefaultBlockSize);

    void DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "memory"; }
    uint64_t GetFileLength() const override { return m_Size; }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data); }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_BlockSize;
};
