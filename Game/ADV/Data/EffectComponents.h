#pragma once

// Small timed effects that scenes and prefabs attach to objects, each driven by a
// coroutine of its own: a curve played over a duration, an alpha fading in or
// out, and an object following another object's movement.

#include "Game/ADV/Data/AdvSmallComponents.h"
#include "Managed/Engine/AnimationCurve.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"
#include "Managed/Engine/Transform.h"

namespace Zurad
{
struct CurveAnimation;

struct CurveAnimationEvent : RovedEngine::PersistentEvent1<CurveAnimation*>
{
    void Ctor() { RovedEngine::PersistentEvent1<CurveAnimation*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<CurveAnimationEvent>& c);
};

// ---- CurveAnimation ----

// Plays a curve over a duration after a delay; the curve's own time axis,
// whatever its length, is stretched to the duration.
struct CurveAnimation : RovedEngine::MonoBehaviour
{
    RovedEngine::AnimationCurve* _curve;
    float _delay;
    float _duration;
    bool _unscaledTime;
    CurveAnimationEvent* _onStart;
    CurveAnimationEvent* _onUpdate;
    CurveAnimationEvent* _onComplete;
    System::Collections::IEnumerator* _coroutine;
    float _value;
    bool _isPlaying;
    float _elapsed;

    void Ctor();

    RovedEngine::AnimationCurve* get_Curve() { return _curve; }
    void set_Curve(RovedEngine::AnimationCurve* value) { _curve = value; }
    float get_Delay() { return _delay; }
    void set_Delay(float value) { _delay = value; }
    float get_Duration() { return _duration; }
    void set_Duration(float value) { _duration = value; }
    bool get_UnscaledTime() { return _unscaledTime; }
    void set_UnscaledTime(bool value) { _unscaledTime = value; }
    CurveAnimationEvent* get_OnStart() { return _onStart; }
    CurveAnimationEvent* get_OnUpdate() { return _onUpdate; }
    CurveAnimationEvent* get_OnComplete() { return _onComplete; }
    float get_Value() { return _value; }
    bool get_IsPlaying() { return _isPlaying; }
    float get_Elapsed() { return _elapsed; }

    // The clock the animation runs on: unscaled or scaled as the flag says.
    float get_CurrentTime();
    float get_DeltaTime();

    // A running animation is stopped and played again from its delay.
    void Play() { Play(nullptr, nullptr); }
    void Play(System::Action<float>* onValue, System::Action<>* onComplete);
    // Between a and b by the current value, clamped to [0, 1].
    float LerpValue(float a, float b);

    static void Describe(ri2var::ClassBuilder<CurveAnimation>& c);

private:
    ri2var::Coroutine PlayRoutine(System::Action<float>* onValue, System::Action<>* onComplete);
    float LastKeyTime();
    void Report(System::Action<float>* onValue);
};

// ---- FadeInOut ----

// An alpha between 0 and 1, moved linearly over a time and reported on every
// change; a fade-out may remove its object once it is over.
struct FadeInOut : RovedEngine::MonoBehaviour
{
    float _alpha;
    RovedEngine::PersistentEvent1<float>* _onAlphaChanged;
    LinearValue* _timer;

    // The name the fade runs under, so that a new fade stops the running one.
    static constexpr const char* kFadeRoutineName = "FadeRoutine";

    void Ctor();

    float get_Alpha() { return _alpha; }
    void SetAlpha(float alpha);
    RovedEngine::PersistentEvent1<float>* get_OnAlphaChanged() { return _onAlphaChanged; }

    void FadeIn(float time);
    void FadeOut(float time) { FadeOut(false, time); }
    void FadeOut(bool destroyAfter, float time);

    // One frame per step; the last step sets the final alpha and the next one
    // ends the fade (removing the object when asked).
    ri2var::Coroutine FadeRoutine(bool destroyAfter);

    static void Describe(ri2var::ClassBuilder<FadeInOut>& c);

private:
    void StartFade(bool destroyAfter);
};

// ---- LinkTransform ----

// Follows another transform: the target's movement, scaling and rotation since
// the link was set up are added to this object's values of that moment.
struct LinkTransform : RovedEngine::MonoBehaviour
{
    RovedEngine::Transform* _target;
    bool _initialized;
    RovedEngine::Vector3 _targetStartPosition;
    RovedEngine::Vector3 _targetStartScale;
    RovedEngine::Vector3 _targetStartAngles;
    RovedEngine::Vector3 _startPosition;
    RovedEngine::Vector3 _startScale;
    RovedEngine::Vector3 _startAngles;
    RovedEngine::Transform* _cachedTransform;

    RovedEngine::Transform* get_Target() { return _target; }
    void set_Target(RovedEngine::Transform* value) { _target = value; }
    bool get_IsInitialized() { return _initialized; }
    RovedEngine::Transform* get_CachedTransform();

    // Records where the target and this object stand now.
    void Init();
    void Start();

    static void Describe(ri2var::ClassBuilder<LinkTransform>& c);

private:
    ri2var::Coroutine FollowRoutine();
    void Follow();
};
} // namespace Zurad
