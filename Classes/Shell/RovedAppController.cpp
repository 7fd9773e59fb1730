/*
 * Connects the platform's application callbacks to the engine and answers the engine's calls back
 * into the shell. Launching initializes the engine without graphics, fixes the rendering API and
 * builds the window; the first activation queues StartRoved, which adds graphics, the first scene
 * and the display link. Later activations and resignations move focus and pause, using the shared
 * flags engineReady, startRequested, appInactive and pausedBeforeResign to tell the cases apart.
 * Runs end in EndShellRun, or in EndRunWithoutWindow when the window's surface is lost.
 */
#include "Classes/Shell/RovedAppController.h"

#include "Classes/Shell/PluginListeners.h"
#include "Classes/Shell/Roved/DisplayManager.h"
#include "Classes/Shell/Roved/GLESContextGlue.h"
#include "Classes/Shell/Roved/FullScreenVideoPlayer.h"
#include "Classes/Shell/Roved/RovedAds.h"
#include "Classes/Shell/ShellConsole.h"
#include "Classes/Shell/ShellRuntime.h"
#include "Classes/Shell/ShellTimings.h"
#include "Classes/Shell/UI/KeyboardDelegate.h"
#include "Classes/Shell/UI/RovedView.h"
#include "External/Foundation/NSBundle.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/DeferredNotifications.h"
#include "Runtime/iPhone/EngineEntryPoints.h"
#include "Runtime/iPhone/Notifications.h"

#include <cstdio>
#include <cstdlib>

// The extern declarations in the header give these names external linkage; a const at namespace
// scope would otherwise be private to this source file.
const char* const kRovedOnOpenURL = "kRovedOnOpenURL";
const char* const kRovedDidReceiveLocalNotification = "kRovedDidReceiveLocalNotification";

namespace
{
// Set by the constructor and cleared by the destructor. The engine may call in while no controller
// exists, so the functions below test it for null.
RovedAppController* gAppController = nullptr;
} // namespace

// ---- What the engine calls in the shell ----

void NotifyGfxInited()
{
    if (gAppController != nullptr)
        gAppController->CallbackGfxInited();
}

void StopShellWorkers()
{
    StopPluginWorkers();
}

void TrapProcess()
{
    // A trap ends the process without the normal exit steps, so buffered output would be lost if
    // it were not flushed here.
    std::fflush(nullptr);
    __builtin_trap();
}

UIViewController* GetRootViewController()
{
    return gAppController != nullptr ? gAppController->RootViewController() : nullptr;
}

int32_t GetContentOrientation()
{
    // Yields null when there is no controller, no view yet, or a view of another class;
    // orientation 1 is the answer in all three cases.
    const auto* view = gAppController != nullptr ? dynamic_cast<const RovedView*>(gAppController->RovedView()) : nullptr;
    return view != nullptr ? view->ContentOrientation() : 1;
}

// ---- RovedAppController ----

RovedAppController* GetAppController()
{
    return gAppController;
}

RovedAppController::RovedAppController()
{
    gAppController = this;
}

RovedAppController::~RovedAppController()
{
    // A run loop keeps a display link alive until it is invalidated, so dropping the pointer alone
    // would not stop the ticks.
    if (m_DisplayLink)
        m_DisplayLink->Invalidate();
    // A newer controller may have taken the pointer over, and its registration must survive this
    // one's destruction.
    if (gAppController == this)
        gAppController = nullptr;
}

bool RovedAppController::ApplicationWillFinishLaunchingWithOptions(UIApplication&, const NSUserInfo&)
{
    return true;
}

bool RovedAppController::ApplicationDidFinishLaunchingWithOptions(UIApplication&, const NSUserInfo& launchOptions)
{
    ShellTrace("-> applicationDidFinishLaunching()");
    // A notification that launched the app arrives here rather than through the receive callbacks,
    // and is stored without a post to plug-ins. The pointer form of any_cast yields null for an
    // unexpected type, so such an entry is skipped instead of throwing.
    if (auto local = launchOptions.find(UIApplicationLaunchOptionsLocalNotificationKey); local != launchOptions.end())
        if (const auto* notification = std::any_cast<UILocalNotification>(&local->second))
            StoreReceivedLocalNotification(*notification);
    if (auto remote = launchOptions.find(UIApplicationLaunchOptionsRemoteNotificationKey); remote != launchOptions.end())
        if (const auto* payload = std::any_cast<PropertyDictionary>(&remote->second))
            StoreReceivedRemoteNotification(*payload);
    UIDevice& device = UIDevice::CurrentDevice();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();

    {
        // The braces limit this object's life to the engine call, so the phase does not cover the
        // steps after it.
        ShellTimings::Phase phase(ShellTimings::kNoGraphics);
        InitEngineWithoutGraphics(NSBundle::MainBundle().BundlePath().c_str());
    }

    // The API has to be chosen before the view class is initialized for it, and both come before a
    // view is created.
    SelectRenderingAPI();
    RovedRenderingView::InitializeForAPI(RenderingAPI());
    if (RenderingAPI() == 0)
    {
        // Nothing could render: going on would only fail later and less clearly.
        ShellLog("No rendering API could be created (Metal, OpenGL ES 3 and OpenGL ES 2 as the build allows): "
                 "the player ends with status 1.\n");
        QuitEngine();
        // With a quit handler installed this call returns, so the return below is needed to keep
        // the window and interface from being built for an engine that has quit.
        EndShellRun(1);
        return false;
    }
    CreateWindowAndGameView();
    CreateUI();
    PreStartRoved();
    // The keyboard listens for the platform's keyboard notifications from launch on.
    if (!KeyboardDelegate::Exists())
        KeyboardDelegate::Initialize();
    return true;
}

