/*
 * Plays a named movie full screen through one component kept in static storage. Play reports the
 * request, finds the scene's player, turns the name into a path and starts a coroutine on that
 * player. The coroutine raises the shared playing flag before the handheld call and lowers it when
 * it is resumed, so get_IsPlaying can be polled without holding the player.
 */
#include "Game/ADV/Presentation/AdvMoviePlayer.h"

#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Player/Application.h"

using namespace ri2var;

namespace Zurad
{
void AdvMoviePlayer::Ctor()
{
    MonoBehaviour::Ctor();
    _bgColor = RovedEngine::Color{0.0f, 0.0f, 0.0f, 1.0f};
}

AdvMoviePlayer* AdvMoviePlayer::GetInstance()
{
    // The engine's object test is false for a destroyed object as well as for null, so a player
    // lost with its scene is looked up again.
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = RovedEngine::Object::FindObjectOfType<AdvMoviePlayer>();
    return RovedEngine::Object::op_Implicit(s_Instance) ? s_Instance : nullptr;
}

String* AdvMoviePlayer::MoviePath(String* name)
{
    String* path = FilePathUtil::Combine({RovedEngine::Application::get_streamingAssetsPath(), OrEmpty(name)});
    if (RovedEngine::Application::get_platform() == kAndroidPlatform)
        return path;
    // Elsewhere the folder is a plain file path, so the prefix turns it into an address.
    return Concat({Str(kFileAddressPrefix), path});
}

void AdvMoviePlayer::Play(String* name, bool isLoop)
{
    // Reported before the lookup, so the request is on record even in a scene without a player.
    AdvPresentation::Report("movie", "play " + std::string(AdvPresentation::FormatText(Utf8(name))) +
                                         (isLoop ? " loop" : " once"));
    AdvMoviePlayer* player = GetInstance();
    if (player == nullptr)
    {
        RovedEngine::Debug::LogWarning(
            Concat({Str("The scene has no AdvMoviePlayer: the movie "), OrEmpty(name), Str(" is not played.")}));
        return;
    }
    player->StartCoroutine(player->CoPlayMovie(MoviePath(name)));
}

Coroutine AdvMoviePlayer::CoPlayMovie(String* path)
{
    s_IsPlaying = true;
    RovedEngine::Handheld::PlayFullScreenMovie(path, _bgColor, RovedEngine::FullScreenMovieControlMode::CancelOnInput);
    // Gives control back for one frame with the flag still raised.
    co_yield nullptr;
    s_IsPlaying = false;
}

void AdvMoviePlayer::Describe(ClassBuilder<AdvMoviePlayer>& c)
{
    using Self = AdvMoviePlayer;
    c.Name("Zurad", "AdvMoviePlayer")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_bgColor, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_IsPlaying, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetInstance)
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(Cancel)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(MoviePath)
        .RI2VAR_METHOD(CoPlayMovie, kMethodPrivate);
}
} // namespace Zurad
