// Sliders, scroll bars and scroll views: stored and stepped values, the anchors
// that place fills and handles, pointer presses, drags and paging, moves along
// the axis, and the scroll view's elastic, clamped and coasting motion, wheel,
// normalized positions and bars.

#include "Managed/UI/Controls/DefaultControls.h"
#include "Managed/UI/Controls/ScrollRect.h"
#include "Managed/UI/Controls/Scrollbar.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;

namespace
{
// Drives sliders, scroll bars and scroll views through the calls an event system would make and
// checks the values, anchors and positions that result. The fixtures place a control or view at a
// known spot on an overlay canvas, so pointer positions can be worked out by hand. Tests then
// alternate handler calls with RunFrame, because paging, coasting, springing back and change
// reports happen in the frame update. Listeners write to two global lists, which SetUp empties.
std::vector<RovedEngine::Vector2> gPositionsHeard;
void PositionHeard(RovedEngine::Vector2 position)
{
    gPositionsHeard.push_back(position);
}
std::vector<float> gScrollHeard;
// The delegate takes its function as a template argument, so the listener is a free function and
// has to leave what it hears in a global.
void ScrollHeard(float value)
{
    gScrollHeard.push_back(value);
}

class UIScrollingTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // Globals outlive a test, so values heard by an earlier one must go first.
        gScrollHeard.clear();
        gPositionsHeard.clear();
        m_Canvas = &MakeCanvasObject("Canvas");
        m_EventSystem = Add<EventSystem>(MakeObject("EventSystem"));
        RunFrame(); // the overlay canvas takes the screen's size
    }
    void TearDown() override
    {
        // The current event system is static and would otherwise still point at this test's object
        // when the next test starts.
        EventSystem::set_current(nullptr);
        UITest::TearDown();
    }
    // The control's root on the canvas, its lower-left corner at the canvas's.
    RE::GameObject* Place(RE::GameObject* root)
    {
        auto* rect = root->GetComponent<RE::RectTransform>().Get();
        // Anchors, pivot and position are all set to zero after the move, so the control's
        // lower-left corner lies on the canvas's. A pointer at (80, 10) is then 80 right of and 10
        // above that corner.
        rect->SetParent(CodeCanvas(), false);
        rect->set_anchorMin(RE::Vector2{0, 0});
        rect->set_anchorMax(RE::Vector2{0, 0});
        rect->set_pivot(RE::Vector2{0, 0});
        rect->set_anchoredPosition(RE::Vector2{0, 0});
        RunFrame(); // the rectangles below it follow their new parent
        return root;
    }
    PointerEventData* Pointer(float x, float y)
    {
        // The event data is tied to the fixture's event system, and the button is set because the
        // handlers under test are meant for a left press.
        auto* data = ri2var::New<PointerEventData>(m_EventSystem);
        data->button = PointerEventData::InputButton::Left;
        data->position = RE::Vector2{x, y};
        return data;
    }
    AxisEventData* Move(MoveDirection direction)
    {
        auto* data = ri2var::New<AxisEventData>(m_EventSystem);
        data->set_moveDir(direction);
        return data;
    }

    GameObject* m_Canvas = nullptr;
    EventSystem* m_EventSystem = nullptr;
    DefaultControls::Resources m_Resources{};
};

// ---- Slider ----

TEST_F(UIScrollingTest, SliderStoresClampedRoundedValuesAndReadsAnEmptyRangeAsZero)
{
    auto* slider = Place(DefaultControls::CreateSlider(m_Resources))->GetComponent<Slider>().Get();
    slider->get_onValueChanged()->AddListener(ri2var::MakeDelegate<RE::EventCallbackN<float>, &ScrollHeard>());
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    struct Case
    {
        float set;
        float stored;
    };
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values outside 0 to 10 land
    // on the nearer end.
    for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2, 0}, Case{12, 10}})
    {
        slider->set_value(c.set);
        EXPECT_EQ(slider->get_value(), c.stored) << c.set;
    }
    EXPECT_EQ(slider->get_stepSize(), 1);
    // Each set changes the stored value, so there are four calls, and they carry the stored values
    // and not the requested ones.
    EXPECT_EQ(gScrollHeard, (std::vector<float>{2, 4, 0, 10}));

    gScrollHeard.clear();
    // The range shrinks to 10 to 10. The normalized value would divide by a width of zero, so that
    // case has to be read as 0.
    slider->set_minValue(10);
    EXPECT_EQ(slider->get_normalizedValue(), 0) << "min = max reads 0";
    auto* fill = slider->get_fillRect();
    EXPECT_EQ(fill->get_anchorMax().x, 0) << "the fill is empty";
    EXPECT_TRUE(gScrollHeard.empty()) << "the stored value stayed 10";
}

