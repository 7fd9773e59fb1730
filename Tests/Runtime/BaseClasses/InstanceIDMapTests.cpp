#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The map never dereferences the pointers it stores, so tests use tokens.
Object* Token(int32_t id)
{
    return reinterpret_cast<Object*>(uintptr_t(0x10000) + uintptr_t(uint32_t(id)) * 16);
}

int32_t RuntimeID(int i)
{
    return -12 - 2 * i;
}
} // namespace

TEST(InstanceIDMap, FindInsertErase)
{
    InstanceIDMap map(32);
    EXPECT_EQ(nullptr, map.Find(5));
    EXPECT_TRUE(map.Insert(5, Token(5)));
    EXPECT_FALSE(map.Insert(5, Token(6))); // present: keeps the first object
    EXPECT_EQ(Token(5), map.Find(5));
    EXPECT_TRUE(map.Insert(-12, Token(-12)));
    EXPECT_EQ(2u, map.GetLiveCount());
    EXPECT_TRUE(map.Erase(5));
    EXPECT_FALSE(map.Erase(5));
    EXPECT_EQ(nullptr, map.Find(5));
    EXPECT_EQ(Token(-12), map.Find(-12));
    EXPECT_EQ(1u, map.GetLiveCount());
    EXPECT_TRUE(map.Insert(5, Token(7))); // reuses a deleted bucket
    EXPECT_EQ(Token(7), map.Find(5));
}

TEST(InstanceIDMap, AfterADeletionTheNextInsertShrinksTo4096AndFindsEveryLiveID)
{
    InstanceIDMap map;
    EXPECT_EQ(131072u, map.GetBucketCount());
    for (int i = 0; i < 1001; ++i)
        map.Insert(RuntimeID(i), Token(RuntimeID(i)));
    map.Erase(RuntimeID(1000)); // 1,000 live
    EXPECT_EQ(131072u, map.GetBucketCount());

    map.Insert(4242, Token(4242));
    EXPECT_EQ(4096u, map.GetBucketCount());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Token(RuntimeID(i)), map.Find(RuntimeID(i))) << i;
    EXPECT_EQ(Token(4242), map.Find(4242));
    EXPECT_EQ(nullptr, map.Find(RuntimeID(1000)));
    EXPECT_EQ(1001u, map.GetLiveCount());
}

TEST(InstanceIDMap, GrowsPastHalfFullAndNeverShrinksBelow32)
{
    InstanceIDMap map(32);
    for (int i = 0; i < 16; ++i)
        map.Insert(i + 1, Token(i + 1));
    EXPECT_EQ(32u, map.GetBucketCount()); // exactly half full
    map.Insert(17, Token(17));
    EXPECT_EQ(64u, map.GetBucketCount());

    for (int i = 1; i <= 17; ++i)
        map.Erase(i);
    map.Insert(100, Token(100));
    EXPECT_EQ(32u, map.GetBucketCount());
    EXPECT_EQ(Token(100), map.Find(100));

    // Deleted buckets count as used until a rebuild drops them.
    InstanceIDMap churn(32);
    for (int i = 0; i < 200; ++i)
    {
        churn.Insert(i + 1, Token(i + 1));
        churn.Erase(i + 1);
    }
    EXPECT_EQ(32u, churn.GetBucketCount());
    EXPECT_EQ(0u, churn.GetLiveCount());
}

TEST(InstanceIDMap, ForEachVisitsLivePairsOnly)
{
    InstanceIDMap map(32);
    for (int i = 1; i <= 6; ++i)
        map.Insert(i, Token(i));
    map.Erase(3);
    int sum = 0, count = 0;
    map.ForEach(
        [&](int32_t id, Object* object)
        {
            EXPECT_EQ(Token(id), object);
            sum += id;
            ++count;
        });
    EXPECT_EQ(5, count);
    EXPECT_EQ(1 + 2 + 4 + 5 + 6, sum);
}

