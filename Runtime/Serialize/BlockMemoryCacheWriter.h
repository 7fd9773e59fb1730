#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

// An in-memory sink of 256-byte blocks, kept between uses: cloning writes every
// object through one of these and reads it back through MemoryCacherReadBlocks
// over the same blocks.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemoryLabel label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps exactly size / 256 + 1 blocks.
    bool InitWriting(uint64_t size) override;
    bool CompleteWriting() override { return false; }
    // Grows (never shrinks) so that the block exists.
    void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    uint64_t GetFileLength() const override { return m_Size; }

    uint8_t** GetBlocks() { return m_Blocks.data(); }
    int32_t GetBlockCount() const { return int32_t(m_Blocks.size()); }
    int32_t GetLockedBlockCount() const { return m_LockedBlocks; }

private:
    void ResizeBlocks(size_t count);

    uint64_t m_Size = 0;
    int32_t m_LockedBlocks = 0;
    MemoryLabel m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
