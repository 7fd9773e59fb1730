#pragma once

#include "External/AVFoundation/AVPlayer.h"
#include "External/UIKit/UIView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The platform's older movie player (the MediaPlayer framework): a view that
// plays a URL with the platform's controls. Over the AVFoundation stand-in: the
// asset loads on a loading thread, the facts below are posted on the main
// thread when known, and the player's time runs on the display clock. The view
// draws nothing; what it holds is what a person would see. Main thread only.

// Posted with the controller as object: the playback ended (the media's end,
// an error, or Stop); the player left full screen (never here).
extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;
// The kind of source (1 file, 2 streaming, 0 when it cannot play), the media
// types (bit 0 video, bit 1 audio; 0 when it cannot play) and the natural size
// of the video are known.
extern const char* const MPMovieSourceTypeAvailableNotification;
extern const char* const MPMovieMediaTypesAvailableNotification;
extern const char* const MPMovieNaturalSizeAvailableNotification;

enum MPMovieControlStyle : int32_t
{
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2,
};

enum MPMovieScalingMode : int32_t
{
    MPMovieScalingModeNone = 0,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
    MPMovieScalingModeFill = 3,
};

class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController>
{
public:
    // Null for a text that is no URL the stand-in reads.
    static std::shared_ptr<MPMoviePlayerController> InitWithContentURL(const std::string& url);
    ~MPMoviePlayerController();

    UIView* View() const { return m_View.get(); }
    // The colour behind the video, RGBA from 0 to 1.
    const std::array<float, 4>& BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const std::array<float, 4>& colour) { m_BackgroundColor = colour; }
    MPMovieControlStyle ControlStyle() const { return m_ControlStyle; }
    void SetControlStyle(MPMovieControlStyle style) { m_ControlStyle = style; }
    MPMovieScalingMode ScalingMode() const { return m_ScalingMode; }
    void SetScalingMode(MPMovieScalingMode mode) { m_ScalingMode = mode; }

    // Starts loading the media; the facts are posted once it has loaded.
    void PrepareToPlay();
    void Play();
    void Pause();
    // Ends the playback (posting its end).
    void Stop();
    bool IsPlaying() const { return m_Player && m_Player->Rate() != 0.0f; }
    int32_t SourceType() const { return m_SourceType; }
    int32_t MediaTypes() const { return m_MediaTypes; }
    // Points of the video (its pixels); 0 x 0 until known.
    CGSize NaturalSize() const { return m_NaturalSize; }

private:
    explicit MPMoviePlayerController(AVURLAssetRef asset);
    void AssetLoaded();
    void PostFinish();

    AVURLAssetRef m_Asset;
    AVPlayerItemRef m_Item;
    AVPlayerRef m_Player;
    std::shared_ptr<UIView> m_View;
    std::array<float, 4> m_BackgroundColor{0, 0, 0, 1};
    MPMovieControlStyle m_ControlStyle = MPMovieControlStyleEmbedded;
    MPMovieScalingMode m_ScalingMode = MPMovieScalingModeAspectFit;
    int32_t m_SourceType = 0;
    int32_t m_MediaTypes = 0;
    CGSize m_NaturalSize{};
    bool m_Prepared = false;
    bool m_PlayWhenReady = false;
    bool m_Finished = false;
};
