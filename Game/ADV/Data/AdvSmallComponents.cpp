#include "Game/ADV/Data/AdvSmallComponents.h"

#include "Managed/Engine/Time.h"

#include <algorithm>

using namespace ri2var;

namespace Zurad
{
// ---- LinearValue ----

void LinearValue::Init(float duration, float start, float end)
{
    _duration = duration;
    _start = start;
    _end = end;
    _elapsed = 0;
    _value = start;
}

void LinearValue::Update()
{
    Advance(RovedEngine::Time::get_deltaTime());
}

void LinearValue::Advance(float deltaTime)
{
    if (_elapsed >= _duration)
        return;
    _elapsed = std::min(_elapsed + deltaTime, _duration);
    _value = _start + (_end - _start) * std::clamp(_elapsed / _duration, 0.0f, 1.0f);
}

void LinearValue::Clear()
{
    _duration = _elapsed = _start = _end = _value = 0;
}

void LinearValue::Describe(ClassBuilder<LinearValue>& c)
{
    using Self = LinearValue;
    c.Name("Zurad", "LinearValue")
        .RI2VAR_FIELD(_duration, kFieldPrivate)
        .RI2VAR_FIELD(_elapsed, kFieldPrivate)
        .RI2VAR_FIELD(_start, kFieldPrivate)
        .RI2VAR_FIELD(_end, kFieldPrivate)
        .RI2VAR_FIELD(_value, kFieldPrivate)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(get_IsEnd)
        .RI2VAR_METHOD(get_Value)
        .RI2VAR_METHOD(Clear);
}

// ---- EnumNameListAttribute ----

void EnumNameListAttribute::Describe(ClassBuilder<EnumNameListAttribute>& c)
{
    using Self = EnumNameListAttribute;
    c.Name("Zurad", "EnumNameListAttribute")
        .Parent<RovedEngine::InspectorPropertyAttribute>()
        .RI2VAR_FIELD(_names, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Names)
        .RI2VAR_METHOD(set_Names);
}
} // namespace Zurad