void RovedAppController::CreateWindowAndGameView()
{
    m_Window = std::make_shared<UIWindow>(UIScreen::MainScreen().Bounds());
    // CreateRovedView is virtual and may supply another kind of view, which is why code that needs
    // a RovedView casts dynamically and checks the result.
    m_RovedView = CreateRovedView();
}

void RovedAppController::StartRoved(UIApplication&)
{
    // The engine's graphics may be started only once; startRequested in ApplicationDidBecomeActive
    // keeps the normal path from coming here twice.
    ROVED_CHECK_VOID(!engineReady, "[RovedAppController startRoved:] called after Roved has been initialized");
    {
        ShellTimings::Phase phase(ShellTimings::kGraphicsAndManagers);
        InitEngineGraphics();
    }
    // Needs the graphics started above, and runs before the first scene loads so that the scene
    // finds the display list filled.
    DisplayManager::Instance().UpdateDisplayListInRoved();
    bool firstSceneLoaded = false;
    {
        ShellTimings::Phase phase(ShellTimings::kFirstScene);
        firstSceneLoaded = LoadFirstLevel();
    }
    // The engine logged why. A windowed player keeps running, as the engine
    // does; a headless run has nothing to show and ends as a failure.
    if (!firstSceneLoaded && runsHeadless)
    {
        ShellLog("The first scene could not be loaded: the headless run ends with status 1.\n");
        QuitEngine();
        EndShellRun(1);
        return;
    }
    // The interface and the display link wait until loading is over, so ticks do not begin in the
    // middle of it.
    ShowGameUI();
    CreateDisplayLink();
    // The activation that requested this start found the engine not ready and skipped its focus
    // call, so focus is given here.
    SetApplicationFocus(true);
}

void RovedAppController::ApplicationWillResignActive(UIApplication&)
{
    ShellTrace("-> applicationWillResignActive()");
    if (engineReady)
    {
        SetApplicationFocus(false);
        // Recorded before the pause below, so that activation can tell a pause made here from one
        // that already existed.
        pausedBeforeResign = IsPlayerPaused();
        // Negative settings keep the player running in the background.
        if (!pausedBeforeResign && uint32_t(GetAppInBackgroundBehavior()) <= 1)
        {
            // Only settings 0 and 1 get here: the unsigned cast turns -1 into 4294967295, which
            // fails the comparison. The repaint comes before the pause, so the last frame is drawn
            // by a player that is still running.
            DeferPauseNotification();
            Repaint();
            SetPlayerPaused(true);
            // The snapshot is taken on a later turn of the run loop. If the app has become active
            // again by then, appInactive is false and the block does nothing, so no stale picture
            // covers the running game.
            NSRunLoop::Main().PerformBlock(
                [this]
                {
                    if (!appInactive)
                        return;
                    // Clears an earlier snapshot first, since overwriting the pointer would leave
                    // the old view in the hierarchy.
                    RemoveSnapshotView();
                    if (m_RootView)
                    {
                        m_SnapshotView = m_RootView->SnapshotViewAfterScreenUpdates(false);
                        if (m_SnapshotView)
                            m_RootView->AddSubview(m_SnapshotView);
                    }
                });
        }
    }
    // Set last because presenting is suppressed while the app is inactive; set earlier, it would
    // keep the repaint above off the displays.
    appInactive = true;
}

