// Autorelease pools: what an object's pool holds goes when the pool is popped.

#include "External/Foundation/NSAutoreleasePool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// Writes its name into the log of deletions.
class Named : public NSObject
{
public:
    Named(std::vector<std::string>& deleted, std::string name) : m_Deleted(deleted), m_Name(std::move(name)) {}
    ~Named() override { m_Deleted.push_back(m_Name); }

private:
    std::vector<std::string>& m_Deleted;
    std::string m_Name;
};
} // namespace

TEST(NSAutoreleasePool, APopDeletesWhatItsPoolAndTheInnerOnesHoldNewestFirst)
{
    std::vector<std::string> deleted;
    void* outer = objc_autoreleasePoolPush();
    objc_autorelease(new Named(deleted, "outer"));
    void* inner = objc_autoreleasePoolPush();
    objc_autorelease(new Named(deleted, "inner 1"));
    objc_autorelease(new Named(deleted, "inner 2"));
    EXPECT_EQ(AutoreleasedObjectCount(), 3u);
    objc_autoreleasePoolPop(inner);
    EXPECT_EQ(deleted, (std::vector<std::string>{"inner 2", "inner 1"}));

    // A pool left open inside the outer one goes with it.
    objc_autoreleasePoolPush();
    objc_autorelease(new Named(deleted, "left open"));
    objc_autoreleasePoolPop(outer);
    EXPECT_EQ(deleted, (std::vector<std::string>{"inner 2", "inner 1", "left open", "outer"}));
    EXPECT_EQ(AutoreleasedObjectCount(), 0u);

    // Pools belong to their thread: another thread has none open.
    LogCapture log;
    void* pool = objc_autoreleasePoolPush();
    std::thread([&] { EXPECT_EQ(objc_autorelease(new Named(deleted, "no pool")), nullptr); }).join();
    EXPECT_EQ(deleted.back(), "no pool");
    EXPECT_EQ(log.CountContaining("autoreleased with no autorelease pool open on its thread"), 1u);
    objc_autoreleasePoolPop(pool);

    RunInAutoreleasePool([](void* list) { objc_autorelease(new Named(*static_cast<std::vector<std::string>*>(list), "run")); },
                         &deleted);
    EXPECT_EQ(deleted.back(), "run");
}
