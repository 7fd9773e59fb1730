#include "Runtime/Loading/PendingObjectTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace
{
// A fake object pointer that tells which ID an entry was made for.
Object* ObjectFor(int32_t instanceID)
{
    return reinterpret_cast<Object*>(uintptr_t(instanceID) * 16);
}

PendingObject& InsertFor(PendingObjectTable& table, int32_t instanceID)
{
    PendingObject& entry = table.Insert(instanceID);
    entry.object = ObjectFor(instanceID);
    entry.readRequested = uint8_t(instanceID & 1);
    entry.readComplete = uint8_t((instanceID >> 1) & 1);
    return entry;
}

// Every ID of the model is found with its own fields, and the visit meets
// exactly the model's IDs.
void ExpectSameContents(PendingObjectTable& table, const std::map<int32_t, bool>& model)
{
    ASSERT_EQ(model.size(), table.Size());
    for (const auto& [instanceID, unused] : model)
    {
        const PendingObject* entry = table.Find(instanceID);
        ASSERT_NE(nullptr, entry) << instanceID;
        EXPECT_EQ(instanceID, entry->instanceID);
        EXPECT_EQ(ObjectFor(instanceID), entry->object) << "an entry moved by an erasure keeps its fields";
        EXPECT_EQ(uint8_t((instanceID >> 1) & 1), entry->readComplete);
    }
    std::map<int32_t, bool> visited;
    table.ForEach([&](PendingObject& entry) { visited[entry.instanceID] = true; });
    EXPECT_EQ(model, visited);
}
} // namespace

TEST(PendingObjectTableTest, FindsWhatWasInsertedThroughGrowthErasureAndShrinking)
{
    // ID patterns a load produces (a scene's dense block, IDs handed out one by
    // one) and ones that land in the same buckets (strides of whole tables).
    struct Case
    {
        const char* name;
        int32_t first;
        int32_t stride;
    };
    const Case cases[] = {
        {"dense block", 1000, 2},
        {"from the first ID", 2, 2},
        {"table strides", 2, 1 << 16},
        {"group strides", 4, 1 << 10},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PendingObjectTable table;
        std::map<int32_t, bool> model;
        const int32_t count = 5000;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t instanceID = test.first + i * test.stride;
            InsertFor(table, instanceID);
            model[instanceID] = true;
        }
        ExpectSameContents(table, model);
        EXPECT_EQ(nullptr, table.Find(test.first - test.stride));
        EXPECT_EQ(nullptr, table.Find(test.first + count * test.stride));
        EXPECT_EQ(nullptr, table.Find(PendingObjectTable::kEmptyKey));
        EXPECT_EQ(nullptr, table.Find(PendingObjectTable::kDeletedKey));

        // Erasing all but every tenth, front to back, then inserting again
        // shrinks the table; erased IDs are gone, the rest are still found.
        for (int32_t i = 0; i < count; ++i)
        {
            if (i % 10 == 0)
                continue;
            const int32_t instanceID = test.first + i * test.stride;
            table.Erase(*table.Find(instanceID));
            model.erase(instanceID);
        }
        const uint32_t bucketsBefore = table.GetBucketCount();
        InsertFor(table, 7);
        model[7] = true;
        EXPECT_LT(table.GetBucketCount(), bucketsBefore);
        ExpectSameContents(table, model);
        EXPECT_EQ(nullptr, table.Find(test.first + test.stride));
    }
}

TEST(PendingObjectTableTest, AReservationIsMadeOnceAndGivenBackWhenTheTableEmpties)
{
    PendingObjectTable table;
    InsertFor(table, 2);
    table.Reserve(10000);
    const uint32_t reserved = table.GetBucketCount();
    EXPECT_GE(reserved, 2u * 10001u);

    // Erasures between the insertions (the main thread integrating while the
    // loading thread reads) neither shrink nor grow the reserved table.
    std::map<int32_t, bool> model = {{2, true}};
    for (int32_t i = 0; i < 10000; ++i)
    {
        const int32_t instanceID = 1000 + 2 * i;
        InsertFor(table, instanceID);
        model[instanceID] = true;
        if (i % 3 == 0)
        {
            table.Erase(*table.Find(instanceID));
            model.erase(instanceID);
        }
        ASSERT_EQ(reserved, table.GetBucketCount()) << "after " << i << " insertions";
    }
    ExpectSameContents(table, model);

    for (const auto& [instanceID, unused] : model)
        table.Erase(*table.Find(instanceID));
    EXPECT_EQ(0u, table.Size());
    InsertFor(table, 4);
    EXPECT_EQ(PendingObjectTable::kMinBucketCount, table.GetBucketCount()) << "an empty table keeps no reservation";
    ExpectSameContents(table, {{4, true}});

    table.Reserve(100);
    table.Clear();
    EXPECT_EQ(PendingObjectTable::kMinBucketCount, table.GetBucketCount());
    EXPECT_EQ(nullptr, table.Find(4));
}
