#include "Runtime/CloudServices/CloudClock.h"

#include <atomic>
#include <ctime>
#include <sys/time.h>

namespace
{
class SystemCloudClock final : public ICloudClock
{
public:
    uint64_t WallMilliseconds() override
    {
        timeval now{};
        if (gettimeofday(&now, nullptr) != 0)
            return 0;
        return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_usec) / 1000;
    }
    int64_t WallSeconds() override { return int64_t(time(nullptr)); }
    uint64_t MonotonicNanoseconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
    }
};

SystemCloudClock gSystemClock;
std::atomic<ICloudClock*> gClock{nullptr};
} // namespace

ICloudClock& GetCloudClock()
{
    ICloudClock* clock = gClock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : gSystemClock;
}

void SetCloudClock(ICloudClock* clock)
{
    gClock.store(clock, std::memory_order_release);
}
