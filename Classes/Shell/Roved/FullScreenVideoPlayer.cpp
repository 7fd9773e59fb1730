/*
 * Plays one movie over the game while the engine is paused, through AVKit's player view controller
 * where that framework loads and through the older movie player elsewhere.
 * PlayFullScreenMovieInShell ends the current playback of the chosen kind, stores the new one in a
 * global and starts it; the player itself is made on a later turn of the main run loop. The
 * globals own the playbacks, while the queued blocks hold weak references, so a movie that has
 * ended is not started late. Natural end, error, dismissal and touch all lead to Finish, which
 * does its work once, takes the views down and resumes the engine.
 */
#include "Classes/Shell/Roved/FullScreenVideoPlayer.h"

#include "Classes/Shell/PluginListeners.h"
#include "External/AVFoundation/AVPlayerViewController.h"
#include "External/AVFoundation/MPMoviePlayerController.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSClassRegistry.h"
#include "External/Foundation/NSNotificationCenter.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/Platform/PlatformFolders.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIView.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

namespace
{
// Modes below this one show controls in the AVKit player; this mode hides them and lets a touch
// end the movie.
constexpr int32_t kControlModeCancelOnInput = 2;
constexpr const char kAVKitBundlePath[] = "/System/Library/Frameworks/AVKit.framework";

// The AVKit framework below the device root, loaded once; kept loaded only
// when it has the player view controller's class.
struct AVKitFramework
{
    // Kept apart from the class pointer so that a failed lookup is remembered too and not repeated
    // for each movie.
    bool lookedUp = false;
    std::unique_ptr<NSBundle> bundle;
    const NSClassRecord* playerViewControllerClass = nullptr;
} gAVKit;

// Null while there is no application, key window or root controller; callers check for it.
UIViewController* RootViewController()
{
    UIApplication* application = UIApplication::SharedApplication();
    UIWindow* window = application != nullptr ? application->KeyWindow() : nullptr;
    return window != nullptr ? window->RootViewController() : nullptr;
}

// The movie turns as the game does: the player view controller answers the root
// view controller's orientations, not its own default.
uint32_t AVKitSupportedOrientations(const AVPlayerViewController& controller)
{
    const UIViewController* root = RootViewController();
    // The base class's version is called by name, so the call does not go through the replacement
    // that leads here.
    return root != nullptr ? root->SupportedInterfaceOrientations()
                           : controller.UIViewController::SupportedInterfaceOrientations();
}

// Follows the chain of presented controllers to its end. While a movie is showing, the end is
// normally its own controller, which is how Finish knows that it may dismiss it.
UIViewController* TopMostController()
{
    UIViewController* top = RootViewController();
    while (top != nullptr && top->PresentedViewController() != nullptr)
        top = top->PresentedViewController();
    return top;
}

CGSize RootViewSize()
{
    UIViewController* root = RootViewController();
    return root != nullptr && root->View() ? root->View()->Bounds().size : CGSize{};
}

// One movie over the game view, through the player view controller.
class AVKitVideoPlayback : public VideoPlayerDelegate, public std::enable_shared_from_this<AVKitVideoPlayback>
{
public:
    AVKitVideoPlayback(const std::array<float, 4>& colour, bool showControls, std::string gravity, bool cancelOnTouch)
        : m_Colour(colour), m_ShowControls(showControls), m_Gravity(std::move(gravity)), m_CancelOnTouch(cancelOnTouch)
    {
    }

    // The engine pauses now; the player is made on the next turn of the run loop.
    void InitAndPlay(const std::string& url)
    {
        // From here on the engine runs again only through Finish, so every way a movie can end has
        // to reach it.
        SetPlayerPaused(true);
        NSRunLoop::Main().PerformBlock(
            [weak = weak_from_this(), url]
            {
                if (auto self = weak.lock())
                    self->ActuallyStartTheMovie(url);
            });
    }

    void Finish();
    // Null until the queued start has run and again after Finish; the playback keeps ownership.
    AVPlayerViewController* Controller() const { return m_Controller.get(); }

    void OnPlayerReady() override;
    void OnPlayerDidFinishPlayingVideo() override { Finish(); }
    // An error ends the movie just as its natural end does, and the error itself is not passed on.
    void OnPlayerError(const NSErrorRef&) override { Finish(); }

private:
    void ActuallyStartTheMovie(const std::string& url);

