// An external keyboard and mouse beside the touch screen: keys become the
// engine's key codes, the other mouse buttons mouse buttons 1 and 2, and the
// wheel the frame's scroll delta, which the touches' mouse emulation must not
// still.

#include "External/UIKit/UIView.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/HardwareInput.h"
#include "Runtime/iPhone/MouseEmulation.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/TouchInput.h"
#include "Tests/Runtime/iPhone/InputTestFixtures.h"

#include <gtest/gtest.h>

#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Player.h"

#include <memory>
#include <optional>

namespace
{
class HardwareInputTest : public GameViewInputFixture
{
protected:
    void SetUp() override
    {
        GameViewInputFixture::SetUp();
        ResetHardwareInput();
    }

    // One frame as the player loop runs it: the shell's input step, the
    // manager's axes, then (after the scripts) the end of the frame.
    void Frame(const std::function<void()>& scripts)
    {
        UpdateInputForFrame();
        m_Input->ProcessInput();
        scripts();
        m_Input->ResetInputAfterFrame();
        GetGUIEventManager().Clear();
    }

};
} // namespace

TEST_F(HardwareInputTest, KeysAreTheEngineKeysOfTheirUsages)
{
    const struct
    {
        int32_t usage;
        const char* key;
    } cases[] = {
        {0x04, "a"},
        {0x1D, "z"},
        {0x1E, "1"},
        {0x26, "9"},
        {0x27, "0"},
        {0x28, "return"},
        {0x29, "escape"},
        {0x2C, "space"},
        {0x2D, "-"},
        {0x38, "/"},
        {0x3A, "f1"},
        {0x45, "f12"},
        {0x68, "f13"},
        {0x6A, "f15"},
        {0x4F, "right"},
        {0x52, "up"},
        {0x4B, "page up"},
        {0x4C, "delete"},
        {0x59, "[1]"},
        {0x61, "[9]"},
        {0x62, "[0]"},
        {0x58, "enter"},
        {0x67, "equals"},
        {0xE0, "left ctrl"},
        {0xE5, "right shift"},
        {0xE7, "right cmd"},
        // Usages without an engine key: none, the non-US keys, past the modifiers.
        {0x00, ""},
        {0x32, ""},
        {0x64, ""},
        {0xE8, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, KeyToString(KeyCodeForHIDUsage(c.usage))) << "usage 0x" << std::hex << c.usage;
}

TEST_F(HardwareInputTest, AKeyTappedBetweenFramesIsDownAndUpInTheNextAndFeedsItsButtons)
{
    HandleHardwareKey(0x28, true); // return
    HandleHardwareKey(0x28, false);
    Frame(
        [&]
        {
            EXPECT_TRUE(m_Input->GetKeyDown(13));
            EXPECT_TRUE(m_Input->GetKeyUp(13));
            EXPECT_TRUE(m_Input->GetButtonDown("Submit"));
        });
    HandleHardwareKey(0x50, true); // left, held
    Frame([&] { EXPECT_TRUE(m_Input->GetKeyDown(276)); });
    Frame(
        [&]
        {
            EXPECT_TRUE(m_Input->GetKey(276));
            EXPECT_FALSE(m_Input->GetKeyDown(276));
            EXPECT_LT(m_Input->GetAxisRaw("Horizontal"), 0.0f);
        });
    // A key without an engine code leaves every key alone, code 0 above all
    // (axes test its bits for their unassigned buttons).
    HandleHardwareKey(0x32, true);
    Frame([&] { EXPECT_FALSE(m_Input->GetKey(kNoKey)); });
}

TEST_F(HardwareInputTest, AFrameRunWhilePausedLeavesTheInputForTheFirstRunningFrame)
{
    // The player's pause needs its build settings.
    SetManagerBySlot(kBuildSettingsSlot, static_cast<GameManager*>(Object::CreateByClassID(
                                             ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault)));
    SetPlayerPause(kPlayerPaused, false);
    ASSERT_EQ(kPlayerPaused, GetPlayerPauseState());
    HandleHardwarePointer(0, 0, 1.0f);
    Frame([&] { EXPECT_EQ((Vector2f{0, 0}), m_Input->GetScrollDelta()); });
    SetPlayerPause(kPlayerRunning, false);
    Frame([&] { EXPECT_EQ((Vector2f{0, 1}), m_Input->GetScrollDelta()); });
}

TEST_F(HardwareInputTest, TheSecondaryAndMiddleButtonsAreMouseButtonsOneAndTwo)
{
    HandleHardwarePointer(UIEventButtonMaskSecondary, 0, 0);
    Frame(
        [&]
        {
            EXPECT_TRUE(m_Input->GetKeyDown(kFirstMouseButtonKey + 1));
            EXPECT_FALSE(m_Input->GetKey(kFirstMouseButtonKey));
        });
    HandleHardwarePointer(UIEventButtonMaskSecondary | UIEventButtonMaskTertiary, 0, 0);
    Frame(
        [&]
        {
            EXPECT_FALSE(m_Input->GetKeyDown(kFirstMouseButtonKey + 1));
            EXPECT_TRUE(m_Input->GetKey(kFirstMouseButtonKey + 1));
            EXPECT_TRUE(m_Input->GetKeyDown(kFirstMouseButtonKey + 2));
        });
    HandleHardwarePointer(0, 0, 0);
    Frame(
        [&]
        {
            EXPECT_TRUE(m_Input->GetKeyUp(kFirstMouseButtonKey + 1));
            EXPECT_TRUE(m_Input->GetKeyUp(kFirstMouseButtonKey + 2));
        });
}

TEST_F(HardwareInputTest, WheelTurnsBeforeAFrameAreItsScrollWheelAxisEvenUnderAFinger)
{
    // A finger down: the mouse emulation sets the frame's scroll to zero, and
    // the wheel's turn comes after it.
    std::shared_ptr<UITouch> finger = UITouch::Synthesize(m_View, CGPoint{10, 10}, 1.0);
    UIEvent event(1.0, {finger});
    HandleTouchesBegan({finger}, event);
    HandleHardwarePointer(0, 0, 1.0f);
    HandleHardwarePointer(0, 0.5f, 0.5f);
    Frame(
        [&]
        {
            EXPECT_EQ((Vector2f{0.5f, 1.5f}), m_Input->GetScrollDelta());
            EXPECT_FLOAT_EQ(0.15f, m_Input->GetAxis("Mouse ScrollWheel"));
        });
    // The turn is the frame's only: the next frame's wheel is still, then a
    // turn down reads below the ADV threshold of -0.1.
    Frame([&] { EXPECT_FLOAT_EQ(0.0f, m_Input->GetAxis("Mouse ScrollWheel")); });
    HandleHardwarePointer(0, 0, -1.0f);
    Frame([&] { EXPECT_FLOAT_EQ(-0.1f, m_Input->GetAxis("Mouse ScrollWheel")); });

    // Keys, buttons and turns after the first key take no heap block.
    HandleHardwareKey(0x04, true);
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int i = 0; i < 10; ++i)
    {
        HandleHardwareKey(0x04, i % 2 == 0);
        HandleHardwarePointer(i % 2 == 0 ? uint32_t(UIEventButtonMaskSecondary) : 0u, 0, 1.0f);
        Frame([] {});
    }
    EXPECT_EQ(before, MemoryManager::GetThreadAllocationCount());
}
