/*
 * Hand-made node queues go through BuildRenderObjectLists, and the resulting opaque and
 * transparent lists are checked for their split, their order and their distances. BuildLists is
 * the common path: it builds the queue, passes it on with a view and returns both lists by value.
 * The views are made by hand, so the expected distances can be worked out on paper. The fixture at
 * the end takes its views from a real camera instead, to check which kind of sort
 * MakeRenderLoopView picks.
 */
#include "Runtime/Rendering/RenderLoop.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"
#include "Tests/Runtime/Rendering/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A camera at the origin looking down +z: view depth of a point is -z.
RenderLoopView ViewAlongZ(bool orthographicSort)
{
    RenderLoopView view;
    view.worldToCamera.SetIdentity();
    // A centre at world z 4 gets camera-space z -4, which the distance test expects back as view
    // depth 4.
    view.worldToCamera.Get(2, 2) = -1.0f;
    view.orthographicSort = orthographicSort;
    return view;
}

struct Lists
{
    dynamic_array<RenderObjectEntry> opaque{kMemTempJobAlloc};
    dynamic_array<RenderObjectEntry> transparent{kMemTempJobAlloc};
};

Lists BuildLists(HandMadeNodes& nodes, const RenderLoopView& view)
{
    Lists lists;
    BuildRenderObjectLists(nodes.Build(), view, ReplacementDescriptor{}, lists.opaque, lists.transparent);
    return lists;
}
} // namespace

TEST(RenderLoopListsTest, QueuesSplitAtTheLastOpaqueQueueAndShadowsOnlyNodesAreLeftOut)
{
    HandMadeNodes nodes;
    // 2500 is the last queue that still counts as opaque and 2501 the first transparent one; -1
    // means the material has no custom queue.
    nodes.AddNode({.customQueues = {2500, 2501, -1}});
    // Queue 1000 would land in the opaque list, so the opaque count of 2 below proves that the
    // flags kept the node out.
    nodes.AddNode({.customQueues = {1000}, .flags = 3u << 6}); // casts shadows only
    const Lists lists = BuildLists(nodes, ViewAlongZ(false));

    ASSERT_EQ(lists.opaque.size(), 2u);
    ASSERT_EQ(lists.transparent.size(), 1u);
    // 2500 comes before 2000 because building keeps material order; it does not sort by queue.
    EXPECT_EQ(lists.opaque[0].renderQueue, 2500);
    EXPECT_EQ(lists.opaque[1].renderQueue, 2000); // no custom queue, no shader: the geometry queue
    EXPECT_EQ(lists.transparent[0].renderQueue, 2501);
    // One entry per material in material order, all with the node's distances.
    EXPECT_EQ(lists.opaque[0].materialIndex, 0);
    EXPECT_EQ(lists.transparent[0].materialIndex, 1);
    EXPECT_EQ(lists.opaque[1].materialIndex, 2);
    EXPECT_EQ(lists.opaque[1].subsetIndex, 2);
    EXPECT_EQ(lists.opaque[0].sortDistance, lists.transparent[0].sortDistance);
    for (const RenderObjectEntry& entry : lists.opaque)
        EXPECT_EQ(entry.nodeIndex, 0u);
}

TEST(RenderLoopListsTest, DistancesAreSquaredOrAlongTheViewAxis)
{
    HandMadeNodes perspectiveNodes;
    perspectiveNodes.AddNode({.centre = {3.0f, 0.0f, 4.0f}});
    const Lists perspective = BuildLists(perspectiveNodes, ViewAlongZ(false));
    // The squared distance is 9 + 16 = 25, negated so that farther objects get smaller values. The
    // view depth ignores x and stays 4.
    EXPECT_FLOAT_EQ(perspective.opaque[0].sortDistance, -25.0f);
    EXPECT_FLOAT_EQ(perspective.opaque[0].viewDepth, 4.0f);

    HandMadeNodes orthographicNodes;
    orthographicNodes.AddNode({.centre = {3.0f, 0.0f, 4.0f}});
    const Lists orthographic = BuildLists(orthographicNodes, ViewAlongZ(true));
    // With the orthographic sort the sideways offset of 3 plays no part: only the depth 4 counts,
    // again negated.
    EXPECT_FLOAT_EQ(orthographic.opaque[0].sortDistance, -4.0f);
}

TEST(RenderLoopListsTest, NodeWithoutAFiniteCentreSortsAsTheFarthest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (bool orthographic : {false, true})
        for (const Vector3f& centre : {Vector3f{nan, 0.0f, 1.0f}, Vector3f{inf, 0.0f, -inf}})
        {
            HandMadeNodes nodes;
            nodes.AddNode({.centre = centre});
            const Lists lists = BuildLists(nodes, ViewAlongZ(orthographic));
            EXPECT_FALSE(std::isnan(lists.opaque[0].sortDistance));
            // Distances are negated, so minus infinity is the farthest value possible. A NaN would
            // compare false with everything and break the ordering a sort relies on.
            EXPECT_EQ(lists.opaque[0].sortDistance, -inf) << "orthographic " << orthographic;
        }
}

class RenderLoopViewTest : public RenderingTest
{
};

TEST_F(RenderLoopViewTest, TransparencySortModeOverridesTheProjection)
{
    struct Case
    {
        bool orthographicCamera;
        int32_t sortMode;
        bool expectedOrthographicSort;
    };
    // Mode 0 follows the camera's projection, mode 1 forces the perspective sort even on an
    // orthographic camera, and mode 2 forces the orthographic sort on a perspective one.
    const Case cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}, {false, 2, true}};
    Camera& camera = MakeCamera("Camera");
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.orthographicCamera);
        camera.SetTransparencySortMode(c.sortMode);
        EXPECT_EQ(MakeRenderLoopView(camera).orthographicSort, c.expectedOrthographicSort)
            << "orthographic camera " << c.orthographicCamera << ", mode " << c.sortMode;
    }
}
