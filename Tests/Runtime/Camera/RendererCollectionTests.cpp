// The list of the loaded scenes' renderers: each once, derived classes included,
// persistent renderers and other objects left out, behind what the list held.

#include "Runtime/Camera/RendererCollection.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using RendererCollectionTest = RenderingTest;

TEST_F(RendererCollectionTest, ListsEachSceneRendererOnceBehindWhatTheListHeld)
{
    dynamic_array<Renderer*> none(kMemTempAlloc);
    CollectNonPersistentRenderers(none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.capacity(), 0u);

    TestRenderer& first = MakeRenderer("first", Vector3f{});
    TestRenderer& second = MakeRenderer("second", Vector3f{1, 0, 0});
    TestRenderer& persistent = MakeRenderer("persistent", Vector3f{2, 0, 0});
    persistent.SetPersistentFlag(true);

    Renderer* sentinel = &persistent;
    dynamic_array<Renderer*> listed(kMemTempAlloc);
    listed.push_back(sentinel);
    CollectNonPersistentRenderers(listed);
    persistent.SetPersistentFlag(false);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], sentinel); // what the list held stays first
    EXPECT_EQ(std::count(listed.begin() + 1, listed.end(), &first), 1);
    EXPECT_EQ(std::count(listed.begin() + 1, listed.end(), &second), 1);
}
} // namespace