    std::array<float, 4> m_Colour;
    bool m_ShowControls;
    std::string m_Gravity;
    bool m_CancelOnTouch;
    bool m_Finished = false;
    std::shared_ptr<AVPlayerViewController> m_Controller;
    std::shared_ptr<CancelOnTouchView> m_CancelView;
    std::shared_ptr<VideoPlayer> m_VideoPlayer;
};

// The lasting owner of the playback: queued blocks and the dismissal observer hold only weak
// references, so clearing this lets it go.
std::shared_ptr<AVKitVideoPlayback> gCurrentPlayback;

void FinishCurrentPlayback()
{
    // The local copy keeps the playback alive while Finish clears the global.
    if (std::shared_ptr<AVKitVideoPlayback> playback = gCurrentPlayback)
        playback->Finish();
}

void AVKitVideoPlayback::ActuallyStartTheMovie(const std::string& url)
{
    // Finish may have run between InitAndPlay and this turn of the loop, for instance because
    // another movie was started.
    if (m_Finished)
        return;
    m_Controller = std::make_shared<AVPlayerViewController>();
    m_Controller->SetShowsPlaybackControls(m_ShowControls);
    m_Controller->SetBackgroundColor(m_Colour);
    m_Controller->SetVideoGravity(m_Gravity);
    m_Controller->SetDismissalObserver(
        [weak = weak_from_this()](AVPlayerViewController& dismissed)
        {
            // Covers a controller closed by the user. After Finish m_Controller is null, so a late
            // report from the old controller matches nothing.
            auto self = weak.lock();
            if (self && self->m_Controller.get() == &dismissed)
                self->Finish();
        });
    if (m_CancelOnTouch)
    {
        // The callback is a free function that ends whichever playback is current, so the view
        // holds no reference back to this object.
        m_CancelView = std::make_shared<CancelOnTouchView>(&FinishCurrentPlayback);
        m_Controller->View()->AddSubview(m_CancelView);
    }
    m_VideoPlayer = VideoPlayer::Create();
    // The delegate is a plain pointer, which Finish clears before this object can go. It is set
    // before loading so that no report is missed.
    m_VideoPlayer->SetDelegate(this);
    // A player that cannot be made never reports back: the movie ends at once,
    // or the engine would stay paused for good.
    if (!m_VideoPlayer->LoadVideo(url))
        Finish();
}

void AVKitVideoPlayback::OnPlayerReady()
{
    m_Controller->SetPlayer(m_VideoPlayer->Player());
    // Only the fitted gravity, from scaling mode 1, is switched to filling; a stretched or already
    // filling movie keeps what the caller chose.
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->VideoSize(), RootViewSize()) &&
        m_Controller->VideoGravity() == AVLayerVideoGravityResizeAspect)
        m_Controller->SetVideoGravity(AVLayerVideoGravityResizeAspectFill);
    m_VideoPlayer->PlayVideoPlayer();
    UIViewController* top = TopMostController();
    // The controller is presented only when it is neither on top nor on its way there, so a second
    // ready report does not present it twice.
    if (top != nullptr && top != m_Controller.get() && !m_Controller->IsBeingPresented())
        top->PresentViewController(m_Controller, false);
}

void AVKitVideoPlayback::Finish()
{
    if (m_Finished)
        return;
    // Set before anything is torn down, because dismissing the controller can call the dismissal
    // observer and so come back here.
    m_Finished = true;
    // Kept alive to the end of this call: clearing the current playback may drop the last reference.
    std::shared_ptr<AVKitVideoPlayback> keep = shared_from_this();
    // Dismissed only while it is the topmost controller; one that was never presented, or is
    // already going away, is left alone.
    if (m_Controller && TopMostController() == m_Controller.get() && !m_Controller->IsBeingDismissed())
        m_Controller->DismissViewController(false);
    if (m_CancelView)
        m_CancelView->RemoveFromSuperview();
    m_CancelView.reset();
    if (m_VideoPlayer)
    {
        // Detached first, so that unloading cannot report back to a playback that is ending.
        m_VideoPlayer->SetDelegate(nullptr);
        m_VideoPlayer->UnloadPlayer();
    }
    m_VideoPlayer.reset();
    m_Controller.reset();
    // The global is cleared only if it still holds this playback, so a different current one is
    // not dropped.
    if (gCurrentPlayback.get() == this)
        gCurrentPlayback.reset();
    if (IsPlayerPaused())
        SetPlayerPaused(false);
}

// ---- MPVideoPlayback ----

