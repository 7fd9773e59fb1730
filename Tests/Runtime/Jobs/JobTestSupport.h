#pragma once

#include <atomic>

// A job function that counts its runs in the std::atomic<int> it is given.
inline void CountJob(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}