TEST_F(UIScrollingTest, SliderMovesAlongItsAxisUnlessAnExplicitNeighbourIsSet)
{
    auto* slider = Place(DefaultControls::CreateSlider(m_Resources))->GetComponent<Slider>().Get();
    // Without whole numbers a step is a tenth of the range, here 0 to 1.
    EXPECT_FLOAT_EQ(slider->get_stepSize(), 0.1f);
    slider->OnMove(Move(MoveDirection::Right));
    EXPECT_FLOAT_EQ(slider->get_value(), 0.1f);

    slider->SetDirection(Slider::Direction::RightToLeft, false);
    slider->OnMove(Move(MoveDirection::Left));
    EXPECT_FLOAT_EQ(slider->get_value(), 0.2f) << "reversed: left increases";
    // With the direction reversed the anchors count from the other end: 1 - 0.2 = 0.8. The fill
    // starts there too and runs to the right edge.
    EXPECT_FLOAT_EQ(slider->get_handleRect()->get_anchorMin().x, 0.8f);
    EXPECT_FLOAT_EQ(slider->get_fillRect()->get_anchorMin().x, 0.8f);

    slider->SetDirection(Slider::Direction::LeftToRight, false);
    auto* neighbour = Place(DefaultControls::CreateButton(m_Resources))->GetComponent<Button>().Get();
    // This is a local copy, so the changes take effect only once it is set on the slider again.
    Navigation navigation = slider->get_navigation();
    navigation.m_Mode = Navigation::Mode::Explicit;
    navigation.m_SelectOnRight = neighbour;
    slider->set_navigation(navigation);
    AxisEventData* move = Move(MoveDirection::Right);
    slider->OnMove(move);
    // The explicit neighbour on the right takes the move: the value stays and the selection goes
    // to the button.
    EXPECT_FLOAT_EQ(slider->get_value(), 0.2f);
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject(), neighbour->get_gameObject().Get());
}

// The handle area spans x 10 to 150; the handle is 20 wide, centred on its anchor.
TEST_F(UIScrollingTest, SliderPressJumpsButGrabbingTheHandleKeepsTheOffset)
{
    auto* slider = Place(DefaultControls::CreateSlider(m_Resources))->GetComponent<Slider>().Get();
    // The area is 140 wide and starts at 10, so the press gives (80 - 10) / 140 = 0.5.
    slider->OnPointerDown(Pointer(80, 10));
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f) << "pressed beside the handle: jumps";

    slider->OnPointerDown(Pointer(85, 10)); // 5 right of the handle's centre at 80
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f);
    slider->OnDrag(Pointer(95, 10));
    // The pointer at 95 less the offset of 5 puts the handle's centre at 90, and (90 - 10) / 140 =
    // 80 / 140.
    EXPECT_NEAR(slider->get_value(), 80.0f / 140.0f, 1e-5f) << "the grab offset of 5 stays";
}

// ---- Scrollbar ----

TEST_F(UIScrollingTest, ScrollbarStepsItsReadValueAndPlacesItsHandle)
{
    auto* bar = Place(DefaultControls::CreateScrollbar(m_Resources))->GetComponent<Scrollbar>().Get();
    bar->set_numberOfSteps(5);
    // Five steps make four gaps. 0.3 * 4 = 1.2 rounds to 1 and reads 0.25; 0.375 * 4 = 1.5 rounds
    // to 2 and reads 0.5.
    for (auto [stored, read] : {std::pair{0.3f, 0.25f}, std::pair{0.375f, 0.5f}})
    {
        bar->set_value(stored);
        EXPECT_EQ(bar->get_value(), read) << stored;
    }
    EXPECT_EQ(bar->get_stepSize(), 0.25f);

    // Zero steps turns stepping off, so the values below are read and placed as they are.
    bar->set_numberOfSteps(0);
    struct Case
    {
        Scrollbar::Direction direction;
        float value;
        float min;
        float max;
    };
    // The handle's size is 0.2, which leaves 0.8 to move in. At 0.5 it starts at 0.5 * 0.8 = 0.4
    // and ends at 0.6. From right to left, value 0 puts it at the far end, 0.8 to 1.
    const Case cases[] = {{Scrollbar::Direction::LeftToRight, 0.5f, 0.4f, 0.6f},
                          {Scrollbar::Direction::RightToLeft, 0.5f, 0.4f, 0.6f},
                          {Scrollbar::Direction::RightToLeft, 0, 0.8f, 1},
                          {Scrollbar::Direction::BottomToTop, 0.5f, 0.4f, 0.6f}};
    for (const Case& c : cases)
    {
        bar->set_direction(c.direction);
        bar->set_value(c.value);
        const int32_t axis = c.direction == Scrollbar::Direction::BottomToTop ? 1 : 0;
        EXPECT_NEAR(bar->get_handleRect()->get_anchorMin().get_Item(axis), c.min, 1e-6f);
        EXPECT_NEAR(bar->get_handleRect()->get_anchorMax().get_Item(axis), c.max, 1e-6f);
    }
}