void RovedAppController::ApplicationDidBecomeActive(UIApplication& application)
{
    ShellTrace("-> applicationDidBecomeActive()");
    // The snapshot covers the root view, so it goes before the player resumes.
    RemoveSnapshotView();
    if (engineReady)
    {
        // A player paused by a script or a plug-in before the app resigned stays paused.
        if (IsPlayerPaused() && !pausedBeforeResign)
        {
            DeferResumeNotification();
            SetPlayerPaused(false);
        }
        SetApplicationFocus(true);
    }
    else if (!startRequested)
    {
        // Set before the start is queued, so a second activation arriving before the block has run
        // does not queue another. The block holds the application by reference, which must
        // therefore stay alive until then.
        startRequested = true;
        // Starts on a later turn of the run loop, after this callback returned.
        NSRunLoop::Main().PerformBlock([this, &application] { StartRoved(application); });
    }
    appInactive = false;
}

// Nothing to pause here: ApplicationWillResignActive has already done it.
void RovedAppController::ApplicationDidEnterBackground(UIApplication&)
{
    ShellTrace("-> applicationDidEnterBackground()");
}

// Inside this class the plain name RovedView means the accessor, so the cast below names the type
// with a leading ::.
void RovedAppController::ApplicationWillEnterForeground(UIApplication&)
{
    ShellTrace("-> applicationWillEnterForeground()");
    // A surface whose settings changed in the background is rebuilt before the next frame.
    if (engineReady)
        if (auto* view = dynamic_cast<::RovedView*>(m_RovedView.get()))
            view->RecreateGLESSurfaceIfNeeded();
}

void RovedAppController::ApplicationDidReceiveMemoryWarning(UIApplication&)
{
    ShellTrace("WARNING -> applicationDidReceiveMemoryWarning()");
}

void RovedAppController::ApplicationWillTerminate(UIApplication&)
{
    ShellTrace("-> applicationWillTerminate()");
    // The engine quits first, while the graphics connections and the keyboard still exist.
    QuitEngine();
    // The display connections free their buffers' records through the display
    // glue: both go now, connections first, rather than as statics in whatever
    // order the process's exit destroys them.
    GLESContextShutdown();
    // The keyboard observes the notification centre and owns views: it goes
    // before the process's statics do.
    KeyboardDelegate::Destroy();
}

bool RovedAppController::ApplicationOpenURL(UIApplication&, const std::string& url,
                                            const std::string& sourceApplication, const std::any& annotation)
{
    NSUserInfo userInfo;
    userInfo["url"] = url;
    // Optional values are left out rather than stored empty, so a listener must check that the key
    // exists.
    if (!sourceApplication.empty())
        userInfo["sourceApplication"] = sourceApplication;
    if (annotation.has_value())
        userInfo["annotation"] = annotation;
    PostAppNotification(kRovedOnOpenURL, std::move(userInfo));
    return true;
}

void RovedAppController::ApplicationDidReceiveLocalNotification(UIApplication&,
                                                               const UILocalNotification& notification)
{
    PostAppNotification(kRovedDidReceiveLocalNotification, {{"notification", notification}});
    StoreReceivedLocalNotification(notification);
}

void RovedAppController::ApplicationDidReceiveRemoteNotification(UIApplication&, const PropertyDictionary& payload)
{
    StoreReceivedRemoteNotification(payload);
}

// May be called with no snapshot present; both activation and the taking of a new snapshot rely on
// that.
void RovedAppController::RemoveSnapshotView()
{
    if (m_SnapshotView)
        m_SnapshotView->RemoveFromSuperview();
    m_SnapshotView.reset();
}

bool RovedAppController::IsPaused() const
{
    return IsPlayerPaused();
}

void RovedAppController::SetPaused(bool paused)
{
    SetPlayerPaused(paused);
}

void NotifyShellQuit()
{
    EndShellRun(0);
}

// Does not go through EndShellRun: no timings are reported and the quit handler is not called, so
// the process ends here even when a handler is installed.
void EndRunWithoutWindow(const std::string& failure)
{
    ShellLog("--window: %s; the player ends\n",
             failure.empty() ? "the window's OpenGL ES surface failed" : failure.c_str());
    ShellConsole::ReportQuit(1);
    ExitProcess(1);
}

void EndShellRun(int status)
{
    // Marks the app inactive first, so nothing more is presented while the run is ending.
    appInactive = true;
    ShellTimings::Report();
    // Both reports come before the branch, so they are made whether a handler takes over or the
    // process exits.
    ShellConsole::ReportQuit(status);
    RovedAppController* controller = GetAppController();
    if (controller != nullptr && controller->QuitHandler())
    {
        // The handler is not given the status, and control then returns to the caller, which must
        // stop its own work.
        controller->QuitHandler()();
        return;
    }
    std::fflush(nullptr);
    // std::exit destroys static objects but does not unwind the stack, so the callers' local
    // objects are not destroyed.
    std::exit(status);
}
