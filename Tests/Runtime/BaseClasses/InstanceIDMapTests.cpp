#include "Runtime/BaseClasses/InstanceIDHashTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The maps never dereference the pointers they store, so tests use tokens.
Object* Token(int32_t id)
{
    return reinterpret_cast<Object*>(uintptr_t(0x10000) + uintptr_t(uint32_t(id)) * 16);
}

int32_t RuntimeID(int i)
{
    return -12 - 2 * i;
}

// Every pair the map visits, by ID.
std::map<int32_t, Object*> VisitedPairs(const InstanceIDMap& map)
{
    std::map<int32_t, Object*> pairs;
    map.ForEach([&](int32_t id, Object* object) { EXPECT_TRUE(pairs.emplace(id, object).second) << id; });
    return pairs;
}
} // namespace

// ---- The fallback hash table ----

TEST(InstanceIDHashTable, FindInsertErase)
{
    InstanceIDHashTable table;
    EXPECT_EQ(nullptr, table.Find(5));
    EXPECT_TRUE(table.Insert(5, Token(5)));
    EXPECT_FALSE(table.Insert(5, Token(6))); // present: keeps the first object
    EXPECT_EQ(Token(5), table.Find(5));
    EXPECT_TRUE(table.Insert(-13, Token(-13)));
    EXPECT_EQ(2u, table.GetLiveCount());
    EXPECT_TRUE(table.Erase(5));
    EXPECT_FALSE(table.Erase(5));
    EXPECT_EQ(nullptr, table.Find(5));
    EXPECT_EQ(Token(-13), table.Find(-13));
    EXPECT_EQ(1u, table.GetLiveCount());
    EXPECT_TRUE(table.Insert(5, Token(7))); // reuses a deleted bucket
    EXPECT_EQ(Token(7), table.Find(5));
}

TEST(InstanceIDHashTable, AfterADeletionTheNextInsertShrinksTo4096AndFindsEveryLiveID)
{
    InstanceIDHashTable table(131072);
    EXPECT_EQ(131072u, table.GetBucketCount());
    for (int i = 0; i < 1001; ++i)
        table.Insert(RuntimeID(i), Token(RuntimeID(i)));
    table.Erase(RuntimeID(1000)); // 1,000 live
    EXPECT_EQ(131072u, table.GetBucketCount());

    table.Insert(4243, Token(4243));
    EXPECT_EQ(4096u, table.GetBucketCount());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Token(RuntimeID(i)), table.Find(RuntimeID(i))) << i;
    EXPECT_EQ(Token(4243), table.Find(4243));
    EXPECT_EQ(nullptr, table.Find(RuntimeID(1000)));
    EXPECT_EQ(1001u, table.GetLiveCount());
}

TEST(InstanceIDHashTable, GrowsPastHalfFullAndNeverShrinksBelow32)
{
    InstanceIDHashTable table;
    for (int i = 0; i < 16; ++i)
        table.Insert(2 * i + 1, Token(2 * i + 1));
    EXPECT_EQ(32u, table.GetBucketCount()); // exactly half full
    table.Insert(33, Token(33));
    EXPECT_EQ(64u, table.GetBucketCount());

    for (int i = 0; i <= 16; ++i)
        table.Erase(2 * i + 1);
    table.Insert(101, Token(101));
    EXPECT_EQ(32u, table.GetBucketCount());
    EXPECT_EQ(Token(101), table.Find(101));

    // Deleted buckets count as used until a rebuild drops them.
    InstanceIDHashTable churn;
    for (int i = 0; i < 200; ++i)
    {
        churn.Insert(2 * i + 1, Token(2 * i + 1));
        churn.Erase(2 * i + 1);
    }
    EXPECT_EQ(32u, churn.GetBucketCount());
    EXPECT_EQ(0u, churn.GetLiveCount());
}

TEST(InstanceIDHashTable, ForEachVisitsLivePairsOnly)
{
    InstanceIDHashTable table;
    for (int id = 1; id <= 11; id += 2)
        table.Insert(id, Token(id));
    table.Erase(5);
    int sum = 0, count = 0;
    table.ForEach(
        [&](int32_t id, Object* object)
        {
            EXPECT_EQ(Token(id), object);
            sum += id;
            ++count;
        });
    EXPECT_EQ(5, count);
    EXPECT_EQ(1 + 3 + 7 + 9 + 11, sum);
}

// ---- The map: direct pages and the fallback ----

