// The toolkit's game-object helpers on real engine objects: children added under
// a parent, found by name, and components found or made.

#include "Game/ADV/Data/ToolKit.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

using namespace BehaviourTests;
using RovedEngine::Vector3;
using Zurad::Str;
using Zurad::ToolKit;
using ManagedTransform = RovedEngine::Transform;

namespace
{
// Checks ToolKit's search and creation helpers against real engine objects. Each test builds a
// small tree of native GameObjects with MakeObject, then crosses to the managed side through
// TransformOf, because the helpers take managed transforms. Results are compared by identity,
// which tells a component that was found from one newly made.
class ToolKitComponentTest : public ScriptTest
{
protected:
    static ManagedTransform* TransformOf(GameObject& gameObject)
    {
        // The wrapper is created on first use. The cast is unchecked and relies on a native
        // Transform being wrapped as a managed Transform.
        return reinterpret_cast<ManagedTransform*>(ToManaged(GetOrCreateScriptingWrapper(gameObject.GetTransform())));
    }
};

TEST_F(ToolKitComponentTest, FindChildAllSearchesDepthFirst)
{
    GameObject& root = MakeObject("Root");
    GameObject& first = MakeObject("First", root.GetTransform());
    GameObject& deep = MakeObject("Target", first.GetTransform());
    // A second match directly under Root, nearer than the first: a breadth-first search would
    // return this one and fail the test.
    MakeObject("Target", root.GetTransform());
    ManagedTransform* found = ToolKit::FindChildAll(TransformOf(root), Str("Target"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetNativePtr(), deep.GetTransform()); // the first child's grandchild comes first
    EXPECT_EQ(ToolKit::FindChildAll(TransformOf(root), Str("Root")), nullptr); // not itself
}

TEST_F(ToolKitComponentTest, ComponentsAreFoundBeforeTheyAreMade)
{
    GameObject& parent = MakeObject("Parent");
    ManagedTransform* parentTransform = TransformOf(parent);
    // The parent has no children yet, so this call must add one, named after the script's full
    // class name. The repeated call below returns the same component and the child count stays 1.
    auto* made = ToolKit::GetComponentInChildrenCreateIfMissing<BaseScript>(parentTransform);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(parentTransform->get_childCount(), 1);
    EXPECT_EQ(Zurad::Utf8(made->get_gameObject()->get_name()), "BehaviourTests.BaseScript");
    EXPECT_EQ(ToolKit::GetComponentInChildrenCreateIfMissing<BaseScript>(parentTransform), made);
    EXPECT_EQ(parentTransform->get_childCount(), 1);

    ManagedTransform* childTransform = made->get_transform();
    // The child carries a BaseScript but its parent has none yet, so a search that began at the
    // child itself would not give null.
    EXPECT_EQ(ToolKit::GetComponentInAncestors<BaseScript>(childTransform), nullptr); // itself not examined
    auto* onParent = ToolKit::GetComponentCreateIfMissing<BaseScript>(parentTransform->get_gameObject());
    EXPECT_EQ(ToolKit::GetComponentCreateIfMissing<BaseScript>(parentTransform->get_gameObject()), onParent);
    EXPECT_EQ(ToolKit::GetComponentInAncestors<BaseScript>(childTransform), onParent);
}

TEST_F(ToolKitComponentTest, AddedChildrenTakeTheGivenLocalValues)
{
    GameObject& parent = MakeObject("Parent");
    ManagedTransform* parentTransform = TransformOf(parent);
    // The parent is scaled and moved so that local and world values differ. Were the given
    // position taken as a world one, the child's local x would be (1 - 10) / 2 = -4.5 instead of
    // 1, and its local y scale 0.5 instead of 1.
    parentTransform->set_localScale(Vector3{2, 2, 2});
    parentTransform->set_localPosition(Vector3{10, 0, 0});
    auto* script = ToolKit::AddChildGameObjectComponent<BaseScript>(parentTransform, Str("Child"),
                                                                            Vector3{1, 2, 3}, Vector3{1, 1, 1});
    ManagedTransform* child = script->get_transform();
    EXPECT_EQ(child->get_parent(), parentTransform);
    Vector3 position = child->get_localPosition();
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.z, 3);
    EXPECT_EQ(child->get_localScale().y, 1);
}
} // namespace
