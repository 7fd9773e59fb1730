#pragma once
// The scenario's full-screen movies. The scene's movie player (found by type on
// first use and kept) plays a file of the streaming-assets folder through the
// handheld movie player, which a tap ends; the engine is paused while it plays,
// so the playing flag holds until the frame after playback returned. The loop
// flag is not honoured there, and cancelling has nothing left to stop.
#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct AdvMoviePlayer : RovedEngine::MonoBehaviour
{
    // Put before the folder on every platform but Android, whose folder is an address already.
    static constexpr const char* kFileAddressPrefix = "file://";
    static constexpr int32_t kAndroidPlatform = 11;

    RovedEngine::Color _bgColor;
    static inline AdvMoviePlayer* s_Instance; // static storage: seen by the collector
    static inline bool s_IsPlaying;

    void Ctor();
    // The scene's player, or null when the scene has none.
    static AdvMoviePlayer* GetInstance();
    // Reported to the presentation sink; without a player in the scene it is not played.
    static void Play(String* name, bool isLoop);
    static void Cancel() {}
    static bool get_IsPlaying() { return s_IsPlaying; }
    // The streaming-assets file of the movie, as the handheld player takes it.
    static String* MoviePath(String* name);
    static void Describe(ri2var::ClassBuilder<AdvMoviePlayer>& c);

private:
    ri2var::Coroutine CoPlayMovie(String* path);
};
} // namespace Zurad
