// System.Random's sequences as the class library gives them for a seed, and the
// Stopwatch's running and stopped intervals.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/Diagnostics.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
class ClassLibraryTimingTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
};
} // namespace

TEST_F(ClassLibraryTimingTest, ARandomSeedGivesTheClassLibrarysSequence)
{
    // The first values the class library's generator gives for these seeds.
    EXPECT_EQ(ri2var::New<System::Random>(0)->Next(), 1559595546);
    EXPECT_EQ(ri2var::New<System::Random>(42)->Next(), 1434747710);

    // Two generators with the same seed must stay in step for all hundred rounds, which mix both
    // kinds of draw.
    System::Random* a = ri2var::New<System::Random>(7);
    System::Random* b = ri2var::New<System::Random>(7);
    for (int32_t i = 0; i < 100; ++i)
    {
        const double value = a->NextDouble();
        EXPECT_EQ(value, b->NextDouble());
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
        // The lower bound is included and the upper one is not, so the results run from -3 to 3.
        const int32_t ranged = a->Next(-3, 4);
        EXPECT_GE(ranged, -3);
        EXPECT_LT(ranged, 4);
        // The result is dropped, but the draw is needed: it moves b on as far as a. Without it the
        // next NextDouble values would come from different places in the sequence.
        b->Next(-3, 4);
    }
    // An empty range is no error and gives its bound, while a negative maximum raises.
    EXPECT_EQ(a->Next(5, 5), 5);
    EXPECT_NE(ManagedExceptionOf([&] { a->Next(-1); }).find("ArgumentOutOfRangeException"), std::string::npos);
}

TEST_F(ClassLibraryTimingTest, AStopwatchCountsOnlyWhileRunning)
{
    System::Diagnostics::Stopwatch* watch = System::Diagnostics::Stopwatch::StartNew();
    EXPECT_TRUE(watch->get_IsRunning());
    // The sleep may last longer than asked but not shorter, so the check on the elapsed time sets
    // a lower limit only.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watch->Stop();
    const int64_t stopped = watch->get_ElapsedMilliseconds();
    EXPECT_GE(stopped, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Exact equality after a further wait shows that Stop froze the total.
    EXPECT_EQ(watch->get_ElapsedMilliseconds(), stopped);
    // Reset clears the total and leaves the watch stopped, so zero is a steady value to compare
    // with.
    watch->Reset();
    EXPECT_EQ(watch->get_ElapsedMilliseconds(), 0);
    EXPECT_FALSE(watch->get_IsRunning());
}
