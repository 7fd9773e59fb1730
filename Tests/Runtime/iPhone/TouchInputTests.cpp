// The touch layer: slots keyed by the platform touch, the frame's reported list
// with its phases, positions in engine pixels with y up, the failure logs, and
// the mouse that the fingers make for GUI code.

#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIView.h"
#include "Managed/Engine/Input/Input.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/FrameTouches.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/iPhone/MouseEmulation.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/Sensors.h"
#include "Runtime/iPhone/TouchInput.h"
#include "Runtime/iPhone/iPhonePlatformServices.h"
#include "Tests/Runtime/iPhone/InputTestFixtures.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// Drives the touch layer the way the platform does. Finger makes a touch, Change alters it,
// Deliver hands it over in an event, and Frame closes the frame, after which Reported and
// TakeGUIEvents show what came out. Finger and Change alone are not seen by the touch layer; a
// change counts only once it is delivered. The view is 100 x 50 points at two pixels per point, so
// positions are reported within 200 x 100 pixels.
class TouchInputTest : public GameViewInputFixture
{
protected:
    void SetUp() override
    {
        // The GUI event queue is global, so it is emptied here to keep events from an earlier test
        // out of this test's counts.
        GameViewInputFixture::SetUp();
        GetGUIEventManager().Clear();
    }

    // The position is in points with y down. Without a view the touch belongs to the fixture's
    // game view; a view passed in must already be owned by a shared_ptr, because shared_from_this
    // needs one.
    std::shared_ptr<UITouch> Finger(double x, double y, UIView* view = nullptr)
    {
        return UITouch::Synthesize(view != nullptr ? view->shared_from_this() : m_View, CGPoint{x, y}, m_Time);
    }
    void Change(const std::shared_ptr<UITouch>& touch, UITouchPhase phase, double x, double y)
    {
        touch->SynthesizeChange(phase, CGPoint{x, y}, m_Time);
    }
    // One touch event of the changed touches; every finger still down is in its
    // full set.
    void Deliver(const UITouchSet& changed)
    {
        // New touches join m_Down before the event is built, so the event's full set includes
        // them. Ended and cancelled ones leave only after the event is handled: a finger missing
        // from the full set without having ended is treated as stale, as
        // AVanishedFingerIsCancelledOnceWithALog shows.
        for (const std::shared_ptr<UITouch>& touch : changed)
            if (touch->Phase() == UITouchPhaseBegan)
                m_Down.push_back(touch);
        UIEvent event(m_Time, m_Down);
        // Every phase goes through this one entry point, moves and ends included, so the touch
        // layer has to take the phase from the touch itself.
        HandleTouchesBegan(changed, event);
        for (const std::shared_ptr<UITouch>& touch : changed)
            if (touch->Phase() == UITouchPhaseEnded || touch->Phase() == UITouchPhaseCancelled)
                std::erase(m_Down, touch);
    }
    void Frame()
    {
        // Several Deliver calls before one Frame fold into a single reported frame. The clock
        // moves on afterwards, so touches made or changed next carry a later timestamp.
        UpdateTouchesForFrame();
        m_Time += 0.02;
    }
    ReportedTouch Reported(uint32_t index)
    {
        // An index out of range fails the test but does not stop it; the caller then gets the
        // zeroed touch.
        ReportedTouch touch{};
        EXPECT_TRUE(GetReportedTouch(index, touch));
        return touch;
    }
    std::vector<GUIEventRecord> TakeGUIEvents()
    {
        // Popping empties the queue, so each call returns only what was queued since the previous
        // one.
        std::vector<GUIEventRecord> events;
        GUIEventRecord event;
        while (GetGUIEventManager().PopEvent(event))
            events.push_back(event);
        return events;
    }

    UITouchSet m_Down;
    double m_Time = 1.0;
};

struct PhaseStep
{
    UITouchPhase event; // -1: no event in this frame
    int32_t reportedPhase;
    float deltaX;
};
constexpr UITouchPhase kNoEvent = UITouchPhase(-1);
} // namespace

