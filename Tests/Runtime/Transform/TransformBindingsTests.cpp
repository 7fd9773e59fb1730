// The transform internal calls as scripts reach them: a transform's children,
// find by path, re-parenting and refusals, values crossing by reference, moves and
// turns in their spaces, a destroyed transform, and an added rect transform.

#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using ManagedTransform = RovedEngine::Transform;

namespace
{
const char kOutOfBounds[] = "RovedEngine.RovedException: Transform child out of bounds";
// Exceptions are compared as whole strings of type name, colon, space and message. Nothing follows
// the space here, so an exception with a message of its own would not match.
const char kEmptyNullReference[] = "System.NullReferenceException: ";

// Lets native test code call the managed transform methods the way scripts do. Wrap goes from a
// game object to its managed transform and Native goes back, so results can be compared by native
// address.
class TransformBindingsTest : public ScriptTest
{
protected:
    // Asks for the existing wrapper first, so repeated calls for one object give the same pointer
    // and wrappers can be compared directly. The cast holds because the wrapper is made for the
    // game object's transform.
    static ManagedTransform* Wrap(GameObject& gameObject)
    {
        return reinterpret_cast<ManagedTransform*>(GetOrCreateScriptingWrapper(gameObject.GetTransform()));
    }
    // Passes null through, so a failed Find or a missing parent can be compared with nullptr. The
    // wrapper of a destroyed transform gives null as well, because its native pointer is cleared.
    static ::Transform* Native(ManagedTransform* transform)
    {
        return transform != nullptr ? static_cast<::Transform*>(transform->GetNativePtr()) : nullptr;
    }
    static System::String* Text(const char* text) { return ri2var::StringNew(text); }
};
} // namespace

