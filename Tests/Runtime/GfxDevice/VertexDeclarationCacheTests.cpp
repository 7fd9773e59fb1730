/*
 * Tests a cache that turns vertex layouts into declarations while several threads look them up. A
 * new declaration is first pending, and MergePendingDeclarations moves it to the published set
 * without changing its address. A subclass supplies creation and deletion and counts both, which
 * lets the tests prove that a layout is created once however many threads ask for it.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class CountingCache : public VertexDeclarationCache
{
public:
    // Clearing has to happen here: once the base destructor runs, virtual calls no longer reach
    // this class's DeleteVertexDeclaration.
    ~CountingCache() override { ClearDeclarations(); }
    // Atomic because lookups on different threads can create declarations at the same time.
    std::atomic<int32_t> created{0};
    std::atomic<int32_t> deleted{0};

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout&) override
    {
        created.fetch_add(1);
        // Slow enough that a second thread asking for the same layout arrives meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return new VertexDeclaration();
    }
    void DeleteVertexDeclaration(VertexDeclaration* declaration) override
    {
        deleted.fetch_add(1);
        delete declaration;
    }
};

VertexChannelsLayout LayoutNumber(int n)
{
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // The offset and the dimension together encode n: 0 gives offset 12 and dimension 1, 205 gives
    // offset 17 and dimension 2. Splitting it keeps the offset within a byte.
    layout.channels[kShaderChannelTexCoord0] = {0, uint8_t(12 + n % 200), kChannelFormatFloat, uint8_t(1 + n / 200)};
    return layout;
}

TEST(VertexDeclarationCache, TwoThreadsAskingForOneNewLayoutGetOneDeclaration)
{
    CountingCache cache;
    const VertexChannelsLayout layout = LayoutNumber(0);
    // Each thread writes its own element, and the elements are read after the joins, so no lock is
    // needed.
    VertexDeclaration* seen[2] = {};
    std::thread first([&] { seen[0] = cache.GetVertexDeclaration(layout); });
    std::thread second([&] { seen[1] = cache.GetVertexDeclaration(layout); });
    first.join();
    second.join();
    EXPECT_EQ(cache.created.load(), 1);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(cache.GetPendingCount(), 1u);

    cache.MergePendingDeclarations();
    EXPECT_EQ(cache.GetPendingCount(), 0u);
    EXPECT_EQ(cache.GetPublishedCount(), 1u);
    // Found among the published declarations now, yet it is the same pointer: callers may keep a
    // declaration across a merge.
    EXPECT_EQ(cache.GetVertexDeclaration(layout), seen[0]);
    EXPECT_EQ(cache.created.load(), 1);
}

TEST(VertexDeclarationCache, UnusedChannelBytesMakeADifferentKey)
{
    CountingCache cache;
    VertexChannelsLayout a = LayoutNumber(1);
    VertexChannelsLayout b = a;
    b.channels[kShaderChannelTangent].offset = 40; // dimension 0: unused, yet part of the key
    EXPECT_NE(cache.GetVertexDeclaration(a), cache.GetVertexDeclaration(b));
    cache.ClearDeclarations();
    // No merge has run, so this also shows that clearing deletes declarations that are still
    // pending.
    EXPECT_EQ(cache.deleted.load(), 2);
    EXPECT_EQ(cache.GetPublishedCount(), 0u);
}

// Lookups on several threads while the owner merges: run under TSan at merge.
TEST(VertexDeclarationCache, LookupsRaceWithCreationAndMerges)
{
    CountingCache cache;
    constexpr int kLayouts = 64;
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    // One row per thread, sized in advance, so the readers never write to shared elements.
    std::vector<std::vector<VertexDeclaration*>> found(4, std::vector<VertexDeclaration*>(kLayouts));
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 50; ++round)
                    for (int i = 0; i < kLayouts; ++i)
                    {
                        VertexDeclaration* declaration =
                            cache.GetVertexDeclaration(LayoutNumber((i * 7 + t) % kLayouts));
                        VertexDeclaration*& first = found[size_t(t)][size_t((i * 7 + t) % kLayouts)];
                        if (first == nullptr)
                            first = declaration;
                        // A failed ASSERT leaves just this lambda, ending one reader; the others
                        // go on and the joins still return.
                        ASSERT_EQ(first, declaration);
                    }
            });
    std::thread merger(
        [&]
        {
            while (!stop.load())
                cache.MergePendingDeclarations();
        });
    for (std::thread& reader : readers)
        reader.join();
    // Stopped after the readers have finished, so merges overlap their whole run.
    stop.store(true);
    merger.join();
    EXPECT_EQ(cache.created.load(), kLayouts);
    for (int i = 0; i < kLayouts; ++i)
        for (int t = 1; t < 4; ++t)
            EXPECT_EQ(found[size_t(t)][size_t(i)], found[0][size_t(i)]);
}
} // namespace
