#include "Game/ADV/Data/EffectComponents.h"

#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/Engine/Time.h"

using namespace ri2var;
using RovedEngine::Vector3;

namespace Zurad
{
void CurveAnimationEvent::Describe(ClassBuilder<CurveAnimationEvent>& c)
{
    using Self = CurveAnimationEvent;
    c.Name("Zurad", "CurveAnimationEvent").Parent<RovedEngine::PersistentEvent1<CurveAnimation*>>().Serializable();
    c.Constructor<&Self::Ctor>();
}

// ---- CurveAnimation ----

void CurveAnimation::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _curve = RovedEngine::AnimationCurve::Linear(0, 0, 1, 1);
    _duration = 1.0f;
    _unscaledTime = true;
    _onStart = New<CurveAnimationEvent>();
    _onUpdate = New<CurveAnimationEvent>();
    _onComplete = New<CurveAnimationEvent>();
}

float CurveAnimation::get_CurrentTime()
{
    return _unscaledTime ? RovedEngine::Time::get_unscaledTime() : RovedEngine::Time::get_time();
}

float CurveAnimation::get_DeltaTime()
{
    return _unscaledTime ? RovedEngine::Time::get_unscaledDeltaTime() : RovedEngine::Time::get_deltaTime();
}

void CurveAnimation::Play(System::Action<float>* onValue, System::Action<>* onComplete)
{
    if (_coroutine != nullptr)
        StopCoroutine(_coroutine);
    _coroutine = PlayRoutine(onValue, onComplete).Get();
    StartCoroutine(_coroutine);
}

float CurveAnimation::LerpValue(float a, float b)
{
    return RovedEngine::Mathf::Lerp(a, b, _value);
}

float CurveAnimation::LastKeyTime()
{
    Array<RovedEngine::Keyframe>* keys = _curve->GetKeys();
    const int32_t count = keys != nullptr ? keys->get_Length() : 0;
    return count > 0 ? keys->Data()[count - 1].get_time() : 0.0f;
}

void CurveAnimation::Report(System::Action<float>* onValue)
{
    if (onValue != nullptr)
        onValue->Invoke(_value);
    _onUpdate->Invoke(this);
}

Coroutine CurveAnimation::PlayRoutine(System::Action<float>* onValue, System::Action<>* onComplete)
{
    _isPlaying = true;
    // A negative delay skips the wait; a zero one waits no frame either.
    if (_delay >= 0)
    {
        const float delayStart = get_CurrentTime();
        while (get_CurrentTime() - delayStart < _delay)
            co_yield nullptr;
    }
    const float lastKeyTime = LastKeyTime();
    _value = _curve->Evaluate(0);
    _onStart->Invoke(this);
    const float start = get_CurrentTime();
    _elapsed = 0;
    while (_elapsed < _duration)
    {
        _value = _curve->Evaluate(_elapsed * lastKeyTime / _duration);
        Report(onValue);
        co_yield nullptr;
        _elapsed = get_CurrentTime() - start;
    }
    _value = _curve->Evaluate(lastKeyTime);
    Report(onValue);
    if (onComplete != nullptr)
        onComplete->Invoke();
    _onComplete->Invoke(this);
    _isPlaying = false;
    _coroutine = nullptr;
}

void CurveAnimation::Describe(ClassBuilder<CurveAnimation>& c)
{
    using Self = CurveAnimation;
    c.Name("Zurad", "CurveAnimation")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/Effect/CurveAnimation")
        .RI2VAR_FIELD(_curve, kFieldPrivate)
        .RI2VAR_FIELD(_delay, kFieldPrivate)
        .RI2VAR_FIELD(_duration, kFieldPrivate)
        .RI2VAR_FIELD(_unscaledTime, kFieldPrivate)
        .RI2VAR_FIELD(_onStart, kFieldPrivate)
        .RI2VAR_FIELD(_onUpdate, kFieldPrivate)
        .RI2VAR_FIELD(_onComplete, kFieldPrivate)
        .RI2VAR_FIELD(_coroutine, kFieldPrivate)
        .RI2VAR_FIELD(_value, kFieldPrivate)
        .RI2VAR_FIELD(_isPlaying, kFieldPrivate)
        .RI2VAR_FIELD(_elapsed, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Curve)
        .RI2VAR_METHOD(set_Curve)
        .RI2VAR_METHOD(get_Delay)
        .RI2VAR_METHOD(set_Delay)
        .RI2VAR_METHOD(get_Duration)
        .RI2VAR_METHOD(set_Duration)
        .RI2VAR_METHOD(get_UnscaledTime)
        .RI2VAR_METHOD(set_UnscaledTime)
        .RI2VAR_METHOD(get_OnStart)
        .RI2VAR_METHOD(get_OnUpdate)
        .RI2VAR_METHOD(get_OnComplete)
        .RI2VAR_METHOD(get_Value)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(get_Elapsed)
        .RI2VAR_METHOD(get_CurrentTime)
        .RI2VAR_METHOD(get_DeltaTime)
        .RI2VAR_OVERLOAD(Play, void())
        .RI2VAR_OVERLOAD(Play, void(System::Action<float>*, System::Action<>*))
        .RI2VAR_METHOD(LerpValue);
}