// The root has a child "a" with a child "b", and next to it a child whose name is itself "a/b".
// The path "a/b" could mean either, which is what the cases below settle.
TEST_F(TransformBindingsTest, ChildrenAndFindFollowThePathRules)
{
    GameObject& root = MakeObject("Root");
    GameObject& a = MakeObject("a", root.GetTransform());
    GameObject& b = MakeObject("b", a.GetTransform());
    GameObject& slashed = MakeObject("a/b", root.GetTransform());
    ManagedTransform* rootWrapper = Wrap(root);
    ManagedTransform* aWrapper = Wrap(a);

    EXPECT_EQ(rootWrapper->get_childCount(), 2);
    EXPECT_EQ(Native(rootWrapper->GetChild(0)), a.GetTransform());
    EXPECT_EQ(rootWrapper->GetChild(0), aWrapper) << "the cached wrapper comes back";
    EXPECT_EQ(Native(rootWrapper->GetChild(1)), slashed.GetTransform());
    // One below the range, the first index past the two children, and the largest integer: each
    // has to be refused, not wrapped or clamped.
    for (int32_t index : {-1, 2, int32_t(0x7fffffff)})
        EXPECT_EQ(ManagedExceptionOf([&] { rootWrapper->GetChild(index); }), kOutOfBounds) << index;

    struct Case
    {
        ManagedTransform* from;
        const char* path;
        ::Transform* expected;
    };
    // An empty path gives the starting transform, and ".." climbs one level, giving null above a
    // root. "a/b" is split at the slash and reaches the nested b, never the sibling with the slash
    // in its name.
    const std::vector<Case> cases = {
        {rootWrapper, "", root.GetTransform()},
        {aWrapper, "..", root.GetTransform()},
        {rootWrapper, "..", nullptr},
        {rootWrapper, "a/b", b.GetTransform()},
        {Wrap(b), "../..", root.GetTransform()},
        {rootWrapper, "a/c", nullptr},
        {Wrap(slashed), "", slashed.GetTransform()},
        {aWrapper, "b", b.GetTransform()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Native(c.from->Find(Text(c.path))), c.expected) << Native(c.from)->GetName() << " " << c.path;
    EXPECT_EQ(Native(rootWrapper->Find(nullptr)), root.GetTransform()) << "a null path reads as empty";

    // A single child named "a/b" is never reached by that path.
    GameObject& lone = MakeObject("Lone");
    // With no child named "a" the first step of the path already fails, and the full name is not
    // tried instead.
    MakeObject("a/b", lone.GetTransform());
    EXPECT_EQ(Wrap(lone)->Find(Text("a/b")), nullptr);

    EXPECT_EQ(Native(Wrap(b)->get_root()), root.GetTransform());
    EXPECT_TRUE(Wrap(b)->IsChildOf(rootWrapper));
    // A transform counts as its own child here, so callers that want true descendants must exclude
    // equality themselves.
    EXPECT_TRUE(rootWrapper->IsChildOf(rootWrapper));
    EXPECT_FALSE(rootWrapper->IsChildOf(aWrapper));
    EXPECT_EQ(ManagedExceptionOf([&] { rootWrapper->IsChildOf(nullptr); }), kEmptyNullReference);
}

// Follows one child through attaching, detaching and attaching again, with numbers chosen so that
// keeping local values and keeping world values give different results.
TEST_F(TransformBindingsTest, ReparentingKeepsLocalOrWorldValuesAndDetachesAllChildren)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& child = MakeObject("Child");
    ManagedTransform* parentWrapper = Wrap(parent);
    ManagedTransform* childWrapper = Wrap(child);
    parentWrapper->set_position({10.0f, 0.0f, 0.0f});
    childWrapper->set_localPosition({1.0f, 2.0f, 3.0f});

    // False keeps the local values, so the child jumps to the parent's space: its x becomes 10 + 1
    // = 11 in the world.
    childWrapper->SetParent(parentWrapper, false);
    EXPECT_EQ(childWrapper->get_parent(), parentWrapper);
    const RovedEngine::Vector3 local = childWrapper->get_localPosition();
    EXPECT_EQ((std::vector<float>{local.x, local.y, local.z}), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(childWrapper->get_position().x, 11.0f);

    childWrapper->SetParent(nullptr);
    EXPECT_EQ(childWrapper->get_parent(), nullptr);
    EXPECT_FLOAT_EQ(childWrapper->get_position().x, 11.0f) << "the one-argument form keeps the world position";
    // The property setter keeps the world position too. The child stays at x = 11 under a parent
    // at 10, so its local x becomes 11 - 10 = 1.
    childWrapper->set_parentInternal(parentWrapper);
    EXPECT_FLOAT_EQ(childWrapper->get_localPosition().x, 1.0f);

    GameObject& second = MakeObject("Second", parent.GetTransform());
    GameObject& third = MakeObject("Third", parent.GetTransform());
    // The order was Child, Second, Third and is now Third, Child, Second. Moving Third to index 2
    // below restores the first order.
    Wrap(third)->SetAsFirstSibling();
    EXPECT_EQ(Native(parentWrapper->GetChild(0)), third.GetTransform());
    Wrap(third)->SetSiblingIndex(2);
    EXPECT_EQ(Native(parentWrapper->GetChild(2)), third.GetTransform());

    // Moves the parent after the children are attached, so their world heights depend on it;
    // Child, at local y = 2, is now at 5 + 2 = 7. Detaching must keep that height and not fall
    // back to the local 2.
    parentWrapper->set_position({0.0f, 5.0f, 0.0f});
    const std::vector<GameObject*> children = {&child, &second, &third};
    std::vector<float> heights;
    // Recorded before the detaching, since the values to compare with cannot be computed from the
    // parent afterwards.
    for (GameObject* attached : children)
        heights.push_back(Wrap(*attached)->get_position().y);
    parentWrapper->DetachChildren();
    EXPECT_EQ(parentWrapper->get_childCount(), 0);
    for (size_t i = 0; i < children.size(); ++i)
    {
        EXPECT_EQ(children[i]->GetTransform()->GetParent(), nullptr);
        EXPECT_FLOAT_EQ(Wrap(*children[i])->get_position().y, heights[i]) << children[i]->GetName() << " stays";
    }
}

// While a game object is being activated or deactivated its hierarchy is locked, and a script
// callback is the way to get into that moment.
TEST_F(TransformBindingsTest, DetachChildrenDuringAnActivationStopsAtTheFirstRefusal)
{
    GameObject& parent = MakeObject("Parent");
    for (const char* name : {"One", "Two", "Three"})
        MakeObject(name, parent.GetTransform());
    MessageRecorder& recorder = AddComponent<MessageRecorder>(parent);
    ManagedTransform* parentWrapper = Wrap(parent);
    // Runs inside SetActive(false) below, while the parent is still being deactivated.
    recorder.onDeactivated = [&](MessageRecorder&, int32_t) { parentWrapper->DetachChildren(); };

    LogCapture log;
    parent.SetActive(false);
    // All three children are still attached, yet the message appears once and not three times: the
    // walk gives up after the first child that cannot be detached.
    EXPECT_EQ(parent.GetTransform()->GetChildrenCount(), 3u);
    EXPECT_EQ(log.CountContaining("Cannot change GameObject hierarchy while activating or deactivating the parent."),
              1u);
}

// The parent has scale 2 and x = 1, the child local x = 1, and neither is turned at first. The
// child is therefore at 1 + 2 * 1 = 3, and the checks that follow build on that.
TEST_F(TransformBindingsTest, ValuesCrossByReferenceAndLookAtKeepsItsRotationAtItsOwnPosition)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& child = MakeObject("Child", parent.GetTransform());
    ManagedTransform* parentWrapper = Wrap(parent);
    ManagedTransform* childWrapper = Wrap(child);
    parentWrapper->set_localScale({2.0f, 2.0f, 2.0f});
    parentWrapper->set_position({1.0f, 0.0f, 0.0f});
    childWrapper->set_localPosition({1.0f, 0.0f, 0.0f});

    EXPECT_FLOAT_EQ(childWrapper->get_position().x, 3.0f);
    EXPECT_FLOAT_EQ(childWrapper->get_lossyScale().y, 2.0f);
    // A point takes scale and position, a vector takes scale only, and a direction takes neither:
    // a y of 1 becomes 2 as a point or a vector but stays 1 as a direction.
    EXPECT_FLOAT_EQ(childWrapper->TransformPoint({0.0f, 1.0f, 0.0f}).y, 2.0f);
    // The way back: taking away the child's position leaves (0, 2, 0), and dividing by the scale
    // of 2 gives y = 1.
    EXPECT_FLOAT_EQ(childWrapper->InverseTransformPoint({3.0f, 2.0f, 0.0f}).y, 1.0f);
    EXPECT_FLOAT_EQ(childWrapper->TransformVector({0.0f, 1.0f, 0.0f}).y, 2.0f);
    EXPECT_FLOAT_EQ(childWrapper->TransformDirection({0.0f, 1.0f, 0.0f}).y, 1.0f);
    EXPECT_FLOAT_EQ(childWrapper->InverseTransformVector({0.0f, 2.0f, 0.0f}).y, 1.0f);
    // m03 is the x of the translation column, so it equals the world x of 3. In the inverse
    // matrix, m00 is the reciprocal of the scale, 1 / 2.
    EXPECT_FLOAT_EQ(childWrapper->get_localToWorldMatrix().m03, 3.0f);
    EXPECT_FLOAT_EQ(childWrapper->get_worldToLocalMatrix().m00, 0.5f);

    // A quarter turn around y: half the angle is 45 degrees, whose sine and cosine are both
    // 0.7071.
    const RovedEngine::Quaternion turned{0.0f, 0.70710677f, 0.0f, 0.70710677f};
    childWrapper->set_localRotation(turned);
    EXPECT_FLOAT_EQ(childWrapper->get_rotation().y, turned.y);
    childWrapper->LookAt(childWrapper->get_position());
    EXPECT_FLOAT_EQ(childWrapper->get_localRotation().y, turned.y) << "no direction: unchanged";
    // Seen from (3, 0, 0) the target lies along (0, 0, 10), the default forward axis, so the
    // quarter turn is undone and the rotation becomes the identity with w = 1.
    childWrapper->LookAt({3.0f, 0.0f, 10.0f});
    EXPECT_NEAR(childWrapper->get_rotation().w, 1.0f, 1e-6f) << "looking down +z";
    EXPECT_TRUE(childWrapper->get_hasChanged());
}

