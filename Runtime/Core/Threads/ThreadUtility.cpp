/*
 * Wraps thread identity and sleeping, splitting a duration into seconds and nanoseconds before
 * nanosleep.
 */
#include "Runtime/Core/Threads/ThreadUtility.h"

#include <sched.h>
#include <time.h>

ThreadID CurrentThreadID()
{
    return pthread_self();
}

SleepDuration ComputeSleepDuration(double seconds)
{
    float single = float(seconds);
    // Moves negative input down before truncation: -0.5 becomes -1 second plus 500000
    // microseconds, and ThreadSleep then returns without sleeping because the seconds are
    // negative.
    if (single < 0.0f)
        single -= 0.99999994f;
    int64_t whole = int64_t(single);
    int64_t micro = int64_t(int32_t((seconds - double(whole)) * 1000000.0));
    return {whole, micro * 1000};
}

void ThreadSleep(double seconds)
{
    if (seconds == 0.0)
    {
        sched_yield();
        return;
    }
    SleepDuration duration = ComputeSleepDuration(seconds);
    timespec request{time_t(duration.seconds), long(duration.nanoseconds)};
    if (request.tv_sec < 0 || request.tv_nsec < 0)
        return;
    nanosleep(&request, nullptr);
}

void ThreadSleepTenMilliseconds()
{
    ThreadSleep(double(0.01f));
}
