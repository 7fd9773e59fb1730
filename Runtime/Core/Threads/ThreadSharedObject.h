#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// Atomically reference-counted base of data shared between the main thread and
// the render thread; created with a count of 1. Full-barrier counting, so two
// threads releasing at once never both destroy.
class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // At zero: destroys and frees with the label the object was allocated with.
    void Release(MemoryLabel label);
    // At zero: deletes through the global delete.
    void ReleaseSelfDeleting();
    int32_t GetRefCount() const { return m_RefCount.load(); }

private:
    std::atomic<int32_t> m_RefCount{1};
};