TEST_F(TransformBindingsTest, TranslationAndRotationFollowTheirSpaceAndADeadTargetIsNotLookedAt)
{
    GameObject& object = MakeObject("Mover");
    ManagedTransform* mover = Wrap(object);
    using RovedEngine::Space;
    // A quarter turn around y, and a scale the local moves must ignore.
    mover->set_rotation({0.0f, 0.70710677f, 0.0f, 0.70710677f});
    mover->set_localScale({3.0f, 3.0f, 3.0f});
    mover->Translate({1.0f, 0.0f, 0.0f}, Space::World);
    EXPECT_NEAR(mover->get_position().x, 1.0f, 1e-6f);
    EXPECT_NEAR(mover->get_position().z, 0.0f, 1e-6f);
    // The quarter turn sends own x to world -z, so the object goes from (1, 0, 0) to (1, 0, -1).
    // It moves by 1 and not by 3, as the scale has no part in it.
    mover->Translate({1.0f, 0.0f, 0.0f}, Space::Self); // own x points along world -z
    EXPECT_NEAR(mover->get_position().x, 1.0f, 1e-6f);
    EXPECT_NEAR(mover->get_position().z, -1.0f, 1e-6f);

    // Turning around the object's own x tilts it; around the world x it turns the
    // same way only when its axes are the world's.
    mover->set_rotation({0.0f, 0.70710677f, 0.0f, 0.70710677f});
    mover->Rotate({90.0f, 0.0f, 0.0f}); // Self by default
    const RovedEngine::Vector3 selfForward = mover->get_forward();
    // Back to the same start, so the two results differ only by the space. In that pose the
    // forward axis points along world x.
    mover->set_rotation({0.0f, 0.70710677f, 0.0f, 0.70710677f});
    mover->Rotate({90.0f, 0.0f, 0.0f}, Space::World);
    const RovedEngine::Vector3 worldForward = mover->get_forward();
    EXPECT_NEAR(selfForward.y, -1.0f, 1e-5f) << "own x turns the forward axis down";
    EXPECT_NEAR(worldForward.x, 1.0f, 1e-5f) << "world x leaves a forward along world x alone";

    GameObject& gone = MakeObject("Gone");
    // The wrapper has to be fetched while the object is alive; after the destruction it still
    // exists, but without a native transform.
    ManagedTransform* target = Wrap(gone);
    DestroyNow(gone);
    const RovedEngine::Quaternion before = mover->get_rotation();
    // A destroyed target is quietly ignored, and the rotation stays as it was. IsChildOf, by
    // contrast, raises an exception for a destroyed argument.
    EXPECT_EQ(ManagedExceptionOf([&] { mover->LookAt(target); }), "no exception");
    EXPECT_EQ(mover->get_rotation().y, before.y);

    // A transform without children: the first step ends the walk.
    auto* children = mover->GetEnumerator();
    EXPECT_FALSE(ri2var::CallVirtual<&System::Collections::IEnumerator::MoveNext>(children));
}

