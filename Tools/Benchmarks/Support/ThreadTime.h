#pragma once

#include <ctime>

// The processor time the calling thread has used, in seconds: the measure of
// benchmarks that compare one thread's work while other programs load the machine.
inline double ThreadSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}
