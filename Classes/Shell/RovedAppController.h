#pragma once

#include "External/UIKit/UIApplication.h"
#include "Runtime/iPhone/ShellEntryPoints.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CADisplayLink;
class RenderPluginDelegate;
class UIView;
class UIViewController;
class UIWindow;

// Notifications the controller posts for plug-ins, with itself as object.
extern const char* const kRovedOnOpenURL;
extern const char* const kRovedDidReceiveLocalNotification;

// The application delegate: it owns the window, the game view, the display link
// and the app's whole life. It brings the engine up in two phases (without
// graphics when launching finishes, with graphics on the first activation) and
// turns every lifecycle callback into the engine's entry points: focus, pause,
// resume and quit. Main thread only.
// The API the selection chose, as RovedSelectedRenderingAPI answers it; the
// selection sets it (tests set it directly).
void SetRovedSelectedRenderingAPI(int32_t api);

class RovedAppController : public UIApplicationDelegate
{
public:
    RovedAppController();
    ~RovedAppController() override;

    bool ApplicationWillFinishLaunchingWithOptions(UIApplication&, const NSUserInfo& launchOptions) override;
    bool ApplicationDidFinishLaunchingWithOptions(UIApplication&, const NSUserInfo& launchOptions) override;
    void ApplicationDidBecomeActive(UIApplication&) override;
    void ApplicationWillResignActive(UIApplication&) override;
    void ApplicationDidEnterBackground(UIApplication&) override;
    void ApplicationWillEnterForeground(UIApplication&) override;
    void ApplicationDidReceiveMemoryWarning(UIApplication&) override;
    void ApplicationWillTerminate(UIApplication&) override;
    bool ApplicationOpenURL(UIApplication&, const std::string& url, const std::string& sourceApplication,
                            const std::any& annotation) override;
    // Posts "kRovedDidReceiveLocalNotification" (user info "notification": the
    // notification), then hands the notification to the engine.
    void ApplicationDidReceiveLocalNotification(UIApplication&, const UILocalNotification& notification) override;
    void ApplicationDidReceiveRemoteNotification(UIApplication&, const PropertyDictionary& payload) override;

    // Engine bring-up on the first activation.
    void StartRoved(UIApplication& application);
    // Empty hooks for subclasses.
    virtual void PreStartRoved() {}
    virtual void ShouldAttachRenderDelegate() {}
    void RemoveSnapshotView();

    // ViewHandling: the launch steps that build and then show the interface.
    void CreateWindowAndGameView();
    void CreateUI();
    void ShowGameUI();
    virtual std::shared_ptr<UIView> CreateRovedView();
    virtual std::shared_ptr<UIViewController> CreateRootViewController();
    virtual void WillStartWithViewController(const std::shared_ptr<UIViewController>& controller);

    // ViewHandling: one autorotating root controller when the engine asks for
    // automatic rotation, else one fixed controller per orientation (1-4), each
    // made on first use and kept.
    std::shared_ptr<UIViewController> CreateAutorotatingRovedViewController();
    std::shared_ptr<UIViewController> CreateRovedViewControllerForOrientation(int32_t orientation);
    std::shared_ptr<UIViewController> CreateRootViewControllerForOrientation(int32_t orientation);
    void WillTransitionToViewController(UIViewController* to, UIViewController* from);
    void TransitionToViewController(const std::shared_ptr<UIViewController>& controller);
    // The interface shows the orientation now (a fixed controller appears).
    void UpdateAppOrientation(int32_t orientation);
    void InterfaceWillChangeOrientationTo(int32_t orientation);
    void InterfaceDidChangeOrientationFrom(int32_t orientation);
    // Applies the engine's orientation request; the first step of every repaint.
    void CheckOrientationRequest();
    void OrientInterface(int32_t orientation);
    // The root controller, followed through what it presents.
    UIViewController* TopMostController() const;
    bool IsAutorotatingControllerRoot() const;
    void ResizeWindowForOrientation(int32_t orientation);

    // Rendering: the display link and one shell frame per tick.
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void CallbackGfxInited();
    // The device's present: the displays show the frame unless the present is
    // suppressed or the app inactive.
    void CallbackPresent(const RovedFrameStats* stats);
    // The displays show the frame; a screenshot due at it is taken.
    void PresentAndCapture();
    // Chooses the rendering API for the life of the process (once, at launch).
    void SelectRenderingAPI();
    // 0 before the selection (reported) or when no API could be created.
    int32_t RenderingAPI() const;
    // The main display's surface on the selected API, once graphics are up.
    void StartDisplayRendering();
    void CallbackFramerateChange(int32_t framesPerSecond);

    // Runs instead of exiting when the engine quits.
    void SetQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    const std::function<void()>& QuitHandler() const { return m_QuitHandler; }

    UIWindow* Window() const { return m_Window.get(); }
    UIView* RovedView() const { return m_RovedView.get(); }
    UIView* RootView() const { return m_RootView.get(); }
    UIViewController* RootViewController() const { return m_RootController.get(); }
    UIView* SnapshotView() const { return m_SnapshotView.get(); }
    CADisplayLink* DisplayLink() const { return m_DisplayLink.get(); }
    int64_t InterfaceOrientation() const { return m_CurOrientation; }

    // The render plug-in delegate (may be null); set it before graphics start for
    // it to hear the lifecycle.
    RenderPluginDelegate* RenderDelegate() const { return m_RenderDelegate.get(); }
    void SetRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { m_RenderDelegate = std::move(delegate); }

    // The player's pause as the app sees it (pause state 2).
    bool IsPaused() const;
    void SetPaused(bool paused);

private:
    std::shared_ptr<UIView> m_RovedView;
    std::shared_ptr<CADisplayLink> m_DisplayLink;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_RootView;
    std::shared_ptr<UIViewController> m_RootController;
    std::shared_ptr<UIView> m_SnapshotView;
    int64_t m_CurOrientation = 0;
    std::function<void()> m_QuitHandler;
    // Entry 0 is the autorotating controller, 1-4 the fixed ones.
    std::shared_ptr<UIViewController> m_ViewControllerForOrientation[5];
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
};

// The running application's controller, or null.
RovedAppController* GetAppController();

// Runs one engine frame from the shell (also to redraw at once).
void RunShellFrame();
// After the engine quit: the quit handler, or the process exits with the status.
void EndShellRun(int status);
// The window that shows the frames failed (its surface could not be made or
// was lost): the reason's line, then the process ends at once with status 1.
[[noreturn]] void EndRunWithoutWindow(const std::string& failure);
// Presented frames (counted from 1) whose picture is written to a PNG file:
// the path itself for one frame, the path with "-N" before its extension for
// several. An empty list takes none.
void SetScreenshotFrames(const std::string& path, std::vector<uint64_t> frames, int32_t factor = 1);
// The file a frame's picture goes to under that plan.
std::string ScreenshotFileForFrame(const std::string& path, uint64_t frame, bool severalFrames);
// Whether frames also let input through at their end.
bool IsPumpingInputEachFrame();
// Display refreshes per display-link tick for a frame rate of the 60 Hz screen.
int32_t DisplayLinkFrameInterval(int32_t framesPerSecond);
