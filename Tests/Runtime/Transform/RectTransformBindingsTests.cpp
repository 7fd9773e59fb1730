// RovedEngine.RectTransform as scripts reach it: the stored vectors through the
// caller's value slots, the computed rectangle, and the driven-properties event.

#include "Managed/Engine/Transform/RectTransform.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ManagedRectTransform = RovedEngine::RectTransform;
using RovedEngine::Vector2;

namespace
{
// The tests act on the managed objects a script would hold; the two helpers cross between such an
// object and the native transform behind it.
class RectTransformBindingsTest : public ScriptTest
{
protected:
    // Creates a native game object through the fixture and returns the scripting wrapper of its
    // transform. The third argument of MakeObject asks for a rect transform, which is what makes
    // the cast to ManagedRectTransform hold.
    ManagedRectTransform* MakeRect(const char* name, Transform* parent = nullptr)
    {
        GameObject& gameObject = MakeObject(name, parent, true);
        return reinterpret_cast<ManagedRectTransform*>(GetOrCreateScriptingWrapper(gameObject.GetTransform()));
    }
    static UI::RectTransform& Native(ManagedRectTransform* transform)
    {
        // The cast expects a wrapper from MakeRect, whose native object is a UI::RectTransform.
        // The wrapper allocated by hand in the null-reference test has no native object and must
        // not be passed here.
        return *static_cast<UI::RectTransform*>(transform->GetNativePtr());
    }
};

// Unpacks a vector into a container that gtest can compare and print, so a failure shows both
// numbers. The comparison is exact, with no tolerance.
std::vector<float> Components(Vector2 v)
{
    return {v.x, v.y};
}

// Records the order in which the event's subscribers ran.
std::vector<std::string>* s_Calls = nullptr;
// The subscribers are plain functions given to MakeDelegate as template arguments, so they can't
// capture the test's vector and reach it through s_Calls.
void FirstSubscriber(ManagedRectTransform*)
{
    s_Calls->push_back("first");
}
// Records whether the event's argument arrived, so the test notices if the driven transform is
// lost between the sender and a subscriber.
void SecondSubscriber(ManagedRectTransform* driven)
{
    s_Calls->push_back(driven != nullptr ? "second with driven" : "second");
}
} // namespace

// Writes each stored vector through its setter, reads it back through its getter, then checks the
// rectangle that the five values produce together.
TEST_F(RectTransformBindingsTest, StoredVectorsRoundTripAndTheRectFollows)
{
    ManagedRectTransform* parent = MakeRect("Canvas");
    // Canvas has no parent, so its size delta is its size: 300 by 200.
    parent->set_sizeDelta({300, 200});
    ManagedRectTransform* panel = MakeRect("Panel", &Native(parent));

    using Getter = Vector2 (ManagedRectTransform::*)();
    using Setter = void (ManagedRectTransform::*)(Vector2);
    struct Case
    {
        const char* name;
        Setter set;
        Getter get;
        Vector2 value;
    };
    // The cases build on one another, since they all write to the same panel. After the last one
    // the panel holds every value in the table, and the rectangle below depends on that.
    const Case cases[] = {
        {"anchorMin", &ManagedRectTransform::set_anchorMin, &ManagedRectTransform::get_anchorMin, {0, 0}},
        {"anchorMax", &ManagedRectTransform::set_anchorMax, &ManagedRectTransform::get_anchorMax, {1, 1}},
        {"sizeDelta", &ManagedRectTransform::set_sizeDelta, &ManagedRectTransform::get_sizeDelta, {-20, -10}},
        {"pivot", &ManagedRectTransform::set_pivot, &ManagedRectTransform::get_pivot, {0, 1}},
        {"anchoredPosition",
         &ManagedRectTransform::set_anchoredPosition,
         &ManagedRectTransform::get_anchoredPosition,
         {5, -5}},
    };
    for (const Case& c : cases)
    {
        (panel->*c.set)(c.value);
        EXPECT_EQ(Components((panel->*c.get)()), Components(c.value)) << c.name;
    }

    // Stretched over the parent less the size delta, placed from the top-left pivot.
    const RovedEngine::Rect rect = panel->get_rect();
    // Width is 300 - 20 = 280 and height is 200 - 10 = 190. The rectangle is relative to the
    // pivot, so with pivot (0, 1) x is -0 * 280 = 0 and y is -1 * 190 = -190. The anchored
    // position (5, -5) doesn't show in it.
    EXPECT_EQ(std::vector<float>({rect.x, rect.y, rect.width, rect.height}),
              std::vector<float>({0, -190, 280, 190}));
}

