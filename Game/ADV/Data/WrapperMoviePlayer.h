#pragma once

// Plays full-screen movies through the handheld movie player. One per scene: a
// second one destroys its own game object when it wakes.

#include "External/ManagedRuntime/Coroutine.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct WrapperMoviePlayer : RovedEngine::MonoBehaviour
{
    RovedEngine::Color _bgColor;
    bool _isFullControls;
    float _unused; // stored by scenes, read by nothing
    RovedEngine::GameObject* _target;

    static inline WrapperMoviePlayer* s_Instance; // static storage: seen by the collector
    static inline bool s_IsPlaying;

    void Ctor();
    // The scene's player (found on first use; never made).
    static WrapperMoviePlayer* GetInstance();
    static void Play(String* path);
    static bool get_IsPlaying() { return s_IsPlaying; }
    // Ends the running play: the handheld player has returned by the time scripts
    // run again, so what is left to stop is the play's wait and its playing flag.
    static void Cancel();
    static void SetTarget(RovedEngine::GameObject* target);
    RovedEngine::GameObject* get_Target();
    void PlayMovie(String* path);
    void Awake();

    static void Describe(ri2var::ClassBuilder<WrapperMoviePlayer>& c);

private:
    // Playing from the call until two ends of frame after the movie returned.
    ri2var::Coroutine CoPlayMovie(String* path);
};
} // namespace Zurad