// One movie in the root view through the older movie player, where the player
// view controller's framework is missing.
class MPVideoPlayback : public std::enable_shared_from_this<MPVideoPlayback>
{
public:
    MPVideoPlayback(const std::array<float, 4>& colour, MPMovieControlStyle controls, MPMovieScalingMode scaling,
                    bool cancelOnTouch)
        : m_Colour(colour), m_ControlStyle(controls), m_ScalingMode(scaling), m_CancelOnTouch(cancelOnTouch)
    {
    }
    // Covers a playback dropped without being ended. This Finish does not call shared_from_this,
    // which would throw in a destructor.
    ~MPVideoPlayback() { Finish(); }

    // The engine pauses now; the player is made on the next turn of the run loop.
    void InitAndPlay(const std::string& url)
    {
        SetPlayerPaused(true);
        // Registered before the player exists; ViewDidLayoutSubviews ignores layouts until there
        // is one.
        m_ViewListener.viewDidLayoutSubviews = [weak = weak_from_this()](const NSNotification&)
        {
            if (auto self = weak.lock())
                self->ViewDidLayoutSubviews();
        };
        RegisterViewControllerListener(m_ViewListener);
        m_Listening = true;
        NSRunLoop::Main().PerformBlock(
            [weak = weak_from_this(), url]
            {
                if (auto self = weak.lock())
                    self->ActuallyStartTheMovie(url);
            });
    }

    void Finish();
    MPMoviePlayerController* MoviePlayer() const { return m_MoviePlayer.get(); }

private:
    void ActuallyStartTheMovie(const std::string& url);
    void NaturalSizeAvailable();
    // Keeps the movie at the root view's size when that view is laid out again, as after a
    // rotation.
    void ViewDidLayoutSubviews()
    {
        if (m_MoviePlayer && RootViewController() != nullptr && RootViewController()->View())
            m_MoviePlayer->View()->SetFrame(RootViewController()->View()->Bounds());
    }

    std::array<float, 4> m_Colour;
    MPMovieControlStyle m_ControlStyle;
    MPMovieScalingMode m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Finished = false;
    // Tells Finish whether there is a listener to unregister, since it also runs for a playback
    // that was never started.
    bool m_Listening = false;
    RovedViewControllerListener m_ViewListener;
    std::shared_ptr<MPMoviePlayerController> m_MoviePlayer;
    std::shared_ptr<CancelOnTouchView> m_CancelView;
};

std::shared_ptr<MPVideoPlayback> gCurrentMPPlayback;

void FinishCurrentMPPlayback()
{
    if (std::shared_ptr<MPVideoPlayback> playback = gCurrentMPPlayback)
        playback->Finish();
}

void MPVideoPlayback::ActuallyStartTheMovie(const std::string& url)
{
    if (m_Finished)
        return;
    m_MoviePlayer = MPMoviePlayerController::InitWithContentURL(url);
    // Nothing would ever end a playback without a player: it ends at once, or
    // the engine would stay paused for good.
    if (!m_MoviePlayer)
    {
        Finish();
        return;
    }
    m_MoviePlayer->SetBackgroundColor(m_Colour);
    m_MoviePlayer->SetControlStyle(m_ControlStyle);
    m_MoviePlayer->SetScalingMode(m_ScalingMode);

    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    // Passed as the sender, so these notes count only when they come from this movie's player and
    // not from another one.
    const void* player = m_MoviePlayer.get();
    const auto finishOnNote = [weak = weak_from_this()](const NSNotification&)
    {
        if (auto self = weak.lock())
            self->Finish();
    };
    // All observers are registered under this object, so the single RemoveObserver call in Finish
    // drops them together.
    center.AddObserver(this, finishOnNote, MPMoviePlayerPlaybackDidFinishNotification, player);
    center.AddObserver(this, finishOnNote, MPMoviePlayerDidExitFullscreenNotification, player);
    center.AddObserver(
        this,
        [this](const NSNotification&)
        {
            // A source type of 0 is the framework's unknown type: there is nothing to play, so the
            // movie ends.
            if (m_MoviePlayer && m_MoviePlayer->SourceType() == 0)
                Finish();
        },
        MPMovieSourceTypeAvailableNotification, player);
    center.AddObserver(
        this,
        [this](const NSNotification&)
        {
            // A media mask of 0 means neither video nor audio was found.
            if (m_MoviePlayer && m_MoviePlayer->MediaTypes() == 0)
                Finish();
        },
        MPMovieMediaTypesAvailableNotification, player);
    center.AddObserver(
        this, [this](const NSNotification&) { NaturalSizeAvailable(); }, MPMovieNaturalSizeAvailableNotification);
    // Playback goes on after a headphone change.
    center.AddObserver(
        this,
        [this](const NSNotification&)
        {
            if (m_MoviePlayer)
                m_MoviePlayer->Play();
        },
        AVAudioSessionRouteChangeNotification);

    UIViewController* root = RootViewController();
    UIView* rootView = root != nullptr ? root->View().get() : nullptr;
    std::shared_ptr<UIView> playerView = m_MoviePlayer->View()->shared_from_this();
    if (rootView != nullptr)
        playerView->SetFrame(rootView->Bounds());
    // The touch view goes between the root view and the player's view, so removing it takes the
    // movie off the screen as well. Without touch cancelling the player's view is added to the
    // root directly.
    if (m_CancelOnTouch)
    {
        m_CancelView = std::make_shared<CancelOnTouchView>(&FinishCurrentMPPlayback);
        m_CancelView->AddSubview(playerView);
        if (rootView != nullptr)
            rootView->AddSubview(m_CancelView);
    }
    else if (rootView != nullptr)
    {
        rootView->AddSubview(playerView);
    }
    // Comes after the observers are in place, so that notes sent during preparation are not
    // missed.
    m_MoviePlayer->PrepareToPlay();
    m_MoviePlayer->Play();
}