// The main thread looks objects up without the lock while a loading thread
// inserts under it, growing (rebuilding) the table many times over. Every ID that
// was present before must be found, and every ID the loader published must be
// found with its own object.
TEST(InstanceIDMap, StressLockFreeReadsWhileLoadingThreadInsertsAndRebuilds)
{
    InstanceIDMap map(32);
    Mutex lock;
    constexpr int kPresent = 64;
    constexpr int kInserted = 60000;
    for (int i = 0; i < kPresent; ++i)
        map.Insert(RuntimeID(i), Token(RuntimeID(i)));

    std::atomic<int> published{0};
    std::thread loader(
        [&]
        {
            for (int i = 0; i < kInserted; ++i)
            {
                const int32_t id = 100000 + i;
                {
                    MutexLock guard(lock);
                    map.Insert(id, Token(id));
                    if (i % 3 == 2) // erase some too, so shrinking rebuilds happen as well
                        map.Erase(100000 + i - 1);
                }
                published.store(i, std::memory_order_release);
            }
        });

    int failures = 0;
    while (published.load(std::memory_order_acquire) < kInserted - 1)
    {
        for (int i = 0; i < kPresent; ++i)
            failures += map.Find(RuntimeID(i)) != Token(RuntimeID(i));
        const int last = published.load(std::memory_order_acquire);
        const int32_t id = 100000 + last;
        Object* found = map.Find(id);
        failures += found != Token(id) && found != nullptr; // erased meanwhile, or its own object
    }
    loader.join();
    EXPECT_EQ(0, failures);
    EXPECT_EQ(uint32_t(kPresent + kInserted - kInserted / 3), map.GetLiveCount());
}

// The same through the engine's registry: objects created on a loading thread are
// entered under the registry lock while the main thread dereferences others.
TEST(ObjectRegistry, StressDereferenceWhileLoadingThreadCreatesObjects)
{
    EnsureEngineClassesRegistered();
    std::vector<Object*> mainObjects;
    for (int i = 0; i < 32; ++i)
        mainObjects.push_back(
            Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault));

    std::atomic<bool> done{false};
    std::vector<Object*> loaded;
    std::thread loader(
        [&]
        {
            for (int i = 0; i < 4000; ++i)
                loaded.push_back(Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject,
                                                         kCreateObjectFromLoadingThread));
            done.store(true, std::memory_order_release);
        });

    int failures = 0;
    while (!done.load(std::memory_order_acquire))
    {
        for (Object* object : mainObjects)
            failures += DereferenceInstanceID(object->GetInstanceID()) != object;
    }
    loader.join();
    EXPECT_EQ(0, failures);
    for (Object* object : loaded)
        EXPECT_EQ(object, DereferenceInstanceID(object->GetInstanceID()));
    for (Object* object : loaded)
        DeleteObject(object);
    for (Object* object : mainObjects)
        DeleteObject(object);
}

// A few live IDs, each erased and replaced by a new one over and over: the new
// IDs take the buckets the erased ones leave. A lock-free lookup of an ID being
// erased may answer null, never the object of the ID that took its bucket.
TEST(InstanceIDMap, StressAnErasedBucketTakenByAnotherIDNeverAnswersWithItsObject)
{
    InstanceIDMap map(64);
    Mutex lock;
    constexpr int kLive = 8;
    constexpr int kRounds = 500000;
    std::atomic<int32_t> current[kLive];
    for (int i = 0; i < kLive; ++i)
    {
        current[i] = 2 * (i + 1);
        map.Insert(current[i], Token(current[i]));
    }
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            int32_t next = 1000;
            for (int round = 0; round < kRounds; ++round, next += 2)
            {
                std::atomic<int32_t>& slot = current[round % kLive];
                MutexLock guard(lock);
                map.Erase(slot.load());
                map.Insert(next, Token(next));
                slot = next;
            }
            done = true;
        });
    int64_t wrong = 0;
    while (!done)
    {
        for (const std::atomic<int32_t>& slot : current)
        {
            const int32_t id = slot.load();
            Object* found = map.Find(id);
            wrong += found != nullptr && found != Token(id);
        }
    }
    loader.join();
    EXPECT_EQ(0, wrong);
}
