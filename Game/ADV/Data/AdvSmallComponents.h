#pragma once

// Small parts of the framework without a larger home: a value moving linearly
// over time, the metrics of one rendered glyph, and the inspector attribute
// naming the enumeration values for which a field is shown.

#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
// From a start to an end value over a duration, advanced once per frame by the
// frame's time.
struct LinearValue : System::Object
{
    float _duration;
    float _elapsed;
    float _start;
    float _end;
    float _value;

    void Init(float duration, float start, float end);
    // A frame's worth of time (the engine's delta time).
    void Update();
    void Advance(float deltaTime);
    bool get_IsEnd() { return _duration <= _elapsed; }
    float get_Value() { return _value; }
    void Clear();

    static void Describe(ri2var::ClassBuilder<LinearValue>& c);
};

// One glyph laid out for drawing, horizontally or (the flag of the accessors)
// for vertical writing.
struct GlyphRenderInfo : System::Object
{
    char16_t _char;
    RovedEngine::CharacterInfo _glyphInfo;
    RovedEngine::Font* _font;
    RovedEngine::Vector3 _offset;
    float _width;
    float _height;
    float _halfHeight;

    // The two sizes are the vertical offset and the font size of the glyph layout.
    void Ctor(char16_t c, RovedEngine::CharacterInfo glyphInfo, RovedEngine::Font* font, float verticalOffset,
              float size);
    char16_t get_Char() { return _char; }
    RovedEngine::CharacterInfo get_GlyphInfo() { return _glyphInfo; }
    RovedEngine::Font* get_Font() { return _font; }
    float get_OffsetY() { return _offset.y; }
    float GetOffsetX(bool isVertical) { return isVertical ? _halfHeight : _offset.x; }
    float GetWidth(bool isVertical) { return isVertical ? _height : _width; }

    static void Describe(ri2var::ClassBuilder<GlyphRenderInfo>& c);
};

struct EnumNameListAttribute : RovedEngine::InspectorPropertyAttribute
{
    StringArray* _names;

    void Ctor(StringArray* names) { _names = names; }
    StringArray* get_Names() { return _names; }
    void set_Names(StringArray* names) { _names = names; }
    static void Describe(ri2var::ClassBuilder<EnumNameListAttribute>& c);
};
} // namespace Zurad
