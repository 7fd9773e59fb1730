#pragma once

#include <atomic>
#include <cstdint>

// A reference count that threads share: requests, downloads and handlers are
// released by whichever thread lets go last. It starts at 1, the creator's
// reference.
class AtomicRefCounter
{
public:
    void Retain() { m_Count.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference: the caller then frees the object.
    bool Release() { return m_Count.fetch_sub(1, std::memory_order_acq_rel) == 1; }

private:
    std::atomic<int32_t> m_Count{1};
};
