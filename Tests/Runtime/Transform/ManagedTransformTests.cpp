// The managed Transform's composed members over the engine's transforms.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BehaviourTests;
using RovedEngine::Quaternion;
using RovedEngine::Space;
using RovedEngine::Vector3;
using ManagedTransform = RovedEngine::Transform;

namespace
{
// A quarter turn about the y axis: x goes to -z.
constexpr Quaternion kQuarterTurnAboutY{0.0f, 0.70710677f, 0.0f, 0.70710677f};
constexpr float kValueTolerance = 1e-5f;
constexpr float kDegreeTolerance = 1e-3f;

class ManagedTransformTest : public ScriptTest
{
protected:
    static ManagedTransform* TransformOf(GameObject& gameObject)
    {
        return reinterpret_cast<ManagedTransform*>(ToManaged(GetOrCreateScriptingWrapper(gameObject.GetTransform())));
    }
    static void ExpectNear(Vector3 actual, Vector3 expected)
    {
        EXPECT_NEAR(actual.x, expected.x, kValueTolerance);
        EXPECT_NEAR(actual.y, expected.y, kValueTolerance);
        EXPECT_NEAR(actual.z, expected.z, kValueTolerance);
    }
    // Angles come back through a float conversion: a few thousandths of a degree off.
    static void ExpectNearDegrees(Vector3 actual, Vector3 expected)
    {
        EXPECT_NEAR(actual.x, expected.x, kDegreeTolerance);
        EXPECT_NEAR(actual.y, expected.y, kDegreeTolerance);
        EXPECT_NEAR(actual.z, expected.z, kDegreeTolerance);
    }
    static void ExpectNear(Quaternion actual, Quaternion expected)
    {
        EXPECT_NEAR(actual.x, expected.x, kValueTolerance);
        EXPECT_NEAR(actual.y, expected.y, kValueTolerance);
        EXPECT_NEAR(actual.z, expected.z, kValueTolerance);
        EXPECT_NEAR(actual.w, expected.w, kValueTolerance);
    }
};
} // namespace

TEST_F(ManagedTransformTest, TranslateMovesAlongWorldAxesOrTheTransformsTurnedAxes)
{
    ManagedTransform* transform = TransformOf(MakeObject("Mover"));
    transform->set_rotation(kQuarterTurnAboutY);
    transform->set_localScale(Vector3{2.0f, 2.0f, 2.0f});

    transform->Translate(Vector3{1.0f, 0.0f, 0.0f}, Space::World);
    ExpectNear(transform->get_position(), Vector3{1.0f, 0.0f, 0.0f});

    // Its own x axis points along world -z; the scale does not stretch the step.
    transform->set_position(Vector3{0.0f, 0.0f, 0.0f});
    transform->Translate(Vector3{1.0f, 0.0f, 0.0f});
    ExpectNear(transform->get_position(), Vector3{0.0f, 0.0f, -1.0f});
}

TEST_F(ManagedTransformTest, RotateTurnsAboutTheOwnAxesOrTheWorldAxes)
{
    // Tipped forward a quarter turn about x: its own y axis lies along world z,
    // its forward along world -y.
    ManagedTransform* own = TransformOf(MakeObject("OwnAxes"));
    ManagedTransform* world = TransformOf(MakeObject("WorldAxes"));
    own->set_eulerAngles(Vector3{90.0f, 0.0f, 0.0f});
    world->set_eulerAngles(Vector3{90.0f, 0.0f, 0.0f});
    ExpectNear(own->get_forward(), Vector3{0.0f, -1.0f, 0.0f});

    // About its own y axis (the default space) the forward swings to world x;
    // about the world y axis the forward, lying on that axis, stays put.
    own->Rotate(Vector3{0.0f, 90.0f, 0.0f});
    world->Rotate(Vector3{0.0f, 90.0f, 0.0f}, Space::World);
    ExpectNear(own->get_forward(), Vector3{1.0f, 0.0f, 0.0f});
    ExpectNear(world->get_forward(), Vector3{0.0f, -1.0f, 0.0f});
    const Quaternion tipped = Quaternion::Euler(90.0f, 0.0f, 0.0f);
    ExpectNear(own->get_rotation(), tipped * kQuarterTurnAboutY);
    ExpectNear(world->get_rotation(), kQuarterTurnAboutY * tipped);
}

