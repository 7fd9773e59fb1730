#pragma once

// Colour and float tweens run as a coroutine of a behaviour: each record says
// start, target, duration and time base and names the event that receives every
// intermediate value; a runner keeps at most one running tween for its behaviour.

#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"

#include <algorithm>
#include <concepts>

namespace RovedEngine::UI
{
// What a runner asks of its tween record. The records are values: a boxed copy
// answers through this interface like any object; the runner itself calls its own
// copy directly, as a generic method on a value-type argument does.
struct IValueTween : System::Object
{
    void TweenValue(float percentage);
    bool get_ignoreTimeScale();
    float get_duration();
    bool ValidTarget();

    static void Describe(ri2var::ClassBuilder<IValueTween>& c);
};

// A record a runner can drive: a value type with the members IValueTween names.
template <typename T>
concept ValueTweenRecord = !ri2var::ManagedReferenceType<T> && requires(T record, float percentage)
{
    record.TweenValue(percentage);
    {
        record.get_ignoreTimeScale()
        } -> std::same_as<bool>;
    {
        record.get_duration()
        } -> std::same_as<float>;
    {
        record.ValidTarget()
        } -> std::same_as<bool>;
};

struct ColorTween
{
    enum class ColorTweenMode : int32_t
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    };

    PersistentEvent1<Color>* m_Target;
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode;
    float m_Duration;
    bool m_IgnoreTimeScale;

    Color get_startColor() { return m_StartColor; }
    void set_startColor(Color value) { m_StartColor = value; }
    Color get_targetColor() { return m_TargetColor; }
    void set_targetColor(Color value) { m_TargetColor = value; }
    ColorTweenMode get_tweenMode() { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
    float get_duration() { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
    void TweenValue(float percentage);
    void AddOnChangedCallback(EventCallbackN<Color>* callback);
    bool GetIgnoreTimescale() { return m_IgnoreTimeScale; }
    float GetDuration() { return m_Duration; }
    bool ValidTarget() { return m_Target != nullptr; }

    static void Describe(ri2var::ClassBuilder<ColorTween>& c);
};
void Describe(ri2var::ClassBuilder<ColorTween::ColorTweenMode>& c);

struct FloatTween
{
    PersistentEvent1<float>* m_Target;
    float m_StartValue;
    float m_TargetValue;
    float m_Duration;
    bool m_IgnoreTimeScale;

    float get_startValue() { return m_StartValue; }
    void set_startValue(float value) { m_StartValue = value; }
    float get_targetValue() { return m_TargetValue; }
    void set_targetValue(float value) { m_TargetValue = value; }
    float get_duration() { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
    void TweenValue(float percentage);
    void AddOnChangedCallback(EventCallbackN<float>* callback);
    bool GetIgnoreTimescale() { return m_IgnoreTimeScale; }
    float GetDuration() { return m_Duration; }
    bool ValidTarget() { return m_Target != nullptr; }

    static void Describe(ri2var::ClassBuilder<FloatTween>& c);
};

// Logged when a runner starts a tween without a live behaviour to run it on.
void LogTweenWithoutContainer();

template <ValueTweenRecord T> struct TweenRunner : System::Object
{
    MonoBehaviour* m_CoroutineContainer;
    System::Collections::IEnumerator* m_Tween;

    void Init(MonoBehaviour* coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

    // Stops the running tween; on an inactive object the target value applies at once.
    void StartTween(T info)
    {
        if (!RovedEngine::Object::op_Implicit(m_CoroutineContainer))
        {
            LogTweenWithoutContainer();
            return;
        }
        StopTween();
        if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
        {
            info.TweenValue(1.0f);
            return;
        }
        m_Tween = RunTween(info).Get();
        m_CoroutineContainer->StartCoroutine(m_Tween);
    }

    void StopTween()
    {
        if (m_Tween == nullptr)
            return;
        m_CoroutineContainer->StopCoroutine(m_Tween);
        m_Tween = nullptr;
    }

    // One frame's step per resume; a tween lasts at least two frames (the end value
    // is applied once more in the step after the one that reached it).
    static ri2var::Coroutine RunTween(T info)
    {
        if (!info.ValidTarget())
            co_return;
        float elapsed = 0.0f;
        while (elapsed < info.get_duration())
        {
            elapsed += info.get_ignoreTimeScale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
            info.TweenValue(std::clamp(elapsed / info.get_duration(), 0.0f, 1.0f));
            co_yield nullptr;
        }
        info.TweenValue(1.0f);
    }

    static void Describe(ri2var::ClassBuilder<TweenRunner>& c)
    {
        c.Name("RovedEngine.UI", "TweenRunner`1")
            .template GenericInstance<T>()
            .template Field<&TweenRunner::m_CoroutineContainer>("m_CoroutineContainer", ri2var::kFieldFamily)
            .template Field<&TweenRunner::m_Tween>("m_Tween", ri2var::kFieldFamily)
            .template Method<&TweenRunner::Init>("Init")
            .template Method<&TweenRunner::StartTween>("StartTween")
            .template Method<&TweenRunner::StopTween>("StopTween")
            .template Method<&TweenRunner::RunTween>("Start");
    }
};
} // namespace RovedEngine::UI
