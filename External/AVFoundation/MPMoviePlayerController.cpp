/*
 * Plays one URL through an AVPlayer and reports its progress as notifications. Preparing starts
 * the asset's loading; its completion hops to the main run loop, where the facts are stored and
 * posted and the player is made. Play and Pause before that moment are remembered in a flag that
 * the loaded step reads. The media's end, an unplayable asset and Stop all meet in one function
 * that posts the finish once.
 */
#include "External/AVFoundation/MPMoviePlayerController.h"

#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/NSRunLoop.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const MPMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const MPMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const MPMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::InitWithContentURL(const std::string& url)
{
    AVURLAssetRef asset = AVURLAsset::URLAssetWithURL(url);
    if (!asset)
        return nullptr;
    // The constructor is private, which rules out make_shared. The shared_ptr is required: loading
    // and finishing both take references to the controller from itself.
    return std::shared_ptr<MPMoviePlayerController>(new MPMoviePlayerController(std::move(asset)));
}

MPMoviePlayerController::MPMoviePlayerController(AVURLAssetRef asset)
    : m_Asset(std::move(asset)), m_View(std::make_shared<UIView>())
{
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    // The end-of-item observer captures a bare this, so it must be gone before the object is.
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    if (m_Player)
        m_Player->Pause();
}

void MPMoviePlayerController::PrepareToPlay()
{
    if (m_Prepared)
        return;
    m_Prepared = true;
    // The weak reference lets a controller be dropped while its asset loads. It is locked on the
    // main loop, not in the loading callback, so the strong reference that keeps the controller
    // alive through AssetLoaded is also released there.
    m_Asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable", "duration"},
                                             [weak = weak_from_this()]
                                             {
                                                 NSRunLoop::Main().PerformBlock(
                                                     [weak]
                                                     {
                                                         if (auto self = weak.lock())
                                                             self->AssetLoaded();
                                                     });
                                             });
}

void MPMoviePlayerController::AssetLoaded()
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    const bool playable = m_Asset->IsPlayable();
    const bool streamed = m_Asset->URL().rfind("http", 0) == 0;
    // The prefix test also matches "https", so both count as streaming. The fields are set before
    // the posts below, so an observer can read them at once; a playable file with video and audio
    // gives source 1 and media types 1 | 2 = 3.
    m_SourceType = playable ? (streamed ? 2 : 1) : 0;
    const std::vector<AVAssetTrack> video = m_Asset->TracksWithMediaType(AVMediaTypeVideo);
    m_MediaTypes =
        playable ? (video.empty() ? 0 : 1) | (m_Asset->TracksWithMediaType(AVMediaTypeAudio).empty() ? 0 : 2) : 0;
    center.PostNotificationName(MPMovieSourceTypeAvailableNotification, this);
    center.PostNotificationName(MPMovieMediaTypesAvailableNotification, this);
    if (!playable)
    {
        PostFinish();
        return;
    }
    if (!video.empty())
    {
        m_NaturalSize = CGSize{CGFloat(video.front().naturalWidth), CGFloat(video.front().naturalHeight)};
        center.PostNotificationName(MPMovieNaturalSizeAvailableNotification, this);
    }
    m_Item = AVPlayerItem::PlayerItemWithAsset(m_Asset);
    m_Player = AVPlayer::PlayerWithPlayerItem(m_Item);
    // Filtering on this item keeps another player's end from finishing this controller.
    center.AddObserver(
        this, [this](const NSNotification&) { PostFinish(); }, AVPlayerItemDidPlayToEndTimeNotification, m_Item.get());
    // Honours a Play made while the asset was still loading, unless a Pause or Stop has since
    // cleared the flag.
    if (m_PlayWhenReady)
        m_Player->Play();
}

void MPMoviePlayerController::Play()
{
    PrepareToPlay();
    m_PlayWhenReady = true;
    if (m_Player)
        m_Player->Play();
}

void MPMoviePlayerController::Pause()
{
    m_PlayWhenReady = false;
    if (m_Player)
        m_Player->Pause();
}

void MPMoviePlayerController::Stop()
{
    Pause();
    PostFinish();
}

void MPMoviePlayerController::PostFinish()
{
    if (m_Finished)
        return;
    // Set before posting, so an observer that calls Stop from its handler does not post a second
    // finish.
    m_Finished = true;
    // The observers may drop their last reference to this controller.
    std::shared_ptr<MPMoviePlayerController> keep = shared_from_this();
    NSNotificationCenter::DefaultCenter().PostNotificationName(MPMoviePlayerPlaybackDidFinishNotification, this);
}
