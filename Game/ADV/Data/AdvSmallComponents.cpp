#include "Game/ADV/Data/AdvSmallComponents.h"

#include "Game/ADV/File/EngineApiWrapper.h"
#include "Managed/Engine/BaseClasses/Time.h"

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

// ---- GlyphRenderInfo ----

void GlyphRenderInfo::Ctor(char16_t c, RovedEngine::CharacterInfo glyphInfo, RovedEngine::Font* font,
                           float verticalOffset, float size)
{
    _char = c;
    _glyphInfo = glyphInfo;
    _font = font;
    float advance = 0;
    EngineApiWrapper::GetGlyphLayout(glyphInfo, _offset, advance, _width, verticalOffset, size);
    _height = float(glyphInfo.get_pixelHeight());
    // A glyph without ink height (a space) takes its width as its height.
    if (_height == 0)
        _height = _width;
    _halfHeight = _height * 0.5f;
}

void GlyphRenderInfo::Describe(ClassBuilder<GlyphRenderInfo>& c)
{
    using Self = GlyphRenderInfo;
    c.Name("Zurad", "GlyphRenderInfo")
        .RI2VAR_FIELD(_char, kFieldPrivate)
        .RI2VAR_FIELD(_glyphInfo, kFieldPrivate)
        .RI2VAR_FIELD(_font, kFieldPrivate)
        .RI2VAR_FIELD(_offset, kFieldPrivate)
        .RI2VAR_FIELD(_width, kFieldPrivate)
        .RI2VAR_FIELD(_height, kFieldPrivate)
        .RI2VAR_FIELD(_halfHeight, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Char)
        .RI2VAR_METHOD(get_GlyphInfo)
        .RI2VAR_METHOD(get_Font)
        .RI2VAR_METHOD(get_OffsetY)
        .RI2VAR_METHOD(GetOffsetX)
        .RI2VAR_METHOD(GetWidth);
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
