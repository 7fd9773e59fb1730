#pragma once

#include "External/AVFoundation/AVPlayer.h"
#include "External/UIKit/UIViewController.h"

#include <array>
#include <functional>
#include <string>

// The platform's full-screen player view controller: it shows its player's
// video with or without playback controls, scaled by its video gravity. Here
// it draws nothing; what it holds is what a person would see.

extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;
extern const char* const AVLayerVideoGravityResize;

// The class is the AVKit framework's ("/System/Library/Frameworks/AVKit.framework"),
// "AVPlayerViewController" by name.

class AVPlayerViewController : public UIViewController
{
public:
    AVPlayerViewController();

    const AVPlayerRef& Player() const { return m_Player; }
    void SetPlayer(AVPlayerRef player) { m_Player = std::move(player); }
    bool ShowsPlaybackControls() const { return m_ShowsPlaybackControls; }
    void SetShowsPlaybackControls(bool shows) { m_ShowsPlaybackControls = shows; }
    // The colour around the video, RGBA from 0 to 1.
    const std::array<float, 4>& BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const std::array<float, 4>& colour) { m_BackgroundColor = colour; }
    const std::string& VideoGravity() const { return m_VideoGravity; }
    void SetVideoGravity(std::string gravity) { m_VideoGravity = std::move(gravity); }
    // Asked for the animation when the controller is dismissed (the
    // transitioning delegate); the default animation is always used here.
    void SetDismissalObserver(std::function<void(AVPlayerViewController&)> observer)
    {
        m_DismissalObserver = std::move(observer);
    }

    void ViewWillDisappear(bool animated) override;

    // The class's orientations method, which a host may replace for every
    // instance, as the object runtime replaces a method of a class; null gives
    // back the view controller's own answer.
    using SupportedOrientationsMethod = uint32_t (*)(const AVPlayerViewController&);
    static void ReplaceSupportedInterfaceOrientations(SupportedOrientationsMethod method);
    uint32_t SupportedInterfaceOrientations() const override;

private:
    AVPlayerRef m_Player;
    bool m_ShowsPlaybackControls = true;
    std::array<float, 4> m_BackgroundColor{0, 0, 0, 1};
    std::string m_VideoGravity = AVLayerVideoGravityResizeAspect;
    std::function<void(AVPlayerViewController&)> m_DismissalObserver;
};