// IDs at the edges of the pages and of the dense ranges, and the IDs that go to the
// fallback, stored together: each is found with its own object, visited under its
// own ID, and erased alone. The direct IDs fill three pages per sign: 0, 1 and the last.
TEST(InstanceIDMap, EveryIDIsFoundVisitedAndErasedInItsPlace)
{
    const int32_t ids[] = {
        0,
        2,
        -2,
        -12, // the first slots of either sign
        1022,
        1024,
        -1024,
        -1026, // the last slot of page 0 and the first of page 1, per sign
        (1 << 25) - 2,
        -(1 << 25), // the last direct ID of either sign
        1 << 25,
        -(1 << 25) - 2, // the first IDs beyond
        1,
        -1,
        7201, // odd
        INT32_MAX - 1,
        INT32_MAX,
        INT32_MIN,
        INT32_MIN + 1,
    };
    InstanceIDMap map;
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, map.Find(id)) << "the empty map: " << id;
    EXPECT_TRUE(VisitedPairs(map).empty());

    std::map<int32_t, Object*> expected;
    for (int32_t id : ids)
    {
        EXPECT_TRUE(map.Insert(id, Token(id))) << id;
        expected.emplace(id, Token(id));
    }
    EXPECT_EQ(6u, map.GetPageCount());
    EXPECT_EQ(uint32_t(std::size(ids)), map.GetLiveCount());
    EXPECT_EQ(expected, VisitedPairs(map));

    for (int32_t id : ids)
    {
        ASSERT_EQ(Token(id), map.Find(id)) << id;
        // Wrapping at the ends of the ID range: also absent.
        for (int32_t neighbour : {int32_t(uint32_t(id) - 2), int32_t(uint32_t(id) + 2)})
        {
            if (expected.count(neighbour) == 0)
            {
                EXPECT_EQ(nullptr, map.Find(neighbour)) << neighbour;
            }
        }
    }

    for (int32_t id : ids)
    {
        EXPECT_TRUE(map.Erase(id)) << id;
        EXPECT_FALSE(map.Erase(id)) << id;
        expected.erase(id);
        EXPECT_EQ(nullptr, map.Find(id)) << id;
        EXPECT_EQ(expected, VisitedPairs(map)) << "after erasing " << id;
    }
    EXPECT_EQ(0u, map.GetPageCount());
    EXPECT_EQ(0u, map.GetLiveCount());
}

// An erased ID inserted again answers its new object; inserting a present ID keeps
// the first. A page's last erasure frees it and the next insertion allocates it again.
TEST(InstanceIDMap, AnErasedIDIsReusedWithItsNewObject)
{
    struct Case
    {
        int32_t id;
        uint32_t pages; // while the ID is stored
    };
    const Case cases[] = {{-12, 1}, {4, 1}, {-1026, 1}, {7201, 0}, {1 << 26, 0}};
    for (const Case& c : cases)
    {
        InstanceIDMap map;
        Object* first = Token(c.id);
        Object* second = Token(c.id + 1);
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_TRUE(map.Insert(c.id, first)) << c.id;
            EXPECT_FALSE(map.Insert(c.id, second)) << c.id;
            EXPECT_EQ(first, map.Find(c.id)) << c.id;
            EXPECT_EQ(c.pages, map.GetPageCount()) << c.id;
            EXPECT_TRUE(map.Erase(c.id)) << c.id;
            EXPECT_EQ(nullptr, map.Find(c.id)) << c.id;
            EXPECT_EQ(0u, map.GetPageCount()) << c.id;
            std::swap(first, second);
        }
        EXPECT_EQ(0u, map.GetLiveCount()) << c.id;
    }
}

// Absent IDs in every place a lookup can end: nothing found, nothing erased,
// nothing allocated.
TEST(InstanceIDMap, AbsentIDsAreNeitherFoundNorErased)
{
    InstanceIDMap map;
    ASSERT_TRUE(map.Insert(4, Token(4))); // the positive directory's first pages, page 0 allocated
    const int32_t absent[] = {
        6,       // an empty slot of an allocated page
        4096,    // a page of the directory, not allocated
        1 << 24, // beyond the directory
        -4,      // the negative sign, which has no directory yet
        5,       // odd: the empty fallback
    };
    for (int32_t id : absent)
    {
        EXPECT_EQ(nullptr, map.Find(id)) << id;
        EXPECT_FALSE(map.Erase(id)) << id;
    }
    EXPECT_EQ(1u, map.GetPageCount());
    EXPECT_EQ(1u, map.GetLiveCount());
    EXPECT_EQ(Token(4), map.Find(4));
    // Only real erasures count: a reader that kept pointers relies on the count.
    EXPECT_EQ(0u, map.GetEraseCount());
    ASSERT_TRUE(map.Insert(5, Token(5)));
    EXPECT_TRUE(map.Erase(4));
    EXPECT_TRUE(map.Erase(5));
    EXPECT_EQ(2u, map.GetEraseCount());
}

