// An external keyboard's keys and the mouse's other buttons and wheel go to the
// key window's root view: keys go down and the wheel turns only in an active
// application, while keys and buttons always come up.

#include "Tests/External/UIKit/UIKitTestSupport.h"

#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"

#include <sstream>

namespace
{
// Writes every key and pointer call with its frame number into a log shared with the delegate
// hooks, so one list shows the order of input against application state changes.
class InputRecordingView : public UIView
{
public:
    // Keeps a reference to the log, which must outlive the view.
    InputRecordingView(CGRect frame, std::vector<std::string>& log) : UIView(frame), m_Log(log) {}

    void PressesBegan(const UIPress& press) override { Record("down", press); }
    void PressesEnded(const UIPress& press) override { Record("up", press); }
    void PointerChanged(const UIPointerReport& pointer) override
    {
        std::ostringstream line;
        line << "pointer buttons " << pointer.buttonMask << " wheel " << pointer.scrollX << "," << pointer.scrollY
             << "@" << NSRunLoop::Main().FrameCount();
        m_Log.push_back(line.str());
    }

private:
    void Record(const char* what, const UIPress& press)
    {
        m_Log.push_back("key " + std::to_string(press.key.keyCode) + " " + what + " phase " +
                        std::to_string(press.phase) + "@" + std::to_string(NSRunLoop::Main().FrameCount()));
    }

    std::vector<std::string>& m_Log;
};
} // namespace

// The script changes the application's state at frames 1, 2 and 3, while a display link feeds in
// input according to the frame count. In the expected log a frame's state change comes before its
// input, so frame 1's input already meets a resigned application.
TEST(ExternalInputDelivery, ReachesTheRootViewWhileActiveAndNothingStaysHeld)
{
    std::vector<std::string> log;
    std::shared_ptr<UIWindow> window;
    RecordingDelegate::Hooks hooks;
    hooks.log = &log;
    hooks.didFinishLaunching = [&](UIApplication& application)
    {
        window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
        auto controller = std::make_shared<UIViewController>();
        auto root = std::make_shared<InputRecordingView>(window->Bounds(), log);
        // A view under the root passes what it is given up to the root.
        root->AddSubview(std::make_shared<UIView>(CGRectMake(0, 0, 10, 10)));
        controller->SetView(root);
        window->SetRootViewController(controller);
        window->MakeKeyAndVisible();
        // An interval of 1 fires at every refresh, so no case of the switch is skipped.
        StartDisplayLink(1,
                         [&application](CADisplayLink&)
                         {
                             switch (NSRunLoop::Main().FrameCount())
                             {
                             case 0:
                                 application.HandlePress(UIPressReport{4, true});
                                 application.HandlePointer(UIPointerReport{UIEventButtonMaskSecondary, 0, 1});
                                 // Same buttons and no wheel movement: nothing changed, so the
                                 // expected log has no line for it.
                                 application.HandlePointer(UIPointerReport{UIEventButtonMaskSecondary, 0, 0});
                                 break;
                             case 1: // resigned: nothing new goes down or turns, what is held comes up
                                 // Key 5 never goes down, so it leaves no line; key 4, held since
                                 // frame 0, still gets its release.
                                 application.HandlePress(UIPressReport{5, true});
                                 application.HandlePress(UIPressReport{4, false});
                                 // The new button and the wheel are both held back while resigned.
                                 // What remains is the secondary button already down, so no line
                                 // appears.
                                 application.HandlePointer(
                                     UIPointerReport{UIEventButtonMaskSecondary | UIEventButtonMaskTertiary, 0, -1});
                                 // The release goes through but the wheel does not: the log shows
                                 // buttons 0 and wheel 0,0 instead of 2,0.
                                 application.HandlePointer(UIPointerReport{0, 2, 0});
                                 break;
                             case 2: // active again
                                 // Active again, so a new button and the wheel arrive together:
                                 // buttons 4, wheel 0,-1.
                                 application.HandlePointer(UIPointerReport{UIEventButtonMaskTertiary, 0, -1});
                                 break;
                             default:
                                 break;
                             }
                         });
    };
    RunApplication(hooks, FreeRunningBackend("1 resign; 2 activate; 3 quit"));
    // The whole list is compared, so a line too many fails as surely as a missing one. That is how
    // the dropped input of frames 0 and 1 is checked.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "WillFinishLaunching@0 state=1",
                       "DidFinishLaunching@0 state=1",
                       "DidBecomeActive@0 state=0",
                       "key 4 down phase 0@0",
                       "pointer buttons 2 wheel 0,1@0",
                       "WillResignActive@1 state=0",
                       "key 4 up phase 3@1",
                       "pointer buttons 0 wheel 0,0@1",
                       "DidBecomeActive@2 state=0",
                       "pointer buttons 4 wheel 0,-1@2",
                       "WillResignActive@3 state=0",
                       "DidEnterBackground@3 state=2",
                       "WillTerminate@3 state=2",
                   }));
}
