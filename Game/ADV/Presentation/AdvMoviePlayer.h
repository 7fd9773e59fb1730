#pragma once

// The scenario's full-screen movies. Playback stands behind the presentation
// sink: a movie is reported there and ends at once, as a movie the platform
// cannot show does; cancelling (a tap) has nothing to stop.

#include "Game/ADV/AdvText.h"

namespace Zurad
{
struct AdvMoviePlayer : System::Object
{
    static inline bool s_IsPlaying = false;

    static void Play(String* name, bool isLoop);
    static void Cancel() {}
    static bool get_IsPlaying() { return s_IsPlaying; }

    static void Describe(ri2var::ClassBuilder<AdvMoviePlayer>& c);
};
} // namespace Zurad
