#include "Game/ADV/Presentation/AdvMoviePlayer.h"

#include "Game/ADV/Presentation/AdvPresentationSink.h"

using namespace ri2var;

namespace Zurad
{
void AdvMoviePlayer::Play(String* name, bool isLoop)
{
    AdvPresentation::Report("movie", "play " + std::string(AdvPresentation::FormatText(Utf8(name))) +
                                         (isLoop ? " loop" : " once"));
    s_IsPlaying = false;
}

void AdvMoviePlayer::Describe(ClassBuilder<AdvMoviePlayer>& c)
{
    using Self = AdvMoviePlayer;
    c.Name("Zurad", "AdvMoviePlayer")
        .RI2VAR_STATIC_FIELD(s_IsPlaying, kFieldPrivate)
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(Cancel)
        .RI2VAR_METHOD(get_IsPlaying);
}
} // namespace Zurad