// Runtime and file objects in thousands, then erasures that empty whole pages and
// thin out the others: the scan visits exactly the live pairs and only the pages
// still holding some.
TEST(InstanceIDMap, ScanAfterDeletionsVisitsTheLivePairsOnly)
{
    InstanceIDMap map;
    std::map<int32_t, Object*> expected;
    auto insert = [&](int32_t id)
    {
        ASSERT_TRUE(map.Insert(id, Token(id))) << id;
        expected.emplace(id, Token(id));
    };
    for (int i = 0; i < 2000; ++i)
    {
        insert(RuntimeID(i)); // slots 5 .. 2004: pages 0 to 3
        insert(2 * (i + 1));  // slots 1 .. 2000: pages 0 to 3
    }
    for (int32_t id : {3, 99, 1 << 27, -(1 << 27)})
        insert(id);
    EXPECT_EQ(8u, map.GetPageCount());

    std::vector<int32_t> erased;
    for (const auto& [id, object] : expected)
    {
        const bool runtimePage1 = id <= -1026 && id >= -2048;
        if (runtimePage1 || (id % 3 == 0 && id != 0) || id == (1 << 27))
            erased.push_back(id);
    }
    for (int32_t id : erased)
    {
        ASSERT_TRUE(map.Erase(id)) << id;
        expected.erase(id);
    }
    EXPECT_EQ(7u, map.GetPageCount()) << "the runtime IDs' page 1 is freed";
    EXPECT_EQ(uint32_t(expected.size()), map.GetLiveCount());
    EXPECT_EQ(expected, VisitedPairs(map));
}

// IDs far beyond the dense ranges, as a damaged file can name, and spread wide:
// they take no page and no directory; the fallback finds them all.
TEST(InstanceIDMap, SparseHugeIDsTakeNoPages)
{
    InstanceIDMap map;
    std::vector<int32_t> ids;
    for (int i = 0; i < 500; ++i)
    {
        ids.push_back((1 << 25) + i * 4000000);
        ids.push_back(-(1 << 25) - 2 - i * 4000000);
    }
    for (int32_t id : ids)
        ASSERT_TRUE(map.Insert(id, Token(id))) << id;
    EXPECT_EQ(0u, map.GetPageCount());
    EXPECT_EQ(uint32_t(ids.size()), map.GetLiveCount());
    for (int32_t id : ids)
        ASSERT_EQ(Token(id), map.Find(id)) << id;
    EXPECT_EQ(ids.size(), VisitedPairs(map).size());
}

// ---- Concurrency ----

// The main thread looks objects up without the lock while a loading thread
// inserts under it: even IDs into pages (allocating them and growing the
// directory), odd ones into the fallback (rebuilding it many times over). Every ID
// that was present before must be found, and every ID the loader published must be
// found with its own object.
TEST(InstanceIDMap, StressLockFreeReadsWhileLoadingThreadInsertsAndRebuilds)
{
    InstanceIDMap map;
    Mutex lock;
    constexpr int kPresent = 64;
    constexpr int kInserted = 60000;
    for (int i = 0; i < kPresent; ++i)
    {
        map.Insert(RuntimeID(i), Token(RuntimeID(i)));
        map.Insert(2 * i + 1, Token(2 * i + 1));
    }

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
        {
            failures += map.Find(RuntimeID(i)) != Token(RuntimeID(i));
            failures += map.Find(2 * i + 1) != Token(2 * i + 1);
        }
        const int last = published.load(std::memory_order_acquire);
        const int32_t id = 100000 + last;
        Object* found = map.Find(id);
        failures += found != Token(id) && found != nullptr; // erased meanwhile, or its own object
    }
    loader.join();
    EXPECT_EQ(0, failures);
    EXPECT_EQ(uint32_t(2 * kPresent + kInserted - kInserted / 3), map.GetLiveCount());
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

// A few live IDs, each erased and replaced by a new one over and over: in the
// fallback the new IDs take the buckets the erased ones leave; with IDs a page
// apart every erasure frees a page and every insertion allocates one; with
// neighbouring IDs the slots of a page turn over and the pages left behind are
// freed. A lock-free lookup of an ID being erased may answer null, never the
// object of another ID.
TEST(InstanceIDMap, StressAnErasedEntryTakenByAnotherIDNeverAnswersWithItsObject)
{
    struct Case
    {
        const char* name;
        int32_t first;
        int32_t stride;
        int rounds;
    };
    const Case cases[] = {
        {"fallback buckets", 1001, 2, 500000},
        {"a page per ID", 1024, 1024, 4000}, // the pages freed meanwhile are kept until the main thread writes
        {"neighbouring IDs", 2, 2, 500000},
    };
    for (const Case& c : cases)
    {
        InstanceIDMap map;
        Mutex lock;
        constexpr int kLive = 8;
        std::atomic<int32_t> current[kLive];
        for (int i = 0; i < kLive; ++i)
        {
            current[i] = c.first + c.stride * i;
            map.Insert(current[i], Token(current[i]));
        }
        std::atomic<bool> done{false};
        std::thread loader(
            [&]
            {
                int32_t next = c.first + c.stride * kLive;
                for (int round = 0; round < c.rounds; ++round)
                {
                    std::atomic<int32_t>& slot = current[round % kLive];
                    MutexLock guard(lock);
                    map.Erase(slot.load());
                    map.Insert(next, Token(next));
                    slot = next;
                    next += c.stride;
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
        EXPECT_EQ(0, wrong) << c.name;
    }
}
