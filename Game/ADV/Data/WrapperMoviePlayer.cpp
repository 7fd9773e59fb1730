/*
 * Starts and cancels full-screen movies for static callers, which reach the scene's single player
 * through a cached instance. Play runs a coroutine that raises a shared playing flag, shows the
 * movie and lowers the flag two frame ends later. Cancel stops that coroutine and lowers the flag
 * itself.
 */
#include "Game/ADV/Data/WrapperMoviePlayer.h"

#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Mono/Coroutine.h"

using namespace ri2var;

namespace Zurad
{
void WrapperMoviePlayer::Ctor()
{
    MonoBehaviour::Ctor();
    _bgColor = RovedEngine::Color{0, 0, 0, 1};
    _unused = 0.5f;
}

WrapperMoviePlayer* WrapperMoviePlayer::GetInstance()
{
    // The engine's object test is also false for a destroyed object, so a player lost with its
    // scene is searched for again instead of being returned stale.
    if (!RovedEngine::Object::op_Implicit(s_Instance))
        s_Instance = RovedEngine::Object::FindObjectOfType<WrapperMoviePlayer>();
    return s_Instance;
}

void WrapperMoviePlayer::Play(String* path)
{
    WrapperMoviePlayer* instance = GetInstance();
    if (RovedEngine::Object::op_Implicit(instance))
        instance->PlayMovie(path);
}

void WrapperMoviePlayer::Cancel()
{
    WrapperMoviePlayer* instance = GetInstance();
    // Unlike Play and SetTarget, which do nothing without a player, this throws.
    if (!RovedEngine::Object::op_Implicit(instance))
        ri2var::Throw<System::NullReferenceException>("There is no movie player in the scene.");
    instance->StopAllCoroutines();
    // The stopped coroutine never reaches its own last line, so the flag has to be cleared here.
    s_IsPlaying = false;
}

void WrapperMoviePlayer::SetTarget(RovedEngine::GameObject* target)
{
    WrapperMoviePlayer* instance = GetInstance();
    if (RovedEngine::Object::op_Implicit(instance))
        instance->_target = target;
}

RovedEngine::GameObject* WrapperMoviePlayer::get_Target()
{
    return RovedEngine::Object::op_Implicit(_target) ? _target : get_gameObject().Get();
}

void WrapperMoviePlayer::PlayMovie(String* path)
{
    StartCoroutine(CoPlayMovie(path));
}

Coroutine WrapperMoviePlayer::CoPlayMovie(String* path)
{
    // A coroutine runs up to its first yield inside StartCoroutine, so the flag is already set
    // when Play returns.
    s_IsPlaying = true;
    // Returns when the movie has ended.
    RovedEngine::Handheld::PlayFullScreenMovie(path, _bgColor,
                                               _isFullControls ? RovedEngine::FullScreenMovieControlMode::Full
                                                               : RovedEngine::FullScreenMovieControlMode::CancelOnInput);
    co_yield New<RovedEngine::WaitForEndOfFrame>();
    // The first wait can finish in the frame that started the movie; the second keeps the flag
    // raised into the following frame.
    co_yield New<RovedEngine::WaitForEndOfFrame>();
    s_IsPlaying = false;
}

void WrapperMoviePlayer::Awake()
{
    // GetInstance may have found this very object before it woke, so only a different live
    // instance makes this one a duplicate.
    if (RovedEngine::Object::op_Implicit(s_Instance) && s_Instance != this)
    {
        RovedEngine::Object::Destroy(get_gameObject());
        return;
    }
    s_Instance = this;
}

void WrapperMoviePlayer::Describe(ClassBuilder<WrapperMoviePlayer>& c)
{
    using Self = WrapperMoviePlayer;
    c.Name("Zurad", "WrapperMoviePlayer")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/Wrapper/MoviePlayer")
        .RI2VAR_FIELD(_bgColor, kFieldPrivate)
        .RI2VAR_FIELD(_isFullControls, kFieldPrivate)
        .RI2VAR_FIELD(_unused, kFieldPrivate)
        .RI2VAR_FIELD(_target, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(PlayMovie)
        .RI2VAR_METHOD(Cancel)
        .RI2VAR_METHOD(get_Target);
}
} // namespace Zurad