TEST_F(ManagedTransformTest, RotateWithSelfTurnsTheLocalRotationUnderARotatedParent)
{
    GameObject& parentObject = MakeObject("Parent");
    ManagedTransform* parent = TransformOf(parentObject);
    ManagedTransform* child = TransformOf(MakeObject("Child", parentObject.GetTransform()));
    parent->set_rotation(kQuarterTurnAboutY);

    child->Rotate(Vector3{0.0f, 90.0f, 0.0f}, Space::Self);
    ExpectNear(child->get_localRotation(), kQuarterTurnAboutY);
    // The parent's quarter turn and the child's own add up to a half turn.
    ExpectNear(child->get_forward(), Vector3{0.0f, 0.0f, -1.0f});
}

TEST_F(ManagedTransformTest, EulerAnglesReadBackInDegreesBetweenZeroAnd360)
{
    GameObject& parentObject = MakeObject("Parent");
    ManagedTransform* parent = TransformOf(parentObject);
    ManagedTransform* child = TransformOf(MakeObject("Child", parentObject.GetTransform()));
    parent->set_eulerAngles(Vector3{0.0f, 90.0f, 0.0f});
    ExpectNear(parent->get_rotation(), kQuarterTurnAboutY);

    // A negative local angle reads back as its positive equivalent; the world
    // angles add the parent's turn.
    child->set_localEulerAngles(Vector3{0.0f, -30.0f, 0.0f});
    ExpectNearDegrees(child->get_localEulerAngles(), Vector3{0.0f, 330.0f, 0.0f});
    ExpectNearDegrees(child->get_eulerAngles(), Vector3{0.0f, 60.0f, 0.0f});
    ExpectNear(child->get_forward(), Vector3{std::sin(1.0471976f), 0.0f, std::cos(1.0471976f)});

    parent->set_eulerAngles(Vector3{30.0f, 45.0f, 60.0f});
    ExpectNearDegrees(parent->get_eulerAngles(), Vector3{30.0f, 45.0f, 60.0f});
}

TEST_F(ManagedTransformTest, LookAtATargetTurnsTowardsItUnlessTheTargetIsGone)
{
    ManagedTransform* looker = TransformOf(MakeObject("Looker"));
    GameObject& targetObject = MakeObject("Target");
    ManagedTransform* target = TransformOf(targetObject);
    target->set_position(Vector3{5.0f, 0.0f, 0.0f});

    looker->LookAt(target);
    ExpectNear(looker->get_rotation(), kQuarterTurnAboutY);

    looker->set_rotation(Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    looker->LookAt(static_cast<ManagedTransform*>(nullptr));
    DestroyNow(targetObject);
    looker->LookAt(target);
    ExpectNear(looker->get_rotation(), Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(ManagedTransformTest, TheParentPropertyKeepsTheWorldPlacementAndWarnsNothingForAPlainTransform)
{
    ManagedTransform* parent = TransformOf(MakeObject("Parent"));
    ManagedTransform* child = TransformOf(MakeObject("Child"));
    parent->set_position(Vector3{3.0f, 0.0f, 0.0f});
    child->set_position(Vector3{1.0f, 2.0f, 0.0f});

    LogCapture capture;
    child->set_parent(parent);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(child->get_parent(), parent);
    ExpectNear(child->get_position(), Vector3{1.0f, 2.0f, 0.0f});
    ExpectNear(child->get_localPosition(), Vector3{-2.0f, 2.0f, 0.0f});
}

TEST_F(ManagedTransformTest, TheChildEnumeratorRereadsTheCountAtEveryStep)
{
    GameObject& parentObject = MakeObject("Parent");
    ManagedTransform* parent = TransformOf(parentObject);
    // Managed code walks the children through the enumerable interface.
    auto* enumerable = ri2var::Cast<System::Collections::IEnumerable>(reinterpret_cast<System::Object*>(parent));
    System::Collections::IEnumerator* walk = enumerable->GetEnumerator();
    EXPECT_FALSE(walk->MoveNext());
    auto* enumerator = reinterpret_cast<ManagedTransform::ChildEnumerator*>(walk);

    MakeObject("A", parentObject.GetTransform());
    enumerator->Reset();
    // Before the first step there is no current child.
    EXPECT_EQ(ManagedExceptionOf([&] { enumerator->get_Current(); }),
              "RovedEngine.RovedException: Transform child out of bounds");
    ASSERT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(enumerator->get_Current(), reinterpret_cast<System::Object*>(parent->GetChild(0)));
    // A child added during the walk is reached.
    MakeObject("B", parentObject.GetTransform());
    ASSERT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(ri2var::StringToUTF8(reinterpret_cast<ManagedTransform*>(enumerator->get_Current())->get_name()), "B");
    EXPECT_FALSE(enumerator->MoveNext());

    EXPECT_EQ(parent->FindChild(ri2var::StringNew("B")), parent->Find(ri2var::StringNew("B")));
    EXPECT_EQ(parent->FindChild(ri2var::StringNew("C")), nullptr);
}