// The wrapper outlives its native transform, so each call has to notice the missing object by
// itself. A new internal call belongs in the list below, as nothing else adds it.
TEST_F(TransformBindingsTest, EveryCallOnADestroyedTransformRaisesAnEmptyNullReference)
{
    GameObject& parent = MakeObject("Parent");
    // Static so that the lambdas below can use them without a capture. They are assigned apart
    // from the declaration, because a static initializer would run just once even if the test is
    // repeated in the same process.
    static ManagedTransform* dead;
    static ManagedTransform* live;
    live = Wrap(parent);
    GameObject& doomed = MakeObject("Doomed");
    dead = Wrap(doomed);
    DestroyNow(doomed);
    // Checked first, since the calls below would otherwise change a living transform and fail for
    // the wrong reason.
    ASSERT_EQ(dead->GetNativePtr(), nullptr);

    const std::vector<std::function<void()>> calls = {
        [] { dead->get_position(); },
        [] { dead->set_position({}); },
        [] { dead->get_localPosition(); },
        [] { dead->set_localPosition({}); },
        [] { dead->get_rotation(); },
        [] {
            dead->set_rotation({0, 0, 0, 1});
        },
        [] { dead->get_localRotation(); },
        [] {
            dead->set_localRotation({0, 0, 0, 1});
        },
        [] { dead->get_localScale(); },
        [] { dead->set_localScale({}); },
        [] { dead->get_lossyScale(); },
        [] { dead->get_worldToLocalMatrix(); },
        [] { dead->get_localToWorldMatrix(); },
        [] { dead->TransformDirection({}); },
        [] { dead->TransformVector({}); },
        [] { dead->InverseTransformVector({}); },
        [] { dead->TransformPoint({}); },
        [] { dead->InverseTransformPoint({}); },
        [] { dead->get_parentInternal(); },
        [] { dead->set_parentInternal(live); },
        [] { dead->SetParent(live, false); },
        [] { dead->get_root(); },
        [] { dead->get_childCount(); },
        [] { dead->GetChild(0); },
        [] { dead->DetachChildren(); },
        [] { dead->SetAsFirstSibling(); },
        [] { dead->SetSiblingIndex(0); },
        [] { dead->Find(ri2var::StringNew("")); },
        [] { dead->IsChildOf(live); },
        [] { dead->get_hasChanged(); },
        [] {
            dead->LookAt({1, 0, 0}, {0, 1, 0});
        },
    };
    // The index is part of the message because the calls carry no names; it is the position in the
    // list, counted from 0.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(ManagedExceptionOf(calls[i]), kEmptyNullReference) << "call " << i;
    // A destroyed parent argument may be null: it makes the transform a root.
    EXPECT_EQ(ManagedExceptionOf([] { live->SetParent(dead, true); }), "no exception");
    // Here the argument is needed for an answer, so a destroyed one is refused just like the null
    // passed in the children test.
    EXPECT_EQ(ManagedExceptionOf([] { live->IsChildOf(dead); }), kEmptyNullReference);
}

