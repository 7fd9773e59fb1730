#include "External/Foundation/NSAutoreleasePool.h"

#include "External/Platform/PlatformLog.h"

#include <cstdint>
#include <vector>

namespace
{
// This thread's autoreleased objects, oldest first, and how many pools are open.
struct ThreadPools
{
    std::vector<NSObject*> objects;
    size_t open = 0;
};
thread_local ThreadPools tPools;
} // namespace

void* objc_autoreleasePoolPush()
{
    ++tPools.open;
    // The token is where the pool's objects start (+1, so no token is null).
    return reinterpret_cast<void*>(uintptr_t(tPools.objects.size() + 1));
}

void objc_autoreleasePoolPop(void* pool)
{
    const size_t start = size_t(reinterpret_cast<uintptr_t>(pool)) - 1;
    if (pool == nullptr || start > tPools.objects.size() || tPools.open == 0)
    {
        PlatformError("An autorelease pool that is not open on this thread was popped");
        return;
    }
    // Deleting an object may autorelease others; they go too.
    while (tPools.objects.size() > start)
    {
        NSObject* object = tPools.objects.back();
        tPools.objects.pop_back();
        delete object;
    }
    --tPools.open;
}

NSObject* objc_autorelease(NSObject* object)
{
    if (object == nullptr)
        return nullptr;
    if (tPools.open == 0)
    {
        PlatformError("An object was autoreleased with no autorelease pool open on its thread: it is deleted at once");
        delete object;
        return nullptr;
    }
    tPools.objects.push_back(object);
    return object;
}

size_t AutoreleasedObjectCount()
{
    return tPools.objects.size();
}

void RunInAutoreleasePool(void (*function)(void*), void* argument)
{
    void* pool = objc_autoreleasePoolPush();
    function(argument);
    objc_autoreleasePoolPop(pool);
}