// The sliding area spans x 10 to 150: at value 0 the handle covers 10 to 38.
TEST_F(UIScrollingTest, HoldingBesideTheHandlePagesTowardThePointerUntilADragBegins)
{
    auto* bar = Place(DefaultControls::CreateScrollbar(m_Resources))->GetComponent<Scrollbar>().Get();
    bar->set_value(0);
    // The press at 120 lies beyond the handle, which ends at 38, so it starts paging and does not
    // grab the handle.
    PointerEventData* press = Pointer(120, 10);
    bar->OnPointerDown(press);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.2f) << "the first page comes at once";
    for (int32_t frame = 0; frame < 6; ++frame)
        RunFrame();
    // Pages of 0.2 until the handle (28 wide, moving 112 over the range) covers 120.
    EXPECT_FLOAT_EQ(bar->get_value(), 0.8f);

    bar->set_value(0);
    bar->OnPointerDown(press);
    bar->OnBeginDrag(press);
    // The value is read after the press, which has already moved the bar by one page.
    const float afterDrag = bar->get_value();
    RunFrame();
    RunFrame();
    EXPECT_EQ(bar->get_value(), afterDrag) << "a drag ends the paging";

    // A handle of size 1 leaves 1 - 1 = 0 to move in, so a drag has no distance to be divided by
    // and must change nothing.
    bar->set_size(1);
    bar->set_value(0);
    bar->OnBeginDrag(Pointer(20, 10));
    bar->OnDrag(Pointer(140, 10));
    EXPECT_EQ(bar->get_value(), 0) << "a full-size handle cannot be dragged";
}

// ---- Scroll rect ----

class UIScrollRectTest : public UIScrollingTest
{
protected:
    // A 100 x 500 view with content of the given height, hung from the view's top.
    ScrollRect* MakeView(float contentHeight, ScrollRect::MovementType movement)
    {
        GameObject& view = MakeRectObject("View", *m_Canvas, 0, 0, 100, 500, false);
        GameObject& content = MakeRectObject("Content", view, 0, 0, 100, contentHeight, false);
        auto* contentRect = reinterpret_cast<RE::RectTransform*>(GetOrCreateScriptingWrapper(content.GetTransform()));
        // Anchors and pivot sit at the top left, so an anchored y of 0 means that the top edges
        // meet and a positive y is the distance scrolled down. Content of 1000 in this view of 500
        // can travel from 0 to 500.
        contentRect->set_anchorMin(RE::Vector2{0, 1});
        contentRect->set_anchorMax(RE::Vector2{0, 1});
        contentRect->set_pivot(RE::Vector2{0, 1});
        contentRect->set_anchoredPosition(RE::Vector2{0, 0});
        auto* scroll = Add<ScrollRect>(view);
        scroll->set_content(contentRect);
        scroll->set_horizontal(false);
        scroll->set_movementType(movement);
        // Tests that build a second view measure the newer content from here on.
        m_Content = contentRect;
        return scroll;
    }
    // One drag of the content by dy, released.
    void Drag(ScrollRect* scroll, float dy)
    {
        scroll->OnBeginDrag(Pointer(50, 250));
        scroll->OnDrag(Pointer(50, 250 + dy));
        // The release repeats the last drag position, so it adds no movement of its own.
        scroll->OnEndDrag(Pointer(50, 250 + dy));
    }
    float ContentY() { return m_Content->get_anchoredPosition().y; }
    RE::RectTransform* m_Content = nullptr;
};

