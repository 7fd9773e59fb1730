#pragma once

#include "Classes/Shell/Roved/CVTextureCache.h"
#include "External/AVFoundation/AVAssetReader.h"
#include "External/AVFoundation/AVPlayer.h"
#include "External/Foundation/NSError.h"
#include "External/UIKit/UIView.h"

#include <memory>
#include <string>

// What a video player reports: ready to play, played to its end, failed (the
// error is null for failures the player found itself).
class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
    virtual void OnPlayerError(const NSErrorRef& error) = 0;
};

// A view that shows a player (the platform's player layer).
class VideoPlayerView : public UIView
{
public:
    using UIView::UIView;
    ~VideoPlayerView() override { m_Player.reset(); }
    const AVPlayerRef& Player() const { return m_Player; }
    void SetPlayer(AVPlayerRef player) { m_Player = std::move(player); }

private:
    AVPlayerRef m_Player;
};

// Plays a movie URL: loads its asset, reports readiness, the end and errors to
// its delegate, and plays either into a view or, for files, into textures by
// reading frames in step with the player's clock. Main thread only.
class VideoPlayer : public std::enable_shared_from_this<VideoPlayer>
{
public:
    static std::shared_ptr<VideoPlayer> Create() { return std::shared_ptr<VideoPlayer>(new VideoPlayer()); }
    ~VideoPlayer();

    VideoPlayerDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }

    // Starts loading; false when no asset can be made for the URL.
    bool LoadVideo(const std::string& url);
    bool PlayToView(VideoPlayerView* view);
    bool PlayToTexture();
    bool PlayVideoPlayer();
    // Once per rendered frame: the texture of the frame the player's clock has
    // reached (0 for none).
    uintptr_t CurFrameTexture();

    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind() { SeekTo(0.0f); }
    void SeekTo(float seconds);
    void SeekToTimestamp(const CMTime& time);
    bool SetAudioVolume(float volume);

    bool ReadyToPlay() const { return m_PlayerReady; }
    // Pixels of the first video track, then of the last frame read.
    CGSize VideoSize() const { return m_VideoSize; }
    CMTime Duration() const { return m_Duration; }
    // 0 when the duration is not known.
    float DurationSeconds() const;
    const AVPlayerRef& Player() const { return m_Player; }
    void UnloadPlayer();

    // Whether a URL can play to textures: file URLs only.
    static bool CanPlayToTexture(const std::string& url);
    // Whether filling the screen loses less than a pixel: the video's and the
    // screen's aspects match closely enough.
    static bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize);

    // Set by any player when the audio route changes (headphones unplugged);
    // never cleared.
    static bool AudioRouteChanged();

private:
    VideoPlayer() = default;
    void PrepareAsset();
    void ItemStatusChanged(AVPlayerItemStatus status);
    void CurrentItemChanged(const AVPlayerItemRef& item);
    void ReadinessMayHaveChanged();
    bool PlayWithPrepareBlock(bool (VideoPlayer::*prepare)(), VideoPlayerView* view);
    bool PrepareReader();
    void ReleaseReader();
    void DropItem();
    void ReportError(const NSErrorRef& error, const char* category);
    void ReportErrorWithString(const char* text, const char* category);

    VideoPlayerDelegate* m_Delegate = nullptr;
    AVURLAssetRef m_Asset;
    AVPlayerItemRef m_PlayerItem;
    AVPlayerRef m_Player;
    int m_StatusObservation = 0;
    int m_ItemObservation = 0;
    std::unique_ptr<AVAssetReader> m_Reader;
    std::unique_ptr<AVAssetReaderTrackOutput> m_VideoOut;
    CMSampleBufferRef m_CMSampleBuffer;
    CMVideoSampling m_VideoSampling;
    CMTime m_Duration = kCMTimeZero;
    CMTime m_CurTime = kCMTimeZero;
    CMTime m_CurFrameTimestamp = kCMTimeZero;
    CMTime m_LastFrameTimestamp = kCMTimeZero;
    CGSize m_VideoSize{};
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
};
