// The operation queue's wait: every operation added has run and its function,
// with what it captured, has been released once the wait returns.

#include "External/Foundation/NSURLConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

TEST(NSOperationQueueTest, WaitingReturnsOnceEveryOperationRanAndWasReleased)
{
    NSOperationQueue queue("test", 2);
    queue.WaitUntilAllOperationsAreFinished(); // nothing added: returns at once
    std::atomic<int> ran{0};
    auto captured = std::make_shared<int>(0);
    for (int i = 0; i < 20; ++i)
    {
        queue.AddOperation(
            [&ran, captured]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ran.fetch_add(1);
            });
    }
    queue.WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 20);
    EXPECT_EQ(captured.use_count(), 1) << "every operation's function was released";
}
