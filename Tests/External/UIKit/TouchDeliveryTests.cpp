/*
 * Plays scripted fingers through a whole headless application run and checks which view hears of
 * each touch, at which frame and at which coordinates. The windows are built in the launch hook,
 * and the run then goes on until the script's quit. In the first test the views and the
 * application delegate write to one log, so the order of touch calls and life-cycle callbacks is
 * checked as well. The second test collects points instead, to follow one finger that leaves its
 * view.
 */
#include "Tests/External/UIKit/UIKitTestSupport.h"

#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"

#include <map>
#include <sstream>

namespace
{
// Writes every touch call: "name phase@frame (x,y tapN ...) all=N".
class RecordingView : public UIView
{
public:
    // The log is held by reference and must outlive the view. The test declares it ahead of the
    // scene, so it is destroyed after it.
    RecordingView(CGRect frame, std::string name, std::vector<std::string>& log)
        : UIView(frame), m_Name(std::move(name)), m_Log(log)
    {
    }

    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override { Record("began", touches, event); }
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event) override { Record("moved", touches, event); }
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override { Record("ended", touches, event); }
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event) override
    {
        Record("cancelled", touches, event);
    }

private:
    // The set holds the touches this call is about, while AllTouches counts those of the whole
    // event. When one of two fingers moves, the line lists one position and still ends in all=2.
    void Record(const char* phase, const UITouchSet& touches, const UIEvent& event)
    {
        std::ostringstream line;
        line << m_Name << " " << phase << "@" << NSRunLoop::Main().FrameCount() << " (";
        for (const std::shared_ptr<UITouch>& touch : touches)
        {
            // Positions are in this view's own coordinates: a finger at (500,290) is (100,90) in a
            // child placed at (400,200). The space after each touch is why the expected lines read
            // "tap1 )".
            CGPoint at = touch->LocationInView(this);
            line << at.x << "," << at.y << " tap" << touch->TapCount() << " ";
        }
        line << ") all=" << event.AllTouches().size();
        m_Log.push_back(line.str());
    }

    std::string m_Name;
    std::vector<std::string>& m_Log;
};

// Held by the test and not by the launch hook, so the window and its views live on after the hook
// returns.
struct TouchScene
{
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RecordingView> root, child;
};
} // namespace

TEST(TouchDelivery, ScriptedTouchesReachTheViewUnderTheFingerAtTheirFrames)
{
    std::vector<std::string> log;
    TouchScene scene;
    RecordingDelegate::Hooks hooks;
    hooks.log = &log;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        StartDisplayLink(1, [](CADisplayLink&) {});
        scene.window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
        scene.root = std::make_shared<RecordingView>(scene.window->Bounds(), "root", log);
        // Needed for the two fingers of frame 2 to arrive together. The child is left without it,
        // which is why its second finger is dropped.
        scene.root->SetMultipleTouchEnabled(true);
        scene.child = std::make_shared<RecordingView>(CGRectMake(400, 200, 200, 100), "child", log);
        scene.window->AddSubview(scene.root);
        scene.root->AddSubview(scene.child);
        scene.window->MakeKeyAndVisible();
    };
    // In frame 4 both fingers lift and one lands again a point away. That gives two calls in the
    // same frame: an end with both touches, then a beginning that counts as the second tap.
    RunApplication(hooks, FreeRunningBackend(
                              // two fingers in one event, one moves, both lift, one taps again at once
                              "2 began 1 10 20; 2 began 2 30 40\n"
                              "3 moved 1 15 25\n"
                              "4 ended 1 15 25; 4 ended 2 30 40; 4 began 1 16 26\n"
                              "5 ended 1 16 26\n"
                              // the child takes one finger at a time; the second is dropped
                              "7 began 3 500 290; 7 began 4 450 250\n"
                              "8 moved 4 451 251; 8 cancelled 3 500 290\n"
                              // a finger held while the app resigns is cancelled first; an inactive app is not touched
                              "10 began 5 100 100; 11 resign; 12 ended 5 100 100; 12 began 6 50 50; 13 quit"));

    // Absent lines matter as much as present ones. Finger 4 leaves no trace, not even for its move
    // in frame 8, and nothing is logged for the touches of frame 12. The cancel in frame 11 comes
    // before WillResignActive. The quit in frame 13 finds the application already inactive, so it
    // goes to the background without resigning again.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "WillFinishLaunching@0 state=1",
                       "DidFinishLaunching@0 state=1",
                       "DidBecomeActive@0 state=0",
                       "root began@2 (10,20 tap1 30,40 tap1 ) all=2",
                       "root moved@3 (15,25 tap1 ) all=2",
                       "root ended@4 (15,25 tap1 30,40 tap1 ) all=2",
                       "root began@4 (16,26 tap2 ) all=1",
                       "root ended@5 (16,26 tap2 ) all=1",
                       "child began@7 (100,90 tap1 ) all=1",
                       "child cancelled@8 (100,90 tap1 ) all=1",
                       "root began@10 (100,100 tap1 ) all=1",
                       "root cancelled@11 (100,100 tap1 ) all=1",
                       "WillResignActive@11 state=0",
                       "DidEnterBackground@13 state=2",
                       "WillTerminate@13 state=2",
                   }));
}

TEST(TouchDelivery, TouchKeepsItsViewAndReportsPreviousLocation)
{
    std::vector<CGPoint> previous, current;
    struct Tracker : UIView
    {
        using UIView::UIView;
        // Set by the launch hook before the view joins the window. They point at the test's own
        // vectors, which outlive the run.
        std::vector<CGPoint>* previous = nullptr;
        std::vector<CGPoint>* current = nullptr;
        void TouchesMoved(const UITouchSet& touches, const UIEvent&) override
        {
            previous->push_back(touches[0]->PreviousLocationInView(this));
            // A null view asks for window coordinates, so the last point is (5,6) although the
            // view starts at (100,100).
            current->push_back(touches[0]->LocationInView(nullptr));
            EXPECT_EQ(touches[0]->View(), this);
            EXPECT_EQ(touches[0]->Phase(), UITouchPhaseMoved);
        }
    };
    std::shared_ptr<UIWindow> window;
    RecordingDelegate::Hooks hooks;
    hooks.didFinishLaunching = [&](UIApplication&)
    {
        StartDisplayLink(1, [](CADisplayLink&) {});
        window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
        auto tracker = std::make_shared<Tracker>(CGRectMake(100, 100, 50, 50));
        tracker->previous = &previous;
        tracker->current = &current;
        window->AddSubview(tracker);
        window->MakeKeyAndVisible();
    };
    // The finger leaves the view's rectangle but stays the view's touch.
    RunApplication(hooks, FreeRunningBackend("1 began 1 110 120; 2 moved 1 300 30; 3 moved 1 5 6; 4 ended 1 5 6; "
                                             "5 quit"));
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(previous.size(), 2u);
    EXPECT_EQ(previous[0], (CGPoint{10, 20}));
    // The previous location is where the finger was at the first move, (300,30), less the view's
    // origin (100,100). It lies outside the view, so negative values are right.
    EXPECT_EQ(previous[1], (CGPoint{200, -70}));
    EXPECT_EQ(current[1], (CGPoint{5, 6}));
}
