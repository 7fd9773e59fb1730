// The renderer's bounds in its game object's transform space, as colliders read
// them when they fit themselves to what is drawn.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Tests/Runtime/Camera/RenderingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using RendererBoundsTest = RenderingTest;

// The components are checked one by one with EXPECT, so a wrong x does not hide a wrong y or z.
// The tolerance is absolute and takes up the float error a rotation leaves behind.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}
} // namespace

TEST_F(RendererBoundsTest, BoundsComeBackIntoTheTransformsSpaceWhateverItsPlaceInTheWorld)
{
    TestRenderer& renderer = MakeRenderer("drawn", Vector3f{5, 0, 0});
    Transform& transform = *renderer.GetGameObject().GetTransform();
    transform.SetLocalScale(Vector3f{2, 3, 4});
    // A quarter turn about y lays the x and z axes onto each other. The extent (0.5, 0.25, 1)
    // scales to (1, 0.75, 4) and turns to (4, 0.75, 1), so even an axis-aligned box in world space
    // stays tight and the way back can give the exact local box.
    transform.SetLocalRotation(QuaternionFromEulerRad(Vector3f{0.0f, 1.5707964f, 0.0f}, kRotationOrderZXY));
    renderer.SetLocalBounds(AABB{Vector3f{1, 0, 0}, Vector3f{0.5f, 0.25f, 1}});

    AABB bounds;
    ASSERT_TRUE(GetRendererBoundsInTransformSpace(renderer.GetGameObject(), bounds));
    ExpectVector(Vector3f{1, 0, 0}, bounds.m_Center, "center");
    ExpectVector(Vector3f{0.5f, 0.25f, 1}, bounds.m_Extent, "extent");
}

TEST_F(RendererBoundsTest, NothingDrawnGivesAZeroBoxAndFalse)
{
    TestRenderer& empty = MakeRenderer("empty", Vector3f{1, 2, 3});
    empty.SetLocalBounds(AABB{Vector3f{1, 1, 1}, Vector3f{0, 0, 0}});
    // Filled with nines so that the zeros below can only have been written by the call, even
    // though it returns false. The renderer's own centre of (1, 1, 1) must not come through
    // either.
    AABB bounds{Vector3f{9, 9, 9}, Vector3f{9, 9, 9}};
    EXPECT_FALSE(GetRendererBoundsInTransformSpace(empty.GetGameObject(), bounds));
    ExpectVector(Vector3f{0, 0, 0}, bounds.m_Center, "center");
    ExpectVector(Vector3f{0, 0, 0}, bounds.m_Extent, "extent");

    GameObject& bare = MakeObject("no renderer");
    EXPECT_FALSE(GetRendererBoundsInTransformSpace(bare, bounds));
}

TEST_F(RendererBoundsTest, AStaticallyBatchedRendererWhoseRootIsGoneDrawsWithTheHiddenIdentityTransform)
{
    TestRenderer& batched = MakeRenderer("batched", Vector3f{5, 0, 0});
    GameObject& root = MakeObject("root");
    batched.SetMaterialCount(1);
    batched.SetSubsetIndex(0, 0);
    batched.SetStaticBatchRoot(root.GetTransform()->GetInstanceID());
    // The batch root is held by instance ID, so after this the ID names an object that no longer
    // exists.
    DestroyObject(root);
    // Before the class's post-initialisation there is no identity transform to fall back on.
    EXPECT_EQ(batched.GetGameObject().GetTransform(), &batched.GetTransformForRendering());

    PostInitializeRendererClass();
    Transform& identity = batched.GetTransformForRendering();
    EXPECT_NE(batched.GetGameObject().GetTransform(), &identity);
    ExpectVector(Vector3f{0, 0, 0}, identity.GetPosition(), "identity position");
    EXPECT_EQ(61u, identity.GetGameObject().GetHideFlags());

    // A renderer that is not batched keeps its own transform.
    TestRenderer& plain = MakeRenderer("plain", Vector3f{0, 1, 0});
    EXPECT_EQ(plain.GetGameObject().GetTransform(), &plain.GetTransformForRendering());

    // Cleanup ends the fallback but leaves the identity object alive, since the reference to it is
    // still used below to destroy it.
    CleanupRendererClass();
    EXPECT_EQ(batched.GetGameObject().GetTransform(), &batched.GetTransformForRendering());
    // The fixture destroys only what it made.
    DestroyObjectWithChecks(&identity.GetGameObject(), true);
}
