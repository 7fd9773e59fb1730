/*
 * Plays one full-screen movie over the game view while the engine is paused.
 * PlayFullScreenMovieInShell ends a movie in progress, stores a new playback in gCurrentPlayback
 * and pauses the engine; a block on the main run loop then builds the controller and loads the
 * movie, and the ready callback presents it. The end of the video, an error, a touch, a dismissal
 * or a failed load leads to Finish, which takes the movie down and resumes the engine.
 * gCurrentPlayback is the lasting owner: the queued block and the dismissal observer hold weak
 * references.
 */
#include "Classes/Roved/FullScreenVideoPlayer.h"

#include "External/AVFoundation/AVPlayerViewController.h"
#include "External/Foundation/NSBundle.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIApplication.h"
#include "External/UIKit/UIView.h"
#include "Runtime/iPhone/EngineEntryPoints.h"

namespace
{
constexpr int32_t kControlModeCancelOnInput = 2;

UIViewController* RootViewController()
{
    UIApplication* application = UIApplication::SharedApplication();
    UIWindow* window = application != nullptr ? application->KeyWindow() : nullptr;
    return window != nullptr ? window->RootViewController() : nullptr;
}

// Follows the presented controllers from the root to the end of the chain, because a controller
// that already presents another cannot present the movie. Null when there is no key window or
// root.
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
        SetPlayerPaused(true);
        NSRunLoop::Main().PerformBlock(
            [weak = weak_from_this(), url]
            {
                if (auto self = weak.lock())
                    self->ActuallyStartTheMovie(url);
            });
    }

    void Finish();
    AVPlayerViewController* Controller() const { return m_Controller.get(); }

    void OnPlayerReady() override;
    void OnPlayerDidFinishPlayingVideo() override { Finish(); }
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

std::shared_ptr<AVKitVideoPlayback> gCurrentPlayback;

void FinishCurrentPlayback()
{
    // The copy keeps the object alive while its Finish resets gCurrentPlayback.
    if (std::shared_ptr<AVKitVideoPlayback> playback = gCurrentPlayback)
        playback->Finish();
}

void AVKitVideoPlayback::ActuallyStartTheMovie(const std::string& url)
{
    // Finish can come before the queued block runs, for instance when a second movie is requested
    // at once. Starting here would then bring up a player after its teardown.
    if (m_Finished)
        return;
    m_Controller = std::make_shared<AVPlayerViewController>();
    m_Controller->SetShowsPlaybackControls(m_ShowControls);
    m_Controller->SetBackgroundColor(m_Colour);
    m_Controller->SetVideoGravity(m_Gravity);
    m_Controller->SetDismissalObserver(
        [weak = weak_from_this()](AVPlayerViewController& dismissed)
        {
            // Only the controller still in use ends the movie: once Finish has reset m_Controller,
            // a late notice no longer matches.
            auto self = weak.lock();
            if (self && self->m_Controller.get() == &dismissed)
                self->Finish();
        });
    if (m_CancelOnTouch)
    {
        m_CancelView = std::make_shared<CancelOnTouchView>(&FinishCurrentPlayback);
        m_Controller->View()->AddSubview(m_CancelView);
    }
    m_VideoPlayer = VideoPlayer::Create();
    m_VideoPlayer->SetDelegate(this);
    // A player that cannot be made never reports back: the movie ends at once,
    // or the engine would stay paused for good.
    if (!m_VideoPlayer->LoadVideo(url))
        Finish();
}

void AVKitVideoPlayback::OnPlayerReady()
{
    m_Controller->SetPlayer(m_VideoPlayer->Player());
    // Only the fit gravity is widened to fill, and only when the check accepts the video and root
    // view sizes; a movie asked for with stretch or fill keeps its gravity.
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->VideoSize(), RootViewSize()) &&
        m_Controller->VideoGravity() == AVLayerVideoGravityResizeAspect)
        m_Controller->SetVideoGravity(AVLayerVideoGravityResizeAspectFill);
    m_VideoPlayer->PlayVideoPlayer();
    UIViewController* top = TopMostController();
    // Guards against presenting the controller on itself or a second time, should the player
    // report ready again.
    if (top != nullptr && top != m_Controller.get() && !m_Controller->IsBeingPresented())
        top->PresentViewController(m_Controller, false);
}