// Adding a rect transform replaces the plain transform of the game object, and scripts must not go
// on seeing the old one.
TEST_F(TransformBindingsTest, AnAddedRectTransformIsTheTransformScriptsReachFromThen)
{
    // Runs once with no transform wrapper made beforehand and once with the wrappers of the plain
    // transforms already handed out, the case where a stale one could come back.
    for (bool wrappedBefore : {false, true})
    {
        auto* parent = ri2var::New<RovedEngine::GameObject>(Text("Parent"));
        auto* child = ri2var::New<RovedEngine::GameObject>(Text("Child"));
        if (wrappedBefore)
        {
            // The results are dropped on purpose: the calls matter only for creating the wrappers
            // before the rect transforms are added.
            parent->get_transform();
            child->get_transform();
        }
        auto* parentRect = parent->AddComponent<RovedEngine::RectTransform>();
        auto* childRect = child->AddComponent<RovedEngine::RectTransform>();
        ASSERT_NE(parentRect, nullptr);
        EXPECT_EQ(parent->get_transform(), parentRect) << wrappedBefore;
        EXPECT_EQ(parentRect->get_transform(), parentRect) << wrappedBefore;

        // Both transforms are fetched through the game objects, not through the pointers from
        // AddComponent, so the link is made with whatever scripts would reach.
        child->get_transform()->SetParent(parent->get_transform(), false);
        EXPECT_EQ(parent->get_transform()->get_childCount(), 1) << wrappedBefore;
        EXPECT_EQ(parent->get_transform()->GetChild(0), childRect) << wrappedBefore;
        EXPECT_EQ(childRect->get_parent(), parentRect) << wrappedBefore;
        // The anchored position is measured from the anchors to the pivot. As the anchors fall on
        // the parent's pivot, which is its local origin, the offset equals the local position of
        // (10, 20).
        childRect->set_localPosition({10.0f, 20.0f, 0.0f});
        const RovedEngine::Vector2 anchored = childRect->get_anchoredPosition();
        EXPECT_EQ((std::vector<float>{anchored.x, anchored.y}), (std::vector<float>{10.0f, 20.0f}))
            << "the anchors sit at the parent's pivot";
        // Destroys the parent with its child, which also leaves nothing behind for the second
        // pass. The managed wrapper can still be asked afterwards, and its native pointer is null.
        RovedEngine::Object::DestroyImmediate(parent);
        EXPECT_EQ(childRect->GetNativePtr(), nullptr) << "the child went with its parent";
    }
}

// ---- RovedEngine.Object ----