// A video of the screen's shape is filled rather than fitted: no hairline bars.
void MPVideoPlayback::NaturalSizeAvailable()
{
    // Only the fitted mode is changed; the other modes were chosen by the caller and stay.
    if (m_MoviePlayer && m_MoviePlayer->ScalingMode() == MPMovieScalingModeAspectFit &&
        VideoPlayer::CheckScalingModeAspectFill(m_MoviePlayer->NaturalSize(), RootViewSize()))
        m_MoviePlayer->SetScalingMode(MPMovieScalingModeAspectFill);
}

void MPVideoPlayback::Finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    // Done before the player is stopped, because stopping posts a did-finish note of its own.
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    // Moved to a local so that m_MoviePlayer is already null for any layout callback that arrives
    // during the teardown.
    std::shared_ptr<MPMoviePlayerController> player = std::move(m_MoviePlayer);
    if (player)
    {
        player->View()->RemoveFromSuperview();
        player->Pause();
        player->Stop();
    }
    if (m_CancelView)
        m_CancelView->RemoveFromSuperview();
    m_CancelView.reset();
    if (gCurrentMPPlayback.get() == this)
        gCurrentMPPlayback.reset();
    if (m_Listening)
        UnregisterViewControllerListener(m_ViewListener);
    m_Listening = false;
    if (IsPlayerPaused())
        SetPlayerPaused(false);
}

} // namespace

// Text containing "://" is taken as a URL and returned unchanged. A path starting with "/" is used
// as it is, and any other is looked up in the bundle: "intro.mp4" becomes the file URL of
// "/Data/Raw/intro.mp4" below the bundle's path.
std::string MovieURLForPath(const std::string& path)
{
    if (path.find("://") != std::string::npos)
        return path;
    const std::string file =
        !path.empty() && path.front() == '/' ? path : NSBundle::MainBundle().BundlePath() + "/Data/Raw/" + path;
    return NSURLFileURLWithPath(file);
}

// Mode 1 fits and mode 3 stretches; 0, 2 and values out of range all fill the screen and crop.
const char* VideoGravityForScalingMode(int32_t scalingMode)
{
    switch (scalingMode)
    {
    case 1:
        return AVLayerVideoGravityResizeAspect;
    case 3:
        return AVLayerVideoGravityResize;
    default:
        return AVLayerVideoGravityResizeAspectFill;
    }
}

// The engine's mode indices in the older player's values.
MPMovieControlStyle ControlStyleForControlMode(int32_t controlMode)
{
    switch (controlMode)
    {
    case 0:
        return MPMovieControlStyleFullscreen;
    case 1:
        return MPMovieControlStyleEmbedded;
    // Mode 2, which ends on touch, and every value outside 0 and 1 show no controls.
    default:
        return MPMovieControlStyleNone;
    }
}