void AVKitVideoPlayback::Finish()
{
    if (m_Finished)
        return;
    // Set before the teardown, so that a callback arriving during the dismissal or the unload
    // returns at the check above.
    m_Finished = true;
    // Kept alive to the end of this call: clearing the current playback may drop the last reference.
    std::shared_ptr<AVKitVideoPlayback> keep = shared_from_this();
    if (m_Controller && TopMostController() == m_Controller.get() && !m_Controller->IsBeingDismissed())
        m_Controller->DismissViewController(false);
    if (m_CancelView)
        m_CancelView->RemoveFromSuperview();
    m_CancelView.reset();
    if (m_VideoPlayer)
    {
        // The player was given a plain pointer to this object, so it is cleared before the player
        // is unloaded and released.
        m_VideoPlayer->SetDelegate(nullptr);
        m_VideoPlayer->UnloadPlayer();
    }
    m_VideoPlayer.reset();
    m_Controller.reset();
    if (gCurrentPlayback.get() == this)
        gCurrentPlayback.reset();
    // The engine resumes last, when the movie's views and player are gone and gCurrentPlayback no
    // longer names this movie.
    if (IsPlayerPaused())
        SetPlayerPaused(false);
}
} // namespace

std::string MovieURLForPath(const std::string& path)
{
    // A path with a scheme passes unchanged and an absolute one only becomes a file URL;
    // "intro.mp4" is looked up as Data/Raw/intro.mp4 in the bundle.
    if (path.find("://") != std::string::npos)
        return path;
    const std::string file =
        !path.empty() && path.front() == '/' ? path : NSBundle::MainBundle().BundlePath() + "/Data/Raw/" + path;
    return NSURLFileURLWithPath(file);
}

// Modes other than 1 and 3, unknown values included, fill the screen and crop.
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

void PlayFullScreenMovieInShell(const char* path, const float colour[4], int32_t controlMode, int32_t scalingMode)
{
    // Must come before the new playback is stored, or it would finish the new movie instead of the
    // old one. It also resumes the engine, which InitAndPlay pauses again.
    FinishCurrentPlayback();
    const std::array<float, 4> background = {colour[0], colour[1], colour[2], colour[3]};
    // Modes below 2 show the controls; 2 hides them and ends the movie on a touch; 3 hides them
    // and adds no touch view.
    auto playback = std::make_shared<AVKitVideoPlayback>(background, controlMode < kControlModeCancelOnInput,
                                                         VideoGravityForScalingMode(scalingMode),
                                                         controlMode == kControlModeCancelOnInput);
    gCurrentPlayback = playback;
    playback->InitAndPlay(MovieURLForPath(path != nullptr ? path : ""));
}

// True from the request until Finish, so it already holds while FullScreenMovieController is still
// null, before the run loop has made the controller.
bool IsFullScreenMoviePlaying()
{
    return gCurrentPlayback != nullptr;
}

AVPlayerViewController* FullScreenMovieController()
{
    return gCurrentPlayback ? gCurrentPlayback->Controller() : nullptr;
}

// ---- CancelOnTouchView ----

CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch) : m_OnTouch(std::move(onTouch))
{
    OnRovedUpdateViewLayout();
    SetAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

void CancelOnTouchView::TouchesEnded(const UITouchSet&, const UIEvent&)
{
    if (m_OnTouch)
        m_OnTouch();
}

void CancelOnTouchView::OnRovedUpdateViewLayout()
{
    UIViewController* root = RootViewController();
    // Without a root view the view keeps its own size.
    const CGRect bounds = root != nullptr && root->View() ? root->View()->Bounds() : Bounds();
    SetFrame(bounds);
    for (const std::shared_ptr<UIView>& subview : Subviews())
        subview->SetFrame(bounds);
}
