/*
 * Drives one platform player through loading, readiness, playback and teardown. LoadVideo starts
 * an asynchronous load that ends in PrepareAsset on the main run loop; this builds the item and,
 * if needed, the player, and their two observers feed ReadinessMayHaveChanged. The play methods
 * share PlayWithPrepareBlock, which refuses until readiness is reached. Texture playback adds an
 * asset reader beside the player: the player supplies sound and clock, and CurFrameTexture pulls
 * decoded frames to match. UnloadPlayer undoes all of this and also serves as the destructor's
 * work.
 */
#include "Classes/Shell/Roved/VideoPlayer.h"

#include "External/AVFoundation/AVAssetReader.h"
#include "External/Foundation/NSNotificationCenter.h"
#include "External/Foundation/NSURLConnection.h"
#include "External/UIKit/NSRunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace
{
// One flag for the whole process: the route observer of one player sets it, and CurFrameTexture of
// every player reads it.
bool gAudioRouteChanged = false;
} // namespace

VideoPlayer::~VideoPlayer()
{
    // The observers below capture a raw this, so they must be removed before the object goes.
    UnloadPlayer();
}

bool VideoPlayer::AudioRouteChanged()
{
    return gAudioRouteChanged;
}

// PrepareReader applies the same test to the loaded asset, so a caller can ask here first and
// choose PlayToView for a remote URL.
bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return NSURLIsFileURL(url);
}

bool VideoPlayer::CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    const float w = float(videoSize.width), h = float(videoSize.height);
    // f is the video's aspect divided by the screen's. For 1024x768 on 2048x1536 it is 1 and both
    // sides come back unchanged, giving true; for 1920x1080 on 1024x768 it is about 1.33, the
    // width becomes 2560 instead of 1920, and the answer is false.
    const float f = (w / h) / (float(screenSize.width) / float(screenSize.height));
    return std::ceil(w * f) == w && std::ceil(h * f) == h;
}

float VideoPlayer::DurationSeconds() const
{
    return CMTimeIsValid(m_Duration) ? float(CMTimeGetSeconds(m_Duration)) : 0.0f;
}

// ---- Loading ----

bool VideoPlayer::LoadVideo(const std::string& url)
{
    AVURLAssetRef asset = AVURLAsset::URLAssetWithURL(url);
    if (!asset)
        return false;
    // Remembered before loading starts, because the completion compares against it: a second
    // LoadVideo replaces the asset, and the first one's late completion is then ignored. The weak
    // pointer likewise lets the player be destroyed while a load is pending.
    m_Asset = asset;
    // Loading completes on a loading thread; the rest happens on the main thread.
    asset->LoadValuesAsynchronouslyForKeys(
        {"tracks", "playable"},
        [weak = weak_from_this(), asset]
        {
            NSRunLoop::Main().PerformBlock(
                [weak, asset]
                {
                    auto self = weak.lock();
                    if (self && self->m_Asset == asset)
                        self->PrepareAsset();
                });
        });
    return true;
}

void VideoPlayer::PrepareAsset()
{
    NSErrorRef error;
    // Both values were requested in LoadVideo; a failed one is reported with its own error before
    // anything reads the tracks or playability.
    for (const char* key : {"tracks", "playable"})
        if (m_Asset->StatusOfValueForKey(key, &error) == AVKeyValueStatusFailed)
        {
            ReportError(error, "prepareAsset");
            return;
        }
    if (!m_Asset->IsPlayable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }

    // Must come before the new item is stored: it needs the old item and the old
    // m_StatusObservation, which is overwritten just below.
    DropItem();
    m_PlayerItem = AVPlayerItem::PlayerItemWithAsset(m_Asset);
    m_StatusObservation =
        m_PlayerItem->AddStatusObserver([this](const AVPlayerItemStatus& status) { ItemStatusChanged(status); });
    // Registered for this item as the object, so the end of another player's item does not reach
    // this delegate.
    NSNotificationCenter::DefaultCenter().AddObserver(
        this,
        [this](const NSNotification&)
        {
            if (m_Delegate != nullptr)
                m_Delegate->OnPlayerDidFinishPlayingVideo();
        },
        AVPlayerItemDidPlayToEndTimeNotification, m_PlayerItem.get());

    // The player outlives its items. Its two observers are added only when it is created, so
    // loading a second video does not register them twice.
    if (!m_Player)
    {
        m_Player = AVPlayer::PlayerWithPlayerItem(m_PlayerItem);
        m_ItemObservation =
            m_Player->AddCurrentItemObserver([this](const AVPlayerItemRef& item) { CurrentItemChanged(item); });
        m_Player->SetAllowsExternalPlayback(false);
        NSNotificationCenter::DefaultCenter().AddObserver(
            this, [](const NSNotification&) { gAudioRouteChanged = true; }, AVAudioSessionRouteChangeNotification);
    }
    // A player created just above already holds the item and is only rewound; a reused one still
    // holds the previous item and gets the new one.
    if (m_Player->CurrentItem() != m_PlayerItem)
        m_Player->ReplaceCurrentItemWithPlayerItem(m_PlayerItem);
    else
        m_Player->SeekToTime(kCMTimeZero);
}

