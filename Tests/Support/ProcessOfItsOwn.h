#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

// Runs the function in a process of its own (a death test in the thread-safe
// style: the test binary starts again for it) and expects it to return 0. For
// tests that leave the process's engine state behind them, such as the quit's
// cleanup of every object; the function reports its failures on standard error.
inline void ExpectZeroFromProcessOfItsOwn(int (*run)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int status = run();
            std::fflush(nullptr);
            _exit(status);
        },
        testing::ExitedWithCode(0), "");
}
