#include "Tests/External/UIKit/UIKitTestSupport.h"

#include "External/Platform/PlatformTime.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <atomic>
#include <cmath>
#include <thread>

TEST(CADisplayLink, FreeRunningLinksFireEveryIntervalOfRefreshesAndFramesCountTicks)
{
    std::vector<double> twoStamps, threeStamps;
    std::vector<uint64_t> twoFrames;
    int pausedFired = 0;
    double duration = 0;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        StartDisplayLink(2,
                         [&](CADisplayLink& link)
                         {
                             twoStamps.push_back(link.Timestamp());
                             twoFrames.push_back(NSRunLoop::Main().FrameCount());
                             duration = link.Duration();
                         });
        StartDisplayLink(3, [&](CADisplayLink& link) { threeStamps.push_back(link.Timestamp()); });
        StartDisplayLink(1, [&](CADisplayLink&) { ++pausedFired; })->SetPaused(true);
    };
    // Refreshes with a tick: 2 3 4 6 8 9 10 12 14 15 16 18: twelve frames.
    RunApplication(hooks, FreeRunningBackend("12 quit"));

    ASSERT_EQ(twoStamps.size(), 9u);
    ASSERT_EQ(threeStamps.size(), 6u);
    EXPECT_EQ(pausedFired, 0);
    EXPECT_DOUBLE_EQ(duration, 1.0 / 60.0);
    for (size_t i = 1; i < twoStamps.size(); ++i)
        EXPECT_NEAR(twoStamps[i] - twoStamps[i - 1], 2.0 / 60.0, 1e-9);
    for (size_t i = 1; i < threeStamps.size(); ++i)
        EXPECT_NEAR(threeStamps[i] - threeStamps[i - 1], 3.0 / 60.0, 1e-9);
    EXPECT_EQ(twoFrames, (std::vector<uint64_t>{0, 2, 3, 4, 6, 7, 8, 10, 11}));
}

TEST(CADisplayLink, PausingAndInvalidatingStopTheTarget)
{
    int fired = 0;
    std::shared_ptr<CADisplayLink> link;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        StartDisplayLink(1, [](CADisplayLink&) {}); // keeps frames counting
        link = StartDisplayLink(1,
                                [&fired](CADisplayLink& self)
                                {
                                    // The shell's tick: paused for the duration of its own frame.
                                    self.SetPaused(true);
                                    ++fired;
                                    self.SetPaused(false);
                                    if (NSRunLoop::Main().FrameCount() == 4)
                                        self.SetPaused(true);
                                });
        NSRunLoop::Main().PerformAfterDelay(8.5 / 60.0, [&link] { link->SetPaused(false); });
        NSRunLoop::Main().PerformAfterDelay(11.5 / 60.0, [&link] { link->Invalidate(); });
    };
    RunApplication(hooks, FreeRunningBackend("20 quit"));
    // Frames 0-4 fire, then paused until after refresh 8, then 9-11, then gone.
    EXPECT_EQ(fired, 8);
    link.reset();
}

TEST(CADisplayLink, TargetsMayInvalidateAndAddLinksWhileLinksFire)
{
    std::vector<uint64_t> firstFrames, secondFrames, addedFrames;
    std::shared_ptr<CADisplayLink> added;
    std::weak_ptr<CADisplayLink> second;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        StartDisplayLink(1,
                         [&](CADisplayLink& self)
                         {
                             const uint64_t frame = NSRunLoop::Main().FrameCount();
                             firstFrames.push_back(frame);
                             if (frame == 2)
                             {
                                 second.lock()->Invalidate();
                                 added = StartDisplayLink(1, [&](CADisplayLink&)
                                                          { addedFrames.push_back(NSRunLoop::Main().FrameCount()); });
                             }
                             // The run loop held the last reference: the link outlives its own call.
                             if (frame == 4)
                                 self.Invalidate();
                         });
        second = StartDisplayLink(1, [&](CADisplayLink&) { secondFrames.push_back(NSRunLoop::Main().FrameCount()); });
    };
    RunApplication(hooks, FreeRunningBackend("8 quit"));
    EXPECT_EQ(firstFrames, (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(secondFrames, (std::vector<uint64_t>{0, 1})) << "invalidated before its turn in frame 2";
    EXPECT_EQ(addedFrames, (std::vector<uint64_t>{3, 4, 5, 6, 7})) << "added links hear the next refresh";
    added.reset();
}

TEST(CADisplayLink, ClockPacingSpacesTicksByTheFrameInterval)
{
    std::vector<double> stamps, calledAt;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        StartDisplayLink(2,
                         [&](CADisplayLink& link)
                         {
                             stamps.push_back(link.Timestamp());
                             calledAt.push_back(GetTimeSinceStartup());
                         });
    };
    HeadlessConfiguration configuration;
    configuration.script.AddQuitAtFrame(6);
    RunApplication(hooks, std::make_unique<HeadlessBackend>(std::move(configuration)));

    ASSERT_EQ(stamps.size(), 6u);
    // A tick never comes before its refresh, and refreshes of a 60 Hz display
    // with interval 2 are whole numbers of at least two periods apart: six
    // ticks cannot take less than ten periods.
    for (size_t i = 0; i < stamps.size(); ++i)
        EXPECT_GE(calledAt[i], stamps[i]);
    for (size_t i = 1; i < stamps.size(); ++i)
    {
        double periods = (stamps[i] - stamps[i - 1]) * 60.0;
        EXPECT_GE(periods, 2.0 - 1e-6);
        EXPECT_NEAR(periods, std::round(periods), 1e-6);
    }
    EXPECT_GE(calledAt.back() - calledAt.front(), 10.0 / 60.0 - (calledAt.front() - stamps.front()) - 1e-6);
    EXPECT_LT(calledAt.back() - calledAt.front(), 3.0);
}

