#pragma once

#include <atomic>
#include <cstdint>

// The three clocks the cloud services read. Tests install their own clock to move
// time instead of sleeping; the default reads the system.
class ICloudClock
{
public:
    virtual ~ICloudClock() = default;
    // Wall clock in milliseconds since 1970 (0 when the clock call fails).
    virtual uint64_t WallMilliseconds() = 0;
    // Wall clock in whole seconds since 1970, as time() gives it.
    virtual int64_t WallSeconds() = 0;
    // A monotonic clock in nanoseconds.
    virtual uint64_t MonotonicNanoseconds() = 0;
};

ICloudClock& GetCloudClock();
// The installed clock's wall time in milliseconds since 1970 (0 when it fails).
inline uint64_t GetCurrentTimeMs()
{
    return GetCloudClock().WallMilliseconds();
}
// Null restores the system clock. The caller keeps the clock alive while installed.
void SetCloudClock(ICloudClock* clock);

// A clock that only moves when told: wall and monotonic time advance together.
class ManualCloudClock : public ICloudClock
{
public:
    explicit ManualCloudClock(uint64_t wallMilliseconds = 1700000000000ull) : m_WallMs(wallMilliseconds) {}
    uint64_t WallMilliseconds() override { return m_WallMs.load(); }
    int64_t WallSeconds() override { return int64_t(m_WallMs.load() / 1000); }
    uint64_t MonotonicNanoseconds() override { return m_MonotonicNs.load(); }
    void AdvanceMilliseconds(uint64_t ms)
    {
        m_WallMs += ms;
        m_MonotonicNs += ms * 1000000ull;
    }
    void AdvanceSeconds(uint64_t seconds) { AdvanceMilliseconds(seconds * 1000); }

private:
    // Atomic: the scheduler's worker reads while a test moves time.
    std::atomic<uint64_t> m_WallMs;
    std::atomic<uint64_t> m_MonotonicNs{123456789};
};