// ---- FadeInOut ----

void FadeInOut::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _alpha = 1.0f;
    _onAlphaChanged = New<RovedEngine::PersistentEvent1<float>>();
    _timer = New<LinearValue>();
}

void FadeInOut::SetAlpha(float alpha)
{
    _alpha = alpha;
    _onAlphaChanged->Invoke(alpha);
}

void FadeInOut::FadeIn(float time)
{
    _timer->Init(time, 0.0f, 1.0f);
    StartFade(false);
}

void FadeInOut::FadeOut(bool destroyAfter, float time)
{
    _timer->Init(time, _alpha, 0.0f);
    StartFade(destroyAfter);
}

void FadeInOut::StartFade(bool destroyAfter)
{
    String* name = Str(kFadeRoutineName);
    StopCoroutine(name);
    StartCoroutine(name, ValueBox(ClassOf<bool>(), &destroyAfter));
}

Coroutine FadeInOut::FadeRoutine(bool destroyAfter)
{
    while (!_timer->get_IsEnd())
    {
        _timer->Update();
        SetAlpha(_timer->get_Value());
        co_yield nullptr;
    }
    if (destroyAfter)
        RovedEngine::Object::Destroy(get_gameObject());
}

void FadeInOut::Describe(ClassBuilder<FadeInOut>& c)
{
    using Self = FadeInOut;
    c.Name("Zurad", "FadeInOut")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/Effect/FadeInOut")
        .RI2VAR_FIELD(_alpha, kFieldPrivate)
        .RI2VAR_FIELD(_onAlphaChanged, kFieldPrivate)
        .RI2VAR_FIELD(_timer, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Alpha)
        .RI2VAR_METHOD(SetAlpha)
        .RI2VAR_METHOD(get_OnAlphaChanged)
        .RI2VAR_METHOD(FadeIn)
        .RI2VAR_OVERLOAD(FadeOut, void(float))
        .RI2VAR_OVERLOAD(FadeOut, void(bool, float))
        .RI2VAR_METHOD(FadeRoutine, kMethodPrivate);
}

// ---- LinkTransform ----

RovedEngine::Transform* LinkTransform::get_CachedTransform()
{
    if (_cachedTransform == nullptr)
        _cachedTransform = get_transform();
    return _cachedTransform;
}

void LinkTransform::Init()
{
    _targetStartPosition = _target->get_position();
    _targetStartScale = _target->get_localScale();
    _targetStartAngles = _target->get_eulerAngles();
    RovedEngine::Transform* own = get_CachedTransform();
    _startPosition = own->get_position();
    _startScale = own->get_localScale();
    _startAngles = own->get_eulerAngles();
    _initialized = true;
}

void LinkTransform::Start()
{
    StartCoroutine(FollowRoutine());
}

Coroutine LinkTransform::FollowRoutine()
{
    for (;;)
    {
        if (_target == nullptr || !_target->get_gameObject()->get_activeSelf())
        {
            co_yield nullptr;
            continue;
        }
        if (!_initialized)
        {
            // A UI element's rectangle is laid out during the frame: its place is
            // read once that has happened.
            if (IsInstance<RovedEngine::RectTransform>(_target))
                co_yield nullptr;
            Init();
        }
        // The target's changed flag is left set: other readers of it may need it.
        if (_target->get_hasChanged())
            Follow();
        co_yield nullptr;
    }
}

void LinkTransform::Follow()
{
    RovedEngine::Transform* own = get_CachedTransform();
    own->set_position(_startPosition + (_target->get_position() - _targetStartPosition));
    own->set_localScale(_startScale + (_target->get_localScale() - _targetStartScale));
    own->set_eulerAngles(_startAngles + (_target->get_eulerAngles() - _targetStartAngles));
}

void LinkTransform::Describe(ClassBuilder<LinkTransform>& c)
{
    using Self = LinkTransform;
    c.Name("Zurad", "LinkTransform")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/Effect/LinkTransform")
        .RI2VAR_FIELD(_target, kFieldPrivate)
        .RI2VAR_FIELD(_initialized, kFieldPrivate)
        .RI2VAR_FIELD(_targetStartPosition, kFieldPrivate)
        .RI2VAR_FIELD(_targetStartScale, kFieldPrivate)
        .RI2VAR_FIELD(_targetStartAngles, kFieldPrivate)
        .RI2VAR_FIELD(_startPosition, kFieldPrivate)
        .RI2VAR_FIELD(_startScale, kFieldPrivate)
        .RI2VAR_FIELD(_startAngles, kFieldPrivate)
        .RI2VAR_FIELD(_cachedTransform, kFieldPrivate)
        .RI2VAR_METHOD(get_Target)
        .RI2VAR_METHOD(set_Target)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Start, kMethodPrivate);
}
} // namespace Zurad