void VideoPlayer::ItemStatusChanged(AVPlayerItemStatus status)
{
    if (status == AVPlayerItemStatusReadyToPlay)
    {
        const std::vector<AVAssetTrack> tracks = m_Asset->TracksWithMediaType(AVMediaTypeVideo);
        if (!tracks.empty())
            m_VideoSize = CGSize{CGFloat(tracks.front().naturalWidth), CGFloat(tracks.front().naturalHeight)};
        // PrepareReader later uses this duration as the end of the reader's time range, so it has
        // to be set before readiness is announced.
        m_Duration = m_PlayerItem->Duration();
        m_AssetReady = true;
    }
    else if (status == AVPlayerItemStatusFailed)
        ReportError(m_PlayerItem->Error(), "prepareAsset");
    ReadinessMayHaveChanged();
}

void VideoPlayer::CurrentItemChanged(const AVPlayerItemRef& item)
{
    if (item)
        m_ItemReady = true;
    ReadinessMayHaveChanged();
}

// The asset and item signals may arrive in either order; whichever comes second makes the player
// ready. Each later change that finds both flags set calls the delegate again, so OnPlayerReady
// has to tolerate repeats.
void VideoPlayer::ReadinessMayHaveChanged()
{
    if (!m_AssetReady || !m_ItemReady)
        return;
    m_PlayerReady = true;
    if (m_Delegate != nullptr)
        m_Delegate->OnPlayerReady();
}

// ---- Playing ----

bool VideoPlayer::PlayWithPrepareBlock(bool (VideoPlayer::*prepare)(), VideoPlayerView* view)
{
    if (!m_PlayerReady)
        return false;
    if (prepare != nullptr && !(this->*prepare)())
        return false;
    if (view != nullptr)
        view->SetPlayer(m_Player);
    // Frame times restart at zero so that CurFrameTexture begins pulling frames as soon as the
    // clock moves.
    m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    m_Player->Play();
    return true;
}

bool VideoPlayer::PlayToView(VideoPlayerView* view)
{
    return PlayWithPrepareBlock(nullptr, view);
}

bool VideoPlayer::PlayToTexture()
{
    return PlayWithPrepareBlock(&VideoPlayer::PrepareReader, nullptr);
}

bool VideoPlayer::PlayVideoPlayer()
{
    return PlayWithPrepareBlock(nullptr, nullptr);
}

bool VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return false;
    // A reader runs through its range once, so each texture playback starts with a fresh one.
    ReleaseReader();
    if (!NSURLIsFileURL(m_Asset->URL()))
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    NSErrorRef error;
    m_Reader = AVAssetReader::AssetReaderWithAsset(m_Asset, &error);
    if (!m_Reader)
        ReportError(error, "prepareReader");
    else
        m_Reader->SetTimeRange(kCMTimeZero, m_Duration);

    const std::vector<AVAssetTrack> tracks = m_Asset->TracksWithMediaType(AVMediaTypeVideo);
    if (!tracks.empty())
    {
        m_VideoOut = std::make_unique<AVAssetReaderTrackOutput>(tracks.front(), kCVPixelFormatType_32BGRA);
        // Without copying, sample buffers may share memory with the reader, so they are to be read
        // and not modified.
        m_VideoOut->SetAlwaysCopiesSampleData(false);
    }
    // The order of the tests matters: a missing reader or a file without a video track stops here
    // before either pointer is dereferenced.
    if (!m_Reader || !m_VideoOut || !m_Reader->CanAddOutput(*m_VideoOut))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->AddOutput(m_VideoOut.get());
    if (!m_Reader->StartReading())
    {
        ReportError(m_Reader->Error(), "prepareReader");
        return false;
    }
    m_CMSampleBuffer.reset();
    VideoSamplingRelease(m_VideoSampling);
    VideoSamplingInit(m_VideoSampling);
    return true;
}