TEST(NSRunLoop, BlocksRunInOrderOnLaterTurnsAndAfterTheirDelay)
{
    std::vector<std::string> order;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        StartDisplayLink(1, [](CADisplayLink&) {});
        NSRunLoop& runLoop = NSRunLoop::Main();
        runLoop.PerformAfterDelay(0.1, [&] { order.push_back("delayed@" + std::to_string(runLoop.FrameCount())); });
        runLoop.PerformBlock(
            [&]
            {
                order.push_back("first@" + std::to_string(runLoop.FrameCount()));
                runLoop.PerformBlock([&]
                                     { order.push_back("queued by first@" + std::to_string(runLoop.FrameCount())); });
            });
        runLoop.PerformBlock([&] { order.push_back("second@" + std::to_string(runLoop.FrameCount())); });
    };
    RunApplication(hooks, FreeRunningBackend("10 quit"));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "first@0");
    EXPECT_EQ(order[1], "second@0");
    EXPECT_EQ(order[2], "queued by first@1");
    // 0.1 s of the display clock is six refreshes (seven with rounding).
    EXPECT_TRUE(order[3] == "delayed@6" || order[3] == "delayed@7") << order[3];
}

// The shell's frames run inside the run loop's turns: a turn with nothing
// queued and no view marked for layout leaves the heap alone.
TEST(NSRunLoop, SteadyTurnsAllocateNothing)
{
    std::vector<uint64_t> allocationsAtTicks;
    allocationsAtTicks.reserve(64);
    std::shared_ptr<UIWindow> window;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 200));
        auto root = std::make_shared<UIView>(window->Bounds());
        root->AddSubview(std::make_shared<UIView>(CGRectMake(10, 10, 50, 50)));
        window->AddSubview(root);
        window->MakeKeyAndVisible();
        StartDisplayLink(1, [&](CADisplayLink&)
                         { allocationsAtTicks.push_back(MemoryManager::GetThreadAllocationCount()); });
        StartDisplayLink(2, [](CADisplayLink&) {});
        NSRunLoop::Main().PerformBlock([] {});
    };
    RunApplication(hooks, FreeRunningBackend("30 quit"));
    window.reset();
    ASSERT_GE(allocationsAtTicks.size(), 30u);
    // The first turns lay out the new views, run the block and fire the links.
    EXPECT_EQ(allocationsAtTicks[5], allocationsAtTicks.back());
}

namespace
{
// The headless backend, telling a waiting thread when the run loop has gone into
// its wait for the display: the deadline of that wait is fixed by then, so only
// a wake can end it early.
class WaitReportingBackend final : public UIKitBackend
{
public:
    explicit WaitReportingBackend(HeadlessConfiguration configuration) : m_Headless(std::move(configuration)) {}

    UIScreenConfiguration MainScreenConfiguration() const override { return m_Headless.MainScreenConfiguration(); }
    double MediaTime() const override { return m_Headless.MediaTime(); }
    bool WaitForRefresh(double deadline, double& refreshTime) override
    {
        m_Waits.fetch_add(1);
        m_Waits.notify_all();
        return m_Headless.WaitForRefresh(deadline, refreshTime);
    }
    void Wake() override { m_Headless.Wake(); }
    void DeliverEvents(uint64_t frame, UIApplication& application) override
    {
        m_Headless.DeliverEvents(frame, application);
    }
    bool OpenURL(const std::string& url) override { return m_Headless.OpenURL(url); }

    uint64_t WaitCount() const { return m_Waits.load(); }
    // Returns once the run loop has entered a wait after the given count of waits.
    void AwaitWaitAfter(uint64_t count) const
    {
        for (uint64_t now = m_Waits.load(); now == count; now = m_Waits.load())
            m_Waits.wait(now);
    }

private:
    HeadlessBackend m_Headless;
    std::atomic<uint64_t> m_Waits{0};
};
} // namespace

// A block posted from another thread wakes a run loop that is waiting for a
// slow display, and runs on the main thread.
TEST(NSRunLoop, BlockFromAnotherThreadWakesTheWaitingLoop)
{
    std::thread poster;
    bool ranOnMain = false;
    HeadlessConfiguration configuration;
    // A refresh every three hours: the block runs (and ends the run) only when
    // its posting wakes the loop.
    configuration.screen.refreshRate = 1.0 / (3 * 60 * 60);
    auto backend = std::make_unique<WaitReportingBackend>(std::move(configuration));
    WaitReportingBackend* waits = backend.get();
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        const uint64_t waitsBefore = waits->WaitCount();
        poster = std::thread(
            [&, waitsBefore]
            {
                waits->AwaitWaitAfter(waitsBefore);
                NSRunLoop::Main().PerformBlock(
                    [&]
                    {
                        ranOnMain = CurrentThreadIsMainThread();
                        UIApplication::SharedApplication()->HandleSystemEvent(UISystemEvent::Terminate);
                    });
            });
    };
    RunApplication(hooks, std::move(backend));
    poster.join();
    EXPECT_TRUE(ranOnMain);
}
