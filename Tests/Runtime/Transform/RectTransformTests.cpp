/*
 * Checks the native rect transform on real object trees built by the SceneObjectTest fixture.
 * Anchors, size delta and anchored position are written through the setters, then the resulting
 * rectangles and local positions are compared with figures worked out by hand. Other tests count
 * the messages that reach recorder components, move an element to a new parent, and drive the
 * depth through the animation property binding. A recorder logs into a list shared by the whole
 * process, so tests that look at messages clear it after building their objects and before the
 * step they measure.
 */
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformPropertyBinding.h"
#include "Tests/Runtime/Transform/SceneObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using RectTransformTest = SceneObjectTest;

// Compares field by field with gtest's float tolerance; the label tells which case failed.
void ExpectRect(const Rectf& expected, const Rectf& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.width, actual.width) << what;
    EXPECT_FLOAT_EQ(expected.height, actual.height) << what;
}
} // namespace

// Each case gives the same rectangle twice: in the parent's space, and relative to the element's
// own pivot. The two differ by the local position.
TEST_F(RectTransformTest, AnchorsPlaceTheRectangleInTheParent)
{
    struct Case
    {
        const char* name;
        Vector2f parentSize; // the parent keeps the default pivot, so its rect is centred
        bool plainParent;
        Vector2f anchorMin, anchorMax, sizeDelta, anchoredPosition;
        Rectf inParent;
        Vector3f localPosition;
        Rectf rect;
    };
    // In "corner, offset" the parent's corner lies at (-200, -100), so the offset (15, 5) puts the
    // pivot at (-185, -95). Half of the 20 by 10 size taken off gives (-195, -100) in the parent.
    // In "plain parent" there is no rectangle to stretch over: anchors 0 to 1 add nothing, the
    // size is the size delta of 10 by 10, and parentSize isn't used.
    const Case cases[] = {
        {"defaults",
         {100, 100},
         false,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 100},
         {0, 0},
         {-50, -50, 100, 100},
         {0, 0, 0},
         {-50, -50, 100, 100}},
        {"stretched",
         {400, 200},
         false,
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         {-200, -100, 400, 200},
         {0, 0, 0},
         {-200, -100, 400, 200}},
        {"corner, offset",
         {400, 200},
         false,
         {0, 0},
         {0, 0},
         {20, 10},
         {15, 5},
         {-195, -100, 20, 10},
         {-185, -95, 0},
         {-10, -5, 20, 10}},
        {"plain parent",
         {400, 200},
         true,
         {0, 0},
         {1, 1},
         {10, 10},
         {3, 0},
         {-2, -5, 10, 10},
         {3, 0, 0},
         {-5, -5, 10, 10}},
    };
    for (const Case& c : cases)
    {
        GameObject& parent = MakeObject("Parent", nullptr, !c.plainParent);
        if (!c.plainParent)
            R(parent).SetSizeDelta(c.parentSize);
        GameObject& child = MakeObject("Child", &T(parent), true);
        UI::RectTransform& rect = R(child);
        rect.SetAnchorMin(c.anchorMin);
        rect.SetAnchorMax(c.anchorMax);
        rect.SetSizeDelta(c.sizeDelta);
        rect.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(c.inParent, rect.GetRectInParentSpace(), c.name);
        EXPECT_EQ(c.localPosition, rect.GetLocalPosition()) << c.name;
        ExpectRect(c.rect, rect.GetRect(), c.name);
        // Destroys this case's objects and empties the log, so each case starts with a fresh tree.
        // The closing SetUp leaves the fixture ready for gtest's own TearDown after the last case.
        TearDown();
        SetUp();
    }
}

// Covers two rules of the setters: a change within the tolerance is dropped without a message, and
// a write to the local position is carried over into the anchored position.
TEST_F(RectTransformTest, NearlyEqualValuesChangeNothingAndLocalMovesFoldIntoTheAnchoredPosition)
{
    GameObject& element = MakeObject("Element", nullptr, true);
    AddRecorder(element);
    UI::RectTransform& rect = R(element);
    MessageRecorder::Log().clear();
    // The difference of 0.00005 counts as no change, so the getter must still return 0.5 and not
    // the value passed in.
    rect.SetAnchorMin(Vector2f{0.5f + 5e-5f, 0.5f});
    EXPECT_EQ((Vector2f{0.5f, 0.5f}), rect.GetAnchorMin());
    EXPECT_TRUE(MessageRecorder::Log().empty());

    // The element has no parent and its anchors have nothing to refer to but the origin, so a
    // local x of 10 becomes an anchored x of 10.
    rect.SetLocalPosition(Vector3f{10, 0, 0});
    EXPECT_EQ((Vector2f{10, 0}), rect.GetAnchoredPosition());
    EXPECT_EQ((Vector3f{10, 0, 0}), rect.GetLocalPosition());
    ExpectRect(Rectf{-50, -50, 100, 100}, rect.GetRect(), "rect keeps its size around the pivot");
}