MPMovieScalingMode MovieScalingModeForScalingMode(int32_t scalingMode)
{
    // The engine's modes 0 to 3 have the same numbers as the framework's none, aspect fit, aspect
    // fill and fill, so a cast is enough once the range is checked.
    return scalingMode >= 0 && scalingMode <= 3 ? MPMovieScalingMode(scalingMode) : MPMovieScalingModeNone;
}

void PlayFullScreenMovieInShell(const char* path, const float colour[4], int32_t controlMode, int32_t scalingMode)
{
    // The colour is copied because the player is made after this call has returned, when the
    // caller's array may be gone. It must point to four floats.
    const std::array<float, 4> background = {colour[0], colour[1], colour[2], colour[3]};
    const std::string url = MovieURLForPath(path != nullptr ? path : "");
    if (!AVKitVideoPlaybackIsSupported())
    {
        // The old movie must end before the new one starts: its Finish resumes the engine, which
        // would otherwise undo the pause made by InitAndPlay.
        FinishCurrentMPPlayback();
        auto playback = std::make_shared<MPVideoPlayback>(background, ControlStyleForControlMode(controlMode),
                                                          MovieScalingModeForScalingMode(scalingMode),
                                                          controlMode == kControlModeCancelOnInput);
        gCurrentMPPlayback = playback;
        playback->InitAndPlay(url);
        return;
    }
    // Same order as above. Controls show for modes 0 and 1; mode 2 hides them and ends on touch;
    // mode 3 hides them and ignores touches.
    FinishCurrentPlayback();
    auto playback = std::make_shared<AVKitVideoPlayback>(background, controlMode < kControlModeCancelOnInput,
                                                         VideoGravityForScalingMode(scalingMode),
                                                         controlMode == kControlModeCancelOnInput);
    gCurrentPlayback = playback;
    playback->InitAndPlay(url);
}

bool AVKitVideoPlaybackIsSupported()
{
    if (!gAVKit.lookedUp)
    {
        // Set before the attempt, so the framework is looked for once, until ForgetAVKitFramework
        // clears the record.
        gAVKit.lookedUp = true;
        gAVKit.bundle = NSBundle::BundleWithPath(DeviceSystemPath(kAVKitBundlePath));
        if (gAVKit.bundle)
        {
            gAVKit.playerViewControllerClass = gAVKit.bundle->ClassNamed("AVPlayerViewController");
            if (gAVKit.playerViewControllerClass == nullptr)
                gAVKit.bundle->Unload();
            else
                AVPlayerViewController::ReplaceSupportedInterfaceOrientations(&AVKitSupportedOrientations);
        }
    }
    return gAVKit.playerViewControllerClass != nullptr;
}

// Takes back the orientation override and forgets the lookup, so the next support check loads the
// framework afresh.
void ForgetAVKitFramework()
{
    AVPlayerViewController::ReplaceSupportedInterfaceOrientations(nullptr);
    gAVKit = AVKitFramework();
}

bool IsFullScreenMoviePlaying()
{
    // True from the moment a movie is requested, before its player exists, until its Finish clears
    // the global.
    return gCurrentPlayback != nullptr || gCurrentMPPlayback != nullptr;
}

// Null as well when the movie runs through AVKit or its player has not been made yet. The pointer
// is not an owner and ends with the playback.
MPMoviePlayerController* FullScreenMoviePlayer()
{
    return gCurrentMPPlayback ? gCurrentMPPlayback->MoviePlayer() : nullptr;
}

AVPlayerViewController* FullScreenMovieController()
{
    return gCurrentPlayback ? gCurrentPlayback->Controller() : nullptr;
}

// ---- CancelOnTouchView ----

CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch) : m_OnTouch(std::move(onTouch))
{
    // Gives the view the root view's size at once, without waiting for the first layout update.
    OnRovedUpdateViewLayout();
    SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

// The callback runs when a finger lifts, not when it first touches the screen.
void CancelOnTouchView::TouchesEnded(const UITouchSet&, const UIEvent&)
{
    if (m_OnTouch)
        m_OnTouch();
}

void CancelOnTouchView::OnRovedUpdateViewLayout()
{
    UIViewController* root = RootViewController();
    // Without a root view the present bounds are kept, so the view does not shrink to nothing.
    const CGRect bounds = root != nullptr && root->View() ? root->View()->Bounds() : Bounds();
    SetFrame(bounds);
    // The subviews fill this view too, which keeps the older player's view at full size inside it.
    for (const std::shared_ptr<UIView>& subview : Subviews())
        subview->SetFrame(bounds);
}