TEST_F(TouchInputTest, PhasesFollowTheFingerFrameByFrame)
{
    // Each step moves the finger 10 points (20 pixels) right when it has an event.
    const struct
    {
        // Reported phases are 0 began, 1 moved, 2 stationary, 3 ended and 4 cancelled. In the
        // one-frame tap both events arrive before the first Frame, yet began is reported first and
        // ended a frame later, so a quick tap is not lost. A stationary event after a move in the
        // same frame does not hide the move, and two moves of 10 points add up to 40 pixels.
        const char* name;
        std::vector<std::vector<UITouchPhase>> frames;   // events of each frame
        std::vector<std::pair<int32_t, float>> reported; // phase and x movement per frame; -1 = not reported
    } cases[] = {
        {"tap in one frame", {{UITouchPhaseBegan, UITouchPhaseEnded}, {}, {}}, {{0, 0.0f}, {3, 0.0f}, {-1, 0.0f}}},
        {"held still", {{UITouchPhaseBegan}, {}, {}}, {{0, 0.0f}, {2, 0.0f}, {2, 0.0f}}},
        {"moved then stationary in one frame",
         {{UITouchPhaseBegan}, {UITouchPhaseMoved, UITouchPhaseStationary}},
         {{0, 0.0f}, {1, 20.0f}}},
        {"moves add up within a frame",
         {{UITouchPhaseBegan}, {UITouchPhaseMoved, UITouchPhaseMoved}, {UITouchPhaseEnded}, {}},
         {{0, 0.0f}, {1, 40.0f}, {3, 0.0f}, {-1, 0.0f}}},
        {"cancelled", {{UITouchPhaseBegan}, {UITouchPhaseCancelled}, {}}, {{0, 0.0f}, {4, 0.0f}, {-1, 0.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Some cases, such as "held still", finish with the finger down. The touch layer and the
        // fixture's own list are both reset so that it does not show up in the next case.
        InitTouchInput();
        m_Down.clear();
        double x = 10;
        std::shared_ptr<UITouch> finger;
        for (size_t frame = 0; frame < c.frames.size(); ++frame)
        {
            for (UITouchPhase phase : c.frames[frame])
            {
                // Began makes a new platform touch and later phases alter that same object,
                // because the slot is found by the touch. Only a move advances x; the other phases
                // repeat the last position and so add no movement.
                if (phase == UITouchPhaseBegan)
                    finger = Finger(x, 25);
                else
                    Change(finger, phase, phase == UITouchPhaseMoved ? (x += 10) : x, 25);
                Deliver({finger});
            }
            Frame();
            const auto [phase, deltaX] = c.reported[frame];
            // A negative phase means that the list must be empty in this frame, so there is no
            // touch to read and the remaining checks are skipped.
            if (phase < 0)
            {
                EXPECT_EQ(0u, GetReportedTouchCount()) << "frame " << frame;
                continue;
            }
            ASSERT_EQ(1u, GetReportedTouchCount()) << "frame " << frame;
            EXPECT_EQ(phase, Reported(0).phase) << "frame " << frame;
            EXPECT_FLOAT_EQ(deltaX, Reported(0).deltaPosition[0]) << "frame " << frame;
            EXPECT_FLOAT_EQ(0.0f, Reported(0).deltaPosition[1]) << "frame " << frame;
        }
    }
}

TEST_F(TouchInputTest, PositionsAreEnginePixelsWithYUpAndRawPositionsStayInPoints)
{
    std::shared_ptr<UITouch> finger = Finger(25, 10);
    Deliver({finger});
    Frame();
    const ReportedTouch touch = Reported(0);
    // x is 25 * 2 = 50. y is flipped within the 100 pixel height: 100 - 10 * 2 = 80. The raw
    // position keeps the 25 and 10 as they were given.
    EXPECT_FLOAT_EQ(50.0f, touch.position[0]);
    EXPECT_FLOAT_EQ(80.0f, touch.position[1]);
    EXPECT_FLOAT_EQ(25.0f, touch.rawPosition[0]);
    EXPECT_FLOAT_EQ(10.0f, touch.rawPosition[1]);
    EXPECT_FLOAT_EQ(1.0f, touch.force);
    EXPECT_FLOAT_EQ(1.0f, touch.maximumPossibleForce);
}

TEST_F(TouchInputTest, FingerIdsAreSlotsAndRestartAtZeroOnceAllFingersLifted)
{
    std::shared_ptr<UITouch> first = Finger(1, 1), second = Finger(2, 2);
    Deliver({first, second});
    Frame();
    EXPECT_EQ(0, Reported(0).fingerId);
    EXPECT_EQ(1, Reported(1).fingerId);

    // The first lifts: the second keeps its identity; a new finger takes slot 0.
    Change(first, UITouchPhaseEnded, 1, 1);
    // The Frame after this reports the end and frees slot 0, which is why the third finger can
    // take it in the following frame.
    Deliver({first});
    Frame();
    std::shared_ptr<UITouch> third = Finger(3, 3);
    Deliver({third});
    Frame();
    ASSERT_EQ(2u, GetReportedTouchCount());
    // The list runs in slot order, not in order of arrival: the new finger in slot 0 comes before
    // the older one in slot 1, which is merely stationary.
    EXPECT_EQ(0, Reported(0).fingerId);
    EXPECT_EQ(0, Reported(0).phase);
    EXPECT_EQ(1, Reported(1).fingerId);
    EXPECT_EQ(2, Reported(1).phase);

    for (const std::shared_ptr<UITouch>& finger : {second, third})
        Change(finger, UITouchPhaseEnded, 0, 0);
    // Two frames follow: the first reports both ends, and the second leaves no touch, so the
    // numbering starts again at zero.
    Deliver({second, third});
    Frame();
    Frame();
    std::shared_ptr<UITouch> fourth = Finger(4, 4);
    Deliver({fourth});
    Frame();
    ASSERT_EQ(1u, GetReportedTouchCount());
    EXPECT_EQ(0, Reported(0).fingerId);
}

TEST_F(TouchInputTest, TheHundredTwentyNinthFingerIsDroppedWithALog)
{
    LogCapture log;
    UITouchSet fingers;
    // One finger more than there are slots. The modulo keeps x inside the view, so some fingers
    // share a position, and they still count separately because slots belong to touches and not to
    // places.
    for (int i = 0; i < kMaxTouchSlots + 1; ++i)
        fingers.push_back(Finger(i % 100, 1));
    Deliver(fingers);
    Frame();
    EXPECT_EQ(uint32_t(kMaxTouchSlots), GetReportedTouchCount());
    EXPECT_EQ(kMaxTouchSlots, GetFrameTouchCount());
    EXPECT_EQ(1u, log.CountContaining("Out of free touches!"));
}

TEST_F(TouchInputTest, AVanishedFingerIsCancelledOnceWithALog)
{
    LogCapture log;
    std::shared_ptr<UITouch> lost = Finger(5, 5), kept = Finger(6, 6);
    Deliver({lost, kept});
    Frame();
    // The platform forgets the first finger: it is no longer in the event's set.
    std::erase(m_Down, lost);
    // The lost finger gets no ended or cancelled phase of its own. Its absence from the full set
    // of this event, which is about the other finger, is what gives it away.
    Change(kept, UITouchPhaseMoved, 7, 6);
    Deliver({kept});
    Frame();
    ASSERT_EQ(2u, GetReportedTouchCount());
    // Slot 0 is the lost finger, now cancelled; slot 1 is the kept one, which moved as usual.
    EXPECT_EQ(4, Reported(0).phase);
    EXPECT_EQ(1, Reported(1).phase);
    EXPECT_EQ(1u, log.CountContaining("Stale touch detected!"));

    Change(kept, UITouchPhaseMoved, 8, 6);
    Deliver({kept});
    Frame();
    // The cancelled touch was reported for one frame only. The kept finger still has id 1 although
    // slot 0 is free, and the second event adds no further log line.
    ASSERT_EQ(1u, GetReportedTouchCount());
    EXPECT_EQ(1, Reported(0).fingerId);
    EXPECT_EQ(1u, log.CountContaining("Stale touch detected!"));
}

TEST_F(TouchInputTest, RegisteredViewsAreIgnoredOrMeasureTouchesInTheirOwnCoordinates)
{
    auto toolbar = std::make_shared<UIView>(CGRect{{0, 40}, {100, 10}});
    auto banner = std::make_shared<UIView>(CGRect{{0, 0}, {50, 10}});
    m_View->AddSubview(toolbar);
    m_View->AddSubview(banner);
    RegisterTouchView(toolbar.get(), kTouchViewIgnored);
    RegisterTouchView(banner.get(), kTouchViewOwnCoordinates);

    // The toolbar touch is dropped, so the banner touch is the only one reported. Its point (25,
    // 5) is measured against the banner's 50 x 10 points and stretched over the whole screen.
    Deliver({Finger(10, 45, toolbar.get()), Finger(25, 5, banner.get())});
    Frame();
    ASSERT_EQ(1u, GetReportedTouchCount());
    // Half the banner's width and height, in the engine's 200 x 100 pixels.
    EXPECT_FLOAT_EQ(100.0f, Reported(0).position[0]);
    EXPECT_FLOAT_EQ(50.0f, Reported(0).position[1]);

    // Registration took raw pointers, so both are withdrawn while the views are still alive.
    UnregisterTouchView(toolbar.get());
    UnregisterTouchView(banner.get());
}

TEST_F(TouchInputTest, FramesWithTouchesAllocateNothing)
{
    // The touch set and the event are built before counting starts, and the lambda reuses them, so
    // the test's own containers do not add to the count.
    std::shared_ptr<UITouch> finger = Finger(10, 10);
    UITouchSet changed{finger};
    Deliver(changed);
    Frame();
    UIEvent event(m_Time, m_Down);
    // A moving finger and a held one, with the GUI queue emptied at the end of
    // each frame as the player loop does; the first frame warms the queue up.
    const auto frame = [&](int index)
    {
        finger->SynthesizeChange(UITouchPhaseMoved, CGPoint{10.0 + index, 10}, m_Time);
        HandleTouchesMoved(changed, event);
        // The first update handles the move just delivered; the second has no new event and covers
        // a finger held still.
        UpdateTouchesForFrame();
        GetGUIEventManager().Clear();
        UpdateTouchesForFrame();
        GetGUIEventManager().Clear();
    };
    frame(0);
    // The count is per thread, so work on other threads does not disturb it. Nine rounds follow,
    // each with a moving and a held frame.
    const uint64_t before = MemoryManager::GetThreadAllocationCount();
    for (int index = 1; index < 10; ++index)
        frame(index);
    EXPECT_EQ(before, MemoryManager::GetThreadAllocationCount());
}

TEST_F(TouchInputTest, ScriptsReadTheReportedTouchWhole)
{
    StartScriptingRuntimeForTests();
    InstallIPhonePlatformServices();
    std::shared_ptr<UITouch> finger = Finger(25, 10);
    Deliver({finger});
    Frame();
    Change(finger, UITouchPhaseMoved, 30, 10);
    Deliver({finger});
    Frame();

    ASSERT_EQ(1, RovedEngine::Input::get_touchCount());
    RovedEngine::Touch managed = RovedEngine::Input::GetTouch(0);
    const ReportedTouch native = Reported(0);
    // Compares raw bytes, so the managed struct must keep the native field order, sizes and
    // padding. A field added to only one of them breaks this.
    EXPECT_EQ(0, std::memcmp(&managed, &native, sizeof native));
    EXPECT_FLOAT_EQ(60.0f, managed.get_position().x);
    EXPECT_EQ(1, managed.get_phase());
    SetPlatformServices(nullptr);
}

// ---- Mouse emulation ----

TEST_F(TouchInputTest, OneFingerIsButtonZeroThatPressesDragsAndReleases)
{
    std::shared_ptr<UITouch> finger = Finger(25, 10);
    Deliver({finger});
    Frame();
    EXPECT_TRUE(m_Input->GetKeyDown(kFirstMouseButtonKey));
    EXPECT_EQ((Vector2f{50.0f, 80.0f}), m_Input->GetPointerPosition());
    std::vector<GUIEventRecord> events = TakeGUIEvents();
    // The pointer is moved to the finger before the button goes down, so GUI code sees the press
    // at the right place.
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kGUIEventPointerMove, events[0].type);
    EXPECT_EQ(kGUIEventPointerDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    // GUI positions have their origin at the top.
    EXPECT_EQ((Vector2f{50.0f, 20.0f}), events[1].position);

    m_Input->ResetInputAfterFrame();
    Change(finger, UITouchPhaseMoved, 30, 10);
    Deliver({finger});
    Frame();
    events = TakeGUIEvents();
    // With the button held, the movement comes as a drag instead of a move, not in addition to it.
    // 5 points to the right are 10 pixels.
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kGUIEventPointerDrag, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_FLOAT_EQ(10.0f, events[0].delta.x);
    EXPECT_FLOAT_EQ(0.0f, events[0].delta.y);

    m_Input->ResetInputAfterFrame();
    Change(finger, UITouchPhaseEnded, 30, 10);
    Deliver({finger});
    Frame();
    EXPECT_TRUE(m_Input->GetKeyUp(kFirstMouseButtonKey));
    events = TakeGUIEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kGUIEventPointerUp, events[0].type);
    EXPECT_EQ(0, events[0].button);
    EXPECT_EQ(kGUIEventPointerUp, events[1].type);
    EXPECT_EQ((Vector2f{FLT_MAX, FLT_MAX}), events[1].position);
}

TEST_F(TouchInputTest, TwoFingersAreTheirAverageAndButtonsZeroThenOne)
{
    Deliver({Finger(10, 10), Finger(30, 20)});
    Frame();
    EXPECT_TRUE(m_Input->GetKey(kFirstMouseButtonKey));
    EXPECT_TRUE(m_Input->GetKey(kFirstMouseButtonKey + 1));
    EXPECT_FALSE(m_Input->GetKey(kFirstMouseButtonKey + 2));
    // The fingers are at (20, 80) and (60, 60) in pixels, which averages to (40, 70).
    EXPECT_EQ((Vector2f{40.0f, 70.0f}), m_Input->GetPointerPosition());
    std::vector<GUIEventRecord> events = TakeGUIEvents();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(kGUIEventPointerMove, events[0].type);
    EXPECT_EQ(kGUIEventPointerDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    EXPECT_EQ(kGUIEventPointerDown, events[2].type);
    EXPECT_EQ(1, events[2].button);
}

TEST_F(TouchInputTest, WithoutTouchesThePointerStaysAndNothingIsQueued)
{
    // A position set by hand stands in for an earlier pointer: frames without touches must not
    // overwrite it.
    m_Input->SetPointerPosition(Vector2f{7.0f, 8.0f});
    Frame();
    Frame();
    EXPECT_EQ((Vector2f{7.0f, 8.0f}), m_Input->GetPointerPosition());
    EXPECT_TRUE(TakeGUIEvents().empty());
}

TEST_F(TouchInputTest, AMoveBecomesADragOfTheButtonHeldSinceTheLastCall)
{
    struct Case
    {
        bool held0, held1;
        int64_t type;
        int32_t button;
    };
    // Columns: button 0 held, button 1 held, expected event type, expected button. With both held
    // the drag belongs to button 1, and with none held the event is a plain move.
    const Case cases[] = {
        {false, false, kGUIEventPointerMove, 0},
        {true, false, kGUIEventPointerDrag, 0},
        {false, true, kGUIEventPointerDrag, 1},
        {true, true, kGUIEventPointerDrag, 1},
    };
    for (const Case& c : cases)
    {
        ResetMouseEmulation();
        m_Input->SetPointerDelta({});
        // This call only records which buttons are held. Its delta is zero, so no movement is
        // queued, and any presses it queues are thrown away below. The second call repeats the
        // same two states, which leaves the movement as its only event.
        SendMouseMoveAndButtonEvents(1, c.held0, c.held1, false); // held since the last call
        TakeGUIEvents();
        m_Input->SetPointerPosition({40.0f, 30.0f});
        m_Input->SetPointerDelta({4.0f, -3.0f});
        SendMouseMoveAndButtonEvents(1, c.held0, c.held1, true);
        const std::vector<GUIEventRecord> events = TakeGUIEvents();
        ASSERT_EQ(1u, events.size()) << "button 2 queues nothing";
        EXPECT_EQ(c.type, events[0].type);
        EXPECT_EQ(c.button, events[0].button);
        EXPECT_EQ((Vector2f{40.0f, 100.0f - 30.0f}), events[0].position) << "y from the top";
        // Only the position is flipped; the delta passes through with its sign unchanged.
        EXPECT_EQ((Vector2f{4.0f, -3.0f}), events[0].delta);
        EXPECT_EQ(1.0f, events[0].pressure);
        EXPECT_EQ(1, events[0].clickCount) << "no finger down: at least one click";
        EXPECT_EQ(1, events[0].displayIndex);
    }
}

TEST_F(TouchInputTest, MovementCountsScrollAndMustExceedTheThreshold)
{
    ResetMouseEmulation();
    m_Input->SetPointerDelta({0.0005f, 0.0005f}); // squared length 5e-7
    SendMouseMoveAndButtonEvents(0, false, false, false);
    EXPECT_TRUE(TakeGUIEvents().empty());
    // The pointer delta is cleared so that scrolling is the only movement. Its squared length,
    // 0.01 * 0.01 = 1e-4, is above the threshold that 5e-7 did not reach, and it is queued as a
    // pointer move.
    m_Input->SetPointerDelta({});
    m_Input->SetScrollDelta({0.0f, 0.01f});
    SendMouseMoveAndButtonEvents(0, false, false, false);
    const std::vector<GUIEventRecord> events = TakeGUIEvents();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kGUIEventPointerMove, events[0].type);
}

TEST_F(TouchInputTest, AReleaseIsFollowedByAnOffScreenRelease)
{
    SendMouseButtonEvent(1, 1, false);
    const std::vector<GUIEventRecord> events = TakeGUIEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kGUIEventPointerUp, events[0].type);
    EXPECT_EQ(1, events[0].button);
    EXPECT_EQ(1.0f, events[0].pressure);
    // The second release names button 0 even though button 1 was let go, and it carries no
    // movement, pressure or clicks; only the display index is kept.
    const GUIEventRecord& offScreen = events[1];
    EXPECT_EQ(kGUIEventPointerUp, offScreen.type);
    EXPECT_EQ(0, offScreen.button);
    EXPECT_EQ((Vector2f{FLT_MAX, FLT_MAX}), offScreen.position);
    EXPECT_EQ(Vector2f{}, offScreen.delta);
    EXPECT_EQ(0.0f, offScreen.pressure);
    EXPECT_EQ(0, offScreen.clickCount);
    EXPECT_EQ(1, offScreen.displayIndex);
    SendMouseButtonEvent(1, 0, true);
    EXPECT_EQ(1u, TakeGUIEvents().size()) << "a press alone";
}

TEST_F(TouchInputTest, ShuttingInputDownDropsTouchesAccelerationAndOrientationNotifications)
{
    Deliver({Finger(10, 10)});
    Frame();
    ASSERT_EQ(1u, GetReportedTouchCount());
    // Touches, acceleration and orientation notifications are all made active first, so that the
    // empty results after the shutdown prove something.
    QueueAcceleration(SensorVector{0.0f, -1.0f, 0.0f}, 1.0);
    ASSERT_FALSE(GetAccelerationEvents().empty());
    UIDevice& device = UIDevice::CurrentDevice();
    device.BeginGeneratingDeviceOrientationNotifications();
    ASSERT_EQ(1, GetFrameTouchCount()) << "scripts saw the finger";
    ShutdownInput();
    EXPECT_EQ(0u, GetReportedTouchCount());
    EXPECT_EQ(0, GetFrameTouchCount()) << "nor do scripts";
    EXPECT_TRUE(GetAccelerationEvents().empty());
    EXPECT_FALSE(device.IsGeneratingDeviceOrientationNotifications());
    ShutdownInput();
    EXPECT_FALSE(device.IsGeneratingDeviceOrientationNotifications()) << "stopping twice is harmless";
    m_Down.clear();
}