TEST_F(UIScrollRectTest, ElasticDragResistsPastTheEndAndSpringsBackAFractionShort)
{
    ScrollRect* scroll = MakeView(1000, ScrollRect::MovementType::Elastic);
    // Inertia is off so that the way back comes from the spring alone.
    scroll->set_inertia(false);
    Drag(scroll, -100); // the top edge would come 100 below the view's top
    // The overshoot is 100 in a view of 500: 100 * 0.55 / 500 = 0.11, 1 - 1 / 1.11 is about
    // 0.0991, and times 500 gives 49.55. The content follows about half of the drag.
    const float rubber = (1 - 1 / (100 * 0.55f / 500 + 1)) * 500;
    EXPECT_NEAR(ContentY(), -rubber, 1e-3f);
    EXPECT_NEAR(rubber, 49.55f, 0.01f);
    for (int32_t frame = 0; frame < 120; ++frame)
        RunFrame(1.0 / 60.0);
    EXPECT_LT(ContentY(), 0) << "it stops once the spring falls under 1 a second";
    EXPECT_GT(ContentY(), -0.5f);
    EXPECT_EQ(scroll->get_velocity().y, 0);
}

TEST_F(UIScrollRectTest, ClampedStopsExactlyAtTheEndsAndTheWheelFollowsTheScrollingAxis)
{
    ScrollRect* scroll = MakeView(1000, ScrollRect::MovementType::Clamped);
    Drag(scroll, -100);
    EXPECT_EQ(ContentY(), 0);
    // The drag asks for 800, but the content has only 1000 - 500 = 500 to travel.
    Drag(scroll, 800);
    EXPECT_EQ(ContentY(), 500);
    RunFrame();
    RunFrame();
    EXPECT_EQ(ContentY(), 500) << "no coasting past the end";

    // Starting from the end at 500, the wheel can be seen to act only if the position is no longer
    // clamped.
    scroll->set_movementType(ScrollRect::MovementType::Unrestricted);
    scroll->set_scrollSensitivity(3);
    PointerEventData* wheel = Pointer(50, 250);
    // The wheel moves by 5 sideways, and a sensitivity of 3 makes that 15 along the vertical axis:
    // 500 + 15 = 515.
    wheel->scrollDelta = RE::Vector2{5, 0};
    scroll->OnScroll(wheel);
    EXPECT_EQ(ContentY(), 515) << "a sideways wheel scrolls a vertical-only view";
}

TEST_F(UIScrollRectTest, InertiaDecaysByTheRatePerSecondAndStopsBelowOne)
{
    ScrollRect* scroll = MakeView(100000, ScrollRect::MovementType::Unrestricted);
    RunFrame();
    scroll->set_velocity(RE::Vector2{0, 1000});
    // Ten frames of 0.1 make one second, after which 0.135 of the speed is left: 1000 * 0.135 =
    // 135. The tall content and the free movement keep an end from interfering.
    for (int32_t frame = 0; frame < 10; ++frame)
        RunFrame(0.1);
    EXPECT_NEAR(scroll->get_velocity().y, 135, 0.01f);
    // One frame of 0.1 leaves about 0.82 of the speed, so 1.05 falls to about 0.86. That is below
    // 1 and is set to exactly 0.
    scroll->set_velocity(RE::Vector2{0, 1.05f});
    RunFrame(0.1);
    EXPECT_EQ(scroll->get_velocity().y, 0);
}

TEST_F(UIScrollRectTest, PositionChangesAreReportedFromTheNextFrameOnly)
{
    ScrollRect* scroll = MakeView(1000, ScrollRect::MovementType::Clamped);
    scroll->get_onValueChanged()->AddListener(
        ri2var::MakeDelegate<RE::EventCallbackN<RE::Vector2>, &PositionHeard>());
    RunFrame();
    RunFrame();
    EXPECT_TRUE(gPositionsHeard.empty()) << "the layout pass stores its bounds as the previous ones";

    // Half of the travel of 500 puts the content at 250 at once, while the listener hears of it in
    // the next frame.
    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_EQ(ContentY(), 250);
    EXPECT_TRUE(gPositionsHeard.empty());
    RunFrame();
    ASSERT_EQ(gPositionsHeard.size(), 1u);
    EXPECT_FLOAT_EQ(gPositionsHeard[0].y, 0.5f);
    RunFrame();
    EXPECT_EQ(gPositionsHeard.size(), 1u) << "nothing moved";
}

