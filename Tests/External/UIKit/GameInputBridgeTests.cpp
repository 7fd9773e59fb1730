// The window system's game pads as the game-controller kit's controllers: what
// is plugged in and out, and each pad's elements read into its controller.

#include "External/GameController/GCController.h"
#include "External/UIKit/GameInputBridge.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace
{
// Pads whose elements the test sets, as the window system would read them.
class FakePads final : public GamePadState
{
public:
    // A lookup by find, since operator[] would add entries and cannot be used in a const method.
    // An axis the test never set reads 0, a stick or trigger at rest.
    int16_t Axis(int32_t pad, GamePadAxis axis) const override
    {
        const auto found = axes.find({pad, axis});
        return found != axes.end() ? found->second : 0;
    }
    bool Button(int32_t pad, GamePadButton button) const override
    {
        // Both halves count: an entry that is absent and one set to false read as not pressed.
        const auto found = buttons.find({pad, button});
        return found != buttons.end() && found->second;
    }
    std::map<std::pair<int32_t, GamePadAxis>, int16_t> axes;
    std::map<std::pair<int32_t, GamePadButton>, bool> buttons;
};
} // namespace

TEST(GameInputBridgeTest, PadsPluggedInAndOutAreTheKitsControllersInTheirOrder)
{
    // The kit's list is shared by the whole process, so it must start empty or the counts and
    // indexes below would be off.
    ASSERT_TRUE(GCController::Controllers().empty());
    {
        // The inner scope ends the bridge before the last check. Pads 3 and 5 are still plugged in
        // then, so its end has to take them out of the kit's list.
        GameInputBridge bridge;
        bridge.PadAdded(7);
        bridge.PadAdded(3);
        bridge.PadAdded(7); // announced twice: still one controller
        ASSERT_EQ(2u, GCController::Controllers().size());
        // The list follows the order of plugging in, not the pad numbers: 7 came first and stands
        // before 3.
        EXPECT_EQ(bridge.ControllerOf(7), GCController::Controllers()[0]);
        EXPECT_EQ(bridge.ControllerOf(3), GCController::Controllers()[1]);
        // Sticks and triggers: the extended profile only.
        EXPECT_TRUE(bridge.ControllerOf(7)->extendedGamepad.has_value());
        EXPECT_FALSE(bridge.ControllerOf(7)->gamepad.has_value());

        bridge.PadRemoved(7);
        // An unknown pad must change nothing. Of 7 and 3 only 3 is left, and it moves from index 1
        // to index 0.
        bridge.PadRemoved(12); // never plugged in
        ASSERT_EQ(1u, GCController::Controllers().size());
        EXPECT_EQ(nullptr, bridge.ControllerOf(7));
        EXPECT_EQ(bridge.ControllerOf(3), GCController::Controllers()[0]);
        bridge.PadAdded(5);
        EXPECT_EQ(bridge.ControllerOf(5), GCController::Controllers()[1]);
    }
    // The window closed: its pads are gone from the kit.
    EXPECT_TRUE(GCController::Controllers().empty());
}

TEST(GameInputBridgeTest, EachFramesPadStateIsItsControllersElementsWithYUp)
{
    GameInputBridge bridge;
    bridge.PadAdded(1);
    bridge.PadAdded(2);
    FakePads pads;
    // The int16_t range has one more step below zero than above. Divided by 32767 this value would
    // be about -1.00003, which the exact comparison with -1 below would reject.
    pads.axes[{1, GamePadAxis::LeftX}] = -32768;
    pads.axes[{1, GamePadAxis::LeftY}] = -32767; // pushed up
    pads.axes[{1, GamePadAxis::RightX}] = 16384;
    pads.axes[{1, GamePadAxis::RightY}] = 32767; // pulled down
    pads.axes[{1, GamePadAxis::LeftTrigger}] = 32767;
    pads.axes[{1, GamePadAxis::RightTrigger}] = 0;
    pads.buttons[{1, GamePadButton::A}] = true;
    pads.buttons[{1, GamePadButton::RightShoulder}] = true;
    pads.buttons[{1, GamePadButton::DpadUp}] = true;
    pads.buttons[{1, GamePadButton::DpadLeft}] = true;
    pads.buttons[{2, GamePadButton::Y}] = true;
    pads.buttons[{2, GamePadButton::DpadDown}] = true;
    bridge.Update(pads);

    // The reference is kept across the second Update, so the later checks hold only if each frame
    // is written into the same controller object.
    const GCExtendedGamepad& one = *bridge.ControllerOf(1)->extendedGamepad;
    EXPECT_EQ(-1.0f, one.leftThumbstick.xAxis);
    EXPECT_EQ(1.0f, one.leftThumbstick.yAxis);
    // 16384 / 32767 is about 0.500015, hence a tolerance here and exact comparisons at the ends of
    // the range.
    EXPECT_NEAR(0.5f, one.rightThumbstick.xAxis, 1e-4f);
    // Only the Y axes change sign: 32767, pulled down, becomes -1, while the X axes keep theirs.
    EXPECT_EQ(-1.0f, one.rightThumbstick.yAxis);
    EXPECT_EQ(1.0f, one.leftTrigger.value);
    EXPECT_EQ(0.0f, one.rightTrigger.value);
    EXPECT_TRUE(one.buttonA.IsPressed());
    EXPECT_FALSE(one.buttonB.IsPressed());
    EXPECT_TRUE(one.rightShoulder.IsPressed());
    EXPECT_FALSE(one.leftShoulder.IsPressed());
    EXPECT_TRUE(one.dpad.up.IsPressed());
    // The pad reports four separate buttons, and the axes are made from them: left alone gives x =
    // -1, up alone gives y = 1.
    EXPECT_EQ(-1.0f, one.dpad.xAxis);
    EXPECT_EQ(1.0f, one.dpad.yAxis);
    const GCExtendedGamepad& two = *bridge.ControllerOf(2)->extendedGamepad;
    EXPECT_TRUE(two.buttonY.IsPressed());
    EXPECT_FALSE(two.buttonA.IsPressed());
    EXPECT_EQ(-1.0f, two.dpad.yAxis);
    // Pad 2 has no axis set, so the -1 of pad 1 must not show up here.
    EXPECT_EQ(0.0f, two.leftThumbstick.xAxis);

    // Released on the next frame.
    bridge.Update(FakePads());
    EXPECT_FALSE(one.buttonA.IsPressed());
    EXPECT_EQ(0.0f, one.leftThumbstick.yAxis);
    EXPECT_EQ(0.0f, one.dpad.xAxis);
}

TEST(GameInputBridgeTest, EachPressOfStartPausesOnceHowLongEverItIsHeld)
{
    GameInputBridge bridge;
    bridge.PadAdded(4);
    int pauses = 0;
    bridge.ControllerOf(4)->controllerPausedHandler = [&](GCController&) { ++pauses; };
    FakePads held;
    held.buttons[{4, GamePadButton::Start}] = true;
    // The rows are consecutive frames and pausesAfter is a running total. Only a change from
    // released to pressed adds one: the held rows stay at 1, the release adds nothing, and the
    // second press gives 2.
    const struct
    {
        bool start;
        int pausesAfter;
    } frames[] = {{false, 0}, {true, 1}, {true, 1}, {true, 1}, {false, 1}, {true, 2}};
    for (const auto& frame : frames)
    {
        bridge.Update(frame.start ? held : FakePads());
        EXPECT_EQ(frame.pausesAfter, pauses);
    }
}
