#pragma once

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <atomic>

// One mapping per block, the block ending right before a guard page, so an
// overrun faults at once. Addresses only grow, so a freed range is not handed
// out again soon. Selected for every label by the "debugallocator" switch.
class DebugAllocator final : public BaseAllocator
{
public:
    explicit DebugAllocator(const char* name);

    void* Allocate(uint64_t size, int alignment) override;
    void* Reallocate(void* pointer, uint64_t size, int alignment) override;
    void Deallocate(void* pointer) override;
    bool Contains(const void* pointer) override;
    uint64_t GetBlockSize(const void* pointer) override;

    // 0: guard page unprotected, 1: read-only, 2: no access (default).
    void SetGuardMode(int mode) { m_GuardMode = mode; }
    int GetGuardMode() const { return m_GuardMode; }

    static constexpr uint32_t kLiveTag = 0x0D09F00D;

private:
    void* MapBlock(uint64_t mappingSize);

    uint64_t m_PageSize;
    int m_GuardMode = 2;
    Mutex m_Mutex;
    std::atomic<uint64_t> m_NextAddress;
};