// Pins how many dimension messages each element gets from one resize of the top panel, through a
// child down to a grandchild.
TEST_F(RectTransformTest, ResizingAnElementTellsChangedChildrenOnceAndItselfTwice)
{
    GameObject& panel = MakeObject("Panel", nullptr, true);
    GameObject& left = MakeObject("Left", &T(panel), true);
    GameObject& right = MakeObject("Right", &T(panel), true);
    GameObject& centred = MakeObject("Centred", &T(panel), true);
    GameObject& inner = MakeObject("Inner", &T(left), true);
    for (GameObject* stretched : {&left, &right, &inner})
    {
        R(*stretched).SetAnchorMin(Vector2f{0, 0});
        R(*stretched).SetAnchorMax(Vector2f{1, 1});
        R(*stretched).SetSizeDelta(Vector2f{0, 0});
    }
    // Recorders are added after the anchors are set, and the log is cleared after that, so only
    // the resize below is counted.
    for (GameObject* gameObject : {&panel, &left, &right, &centred, &inner})
        AddRecorder(*gameObject);
    MessageRecorder::Log().clear();

    // The panel grows from its default 100 by 100. Left, Right and Inner stretch over their
    // parents and change with it, while Centred keeps its own size and its place at the middle.
    R(panel).SetSizeDelta(Vector2f{300, 200});

    const char* message = "OnRectTransformDimensionsChange";
    EXPECT_EQ(2, MessageRecorder::Count(message, "Panel"));
    EXPECT_EQ(1, MessageRecorder::Count(message, "Left"));
    EXPECT_EQ(1, MessageRecorder::Count(message, "Right"));
    EXPECT_EQ(1, MessageRecorder::Count(message, "Inner"));
    EXPECT_EQ(0, MessageRecorder::Count(message, "Centred")); // anchored at the pivot: same rect
    // Inner gets the new size through Left: 300 by 200 around a centred pivot starts at (-150,
    // -100).
    ExpectRect(Rectf{-150, -100, 300, 200}, R(inner).GetRect(), "grandchild follows");
}

// With stretched anchors the size depends on the parent, so keeping the size under a parent of
// another size means rewriting the size delta.
TEST_F(RectTransformTest, ReparentingWithWorldValuesKeepsSizeAndPlace)
{
    GameObject& from = MakeObject("From", nullptr, true);
    GameObject& to = MakeObject("To", nullptr, true);
    R(to).SetSizeDelta(Vector2f{400, 300});
    R(to).SetLocalPosition(Vector3f{30, 40, 0});
    GameObject& element = MakeObject("Element", &T(from), true);
    R(element).SetAnchorMin(Vector2f{0, 0});
    R(element).SetAnchorMax(Vector2f{1, 1});
    R(element).SetSizeDelta(Vector2f{0, 0});
    R(element).SetAnchoredPosition(Vector2f{5, 5});
    // Taken before the move: the position is (5, 5) and the size is the 100 by 100 of From.
    const Vector3f position = R(element).GetPosition();
    const Rectf rect = R(element).GetRect();

    ASSERT_TRUE(R(element).SetParent(&T(to), Transform::kWorldPositionStays));
    // The world position is compared with a small tolerance, because it is recomputed through the
    // new parent's offset of (30, 40).
    EXPECT_NEAR(position.x, R(element).GetPosition().x, 1e-4f);
    EXPECT_NEAR(position.y, R(element).GetPosition().y, 1e-4f);
    ExpectRect(rect, R(element).GetRect(), "same size");
    // The anchors still span the whole parent, so the size delta makes up the difference: 100 -
    // 400 = -300 and 100 - 300 = -200.
    EXPECT_EQ((Vector2f{-300, -200}), R(element).GetSizeDelta());
}

// Follows the binding through its steps: a property name gives a key, the key gives a binding
// type, and values are then read and written through a target.
TEST_F(RectTransformTest, TheAnimatedDepthIsTheOnlyBoundPropertyAndWritesWithoutMovingTheRectangle)
{
    RectTransformPropertyBinding binding;
    CurveBindingKey key;
    // The x component is refused, and so is z when the flag is true. Only z with the flag false
    // produces a key, whose attribute ID is the binding's path hash.
    EXPECT_FALSE(binding.GenerateBinding("m_LocalPosition.x", false, key));
    EXPECT_FALSE(binding.GenerateBinding("m_LocalPosition.z", true, key));
    ASSERT_TRUE(binding.GenerateBinding("m_LocalPosition.z", false, key));
    EXPECT_EQ(key.attributeID, binding.GetPathHash());

    GameObject& parent = MakeObject("canvas", nullptr, true);
    GameObject& child = MakeObject("panel", parent.GetTransform(), true);
    auto& rect = static_cast<UI::RectTransform&>(*child.GetTransform());
    rect.SetAnchoredPosition(Vector2f{10, 20});
    const Rectf before = rect.GetRect();

    CurveTarget target;
    EXPECT_EQ(binding.GetBindingType(child, key, target), kAnimationBindingFloat);
    // The target object is set by hand, so the reads and writes below go to this transform
    // whatever the lookup stored.
    target.targetObject = &rect;
    // Only z may change. The local x and y keep the 10 and 20 that came from the anchored
    // position.
    binding.SetFloatValue(target, 7.5f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(target), 7.5f);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().z, 7.5f);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().y, 20.0f);
    ExpectRect(before, rect.GetRect(), "rect after the depth changed");

    // A plain transform is not this binding's target.
    GameObject& plain = MakeObject("plain");
    // Reading from a transform that is not a rect transform gives 0 instead of a depth.
    target.targetObject = plain.GetTransform();
    EXPECT_FLOAT_EQ(binding.GetFloatValue(target), 0.0f);
    CurveBindingKey other;
    // An attribute ID other than the path hash must stay unbound, even on an object that has a
    // rect transform.
    other.attributeID = 1234;
    EXPECT_EQ(binding.GetBindingType(child, other, target), kAnimationBindingUnbound);
}