TEST_F(UIScrollRectTest, WithoutInertiaADragGathersNoVelocity)
{
    ScrollRect* scroll = MakeView(1000, ScrollRect::MovementType::Unrestricted);
    scroll->set_inertia(false);
    RunFrame();
    scroll->OnBeginDrag(Pointer(50, 250));
    scroll->OnDrag(Pointer(50, 300));
    // A frame with time passes during the drag, which is when a view with inertia would turn the
    // movement of 50 into velocity.
    RunFrame(0.1);
    scroll->OnEndDrag(Pointer(50, 300));
    const float released = ContentY();
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_EQ(scroll->get_velocity().y, 0);
    EXPECT_EQ(ContentY(), released);
}

TEST_F(UIScrollRectTest, AFrameWithoutTimeLeavesADraggedViewsVelocityAlone)
{
    ScrollRect* scroll = MakeView(1000, ScrollRect::MovementType::Elastic);
    RunFrame();
    scroll->OnBeginDrag(Pointer(50, 250));
    scroll->OnDrag(Pointer(50, 300));
    // Velocity during a drag is distance over time, and with a time of zero that division would
    // give infinity or NaN.
    RunFrame(0.0);
    EXPECT_FALSE(std::isnan(scroll->get_velocity().y));
    scroll->OnEndDrag(Pointer(50, 300));
    // A frame with time follows, so that a bad velocity would have reached the position by the
    // check below.
    RunFrame(0.1);
    EXPECT_FALSE(std::isnan(ContentY()));
}

TEST_F(UIScrollRectTest, SmallContentReadsAnEndAndBarsFollowWithoutEcho)
{
    // Content of 200 in a view of 500 has nothing to scroll, so the reading cannot be a fraction
    // of the travel and has to settle on one end.
    ScrollRect* small = MakeView(200, ScrollRect::MovementType::Elastic);
    for (float wanted : {0.0f, 0.3f, 1.0f})
    {
        small->set_verticalNormalizedPosition(wanted);
        const float read = small->get_verticalNormalizedPosition();
        EXPECT_TRUE(read == 0 || read == 1) << read;
    }

    ScrollRect* scroll = MakeView(1000, ScrollRect::MovementType::Elastic);
    auto* bar = Place(DefaultControls::CreateScrollbar(m_Resources))->GetComponent<Scrollbar>().Get();
    // The bar counts from the bottom, as the vertical normalized position does, so both carry the
    // same number.
    bar->SetDirection(Scrollbar::Direction::BottomToTop, false);
    scroll->set_verticalScrollbar(bar);
    // The bar takes its size and position from the view in this frame. The listener is added
    // afterwards and does not hear that.
    RunFrame();
    bar->get_onValueChanged()->AddListener(ri2var::MakeDelegate<RE::EventCallbackN<float>, &ScrollHeard>());
    bar->set_value(0.2f);
    EXPECT_NEAR(scroll->get_verticalNormalizedPosition(), 0.2f, 1e-4f) << "the content follows the bar";
    RunFrame();
    // Position 0.2 from the bottom is 0.8 from the top: 0.8 * 500 = 400.
    EXPECT_NEAR(ContentY(), 400, 1e-3f);
    gScrollHeard.clear();
    scroll->set_inertia(false);
    // Dragging down by 250 takes the content from 400 to 150, and 1 - 150 / 500 = 0.7.
    Drag(scroll, -250);
    RunFrame();
    EXPECT_NEAR(bar->get_value(), 0.7f, 1e-4f) << "the bar follows the content";
    EXPECT_EQ(gScrollHeard.size(), 1u) << "once, without an echo back";
    EXPECT_NEAR(ContentY(), 150, 1e-3f);
}

TEST_F(UIScrollRectTest, AnAutoHiddenBarReturnsOnceContentExceedsTheView)
{
    // Content and view are both 500 tall, so nothing can scroll and the bar hides.
    ScrollRect* scroll = MakeView(500, ScrollRect::MovementType::Elastic);
    auto* bar = Place(DefaultControls::CreateScrollbar(m_Resources))->GetComponent<Scrollbar>().Get();
    scroll->set_verticalScrollbar(bar);
    scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    RunFrame();
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());
    // An excess of 0.005 lies within the tolerance of 0.01 and the later 0.02 lies beyond it, so
    // the two sizes bracket the limit.
    m_Content->set_sizeDelta(RE::Vector2{100, 500.005f});
    RunFrame();
    RunFrame();
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf()) << "within 0.01";
    m_Content->set_sizeDelta(RE::Vector2{100, 500.02f});
    RunFrame(); // the new bounds show in the next frame's visibility
    RunFrame();
    EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
}
} // namespace
