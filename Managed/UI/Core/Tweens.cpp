/*
 * Turns a tween's progress into a value and sends it to the event held in the tween record. A
 * runner calls TweenValue with a fraction from 0 to 1; the record limits it, interpolates between
 * start and target, and invokes its event. The event is created by the first AddOnChangedCallback,
 * and until then the record has no valid target and produces nothing. The rest is dispatch through
 * the tween interface, a warning for runners and class registration.
 */
#include "Managed/UI/Core/Tweens.h"

#include "Managed/UI/Core/UIText.h"

namespace RovedEngine::UI
{
using namespace ri2var;

namespace
{
// Does not limit t, so callers clamp it first. From 2 to 10 at t = 0.25 this gives 2 + 8 * 0.25 =
// 4.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

// StartTween logs this and returns before it stops or applies anything, so the record's event
// receives no value from that call.
void LogTweenWithoutContainer()
{
    Debug::LogWarning(Str("A tween runner has no live behaviour to run its tween on; call Init first."));
}

// ---- IValueTween ----

void IValueTween::TweenValue(float percentage)
{
    // Reached when a record is used through the interface as an object; the call goes on to that
    // object's own implementation.
    CallVirtual<&IValueTween::TweenValue>(this, percentage);
}
bool IValueTween::get_ignoreTimeScale()
{
    return CallVirtual<&IValueTween::get_ignoreTimeScale>(this);
}
float IValueTween::get_duration()
{
    return CallVirtual<&IValueTween::get_duration>(this);
}
bool IValueTween::ValidTarget()
{
    return CallVirtual<&IValueTween::ValidTarget>(this);
}

void IValueTween::Describe(ClassBuilder<IValueTween>& c)
{
    using Self = IValueTween;
    c.Name("RovedEngine.UI", "IValueTween")
        .Interface()
        .RI2VAR_METHOD(TweenValue)
        .RI2VAR_METHOD(get_ignoreTimeScale)
        .RI2VAR_METHOD(get_duration)
        .RI2VAR_METHOD(ValidTarget);
}

// ---- ColorTween ----

void Describe(ClassBuilder<ColorTween::ColorTweenMode>& c)
{
    c.Name("RovedEngine.UI", "ColorTween/ColorTweenMode");
}

void ColorTween::TweenValue(float percentage)
{
    if (!ValidTarget())
        return;
    // All four channels are interpolated first, then the mode puts back the start value of those
    // it must leave alone. With alpha going from 1 to 0 at 0.25, Alpha mode sends alpha 0.75 with
    // the start RGB, while RGB mode sends alpha 1.
    const float t = std::clamp(percentage, 0.0f, 1.0f);
    Color color{Lerp(m_StartColor.r, m_TargetColor.r, t), Lerp(m_StartColor.g, m_TargetColor.g, t),
                Lerp(m_StartColor.b, m_TargetColor.b, t), Lerp(m_StartColor.a, m_TargetColor.a, t)};
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        color.r = m_StartColor.r;
        color.g = m_StartColor.g;
        color.b = m_StartColor.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
        color.a = m_StartColor.a;
    m_Target->Invoke(color);
}

void ColorTween::AddOnChangedCallback(EventCallbackN<Color>* callback)
{
    // Records are copied by value into the runner, but copies share the event object. The first
    // callback must therefore be added before the record is handed over, or the copy keeps a null
    // target and its tween ends at once.
    if (m_Target == nullptr)
        m_Target = New<PersistentEvent1<Color>>();
    m_Target->AddListener(callback);
}

void ColorTween::Describe(ClassBuilder<ColorTween>& c)
{
    using Self = ColorTween;
    c.Name("RovedEngine.UI", "ColorTween")
        .Implements<IValueTween>()
        .RI2VAR_FIELD(m_Target, kFieldPrivate)
        .RI2VAR_FIELD(m_StartColor, kFieldPrivate)
        .RI2VAR_FIELD(m_TargetColor, kFieldPrivate)
        .RI2VAR_FIELD(m_TweenMode, kFieldPrivate)
        .RI2VAR_FIELD(m_Duration, kFieldPrivate)
        .RI2VAR_FIELD(m_IgnoreTimeScale, kFieldPrivate)
        .RI2VAR_METHOD(get_startColor)
        .RI2VAR_METHOD(set_startColor)
        .RI2VAR_METHOD(get_targetColor)
        .RI2VAR_METHOD(set_targetColor)
        .RI2VAR_METHOD(get_tweenMode)
        .RI2VAR_METHOD(set_tweenMode)
        .RI2VAR_METHOD(get_duration)
        .RI2VAR_METHOD(set_duration)
        .RI2VAR_METHOD(get_ignoreTimeScale)
        .RI2VAR_METHOD(set_ignoreTimeScale)
        .RI2VAR_METHOD(TweenValue)
        .RI2VAR_METHOD(AddOnChangedCallback)
        .RI2VAR_METHOD(GetIgnoreTimescale)
        .RI2VAR_METHOD(GetDuration)
        .RI2VAR_METHOD(ValidTarget);
}

// ---- FloatTween ----

void FloatTween::TweenValue(float percentage)
{
    if (!ValidTarget())
        return;
    // Progress outside 0 to 1 is held at the ends: from 2 to 10, a percentage of 1.5 sends 10.
    m_Target->Invoke(Lerp(m_StartValue, m_TargetValue, std::clamp(percentage, 0.0f, 1.0f)));
}

void FloatTween::AddOnChangedCallback(EventCallbackN<float>* callback)
{
    if (m_Target == nullptr)
        m_Target = New<PersistentEvent1<float>>();
    m_Target->AddListener(callback);
}

void FloatTween::Describe(ClassBuilder<FloatTween>& c)
{
    using Self = FloatTween;
    c.Name("RovedEngine.UI", "FloatTween")
        .Implements<IValueTween>()
        .RI2VAR_FIELD(m_Target, kFieldPrivate)
        .RI2VAR_FIELD(m_StartValue, kFieldPrivate)
        .RI2VAR_FIELD(m_TargetValue, kFieldPrivate)
        .RI2VAR_FIELD(m_Duration, kFieldPrivate)
        .RI2VAR_FIELD(m_IgnoreTimeScale, kFieldPrivate)
        .RI2VAR_METHOD(get_startValue)
        .RI2VAR_METHOD(set_startValue)
        .RI2VAR_METHOD(get_targetValue)
        .RI2VAR_METHOD(set_targetValue)
        .RI2VAR_METHOD(get_duration)
        .RI2VAR_METHOD(set_duration)
        .RI2VAR_METHOD(get_ignoreTimeScale)
        .RI2VAR_METHOD(set_ignoreTimeScale)
        .RI2VAR_METHOD(TweenValue)
        .RI2VAR_METHOD(AddOnChangedCallback)
        .RI2VAR_METHOD(GetIgnoreTimescale)
        .RI2VAR_METHOD(GetDuration)
        .RI2VAR_METHOD(ValidTarget);
}
} // namespace RovedEngine::UI
