#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>

// Label 2: memory that jobs pass between threads within a frame. Lock-free bump
// allocation (two atomic adds) in the current block; a block is recycled as soon
// as its live count drops to zero; the lock is taken only to switch blocks.
// Requests of a block or more, or with every block busy, go to label 3.
class ThreadsafeLinearAllocator final : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;
    uint64_t GetAllocatedMemorySize() const override;
    uint64_t GetReservedMemorySize() const override;
    void PerFrameMaintenance(bool final) override;

    int32_t GetBlockCount() const { return m_BlockCount.load(); }
    int32_t GetOverflowCount() const { return m_OverflowCount.load(); }
    int32_t GetFrameAllocationCount(int frameIndex) const { return m_FrameCounters[frameIndex].load(); }

    static constexpr uint32_t kLiveMarker = 0x0D06F00D;
    static constexpr uint32_t kFreedMarker = 0x0DCDCDCD;

private:
    struct Block
    {
        char* memory;
        std::atomic<int32_t> usedBytes;
        std::atomic<int32_t> liveAllocations;
    };

    bool SwitchBlock(int32_t exhausted);
    char* Reserve(uint64_t needed, uint64_t* tagBits);

    std::atomic<int32_t> m_CurrentBlock{-1};
    std::atomic<int32_t> m_BlockCount{0};
    std::atomic<int32_t> m_OverflowCount{0};
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    Block* m_Blocks;
    Mutex m_Mutex;
    int32_t m_FrameIndex = 0;
    std::atomic<int32_t> m_FrameCounters[3] = {};
};
