#include "External/Platform/MainThread.h"

#include <atomic>

namespace
{
// The platform ID of the main thread, recorded by SetCurrentThreadAsMainThread.
std::atomic<pthread_t> MainThreadID{};
} // namespace

void SetCurrentThreadAsMainThread()
{
    MainThreadID.store(pthread_self(), std::memory_order_release);
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), MainThreadID.load(std::memory_order_acquire)) != 0;
}

pthread_t GetMainThreadID()
{
    return MainThreadID.load(std::memory_order_acquire);
}
