#pragma once

#include "Runtime/iPhone/ShellEntryPoints.h"

#include "Classes/Shell/Roved/VideoPlayer.h"
#include "Classes/Shell/UI/RovedView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AVPlayerViewController;
class MPMoviePlayerController;

// Full-screen movies over the game view while the engine is paused: the
// platform's player view controller, fed by a VideoPlayer and presented by the
// top-most view controller of the key window. Ends at the media's end, on an
// error, on a touch (control mode 2) or when dismissed; the engine resumes then.
// Where the player view controller's framework is missing, the older movie
// player plays in the root view instead, and ends the same ways. Main thread
// only.

// Control modes: 0 full, 1 minimal, 2 cancel on input, 3 hidden; scaling modes:
// 0 none, 1 aspect fit, 2 aspect fill, 3 fill. The path is a URL (it holds
// "://"), an absolute path, or a path below the bundle's "Data/Raw".
// PlayFullScreenMovieInShell and IsFullScreenMoviePlaying are the engine's
// entries (Runtime/iPhone/ShellEntryPoints.h).
// Whether the player view controller's framework (AVKit, below the device root)
// has its class: looked up on the first movie; otherwise the older player plays.
bool AVKitVideoPlaybackIsSupported();
// The next movie looks the framework up again (a host changing the device root).
void ForgetAVKitFramework();
// The player view controller of the playing movie, or null.
AVPlayerViewController* FullScreenMovieController();
// The older movie player of the playing movie, where the player view
// controller's framework is missing; or null.
MPMoviePlayerController* FullScreenMoviePlayer();
// The movie's URL as the shell resolves a path.
std::string MovieURLForPath(const std::string& path);
// The player's video gravity for a scaling mode.
const char* VideoGravityForScalingMode(int32_t scalingMode);

// A clear view over the whole root view that runs its block when a touch on it ends.
class CancelOnTouchView : public UIView, public RovedViewLayoutFollower
{
public:
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void TouchesBegan(const UITouchSet&, const UIEvent&) override {}
    void TouchesMoved(const UITouchSet&, const UIEvent&) override {}
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesCancelled(const UITouchSet&, const UIEvent&) override {}
    // Follows the root view's layout, with every subview.
    void OnRovedUpdateViewLayout() override;

private:
    std::function<void()> m_OnTouch;
};