// Frames are pulled by the player's clock, not by the number of calls. With frames at 0, 33 and 67
// ms and the clock at 40 ms, the loop reads all three and stops on 67, the first one past the
// clock. A call at 50 ms then reads nothing and returns the same texture.
uintptr_t VideoPlayer::CurFrameTexture()
{
    if (!m_Reader)
        return 0;
    uintptr_t texture = VideoSamplingLastTexture(m_VideoSampling);
    const CMTime time = m_Player ? m_Player->CurrentTime() : kCMTimeZero;
    // After a route change (headphones unplugged) the platform pauses players;
    // a texture player keeps going.
    if (gAudioRouteChanged && m_Player && m_Player->Rate() == 0.0f)
        m_Player->SetRate(1.0f);
    // An unchanged clock, as when paused, or a reader that is no longer reading keeps the texture
    // fetched above.
    if (CMTimeCompare(time, m_CurTime) == 0 || m_Reader->Status() != AVAssetReaderStatusReading)
        return texture;

    m_CurTime = time;
    while (m_Reader->Status() == AVAssetReaderStatusReading && CMTimeCompare(m_CurFrameTimestamp, m_CurTime) <= 0)
    {
        // The previous buffer is let go before the next is requested, so this member never holds
        // one while another is being decoded.
        m_CMSampleBuffer.reset();
        m_CMSampleBuffer = m_VideoOut->CopyNextSampleBuffer();
        // No buffer means the reader has reached its end or failed, so the textures are released
        // as well.
        if (!m_CMSampleBuffer)
        {
            VideoSamplingRelease(m_VideoSampling);
            return 0;
        }
        m_CurFrameTimestamp = m_CMSampleBuffer->presentationTimeStamp;
    }
    // No newer frame was read, so the sampling work is skipped.
    if (CMTimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0)
        return texture;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    size_t width = 0, height = 0;
    texture = VideoSamplingSample(m_VideoSampling, m_CMSampleBuffer, width, height);
    m_VideoSize = CGSize{CGFloat(width), CGFloat(height)};
    return texture;
}

bool VideoPlayer::IsPlaying() const
{
    // m_PlayerReady also guards the pointer: it turns true only after the player's own observer
    // has reported an item, and UnloadPlayer clears it together with the player.
    return m_PlayerReady && m_Player->Rate() != 0.0f;
}

void VideoPlayer::Pause()
{
    if (IsPlaying())
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::SeekTo(float seconds)
{
    // The time is built with a timescale of 1, so fractions are dropped: 7.9 seeks to second 7.
    // SeekToTimestamp keeps the full precision.
    if (m_Player)
        m_Player->SeekToTime(CMTimeMake(int64_t(seconds), 1));
}

void VideoPlayer::SeekToTimestamp(const CMTime& time)
{
    if (!m_Player)
        return;
    m_Player->SeekToTime(time);
    // Both frame times move with the clock, so the next frame counts as new only if it is later
    // than the target.
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // The volume is stored per audio track on the current item, so a newly loaded video needs
    // another call.
    std::vector<std::pair<int32_t, float>> mix;
    for (const AVAssetTrack& track : m_Asset->TracksWithMediaType(AVMediaTypeAudio))
        mix.emplace_back(track.trackID, volume);
    m_PlayerItem->SetAudioMix(std::move(mix));
    return true;
}

// ---- Unloading and errors ----

void VideoPlayer::ReleaseReader()
{
    if (m_Reader)
        m_Reader->CancelReading();
    // The reader was given a raw pointer to the output, so it is cancelled and destroyed first.
    m_Reader.reset();
    m_VideoOut.reset();
}

void VideoPlayer::DropItem()
{
    if (!m_PlayerItem)
        return;
    m_PlayerItem->RemoveStatusObserver(m_StatusObservation);
    NSNotificationCenter::DefaultCenter().RemoveObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
                                                         m_PlayerItem.get());
    m_PlayerItem.reset();
}

void VideoPlayer::UnloadPlayer()
{
    m_CMSampleBuffer.reset();
    VideoSamplingRelease(m_VideoSampling);
    ReleaseReader();
    if (m_Player)
    {
        // Observers are removed while the player still exists, and before Pause and the release,
        // so neither can call back into a player being taken down.
        NSNotificationCenter::DefaultCenter().RemoveObserver(this, AVAudioSessionRouteChangeNotification);
        m_Player->RemoveCurrentItemObserver(m_ItemObservation);
        m_Player->Pause();
        m_Player.reset();
    }
    DropItem();
    m_VideoSize = CGSize{};
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}

void VideoPlayer::ReportError(const NSErrorRef& error, const char* category)
{
    // A null error is allowed: the console shows a placeholder and the delegate receives the null.
    PrintConsole("[%s]Error: %s\n", category, error ? error->localizedDescription.c_str() : "(unknown)");
    PrintConsole("%s\n", error ? error->localizedFailureReason.c_str() : "");
    if (m_Delegate != nullptr)
        m_Delegate->OnPlayerError(error);
}

void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, text);
    if (m_Delegate != nullptr)
        m_Delegate->OnPlayerError(nullptr);
}