// SetSizeWithCurrentAnchors reaches a size by changing one component of the size delta: the wanted
// size less the part of the parent that the anchors span on that axis.
TEST_F(RectTransformBindingsTest, SizingAlongAnAxisKeepsTheAnchorsAndTheOtherAxis)
{
    ManagedRectTransform* parent = MakeRect("Canvas");
    parent->set_sizeDelta({300, 200});
    ManagedRectTransform* stretched = MakeRect("Stretched", &Native(parent));
    stretched->set_anchorMin({0, 0.5f});
    stretched->set_anchorMax({1, 0.5f});
    stretched->set_sizeDelta({-20, 30});
    ManagedRectTransform* root = MakeRect("Root");
    root->set_sizeDelta({10, 20});
    struct Case
    {
        ManagedRectTransform* rect;
        int32_t axis;
        float size;
        std::vector<float> sizeDelta;
    };
    // The order matters for the two stretched cases. The first gives 100 - 300 * (1 - 0) = -200 on
    // x, and the second expects that -200 to be still there after y is set to 40 - 200 * (0.5 -
    // 0.5) = 40.
    const Case cases[] = {
        {stretched, 0, 100, {-200, 30}}, // stretched over the parent's 300
        {stretched, 1, 40, {-200, 40}},  // anchors together on y: the size itself
        {root, 0, 100, {100, 20}},       // no rect-transform parent: the size itself
    };
    for (const Case& c : cases)
    {
        c.rect->SetSizeWithCurrentAnchors(c.axis, c.size);
        EXPECT_EQ(Components(c.rect->get_sizeDelta()), c.sizeDelta) << c.axis << " " << c.size;
    }
    // The size asked for on x comes back as the computed width: the parent's 300 plus the size
    // delta of -200.
    EXPECT_EQ(stretched->get_rect().width, 100);
    EXPECT_EQ(Components(stretched->get_anchorMin()), (std::vector<float>{0, 0.5f}));

    // The anchored position with the local depth as z, written back the same way.
    stretched->set_anchoredPositionWithDepth({5, 6, 7});
    const RovedEngine::Vector3 depth = stretched->get_anchoredPositionWithDepth();
    EXPECT_EQ(std::vector<float>({depth.x, depth.y, depth.z}), std::vector<float>({5, 6, 7}));
    // x and y land in the ordinary anchored position, while z goes to the local position checked
    // next.
    EXPECT_EQ(Components(stretched->get_anchoredPosition()), (std::vector<float>{5, 6}));
    EXPECT_EQ(stretched->get_localPosition().z, 7);
}

TEST_F(RectTransformBindingsTest, TheParentPropertyOfARectTransformWarnsOnceAndStillReparents)
{
    ManagedRectTransform* canvas = MakeRect("Canvas");
    ManagedRectTransform* panel = MakeRect("Panel");
    // The capture starts after both objects exist, so it counts only what the parent setter logs.
    LogCapture capture;
    panel->set_parent(canvas);
    EXPECT_EQ(capture.CountContaining("Consider using the SetParent method instead"), 1u);
    // The total is checked besides the matching text, so a second, different message would fail
    // the test too.
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(panel->get_parent(), canvas);

    // The method form is what the warning recommends: it says nothing.
    capture.Clear();
    // Passing null detaches the panel and makes it a root again, which get_parent then reports as
    // null.
    panel->SetParent(nullptr, false);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(panel->get_parent(), nullptr);
}

TEST_F(RectTransformBindingsTest, ARectTransformWithoutNativeObjectRaisesAnEmptyNullReference)
{
    // ObjectNew only allocates the managed object, so no native transform stands behind it and
    // each accessor below has to raise.
    auto* unbound = reinterpret_cast<ManagedRectTransform*>(ri2var::ObjectNew(ri2var::ClassOf<ManagedRectTransform>()));
    // Wrapping the calls in std::function lets getters and a setter with an argument share one
    // table.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"get_rect", [&] { unbound->get_rect(); }},
        {"get_pivot", [&] { unbound->get_pivot(); }},
        {"set_anchorMax",
         [&] {
             unbound->set_anchorMax({1, 1});
         }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(ManagedExceptionOf(call), "System.NullReferenceException: ") << name;
}

// Sends the event from the managed side and from the native side, with the subscriber list growing
// and shrinking in between, and compares the whole sequence at the end.
TEST_F(RectTransformBindingsTest, ReapplyDrivenPropertiesRunsTheSubscribersInOrder)
{
    using Handler = ManagedRectTransform::ReapplyDrivenPropertiesHandler;
    std::vector<std::string> calls;
    // Must be set before a subscriber can run, as both write through the pointer without checking
    // it.
    s_Calls = &calls;
    ManagedRectTransform* panel = MakeRect("Panel");

    ManagedRectTransform::SendReapplyDrivenProperties(panel); // no subscribers: nothing
    Handler* first = ri2var::MakeDelegate<Handler, &FirstSubscriber>();
    Handler* second = ri2var::MakeDelegate<Handler, &SecondSubscriber>();
    ManagedRectTransform::add_reapplyDrivenPropertiesRequested(first);
    ManagedRectTransform::add_reapplyDrivenPropertiesRequested(second);
    ManagedRectTransform::SendReapplyDrivenProperties(panel);
    // A marker that separates the managed send from the native one, so the final comparison shows
    // which of them produced which entries.
    calls.push_back("from the engine:");
    // The native transform raises the same managed event, and the subscribers must again receive a
    // non-null wrapper.
    Native(panel).SendReapplyDrivenProperties();
    // Removal uses the delegate object that was added. Only the second subscriber is left, so the
    // next send adds one entry.
    ManagedRectTransform::remove_reapplyDrivenPropertiesRequested(first);
    ManagedRectTransform::SendReapplyDrivenProperties(panel);
    // The event is static and would keep a subscriber beyond this test. With both removed, the
    // last send adds nothing and the list stays at six entries.
    ManagedRectTransform::remove_reapplyDrivenPropertiesRequested(second);
    ManagedRectTransform::SendReapplyDrivenProperties(panel);

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second with driven", "from the engine:", "first",
                                               "second with driven", "second with driven"}));
    // The vector is a local of this test, so the pointer is dropped before it goes out of scope.
    s_Calls = nullptr;
}
